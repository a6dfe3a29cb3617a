#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include "EmblemTestSupport.h"
#include "TestSupport/Gui/ImageChecks.h"
#include "VexoKitUI/Design/Emblems/VexoAppEmblem.h"

namespace {

using vexo::test::alphaNear;
using vexo::test::canvasPixel;
using vexo::test::pixelNear;

TEST(VexoEmblemRenderer, PixelSizesAndKeys)
{
    const struct {
        double pointSize, scale;
        int pixels;
    } cases[] = {
        {16, 2, 32},
        {4, 1, 16},         // point floor 10, pixel floor 16
        {20, 0.5, 20},      // scale floor 1
        {20, 5, 60},        // scale ceiling 3
        {10.5, 3, 32},      // 31.5 rounds away from zero
        {12.25, 2, 25},     // 24.5 rounds up
        {std::nan(""), 2, 20},
        {INFINITY, 2, 20},  // a point size that is not finite counts as 10
        {20, std::nan(""), 60},
        {1e9, 3, VexoEmblemRenderer::kMaxPixelSize},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VexoEmblemRenderer::pixelSizeFor(c.pointSize, c.scale), c.pixels) << c.pointSize << " @" << c.scale;
    }
    EXPECT_EQ(VexoEmblemRenderer::cacheKey(VexoAppIdentity::vexoTresk, 32, true), "vexotresk_32_tpl");
    EXPECT_EQ(VexoEmblemRenderer::cacheKey(VexoAppIdentity::vexoGantrel, 64, false), "vexogantrel_64_glass");
}

TEST(VexoEmblemRenderer, ImagesComeFromTheCacheByPixelSize)
{
    const auto statusItem = VexoEmblemRenderer::image(VexoAppIdentity::vexoTresk, 16, 2, true);
    EXPECT_EQ(statusItem.image.size(), QSize(32, 32));
    EXPECT_DOUBLE_EQ(statusItem.pointSize(), 16);
    EXPECT_TRUE(statusItem.isTemplate);
    EXPECT_TRUE(statusItem.icon().isMask());

    const auto small = VexoEmblemRenderer::image(VexoAppIdentity::vexoKandrel, 4, 1, false);
    EXPECT_EQ(small.image.size(), QSize(16, 16));
    EXPECT_DOUBLE_EQ(small.pointSize(), 10);
    EXPECT_FALSE(small.icon().isMask());

    // The key holds pixels: a 40-pixel entry made at 20 points serves a request for 40 points at scale 1.
    const auto first = VexoEmblemRenderer::image(VexoAppIdentity::vexoKandrel, 20, 2, false);
    const auto second = VexoEmblemRenderer::image(VexoAppIdentity::vexoKandrel, 40, 1, false);
    EXPECT_EQ(first.image.cacheKey(), second.image.cacheKey());
    EXPECT_DOUBLE_EQ(second.pointSize(), 20);

    // Template and plain requests are two entries with the same pixels.
    const auto plain = VexoEmblemRenderer::image(VexoAppIdentity::vexoKandrel, 20, 2, false);
    const auto mask = VexoEmblemRenderer::image(VexoAppIdentity::vexoKandrel, 20, 2, true);
    EXPECT_NE(plain.image.cacheKey(), mask.image.cacheKey());
    EXPECT_TRUE(mask.isTemplate);
    EXPECT_FALSE(plain.isTemplate);
    EXPECT_EQ(plain.image, mask.image);
}

TEST(VexoEmblemRenderer, PngData)
{
    const auto png = VexoEmblemRenderer::pngData(VexoAppIdentity::vexoKandrel, 64);
    ASSERT_TRUE(png.has_value());
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(*png, "PNG"));
    EXPECT_EQ(decoded.size(), QSize(64, 64));
    EXPECT_TRUE(decoded.hasAlphaChannel());
    for (int pixels : {0, -3, VexoEmblemRenderer::kMaxPixelSize + 1}) {
        EXPECT_FALSE(VexoEmblemRenderer::pngData(VexoAppIdentity::vexoKandrel, pixels).has_value()) << pixels;
    }
}

