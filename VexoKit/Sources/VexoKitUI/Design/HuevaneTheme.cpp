/*
 * Holds the product palettes in one constant table indexed by the enum's numeric value, and
 * derives every palette lookup from it: name, ground colours, accent and stored stops. JSON
 * reading and writing go through the names, so a palette is stored as its name rather than its
 * index. The glass tokens are colours built on first call and kept in function-local statics. The
 * two hex helpers at the end build every QColor made here from 0xRRGGBB.
 */
#include "VexoKitUI/Design/HuevaneTheme.h"

namespace VexoProductPalettes {

namespace {

// One palette: the ground colours from top-left to bottom-right, the accent, and the same ground
// colours as stored fractions.
struct PaletteRow {
    const char* rawValue;
    std::uint32_t topLeft, middle, bottomRight, accent;
    std::array<RgbStop, 3> rgbStops;
};

// rgbStops are kept as written (n/255 to the nearest thousandth), not computed at run time.
constexpr PaletteRow kPalettes[] = {
    {"deepViolet", 0x462A7D, 0x311F59, 0x1D133B, 0xA98BFF,
     {{{0.275, 0.165, 0.490}, {0.192, 0.122, 0.349}, {0.114, 0.075, 0.231}}}},
    {"deepCrimson", 0x7A2248, 0x4A1634, 0x240D1D, 0xFF6B9D,
     {{{0.478, 0.133, 0.282}, {0.290, 0.086, 0.204}, {0.141, 0.051, 0.114}}}},
    {"deepAmber", 0x783C1E, 0x4A2515, 0x24130C, 0xFFA95C,
     {{{0.471, 0.235, 0.118}, {0.290, 0.145, 0.082}, {0.141, 0.075, 0.047}}}},
    {"deepEmerald", 0x156256, 0x103F3D, 0x0B2124, 0x47E6C1,
     {{{0.082, 0.384, 0.337}, {0.063, 0.247, 0.239}, {0.043, 0.129, 0.141}}}},
    {"deepCobalt", 0x1D4E89, 0x16335E, 0x0D1C38, 0x5CC4FF,
     {{{0.114, 0.306, 0.537}, {0.086, 0.200, 0.369}, {0.051, 0.110, 0.220}}}},
    {"deepIndigo", 0x24347A, 0x182356, 0x0D1433, 0x7CA4FF,
     {{{0.141, 0.204, 0.478}, {0.094, 0.137, 0.337}, {0.051, 0.078, 0.200}}}},
    {"deepAbyss", 0x1F4A5C, 0x153445, 0x0C1F2B, 0x66D9EF,
     {{{0.122, 0.290, 0.361}, {0.082, 0.204, 0.271}, {0.047, 0.122, 0.169}}}},
    {"deepCoral", 0x6E1F63, 0x471645, 0x240B26, 0xF472D0,
     {{{0.431, 0.122, 0.388}, {0.278, 0.086, 0.271}, {0.141, 0.043, 0.149}}}},
    {"deepCyan", 0x0D5668, 0x0B3A4A, 0x07202B, 0x38E8FF,
     {{{0.051, 0.337, 0.408}, {0.043, 0.227, 0.290}, {0.027, 0.125, 0.169}}}},
};

// Indexes the table by the enum's value, so the table rows must stay in the enum's declaration
// order, and the caller must pass a declared enumerator.
const PaletteRow& row(VexoProductPalette palette) { return kPalettes[static_cast<std::size_t>(palette)]; }

} // namespace

const std::vector<VexoProductPalette>& allCases()
{
    // Built once from the table length, casting each index back to the enum, so a palette added to
    // both enum and table appears here with no other change.
    static const std::vector<VexoProductPalette> cases = [] {
        std::vector<VexoProductPalette> made;
        for (std::size_t i = 0; i < std::size(kPalettes); ++i) {
            made.push_back(static_cast<VexoProductPalette>(i));
        }
        return made;
    }();
    return cases;
}

// Returns a fresh copy of the name on each call.
std::string rawValue(VexoProductPalette palette) { return row(palette).rawValue; }

// A linear scan comparing whole strings, so "DeepViolet" or " deepViolet" finds nothing.
std::optional<VexoProductPalette> fromRawValue(std::string_view raw)
{
    for (std::size_t i = 0; i < std::size(kPalettes); ++i) {
        if (raw == kPalettes[i].rawValue) {
            return static_cast<VexoProductPalette>(i);
        }
    }
    return std::nullopt;
}

vexo::json::Value toJson(VexoProductPalette palette) { return rawValue(palette); }

VexoProductPalette fromJson(const vexo::json::Value& value)
{
    // A string that names no palette throws TypeError quoting it, for example palette: unknown
    // value "deepRuby".
    const std::string raw = vexo::json::asString(value, "palette");
    if (auto palette = fromRawValue(raw)) {
        return *palette;
    }
    throw vexo::json::TypeError("palette: unknown value \"" + raw + "\"");
}

GroundStops groundStops(VexoProductPalette palette)
{
    const auto& r = row(palette);
    // Each hex entry becomes a fully opaque colour through the default opacity of 1.
    return {vexoColorFromHex(r.topLeft), vexoColorFromHex(r.middle), vexoColorFromHex(r.bottomRight)};
}

QColor accentColor(VexoProductPalette palette) { return vexoColorFromHex(row(palette).accent); }

// Copied from the table as written, not computed from the hex values: 0x46 is 70, and 70/255 gives
// 0.275.
std::array<RgbStop, 3> rgbStops(VexoProductPalette palette) { return row(palette).rgbStops; }

} // namespace VexoProductPalettes

