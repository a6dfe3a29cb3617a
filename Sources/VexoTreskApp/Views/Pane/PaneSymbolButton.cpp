/*
 * Paints one tinted symbol centred in the button, sized by PaneChipButton::symbolBox from a point
 * size. The size hint is that box rounded up, so by default the button is exactly as large as its
 * symbol. setSymbol repaints only on a real change.
 */
#include "VexoTreskApp/Views/Pane/PaneSymbolButton.h"

#include <QPainter>

#include <cmath>

#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"

namespace vexo::app {

PaneSymbolButton::PaneSymbolButton(const QString& symbol, double points, const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    , points_(points)
    , color_(color)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void PaneSymbolButton::setSymbol(const QString& symbol, const QColor& color)
{
    // The same name and colour skip the repaint, so callers can set the symbol on every refresh.
    if (symbol == symbol_ && color == color_) {
        return;
    }
    symbol_ = symbol;
    color_ = color;
    update();
}

QSize PaneSymbolButton::sizeHint() const
{
    // Rounding up keeps the whole image inside the button, for example a box of 12.4 gives a side
    // of 13.
    const int side = static_cast<int>(std::ceil(PaneChipButton::symbolBox(points_)));
    return {side, side};
}

void PaneSymbolButton::paintEvent(QPaintEvent*)
{
    const double box = PaneChipButton::symbolBox(points_);
    const QImage image = VexoSymbols::image(symbol_, box, color_, devicePixelRatioF());
    // With no image the button paints nothing but still takes clicks.
    if (image.isNull()) {
        return;
    }
    QPainter painter(this);
    const QRectF bounds(rect());
    // Centring on the rect, not the origin, keeps the symbol in the middle when a layout makes the
    // button larger than its hint.
    painter.drawImage(QPointF(std::round(bounds.center().x() - box / 2), std::round(bounds.center().y() - box / 2)),
                      image);
}

} // namespace vexo::app
