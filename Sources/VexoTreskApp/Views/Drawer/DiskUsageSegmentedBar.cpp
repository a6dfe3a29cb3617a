/*
 * Draws the report's leading items as coloured segments on one rounded track and shows a tooltip
 * for the segment under the pointer. setItems keeps a trimmed copy of the items and repaints only
 * when that copy changes. segmentRects lays the segments out left to right. paintEvent and
 * toolTipAt both use segmentRects, so the painted segments and the hover areas match. Each
 * segment's colour comes from the drawer view by index, the same lookup the rows use by position.
 */
#include "VexoTreskApp/Views/Drawer/DiskUsageSegmentedBar.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include <fmt/format.h>

#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Views/Drawer/DiskSpaceAnalyzerDrawerView.h"

namespace vexo::app {

namespace {

constexpr double kTrackRadius = 4;
constexpr double kSegmentRadius = 2.5;

} // namespace

DiskUsageSegmentedBar::DiskUsageSegmentedBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("diskUsageSegmentedBar"));
    setFixedHeight(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DiskUsageSegmentedBar::setItems(const std::vector<DiskUsageBreakdownItem>& items)
{
    const std::size_t count = std::min<std::size_t>(items.size(), kMaximumSegments);
    std::vector<DiskUsageBreakdownItem> shown(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(count));
    // A new report whose first items are unchanged causes no repaint.
    if (shown != items_) {
        items_ = std::move(shown);
        update();
    }
}

std::vector<QRectF> DiskUsageSegmentedBar::segmentRects(double width) const
{
    std::vector<QRectF> rects;
    rects.reserve(items_.size());
    double x = 0;
    for (const DiskUsageBreakdownItem& item : items_) {
        // Each segment is at least kMinimumWidth wide, so tiny shares stay visible. Spacing and
        // minimums can push the total past the width. For example, width 200 with shares 0.5, 0.3
        // and 0.2 gives segments of 100, 60 and 40 starting at 0, 101.5 and 163. The last one then
        // ends at 203.
        const double segment = std::max(kMinimumWidth, width * item.shareFraction);
        rects.emplace_back(x, 0, segment, height());
        x += segment + kSpacing;
    }
    return rects;
}

QString DiskUsageSegmentedBar::toolTipAt(const QPoint& position) const
{
    const std::vector<QRectF> rects = segmentRects(width());
    for (std::size_t index = 0; index < rects.size(); ++index) {
        // Segment starts only grow from left to right, so the first segment that starts past the
        // right edge ends the search.
        if (rects[index].left() > width()) {
            break;
        }
        // The half-pixel offset tests the centre of the pixel under the pointer against the
        // fractional rectangles, not the pixel's corner.
        if (rects[index].contains(QPointF(position) + QPointF(0.5, 0.5))) {
            const DiskUsageBreakdownItem& item = items_[index];
            return QString::fromStdString(fmt::format("{}: {} ({:.1f}%)", item.name,
                                                      VexoByteFormatter::format(item.bytes),
                                                      item.shareFraction * 100));
        }
    }
    return {};
}

bool DiskUsageSegmentedBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        // With no segment under the pointer, any tooltip already shown is hidden. The event still
        // returns true, so QWidget's own tooltip handling does not run.
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void DiskUsageSegmentedBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath track = vexoContinuousRoundedRect(QRectF(rect()), kTrackRadius);
    painter.fillPath(track, QColor(255, 255, 255, 20));
    // The clip cuts off any segment that runs past the right edge and gives the end segments the
    // track's rounded corners.
    painter.setClipPath(track);
    const std::vector<QRectF> rects = segmentRects(width());
    for (std::size_t index = 0; index < rects.size(); ++index) {
        // Drawing stops at the first segment that starts at or past the right edge, because every
        // later one starts further right.
        if (rects[index].left() >= width()) {
            break;
        }
        painter.fillPath(vexoContinuousRoundedRect(rects[index], kSegmentRadius),
                         DiskSpaceAnalyzerDrawerView::segmentColor(index));
    }
}

} // namespace vexo::app
