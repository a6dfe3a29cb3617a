/*
 * Sizes and paints one breadcrumb piece from a Look and a title. The Look is fixed at
 * construction; only the title, as the button text, varies. sizeHint and paintEvent build the same
 * run: left padding, an optional symbol box, a gap only when both symbol and title are present,
 * then the title. The symbol box comes from PaneChipButton::symbolBox, so crumbs and chips size
 * symbols the same way. The optional fill is a rounded rectangle with the Look's corner radius.
 */
#include "VexoTreskApp/Views/Pane/PaneCrumbButton.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"

namespace vexo::app {

PaneCrumbButton::PaneCrumbButton(const QString& title, const Look& look, QWidget* parent)
    : QAbstractButton(parent)
    , look_(look)
{
    // The button does not take keyboard focus, so a click leaves focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setText(title);
    setAccessibleName(title);
}

QSize PaneCrumbButton::sizeHint() const
{
    const QFontMetricsF metrics(look_.font);
    const bool withSymbol = !look_.symbol.isEmpty();
    const bool withTitle = !text().isEmpty();
    const double box = withSymbol ? PaneChipButton::symbolBox(look_.symbolPoints) : 0;
    // The spacing counts only between a symbol and a title; a lone symbol or a lone title gets
    // none.
    const double gap = withSymbol && withTitle ? look_.spacing : 0;
    const double width = look_.padding.left() + look_.padding.right() + box + gap
                         + (withTitle ? metrics.horizontalAdvance(text()) : 0);
    const double height = look_.padding.top() + look_.padding.bottom() + std::max(box, metrics.height());
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void PaneCrumbButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // An invalid or fully transparent fill leaves the crumb clear.
    if (look_.fill.isValid() && look_.fill.alpha() > 0) {
        painter.fillPath(vexoContinuousRoundedRect(bounds, look_.cornerRadius), look_.fill);
    }
    // Unlike a chip, the content starts at the left padding rather than being centred in extra
    // width.
    double x = look_.padding.left();
    const double centreY = bounds.center().y();
    if (!look_.symbol.isEmpty()) {
        const double box = PaneChipButton::symbolBox(look_.symbolPoints);
        const QImage image = VexoSymbols::image(look_.symbol, box, look_.color, devicePixelRatioF());
        if (!image.isNull()) {
            painter.drawImage(QPointF(std::round(x), std::round(centreY - box / 2)), image);
        }
        // The title keeps its place even when the symbol image comes back null.
        x += box + look_.spacing;
    }
    // A symbol-only crumb paints no text.
    if (!text().isEmpty()) {
        const QFontMetricsF metrics(look_.font);
        painter.setFont(look_.font);
        painter.setPen(look_.color);
        painter.drawText(QRectF(x, centreY - metrics.height() / 2, bounds.width() - x, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}

} // namespace vexo::app
