// A disk usage row's share of the folder: a capsule track across the width and, over it, a capsule in the
// item's colour as wide as its share (full from a share of 1), never under 3 points.
#pragma once

#include <QColor>
#include <QWidget>

namespace vexo::app {

class DiskUsageShareBar : public QWidget {
public:
    explicit DiskUsageShareBar(QWidget* parent = nullptr);

    void setShare(double fraction, const QColor& color);
    double fillWidth(double trackWidth) const;
    double fillWidth() const { return fillWidth(width()); }
    const QColor& color() const { return color_; }

    static constexpr double kMinimumFill = 3;

    QSize sizeHint() const override { return {40, 6}; }
    QSize minimumSizeHint() const override { return {6, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_ = 0;
    QColor color_;
};

} // namespace vexo::app
