/*
 * Paints one fixed-size 24×18 permission toggle and holds its on/off state. It adds no click
 * handling of its own. Owners listen to QAbstractButton's clicked signal, and the shown state
 * changes only through setBitSet.
 */
#include "VexoTreskApp/Views/Inspector/InspectorPermissionCell.h"

#include <QPainter>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

namespace vexo::app {

InspectorPermissionCell::InspectorPermissionCell(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void InspectorPermissionCell::setBitSet(bool set)
{
    // Repaints only on a real change, so a refresh with an unchanged mode triggers no redraw.
    if (set != set_) {
        set_ = set;
        update();
    }
}

void InspectorPermissionCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A set cell fills with the accent colour at 35% opacity. A clear cell uses white at alpha 15
    // of 255.
    const QColor fill = set_ ? vexoWithOpacity(TreskVisualStyle::accent(), 0.35) : QColor(255, 255, 255, 15);
    painter.fillPath(vexoContinuousRoundedRect(QRectF(0, 0, kWidth, kHeight), 4), fill);
    const double side = vexoSymbolSide(9);
    const QImage symbol = VexoSymbols::image(set_ ? QStringLiteral("checkmark") : QStringLiteral("minus"), side,
                                             set_ ? QColor(Qt::white) : VexoGlassTokens::textMuted(), devicePixelRatioF());
    // The symbol side comes from vexoSymbolSide(9) and is centred in both directions inside the
    // fixed cell rectangle.
    painter.drawImage(QRectF((kWidth - side) / 2, (kHeight - side) / 2, side, side), symbol);
}

} // namespace vexo::app
