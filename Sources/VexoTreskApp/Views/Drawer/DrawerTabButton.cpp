/*
 * Paints a fixed-size tab button as a symbol followed by its title. Selection changes the weight,
 * colours and background fill. sizeHint measures the title in the current font. setTitle and
 * setSelected therefore call updateGeometry only when something actually changes. paintEvent
 * places the symbol and text with the same metrics, so the drawn content fits the hinted size.
 */
#include "VexoTreskApp/Views/Drawer/DrawerTabButton.h"

#include <QPainter>

#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

namespace vexo::app {

namespace {

constexpr int kSymbolSpacing = 4;

} // namespace

DrawerTabButton::DrawerTabButton(const QString& symbol, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
{
    setCursor(Qt::PointingHandCursor);
    // Like the other plain buttons of the window, it takes no focus.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DrawerTabButton::setTitle(const QString& title)
{
    if (title == text()) {
        return;
    }
    setText(title);
    // The width depends on the title, so the layout has to ask for the size hint again.
    updateGeometry();
    update();
}

void DrawerTabButton::setSelected(bool selected)
{
    if (selected == selected_) {
        return;
    }
    selected_ = selected;
    // Semibold is wider than regular: the button's width follows.
    updateGeometry();
    update();
}

QFont DrawerTabButton::labelFont() const
{
    return vexoSystemFont(kFontSize, selected_ ? QFont::DemiBold : QFont::Normal);
}

QSize DrawerTabButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    // The symbol is a square 0.9 of the line height, rounded up. A line height of 15 gives 13.5,
    // rounded to 14. The width is then 14 + 4 + the title's advance, plus 18 of padding.
    const double symbolSide = std::ceil(metrics.height() * 0.9);
    const double width = symbolSide + kSymbolSpacing + std::ceil(metrics.horizontalAdvance(text()));
    return {static_cast<int>(width) + 2 * kHorizontalPadding,
            static_cast<int>(std::ceil(metrics.height())) + 2 * kVerticalPadding};
}

void DrawerTabButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected_) {
        QColor fill = TreskVisualStyle::accent();
        // The accent colour is shown at kSelectedFillOpacity so the fill stays a tint behind the
        // white text.
        fill.setAlphaF(static_cast<float>(kSelectedFillOpacity));
        painter.fillPath(vexoContinuousRoundedRect(QRectF(rect()), kCornerRadius), fill);
    }
    const QColor color = selected_ ? QColor(Qt::white) : VexoGlassTokens::textSecondary();
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const double symbolSide = std::ceil(metrics.height() * 0.9);
    double x = kHorizontalPadding;
    const QImage symbol = VexoSymbols::image(symbol_, symbolSide, color, devicePixelRatioF());
    if (!symbol.isNull()) {
        // The symbol is centred vertically. If the image is null, its space is still kept, so the
        // title does not shift left.
        painter.drawImage(QPointF(x, (height() - symbolSide) / 2), symbol);
    }
    x += symbolSide + kSymbolSpacing;
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace vexo::app
