/*
 * Paints one footer view-preset button and decides when it is lit. footerPresetIsLit maps a preset
 * to the tab's display mode and grid icon size, and the footer feeds the answer into setLit. The
 * button itself holds only the preset, the symbol name and whether it is lit; a change of lit
 * state repaints it. The symbol is drawn through the same box sizing that PaneChipButton uses.
 */
#include "VexoTreskApp/Views/Pane/Footer/PaneViewPresetButton.h"

#include <QPainter>

#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"

namespace vexo::app {

bool footerPresetIsLit(ExplorerViewPreset preset, ViewDisplayMode mode, double gridIconSize)
{
    // 84 splits the two grid presets: a grid at 80 lights medium icons, and one at 84 or 96 lights
    // large icons.
    switch (preset) {
    case ExplorerViewPreset::details:
        return mode == ViewDisplayMode::list;
    case ExplorerViewPreset::mediumIcons:
        return mode == ViewDisplayMode::grid && gridIconSize < 84;
    case ExplorerViewPreset::largeIcons:
        return mode == ViewDisplayMode::grid && gridIconSize >= 84;
    case ExplorerViewPreset::columns:
        return mode == ViewDisplayMode::columns;
    case ExplorerViewPreset::compactList:
    case ExplorerViewPreset::extraLargeIcons:
        return false;
    }
    // Reached only by a value outside the listed enumerators.
    return false;
}

PaneViewPresetButton::PaneViewPresetButton(ExplorerViewPreset preset, const QString& symbol, const QString& help,
                                           QWidget* parent)
    : QAbstractButton(parent)
    , preset_(preset)
    , symbol_(symbol)
{
    // The button does not take keyboard focus, so a click leaves it where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Fixed at the 22 by 18 hint, whatever the layout offers.
    setFixedSize(sizeHint());
    setHelp(help);
}

void PaneViewPresetButton::setLit(bool lit)
{
    // Repaints only on a real change, so setting the same state again on every refresh costs
    // nothing.
    if (lit != lit_) {
        lit_ = lit;
        update();
    }
}

void PaneViewPresetButton::setHelp(const QString& help)
{
    setToolTip(help);
    setAccessibleName(help);
}

void PaneViewPresetButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // The lit state shows as the accent at 22 percent opacity on a rounded square; unlit has no
    // fill.
    if (lit_) {
        QColor fill = TreskVisualStyle::accent();
        fill.setAlphaF(0.22f);
        painter.fillPath(vexoContinuousRoundedRect(bounds, kCornerRadius), fill);
    }
    const double box = PaneChipButton::symbolBox(kSymbolPoints);
    const QImage image = VexoSymbols::image(symbol_, box, lit_ ? TreskVisualStyle::cyanGlow() : VexoGlassTokens::textMuted(),
                                            devicePixelRatioF());
    if (!image.isNull()) {
        // Centred and rounded to whole pixels: an 11 point symbol gets a 14.3 box, giving (22 -
        // 14.3) / 2 = 3.85, rounded to 4 across, and 1.85, rounded to 2 down.
        painter.drawImage(QPointF(std::round((bounds.width() - box) / 2), std::round((bounds.height() - box) / 2)), image);
    }
}

} // namespace vexo::app
