/*
 * Paints one tab chip and turns clicks on it into requests for the bar. Its size and its drawing
 * both come from the state it holds: a symbol, and the title in a weight that depends on whether
 * the tab is active. An optional pin mark goes before them and an optional close mark after, with
 * fixed insets and spacings between. A press records whether it began on the close mark, and a
 * release inside the chip then decides between closing and selecting.
 */
#include "VexoTreskApp/Views/Pane/Tabs/PaneTabChip.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"

namespace vexo::app {

namespace {

// The side of the square that a symbol of the given point size takes.
double box(double points) { return PaneChipButton::symbolBox(points); }

} // namespace

PaneTabChip::PaneTabChip(const PaneTabChipState& state, QWidget* parent)
    : QWidget(parent)
    , state_(state)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PaneTabChip::setState(const PaneTabChipState& state)
{
    // An unchanged state causes neither a relayout nor a repaint.
    if (state == state_) {
        return;
    }
    // The active flag is among these because it switches the title between normal and demi-bold
    // weight, which changes its width. The ID and the symbol never change the size.
    const bool resized = state.title != state_.title || state.pinned != state_.pinned
                         || state.closable != state_.closable || state.active != state_.active;
    state_ = state;
    if (resized) {
        updateGeometry();
    }
    update();
}

QFont PaneTabChip::titleFont() const
{
    return vexoSystemFont(kTitlePoints, state_.active ? QFont::DemiBold : QFont::Normal);
}

double PaneTabChip::contentHeight() const
{
    // The chip is as tall as the tallest of its two symbol boxes and the title line.
    return std::max({box(kSymbolPoints), QFontMetricsF(titleFont()).height(), box(kPinPoints)});
}

QSize PaneTabChip::sizeHint() const
{
    // Widths add from left to right: both insets (20), then the symbol box plus one spacing (6),
    // then the title. A pin adds its box and a spacing, and a close mark adds a spacing and its
    // box. An unpinned, unclosable chip with a 50-pixel title is 76 + box(11) wide, rounded up.
    double width = kHorizontalInset * 2 + box(kSymbolPoints) + kSpacing
                   + QFontMetricsF(titleFont()).horizontalAdvance(state_.title);
    if (state_.pinned) {
        width += box(kPinPoints) + kSpacing;
    }
    if (state_.closable) {
        width += kSpacing + box(kClosePoints);
    }
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(contentHeight() + kVerticalInset * 2))};
}

QRect PaneTabChip::closeMarkRect() const
{
    if (!state_.closable) {
        return {};
    }
    const double side = box(kClosePoints);
    // This is the same right-edge spot where the paint puts the mark.
    const double x = width() - kHorizontalInset - side;
    // A little more than the mark itself, so a quick click still lands on it.
    return QRectF(x - 3, (height() - side) / 2 - 3, side + 6, side + 6).toAlignedRect();
}

void PaneTabChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // The fill is white at 15% when the tab is active and 4% otherwise.
    painter.fillPath(vexoContinuousRoundedRect(bounds, kCornerRadius),
                     vexoColorWithOpacity(Qt::white, state_.active ? 0.15 : 0.04));
    if (state_.active) {
        painter.setPen(QPen(vexoColorWithOpacity(TreskVisualStyle::accent(), 0.5), kBorderWidth));
        painter.setBrush(Qt::NoBrush);
        // The stroke lies inside the rounded edge so the border is never clipped.
        painter.drawPath(vexoInsideBorderPath(bounds, kCornerRadius, kBorderWidth));
    }

    const double dpr = devicePixelRatioF();
    const double centreY = bounds.center().y();
    // x walks from left to right. Each symbol moves it by its box and one spacing, whether or not
    // an image was drawn, so the title starts where sizeHint placed it.
    double x = kHorizontalInset;
    const auto drawSymbol = [&](const QString& name, double points, const QColor& color) {
        const double side = box(points);
        const QImage image = VexoSymbols::image(name, side, color, dpr);
        if (!image.isNull()) {
            painter.drawImage(QPointF(std::round(x), std::round(centreY - side / 2)), image);
        }
        x += side + kSpacing;
    };
    if (state_.pinned) {
        drawSymbol(QStringLiteral("pin.fill"), kPinPoints, TreskVisualStyle::cyanGlow());
    }
    drawSymbol(state_.symbol, kSymbolPoints, state_.active ? TreskVisualStyle::cyanGlow() : VexoGlassTokens::textMuted());

    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(state_.active ? QColor(Qt::white) : VexoGlassTokens::textSecondary());
    const double titleWidth = metrics.horizontalAdvance(state_.title);
    painter.drawText(QRectF(x, centreY - metrics.height() / 2, titleWidth + 1, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, state_.title);
    // The close mark is placed from the right edge, matching closeMarkRect, not after the title.
    if (state_.closable) {
        const double side = box(kClosePoints);
        const QImage image = VexoSymbols::image(QStringLiteral("xmark"), side, VexoGlassTokens::textMuted(), dpr);
        if (!image.isNull()) {
            painter.drawImage(QPointF(std::round(width() - kHorizontalInset - side), std::round(centreY - side / 2)),
                              image);
        }
    }
}

void PaneTabChip::mousePressEvent(QMouseEvent* event)
{
    // Other buttons get QWidget's own handling.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The press is only remembered; nothing fires until the release.
    pressedOnClose_ = closeMarkRect().contains(event->position().toPoint());
    event->accept();
}

void PaneTabChip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const QPoint at = event->position().toPoint();
    // Releasing outside the chip does nothing, so dragging away cancels the click.
    if (!rect().contains(at)) {
        return;
    }
    // Closing needs both the press and the release on the mark. A press on the mark released on
    // the title selects the tab, and so does a press on the title released on the mark.
    if (pressedOnClose_ && closeMarkRect().contains(at)) {
        emit closeRequested();
    } else {
        emit selectRequested();
    }
}

void PaneTabChip::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // The screen position is passed so the bar can pop its menu there.
    emit menuRequested(event->globalPos());
}

} // namespace vexo::app
