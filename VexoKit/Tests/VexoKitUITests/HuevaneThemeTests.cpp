/*
 * Pins the product palettes to literal expectations: nine cases in a fixed order, exact-spelling
 * lookup from raw strings, JSON round trips and rejection, numeric RGB stops derived from the
 * ground colours, hex colour construction, and white-with-alpha glass tokens. Changing a palette
 * or token means updating these numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"

namespace {

TEST(VexoProductPalette, RawValuesAndJson)
{
    const auto& cases = VexoProductPalettes::allCases();
    // ASSERT stops the test here, so front() and back() below are never read from a list of the
    // wrong size.
    ASSERT_EQ(cases.size(), 9u);
    EXPECT_EQ(cases.front(), VexoProductPalette::deepViolet);
    EXPECT_EQ(cases.back(), VexoProductPalette::deepCyan);
    EXPECT_EQ(VexoProductPalettes::fromRawValue("deepCyan"), VexoProductPalette::deepCyan);
    // Lookup is exact: changes in case, an empty string or a leading space all give an empty
    // optional.
    for (const char* wrong : {"DeepCyan", "deepcyan", "", " deepCyan"}) {
        EXPECT_FALSE(VexoProductPalettes::fromRawValue(wrong).has_value()) << wrong;
    }
    for (auto palette : cases) {
        EXPECT_EQ(VexoProductPalettes::fromJson(VexoProductPalettes::toJson(palette)), palette);
    }
    // Both an unknown name and a non-string JSON value throw TypeError.
    EXPECT_THROW(VexoProductPalettes::fromJson(vexo::json::Value("deepGold")), vexo::json::TypeError);
    EXPECT_THROW(VexoProductPalettes::fromJson(vexo::json::Value(4)), vexo::json::TypeError);
}

TEST(VexoProductPalette, RgbStopsAreTheGroundStopsToTheThousandth)
{
    for (auto palette : VexoProductPalettes::allCases()) {
        const auto stops = VexoProductPalettes::groundStops(palette);
        const auto numbers = VexoProductPalettes::rgbStops(palette);
        const QColor colors[] = {stops.topLeft, stops.middle, stops.bottomRight};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(colors[i].alpha(), 255);
            // Each channel is scaled to 0–1 and rounded to the thousandth. For example, 128 gives
            // 128/255 = 0.50196, times 1000 is 501.96, which rounds to 502, so 0.502.
            EXPECT_DOUBLE_EQ(numbers[static_cast<std::size_t>(i)].r, std::round(colors[i].red() / 255.0 * 1000) / 1000);
            EXPECT_DOUBLE_EQ(numbers[static_cast<std::size_t>(i)].g, std::round(colors[i].green() / 255.0 * 1000) / 1000);
            EXPECT_DOUBLE_EQ(numbers[static_cast<std::size_t>(i)].b, std::round(colors[i].blue() / 255.0 * 1000) / 1000);
        }
    }
    // One literal triple is pinned so the stops are not checked only against a formula shared with
    // the code.
    const auto violet = VexoProductPalettes::rgbStops(VexoProductPalette::deepViolet);
    EXPECT_DOUBLE_EQ(violet[0].r, 0.275);
    EXPECT_DOUBLE_EQ(violet[0].g, 0.165);
    EXPECT_DOUBLE_EQ(violet[0].b, 0.490);
}

TEST(VexoProductPalette, HexColoursAndTokens)
{
    EXPECT_EQ(vexoColorFromHex(0x5CC4FF, 1), VexoProductPalettes::accentColor(VexoProductPalette::deepCobalt));
    const QColor halfBlack = vexoColorFromHex(0, 0.5);
    // Masking with 0xFFFFFF keeps the colour channels and drops alpha.
    EXPECT_EQ(halfBlack.rgb() & 0xFFFFFF, 0u);
    EXPECT_NEAR(halfBlack.alphaF(), 0.5, 1e-4);
    // The top byte of the hex value is ignored: 0xAB5CC4FF and 0x005CC4FF give the same colour.
    EXPECT_EQ(vexoColorFromHex(0xAB5CC4FF), vexoColorFromHex(0x005CC4FF));
    EXPECT_EQ(VexoGlassTokens::accentViolet(), VexoProductPalettes::accentColor(VexoProductPalette::deepViolet));
    EXPECT_EQ(VexoGlassTokens::accentCyan(), VexoProductPalettes::accentColor(VexoProductPalette::deepCyan));
    // The token returns the same object on every call, which is why the table below can hold
    // references.
    EXPECT_EQ(&VexoGlassTokens::surface1(), &VexoGlassTokens::surface1());
    const struct {
        const QColor& token;
        double opacity;
    } whites[] = {
        {VexoGlassTokens::surface1(), 0.06},     {VexoGlassTokens::surface2(), 0.10},
        {VexoGlassTokens::surface3(), 0.16},     {VexoGlassTokens::borderSubtle(), 0.14},
        {VexoGlassTokens::borderStrong(), 0.28}, {VexoGlassTokens::textPrimary(), 0.96},
        {VexoGlassTokens::textSecondary(), 0.86}, {VexoGlassTokens::textMuted(), 0.78},
    };
    // Each of the eight tokens must be pure white, with an alpha within 1e-4 of its listed
    // opacity.
    for (const auto& white : whites) {
        EXPECT_EQ(white.token.rgb() & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_NEAR(white.token.alphaF(), white.opacity, 1e-4);
    }
}

} // namespace
