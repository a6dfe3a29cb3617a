/*
 * Paints a clickable symbol button of fixed size from a Look: an optional rounded plate, then the
 * named symbol centred at look.symbolSide in look.color. setSymbol swaps the symbol and colour and
 * repaints only when either changes. That lets owners call it on every state refresh at little
 * cost.
 */
#include "VexoTreskApp/Views/Inspector/Media/InspectorMediaGlyphButton.h"

#include <QPainter>

#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"

namespace vexo::app {

InspectorMediaGlyphButton::InspectorMediaGlyphButton(const QString& symbol, Look look, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    , look_(std::move(look))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The size is fixed from the Look at construction; setSymbol changes only the symbol and
    // colour, never the size.
    setFixedSize(look_.size);
}

void InspectorMediaGlyphButton::setSymbol(const QString& symbol, const QColor& color)
{
    if (symbol == symbol_ && color == look_.color) {
        return;
    }
    symbol_ = symbol;
    look_.color = color;
    update();
}

void InspectorMediaGlyphButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Example opacities: 0.45 when disabled, 0.6 while pressed, and full otherwise.
    painter.setOpacity(!isEnabled() ? 0.45 : (isDown() ? 0.6 : 1.0));
    // A fully transparent plate colour (alpha 0) skips the plate entirely.
    if (look_.plate.alpha() > 0) {
        painter.fillPath(vexoContinuousRoundedRect(QRectF(rect()), look_.plateRadius), look_.plate);
    }
    const double side = look_.symbolSide;
    // The symbol is rendered again on each paint at the current device pixel ratio, so it follows
    // moves between screens.
    const QImage image = VexoSymbols::image(symbol_, side, look_.color, devicePixelRatioF());
    painter.drawImage(QRectF((width() - side) / 2, (height() - side) / 2, side, side), image);
}

} // namespace vexo::app
