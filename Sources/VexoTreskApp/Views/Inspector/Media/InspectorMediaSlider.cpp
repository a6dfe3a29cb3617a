/*
 * Draws and drives a compact horizontal slider. knobCentre maps the slider position onto the track
 * for painting, and valueAt maps a pointer x back to a value for the mouse handlers, so what is
 * drawn and what is hit agree. The track runs from kKnobRadius to width minus kKnobRadius, so the
 * knob never overhangs either edge. A left press sets sliderDown and jumps the position, moves act
 * only while it is down, and the release clears it; keys are left to QSlider.
 */
#include "VexoTreskApp/Views/Inspector/Media/InspectorMediaSlider.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/VexoDesignGeometry.h"

namespace vexo::app {

InspectorMediaSlider::InspectorMediaSlider(const QColor& tint, QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , tint_(tint)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

QPointF InspectorMediaSlider::knobCentre() const
{
    // A span of at least 1 avoids dividing by zero when maximum equals minimum; the knob then sits
    // at the left end. Example: range 0 to 100 at width 120 gives a track from 5 to 115, and
    // position 50 puts the knob at x 60.
    const double span = std::max(1, maximum() - minimum());
    const double fraction = std::clamp((sliderPosition() - minimum()) / span, 0.0, 1.0);
    return {trackLeft() + fraction * trackWidth(), height() / 2.0};
}

int InspectorMediaSlider::valueAt(double x) const
{
    // The inverse of knobCentre: x 60 on that track gives (60 − 5) / 110 = 0.5, so 50. The clamp
    // makes a press in either knob margin give the minimum or the maximum.
    const double fraction = std::clamp((x - trackLeft()) / trackWidth(), 0.0, 1.0);
    return minimum() + static_cast<int>(std::lround(fraction * (maximum() - minimum())));
}

void InspectorMediaSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    const QPointF knob = knobCentre();
    const QRectF track(trackLeft(), (height() - kTrackHeight) / 2, trackWidth(), kTrackHeight);
    painter.fillPath(vexoCapsule(track), QColor::fromRgbF(1, 1, 1, 0.18f));
    // At the minimum the knob sits on the track's left edge, so the width is 0 and the filled part
    // is skipped.
    const QRectF filled(track.left(), track.top(), std::max(0.0, knob.x() - track.left()), kTrackHeight);
    if (filled.width() > 0) {
        painter.fillPath(vexoCapsule(filled), tint_);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.95f));
    painter.drawEllipse(knob, kKnobRadius, kKnobRadius);
}

void InspectorMediaSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Marking the slider down before moving it makes the jump count as a drag, and the release
    // commits it as for a drag of the handle.
    setSliderDown(true);
    setSliderPosition(valueAt(event->position().x()));
    event->accept();
}

void InspectorMediaSlider::mouseMoveEvent(QMouseEvent* event)
{
    // Moves with no left press of ours behind them are left to the parent.
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    setSliderPosition(valueAt(event->position().x()));
    event->accept();
}

void InspectorMediaSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // Any other button's release, or a release with no drag, is ignored.
    if (isSliderDown() && event->button() == Qt::LeftButton) {
        setSliderDown(false);
        event->accept();
        return;
    }
    event->ignore();
}

} // namespace vexo::app
