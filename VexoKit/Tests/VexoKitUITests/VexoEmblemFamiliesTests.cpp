#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QPainter>

#include <cmath>
#include <map>
#include <set>

#include "EmblemTestSupport.h"
#include "TestSupport/Gui/ImageChecks.h"
#include "VexoKitUI/Design/Emblems/VexoEmblemArtworkMedia.h"
#include "VexoKitUI/Design/Emblems/VexoEmblemArtworkProductivity.h"
#include "VexoKitUI/Design/Emblems/VexoEmblemArtworkSystemNet.h"
#include "VexoKitUI/Design/Emblems/VexoEmblemShapes.h"
#include "VexoKitUI/Design/HuevaneTheme.h"

namespace {

using vexo::test::alphaNear;
using vexo::test::canvasPixel;
using vexo::test::pixelNear;
using vexo::test::testFlatTone;

constexpr double kDegree = 3.14159265358979323846 / 180;

VexoAppIdentity identityAt(std::size_t index) { return VexoAppIdentities::allCases().at(index); }

VexoEmblemRecorder record(VexoAppIdentity identity, const VexoEmblemTone& tone)
{
    VexoEmblemRecorder recorder;
    EXPECT_TRUE(VexoEmblemRenderer::drawFlatEmblem(identity, recorder, tone));
    return recorder;
}

TEST(VexoEmblemFamilies, EachFamilyDrawsItsOwnRangeAndTouchesNothingElse)
{
    const struct {
        const char* family;
        bool (*draw)(VexoAppIdentity, VexoEmblemCanvas&, const VexoEmblemTone&);
        bool (*owns)(std::size_t);
    } families[] = {
        {"productivity", VexoEmblemArtworkProductivity::draw, [](std::size_t i) { return i <= 30; }},
        {"media", VexoEmblemArtworkMedia::draw, [](std::size_t i) { return i >= 31 && i <= 48 && i != 34; }},
        {"system and network", VexoEmblemArtworkSystemNet::draw, [](std::size_t i) { return i >= 49; }},
    };
    for (const auto& family : families) {
        for (std::size_t index = 0; index < VexoAppIdentities::kCount; ++index) {
            for (const VexoEmblemTone& tone : {VexoEmblemTone::whiteGlass(), testFlatTone()}) {
                VexoEmblemRecorder recorder;
                const bool drawn = family.draw(identityAt(index), recorder, tone);
                EXPECT_EQ(drawn, family.owns(index)) << family.family << " " << index;
                if (drawn) {
                    EXPECT_GT(recorder.shapeCount(), 0u) << index;
                    EXPECT_EQ(recorder.openSaves(), 0) << index;
                } else {
                    EXPECT_TRUE(recorder.operations().empty()) << family.family << " " << index;
                }
            }
        }
    }
    for (auto identity : VexoAppIdentities::allCases()) {
        VexoEmblemRecorder recorder;
        EXPECT_TRUE(VexoEmblemRenderer::drawFlatEmblem(identity, recorder, VexoEmblemTone::whiteGlass()));
    }
    EXPECT_EQ(VexoEmblemRenderer::makeBitmap(VexoAppIdentities::vexoGalder, 64),
              VexoEmblemRenderer::makeBitmap(VexoAppIdentity::vexoGantrel, 64));
}

TEST(VexoEmblemFamilies, HalosAreDrawnInWhiteGlassOnly)
{
    const std::map<std::size_t, std::size_t> halos = {
        {7, 1}, {9, 1}, {17, 2}, {22, 1}, {24, 1}, {27, 2}, {28, 2}, {29, 2}, {30, 3},
        {54, 1}, {62, 1}, {75, 1}, {76, 1},
    };
    for (std::size_t index = 0; index < VexoAppIdentities::kCount; ++index) {
        const auto glass = record(identityAt(index), VexoEmblemTone::whiteGlass());
        const auto flat = record(identityAt(index), testFlatTone());
        const auto expected = halos.count(index) ? halos.at(index) : 0;
        EXPECT_EQ(glass.shapeCount() - flat.shapeCount(), expected) << index;
    }
}

TEST(VexoEmblemFamilies, EveryShapeStaysInsideTheDrawingArea)
{
    // As drawn: the outer broadcast arc of 69 has its centre line at y 16 and its stroke reaches 14.4.
    auto allowed = [](std::size_t index, std::size_t operation, const QRectF& bounds) {
        return index == 69 && operation == 1 && bounds.top() >= 14.4 - 1e-9;
    };
    for (std::size_t index = 0; index < VexoAppIdentities::kCount; ++index) {
        for (const VexoEmblemTone& tone : {VexoEmblemTone::whiteGlass(), testFlatTone()}) {
            const auto recorder = record(identityAt(index), tone);
            for (std::size_t n = 0; n < recorder.operations().size(); ++n) {
                const auto& operation = recorder.operations()[n];
                if (!operation.isShape()) {
                    continue;
                }
                const QRectF bounds = operation.canvasBounds();
                EXPECT_TRUE((bounds.left() >= 15 && bounds.top() >= 15 && bounds.right() <= 85 && bounds.bottom() <= 85)
                            || allowed(index, n, bounds))
                    << "identity " << index << " operation " << n << ": " << bounds.left() << ", " << bounds.top()
                    << " – " << bounds.right() << ", " << bounds.bottom();
            }
        }
    }
}

TEST(VexoEmblemFamilies, NoTwoEmblemsAreAlike)
{
    std::map<QByteArray, std::size_t> seen;
    for (std::size_t index = 0; index < VexoAppIdentities::kCount; ++index) {
        const QImage image = VexoEmblemRenderer::makeBitmap(identityAt(index), 64);
        const QByteArray digest = QCryptographicHash::hash(
            QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha256);
        const auto [it, inserted] = seen.emplace(digest, index);
        EXPECT_TRUE(inserted) << index << " looks like " << it->second;
    }
}

struct Probe {
    double x, y, alpha;
};

void expectAlphas(std::size_t index, const VexoEmblemTone& tone, std::initializer_list<Probe> probes)
{
    const int pixels = 256;
    const QImage image = VexoEmblemRenderer::makeBitmap(identityAt(index), pixels, tone);
    for (const auto& probe : probes) {
        EXPECT_TRUE(alphaNear(image, canvasPixel(pixels, probe.x, probe.y), probe.alpha, 0.012))
            << "identity " << index << " at " << probe.x << ", " << probe.y;
    }
}

TEST(VexoEmblemFamilies, OwnEmblemIsUprightWithTwoHoles)
{
    const auto& glass = VexoEmblemTone::whiteGlass();
    expectAlphas(26, glass, {
        {30, 28, 0.46},                 // the tab, top left
        {70, 28, 0},                    // nothing at the top right
        {35, 73.5, 0.98},               // the left pane reaches down to 75
        {35, 76.5, 0},
        {65, 73.5, 0.75},               // the right pane too
        {50, 60, 0},                    // the gap between the panes
        {64, 48.1, 0.75 * 0.14},        // first line: erased at 0.86
        {62, 56.4, 0.75 * 0.195},       // second line: erased at 0.805
    });
    const int pixels = 256;
    const QImage flat = VexoEmblemRenderer::makeBitmap(VexoAppIdentity::vexoTresk, pixels, testFlatTone());
    EXPECT_TRUE(pixelNear(flat, canvasPixel(pixels, 64, 48.1), QColor(255, 159, 10), 2));
    // The light blue-grey at 0.7 over the pane's primary at 0.75.
    const double alpha = 0.7 + 0.75 * 0.3;
    auto channel = [&](double grey, double primary) {
        return static_cast<int>(std::lround((grey * 0.7 + primary * 0.75 * 0.3) / alpha));
    };
    EXPECT_TRUE(pixelNear(flat, canvasPixel(pixels, 62, 56.4),
                          QColor(channel(238, 41), channel(241, 98), channel(247, 255), static_cast<int>(std::lround(alpha * 255))),
                          3));
}

TEST(VexoEmblemFamilies, CurvesArcsRotationsAndClipsLandWhereTheyShould)
{
    const auto& glass = VexoEmblemTone::whiteGlass();
    // The pen curve of 44 bulges through (33.5, 53.5) only with its controls in the right order.
    expectAlphas(44, glass, {{33.5, 53.5, 0.98}});
    // 11's upper link passes (49.5, 42) on its way to the top node.
    expectAlphas(11, glass, {{49.5, 42, 0.46}});
    // 21's ring is drawn at 90 degrees (bottom) and open at -80 degrees, where no arrowhead lies.
    expectAlphas(21, glass, {{50, 74, 0.98},
                             {50 + 24 * std::cos(-80 * kDegree), 50 + 24 * std::sin(-80 * kDegree), 0}});
    // 16's progress arc runs clockwise from the top: over the right side of the dial, not the left.
    // Probed on the outer half of the dial's outline, outside its soft fill.
    expectAlphas(16, glass, {{74.2, 53, 0.98 + 0.46 * 0.02},
                             {25.8, 53, 0.46},
                             {50 + 24.2 * std::cos(-135 * kDegree), 53 + 24.2 * std::sin(-135 * kDegree), 0.46}});
    // 45's ruler runs from bottom left to top right.
    const double d = 25 * std::cos(45 * kDegree);
    expectAlphas(45, glass, {{50 + d, 50 - d, 0.98}, {50 - d, 50 + d, 0.98}, {50 - d, 50 - d, 0.46}});
    // 20's slot points up and to the right of the ball's centre.
    const double s = 8 * std::cos(45 * kDegree);
    // Below left of the centre the rod lies under the ball.
    expectAlphas(20, glass, {{67 + s, 33 - s, 0}, {67 - s, 33 + s, 0.98 + 0.98 * 0.02}, {67 + s, 33 + s, 0.98}});
    // 48's antenna ends at y 31.5; the set below is drawn whole.
    expectAlphas(48, glass, {{46.9, 30, 0.46}, {22, 50, 0.98}, {50, 78, 0.46}});
    // With an invisible primary only the antenna tint and the holes remain: nothing below the clip line.
    const auto clear = VexoEmblemTone::flatLight(QColor(0, 0, 0, 0), QColor(255, 159, 10));
    expectAlphas(48, clear, {{46.9, 30, 1}, {47.9, 32.4, 0}, {52.1, 32.4, 0}});
}

TEST(VexoEmblemFamilies, EraseStrengths)
{
    const auto& glass = VexoEmblemTone::whiteGlass();
    expectAlphas(77, glass, {{50, 28.5, 0.98 * 0.38}, {50, 71.5, 0.98 * 0.38}, {28.5, 50, 0.98 * 0.38},
                             {71.5, 50, 0.98 * 0.38}, {50 + 21.5 * std::cos(45 * kDegree), 50 + 21.5 * std::sin(45 * kDegree), 0.98}});
    expectAlphas(74, glass, {{50, 49, 0.98 * 0.5}});
    expectAlphas(36, glass, {{40, 66.8, 0.98 * 0.45 * 0.14}, {62, 66.8, 0.98 * 0.45}});

    const int pixels = 256;
    const QImage flat77 = VexoEmblemRenderer::makeBitmap(VexoAppIdentity::vexoBostrel, pixels, testFlatTone());
    EXPECT_TRUE(pixelNear(flat77, canvasPixel(pixels, 50, 28.5), QColor(255, 159, 10), 2));
}

TEST(VexoEmblemFamilies, HaloGapInGlassAndDirectContactInFlat)
{
    // 54: a 2-unit gap round the front screen in white glass; the lens is a hole with the accent dot in it.
    expectAlphas(54, VexoEmblemTone::whiteGlass(), {{50, 33, 0}, {69, 45, 0}, {50, 35, 0.98}, {40.5, 50, 0}, {45, 50, 0.72}});
    const int pixels = 256;
    const QImage flat = VexoEmblemRenderer::makeBitmap(VexoAppIdentity::vexoElvarin, pixels, testFlatTone());
    EXPECT_TRUE(pixelNear(flat, canvasPixel(pixels, 50, 33), QColor(41, 98, 255, 117), 2));
    EXPECT_TRUE(pixelNear(flat, canvasPixel(pixels, 69, 45), QColor(41, 98, 255, 117), 2));
    EXPECT_TRUE(pixelNear(flat, canvasPixel(pixels, 50, 35), QColor(41, 98, 255), 2));
    EXPECT_TRUE(pixelNear(flat, canvasPixel(pixels, 40.5, 50), QColor(238, 241, 247), 2));
}

TEST(VexoEmblemFamilies, FlatTintsOfTheCubeAndTheTelevision)
{
    const QColor grey(238, 241, 247);
    auto mix = [&](const QColor& c, double share) {
        auto m = [&](double a, double b) { return share * a + (1 - share) * b; };
        return QColor::fromRgbF(static_cast<float>(m(c.redF(), grey.redF())), static_cast<float>(m(c.greenF(), grey.greenF())),
                                static_cast<float>(m(c.blueF(), grey.blueF())));
    };
    const QColor fallbackCube = QColor::fromRgbF(0.17f, 0.21f, 0.54f);
    const QColor fallbackSet = QColor::fromRgbF(0.15f, 0.18f, 0.51f);
    const QColor dark(41, 98, 255);
    const struct {
        const char* label;
        QColor primary;
        QColor cubeA, cubeB, antenna, stand;
    } cases[] = {
        {"light primary", Qt::white, QColor(95, 134, 194), QColor(66, 98, 150), QColor(112, 144, 196), QColor(126, 156, 206)},
        {"light grey-blue primary", QColor(230, 235, 240), QColor(95, 134, 194), QColor(66, 98, 150), QColor(112, 144, 196),
         QColor(126, 156, 206)},
        {"unreadable primary", QColor(), mix(fallbackCube, 0.6), mix(fallbackCube, 0.42), mix(fallbackSet, 0.44),
         mix(fallbackSet, 0.56)},
        {"dark primary", dark, mix(dark, 0.6), mix(dark, 0.42), mix(dark, 0.44), mix(dark, 0.56)},
    };
    auto same = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 && std::abs(a.blue() - b.blue()) <= 1
               && a.alpha() == 255;
    };
    for (const auto& c : cases) {
        const auto cube = VexoEmblemShapes::cubeTints(c.primary);
        const auto set = VexoEmblemShapes::antennaAndStandTints(c.primary);
        EXPECT_TRUE(same(cube.first, c.cubeA)) << c.label << " " << cube.first.name().toStdString();
        EXPECT_TRUE(same(cube.second, c.cubeB)) << c.label;
        EXPECT_TRUE(same(set.first, c.antenna)) << c.label;
        EXPECT_TRUE(same(set.second, c.stand)) << c.label;
    }
    // In the drawing: the cube's upper left face in tint A, the stand in its tint.
    const int pixels = 256;
    const auto light = VexoEmblemTone::flatLight(Qt::white, QColor(255, 159, 10));
    const QImage cube = VexoEmblemRenderer::makeBitmap(VexoAppIdentity::vexoXorvel, pixels, light);
    EXPECT_TRUE(pixelNear(cube, canvasPixel(pixels, 29.5, 50), QColor(95, 134, 194), 2));
    const QImage set = VexoEmblemRenderer::makeBitmap(VexoAppIdentity::vexoYarrin, pixels, light);
    EXPECT_TRUE(pixelNear(set, canvasPixel(pixels, 50, 78.1), QColor(126, 156, 206), 2));
    // White glass keeps the glass paints.
    expectAlphas(47, VexoEmblemTone::whiteGlass(), {{29.5, 50, 0.46}});
}

