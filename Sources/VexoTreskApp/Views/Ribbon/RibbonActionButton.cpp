/*
 * Paints and sizes one ribbon action button: a rounded tile, a symbol image at the left and the
 * label after it. sizeHint and paintEvent share the paddings, the symbol size and labelFont, so
 * the measured width is the width that gets drawn. setLabel and setActive change state only when
 * the value differs, and each then asks the layout for new geometry and repaints, because both can
 * change the label's width.
 */
#include "VexoTreskApp/Views/Ribbon/RibbonActionButton.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

namespace vexo::app {

namespace {

// The label font for both measuring and painting; a mismatch here would clip the label or leave a
// gap.
QFont labelFont(bool active) { return vexoSystemFont(RibbonActionButton::kFontSize, active ? QFont::DemiBold : QFont::Normal); }

} // namespace

RibbonActionButton::RibbonActionButton(QString symbol, QString label, std::optional<QColor> tint, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), tint_(std::move(tint))
{
    setText(label);
    setFocusPolicy(Qt::NoFocus);
    // Fixed in both directions, so the ribbon's layout gives the button exactly its sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RibbonActionButton::setLabel(const QString& label)
{
    if (label == text()) {
        return;
    }
    setText(label);
    // The width depends on the label, so the layout must ask for the size again.
    updateGeometry();
    update();
}

void RibbonActionButton::setActive(bool active)
{
    if (active == active_) {
        return;
    }
    active_ = active;
    // The semibold label is wider.
    updateGeometry();
    update();
}

QSize RibbonActionButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont(active_));
    // Symbol, gap and label side by side; with a label 40 wide: 8*2 + 13 + 4 + 40 = 73.
    const double width = kHorizontalPadding * 2 + kSymbolSize + kSpacing + metrics.horizontalAdvance(text());
    // With a font 15 tall: 5*2 + max(13, 15) = 25.
    const double height = kVerticalPadding * 2 + std::max(kSymbolSize, metrics.height());
    // Rounded up so a fractional label width is never cut off.
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void RibbonActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled items fade, yet their labels keep 3:1 on the ribbon.
    painter.setOpacity(isEnabled() ? 1.0 : 0.66);
    const QRectF bounds(rect());
    QColor fill = active_ ? TreskVisualStyle::accent() : QColor(Qt::white);
    // Active tiles get the accent at 22% alpha, others white at 4%.
    fill.setAlphaF(static_cast<float>(active_ ? 0.22 : 0.04));
    painter.fillPath(vexoContinuousRoundedRect(bounds, kCornerRadius), fill);

    const QColor symbolColor
        = active_ ? TreskVisualStyle::cyanGlow() : tint_.value_or(VexoGlassTokens::textPrimary());
    const double ratio = devicePixelRatioF();
    const QImage symbol = VexoSymbols::image(symbol_, kSymbolSize, symbolColor, ratio);
    // Centred vertically: in a 25-tall button the symbol starts at (25 - 13) / 2 = 6.
    const double symbolTop = (bounds.height() - kSymbolSize) / 2;
    painter.drawImage(QRectF(kHorizontalPadding, symbolTop, kSymbolSize, kSymbolSize), symbol);

    painter.setFont(labelFont(active_));
    painter.setPen(active_ ? QColor(Qt::white) : VexoGlassTokens::textPrimary());
    // The label starts after the symbol and its gap: 8 + 13 + 4 = 25.
    const double textLeft = kHorizontalPadding + kSymbolSize + kSpacing;
    painter.drawText(QRectF(textLeft, 0, bounds.width() - textLeft, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}

} // namespace vexo::app
