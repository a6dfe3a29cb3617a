/*
 * Builds and paints one provider tile: a clickable button whose child labels show a symbol, a
 * check, a title and a subtitle, over its own rounded background and border. Texts arrive later
 * through `setTexts`. `setSelected` switches the symbol tint, the check and the painted colors
 * together, and `paintEvent` reads `selected_` to choose the fill and border.
 */
#include "VexoKitUI/UI/Internal/VexoAIProviderTile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFocusCue.h"
#include "VexoKitUI/UI/Internal/VexoAISettingsCardParts.h"

using namespace VexoCreditsViewParts;
using VexoAISettingsCardParts::withOpacity;

namespace {
constexpr double kTileRadius = 10;
}

VexoAIProviderTile::VexoAIProviderTile(VexoAIProvider provider, const QString& symbol, const QColor& accentColor,
                                       QWidget* parent)
    : VexoPlainRowButton(parent), provider_(provider), symbol_(symbol), accentColor_(accentColor)
{
    // Appends the provider's raw value to `"providerTile-"`, so each tile's object name differs
    // from the others.
    setObjectName(QString::fromStdString("providerTile-" + VexoAIProviders::rawValue(provider)));
    // The three tiles share the row evenly whatever their texts.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    // Starts in the unselected tint because `selected_` starts false, and `setSelected(false)`
    // returns early without repainting the symbol.
    symbolLabel_ = VexoCreditsViewParts::symbolLabel(symbol_, 12, VexoGlassTokens::textSecondary(), this);
    symbolLabel_->setObjectName("tileSymbol");
    check_ = VexoCreditsViewParts::symbolLabel("checkmark.circle.fill", 12, accentColor_, this);
    check_->setObjectName("tileCheck");
    // Hidden for the same reason: a fresh tile is unselected.
    check_->hide();
    top->addWidget(symbolLabel_, 0, Qt::AlignVCenter);
    top->addStretch(1);
    top->addWidget(check_, 0, Qt::AlignVCenter);
    stack->addLayout(top);
    title_ = new VexoElidedLabel(this);
    title_->setObjectName("tileTitle");
    title_->setFont(vexoSystemFont(12, QFont::DemiBold));
    setTextColor(title_, VexoGlassTokens::textPrimary());
    stack->addWidget(title_);
    subtitle_ = new VexoElidedLabel(this);
    subtitle_->setObjectName("tileSubtitle");
    subtitle_->setFont(vexoSystemFont(10.5));
    setTextColor(subtitle_, VexoGlassTokens::textSecondary());
    stack->addWidget(subtitle_);
    passClicksThrough({symbolLabel_, check_, title_, subtitle_});
}

void VexoAIProviderTile::setTexts(const QString& title, const QString& subtitle)
{
    title_->setText(title);
    subtitle_->setText(subtitle);
}

QString VexoAIProviderTile::title() const { return title_->text(); }

QString VexoAIProviderTile::subtitle() const { return subtitle_->text(); }

void VexoAIProviderTile::setSelected(bool selected)
{
    // Returning early when nothing changes keeps repeated syncs from redrawing the symbol. It also
    // relies on the constructor having built the unselected look to match the initial false.
    if (selected == selected_) {
        return;
    }
    selected_ = selected;
    setSymbol(symbolLabel_, symbol_, 12, selected ? accentColor_ : VexoGlassTokens::textSecondary());
    check_->setVisible(selected);
    update();
}

// A selected tile fills with `surface3` and strokes with the accent at 85% of its alpha. Otherwise
// it uses `surface1` and the subtle border. The focus ring is drawn on top only when
// `VexoFocusCue` asks for it.
void VexoAIProviderTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(vexoContinuousRoundedRect(bounds, kTileRadius),
                     selected_ ? VexoGlassTokens::surface3() : VexoGlassTokens::surface1());
    VexoAISettingsCardParts::strokeInside(painter, bounds, kTileRadius,
                                          selected_ ? withOpacity(accentColor_, 0.85) : VexoGlassTokens::borderSubtle());
    if (VexoFocusCue::showsRing(this)) {
        VexoFocusCue::paintRing(painter, vexoInsideBorderPath(bounds, kTileRadius, VexoFocusCue::ringWidth));
    }
}
