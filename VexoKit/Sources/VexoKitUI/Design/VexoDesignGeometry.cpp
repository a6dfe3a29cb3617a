/*
 * Builds the shapes and fonts shared by the design controls. vexoContinuousRoundedRect compares
 * the radius with half the short side and picks one of four results: a plain rectangle, smooth
 * continuous corners, circular corners or a capsule. vexoInsideBorderPath shrinks both the
 * rectangle and the radius by half a line width and then delegates to it. The two font helpers
 * turn logical pixel sizes into points through the primary screen's logical DPI.
 */
#include "VexoKitUI/Design/VexoDesignGeometry.h"

#include <QGuiApplication>
#include <QFontDatabase>
#include <QScreen>

#include <algorithm>

namespace {

// How far along each edge a continuous corner of radius 1 reaches, and its curve points.
constexpr double kCornerReach = 1.52866483;

// Traces the outline clockwise, starting on the top edge just after the top-left corner. Each
// corner is a cubic, a line, a cubic, a line and a cubic, with every offset proportional to
// radius, so the corner shape scales evenly. The caller must ensure that both sides are at least
// twice the reach.
void addContinuousCorners(QPainterPath& path, const QRectF& r, double radius)
{
    const double left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    auto p = [](double x, double y) { return QPointF(x, y); };
    const double a = kCornerReach * radius, b = 1.08849323 * radius, c = 0.86840689 * radius,
                 d = 0.66993427 * radius, e = 0.0644886 * radius, f = 0.02285125 * radius,
                 g = 0.63149399 * radius, h = 0.07491100 * radius, i = 0.37282392 * radius,
                 j = 0.16905899 * radius;

    path.moveTo(left + a, top);
    // top right
    path.lineTo(right - a, top);
    path.cubicTo(p(right - b, top), p(right - c, top + f), p(right - d, top + e));
    path.lineTo(right - g, top + h);
    path.cubicTo(p(right - i, top + j), p(right - j, top + i), p(right - h, top + g));
    path.lineTo(right - e, top + d);
    path.cubicTo(p(right - f, top + c), p(right, top + b), p(right, top + a));
    // bottom right
    path.lineTo(right, bottom - a);
    path.cubicTo(p(right, bottom - b), p(right - f, bottom - c), p(right - e, bottom - d));
    path.lineTo(right - h, bottom - g);
    path.cubicTo(p(right - j, bottom - i), p(right - i, bottom - j), p(right - g, bottom - h));
    path.lineTo(right - d, bottom - e);
    path.cubicTo(p(right - c, bottom - f), p(right - b, bottom), p(right - a, bottom));
    // bottom left
    path.lineTo(left + a, bottom);
    path.cubicTo(p(left + b, bottom), p(left + c, bottom - f), p(left + d, bottom - e));
    path.lineTo(left + g, bottom - h);
    path.cubicTo(p(left + i, bottom - j), p(left + j, bottom - i), p(left + h, bottom - g));
    path.lineTo(left + e, bottom - d);
    path.cubicTo(p(left + f, bottom - c), p(left, bottom - b), p(left, bottom - a));
    // top left
    path.lineTo(left, top + a);
    path.cubicTo(p(left, top + b), p(left + f, top + c), p(left + e, top + d));
    path.lineTo(left + h, top + g);
    path.cubicTo(p(left + j, top + i), p(left + i, top + j), p(left + g, top + h));
    path.lineTo(left + d, top + e);
    path.cubicTo(p(left + c, top + f), p(left + b, top), p(left + a, top));
    path.closeSubpath();
}

} // namespace

QPainterPath vexoCapsule(const QRectF& rect)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // The radius is half the shorter side, so a 100 by 20 rectangle gets radius 10 and
    // semicircular ends.
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath vexoContinuousRoundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // A rectangle with zero or negative width or height yields an empty path.
    if (rect.isEmpty()) {
        return path;
    }
    const double half = std::min(rect.width(), rect.height()) / 2;
    // A negative radius is treated as square corners.
    radius = std::max(radius, 0.0);
    if (radius >= half) {
        return vexoCapsule(rect);
    }
    if (radius <= 0) {
        path.addRect(rect);
    } else if (kCornerReach * radius > half) {
        path.addRoundedRect(rect, radius, radius);
    } else {
        addContinuousCorners(path, rect, radius);
    }
    return path;
}

QPainterPath vexoInsideBorderPath(const QRectF& rect, double radius, double lineWidth)
{
    // For a 1-pixel line on a rectangle from 0 to 100, the path runs from 0.5 to 99.5 and radius 8
    // becomes 7.5; the radius is clamped at 0.
    const double inset = lineWidth / 2;
    return vexoContinuousRoundedRect(rect.adjusted(inset, inset, -inset, -inset), std::max(radius - inset, 0.0));
}

namespace {

// Qt takes fractional sizes in points only: N logical pixels are N × 72 / logical DPI points.
double pointsForPixels(double pixels)
{
    // The default of 96 is used when no primary screen exists.
    double dpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        dpi = screen->logicalDotsPerInchY();
    }
    // Example: 13 pixels at 96 DPI give 9.75 points; at 72 DPI they stay 13.
    return pixels * 72.0 / dpi;
}

} // namespace

QFont vexoSystemFont(double pixels, QFont::Weight weight)
{
    // Only size and weight are replaced, so family and other attributes follow the application
    // font.
    QFont font = QGuiApplication::font();
    font.setPointSizeF(pointsForPixels(pixels));
    font.setWeight(weight);
    return font;
}

QFont vexoMonospacedFont(double pixels, QFont::Weight weight)
{
    // The same conversion is applied to the platform's fixed-width font.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(pointsForPixels(pixels));
    font.setWeight(weight);
    return font;
}
