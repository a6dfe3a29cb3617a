// Emblem drawings as data: a row of shapes in a small text notation, parsed once into shape records and
// drawn by one routine through the canvas.
//
// Items are separated by ";" and drawn in order. A bare shape is filled; "stroke" strokes a path, a rounded
// rectangle or an arc and "outline" an oval, with the width "wN"; every item but the state ones ends in a paint.
//   RR(x, y, w, h rR)                 rounded rectangle
//   oval(x, y, w, h)                  the ellipse in that rectangle
//   path M x y L x y C x y / x1 y1 / x2 y2 Z    (a curve names its end point first, then its controls)
//   stroke arc c(x, y) rR, a..b deg   circular arc from a to b degrees, turning from +x towards +y
//   halo RR(...) | halo oval(...) | halo M ... Z     erased at full strength, in white glass only
//   displayFrame | foldedSheet | splitShield          the shared shapes
//   shield outline PAINT              the whole shield
//   save | restore | translate(x, y) | rotate(deg) | clip(x, y, w, h)
// Paints: primary, accent, mid, soft, stroke, onPrimaryAccent, primaryAlpha(a), accentAlpha(a), cutout(a),
// "direct cutout a" (an erase of exactly a), the flat tints cubeTintA, cubeTintB, antennaTint, standTint, or
// a pair "P (glass) / Q (flat)" chosen by the tone's mode.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "VexoKitUI/Design/Emblems/VexoEmblemCanvas.h"
#include "VexoKitUI/Design/Emblems/VexoEmblemTone.h"

namespace VexoEmblemShapes {

class ParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PaintSpec {
    enum class Kind {
        primary, accent, mid, soft, stroke, onPrimaryAccent, primaryAlpha, accentAlpha, cutout, directCutout,
        cubeTintA, cubeTintB, antennaTint, standTint,
    };
    Kind kind = Kind::primary;
    double value = 0;
};

struct ShapeRecord {
    enum class Kind {
        fillPath, strokePath, fillOval, strokeOval, strokeArc, halo,
        displayFrame, foldedSheet, splitShield,
        save, restore, translate, rotate, clip,
    };
    Kind kind = Kind::fillPath;
    VexoEmblemPath path;        // paths, rounded rectangles and path halos
    QRectF rect;                // ovals, oval halos and clips
    bool haloIsOval = false;
    QPointF center;             // arcs; the offset of a translate
    double radius = 0;          // arcs
    double startDegrees = 0;    // arcs; the angle of a rotate
    double endDegrees = 0;
    double width = 0;
    PaintSpec glassPaint;
    PaintSpec flatPaint;
};

// Throws ParseError naming the item that does not read.
std::vector<ShapeRecord> parse(std::string_view row);

// The paint a record's spec stands for in the tone.
VexoFlatPaint resolve(const PaintSpec& spec, const VexoEmblemTone& tone);

void draw(const std::vector<ShapeRecord>& shapes, VexoEmblemCanvas& canvas, const VexoEmblemTone& tone);

// Every row of a family of drawings, parsed.
std::vector<std::vector<ShapeRecord>> parseRows(const std::vector<std::string>& rows);

// Draws row `index` of a family; false (nothing drawn) when the index is past its rows or the row is empty.
bool drawRow(const std::vector<std::vector<ShapeRecord>>& rows, std::size_t index, VexoEmblemCanvas& canvas,
             const VexoEmblemTone& tone);

// The flat tints that two media drawings derive from the primary colour: fixed colours for a light
// primary (luma above 0.72), mixes with the light blue-grey otherwise, a fallback blue for a grey.
struct FlatTints {
    QColor first;
    QColor second;
};
FlatTints cubeTints(const QColor& primary);
FlatTints antennaAndStandTints(const QColor& primary);

} // namespace VexoEmblemShapes
