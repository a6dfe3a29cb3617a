/*
 * Turns a tone's two colours and its glass-or-flat flag into concrete paints. A colour paint
 * carries a QColor whose alpha is replaced, while a cutout is an erase that keeps only its
 * strength. The softer paints are primaryAlpha at a strength that depends on the mode, and in
 * white glass some details become cutouts where flat mode paints a colour, so the flag fixed at
 * construction decides every derived paint.
 */
#include "VexoKitUI/Design/Emblems/VexoEmblemTone.h"

#include <algorithm>

QColor vexoColorWithAlpha(const QColor& color, double alpha)
{
    QColor copy = color;
    copy.setAlphaF(static_cast<float>(alpha));
    return copy;
}

QColor VexoFlatPaint::resolvedColor() const
{
    // A cutout resolves to black at its erase strength, so cutout(0.55) gives black with alpha
    // 0.55.
    if (const auto* cut = std::get_if<Cutout>(&value_)) {
        return vexoColorWithAlpha(Qt::black, cut->alpha);
    }
    return std::get<Color>(value_).color;
}

double VexoFlatPaint::cutoutAlpha() const
{
    const auto* cut = std::get_if<Cutout>(&value_);
    return cut ? cut->alpha : 0.0;
}

bool VexoFlatPaint::operator==(const VexoFlatPaint& other) const
{
    // A cutout never equals a colour paint, even a black one whose resolved colour is identical.
    if (isCutout() != other.isCutout()) {
        return false;
    }
    if (isCutout()) {
        return cutoutAlpha() == other.cutoutAlpha();
    }
    return resolvedColor() == other.resolvedColor();
}

const VexoEmblemTone& VexoEmblemTone::whiteGlass()
{
    // Built once on first call and shared by reference; the true flag makes every derived paint
    // follow the white-glass rules.
    static const VexoEmblemTone tone(QColor::fromRgbF(1, 1, 1, 0.98f), QColor::fromRgbF(1, 1, 1, 0.72f), true);
    return tone;
}

VexoEmblemTone VexoEmblemTone::flatLight(const QColor& primary, const QColor& accent)
{
    return VexoEmblemTone(primary, accent, false);
}

QColor VexoEmblemTone::cutoutGrey() { return QColor(238, 241, 247); }

VexoFlatPaint VexoEmblemTone::primary() const { return VexoFlatPaint::color(primaryColor_); }
VexoFlatPaint VexoEmblemTone::accent() const { return VexoFlatPaint::color(accentColor_); }
VexoFlatPaint VexoEmblemTone::mid() const { return primaryAlpha(0.46); }
VexoFlatPaint VexoEmblemTone::soft() const { return primaryAlpha(isWhiteGlass_ ? 0.16 : 0.11); }
VexoFlatPaint VexoEmblemTone::stroke() const { return primaryAlpha(isWhiteGlass_ ? 0.42 : 0.28); }

VexoFlatPaint VexoEmblemTone::onPrimaryAccent() const
{
    return isWhiteGlass_ ? VexoFlatPaint::cutout(0.86) : accent();
}

VexoFlatPaint VexoEmblemTone::primaryAlpha(double alpha) const
{
    return VexoFlatPaint::color(vexoColorWithAlpha(primaryColor_, alpha));
}

VexoFlatPaint VexoEmblemTone::accentAlpha(double alpha) const
{
    return VexoFlatPaint::color(vexoColorWithAlpha(accentColor_, alpha));
}

VexoFlatPaint VexoEmblemTone::cutout(double alpha) const
{
    if (isWhiteGlass_) {
        // The strength is scaled by 1.15 and held within 0.55 to 1: 0.3 gives 0.55, 0.6 gives
        // 0.69, 0.9 gives 1.
        return VexoFlatPaint::cutout(std::min(std::max(alpha * 1.15, 0.55), 1.0));
    }
    // Flat mode has no erase, so the hole is painted as the light blue-grey at exactly `alpha`.
    return VexoFlatPaint::color(vexoColorWithAlpha(cutoutGrey(), alpha));
}
