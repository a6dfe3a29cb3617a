/*
 * Paints a QAbstractButton as an accent-filled continuous rounded rectangle with a white label and
 * a VexoFocusCue focus ring. setBusy starts or stops a 90 ms timer that steps spinnerStep_ through
 * 8 ticks and repaints on each step. It also calls updateGeometry, because the busy indicator and
 * its gap widen the size hint. sizeHint and paintEvent use the same width sum of label advance
 * plus indicator, so a change to one must be matched in the other.
 */
#include "VexoKitUI/Design/VexoFeedbackProminentButton.h"

#include <QPainter>

#include <cmath>

#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFocusCue.h"

namespace {

// The label's own padding inside the bezel's.
constexpr QMargins kLabelPadding(14, 7, 14, 7);
// paintEvent removes only the horizontal part of this margin and takes 1 pixel from the top and
// bottom instead of 2.
constexpr QMargins kBezelPadding(6, 2, 6, 2);
constexpr double kCornerRadius = 6;
constexpr double kIndicatorGap = 6;
constexpr int kSpinnerTicks = 8;

} // namespace

VexoFeedbackProminentButton::VexoFeedbackProminentButton(const QString& text, const QColor& accent, QWidget* parent)
    : QAbstractButton(parent), accent_(accent)
{
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    VexoFocusCue::track(this);
    // One tick every 90 ms makes a full turn in 720 ms.
    spinner_.setInterval(90);
    QObject::connect(&spinner_, &QTimer::timeout, this, [this] {
        // The step wraps from 7 back to 0.
        spinnerStep_ = (spinnerStep_ + 1) % kSpinnerTicks;
        update();
    });
}

void VexoFeedbackProminentButton::setBusy(bool busy)
{
    if (busy == busy_) {
        return;
    }
    busy_ = busy;
    // Every change of state restarts the spinner at tick 0.
    spinnerStep_ = 0;
    if (busy) {
        spinner_.start();
    } else {
        spinner_.stop();
    }
    // Busy changes the size hint's width, so the layout must be told.
    updateGeometry();
    update();
}

QFont VexoFeedbackProminentButton::labelFont() const { return vexoSystemFont(VexoTextStyle::callout, QFont::DemiBold); }

double VexoFeedbackProminentButton::indicatorSize() const { return busy_ ? 12 : 0; }

QSize VexoFeedbackProminentButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const double indicator = busy_ ? indicatorSize() + kIndicatorGap : 0;
    const QMargins pad = kLabelPadding + kBezelPadding;
    // Example: a text advance of 80 while busy gives 80 + 12 + 6 = 98, plus 20 each side, for 138
    // wide; the height is the larger of font height and 12, plus 9 top and 9 bottom.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + indicator)) + pad.left() + pad.right(),
            static_cast<int>(std::ceil(std::max(metrics.height(), indicatorSize()))) + pad.top() + pad.bottom()};
}

void VexoFeedbackProminentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF bounds = QRectF(rect()).marginsRemoved(QMarginsF(kBezelPadding.left(), 0, kBezelPadding.right(), 0))
                              .adjusted(0, 1, 0, -1);
    if (!isEnabled()) {
        // A disabled button is drawn at reduced opacity throughout; the focus ring below resets it
        // to 1.
        painter.setOpacity(VexoFocusCue::disabledOpacity);
    }
    const QPainterPath shape = vexoContinuousRoundedRect(bounds, kCornerRadius);
    // The fill darkens while the button is held down.
    painter.fillPath(shape, isDown() ? accent_.darker(125) : accent_);

    const QFontMetricsF metrics(labelFont());
    const double indicator = busy_ ? indicatorSize() + kIndicatorGap : 0;
    // The content width is capped by the room inside the label padding, so long text is elided
    // instead of overflowing.
    const double whole = std::min(bounds.width() - kLabelPadding.left() - kLabelPadding.right(),
                                  metrics.horizontalAdvance(text()) + indicator);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double start = bounds.center().x() - whole / 2;
    if (busy_) {
        const double size = indicatorSize();
        // The indicator sits at the left end in left-to-right layouts and at the right end in
        // right-to-left ones; the label takes the other side.
        const QPointF centre(rtl ? start + whole - size / 2 : start + size / 2, bounds.center().y());
        for (int tick = 0; tick < kSpinnerTicks; ++tick) {
            // The brightest tick leads and the others fade behind it.
            const int age = (spinnerStep_ - tick + kSpinnerTicks) % kSpinnerTicks;
            QColor colour(255, 255, 255);
            colour.setAlphaF(static_cast<float>(1.0 - 0.8 * age / (kSpinnerTicks - 1)));
            // Tick 0 points straight up, and later ticks go clockwise because y grows downward.
            const double angle = 2 * M_PI * tick / kSpinnerTicks - M_PI / 2;
            const QPointF direction(std::cos(angle), std::sin(angle));
            painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
            // Each tick runs from 22% to 48% of the size from the centre, which is 2.64 to 5.76
            // pixels at size 12.
            painter.drawLine(centre + direction * size * 0.22, centre + direction * size * 0.48);
        }
    }
    const double textWidth = whole - indicator;
    const QRectF label(rtl ? start : start + indicator, bounds.top(), textWidth, bounds.height());
    painter.setFont(labelFont());
    painter.setPen(Qt::white);
    painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine,
                     metrics.elidedText(text(), Qt::ElideRight, textWidth + 0.5));
    if (VexoFocusCue::showsRing(this)) {
        // The ring is drawn at full opacity even on a disabled button.
        painter.setOpacity(1);
        VexoFocusCue::paintRing(painter, vexoInsideBorderPath(bounds, kCornerRadius, VexoFocusCue::ringWidth));
    }
}
