// The surface emblems are drawn on: canvas units (100 by 100, y down), a small set of operations,
// and two canvases, one painting into an image and one recording what it was asked to do.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <string>
#include <vector>

#include "VexoKitUI/Design/Emblems/VexoEmblemTone.h"

class QPainter;

// A path in the drawings' own notation. Curves name their end point first, then the two control points;
// this is the one place where that order becomes Qt's. Fills use the non-zero rule.
class VexoEmblemPath {
public:
    VexoEmblemPath() { path_.setFillRule(Qt::WindingFill); }

    VexoEmblemPath& move(double x, double y);
    VexoEmblemPath& line(double x, double y);
    VexoEmblemPath& curve(double x, double y, double x1, double y1, double x2, double y2);
    VexoEmblemPath& close();
    // A rounded rectangle with circular corners of radius r.
    VexoEmblemPath& roundedRect(double x, double y, double w, double h, double r);

    static VexoEmblemPath makeRoundedRect(double x, double y, double w, double h, double r)
    {
        return VexoEmblemPath().roundedRect(x, y, w, h, r);
    }

    const QPainterPath& painterPath() const { return path_; }

private:
    QPainterPath path_;
};

// A circular arc from `startAngle` to `endAngle` (radians), turning from +x towards +y, through increasing
// angles; an end below the start wraps once round. Starts with a move, in cubic pieces of at most 90 degrees.
QPainterPath vexoArcPath(QPointF center, double radius, double startAngle, double endAngle);

class VexoEmblemCanvas {
public:
    virtual ~VexoEmblemCanvas() = default;

    virtual void fillPath(const VexoEmblemPath& path, const VexoFlatPaint& paint) = 0;
    virtual void strokePath(const VexoEmblemPath& path, const VexoFlatPaint& paint, double width) = 0;
    virtual void fillOval(const QRectF& rect, const VexoFlatPaint& paint) = 0;
    virtual void strokeOval(const QRectF& rect, const VexoFlatPaint& paint, double width) = 0;
    virtual void strokeArc(QPointF center, double radius, double startAngle, double endAngle,
                           const VexoFlatPaint& paint, double width) = 0;

    virtual void save() = 0;
    virtual void restore() = 0;
    virtual void translate(double dx, double dy) = 0;
    // Radians, turning +x towards +y.
    virtual void rotate(double angle) = 0;
    virtual void clipToRect(const QRectF& rect) = 0;
};

// Paints on a QPainter whose transform already maps the canvas. Erasing needs an image with alpha
// underneath. Every shape saves and restores the painter, so no blend mode or pen leaks.
class VexoPainterCanvas final : public VexoEmblemCanvas {
public:
    explicit VexoPainterCanvas(QPainter& painter) : painter_(painter) {}

    void fillPath(const VexoEmblemPath& path, const VexoFlatPaint& paint) override;
    void strokePath(const VexoEmblemPath& path, const VexoFlatPaint& paint, double width) override;
    void fillOval(const QRectF& rect, const VexoFlatPaint& paint) override;
    void strokeOval(const QRectF& rect, const VexoFlatPaint& paint, double width) override;
    void strokeArc(QPointF center, double radius, double startAngle, double endAngle, const VexoFlatPaint& paint,
                   double width) override;

    void save() override;
    void restore() override;
    void translate(double dx, double dy) override;
    void rotate(double angle) override;
    void clipToRect(const QRectF& rect) override;

private:
    void fillShape(const QPainterPath& shape, const VexoFlatPaint& paint);
    void strokeShape(const QPainterPath& shape, const VexoFlatPaint& paint, double width);

    QPainter& painter_;
};

// Logs every operation with its geometry, its resolved paint and the transform in force, for checks of
// order, counts and extents.
class VexoEmblemRecorder final : public VexoEmblemCanvas {
public:
    enum class Kind { fillPath, strokePath, fillOval, strokeOval, strokeArc, save, restore, translate, rotate, clip };

    struct Operation {
        Kind kind;
        // The shape in canvas units before `transform`; for an arc, the arc itself.
        QPainterPath shape;
        QRectF rect;        // ovals and clips
        QPointF center;     // arcs; the offset of a translate
        double radius = 0;  // arcs
        double startAngle = 0, endAngle = 0; // arcs (radians); rotate keeps its angle in startAngle
        double width = 0;   // strokes
        bool hasPaint = false;
        bool isCutout = false;
        QColor color;       // the resolved colour (black at the erase strength for a cutout)
        QTransform transform;

        bool isShape() const { return hasPaint; }
        // The area the operation can touch on the canvas: the shape's own extent through the transform,
        // widened by half the stroke width.
        QRectF canvasBounds() const;
    };

    void fillPath(const VexoEmblemPath& path, const VexoFlatPaint& paint) override;
    void strokePath(const VexoEmblemPath& path, const VexoFlatPaint& paint, double width) override;
    void fillOval(const QRectF& rect, const VexoFlatPaint& paint) override;
    void strokeOval(const QRectF& rect, const VexoFlatPaint& paint, double width) override;
    void strokeArc(QPointF center, double radius, double startAngle, double endAngle, const VexoFlatPaint& paint,
                   double width) override;

    void save() override;
    void restore() override;
    void translate(double dx, double dy) override;
    void rotate(double angle) override;
    void clipToRect(const QRectF& rect) override;

    const std::vector<Operation>& operations() const { return operations_; }
    // Fills and strokes only.
    std::size_t shapeCount() const;
    // Saves not yet restored.
    int openSaves() const { return static_cast<int>(stack_.size()); }

private:
    Operation& add(Kind kind, const VexoFlatPaint* paint);

    std::vector<Operation> operations_;
    QTransform transform_;
    std::vector<QTransform> stack_;
};
