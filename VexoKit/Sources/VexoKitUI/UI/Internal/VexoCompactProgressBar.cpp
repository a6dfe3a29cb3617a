/*
 * Paints a capsule track and, over it, a tinted capsule whose width fillWidth derives from the
 * stored ratio. Both setters call update() only when the stored value really changes.
 */
#include "VexoKitUI/UI/Internal/VexoCompactProgressBar.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"

VexoCompactProgressBar::VexoCompactProgressBar(double ratio, const QColor& tint, QWidget* parent)
    : QWidget(parent), ratio_(ratio), tint_(tint)
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VexoCompactProgressBar::setRatio(double ratio)
{
    // Compared bit for bit, so a NaN set again does not repaint for nothing.
    if (ratio == ratio_ || (std::isnan(ratio) && std::isnan(ratio_))) {
        return;
    }
    ratio_ = ratio;
    update();
}

void VexoCompactProgressBar::setTint(const QColor& tint)
{
    if (tint != tint_) {
        tint_ = tint;
        update();
    }
}

double VexoCompactProgressBar::fillWidth(double ratio, double width)
{
    if (std::isnan(ratio)) {
        return 0;
    }
    // Worked values on a 200-wide bar: 0.5 gives 100, 0.001 gives 0.2 and is raised to the 4-point
    // stub, 3 clamps to 1 and fills all 200, and 0 or any negative gives 0.
    const double r = ratio <= 0 ? 0 : std::min(ratio, 1.0);
    return std::max(r * width, r > 0 ? 4.0 : 0.0);
}

void VexoCompactProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is drawn barHeight tall whatever the widget's height; the fixed height set in the
    // constructor keeps the two equal.
    const QRectF track(0, 0, width(), barHeight);
    painter.fillPath(vexoCapsule(track), VexoGlassTokens::surface2());
    const double fill = fillWidth(ratio_, track.width());
    // A zero fill is skipped rather than drawn as an empty capsule.
    if (fill > 0) {
        painter.fillPath(vexoCapsule(QRectF(0, 0, fill, barHeight)), tint_);
    }
}
