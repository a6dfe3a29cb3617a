// The disk usage panel's bar: the report's first eight items side by side, each as wide as its share of the
// track (at least 2 points), 1.5 apart, on a rounded track that also clips them. Hovering a segment shows its
// name, size and share.
#pragma once

#include <QRectF>
#include <QWidget>

#include <vector>

#include "VexoTreskCore/Engine/DiskSpaceAnalyzer.h"

namespace vexo::app {

class DiskUsageSegmentedBar : public QWidget {
public:
    explicit DiskUsageSegmentedBar(QWidget* parent = nullptr);

    // Keeps the first eight items only.
    void setItems(const std::vector<DiskUsageBreakdownItem>& items);
    int segmentCount() const { return static_cast<int>(items_.size()); }
    // The segments' rectangles across a track `width` wide, before the track's clip.
    std::vector<QRectF> segmentRects(double width) const;
    // The help text of the segment under `position`, or an empty text.
    QString toolTipAt(const QPoint& position) const;

    static constexpr int kMaximumSegments = 8;
    static constexpr double kSpacing = 1.5;
    static constexpr double kMinimumWidth = 2;

    QSize sizeHint() const override { return {0, 10}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::vector<DiskUsageBreakdownItem> items_;
};

} // namespace vexo::app
