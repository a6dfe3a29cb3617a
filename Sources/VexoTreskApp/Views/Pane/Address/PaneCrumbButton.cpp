/*
 * Draws an optional symbol and a title in a given Look, and can be drawn narrower than natural. A
 * drawnWidth_ of -1 means natural width; otherwise setDrawnWidth stores a width no smaller than
 * narrowestWidth(). sizeHint reports that width capped at the natural width. Painting
 * middle-elides the title into the room left after the padding and symbol.
 */
#include "VexoTreskApp/Views/Pane/Address/PaneCrumbButton.h"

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
    setFocusPolicy(Qt::NoFocus);
    setText(title);
    setAccessibleName(title);
}

void PaneCrumbButton::setDrawnWidth(int width)
{
    // Any negative width means natural width. Geometry and repaint are requested only when the
    // stored width actually changes.
    const int drawn = width < 0 ? -1 : std::max(width, narrowestWidth());
    if (drawn != drawnWidth_) {
        drawnWidth_ = drawn;
        updateGeometry();
        update();
    }
}

int PaneCrumbButton::naturalWidth() const
{
    const QFontMetricsF metrics(look_.font);
    const bool withSymbol = !look_.symbol.isEmpty();
    const bool withTitle = !text().isEmpty();
    const double box = withSymbol ? PaneChipButton::symbolBox(look_.symbolPoints) : 0;
    const double gap = withSymbol && withTitle ? look_.spacing : 0;
    return static_cast<int>(std::ceil(look_.padding.left() + look_.padding.right() + box + gap
                                      + (withTitle ? metrics.horizontalAdvance(text()) : 0)));
}

int PaneCrumbButton::narrowestWidth(int keptCharacters) const
{
    const QString title = text();
    // At most half the title's length is kept on each side. With 2 kept, "Documents" narrows to
    // "Do…ts"; a 5-character title stays whole, since 2 × 2 + 1 is not shorter than 5.
    const int kept = std::min<int>(keptCharacters, static_cast<int>(title.size()) / 2);
    if (title.isEmpty() || kept * 2 + 1 >= title.size()) {
        return naturalWidth();
    }
    const QFontMetricsF metrics(look_.font);
    const QString shortest = title.left(kept) + QStringLiteral("…") + title.right(kept);
    // The narrowed width swaps the title's advance for the short form's and adds one pixel for
    // rounding; it never exceeds the natural width.
    return std::min(naturalWidth(),
                    static_cast<int>(std::ceil(naturalWidth() - metrics.horizontalAdvance(title)
                                               + metrics.horizontalAdvance(shortest))) + 1);
}

double PaneCrumbButton::titleRoom() const
{
    const QFontMetricsF metrics(look_.font);
    const int drawn = drawnWidth_ < 0 ? naturalWidth() : std::min(drawnWidth_, naturalWidth());
    // The title loses exactly what the button was narrowed by: a natural width of 80 drawn at 60
    // leaves the title 20 pixels less than its full advance.
    return metrics.horizontalAdvance(text()) - (naturalWidth() - drawn);
}

QString PaneCrumbButton::shownTitle() const
{
    if (drawnWidth_ < 0 || drawnWidth_ >= naturalWidth()) {
        return text();
    }
    return QFontMetricsF(look_.font).elidedText(text(), Qt::ElideMiddle, titleRoom());
}

QSize PaneCrumbButton::sizeHint() const
{
    const QFontMetricsF metrics(look_.font);
    const double box = look_.symbol.isEmpty() ? 0 : PaneChipButton::symbolBox(look_.symbolPoints);
    const int width = drawnWidth_ < 0 ? naturalWidth() : std::min(drawnWidth_, naturalWidth());
    // The height fits the taller of the symbol box and the font's line, plus the vertical padding.
    const double height = look_.padding.top() + look_.padding.bottom() + std::max(box, metrics.height());
    return {width, static_cast<int>(std::ceil(height))};
}

void PaneCrumbButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // The fill is painted only when its colour is valid and not fully transparent.
    if (look_.fill.isValid() && look_.fill.alpha() > 0) {
        painter.fillPath(vexoContinuousRoundedRect(bounds, look_.cornerRadius), look_.fill);
    }
    double x = look_.padding.left();
    const double centreY = bounds.center().y();
    if (!look_.symbol.isEmpty()) {
        const double box = PaneChipButton::symbolBox(look_.symbolPoints);
        const QImage image = VexoSymbols::image(look_.symbol, box, look_.color, devicePixelRatioF());
        if (!image.isNull()) {
            painter.drawImage(QPointF(std::round(x), std::round(centreY - box / 2)), image);
        }
        x += box + look_.spacing;
    }
    if (!text().isEmpty()) {
        const QFontMetricsF metrics(look_.font);
        painter.setFont(look_.font);
        painter.setPen(look_.color);
        // The elided title is measured to fit; the extra pixel keeps rounding from dropping its last glyph.
        painter.drawText(QRectF(x, centreY - metrics.height() / 2, bounds.width() - x + 1, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, shownTitle());
    }
}

} // namespace vexo::app
