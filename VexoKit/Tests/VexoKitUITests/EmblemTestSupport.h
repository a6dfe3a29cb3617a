// Helpers of the emblem tests: canvas points on a rendered bitmap, and drawings run on a fresh bitmap.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>

#include <cmath>
#include <functional>

#include "VexoKitUI/Design/Emblems/VexoEmblemCanvas.h"
#include "VexoKitUI/Design/Emblems/VexoEmblemRenderer.h"

namespace vexo::test {

// The pixel that holds canvas point (x, y) on a bitmap of `pixels` pixels.
inline QPoint canvasPixel(int pixels, double x, double y)
{
    const double scale = pixels * 0.88 / 60;
    return {static_cast<int>(std::floor(pixels / 2.0 + (x - 50) * scale)),
            static_cast<int>(std::floor(pixels / 2.0 + (y - 50) * scale))};
}

// Runs `draw` on the canvas of a transparent bitmap, set up as the renderer sets up its own.
inline QImage drawOnBitmap(int pixels, const std::function<void(VexoEmblemCanvas&)>& draw)
{
    QImage bitmap(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(VexoEmblemRenderer::canvasTransform(pixels));
    VexoPainterCanvas canvas(painter);
    draw(canvas);
    painter.end();
    return bitmap;
}

inline const VexoEmblemTone& testFlatTone()
{
    static const VexoEmblemTone tone = VexoEmblemTone::flatLight(QColor(41, 98, 255), QColor(255, 159, 10));
    return tone;
}

} // namespace vexo::test
