/*
 * Tests for the brand mark widget. They check that it always keeps a fixed square size, and which
 * app identity each style shows. They check that the app style paints the same pixels as the app
 * emblem, and that each geometry piece has fixed bounds. They check that the rendered suite mark
 * is a diagonal base gradient with a sheen across the other diagonal. The currentApp style asks an
 * identity provider each time, so the tests pass their own provider to stand inside or outside the
 * suite.
 */
#include <gtest/gtest.h>

#include "DesignTestSupport.h"
#include "VexoKitUI/Design/Emblems/VexoAppEmblem.h"
#include "VexoKitUI/Design/VexoBrandMark.h"

namespace {

using vexo::test::pixelAt;
using vexo::test::pixelNear;
using vexo::test::renderWidget;

// A provider that always answers "no identity", so currentApp falls back to the suite mark
// whatever program runs the test.
auto noSuiteApp() { return [] { return std::optional<VexoAppIdentity>(); }; }

TEST(VexoBrandMark, FrameAndWhatEachStyleShows)
{
    // Each case pairs a style with the identity shownIdentity must report; nullopt means the suite
    // mark is drawn.
    const struct {
        const char* label;
        VexoBrandMarkStyle style;
        std::optional<VexoAppIdentity> shown;
    } cases[] = {
        {"app", VexoBrandMarkStyle::app(VexoAppIdentity::vexoKandrel), VexoAppIdentity::vexoKandrel},
        {"current app outside the suite", VexoBrandMarkStyle::currentApp(), std::nullopt},
        {"suite", VexoBrandMarkStyle::vexoridSuite(), std::nullopt},
    };
    for (const auto& c : cases) {
        // The last argument is the identity provider; with noSuiteApp, currentApp behaves like the
        // suite style.
        VexoBrandMark mark(32, c.style, nullptr, noSuiteApp());
        EXPECT_EQ(mark.size(), QSize(32, 32)) << c.label;
        EXPECT_EQ(mark.shownIdentity(), c.shown) << c.label;
    }
    // The app style shows exactly the emblem view's picture; the suite mark is something else.
    VexoBrandMark app(32, VexoBrandMarkStyle::app(VexoAppIdentity::vexoKandrel));
    VexoAppEmblem emblem(VexoAppIdentity::vexoKandrel, 32, false);
    EXPECT_EQ(renderWidget(app), renderWidget(emblem));
    VexoBrandMark suite(32, VexoBrandMarkStyle::currentApp(), nullptr, noSuiteApp());
    EXPECT_NE(renderWidget(suite), renderWidget(emblem));
    // Renders of currentApp-without-suite and the plain suite style must match pixel for pixel, so
    // the fallback draws the same picture.
    EXPECT_EQ(renderWidget(suite), renderWidget(*std::make_unique<VexoBrandMark>(32, VexoBrandMarkStyle::vexoridSuite())));
    // This program is a suite application: currentApp shows its emblem.
    VexoBrandMark own(32, VexoBrandMarkStyle::currentApp());
    // Without a provider argument the default lookup is used, and in this test program it yields
    // vexoTresk.
    EXPECT_EQ(own.shownIdentity(), VexoAppIdentity::vexoTresk);
    // Asked again on every paint.
    std::optional<VexoAppIdentity> answer;
    // The lambda captures answer by reference, so changing answer after construction changes the
    // next shownIdentity result without rebuilding the mark.
    VexoBrandMark changing(32, VexoBrandMarkStyle::currentApp(), nullptr, [&] { return answer; });
    EXPECT_FALSE(changing.shownIdentity().has_value());
    answer = VexoAppIdentity::vexoAskerel;
    EXPECT_EQ(changing.shownIdentity(), VexoAppIdentity::vexoAskerel);
}

TEST(VexoBrandMark, PiecesStayInTheirRegions)
{
    const struct {
        const VexoBrandMarkGeometry::Piece& piece;
        QRectF region;
    } pieces[] = {
        {VexoBrandMarkGeometry::topRightPiece(), QRectF(QPointF(20.96, 3.93), QPointF(60.73, 43.59))},
        {VexoBrandMarkGeometry::leftPiece(), QRectF(QPointF(1.81, 12.39), QPointF(29.83, 59.01))},
        {VexoBrandMarkGeometry::bottomRightPiece(), QRectF(QPointF(16.28, 38.10), QPointF(62.19, 60.07))},
    };
    for (const auto& p : pieces) {
        // The piece's points become a polygon only to use Qt's boundingRect. The 1e-9 tolerance
        // means each region is exactly the piece's extreme coordinates.
        QPolygonF polygon(QList<QPointF>(p.piece.begin(), p.piece.end()));
        const QRectF bounds = polygon.boundingRect();
        EXPECT_NEAR(bounds.left(), p.region.left(), 1e-9);
        EXPECT_NEAR(bounds.top(), p.region.top(), 1e-9);
        EXPECT_NEAR(bounds.right(), p.region.right(), 1e-9);
        EXPECT_NEAR(bounds.bottom(), p.region.bottom(), 1e-9);
    }
    // allPieces holds three pieces, and its middle entry must be the left piece, so the drawing
    // order is fixed too.
    ASSERT_EQ(VexoBrandMarkGeometry::allPieces().size(), 3u);
    EXPECT_EQ(VexoBrandMarkGeometry::allPieces()[1], VexoBrandMarkGeometry::leftPiece());
}

// The base shading at (x, y) of a square mark of side `side`.
QColor baseAt(double x, double y, double side)
{
    // t runs from 0 at the top-left corner to 1 at the bottom-right. For example, the centre
    // (32.5, 32.5) of a 64 mark gives t = 65/128 ≈ 0.508.
    const double t = (x + y) / (2 * side);
    auto lerp = [](double a, double b, double f) { return a + (b - a) * f; };
    // Two linear segments meet at t = 0.55 on (238, 241, 246). Below it, white fades toward that
    // colour; above it, that colour darkens toward (195, 202, 216) at t = 1.
    if (t <= 0.55) {
        const double f = t / 0.55;
        return QColor::fromRgbF(static_cast<float>(lerp(1, 238 / 255.0, f)), static_cast<float>(lerp(1, 241 / 255.0, f)),
                                static_cast<float>(lerp(1, 246 / 255.0, f)));
    }
    const double f = (t - 0.55) / 0.45;
    return QColor::fromRgbF(static_cast<float>(lerp(238 / 255.0, 195 / 255.0, f)),
                            static_cast<float>(lerp(241 / 255.0, 202 / 255.0, f)),
                            static_cast<float>(lerp(246 / 255.0, 216 / 255.0, f)));
}

TEST(VexoBrandMark, SheenAlongTheOtherDiagonal)
{
    VexoBrandMark mark(64, VexoBrandMarkStyle::vexoridSuite());
    const QImage image = renderWidget(mark);
    // A point in the corner outside every piece stays fully transparent, so shading only fills the
    // pieces.
    EXPECT_EQ(pixelAt(image, {62, 62}).alpha(), 0); // outside the pieces
    // Near the ends of the sheen's axis (bottom left, top right): the base shading only.
    for (const QPoint point : {QPoint(4, 55), QPoint(56, 9)}) {
        // Adding 0.5 samples the pixel's centre. Up to 2 per channel is allowed for rounding in
        // the gradient.
        EXPECT_TRUE(pixelNear(image, point, baseAt(point.x() + 0.5, point.y() + 0.5, 64), 2)) << point.x() << "," << point.y();
    }
    // On the diagonal from top left to bottom right: the strongest sheen, white at 0.55 over the base.
    for (const QPoint point : {QPoint(32, 32), QPoint(40, 40), QPoint(20, 20)}) {
        const QColor base = baseAt(point.x() + 0.5, point.y() + 0.5, 64);
        // Alpha 140 is 0.55 × 255 ≈ 140.25 rounded down, composited over the computed base.
        const QColor expected = vexo::test::over(base, QColor(255, 255, 255, 140));
        EXPECT_TRUE(pixelNear(image, point, expected, 3)) << point.x() << "," << point.y();
    }
}

} // namespace
