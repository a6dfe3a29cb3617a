/*
 * Shared drawing and layout helpers for the AI settings card pieces, plus two widgets.
 * `VexoCapsuleLabel` is a plain-text label drawn over a pill fill with an optional stroke.
 * `VexoAIDisclosureCard` places a caller-given content widget under a clickable chevron header
 * inside a glass card. The disclosure card never toggles itself: a header click only calls
 * `onToggle`, and the owner must call `setExpanded`. `setExpanded` shows or hides the content,
 * changes the spacing and asks every widget up to the card for new geometry through
 * `refreshGeometryUpTo`.
 */
#include "VexoKitUI/UI/Internal/VexoAISettingsCardParts.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/UI/Internal/VexoCreditsViewParts.h"

using namespace VexoCreditsViewParts;

namespace VexoAISettingsCardParts {

// The return after the switch sends any tint outside the listed cases to the accent.
QColor tintColor(VexoAIModelRowTexts::Tint tint, const QColor& accent)
{
    using VexoAIModelRowTexts::Tint;
    switch (tint) {
    case Tint::success:
        return VexoGlassTokens::success();
    case Tint::warning:
        return VexoGlassTokens::warning();
    case Tint::danger:
        return VexoGlassTokens::danger();
    case Tint::textSecondary:
        return VexoGlassTokens::textSecondary();
    case Tint::accent:
        return accent;
    }
    return accent;
}

// Scales the existing alpha instead of replacing it. A color at alpha 0.5 with opacity 0.3 ends at
// 0.15.
QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

// Strokes `vexoInsideBorderPath` with a 1-pixel solid pen, using flat caps, miter joins and a
// miter limit of 10.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& color)
{
    QPen pen(color, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.strokePath(vexoInsideBorderPath(rect, radius, 1), pen);
}

// Walks from `from` up through its parents, updating each one including `top`, then stops. If
// `top` is not an ancestor, the walk runs on to the top-level window.
void refreshGeometryUpTo(QWidget* from, QWidget* top)
{
    for (QWidget* widget = from; widget; widget = widget->parentWidget()) {
        widget->updateGeometry();
        if (widget == top) {
            break;
        }
    }
}

QFont chipFont() { return vexoSystemFont(10, QFont::Medium); }

// Adds 12 to the rounded-up text width and 4 to the rounded-up height, matching `paintChip`'s
// insets of 6 and 2 per side. Text 30.2 wide and 13.4 high gives a 43 × 18 chip.
QSizeF chipSize(const QString& text)
{
    const QFontMetricsF metrics(chipFont());
    return {std::ceil(metrics.horizontalAdvance(text)) + 12, std::ceil(metrics.height()) + 4};
}

// `save` and `restore` keep the chip's render hint, font and pen from leaking into the caller's
// painter. The radius of half the height makes the ends round.
void paintChip(QPainter& painter, const QRectF& rect, const QString& text, const QColor& tint)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(vexoContinuousRoundedRect(rect, rect.height() / 2), withOpacity(tint, 0.14));
    painter.setFont(chipFont());
    painter.setPen(tint);
    painter.drawText(rect.adjusted(6, 2, -6, -2), Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

} // namespace VexoAISettingsCardParts

// The fixed size policy keeps the capsule at its size hint inside any layout.
VexoCapsuleLabel::VexoCapsuleLabel(const QFont& font, QWidget* parent) : QLabel(parent)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A stroke with zero alpha is skipped when painting.
void VexoCapsuleLabel::setColors(const QColor& text, const QColor& fill, const QColor& stroke)
{
    setTextColor(this, text);
    fill_ = fill;
    stroke_ = stroke;
    update();
}

void VexoCapsuleLabel::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        painter.fillPath(vexoContinuousRoundedRect(bounds, bounds.height() / 2), fill_);
        if (stroke_.alpha() > 0) {
            VexoAISettingsCardParts::strokeInside(painter, bounds, bounds.height() / 2, stroke_);
        }
    }
    QLabel::paintEvent(event);
}

// Reparents `content` into the card's inner widget, below the header.
VexoAIDisclosureCard::VexoAIDisclosureCard(QWidget* content, QWidget* parent) : QWidget(parent), content_(content)
{
    auto* inner = new QWidget;
    stack_ = new QVBoxLayout(inner);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(12);

    header_ = new VexoPlainRowButton(inner);
    header_->setObjectName("disclosureHeader");
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    chevron_ = symbolLabel("chevron.down", 10.5, VexoGlassTokens::textSecondary(), header_);
    chevron_->setFixedWidth(12);
    chevron_->setAlignment(Qt::AlignCenter);
    title_ = plainLabel(vexoSystemFont(12, QFont::DemiBold), VexoGlassTokens::textPrimary(), header_);
    title_->setObjectName("disclosureTitle");
    row->addWidget(chevron_, 0, Qt::AlignVCenter);
    row->addWidget(title_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    passClicksThrough({chevron_, title_});
    stack_->addWidget(header_);
    content_->setParent(inner);
    stack_->addWidget(content_);
    QObject::connect(header_, &QAbstractButton::clicked, this, [this] {
        if (onToggle) {
            onToggle();
        }
    });

    auto* card = new VexoGlassCard(12, 14, inner, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    setExpanded(false);
}

void VexoAIDisclosureCard::setTitle(const QString& title) { title_->setText(title); }

QString VexoAIDisclosureCard::title() const { return title_->text(); }

// The early return skips relayout when the state is unchanged. A collapsed card sets spacing to 0,
// so the hidden content leaves no gap under the header.
void VexoAIDisclosureCard::setExpanded(bool expanded)
{
    if (expanded == expanded_) {
        return;
    }
    expanded_ = expanded;
    stack_->setSpacing(expanded ? 12 : 0);
    setSymbol(chevron_, expanded ? "chevron.down" : "chevron.right", 10.5, VexoGlassTokens::textSecondary());
    setTextColor(title_, expanded ? VexoGlassTokens::textPrimary() : VexoGlassTokens::textSecondary());
    content_->setVisible(expanded);
    VexoAISettingsCardParts::refreshGeometryUpTo(content_, this);
}
