/*
 * Paints a clickable circle of side kSide in the tag's colour, with a black check mark centred on
 * it while marked. setMarked repaints only when the state actually changes. The owner decides the
 * state and handles the clicks.
 */
#include "VexoTreskApp/Views/Inspector/InspectorTagSwatch.h"

#include <QPainter>

#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoKitUI/Design/VexoSymbols.h"

namespace vexo::app {

InspectorTagSwatch::InspectorTagSwatch(const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
    , color_(color)
{
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    // Tab focus only: the swatch is reachable from the keyboard but a mouse click does not take
    // focus.
    setFocusPolicy(Qt::TabFocus);
}

void InspectorTagSwatch::setMarked(bool marked)
{
    if (marked != marked_) {
        marked_ = marked;
        update();
    }
}

void InspectorTagSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawEllipse(QRectF(0, 0, kSide, kSide));
    if (marked_) {
        const double side = vexoSymbolSide(8.5);
        // The mark is rendered at the screen's pixel ratio to stay sharp. For a symbol side s it
        // is inset by (16 - s) / 2 on each axis.
        const QImage mark = VexoSymbols::image(QStringLiteral("checkmark"), side, Qt::black, devicePixelRatioF());
        painter.drawImage(QRectF((kSide - side) / 2, (kSide - side) / 2, side, side), mark);
    }
}

} // namespace vexo::app
