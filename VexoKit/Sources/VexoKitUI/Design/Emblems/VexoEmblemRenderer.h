// Turns an identity into its emblem: a drawing on a canvas, a square bitmap, a cached image or PNG bytes.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QTransform>

#include <optional>

#include "VexoKitUI/Design/Emblems/VexoAppIdentity.h"
#include "VexoKitUI/Design/Emblems/VexoEmblemCanvas.h"
#include "VexoKitUI/Design/Emblems/VexoEmblemTone.h"

class QPainter;

// A finished emblem: the bitmap with its device pixel ratio set so that its logical size is in points.
struct VexoEmblemImage {
    QImage image;
    bool isTemplate = false;

    bool isNull() const { return image.isNull(); }
    // Side in points.
    double pointSize() const { return image.isNull() ? 0 : image.width() / image.devicePixelRatio(); }
    // A template icon is a mask that the platform tints.
    QIcon icon() const;
};

namespace VexoEmblemRenderer {

// Bitmaps larger than this are never made.
inline constexpr int kMaxPixelSize = 4096;

// Draws the identity's emblem on a canvas already set up in canvas units; false when none exists.
bool drawFlatEmblem(VexoAppIdentity identity, VexoEmblemCanvas& canvas, const VexoEmblemTone& tone);
// The same on a painter whose transform maps the canvas (see canvasTransform); erasing needs an image target.
bool drawFlatEmblem(VexoAppIdentity identity, QPainter& painter, const VexoEmblemTone& tone);

// Canvas units to pixels: the centre on the bitmap's centre, 60 units across 88 % of it.
QTransform canvasTransform(int pixelSize);
// The same for one emblem: an emblem whose drawing reaches past that window (69, vexoTessel, whose outer arc
// rises to 14.4) is shown with just the margin its stroke needs instead of being cut at the edge.
QTransform canvasTransform(VexoAppIdentity identity, int pixelSize);

// A transparent square bitmap of `pixelSize` pixels (premultiplied ARGB) with the emblem drawn in the
// given tone; a null image for a size below 1 or above kMaxPixelSize.
QImage makeBitmap(VexoAppIdentity identity, int pixelSize, const VexoEmblemTone& tone = VexoEmblemTone::whiteGlass());

// "vexotresk_32_tpl", "vexotresk_32_glass".
QString cacheKey(VexoAppIdentity identity, int pixelSize, bool asTemplate);

// The pixel size image() uses: point size at least 10 (10 when not finite), scale held to 1 ... 3,
// rounded half away from zero, at least 16 and at most kMaxPixelSize.
int pixelSizeFor(double pointSize, double scale);

// The white-glass emblem, from the cache when present; a hit hands out the very same image.
VexoEmblemImage image(VexoAppIdentity identity, double pointSize, double scale, bool asTemplate);

// The white-glass emblem as PNG bytes, not cached; nothing for a size below 1 or above kMaxPixelSize.
std::optional<QByteArray> pngData(VexoAppIdentity identity, int pixelSize);

} // namespace VexoEmblemRenderer