// All emblems side by side at `side` pixels: one picture per mode.
QImage atlas(const VexoEmblemTone& tone, int side = 64)
{
    const int columns = 10;
    QImage sheet(columns * side, 9 * side, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    for (std::size_t index = 0; index < VexoAppIdentities::kCount; ++index) {
        const int i = static_cast<int>(index);
        painter.drawImage((i % columns) * side, (i / columns) * side,
                          VexoEmblemRenderer::makeBitmap(identityAt(index), side, tone));
    }
    return sheet;
}

TEST(VexoEmblemFamilies, Goldens)
{
    EXPECT_TRUE(vexo::test::matchesGolden(atlas(VexoEmblemTone::whiteGlass()), VEXO_GOLDEN_DIR, "emblems-white-glass-64",
                                          VEXO_TEST_OUTPUT_DIR));
    EXPECT_TRUE(vexo::test::matchesGolden(atlas(testFlatTone()), VEXO_GOLDEN_DIR, "emblems-flat-64", VEXO_TEST_OUTPUT_DIR));
    // The sizes of a tray or a titlebar (16) and of a toolbar or a list (32).
    std::vector<vexo::test::SheetCell> cells;
    for (int side : {16, 32}) {
        const QImage white = atlas(VexoEmblemTone::whiteGlass(), side);
        EXPECT_TRUE(vexo::test::matchesGolden(white, VEXO_GOLDEN_DIR, QString("emblems-white-glass-%1").arg(side),
                                              VEXO_TEST_OUTPUT_DIR));
        // White glass is meant for a dark ground: shown there, and twice as large, for a person to look at.
        QImage shown(white.size() * 2, QImage::Format_ARGB32_Premultiplied);
        shown.fill(VexoProductPalettes::groundStops(VexoProductPalette::deepViolet).middle);
        QPainter(&shown).drawImage(QRect(QPoint(), shown.size()), white);
        cells.push_back({shown, QString("white glass at %1 px, shown at 2x").arg(side)});
    }
    vexo::test::contactSheet(cells, 2, QColor(90, 92, 100), Qt::white, 400, 16)
        .save(QString(VEXO_TEST_OUTPUT_DIR) + "/emblems-small-sizes.png", "PNG");
}

TEST(VexoEmblemFamilies, NoEmblemIsCutAtTheBitmapEdge)
{
    const int pixels = 64;
    for (std::size_t index = 0; index < VexoAppIdentities::kCount; ++index) {
        const QImage bitmap = VexoEmblemRenderer::makeBitmap(identityAt(index), pixels);
        int edgeInk = 0;
        for (int i = 0; i < pixels; ++i) {
            for (const QPoint at : {QPoint(i, 0), QPoint(i, pixels - 1), QPoint(0, i), QPoint(pixels - 1, i)}) {
                edgeInk = std::max(edgeInk, qAlpha(bitmap.pixel(at)));
            }
        }
        // A faint antialiased edge may touch the border; a stroke cut flat there would be opaque.
        EXPECT_LT(edgeInk, 40) << "emblem " << index << " (" << VexoAppIdentities::rawValue(identityAt(index)) << ")";
    }
    // 69 keeps its drawing: its outer arc still reaches to within a few pixels of the top.
    const QImage tessel = VexoEmblemRenderer::makeBitmap(VexoAppIdentity::vexoTessel, pixels);
    int topInk = 0;
    for (int x = 0; x < pixels; ++x) {
        topInk = std::max(topInk, qAlpha(tessel.pixel(x, 2)));
    }
    EXPECT_GT(topInk, 100);
}

TEST(VexoEmblemShapes, RowsThatDoNotReadAreRefused)
{
    for (const char* row : {"RR(1, 2, 3 r4) primary", "oval(1, 2, 3, 4)", "stroke path M 1 2 L 3 4 primary",
                            "path M 1 2 L 3 4 Z glow", "RR(1, 2, 3, 4 r1) primary extra", "stroke arc c(1, 2) r3, 4..5 w1 mid",
                            "halo RR(1, 2, 3, 4 r1) (glass)"}) {
        EXPECT_THROW(VexoEmblemShapes::parse(row), VexoEmblemShapes::ParseError) << row;
    }
    const auto shapes = VexoEmblemShapes::parse(
        "stroke arc c(50, 53) r23, -90..35 deg w5.2 primary (glass) / accent (flat); "
        "path M 0 0 C 10 0 / 1 2 / 3 4 Z direct cutout 0.5 (glass) / accent (flat)");
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_DOUBLE_EQ(shapes[0].startDegrees, -90);
    EXPECT_DOUBLE_EQ(shapes[0].endDegrees, 35);
    EXPECT_DOUBLE_EQ(shapes[0].width, 5.2);
    EXPECT_EQ(shapes[0].flatPaint.kind, VexoEmblemShapes::PaintSpec::Kind::accent);
    EXPECT_EQ(shapes[1].glassPaint.kind, VexoEmblemShapes::PaintSpec::Kind::directCutout);
    // The curve's end point comes first in the row; Qt keeps it last.
    const QPainterPath& path = shapes[1].path.painterPath();
    ASSERT_GE(path.elementCount(), 4);
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(1, 2));
    EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(3, 4));
    EXPECT_EQ(QPointF(path.elementAt(3)), QPointF(10, 0));
}

} // namespace
