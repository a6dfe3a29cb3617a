/*
 * Paints one sidebar place as a row: a symbol centred in a fixed frame at the left inset, then a
 * single-line title elided at the right. An active row gets an accent fill at kActiveFillOpacity
 * with continuous rounded corners, a white symbol and a demibold white title. A pressed row is
 * drawn at 0.75 opacity. sizeHint measures the title in the same weight that paintEvent draws it
 * in, so the two must change together.
 */
#include "VexoTreskApp/Views/Navigation/TreskSidebarPlaceRow.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

namespace vexo::app {

namespace {

// A 12-point symbol: the drawings fill about two thirds of their box.
constexpr int kSymbolBox = 15;

} // namespace

TreskSidebarPlaceRow::TreskSidebarPlaceRow(const QString& title, const QString& symbol, bool isActive,
                                           const QColor& tint, QWidget* parent)
    : QAbstractButton(parent)
    , title_(title)
    , symbol_(symbol)
    , active_(isActive)
    , tint_(tint)
{
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TreskSidebarPlaceRow::sizeHint() const
{
    // The width is the inset, frame, gap and right inset (8 + 16 + 8 + 8 = 40) plus the title's
    // advance. The height is 16 + 2 * 5 = 26 in both states.
    const QFontMetrics metrics(vexoSystemFont(12, active_ ? QFont::DemiBold : QFont::Normal));
    return {2 * kHorizontalInset + kSymbolFrame + kSpacing + metrics.horizontalAdvance(title_),
            kLineHeight + 2 * kVerticalInset};
}

QSize TreskSidebarPlaceRow::minimumSizeHint() const
{
    // The minimum leaves out the title so a layout can narrow the row to its symbol: 32 by 26.
    return {2 * kHorizontalInset + kSymbolFrame, kLineHeight + 2 * kVerticalInset};
}

void TreskSidebarPlaceRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (active_) {
        QColor fill = TreskVisualStyle::accent();
        // Only this local copy of the accent is made translucent, at 0.24, so the fill lets the
        // column's ground show through.
        fill.setAlphaF(static_cast<float>(kActiveFillOpacity));
        painter.fillPath(vexoContinuousRoundedRect(QRectF(rect()), kCornerRadius), fill);
    }
    // The opacity applies only to what is drawn after it, the symbol and the title. The active
    // fill painted above stays at full strength.
    if (isDown()) {
        painter.setOpacity(0.75);
    }
    const QImage image
        = VexoSymbols::image(symbol_, kSymbolBox, active_ ? QColor(Qt::white) : tint_, devicePixelRatioF());
    // A symbol name that yields no image leaves the frame empty. The title keeps its position.
    if (!image.isNull()) {
        painter.drawImage(
            QPoint(kHorizontalInset + (kSymbolFrame - kSymbolBox) / 2, (height() - kSymbolBox) / 2), image);
    }
    const QFont font = vexoSystemFont(12, active_ ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(active_ ? QColor(Qt::white) : VexoGlassTokens::textPrimary());
    const int left = kHorizontalInset + kSymbolFrame + kSpacing;
    // The title runs from x = 32 to 8 points before the right edge. Its width is clamped at zero
    // when the row is narrower than 40.
    const QRect titleRect(left, 0, std::max(0, width() - left - kHorizontalInset), height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(font).elidedText(title_, Qt::ElideRight, titleRect.width()));
}

} // namespace vexo::app
