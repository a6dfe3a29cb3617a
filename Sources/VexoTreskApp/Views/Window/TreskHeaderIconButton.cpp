/*
 * Paints the header's icon button itself: a rounded tile in the surface colour, or in the accent
 * colour at reduced alpha while active, with the symbol centred on it in a tint that also follows
 * the active state. The setters repaint only on a real change, and the help text serves as both
 * the tooltip and the accessible name.
 */
#include "VexoTreskApp/Views/Window/TreskHeaderIconButton.h"

#include <QPainter>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

namespace vexo::app {

TreskHeaderIconButton::TreskHeaderIconButton(const QString& symbol, const QString& help, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
{
    // The fixed size keeps layouts from stretching the tile, and NoFocus leaves the keyboard focus
    // where it was when the button is clicked.
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::NoFocus);
    setHelp(help);
}

void TreskHeaderIconButton::setSymbol(const QString& symbol)
{
    if (symbol != symbol_) {
        symbol_ = symbol;
        update();
    }
}

void TreskHeaderIconButton::setActive(bool active)
{
    if (active != active_) {
        active_ = active;
        update();
    }
}

void TreskHeaderIconButton::setHelp(const QString& help)
{
    setToolTip(help);
    setAccessibleName(help);
}

void TreskHeaderIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity is set before anything is drawn, so it fades both the tile and the symbol.
    if (!isEnabled()) {
        painter.setOpacity(kDisabledOpacity);
    }
    QColor fill = VexoGlassTokens::surface1();
    if (active_) {
        fill = TreskVisualStyle::accent();
        fill.setAlphaF(static_cast<float>(kActiveFillOpacity));
    }
    painter.fillPath(vexoContinuousRoundedRect(QRectF(rect()), kCornerRadius), fill);
    const QColor tint = active_ ? TreskVisualStyle::cyanGlow() : VexoGlassTokens::textPrimary();
    // Asking for the image at the device pixel ratio keeps the symbol sharp on dense screens. A
    // null image leaves the tile bare.
    const QImage image = VexoSymbols::image(symbol_, kSymbolBox, tint, devicePixelRatioF());
    // At the fixed 28 by 26 size, the 16-pixel box lands at (6, 5).
    if (!image.isNull()) {
        // On whole pixels: a resampled thin line all but vanishes.
        painter.drawImage(QPoint((width() - kSymbolBox) / 2, (height() - kSymbolBox) / 2), image);
    }
}

} // namespace vexo::app
