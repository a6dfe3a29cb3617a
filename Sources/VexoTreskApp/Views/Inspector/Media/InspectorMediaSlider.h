// The player's position slider at a mini size: a thin track filled up to the knob in a tint, a small light
// knob. A press anywhere on it jumps there and drags from there; keys step it as any slider.
#pragma once

#include <QColor>
#include <QSlider>

#include <algorithm>

namespace vexo::app {

class InspectorMediaSlider : public QSlider {
public:
    explicit InspectorMediaSlider(const QColor& tint, QWidget* parent = nullptr);

    // The knob's centre for the current position.
    QPointF knobCentre() const;
    // The value under a point along the track.
    int valueAt(double x) const;

    QSize sizeHint() const override { return {120, kHeight}; }
    QSize minimumSizeHint() const override { return {2 * kKnobRadius + 8, kHeight}; }

    static constexpr int kHeight = 14;
    static constexpr int kKnobRadius = 5;
    static constexpr double kTrackHeight = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double trackLeft() const { return kKnobRadius; }
    double trackWidth() const { return std::max(1.0, width() - 2.0 * kKnobRadius); }

    QColor tint_;
};

} // namespace vexo::app
