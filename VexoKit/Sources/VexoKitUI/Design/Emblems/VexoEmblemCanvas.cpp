/*
 * Implements the emblem canvas: a path builder over QPainterPath, an arc builder that approximates
 * circles with cubic pieces, a canvas that paints through a QPainter, and a canvas that records
 * each call. Drawings only call the abstract operations. The painter canvas wraps every shape in
 * its own save and restore, and it chooses SourceOver or DestinationOut by whether the paint is a
 * cutout. The recorder appends one Operation per call, stamped with the transform in force at that
 * moment. It keeps its own transform and save stack in step with translate, rotate, save and
 * restore, so the logged transforms follow what a painter would apply; clips are logged but not
 * tracked.
 */
#include "VexoKitUI/Design/Emblems/VexoEmblemCanvas.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

VexoEmblemPath& VexoEmblemPath::move(double x, double y)
{
    path_.moveTo(x, y);
    return *this;
}

VexoEmblemPath& VexoEmblemPath::line(double x, double y)
{
    path_.lineTo(x, y);
    return *this;
}

VexoEmblemPath& VexoEmblemPath::curve(double x, double y, double x1, double y1, double x2, double y2)
{
    // Qt's cubicTo takes the two controls first and the end last, so the arguments are reordered
    // here.
    path_.cubicTo(x1, y1, x2, y2, x, y);
    return *this;
}

VexoEmblemPath& VexoEmblemPath::close()
{
    path_.closeSubpath();
    return *this;
}

VexoEmblemPath& VexoEmblemPath::roundedRect(double x, double y, double w, double h, double r)
{
    // AbsoluteSize makes r a length in canvas units, not a percentage of the rectangle's sides.
    path_.addRoundedRect(QRectF(x, y, w, h), r, r, Qt::AbsoluteSize);
    return *this;
}

QPainterPath vexoArcPath(QPointF center, double radius, double startAngle, double endAngle)
{
    constexpr double fullTurn = 2 * std::numbers::pi;
    double sweep = endAngle - startAngle;
    // A negative sweep is wrapped once round: start 0 and end -π/2 give fmod(-π/2, 2π) + 2π =
    // 3π/2, drawn through increasing angles.
    if (sweep < 0) {
        sweep = std::fmod(sweep, fullTurn) + fullTurn;
    }
    // A sweep past a full turn is cut to one circle, so start 0 and end 3π draw 2π. A zero sweep
    // stays zero, and the single piece below then collapses onto the start point.
    sweep = std::min(sweep, fullTurn);

    auto at = [&](double angle) {
        return QPointF(center.x() + radius * std::cos(angle), center.y() + radius * std::sin(angle));
    };
    QPainterPath path;
    path.moveTo(at(startAngle));
    // The 1e-9 stops rounding noise from adding a piece: an exact π/2 gives one piece, π gives
    // two, and 3π/2 gives three.
    const int pieces = std::max(1, static_cast<int>(std::ceil(sweep / (std::numbers::pi / 2) - 1e-9)));
    const double step = sweep / pieces;
    // Control points of a circular cubic piece lie along the tangents at 4/3 tan(step / 4) of the radius.
    const double handle = 4.0 / 3.0 * std::tan(step / 4) * radius;
    double angle = startAngle;
    for (int i = 0; i < pieces; ++i) {
        const double next = angle + step;
        const QPointF from = at(angle);
        const QPointF to = at(next);
        // (-sin, cos) is the tangent in the direction of increasing angle. The first control leads
        // forward from the start and the second trails back from the end; for a 90° step the
        // handle is about 0.552 of the radius.
        const QPointF control1 = from + QPointF(-std::sin(angle), std::cos(angle)) * handle;
        const QPointF control2 = to - QPointF(-std::sin(next), std::cos(next)) * handle;
        path.cubicTo(control1, control2, to);
        angle = next;
    }
    return path;
}

namespace {

QPainterPath ovalPath(const QRectF& rect)
{
    QPainterPath path;
    // Ovals use the same non-zero rule as VexoEmblemPath, so both kinds of fill behave alike.
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(rect);
    return path;
}

} // namespace

// -- painting --------------------------------------------------------------------------------------------

void VexoPainterCanvas::fillShape(const QPainterPath& shape, const VexoFlatPaint& paint)
{
    painter_.save();
    // DestinationOut removes destination alpha in proportion to the brush's alpha, so a cutout's
    // strength sets how much is erased and its colour plays no part.
    painter_.setCompositionMode(paint.isCutout() ? QPainter::CompositionMode_DestinationOut
                                                 : QPainter::CompositionMode_SourceOver);
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(paint.resolvedColor());
    painter_.drawPath(shape);
    painter_.restore();
}

