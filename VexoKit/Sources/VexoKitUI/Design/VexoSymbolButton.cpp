/*
 * Draws a clickable symbol with no background, rendered by VexoSymbols at the box size and in the
 * button's colour. The drawing is centred on whole logical pixels. While the button is held down,
 * the drawing can be dimmed.
 */
#include "VexoKitUI/Design/VexoSymbolButton.h"

#include <QPainter>

#include <cmath>

#include "VexoKitUI/Design/VexoSymbols.h"

VexoSymbolButton::VexoSymbolButton(const QString& symbol, double box, const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    , box_(box)
    , color_(color)
{
    // A symbol button never takes keyboard focus, so clicking it does not move focus away from the
    // control the user was working in.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void VexoSymbolButton::setSymbol(const QString& symbol)
{
    setSymbol(symbol, color_);
}

void VexoSymbolButton::setSymbol(const QString& symbol, const QColor& color)
{
    // Assigning the same symbol and colour again skips the repaint. The single-argument setter and
    // setSymbolColor both pass through this check.
    if (symbol == symbol_ && color == color_) {
        return;
    }
    symbol_ = symbol;
    color_ = color;
    update();
}

void VexoSymbolButton::setSymbolColor(const QColor& color)
{
    setSymbol(symbol_, color);
}

void VexoSymbolButton::setHelp(const QString& help)
{
    setToolTip(help);
    // An empty help text falls back to the symbol name as it is now. A later setSymbol does not
    // update the accessible name.
    setAccessibleName(help.isEmpty() ? symbol_ : help);
}

void VexoSymbolButton::setFixedSide(int side)
{
    side_ = side;
    setFixedSize(side, side);
}

QSize VexoSymbolButton::sizeHint() const
{
    // With no fixed side, the hint rounds the box up. For example, a box of 15.5 gives a 16 by 16
    // hint.
    const int side = side_ > 0 ? side_ : static_cast<int>(std::ceil(box_));
    return {side, side};
}

void VexoSymbolButton::paintEvent(QPaintEvent*)
{
    // The image is fetched on every paint. VexoSymbols caches it, so repeated paints at the same
    // size, colour and ratio reuse one render.
    const QImage image = VexoSymbols::image(symbol_, box_, color_, devicePixelRatioF());
    // A null image means the name is unknown or the box times the pixel ratio is out of range. In
    // that case the button paints nothing.
    if (image.isNull()) {
        return;
    }
    QPainter painter(this);
    if (isDown()) {
        painter.setOpacity(pressedOpacity_);
    }
    const QRectF bounds(rect());
    // The top-left corner is rounded so the bitmap lands on whole logical pixels. For example, a
    // 28-wide button with a 15-pixel box gives 14 - 7.5 = 6.5, which rounds to 7.
    painter.drawImage(QPointF(std::round(bounds.center().x() - box_ / 2), std::round(bounds.center().y() - box_ / 2)),
                      image);
}
