/*
 * Sizes and paints a capsule chip from a Look, its title, its symbol and whether it is lit.
 * setState is the one way to change these after construction. It asks the layout for a new size
 * only when the size can change. sizeHint and paintEvent work out the symbol box, the gap and the
 * title font in the same way, so the drawn content fits the hinted size. The lit state picks the
 * fill, border, foreground and font weight from the Look.
 */
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"

namespace vexo::app {

PaneChipButton::PaneChipButton(const Look& look, const QString& title, const QString& symbol, bool lit,
                               QWidget* parent)
    : QAbstractButton(parent)
    , look_(look)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setState(title, symbol, lit);
}

void PaneChipButton::setState(const QString& title, const QString& symbol, bool lit)
{
    // An unchanged state returns at once, without a relayout or a repaint.
    if (title == text() && symbol == symbol_ && lit == lit_) {
        return;
    }
    // A new title or lit state changes the text width (lit also changes the weight), and gaining
    // or losing a symbol adds or drops the box and gap. Swapping one symbol name for another keeps
    // the size, so only a repaint follows.
    const bool resized = title != text() || lit != lit_ || symbol.isEmpty() != symbol_.isEmpty();
    setText(title);
    setAccessibleName(title);
    symbol_ = symbol;
    lit_ = lit;
    if (resized) {
        // Makes the layout ask sizeHint again.
        updateGeometry();
    }
    update();
}

QFont PaneChipButton::titleFont() const
{
    return vexoSystemFont(look_.titlePoints, lit_ ? look_.litWeight : look_.unlitWeight);
}

QColor PaneChipButton::foreground() const
{
    if (lit_) {
        return look_.litForeground;
    }
    // An invalid unlit colour in the Look falls back to the glass tokens' secondary text colour.
    return look_.unlitForeground.isValid() ? look_.unlitForeground : VexoGlassTokens::textSecondary();
}

QSize PaneChipButton::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    // A chip without a symbol is its title alone.
    const double box = symbol_.isEmpty() ? 0 : symbolBox(look_.symbolPoints);
    const double gap = symbol_.isEmpty() ? 0 : look_.spacing;
    // With the defaults and a title 40 wide: 8 * 2 + 13 + 4 + 40 = 73.
    const double width = look_.horizontalPadding * 2 + box + gap + metrics.horizontalAdvance(text());
    // With a font 14 high: 3 * 2 + max(13, 14) = 20. Both are rounded up, so the content never
    // gets cut off.
    const double height = look_.verticalPadding * 2 + std::max(box, metrics.height());
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void PaneChipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const QColor fill = lit_ ? look_.litFill : look_.unlitFill;
    // An invalid or fully transparent colour draws nothing, so a Look can leave fill or border
    // out.
    if (fill.isValid() && fill.alpha() > 0) {
        painter.fillPath(vexoCapsule(bounds), fill);
    }
    const QColor border = lit_ ? look_.litBorder : look_.unlitBorder;
    if (border.isValid() && border.alpha() > 0) {
        painter.setPen(QPen(border, look_.borderWidth));
        painter.setBrush(Qt::NoBrush);
        // The border sits inside the bounds with a radius of half the height, so it follows the
        // capsule's round ends.
        painter.drawPath(vexoInsideBorderPath(bounds, bounds.height() / 2, look_.borderWidth));
    }

    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    const double box = symbol_.isEmpty() ? 0 : symbolBox(look_.symbolPoints);
    const double gap = symbol_.isEmpty() ? 0 : look_.spacing;
    const double contentWidth = box + gap + metrics.horizontalAdvance(text());
    // A chip wider than its hint centres its content; one that is as wide or narrower starts at
    // the left padding.
    double x = std::max(look_.horizontalPadding, (bounds.width() - contentWidth) / 2);
    const double centreY = bounds.center().y();
    const QColor color = foreground();
    if (!symbol_.isEmpty()) {
        const QImage image = VexoSymbols::image(symbol_, box, color, devicePixelRatioF());
        if (!image.isNull()) {
            painter.drawImage(QPointF(std::round(x), std::round(centreY - box / 2)), image);
        }
    }
    x += box + gap;
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(x, centreY - metrics.height() / 2, bounds.width() - x, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace vexo::app
