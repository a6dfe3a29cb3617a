/*
 * Wraps layout items into rows that fill left to right and start again at the left edge when the
 * next item would pass the width. VexoFlowLayoutMath does the arithmetic on plain sizes, and the
 * layout feeds it each item's size hint. sizeHint measures with an open width, so every item sits
 * on one row. heightForWidth measures at a given width. setGeometry places the items with place()
 * and gives each its own size hint, rounded to whole pixels.
 */
#include "VexoKitUI/Design/VexoFlowLayout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace VexoFlowLayoutMath {

// Example with widths 50, 50, 50, spacing 10, width 120: the first ends at 50 (x becomes 60), the
// second ends at 110 (x becomes 120), and the third would end at 170, so it wraps. The height is
// then the first row's height plus lineSpacing plus the second row's height. The first child of a
// row never wraps, even when it alone is wider than the width.
QSizeF measure(const std::vector<QSizeF>& children, double proposedWidth, double spacing, double lineSpacing)
{
    // NaN and negative infinity count as an open width too, since std::isfinite is false for them.
    const double width = std::isfinite(proposedWidth) ? proposedWidth : std::numeric_limits<double>::infinity();
    double x = 0, y = 0, rowHeight = 0, widest = 0;
    for (const QSizeF& child : children) {
        double end = x + child.width();
        if (x > 0 && end > width) {
            y += rowHeight + lineSpacing;
            rowHeight = 0;
            x = 0;
            end = child.width();
        }
        // `end` is taken before spacing is added, so the gap after a row's last child never counts
        // toward the widest row.
        widest = std::max(widest, end);
        rowHeight = std::max(rowHeight, child.height());
        x += child.width() + spacing;
    }
    return {std::isfinite(width) ? width : widest, y + rowHeight};
}

std::vector<QPointF> place(const std::vector<QSizeF>& children, const QRectF& bounds, double spacing, double lineSpacing)
{
    std::vector<QPointF> origins;
    origins.reserve(children.size());
    double x = bounds.left(), y = bounds.top(), rowHeight = 0;
    for (const QSizeF& child : children) {
        // The `x > bounds.left()` test keeps a child that is wider than the bounds alone at the
        // start of its row rather than wrapping it again.
        if (x > bounds.left() && x + child.width() > bounds.right() + 0.5) {
            y += lineSpacing + rowHeight;
            x = bounds.left();
            rowHeight = 0;
        }
        origins.emplace_back(x, y);
        rowHeight = std::max(rowHeight, child.height());
        x += child.width() + spacing;
    }
    return origins;
}

} // namespace VexoFlowLayoutMath

VexoFlowLayout::VexoFlowLayout(double spacing, double lineSpacing, QWidget* parent)
    : QLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

VexoFlowLayout::~VexoFlowLayout()
{
    // Empties the list through takeAt and deletes each layout item.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void VexoFlowLayout::setFlowSpacing(double spacing)
{
    spacing_ = spacing;
    // Marks the cached layout stale so the new spacing is used on the next layout pass.
    invalidate();
}

void VexoFlowLayout::setLineSpacing(double lineSpacing)
{
    lineSpacing_ = lineSpacing;
    invalidate();
}

void VexoFlowLayout::addItem(QLayoutItem* item) { items_.append(item); }
int VexoFlowLayout::count() const { return static_cast<int>(items_.size()); }
QLayoutItem* VexoFlowLayout::itemAt(int index) const { return index >= 0 && index < items_.size() ? items_[index] : nullptr; }

QLayoutItem* VexoFlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

std::vector<QSizeF> VexoFlowLayout::childSizes() const
{
    std::vector<QSizeF> sizes;
    for (QLayoutItem* item : items_) {
        sizes.emplace_back(item->sizeHint());
    }
    return sizes;
}

QSize VexoFlowLayout::sizeHint() const
{
    const QSizeF size = VexoFlowLayoutMath::measure(childSizes(), std::numeric_limits<double>::infinity(), spacing_,
                                                    lineSpacing_);
    // Rounds up, so a fractional measure never reports less room than the children need.
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

QSize VexoFlowLayout::minimumSize() const
{
    QSize widest(0, 0);
    for (QLayoutItem* item : items_) {
        widest = widest.expandedTo(item->sizeHint());
    }
    // Each dimension is the largest of any single item's hint, because only one item needs to fit
    // on a row.
    return widest;
}

int VexoFlowLayout::heightForWidth(int width) const
{
    return static_cast<int>(std::ceil(VexoFlowLayoutMath::measure(childSizes(), width, spacing_, lineSpacing_).height()));
}

void VexoFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const auto sizes = childSizes();
    // Edges in points: the right edge of a rectangle w wide at x is x + w.
    const QRectF bounds(rect.x(), rect.y(), rect.width(), rect.height());
    const auto origins = VexoFlowLayoutMath::place(sizes, bounds, spacing_, lineSpacing_);
    for (std::size_t i = 0; i < origins.size(); ++i) {
        // `origins` and `sizes` follow the item order, so index i refers to the same item in both.
        items_[static_cast<int>(i)]->setGeometry(
            QRect(QPoint(static_cast<int>(std::lround(origins[i].x())), static_cast<int>(std::lround(origins[i].y()))),
                  sizes[i].toSize()));
    }
}
