/*
 * Draws the address bar's icon buttons itself. Each paint fills the rounded square with the
 * surface colour and centres the symbol image, sized from kSymbolPoints and coloured by
 * symbolColor(), which follows the enabled state. changeEvent() repaints when that state changes.
 */
#include "VexoTreskApp/Views/Pane/Address/PaneNavIconButton.h"

#include <QEvent>
#include <QPainter>

#include <cmath>
#include <utility>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"

namespace vexo::app {

PaneNavIconButton::PaneNavIconButton(const QString& symbol, bool enabled, const QString& help, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
{
    setFocusPolicy(Qt::NoFocus);
    // Fixed at kSide square, so the layout never stretches it.
    setFixedSize(sizeHint());
    setToolTip(help);
    setAccessibleName(help);
    setEnabled(enabled);
}

QColor PaneNavIconButton::symbolColor() const
{
    if (isEnabled()) {
        return VexoGlassTokens::textPrimary();
    }
    QColor color = VexoGlassTokens::textMuted();
    color.setAlphaF(static_cast<float>(color.alphaF() * kDisabledOpacity));
    return color;
}

void PaneNavIconButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Without this repaint the symbol keeps its old colour until something else redraws the
        // button.
        update();
    }
    QAbstractButton::changeEvent(event);
}

void PaneNavIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(vexoContinuousRoundedRect(bounds, kCornerRadius), VexoGlassTokens::surface1());
    const double box = PaneChipButton::symbolBox(kSymbolPoints);
    const QImage image = VexoSymbols::image(symbol_, box, symbolColor(), devicePixelRatioF());
    if (!image.isNull()) {
        // Centred and rounded to whole pixels; for example, a 13-pixel box in the 24-pixel square
        // starts at round(5.5) = 6.
        painter.drawImage(QPointF(std::round((bounds.width() - box) / 2), std::round((bounds.height() - box) / 2)), image);
    }
}

} // namespace vexo::app
