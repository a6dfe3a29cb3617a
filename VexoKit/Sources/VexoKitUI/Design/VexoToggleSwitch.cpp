/*
 * Paints a switch as a label beside a capsule track with a white knob. The track is at the
 * trailing end of the widget and swaps sides in a right-to-left layout. `trackRect` places the
 * track, and `paintEvent` lays the label in the space the track leaves. `sizeHint` adds label,
 * spacing and track widths. A click anywhere in the widget counts.
 */
#include "VexoKitUI/Design/VexoToggleSwitch.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"

namespace {

// The gap in pixels between the track's edge and the knob, on every side.
constexpr double kKnobInset = 2;

// The label font is shared by sizing and painting, so the hint matches what is drawn.
QFont switchLabelFont() { return vexoSystemFont(12); }

} // namespace

VexoToggleSwitch::VexoToggleSwitch(const QString& label, QWidget* parent) : QAbstractButton(parent)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void VexoToggleSwitch::setOn(bool on)
{
    // Setting the same state again skips the repaint.
    if (on_ != on) {
        on_ = on;
        update();
    }
}

QSize VexoToggleSwitch::sizeHint() const
{
    const QFontMetricsF metrics(switchLabelFont());
    // An empty label adds no spacing. For example, an advance of 40 gives a hint 40 + 8 + 30 = 78
    // wide, while no label gives 30.
    const double labelWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text()) + kLabelSpacing;
    // The height is the taller of the 18-pixel track and the font's line height.
    const double height = std::max(kTrackHeight, metrics.height());
    return QSize(static_cast<int>(std::ceil(labelWidth + kTrackWidth)), static_cast<int>(std::ceil(height)));
}

QRectF VexoToggleSwitch::trackRect() const
{
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // Left to right, the track is flush with the right edge. Right to left, it sits at x = 0.
    const double x = rightToLeft ? 0 : width() - kTrackWidth;
    // The track is centred vertically, so a widget taller than 18 pixels has equal space above and
    // below it.
    return QRectF(x, (height() - kTrackHeight) / 2, kTrackWidth, kTrackHeight);
}

// The whole widget counts for a click, so the label acts as part of the switch.
bool VexoToggleSwitch::hitButton(const QPoint& position) const { return rect().contains(position); }

void VexoToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        // The opacity covers everything painted after it, so label, track, knob and focus ring all
        // fade together.
        painter.setOpacity(0.45);
    }
    const QRectF track = trackRect();
    if (!text().isEmpty()) {
        painter.setFont(switchLabelFont());
        painter.setPen(VexoGlassTokens::textPrimary());
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        // The label takes the width beside the track, minus the spacing.
        const QRectF labelRect = rightToLeft ? QRectF(track.right() + kLabelSpacing, 0, width() - track.right() - kLabelSpacing, height())
                                             : QRectF(0, 0, track.left() - kLabelSpacing, height());
        painter.drawText(labelRect, Qt::AlignVCenter | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft), text());
    }
    // On: the accent cyan; off: the raised glass surface with its border.
    painter.setPen(Qt::NoPen);
    painter.setBrush(on_ ? VexoGlassTokens::accentCyan() : VexoGlassTokens::surface3());
    painter.drawPath(vexoCapsule(track));
    if (!on_) {
        painter.setPen(QPen(VexoGlassTokens::borderStrong(), 1));
        painter.setBrush(Qt::NoBrush);
        // The outline is inset by half a pixel so the one-pixel pen falls on whole pixels instead
        // of straddling two.
        painter.drawPath(vexoCapsule(track.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
    // The knob diameter is 18 - 2 × 2 = 14.
    const double knob = kTrackHeight - 2 * kKnobInset;
    // For example, with the track at x = 48 (right edge 78), the knob sits at 62 when on and at 50
    // when off.
    const double knobX = on_ ? track.right() - kKnobInset - knob : track.left() + kKnobInset;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255));
    painter.drawEllipse(QRectF(knobX, track.top() + kKnobInset, knob, knob));
    // The ring is drawn only while the widget has focus and still accepts it. It is grown 2 pixels
    // on each side so it surrounds the track without touching it.
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        painter.setPen(QPen(VexoGlassTokens::accentCyan(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(vexoCapsule(track.adjusted(-2, -2, 2, 2)));
    }
}
