/*
 * Paints one tag colour as a dot centred in a fixed 16-point frame, sized from sizeHint in the
 * constructor. Selection enlarges the dot by kSelectedScale and adds a white ring just inside its
 * rim. The colour's name shows only as tooltip and accessible name.
 */
#include "VexoTreskApp/Views/Navigation/TreskSidebarTagChip.h"

#include <QPainter>

namespace vexo::app {

TreskSidebarTagChip::TreskSidebarTagChip(FinderTagColor color, bool isSelected, const QString& name, QWidget* parent)
    : QAbstractButton(parent)
    , color_(color)
    , selected_(isSelected)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(name);
    setAccessibleName(name);
    // The chip is fixed at 16 by 16, so the strip's layout can never stretch it whatever the
    // strip's width.
    setFixedSize(sizeHint());
}

QColor TreskSidebarTagChip::fill(FinderTagColor color)
{
    switch (color) {
    case FinderTagColor::red:
        return QColor(255, 90, 110);
    case FinderTagColor::orange:
        return QColor(255, 159, 67);
    case FinderTagColor::yellow:
        return QColor(255, 217, 90);
    case FinderTagColor::green:
        return QColor(62, 230, 168);
    case FinderTagColor::blue:
        return QColor(92, 196, 255);
    case FinderTagColor::purple:
        return QColor(184, 139, 255);
    case FinderTagColor::gray:
        return QColor(156, 167, 184);
    }
    // This is reached only for a value outside the listed enumerators, which then falls back to
    // the gray fill.
    return QColor(156, 167, 184);
}

void TreskSidebarTagChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Selected, the dot is 13 * 1.18 = 15.34, just under the 16-point frame, leaving (16 - 15.34)
    // / 2 = 0.33 on each side.
    const double diameter = selected_ ? kDiameter * kSelectedScale : kDiameter;
    const QRectF dot(QPointF((width() - diameter) / 2, (height() - diameter) / 2), QSizeF(diameter, diameter));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill(color_));
    painter.drawEllipse(dot);
    if (selected_) {
        // The ring lies inside the circle and grows with it.
        const double ring = kRingWidth * kSelectedScale;
        // The ring is 2 * 1.18 = 2.36 wide. Insetting the ellipse by half of it puts the stroke's
        // outer edge on the dot's rim.
        painter.setPen(QPen(Qt::white, ring));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(dot.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    }
}

} // namespace vexo::app
