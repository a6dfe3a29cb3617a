/*
 * Draws a capsule status label and reports the one size it needs. The constructor and setState
 * store the text, colour and optional symbol. sizeHint and contentHeight work out that size from
 * the paddings, the text's advance and the symbol box. paintEvent fills and outlines the capsule,
 * then centres the symbol and text inside it, shortening the text when the widget is narrower than
 * its hint. setState asks for a new layout only when the size can change, and repaints on any
 * change.
 */
#include "VexoTreskApp/Helpers/TreskStatusPill.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"

namespace vexo::app {

TreskStatusPill::TreskStatusPill(const QString& text, const QColor& color, const std::optional<QString>& symbol,
                                 QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , color_(color)
    , symbol_(symbol)
{
    // With minimumSizeHint equal to sizeHint, a layout is asked for exactly the hint; setState
    // keeps that hint current through updateGeometry.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text_);
}

void TreskStatusPill::setState(const QString& text, const QColor& color, const std::optional<QString>& symbol)
{
    // Nothing differs, so there is neither a relayout nor a repaint.
    if (text == text_ && color == color_ && symbol == symbol_) {
        return;
    }
    // A colour change cannot alter the size, and every symbol takes the same kSymbolSize box, so
    // only whether a symbol is present counts, not which one.
    const bool resized = text != text_ || symbol.has_value() != symbol_.has_value();
    text_ = text;
    color_ = color;
    symbol_ = symbol;
    setAccessibleName(text_);
    if (resized) {
        updateGeometry();
    }
    update();
}

QFont TreskStatusPill::textFont() const { return vexoMonospacedFont(kTextSize, QFont::DemiBold); }

double TreskStatusPill::textWidth() const { return QFontMetricsF(textFont()).horizontalAdvance(text_); }

double TreskStatusPill::contentHeight() const
{
    const double line = QFontMetricsF(textFont()).height();
    // Example: with a 14-unit line, a symbol gives max(14, 13) = 14; only a line shorter than 13
    // grows to the symbol's box.
    return symbol_ ? std::max(line, kSymbolSize) : line;
}

QSize TreskStatusPill::sizeHint() const
{
    // Example: text 40 wide with a symbol gives 2·7 + 40 + 13 + 4 = 71; the height is 2·3 plus
    // contentHeight, and both are rounded up.
    double width = 2 * kHorizontalPadding + textWidth();
    if (symbol_) {
        width += kSymbolSize + kSpacing;
    }
    const double height = 2 * kVerticalPadding + contentHeight();
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void TreskStatusPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    painter.fillPath(vexoCapsule(bounds), vexoColorWithOpacity(color_, kFillOpacity));
    painter.setPen(QPen(vexoColorWithOpacity(color_, kBorderOpacity), kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    // The border is stroked inside the bounds, so its width is not cut off at the widget's edge.
    painter.drawPath(vexoInsideBorderPath(bounds, bounds.height() / 2, kBorderWidth));

    // The content is centred as a whole, so a pill stretched by its layout keeps its look; a pill given less
    // than it needs ends its text with "…".
    const double symbolWidth = symbol_ ? kSymbolSize + kSpacing : 0;
    const double room = std::max(0.0, bounds.width() - 2 * kHorizontalPadding - symbolWidth);
    // The half-unit tolerance keeps text that fits to within rounding from being shortened
    // needlessly.
    const QString shown = room + 0.5 < textWidth() ? QFontMetricsF(textFont()).elidedText(text_, Qt::ElideRight, room) : text_;
    const double shownWidth = std::min(textWidth(), room);
    const double contentWidth = shownWidth + symbolWidth;
    // Example: bounds 100 wide and content 60 wide give x = 20; when the content is wider than the
    // room, the padding is the floor.
    double x = bounds.left() + std::max(kHorizontalPadding, (bounds.width() - contentWidth) / 2);
    const double centreY = bounds.center().y();
    if (symbol_) {
        const QImage image = VexoSymbols::image(*symbol_, kSymbolSize, color_, devicePixelRatioF());
        if (!image.isNull()) {
            // The symbol's position is rounded to whole units.
            painter.drawImage(QPointF(std::round(x), std::round(centreY - kSymbolSize / 2)), image);
        }
        x += kSymbolSize + kSpacing;
    }
    painter.setFont(textFont());
    painter.setPen(color_);
    const double line = QFontMetricsF(textFont()).height();
    // The text box is one unit wider than shownWidth, so a fractional advance does not clip the
    // last glyph.
    painter.drawText(QRectF(x, centreY - line / 2, shownWidth + 1, line), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace vexo::app
