// The small square mark that heads a window or panel: an application's emblem or the suite's own mark.
#pragma once

#include <QPointF>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "VexoKitUI/Design/Emblems/VexoAppIdentity.h"

class VexoBrandMarkStyle {
public:
    enum class Kind { app, currentApp, vexoridSuite };

    static VexoBrandMarkStyle app(VexoAppIdentity identity) { return {Kind::app, identity}; }
    static VexoBrandMarkStyle currentApp() { return {Kind::currentApp, std::nullopt}; }
    static VexoBrandMarkStyle vexoridSuite() { return {Kind::vexoridSuite, std::nullopt}; }

    Kind kind() const { return kind_; }
    std::optional<VexoAppIdentity> identity() const { return identity_; }

private:
    VexoBrandMarkStyle(Kind kind, std::optional<VexoAppIdentity> identity) : kind_(kind), identity_(identity) {}
    Kind kind_;
    std::optional<VexoAppIdentity> identity_;
};

// Outlines of the suite mark: three closed eight-point polygons in a 64 by 64 box, y down.
namespace VexoBrandMarkGeometry {

inline constexpr double viewBoxSize = 64;
using Piece = std::array<QPointF, 8>;
const Piece& topRightPiece();
const Piece& leftPiece();
const Piece& bottomRightPiece();
// topRightPiece, leftPiece, bottomRightPiece.
const std::vector<Piece>& allPieces();

} // namespace VexoBrandMarkGeometry

class VexoBrandMark : public QWidget {
public:
    using IdentityProvider = std::function<std::optional<VexoAppIdentity>()>;

    // `currentIdentity` answers for currentApp on every paint; by default the running program's identity.
    VexoBrandMark(double size, VexoBrandMarkStyle style, QWidget* parent = nullptr,
                  IdentityProvider currentIdentity = [] { return VexoAppIdentities::current(); });

    double markSize() const { return size_; }
    const VexoBrandMarkStyle& markStyle() const { return style_; }
    // The emblem this paint shows, or nothing for the suite mark.
    std::optional<VexoAppIdentity> shownIdentity() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintSuiteMark(QPainter& painter) const;

    double size_;
    VexoBrandMarkStyle style_;
    IdentityProvider currentIdentity_;
};
