/*
 * Draws a hand-off chip as a pressable capsule with a white symbol at the left and the name after
 * it. sizeHint and paintEvent use the same padding and spacing constants, so the painted content
 * fits the size the chip asks for.
 */
#include "VexoTreskApp/Views/Inspector/InspectorHandoffChip.h"

#include <QPainter>

#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoKitUI/Design/VexoSymbols.h"

namespace vexo::app {

InspectorHandoffChip::InspectorHandoffChip(const QString& symbol, const QString& name, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
{
    setText(name);
    setFont(vexoSystemFont(10.5, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Width is both horizontal paddings, the symbol, the spacing and the rounded-up text width. Height
// is both vertical paddings plus the taller of symbol and text. With a 12-point symbol and text
// 40.3 wide, the width is 16 + 12 + 4 + 41 = 73.
QSize InspectorHandoffChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int symbol = vexoSymbolSide(10);
    const double width = kHorizontalPadding * 2 + symbol + kSpacing + std::ceil(metrics.horizontalAdvance(text()));
    const double height = kVerticalPadding * 2 + std::max<double>(symbol, std::ceil(metrics.height()));
    return {static_cast<int>(width), static_cast<int>(height)};
}

void InspectorHandoffChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pressed chip is drawn at 0.7 opacity as feedback.
    if (isDown()) {
        painter.setOpacity(0.7);
    }
    const QRectF bounds = rect();
    painter.fillPath(vexoCapsule(bounds), VexoGlassTokens::surface2());
    painter.setPen(QPen(VexoGlassTokens::borderSubtle(), 0.8));
    painter.drawPath(vexoInsideBorderPath(bounds, bounds.height() / 2, 0.8));
    const int symbol = vexoSymbolSide(10);
    painter.drawImage(QRectF(kHorizontalPadding, (height() - symbol) / 2.0, symbol, symbol),
                      VexoSymbols::image(symbol_, symbol, Qt::white, devicePixelRatioF()));
    painter.setFont(font());
    painter.setPen(Qt::white);
    // The text starts where sizeHint reserved room for it: after the left padding, the symbol and
    // the spacing.
    const double textLeft = kHorizontalPadding + symbol + kSpacing;
    painter.drawText(QRectF(textLeft, 0, width() - textLeft, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace vexo::app
