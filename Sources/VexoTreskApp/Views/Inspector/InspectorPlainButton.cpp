/*
 * Draws a fill-free button made of an optional symbol followed by optional text, sized exactly to
 * that content. sizeHint and paintEvent share one layout rule. The symbol side is ceil(symbolSize
 * × 1.2), and the kSpacing gap appears only when both parts are present. This keeps the painted
 * content inside the hinted size.
 */
#include "VexoTreskApp/Views/Inspector/InspectorPlainButton.h"

#include <QPainter>

#include <cmath>

#include "VexoKitUI/Design/VexoSymbols.h"

namespace vexo::app {

InspectorPlainButton::InspectorPlainButton(const QString& symbol, double symbolSize, const QString& text,
                                           const QFont& font, const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    , symbolSize_(symbolSize)
    , color_(color)
{
    setFont(font);
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void InspectorPlainButton::setContent(const QString& symbol, const QString& text, const QColor& color)
{
    // Geometry must be recomputed only when the hint can change: a symbol appearing or
    // disappearing, or different text. A new symbol name or colour needs only a repaint.
    const bool sizeChanges = symbol.isEmpty() != symbol_.isEmpty() || text != this->text();
    symbol_ = symbol;
    color_ = color;
    setText(text);
    if (sizeChanges) {
        updateGeometry();
    }
    update();
}

QSize InspectorPlainButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // For example, symbolSize 10 gives a 12-point symbol. With text 30 points wide, the hint width
    // is 12 + 4 + 30 = 46.
    const double symbolWidth = symbol_.isEmpty() ? 0 : std::ceil(symbolSize_ * 1.2);
    const double textWidth = text().isEmpty() ? 0 : std::ceil(metrics.horizontalAdvance(text()));
    const double gap = symbolWidth > 0 && textWidth > 0 ? kSpacing : 0;
    // The height is the larger of the rounded font height and the symbol side, and it is 0 when
    // both parts are empty.
    const double height = std::max(text().isEmpty() ? 0.0 : std::ceil(metrics.height()), symbolWidth);
    return {static_cast<int>(symbolWidth + gap + textWidth), static_cast<int>(height)};
}

void InspectorPlainButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled takes precedence over pressed: 45% opacity when disabled, 60% while held down, and
    // full opacity otherwise.
    painter.setOpacity(!isEnabled() ? 0.45 : (isDown() ? 0.6 : 1.0));
    double x = 0;
    if (!symbol_.isEmpty()) {
        const double side = std::ceil(symbolSize_ * 1.2);
        const QImage image = VexoSymbols::image(symbol_, side, color_, devicePixelRatioF());
        painter.drawImage(QRectF(x, (height() - side) / 2, side, side), image);
        x += side + (text().isEmpty() ? 0 : kSpacing);
    }
    if (!text().isEmpty()) {
        painter.setFont(font());
        painter.setPen(color_);
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}

} // namespace vexo::app