namespace VexoGlassTokens {

namespace {

// Surfaces, borders and text are all pure white and differ only in this opacity.
QColor whiteAt(double opacity) { return vexoColorFromHex(0xFFFFFF, opacity); }

} // namespace

// Each token is built on its first call, and the same object is returned afterwards, so callers
// may keep the reference.
const QColor& surface1() { static const QColor token = whiteAt(0.06); return token; }
const QColor& surface2() { static const QColor token = whiteAt(0.10); return token; }
const QColor& surface3() { static const QColor token = whiteAt(0.16); return token; }
const QColor& borderSubtle() { static const QColor token = whiteAt(0.14); return token; }
const QColor& borderStrong() { static const QColor token = whiteAt(0.28); return token; }
const QColor& textPrimary() { static const QColor token = whiteAt(0.96); return token; }
// Text under 18 px reads at 4.5:1 on every ground stop (muted also on the lightest card).
const QColor& textSecondary() { static const QColor token = whiteAt(0.86); return token; }
const QColor& textMuted() { static const QColor token = whiteAt(0.78); return token; }
// The status and accent tokens are opaque, through the default opacity of 1.
const QColor& success() { static const QColor token = vexoColorFromHex(0x3EE6A8); return token; }
const QColor& warning() { static const QColor token = vexoColorFromHex(0xFFB84D); return token; }
const QColor& danger() { static const QColor token = vexoColorFromHex(0xFF647C); return token; }
const QColor& accentViolet() { static const QColor token = vexoColorFromHex(0xA98BFF); return token; }
const QColor& accentCyan() { static const QColor token = vexoColorFromHex(0x38E8FF); return token; }

} // namespace VexoGlassTokens

QColor vexoColorFromHex(std::uint32_t hex, double opacity)
{
    // Bits 16 to 23, 8 to 15 and 0 to 7 become red, green and blue; 0x462A7D gives 70, 42, 125.
    QColor color(static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF), static_cast<int>(hex & 0xFF));
    // setAlphaF replaces the alpha, so the opacity here is absolute, unlike in
    // vexoColorWithOpacity.
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QColor vexoColorWithOpacity(QColor color, double opacity)
{
    // Multiplies the existing alpha: a colour at 0.5 seen through 0.4 ends at 0.2, so repeated
    // calls keep fading it.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}
