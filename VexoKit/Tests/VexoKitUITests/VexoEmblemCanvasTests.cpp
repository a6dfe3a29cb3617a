/*
 * Checks the emblem drawing layer: the paints a tone hands out in white-glass and flat modes, and
 * the pixels produced by drawing folded sheets, cutout strokes and arcs on a bitmap. It also
 * checks the operations a recorder keeps, including transforms and their order. Probe points are
 * given in canvas coordinates together with the bitmap size and converted by canvasPixel. Recorded
 * bounds are read in the same canvas coordinates.
 */
#include <gtest/gtest.h>

#include "EmblemTestSupport.h"
#include "TestSupport/Gui/ImageChecks.h"
#include "VexoKitUI/Design/Emblems/VexoFlatDraw.h"

namespace {

using vexo::test::alphaNear;
using vexo::test::canvasPixel;
using vexo::test::drawOnBitmap;
using vexo::test::pixelNear;

// Describes one expected paint. A cutout erases with the given strength; any other paint is a
// colour with that alpha.
struct ExpectedPaint {
    bool cutout;
    double alpha;     // erase strength or colour alpha
    QColor rgb;       // ignored for a cutout
};

// Cutouts are compared only on their erase strength. Colours are compared on alpha within 1e-4 and
// on exact red, green and blue, so a tone cannot change the hue while keeping the alpha.
void expectPaint(const VexoFlatPaint& paint, const ExpectedPaint& expected, const char* label)
{
    EXPECT_EQ(paint.isCutout(), expected.cutout) << label;
    if (expected.cutout) {
        EXPECT_NEAR(paint.cutoutAlpha(), expected.alpha, 1e-9) << label;
        return;
    }
    const QColor color = paint.resolvedColor();
    EXPECT_NEAR(color.alphaF(), expected.alpha, 1e-4) << label;
    EXPECT_EQ(color.red(), expected.rgb.red()) << label;
    EXPECT_EQ(color.green(), expected.rgb.green()) << label;
    EXPECT_EQ(color.blue(), expected.rgb.blue()) << label;
}

TEST(VexoEmblemTone, PartsInBothModes)
{
    const auto& glass = VexoEmblemTone::whiteGlass();
    const QColor blue(41, 98, 255);
    const QColor orange(255, 159, 10, 200);
    const auto flat = VexoEmblemTone::flatLight(blue, orange);
    const QColor white(255, 255, 255);
    const QColor grey(238, 241, 247);

    // White-glass parts are white at fixed alphas, and soft replaces the alpha rather than
    // multiplying it. Flat parts use the primary or accent colour, and the accent keeps its own
    // alpha of 200/255. Glass cutout strengths fit 1.15 times the request clamped to 0.55..1. So
    // 0.5 gives 0.575 and 0.7 gives 0.805; 0.9 would give 1.035 and stops at 1, while 0.3 would
    // give 0.345 and rises to 0.55. Flat mode draws its cutout as a light grey colour at the
    // requested alpha.
    const struct {
        const char* label;
        VexoFlatPaint paint;
        ExpectedPaint expected;
    } cases[] = {
        {"glass primary", glass.primary(), {false, 0.98, white}},
        {"glass accent", glass.accent(), {false, 0.72, white}},
        {"glass mid", glass.mid(), {false, 0.46, white}},
        {"glass soft replaces the alpha", glass.soft(), {false, 0.16, white}},
        {"glass stroke", glass.stroke(), {false, 0.42, white}},
        {"glass onPrimaryAccent", glass.onPrimaryAccent(), {true, 0.86, {}}},
        {"glass primaryAlpha", glass.primaryAlpha(0.3), {false, 0.3, white}},
        {"glass accentAlpha", glass.accentAlpha(0.95), {false, 0.95, white}},
        {"glass cutout floor", glass.cutout(0.2), {true, 0.55, {}}},
        {"glass cutout 0.3", glass.cutout(0.3), {true, 0.55, {}}},
        {"glass cutout 0.5", glass.cutout(0.5), {true, 0.575, {}}},
        {"glass cutout 0.7", glass.cutout(0.7), {true, 0.805, {}}},
        {"glass cutout ceiling", glass.cutout(0.9), {true, 1.0, {}}},
        {"flat primary", flat.primary(), {false, 1.0, blue}},
        {"flat accent keeps its alpha", flat.accent(), {false, 200 / 255.0, orange}},
        {"flat mid", flat.mid(), {false, 0.46, blue}},
        {"flat soft", flat.soft(), {false, 0.11, blue}},
        {"flat stroke", flat.stroke(), {false, 0.28, blue}},
        {"flat onPrimaryAccent", flat.onPrimaryAccent(), {false, 200 / 255.0, orange}},
        {"flat accentAlpha replaces", flat.accentAlpha(0.5), {false, 0.5, orange}},
        {"flat cutout", flat.cutout(0.5), {false, 0.5, grey}},
    };
    for (const auto& c : cases) {
        expectPaint(c.paint, c.expected, c.label);
    }
    EXPECT_TRUE(glass.isWhiteGlass());
    EXPECT_FALSE(flat.isWhiteGlass());
    // whiteGlass returns one shared instance, so both references point at the same object.
    EXPECT_EQ(&VexoEmblemTone::whiteGlass(), &glass);
}

TEST(VexoEmblemCanvas, FoldedSheetFoldInBothModes)
{
    const int pixels = 256;
    const QImage glass = drawOnBitmap(pixels, [](auto& canvas) {
        VexoFlatDraw::foldedSheet(canvas, VexoEmblemTone::whiteGlass());
    });
    // The fold is drawn at 0.98 × 0.45 ≈ 0.441 alpha, about 112 of 255, while the sheet body gets
    // the full 0.98.
    EXPECT_TRUE(alphaNear(glass, canvasPixel(pixels, 60, 31), 0.98 * 0.45, 0.01));
    EXPECT_TRUE(pixelNear(glass, canvasPixel(pixels, 60, 31), QColor(255, 255, 255, 112), 2));
    EXPECT_TRUE(alphaNear(glass, canvasPixel(pixels, 40, 60), 0.98, 0.005));
    // Beyond the fold's diagonal the corner is cut away.
    EXPECT_TRUE(alphaNear(glass, canvasPixel(pixels, 70, 26), 0, 0.005));

    const QImage flat = drawOnBitmap(pixels, [](auto& canvas) {
        VexoFlatDraw::foldedSheet(canvas, vexo::test::testFlatTone());
    });
    // The flat tone paints the fold in its accent colour and the body in its primary colour.
    EXPECT_TRUE(pixelNear(flat, canvasPixel(pixels, 60, 31), QColor(255, 159, 10), 1));
    EXPECT_TRUE(pixelNear(flat, canvasPixel(pixels, 40, 60), QColor(41, 98, 255), 1));
}

TEST(VexoEmblemCanvas, CutoutStrokeErasesABandWithRoundEnds)
{
    const int pixels = 256;
    // A white rounded square is drawn first so the erased band shows as zero alpha against it.
    const QImage image = drawOnBitmap(pixels, [](auto& canvas) {
        const auto& tone = VexoEmblemTone::whiteGlass();
        canvas.fillPath(VexoEmblemPath::makeRoundedRect(20, 20, 60, 60, 4), VexoFlatPaint::color(Qt::white));
        canvas.strokePath(VexoEmblemPath().move(30, 50).line(70, 50), tone.cutout(1), 10);
    });
    // The stroke is 10 wide around y = 50 from x = 30 to 70, so it erases 5 on either side: y = 47
    // is 3 away and erased, y = 42 is 8 away and kept. Round caps reach 5 past each end. (73,
    // 52.5) lies 3.9 from the end point and is erased, while (74.2, 54.2) lies 5.9 away but inside
    // a square cap's corner. At the start, x = 24 is 6 away and x = 27.5 is 2.5 away.
    const struct {
        double x, y, alpha;
    } probes[] = {
        {50, 50, 0},   // on the band
        {50, 47, 0},   // within half the width
        {50, 42, 1},   // beyond it
        {73, 52.5, 0}, // inside the round end past the line's end
        {74.2, 54.2, 1}, // where a square end would still erase
        {24, 50, 1},   // past the other end
        {27.5, 50, 0},
    };
    for (const auto& probe : probes) {
        EXPECT_TRUE(alphaNear(image, canvasPixel(pixels, probe.x, probe.y), probe.alpha, 0.01))
            << probe.x << ", " << probe.y;
    }
}

TEST(VexoEmblemCanvas, ArcsTurnFromXTowardsYThroughIncreasingAngles)
{
    const int pixels = 256;
    const double degree = 3.14159265358979 / 180;
    // A quarter from 0 to 90 degrees: on the canvas it runs from the right to the bottom.
    const QImage image = drawOnBitmap(pixels, [&](auto& canvas) {
        canvas.strokeArc(QPointF(50, 50), 20, 0, 90 * degree, VexoFlatPaint::color(Qt::white), 4);
    });
    // With y growing downwards, the 45-degree point at positive sine lies on the painted quarter.
    // Its mirror above the centre and the point at 180 degrees are not painted.
    EXPECT_TRUE(alphaNear(image, canvasPixel(pixels, 50 + 20 * std::cos(45 * degree), 50 + 20 * std::sin(45 * degree)), 1, 0.02));
    EXPECT_TRUE(alphaNear(image, canvasPixel(pixels, 50 + 20 * std::cos(45 * degree), 50 - 20 * std::sin(45 * degree)), 0, 0.02));
    EXPECT_TRUE(alphaNear(image, canvasPixel(pixels, 30, 50), 0, 0.02));

    // An end below the start wraps round through 0.
    VexoEmblemRecorder recorder;
    // From 300 to 60 degrees the arc passes through 0, so its bounds reach the rightmost point: 50
    // + 20 + half the 2-point width = 71. Both ends sit at x = 60, which keeps the left edge past
    // 55.
    recorder.strokeArc(QPointF(50, 50), 20, 300 * degree, 60 * degree, VexoFlatPaint::color(Qt::white), 2);
    const QRectF bounds = recorder.operations().front().canvasBounds();
    EXPECT_NEAR(bounds.right(), 71, 0.05);
    EXPECT_GT(bounds.left(), 55);
}

TEST(VexoEmblemCanvas, RecorderKeepsOrderPaintsAndTransforms)
{
    VexoEmblemRecorder glass;
    VexoFlatDraw::displayFrame(glass, VexoEmblemTone::whiteGlass());
    // displayFrame records a fill, a 3-wide stroke and a third operation at 0.82 alpha, in that
    // order.
    ASSERT_EQ(glass.operations().size(), 3u);
    EXPECT_EQ(glass.operations()[0].kind, VexoEmblemRecorder::Kind::fillPath);
    EXPECT_EQ(glass.operations()[1].kind, VexoEmblemRecorder::Kind::strokePath);
    EXPECT_DOUBLE_EQ(glass.operations()[1].width, 3);
    EXPECT_NEAR(glass.operations()[2].color.alphaF(), 0.82, 1e-4);
    EXPECT_EQ(glass.operations()[1].canvasBounds(), QRectF(19.5, 23.5, 61, 42));

    VexoEmblemRecorder sheet;
    VexoFlatDraw::foldedSheet(sheet, VexoEmblemTone::whiteGlass());
    // shapeCount counts the drawn shapes. The folded sheet's second shape is a cutout at the glass
    // floor strength of 0.55.
    ASSERT_EQ(sheet.shapeCount(), 2u);
    EXPECT_TRUE(sheet.operations()[1].isCutout);
    EXPECT_NEAR(sheet.operations()[1].color.alphaF(), 0.55, 1e-4);

    VexoEmblemRecorder shield;
    VexoFlatDraw::splitShield(shield, VexoEmblemTone::whiteGlass());
    ASSERT_EQ(shield.shapeCount(), 2u);
    // The split shield's two halves leave a 2.6-wide gap centred on x = 50.
    EXPECT_NEAR(shield.operations()[0].canvasBounds().right(), 48.7, 1e-6);
    EXPECT_NEAR(shield.operations()[1].canvasBounds().left(), 51.3, 1e-6);

    VexoEmblemRecorder turned;
    turned.save();
    turned.translate(67, 33);
    turned.rotate(-3.14159265358979 / 4);
    turned.fillPath(VexoEmblemPath::makeRoundedRect(2, -4.2, 12, 8.4, 2), VexoFlatPaint::cutout(1));
    turned.restore();
    turned.fillOval(QRectF(10, 10, 4, 4), VexoFlatPaint::cutout(1));
    // save, translate and rotate are recorded as operations too, so the filled slot is operation 3
    // and the oval drawn after restore is operation 5. openSaves is back to 0 once the save is
    // balanced.
    EXPECT_EQ(turned.openSaves(), 0);
    // The slot's centre at (8, 0) in the rotated frame lands about 5.7 right of and 5.7 above the
    // pivot (67, 33), because the rotation is -π/4 with y pointing down.
    const QRectF slot = turned.operations()[3].canvasBounds();
    EXPECT_GT(slot.center().x(), 67); // up and to the right of the pivot
    EXPECT_LT(slot.center().y(), 33);
    // restore undid the transform, so the oval's bounds equal the rectangle it was given.
    EXPECT_EQ(turned.operations()[5].canvasBounds(), QRectF(10, 10, 4, 4));
}

} // namespace
