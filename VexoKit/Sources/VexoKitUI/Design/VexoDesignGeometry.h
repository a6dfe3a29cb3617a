// Shapes and fonts every control of the design system shares: continuous rounded rectangles and capsules,
// borders stroked inside, and "system font of size N" in logical pixels.
#pragma once

#include <QFont>
#include <QPainterPath>
#include <QRectF>

// A rounded rectangle whose corners bend smoothly, starting about 1.53 × radius before the corner; a capsule
// once the radius reaches half the short side. Where the smooth corner no longer fits, circular corners.
QPainterPath vexoContinuousRoundedRect(const QRectF& rect, double radius);
QPainterPath vexoCapsule(const QRectF& rect);

// The same shape inset by half the line width, so a stroke of that width lies wholly inside `rect`.
QPainterPath vexoInsideBorderPath(const QRectF& rect, double radius, double lineWidth);

// The application font at `pixels` logical pixels (fractional sizes allowed) and the given weight.
QFont vexoSystemFont(double pixels, QFont::Weight weight = QFont::Normal);
QFont vexoMonospacedFont(double pixels, QFont::Weight weight = QFont::Normal);

// The platform's text styles, in logical pixels.
namespace VexoTextStyle {
inline constexpr double headline = 13;
inline constexpr double callout = 12;
inline constexpr double subheadline = 11;
inline constexpr double caption = 10;
inline constexpr double caption2 = 10;
} // namespace VexoTextStyle
