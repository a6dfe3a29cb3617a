/*
 * Draws the tab bar's new-tab button by hand: a fixed-size button that never takes keyboard focus,
 * painted as a rounded tile in the first surface colour with a plus symbol centred on it.
 */
#include "VexoTreskApp/Views/Pane/Tabs/PaneNewTabButton.h"

#include <QPainter>

#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"

namespace vexo::app {

PaneNewTabButton::PaneNewTabButton(QWidget* parent)
    : QAbstractButton(parent)
{
    // With no focus policy, a click leaves the keyboard where it was, such as in the pane's list.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
}

void PaneNewTabButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(vexoContinuousRoundedRect(bounds, kCornerRadius), VexoGlassTokens::surface1());
    // The symbol uses the same box the chips use, so the plus matches their symbols at the same
    // point size.
    const double side = PaneChipButton::symbolBox(kSymbolPoints);
    const QImage image = VexoSymbols::image(QStringLiteral("plus"), side, VexoGlassTokens::textSecondary(),
                                            devicePixelRatioF());
    if (!image.isNull()) {
        // Both corners are rounded to whole pixels so the image lands on the pixel grid. On the 24
        // by 22 tile the centre is (12, 11), so the image starts at round(12 - side/2), round(11 -
        // side/2). A null image leaves the bare tile.
        painter.drawImage(QPointF(std::round(bounds.center().x() - side / 2), std::round(bounds.center().y() - side / 2)),
                          image);
    }
}

} // namespace vexo::app
