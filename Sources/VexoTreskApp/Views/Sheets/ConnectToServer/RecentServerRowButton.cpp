/*
 * Draws one recent server address as a clickable tile: a faint rounded background, the server
 * symbol at the left and the address in a monospaced font. The address is shortened in the middle
 * when the row is narrower than the text. The size hints and paintEvent use the same padding,
 * symbol and spacing constants, so the preferred width fits the whole address.
 */
#include "VexoTreskApp/Views/Sheets/ConnectToServer/RecentServerRowButton.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

namespace vexo::app {

namespace {

constexpr double kSymbolSize = 10.5;
constexpr int kHorizontalPadding = 8;
constexpr int kVerticalPadding = 5;
constexpr int kSpacing = 6;
constexpr double kRadius = 6;

} // namespace

RecentServerRowButton::RecentServerRowButton(const QString& address, QWidget* parent)
    : QAbstractButton(parent)
{
    // The address is the button text and the accessible name; paintEvent reads it back through
    // text().
    setText(address);
    setAccessibleName(address);
    setFont(vexoMonospacedFont(11.5));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize RecentServerRowButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The line is as tall as the taller of the font and the symbol.
    const double height = std::max(metrics.height(), kSymbolSize);
    // Width example: symbol 10.5 plus spacing 6 plus a text advance of 200 gives ceil(216.5) =
    // 217, and adding 2 × 8 padding gives 233.
    return {static_cast<int>(std::ceil(kSymbolSize + kSpacing + metrics.horizontalAdvance(text())))
                + 2 * kHorizontalPadding,
            static_cast<int>(std::ceil(height)) + 2 * kVerticalPadding};
}

QSize RecentServerRowButton::minimumSizeHint() const
{
    // The minimum width holds only the symbol and the padding, ceil(10.5) + 16 = 27, so a squeezed
    // row may show the symbol with little or no text.
    return {static_cast<int>(std::ceil(kSymbolSize)) + 2 * kHorizontalPadding, sizeHint().height()};
}

void RecentServerRowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(vexoContinuousRoundedRect(bounds, kRadius), QColor(255, 255, 255, 13));
    const QImage symbol =
        VexoSymbols::image(QStringLiteral("server.rack"), kSymbolSize, TreskVisualStyle::accent(), devicePixelRatioF());
    // Centres the symbol vertically in the row.
    const double symbolTop = (bounds.height() - kSymbolSize) / 2;
    // If the symbol lookup yields no image, only the text is drawn.
    if (!symbol.isNull()) {
        painter.drawImage(QRectF(kHorizontalPadding, symbolTop, kSymbolSize, kSymbolSize), symbol);
    }
    // The text starts after padding, symbol and spacing: 8 + 10.5 + 6 = 24.5 px.
    const double textLeft = kHorizontalPadding + kSymbolSize + kSpacing;
    const QRectF textRect(textLeft, 0, bounds.width() - textLeft - kHorizontalPadding, bounds.height());
    painter.setFont(font());
    painter.setPen(Qt::white);
    const QFontMetricsF metrics(font());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideMiddle, textRect.width()));
}

} // namespace vexo::app
