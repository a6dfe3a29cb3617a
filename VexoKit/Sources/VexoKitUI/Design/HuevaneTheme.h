// The colours of the kit's glass look: product palettes (a dark ground and a bright accent) and the tokens
// for translucent surfaces, borders, text and status.
#pragma once

#include <QColor>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoKit/Platform/Json.h"

// Declaration order is the order of allCases().
enum class VexoProductPalette : std::uint8_t {
    deepViolet, deepCrimson, deepAmber, deepEmerald, deepCobalt, deepIndigo, deepAbyss, deepCoral, deepCyan,
};

namespace VexoProductPalettes {

struct GroundStops {
    QColor topLeft;
    QColor middle;
    QColor bottomRight;
};

struct RgbStop {
    double r, g, b;
};

const std::vector<VexoProductPalette>& allCases();
std::string rawValue(VexoProductPalette palette);
// Exact raw value, letter case counting.
std::optional<VexoProductPalette> fromRawValue(std::string_view raw);
vexo::json::Value toJson(VexoProductPalette palette);
// Anything but the string of a raw value fails with vexo::json::TypeError.
VexoProductPalette fromJson(const vexo::json::Value& value);

GroundStops groundStops(VexoProductPalette palette);
QColor accentColor(VexoProductPalette palette);
// The ground stops as numbers, each n/255 to the nearest thousandth.
std::array<RgbStop, 3> rgbStops(VexoProductPalette palette);

} // namespace VexoProductPalettes

// Colour tokens, each made once and handed out unchanged afterwards.
namespace VexoGlassTokens {

const QColor& surface1();
const QColor& surface2();
const QColor& surface3();
const QColor& borderSubtle();
const QColor& borderStrong();
const QColor& textPrimary();
const QColor& textSecondary();
const QColor& textMuted();
const QColor& success();
const QColor& warning();
const QColor& danger();
const QColor& accentViolet();
const QColor& accentCyan();

} // namespace VexoGlassTokens

// 0xRRGGBB in sRGB with the given opacity; the top byte is ignored.
QColor vexoColorFromHex(std::uint32_t hex, double opacity = 1.0);
// `color` seen through `opacity`: its own alpha multiplied by it.
QColor vexoColorWithOpacity(QColor color, double opacity);
