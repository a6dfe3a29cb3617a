/*
 * Draws one favourite as a button: a faint rounded plate, an accent symbol in a fixed frame at the
 * left, the name cut short to fit, and a muted arrow at the right. sizeHint and paintEvent use the
 * same paddings, frame, spacing and font, so the hinted width holds the whole name. Focus comes
 * only by Tab, and it shows as a ring drawn through VexoFocusCue.
 */
#include "VexoTreskApp/Views/Sheets/MenuBarPopover/MenuBarFavoriteRow.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFocusCue.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

namespace vexo::app {

namespace {

constexpr double kNameSize = 12;
constexpr double kArrowSize = 10;
constexpr double kSymbolSize = 12;
constexpr int kSpacing = 8;

QFont nameFont() { return vexoSystemFont(kNameSize); }

} // namespace

MenuBarFavoriteRow::MenuBarFavoriteRow(const QString& name, const QString& symbolName, QWidget* parent)
    : QAbstractButton(parent)
    , name_(name)
    , symbolName_(symbolName)
{
    setText(name);
    setAccessibleName(name);
    setToolTip(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    VexoFocusCue::track(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize MenuBarFavoriteRow::sizeHint() const
{
    const QFontMetricsF metrics(nameFont());
    // The row's inner height is the taller of the text line and the 14-pixel symbol frame, so a
    // small font still leaves room for the symbol.
    const double text = std::max(metrics.height(), static_cast<double>(kSymbolFrame));
    const double width = kHorizontalPadding * 2 + kSymbolFrame + kSpacing + metrics.horizontalAdvance(name_)
                         + kSpacing + kArrowSize;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(text)) + kVerticalPadding * 2};
}

QSize MenuBarFavoriteRow::minimumSizeHint() const
{
    // The minimum drops the name entirely: 8*2 + 14 + 8*2 + 10 gives 56 pixels, so the name is cut
    // down to nothing before the row gets any narrower.
    return {kHorizontalPadding * 2 + kSymbolFrame + kSpacing * 2 + static_cast<int>(kArrowSize), sizeHint().height()};
}

void MenuBarFavoriteRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QRectF bounds(rect());
    painter.fillPath(vexoContinuousRoundedRect(bounds, 6), QColor(255, 255, 255, 13));
    if (isDown()) {
        // Drawn over the first fill, so a pressed row shows both alphas stacked.
        painter.fillPath(vexoContinuousRoundedRect(bounds, 6), QColor(255, 255, 255, 18));
    }

    const QRectF content = bounds.adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding);
    const double ratio = devicePixelRatioF();
    // The 14-pixel frame is centred vertically in the content, and the 12-pixel symbol is centred
    // inside it, leaving 1 pixel on each side.
    const QRectF symbolFrame(content.left(), content.center().y() - kSymbolFrame / 2.0, kSymbolFrame, kSymbolFrame);
    const QImage symbol = VexoSymbols::image(symbolName_, kSymbolSize, TreskVisualStyle::accent(), ratio);
    // A null image leaves the frame empty, but the name keeps its place after it.
    if (!symbol.isNull()) {
        const QSizeF size(kSymbolSize, kSymbolSize);
        painter.drawImage(QRectF(symbolFrame.center() - QPointF(size.width() / 2, size.height() / 2), size), symbol);
    }

    const QRectF arrowBox(content.right() - kArrowSize, content.center().y() - kArrowSize / 2, kArrowSize, kArrowSize);
    const QImage arrow = VexoSymbols::image(QStringLiteral("arrow.right"), kArrowSize, VexoGlassTokens::textMuted(), ratio);
    painter.drawImage(arrowBox, arrow);

    const double nameLeft = symbolFrame.right() + kSpacing;
    // The name spans from the frame plus spacing to the arrow minus spacing. The width is clamped
    // at zero so a very narrow row gets an empty box, not a negative width.
    const QRectF nameBox(nameLeft, content.top(), std::max(0.0, arrowBox.left() - kSpacing - nameLeft), content.height());
    painter.setFont(nameFont());
    painter.setPen(Qt::white);
    const QFontMetricsF metrics(nameFont());
    painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(name_, Qt::ElideRight, nameBox.width()));

    if (VexoFocusCue::showsRing(this)) {
        // The ring is inset by half its width so its stroke stays inside the widget.
        const double inset = VexoFocusCue::ringWidth / 2;
        VexoFocusCue::paintRing(painter, vexoContinuousRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), 6));
    }
}

} // namespace vexo::app
