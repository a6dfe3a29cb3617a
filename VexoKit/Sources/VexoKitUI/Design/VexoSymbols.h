// Named system symbols drawn from SVG files in the kit's resources, tinted and cached.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace VexoSymbols {

// Whether a drawing exists for the name ("checkmark.circle.fill", "exclamationmark.triangle.fill" …).
bool contains(const QString& name);

// The symbol filled with `color` in a square of `size` logical pixels at the given device pixel ratio;
// a null image for an unknown name.
QImage image(const QString& name, double size, const QColor& color, double devicePixelRatio = 1.0);

} // namespace VexoSymbols
