/*
 * Draws a version as a capsule button sized to its monospaced text plus fixed padding. The capsule
 * shape serves for both painting and hit testing.
 */
#include "VexoKitUI/Design/VexoVersionBadge.h"

#include <QPainter>

#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"

namespace {

QFont badgeFont() { return vexoMonospacedFont(10, QFont::DemiBold); }

} // namespace

VexoVersionBadge::VexoVersionBadge(VexoAppVersion version, bool showBuild, QWidget* parent)
    : QAbstractButton(parent), version_(std::move(version)), showBuild_(showBuild)
{
    // With a build, the text is detailedDisplay; without one, it is tag.
    setText(QString::fromStdString(showBuild_ ? version_.detailedDisplay() : version_.tag()));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize VexoVersionBadge::sizeHint() const
{
    const QFontMetricsF metrics(badgeFont());
    // The text's advance and height plus padding on both sides: a 40-pixel-wide, 13-pixel-high
    // text gives 54×18.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 2 * kHorizontalPadding)),
            static_cast<int>(std::ceil(metrics.height() + 2 * kVerticalPadding))};
}

bool VexoVersionBadge::hitButton(const QPoint& position) const
{
    // Tests the pixel's centre, so clicks in the capsule's rounded-off corners miss.
    return vexoCapsule(QRectF(rect())).contains(QPointF(position) + QPointF(0.5, 0.5));
}

void VexoVersionBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF bounds = QRectF(rect());
    painter.fillPath(vexoCapsule(bounds), VexoGlassTokens::surface2());
    // A one-pixel border drawn inside the bounds, with a radius of half the height to follow the
    // capsule.
    painter.strokePath(vexoInsideBorderPath(bounds, bounds.height() / 2, 1), QPen(VexoGlassTokens::borderSubtle(), 1));
    painter.setFont(badgeFont());
    painter.setPen(VexoGlassTokens::textSecondary());
    painter.drawText(bounds.adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding),
                     Qt::AlignCenter | Qt::TextSingleLine, text());
}
