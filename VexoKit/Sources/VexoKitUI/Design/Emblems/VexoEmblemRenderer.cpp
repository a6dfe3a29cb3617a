#include "VexoKitUI/Design/Emblems/VexoEmblemRenderer.h"

#include <QBuffer>
#include <QCache>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "VexoKitUI/Design/Emblems/VexoEmblemArtworkMedia.h"
#include "VexoKitUI/Design/Emblems/VexoEmblemArtworkProductivity.h"
#include "VexoKitUI/Design/Emblems/VexoEmblemArtworkSystemNet.h"
#include "VexoKitUI/Design/Emblems/VexoFlatDraw.h"

QIcon VexoEmblemImage::icon() const
{
    QIcon made(QPixmap::fromImage(image));
    made.setIsMask(isTemplate);
    return made;
}

namespace VexoEmblemRenderer {

namespace {

// The one emblem the renderer draws itself: a screen with a play triangle and a dot.
void drawKandrel(VexoEmblemCanvas& canvas, const VexoEmblemTone& tone)
{
    VexoFlatDraw::displayFrame(canvas, tone);
    VexoEmblemPath triangle;
    triangle.move(44, 36.5).line(60, 44.5).line(44, 52.5).close();
    canvas.fillPath(triangle, tone.primary());
    canvas.fillOval(QRectF(27.8, 30.3, 6.4, 6.4), tone.accent());
}

struct ImageCache {
    std::mutex mutex;
    QCache<QString, VexoEmblemImage> entries{256};
};

ImageCache& imageCache()
{
    static ImageCache cache;
    return cache;
}

} // namespace

bool drawFlatEmblem(VexoAppIdentity identity, VexoEmblemCanvas& canvas, const VexoEmblemTone& tone)
{
    if (VexoEmblemArtworkProductivity::draw(identity, canvas, tone)) {
        return true;
    }
    const auto index = VexoAppIdentities::index(identity);
    if (identity == VexoAppIdentity::vexoKandrel) {
        drawKandrel(canvas, tone);
        return true;
    }
    if (index >= 31 && index <= 48) {
        return VexoEmblemArtworkMedia::draw(identity, canvas, tone);
    }
    return VexoEmblemArtworkSystemNet::draw(identity, canvas, tone);
}

bool drawFlatEmblem(VexoAppIdentity identity, QPainter& painter, const VexoEmblemTone& tone)
{
    VexoPainterCanvas canvas(painter);
    return drawFlatEmblem(identity, canvas, tone);
}

QTransform canvasTransform(int pixelSize)
{
    const double p = pixelSize;
    const double scale = p * 0.88 / 60;
    // Qt's y already runs downwards, so the canvas needs no flip.
    return QTransform::fromTranslate(-50, -50) * QTransform::fromScale(scale, scale)
           * QTransform::fromTranslate(p / 2, p / 2);
}

namespace {

// Half the canvas span the bitmap shows: 30 units either side of the centre fill 88 % of it.
constexpr double kCanvasHalfSpan = 30 / 0.88;

// How far from the centre an emblem's drawing reaches, for the few that reach past kCanvasHalfSpan. The
// drawings keep their numbers; the bitmap shows a little more canvas round them instead of cutting them.
double canvasReach(VexoAppIdentity identity)
{
    switch (identity) {
    // The outer broadcast arc: radius 19 round (50, 35), stroke 3.2, top at 14.4; one and a half units more
    // keep its antialiased edge off the bitmap's border.
    case VexoAppIdentity::vexoTessel: return 50 - (35 - 19 - 3.2 / 2) + 1.5;
    default: return kCanvasHalfSpan;
    }
}

} // namespace

QTransform canvasTransform(VexoAppIdentity identity, int pixelSize)
{
    const double p = pixelSize;
    const double scale = p / 2 / std::max(kCanvasHalfSpan, canvasReach(identity));
    return QTransform::fromTranslate(-50, -50) * QTransform::fromScale(scale, scale)
           * QTransform::fromTranslate(p / 2, p / 2);
}

QImage makeBitmap(VexoAppIdentity identity, int pixelSize, const VexoEmblemTone& tone)
{
    if (pixelSize < 1 || pixelSize > kMaxPixelSize) {
        return {};
    }
    QImage bitmap(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setTransform(canvasTransform(identity, pixelSize));
    drawFlatEmblem(identity, painter, tone);
    painter.end();
    return bitmap;
}

QString cacheKey(VexoAppIdentity identity, int pixelSize, bool asTemplate)
{
    return QString::fromStdString(VexoAppIdentities::rawValue(identity)) + '_' + QString::number(pixelSize) + '_'
           + (asTemplate ? "tpl" : "glass");
}

int pixelSizeFor(double pointSize, double scale)
{
    const double points = std::isfinite(pointSize) ? std::max(pointSize, 10.0) : 10.0;
    const double factor = std::isnan(scale) ? 3.0 : std::clamp(scale, 1.0, 3.0);
    const double pixels = std::max(std::round(points * factor), 16.0);
    return static_cast<int>(std::min(pixels, static_cast<double>(kMaxPixelSize)));
}

VexoEmblemImage image(VexoAppIdentity identity, double pointSize, double scale, bool asTemplate)
{
    const double points = std::isfinite(pointSize) ? std::max(pointSize, 10.0) : 10.0;
    const int pixels = pixelSizeFor(pointSize, scale);
    const QString key = cacheKey(identity, pixels, asTemplate);

    auto& cache = imageCache();
    {
        std::lock_guard lock(cache.mutex);
        if (const VexoEmblemImage* hit = cache.entries.object(key)) {
            return *hit;
        }
    }
    // Drawn outside the lock: two threads may both draw a missing entry; the first stored one wins.
    VexoEmblemImage made{makeBitmap(identity, pixels), asTemplate};
    made.image.setDevicePixelRatio(pixels / points);

    std::lock_guard lock(cache.mutex);
    if (const VexoEmblemImage* hit = cache.entries.object(key)) {
        return *hit;
    }
    cache.entries.insert(key, new VexoEmblemImage(made));
    return made;
}

std::optional<QByteArray> pngData(VexoAppIdentity identity, int pixelSize)
{
    const QImage bitmap = makeBitmap(identity, pixelSize);
    if (bitmap.isNull()) {
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!bitmap.save(&buffer, "PNG") || bytes.isEmpty()) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace VexoEmblemRenderer
