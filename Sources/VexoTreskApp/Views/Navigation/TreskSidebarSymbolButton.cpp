#include "VexoTreskApp/Views/Navigation/TreskSidebarSymbolButton.h"

#include <QPainter>

#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoSymbols.h"

namespace vexo::app {

TreskSidebarSymbolButton::TreskSidebarSymbolButton(const QString& symbol, double points, const QString& help,
                                                   QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    // The drawings fill about two thirds of their box: 1.28 times the point size matches a font's symbol.
    , box_(static_cast<int>(std::lround(points * 1.28)))
    , color_(VexoGlassTokens::textMuted())
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setHelp(help);
    setFixedSize(sizeHint());
}

void TreskSidebarSymbolButton::setHelp(const QString& help)
{
    setToolTip(help);
    setAccessibleName(help.isEmpty() ? symbol_ : help);
}

void TreskSidebarSymbolButton::setColor(const QColor& color)
{
    color_ = color;
    update();
}

QSize TreskSidebarSymbolButton::sizeHint() const
{
    return {box_ + 4, box_ + 4};
}

void TreskSidebarSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (isDown()) {
        painter.setOpacity(0.6);
    }
    const QImage image = VexoSymbols::image(symbol_, box_, color_, devicePixelRatioF());
    painter.drawImage(QPoint((width() - box_) / 2, (height() - box_) / 2), image);
}

} // namespace vexo::app
