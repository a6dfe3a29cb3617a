/*
 * Draws one row's share as a translucent capsule over a faint capsule track. setShare stores the
 * fraction and colour and repaints only when one of them changes. fillWidth turns the fraction
 * into the fill's width.
 */
#include "VexoTreskApp/Views/Drawer/DiskUsageShareBar.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/VexoDesignGeometry.h"

namespace vexo::app {

DiskUsageShareBar::DiskUsageShareBar(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DiskUsageShareBar::setShare(double fraction, const QColor& color)
{
    if (fraction == fraction_ && color == color_) {
        return;
    }
    fraction_ = fraction;
    color_ = color;
    update();
}

double DiskUsageShareBar::fillWidth(double trackWidth) const
{
    // A NaN or infinite fraction counts as 0, and 1 or more fills the whole track. For example, on
    // a track 80 wide, 0.25 gives 20, and both 0.01 and 0 give the minimum of 3.
    const double share = std::isfinite(fraction_) ? fraction_ : 0;
    const double fill = share < 1 ? trackWidth * share : trackWidth;
    return std::max(kMinimumFill, fill);
}

void DiskUsageShareBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    painter.fillPath(vexoCapsule(track), QColor(255, 255, 255, 20));
    QColor fill = color_;
    fill.setAlphaF(0.75f);
    painter.fillPath(vexoCapsule(QRectF(0, 0, fillWidth(track.width()), track.height())), fill);
}

} // namespace vexo::app