void VexoPainterCanvas::strokeShape(const QPainterPath& shape, const VexoFlatPaint& paint, double width)
{
    painter_.save();
    painter_.setCompositionMode(paint.isCutout() ? QPainter::CompositionMode_DestinationOut
                                                 : QPainter::CompositionMode_SourceOver);
    QPen pen(QBrush(paint.resolvedColor()), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // With a non-cosmetic pen, the width is in canvas units and scales with the painter's
    // transform, as the shapes do.
    pen.setCosmetic(false);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPath(shape);
    painter_.restore();
}

void VexoPainterCanvas::fillPath(const VexoEmblemPath& path, const VexoFlatPaint& paint)
{
    fillShape(path.painterPath(), paint);
}

void VexoPainterCanvas::strokePath(const VexoEmblemPath& path, const VexoFlatPaint& paint, double width)
{
    strokeShape(path.painterPath(), paint, width);
}

void VexoPainterCanvas::fillOval(const QRectF& rect, const VexoFlatPaint& paint) { fillShape(ovalPath(rect), paint); }

void VexoPainterCanvas::strokeOval(const QRectF& rect, const VexoFlatPaint& paint, double width)
{
    strokeShape(ovalPath(rect), paint, width);
}

void VexoPainterCanvas::strokeArc(QPointF center, double radius, double startAngle, double endAngle,
                                  const VexoFlatPaint& paint, double width)
{
    strokeShape(vexoArcPath(center, radius, startAngle, endAngle), paint, width);
}

void VexoPainterCanvas::save() { painter_.save(); }
void VexoPainterCanvas::restore() { painter_.restore(); }
void VexoPainterCanvas::translate(double dx, double dy) { painter_.translate(dx, dy); }
// QPainter rotates in degrees, and the canvas API works in radians.
void VexoPainterCanvas::rotate(double angle) { painter_.rotate(angle * 180 / std::numbers::pi); }
// Each clip narrows the one already in force. A later restore brings back the earlier clip,
// because QPainter's save covers the clip.
void VexoPainterCanvas::clipToRect(const QRectF& rect) { painter_.setClipRect(rect, Qt::IntersectClip); }

// -- recording -------------------------------------------------------------------------------------------

QRectF VexoEmblemRecorder::Operation::canvasBounds() const
{
    const QRectF bounds = transform.map(shape).boundingRect();
    // Half the width is added on each side: a stroke of width 3.2 widens the box by 1.6 all round.
    // Fills have width 0, and transform-only entries have an empty shape.
    const double grow = width / 2;
    return bounds.adjusted(-grow, -grow, grow, grow);
}

VexoEmblemRecorder::Operation& VexoEmblemRecorder::add(Kind kind, const VexoFlatPaint* paint)
{
    // The returned reference stays valid only until the next add reallocates operations_, so each
    // caller fills its fields in at once.
    Operation& operation = operations_.emplace_back();
    operation.kind = kind;
    // The recorded transform is the one in force before this call. For translate and rotate, the
    // entry therefore holds the transform from before its own change.
    operation.transform = transform_;
    if (paint) {
        operation.hasPaint = true;
        // The colour and the cutout flag are read when recorded; operations without paint keep
        // hasPaint false.
        operation.isCutout = paint->isCutout();
        operation.color = paint->resolvedColor();
    }
    return operation;
}

void VexoEmblemRecorder::fillPath(const VexoEmblemPath& path, const VexoFlatPaint& paint)
{
    add(Kind::fillPath, &paint).shape = path.painterPath();
}

void VexoEmblemRecorder::strokePath(const VexoEmblemPath& path, const VexoFlatPaint& paint, double width)
{
    Operation& operation = add(Kind::strokePath, &paint);
    operation.shape = path.painterPath();
    operation.width = width;
}

void VexoEmblemRecorder::fillOval(const QRectF& rect, const VexoFlatPaint& paint)
{
    Operation& operation = add(Kind::fillOval, &paint);
    operation.rect = rect;
    // An oval keeps both its rect and a shape, so canvasBounds treats it like any path.
    operation.shape = ovalPath(rect);
}

void VexoEmblemRecorder::strokeOval(const QRectF& rect, const VexoFlatPaint& paint, double width)
{
    Operation& operation = add(Kind::strokeOval, &paint);
    operation.rect = rect;
    operation.shape = ovalPath(rect);
    operation.width = width;
}

void VexoEmblemRecorder::strokeArc(QPointF center, double radius, double startAngle, double endAngle,
                                   const VexoFlatPaint& paint, double width)
{
    Operation& operation = add(Kind::strokeArc, &paint);
    operation.center = center;
    operation.radius = radius;
    operation.startAngle = startAngle;
    operation.endAngle = endAngle;
    operation.width = width;
    operation.shape = vexoArcPath(center, radius, startAngle, endAngle);
}

void VexoEmblemRecorder::save()
{
    add(Kind::save, nullptr);
    // The push comes after add, so the save entry carries the very transform it saves.
    stack_.push_back(transform_);
}

void VexoEmblemRecorder::restore()
{
    add(Kind::restore, nullptr);
    // An unmatched restore is still logged but leaves the transform unchanged.
    if (!stack_.empty()) {
        transform_ = stack_.back();
        stack_.pop_back();
    }
}

void VexoEmblemRecorder::translate(double dx, double dy)
{
    add(Kind::translate, nullptr).center = QPointF(dx, dy);
    // Pre-multiplying applies the translation in local coordinates before the existing transform,
    // as QPainter does. After translate(10, 0) and then rotate(π/2), the point (1, 0) turns to (0,
    // 1) and then shifts to (10, 1).
    transform_ = QTransform::fromTranslate(dx, dy) * transform_;
}

void VexoEmblemRecorder::rotate(double angle)
{
    add(Kind::rotate, nullptr).startAngle = angle;
    QTransform turn;
    turn.rotateRadians(angle);
    transform_ = turn * transform_;
}

void VexoEmblemRecorder::clipToRect(const QRectF& rect)
{
    // Clips are logged with their rect and shape but leave transform_ alone. They carry no paint,
    // so shapeCount skips them.
    Operation& operation = add(Kind::clip, nullptr);
    operation.rect = rect;
    operation.shape.addRect(rect);
}

std::size_t VexoEmblemRecorder::shapeCount() const
{
    // Only operations made with a paint are counted: path and oval fills and strokes, and arcs.
    // Save, restore, translate, rotate and clip are left out.
    return static_cast<std::size_t>(std::count_if(operations_.begin(), operations_.end(),
                                                  [](const Operation& operation) { return operation.hasPaint; }));
}
