/*
 * A fixed-size tool button that paints only its symbol, centred, and opens the empty QMenu it owns
 * as soon as it is pressed.
 */
#include "VexoTreskApp/Views/Pane/PaneMenuSymbolButton.h"

#include <QMenu>
#include <QPainter>

#include <cmath>

#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"

namespace vexo::app {

PaneMenuSymbolButton::PaneMenuSymbolButton(const QString& symbol, double points, const QColor& color, QSize frame,
                                           QWidget* parent)
    : QToolButton(parent)
    , symbol_(symbol)
    , points_(points)
    , color_(color)
    , frame_(frame)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    // InstantPopup opens the menu on press, with no separate arrow area, so the whole frame is the
    // trigger.
    setPopupMode(QToolButton::InstantPopup);
    setMenu(new QMenu(this));
    setFixedSize(frame_);
}

void PaneMenuSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double box = PaneChipButton::symbolBox(points_);
    const QImage image = VexoSymbols::image(symbol_, box, color_, devicePixelRatioF());
    if (!image.isNull()) {
        // Rounding the offset keeps the image on whole pixels, which avoids a blurred symbol. A
        // null image draws nothing, leaving the button blank.
        painter.drawImage(QPointF(std::round((width() - box) / 2), std::round((height() - box) / 2)), image);
    }
}

} // namespace vexo::app
