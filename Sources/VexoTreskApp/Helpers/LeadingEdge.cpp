/*
 * Mirrors rectangles laid out from the left edge across their row when the interface is
 * right-to-left, and picks the matching forward chevron. Left-to-right input comes back unchanged.
 */
#include "VexoTreskApp/Helpers/LeadingEdge.h"

namespace vexo::app::LeadingEdge {

QRectF placed(const QRectF& outer, const QRectF& laidOut, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft) {
        return laidOut;
    }
    // Example: outer 0–100 and laidOut 10–40 give a left of 0+100−40=60, so the piece spans 60–90.
    return QRectF(outer.left() + outer.right() - laidOut.right(), laidOut.top(), laidOut.width(), laidOut.height());
}

QRect placed(const QRect& outer, const QRect& laidOut, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft) {
        return laidOut;
    }
    // QRect's right() is left+width−1, so outer 0..99 and laidOut 10..39 give 60..89, again 10
    // pixels from the edge.
    return QRect(outer.left() + outer.right() - laidOut.right(), laidOut.top(), laidOut.width(), laidOut.height());
}

QString forwardChevron(Qt::LayoutDirection direction)
{
    return direction == Qt::RightToLeft ? QStringLiteral("chevron.left") : QStringLiteral("chevron.right");
}

} // namespace vexo::app::LeadingEdge
