/*
 * Builds and paints one quick-pick button: title and badge in a top row, then a wrapped
 * description and the model name below. All of it is filled from a `Content` copy kept in
 * `content_`. `setContent` both updates the labels and stores that copy, so `paintEvent` and the
 * owner's click handler, which reads `content().row`, work from the same data. Selection is a
 * field of `Content`, not a separate setter.
 */
#include "VexoKitUI/UI/Internal/VexoAIQuickPickTile.h"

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

VexoAIQuickPickTile::VexoAIQuickPickTile(const QColor& accentColor, QWidget* parent)
    : VexoPlainRowButton(parent), accentColor_(accentColor)
{
    setMinimumHeight(84);
    // The two columns share the width evenly whatever their texts.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(11, 11, 11, 11);
    stack->setSpacing(5);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    // A narrow tile shortens its title, never its badge.
    title_ = new VexoElidedLabel(this);
    title_->setFont(vexoSystemFont(12.5, QFont::DemiBold));
    setTextColor(title_, VexoGlassTokens::textPrimary());
    title_->setObjectName("tileTitle");
    // The capsule label has a fixed size policy, so the stretch beside it squeezes the title, not
    // the badge.
    badge_ = new VexoCapsuleLabel(vexoSystemFont(10, QFont::DemiBold), this);
    badge_->setObjectName("tileBadge");
    badge_->setContentsMargins(6, 2, 6, 2); // 6.5 in points; whole pixels here
    top->addWidget(title_, 0, Qt::AlignVCenter);
    top->addStretch(1);
    top->addSpacing(4);
    top->addWidget(badge_, 0, Qt::AlignVCenter);
    stack->addLayout(top);
    description_ = plainLabel(vexoSystemFont(11), VexoGlassTokens::textSecondary(), this);
    description_->setObjectName("tileDescription");
    description_->setWordWrap(true);
    stack->addWidget(description_);
    // The stretch keeps the model name at the tile's bottom edge however short the description is.
    stack->addStretch(1);
    modelName_ = new VexoElidedLabel(this);
    modelName_->setObjectName("tileModel");
    modelName_->setFont(vexoSystemFont(10.5, QFont::Medium));
    setTextColor(modelName_, VexoGlassTokens::textMuted());
    stack->addWidget(modelName_);
    passClicksThrough({title_, badge_, description_, modelName_});
}

void VexoAIQuickPickTile::setContent(const Content& content)
{
    content_ = content;
    title_->setText(content.title);
    // A selected tile replaces the badge's own tint with the success color and its text with a
    // check plus `selectedBadge`; for example, `"Selected"` becomes `"✓ Selected"`.
    const QColor tint = content.selected ? VexoGlassTokens::success() : content.badgeTint;
    badge_->setText(content.selected ? "✓ " + content.selectedBadge : content.badge);
    // The capsule's fill is the same tint at 15% of its alpha.
    badge_->setColors(tint, withOpacity(tint, 0.15));
    description_->setText(content.description);
    modelName_->setText(QString::fromStdString(content.row.displayName));
    update();
}

void VexoAIQuickPickTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // Selection comes from the stored content. Selected tiles fill with the accent at 16% and
    // stroke it at 80%; others use `surface1` and the subtle border.
    const bool selected = content_.selected;
    painter.fillPath(vexoContinuousRoundedRect(bounds, 11),
                     selected ? withOpacity(accentColor_, 0.16) : VexoGlassTokens::surface1());
    VexoAISettingsCardParts::strokeInside(painter, bounds, 11,
                     selected ? withOpacity(accentColor_, 0.8) : VexoGlassTokens::borderSubtle());
    if (VexoFocusCue::showsRing(this)) {
        VexoFocusCue::paintRing(painter, vexoInsideBorderPath(bounds, 11, VexoFocusCue::ringWidth));
    }
}