TEST(VexoEmblemRenderer, OwnDrawingIsUprightWhiteAndInPlace)
{
    const int pixels = 256;
    const QImage glass = VexoEmblemRenderer::makeBitmap(VexoAppIdentity::vexoKandrel, pixels);
    ASSERT_EQ(glass.format(), QImage::Format_ARGB32_Premultiplied);
    // Every drawn pixel is white; overlaps (the triangle and dot over the screen's fill) stay under 0.99.
    int drawn = 0;
    for (int y = 0; y < pixels; ++y) {
        for (int x = 0; x < pixels; ++x) {
            const QRgb p = glass.pixel(x, y);
            if (qAlpha(p) == 0) {
                continue;
            }
            ++drawn;
            ASSERT_LE(std::abs(qRed(p) - qAlpha(p)), 1) << x << "," << y;
            ASSERT_EQ(qRed(p), qGreen(p));
            ASSERT_EQ(qRed(p), qBlue(p));
            ASSERT_LE(qAlpha(p), 252);
        }
    }
    EXPECT_GT(drawn, pixels * pixels / 5);

    const struct {
        double x, y, alpha;
    } probes[] = {
        {49, 44.5, 0.98 + 0.16 * 0.02}, // triangle over the screen's fill
        {57.5, 44.5, 0.98 + 0.16 * 0.02}, // near its apex, which points right
        {46, 56, 0.16},                 // below the triangle: screen fill only
        {31, 33.5, 0.72 + 0.16 * 0.28}, // accent dot at the top left
        {31, 58, 0.16},                 // not mirrored to the bottom left
        {50, 72.3, 0.82},               // the stand below the screen
        {50, 67, 0},
        {50, 25, 0.98},                 // the screen's border on top
    };
    for (const auto& probe : probes) {
        EXPECT_TRUE(alphaNear(glass, canvasPixel(pixels, probe.x, probe.y), probe.alpha, 0.01))
            << probe.x << ", " << probe.y;
    }

    const QImage flat = VexoEmblemRenderer::makeBitmap(VexoAppIdentity::vexoKandrel, pixels, vexo::test::testFlatTone());
    EXPECT_TRUE(pixelNear(flat, canvasPixel(pixels, 31, 33.5), QColor(255, 159, 10), 1));
    EXPECT_TRUE(pixelNear(flat, canvasPixel(pixels, 52, 44.5), QColor(41, 98, 255), 1));
}

TEST(VexoEmblemRenderer, Golden)
{
    EXPECT_TRUE(vexo::test::matchesGolden(VexoEmblemRenderer::makeBitmap(VexoAppIdentity::vexoKandrel, 64),
                                          VEXO_GOLDEN_DIR, "emblem-vexokandrel-64", VEXO_TEST_OUTPUT_DIR));
}

TEST(VexoAppEmblem, ShowsTheImageScaledAndTintsATemplate)
{
    VexoAppEmblem plain(VexoAppIdentity::vexoKandrel, 32, false);
    EXPECT_EQ(plain.size(), QSize(32, 32));
    const QImage shown = vexo::test::renderWidget(plain);
    const QImage expected = VexoEmblemRenderer::makeBitmap(VexoAppIdentity::vexoKandrel, 64)
                                .scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The dot at the top left, drawn from the 64-pixel bitmap.
    const QPoint dot = canvasPixel(32, 31, 33.5);
    EXPECT_TRUE(pixelNear(shown, dot, vexo::test::pixelAt(expected, dot), 12));

    VexoAppEmblem tinted(VexoAppIdentity::vexoKandrel, 32, true);
    QPalette palette = tinted.palette();
    palette.setColor(QPalette::WindowText, QColor(200, 30, 30));
    tinted.setPalette(palette);
    const QImage mask = vexo::test::renderWidget(tinted);
    const QPoint stand = canvasPixel(32, 50, 72.3);
    EXPECT_TRUE(pixelNear(mask, stand, QColor(200, 30, 30, 209), 12));
    EXPECT_EQ(vexo::test::pixelAt(mask, QPoint(0, 0)).alpha(), 0);
}

} // namespace
