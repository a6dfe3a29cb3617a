/*
 * Paints one fixed-size square that shows either an application's emblem or the suite's
 * three-shard mark. The constructor pins the widget to its size hint. Each paint asks
 * shownIdentity which emblem to draw. When it gets nothing back, paintSuiteMark scales the 64-unit
 * outlines to the current width and height and fills each one with two gradients that span the
 * whole surface.
 */
#include "VexoKitUI/Design/VexoBrandMark.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "VexoKitUI/Design/Emblems/VexoAppEmblem.h"

namespace VexoBrandMarkGeometry {

// Three interlocking shards, each touching the edges of its own region and clear of the others.
const Piece& topRightPiece()
{
    // Function-local static: built once on first call and then returned by reference, so callers
    // never hold a temporary.
    static const Piece piece = {{{36.0, 3.93}, {52.0, 3.93}, {60.73, 12.5}, {60.73, 28.0},
                                 {44.0, 43.59}, {30.0, 43.59}, {20.96, 34.0}, {27.0, 22.0}}};
    return piece;
}

const Piece& leftPiece()
{
    static const Piece piece = {{{12.0, 12.39}, {29.83, 12.39}, {25.4, 21.7}, {18.8, 35.8},
                                 {8.0, 59.01}, {3.5, 59.01}, {1.81, 52.0}, {6.5, 24.0}}};
    return piece;
}

const Piece& bottomRightPiece()
{
    static const Piece piece = {{{54.0, 38.10}, {62.19, 38.10}, {62.19, 46.0}, {50.0, 60.07},
                                 {16.28, 60.07}, {16.28, 56.5}, {24.0, 49.0}, {46.0, 49.0}}};
    return piece;
}

const std::vector<Piece>& allPieces()
{
    // The vector holds copies of the three pieces, built once, in the order they are painted.
    static const std::vector<Piece> pieces = {topRightPiece(), leftPiece(), bottomRightPiece()};
    return pieces;
}

} // namespace VexoBrandMarkGeometry

VexoBrandMark::VexoBrandMark(double size, VexoBrandMarkStyle style, QWidget* parent, IdentityProvider currentIdentity)
    : QWidget(parent), size_(size), style_(style), currentIdentity_(std::move(currentIdentity))
{
    // The size is fixed here, so layouts can neither grow nor shrink the mark; a size of 40.4
    // gives a 40 by 40 widget.
    setFixedSize(sizeHint());
    // Keeps the area outside the painted shapes see-through rather than filled with the window
    // background.
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize VexoBrandMark::sizeHint() const
{
    // NaN or infinity give 0, negative sizes clamp to 0, and others round to nearest: 23.5 becomes
    // 24, -3 becomes 0.
    const int side = std::isfinite(size_) ? std::max(0, static_cast<int>(std::lround(size_))) : 0;
    return {side, side};
}

std::optional<VexoAppIdentity> VexoBrandMark::shownIdentity() const
{
    switch (style_.kind()) {
    case VexoBrandMarkStyle::Kind::app: return style_.identity();
    // The provider is called anew on every paint. An empty provider, or one that returns nothing,
    // falls back to the suite mark.
    case VexoBrandMarkStyle::Kind::currentApp: return currentIdentity_ ? currentIdentity_() : std::nullopt;
    case VexoBrandMarkStyle::Kind::vexoridSuite: return std::nullopt;
    }
    // Reached only for a value outside the three enumerators; it draws the suite mark.
    return std::nullopt;
}

void VexoBrandMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (const auto identity = shownIdentity()) {
        // The emblem is given the whole widget rectangle.
        vexoPaintEmblem(painter, QRectF(rect()), *identity, size_, false, {});
        return;
    }
    paintSuiteMark(painter);
}

void VexoBrandMark::paintSuiteMark(QPainter& painter) const
{
    const double w = width(), h = height();
    // Both shadings span the whole surface (pixel space), so the pieces cut one continuous gradient.
    QLinearGradient base(0, 0, w, h);
    base.setColorAt(0, QColor(255, 255, 255));
    base.setColorAt(0.55, QColor(238, 241, 246));
    base.setColorAt(1, QColor(195, 202, 216));
    QLinearGradient sheen(0, h, w, 0);
    sheen.setColorAt(0.3, QColor(255, 255, 255, 0));
    QColor bright(255, 255, 255);
    bright.setAlphaF(0.55f);
    sheen.setColorAt(0.5, bright);
    sheen.setColorAt(0.7, QColor(255, 255, 255, 0));

    // These map the 64-unit box to pixels: on a 32-pixel widget sx is 0.5, so the point (36, 3.93)
    // lands at (18, 1.965).
    const double sx = w / VexoBrandMarkGeometry::viewBoxSize;
    const double sy = h / VexoBrandMarkGeometry::viewBoxSize;
    for (const auto& piece : VexoBrandMarkGeometry::allPieces()) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.moveTo(piece[0].x() * sx, piece[0].y() * sy);
        for (std::size_t i = 1; i < piece.size(); ++i) {
            path.lineTo(piece[i].x() * sx, piece[i].y() * sy);
        }
        path.closeSubpath();
        // The base shading goes first, then the sheen over it; the sheen is transparent outside a
        // diagonal band from 0.3 to 0.7 and peaks at 0.55 alpha in the middle.
        painter.fillPath(path, base);
        painter.fillPath(path, sheen);
    }
}
