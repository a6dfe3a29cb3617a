// Rows painted by hand are laid out from the left edge. In a right-to-left interface each piece goes where
// its mirror image across the row is, so the row starts at the right, and a chevron that points into
// something points left.
#pragma once

#include <QRect>
#include <QRectF>
#include <QString>

namespace vexo::app::LeadingEdge {

QRectF placed(const QRectF& outer, const QRectF& laidOut, Qt::LayoutDirection direction);
QRect placed(const QRect& outer, const QRect& laidOut, Qt::LayoutDirection direction);
// "chevron.right", or "chevron.left" in a right-to-left interface.
QString forwardChevron(Qt::LayoutDirection direction);

} // namespace vexo::app::LeadingEdge
