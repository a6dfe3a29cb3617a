/*
 * Paints and sizes a ribbon drop-down pill and pops its menu up under it as soon as it is pressed.
 * metrics() chooses symbol, title and chevron sizes, font weight and padding from the look and the
 * active state, and both sizeHint and paintEvent read it, so the measured layout of symbol, title
 * and chevron matches the painted one. The lead look is always highlighted and outlined; the plain
 * look is highlighted only while active. Title and active changes request new geometry, because
 * they change the width.
 */
#include "VexoTreskApp/Views/Ribbon/RibbonMenuPill.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/Emblems/VexoEmblemTone.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

namespace vexo::app {

namespace {

constexpr int kVerticalPadding = 5;
constexpr int kSpacing = 5;
constexpr double kCornerRadius = 7;
constexpr double kLeadBorderWidth = 0.9;
// A symbol's drawing is a little taller than the text size it stands beside.
constexpr double kSymbolScale = 1.13;

} // namespace

RibbonMenuPill::RibbonMenuPill(Look look, QString symbol, QString title, QWidget* parent)
    : QAbstractButton(parent), look_(look), symbol_(std::move(symbol))
{
    setText(title);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // pressed rather than clicked, so the menu opens on mouse down without waiting for the
    // release.
    connect(this, &QAbstractButton::pressed, this, &RibbonMenuPill::openMenu);
}

RibbonMenuPill::Metrics RibbonMenuPill::metrics() const
{
    if (look_ == Look::lead) {
        // Lead look: symbol 13 * 1.13 ≈ 14.7, title 12 in semibold, chevron 8.5, side padding 10.
        return {13 * kSymbolScale, 12, QFont::DemiBold, 8.5, 10};
    }
    // Plain look: symbol 11.5 * 1.13 ≈ 13.0, title 11.5, semibold only while active, otherwise
    // medium, chevron 8, side padding 8.
    return {11.5 * kSymbolScale, 11.5, active_ ? QFont::DemiBold : QFont::Medium, 8, 8};
}

void RibbonMenuPill::setSymbol(const QString& symbol)
{
    if (symbol != symbol_) {
        symbol_ = symbol;
        update();
    }
}

void RibbonMenuPill::setTitle(const QString& title)
{
    if (title != text()) {
        setText(title);
        updateGeometry();
        update();
    }
}

void RibbonMenuPill::setActive(bool active)
{
    if (active != active_) {
        active_ = active;
        // Switching between medium and semibold changes the title's width, so the layout must
        // measure again.
        updateGeometry();
        update();
    }
}

QSize RibbonMenuPill::sizeHint() const
{
    const Metrics m = metrics();
    const QFontMetricsF font(vexoSystemFont(m.titleSize, m.titleWeight));
    // A pill without a symbol (the overflow menu's "»") leaves no room for one.
    const double symbolRoom = symbol_.isEmpty() ? 0 : m.symbolSize + kSpacing;
    // A plain pill with a symbol and a title 30 wide: 8*2 + (13.0 + 5) + 30 + 5 + 8 ≈ 77.
    const double width = m.horizontalPadding * 2 + symbolRoom + font.horizontalAdvance(text()) + kSpacing
        + m.chevronSize;
    // The height follows the taller of the symbol and the title font, plus 5 above and 5 below.
    const double height = kVerticalPadding * 2 + std::max(m.symbolSize, font.height());
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void RibbonMenuPill::openMenu()
{
    // With no menu set, or while disabled, a press does nothing.
    if (!menu_ || !isEnabled()) {
        return;
    }
    // Clears the pressed look before the popup takes the mouse, so the pill is not left drawn as
    // held down.
    setDown(false);
    // The menu opens at the pill's bottom-left corner, in screen coordinates.
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

void RibbonMenuPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled items fade, yet their labels keep 3:1 on the ribbon.
    painter.setOpacity(isEnabled() ? 1.0 : 0.66);
    const Metrics m = metrics();
    const QRectF bounds(rect());
    // The lead pill is always highlighted, even while it is not active.
    const bool highlighted = look_ == Look::lead || active_;
    painter.fillPath(vexoContinuousRoundedRect(bounds, kCornerRadius),
                     highlighted ? vexoColorWithAlpha(TreskVisualStyle::accent(), 0.2) : vexoColorWithAlpha(Qt::white, 0.05));
    if (look_ == Look::lead) {
        // The lead outline is the accent at 45%, drawn inside the bounds so the widget edge does
        // not clip it.
        painter.setPen(QPen(vexoColorWithAlpha(TreskVisualStyle::accent(), 0.45), kLeadBorderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(vexoInsideBorderPath(bounds, kCornerRadius, kLeadBorderWidth));
    }

    const double ratio = devicePixelRatioF();
    const QColor symbolColor
        = look_ == Look::lead || active_ ? TreskVisualStyle::cyanGlow() : VexoGlassTokens::textPrimary();
    double x = m.horizontalPadding;
    // Without a symbol the title starts right at the padding, which matches the zero symbol room
    // in sizeHint.
    if (!symbol_.isEmpty()) {
        painter.drawImage(QRectF(x, (bounds.height() - m.symbolSize) / 2, m.symbolSize, m.symbolSize),
                          VexoSymbols::image(symbol_, m.symbolSize, symbolColor, ratio));
        x += m.symbolSize + kSpacing;
    }

    const QFont font = vexoSystemFont(m.titleSize, m.titleWeight);
    const double titleWidth = QFontMetricsF(font).horizontalAdvance(text());
    painter.setFont(font);
    painter.setPen(Qt::white);
    // One pixel is added to the measured width so rounding cannot cut off the last glyph.
    painter.drawText(QRectF(x, 0, titleWidth + 1, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    x += titleWidth + kSpacing;

    // The chevron is slightly brighter on the lead pill than on plain pills.
    const QColor chevronColor = look_ == Look::lead ? VexoGlassTokens::textSecondary() : VexoGlassTokens::textMuted();
    painter.drawImage(QRectF(x, (bounds.height() - m.chevronSize) / 2, m.chevronSize, m.chevronSize),
                      VexoSymbols::image(QStringLiteral("chevron.down"), m.chevronSize, chevronColor, ratio));
}

} // namespace vexo::app
