#include "VexoKitUI/Design/Emblems/VexoEmblemArtworkMedia.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "VexoKitUI/Design/Emblems/VexoEmblemShapes.h"

namespace VexoEmblemArtworkMedia {

namespace {

constexpr std::size_t kFirst = 31;
constexpr std::size_t kLast = 48;
[[maybe_unused]] constexpr double kDegree = std::numbers::pi / 180;

// Six blade edges, each from the inner circle at a = 60k degrees to the outer one 48 degrees further on.
std::string apertureRow()
{
    std::string row = "oval(24, 24, 52, 52) primary; ";
    for (int k = 0; k < 6; ++k) {
        const double a = 60.0 * k * kDegree;
        const double b = a + 48 * kDegree;
        row += fmt::format("stroke path M {} {} L {} {} w2.6 cutout(1); ", 50 + 10.5 * std::cos(a),
                           50 + 10.5 * std::sin(a), 50 + 25.5 * std::cos(b), 50 + 25.5 * std::sin(b));
    }
    return row + "oval(39.5, 39.5, 21, 21) cutout(1); oval(43.5, 43.5, 13, 13) accent";
}

// Three tiles, then a ruler turned by -45 degrees round the centre with five evenly spaced ticks.
std::string rulerRow()
{
    std::string row = "RR(23, 23, 24, 24 r5.5) mid; RR(53, 53, 24, 24 r5.5) mid; RR(53, 23, 24, 24 r5.5) accent; "
                      "save; translate(50, 50); rotate(-45); "
                      "RR(-34, -9.5, 68, 19 r5.8) cutout(1); RR(-32, -7.5, 64, 15 r4.5) primary; ";
    for (double x : {-21.2, -11.2, -1.2, 8.8, 18.8}) {
        row += fmt::format("RR({}, -7.5, 2.4, 5.5 r1) cutout(0.88); ", x);
    }
    return row + "restore";
}

// One row per identity from kFirst on, shapes in drawing order (notation in VexoEmblemShapes.h).
std::vector<std::string> rowTexts()
{
    return {
        // 31 vexoHelvin: picture with two mountains and a sun
        "RR(22, 25, 56, 50 r9) primary; "
        "path M 28 69 L 44 46 L 57 69 Z cutout(0.88); "
        "path M 47 69 L 60 52 L 72 69 Z cutout(0.54); "
        "oval(57.2, 32.2, 11.6, 11.6) onPrimaryAccent",
        // 32 vexoIsmer: four corner brackets round a lens
        "stroke path M 24 37 L 24 24 L 37 24 w4.6 primary; "
        "stroke path M 63 24 L 76 24 L 76 37 w4.6 primary; "
        "stroke path M 76 63 L 76 76 L 63 76 w4.6 primary; "
        "stroke path M 37 76 L 24 76 L 24 63 w4.6 primary; "
        "oval(36, 36, 28, 28) mid; "
        "oval(42.5, 42.5, 15, 15) primary (glass) / accent (flat)",
        // 33 vexoJorvel: camera aperture with six blades
        apertureRow(),
        // 34 is drawn by the renderer itself
        "",
        // 35 vexoLathem: editing timeline: two rows of clips, a strip below and a playhead
        "RR(21, 31, 21, 11 r3.4) primary; "
        "RR(50, 31, 29, 11 r3.4) primaryAlpha(0.38); "
        "RR(21, 46.5, 21, 11 r3.4) primaryAlpha(0.32); "
        "RR(50, 46.5, 29, 11 r3.4) primary; "
        "RR(28, 62, 44, 8 r3) primaryAlpha(0.24); "
        "RR(44.5, 26.5, 3, 48 r1.5) primary (glass) / accent (flat); "
        "path M 40.6 22.5 L 51.4 22.5 L 46 29.8 Z primary (glass) / accent (flat)",
        // 36 vexoMonvel: player screen with a play triangle and a progress bar
        "RR(21, 26, 58, 48 r9) primary; "
        "path M 43 38 L 62 48.5 L 43 59 Z cutout(1); "
        "RR(29, 65, 42, 3.6 r1.8) cutout(0.45); "
        "RR(29, 65, 22, 3.6 r1.8) onPrimaryAccent",
        // 37 vexoNestrin: two curved arrows round a diamond
        "stroke arc c(50, 50) r24, -145..-20 deg w5 primary; "
        "path M 74 34 L 73 47 L 62 41 Z primary; "
        "stroke arc c(50, 50) r24, 35..160 deg w5 mid; "
        "path M 26 66 L 27 53 L 38 59 Z mid; "
        "path M 50 40.5 L 59.5 50 L 50 59.5 L 40.5 50 Z accent",
        // 38 vexoOrmel: document with a folded corner and three text lines
        "foldedSheet; "
        "RR(35, 47.5, 22, 4.2 r2.1) cutout(0.55); "
        "RR(35, 56, 30, 4.2 r2.1) cutout(0.55); "
        "RR(35, 64.5, 17, 4.2 r2.1) cutout(0.55)",
        // 39 vexoPellin: open book with lines on the left page and a bookmark on the right
        "RR(22, 27, 26, 46 r6) primary; "
        "RR(52, 27, 26, 46 r6) mid; "
        "RR(28, 40, 14, 3.6 r1.8) cutout(0.7); "
        "RR(28, 49, 14, 3.6 r1.8) cutout(0.55); "
        "RR(28, 58, 10, 3.6 r1.8) cutout(0.55); "
        "path M 59 27 L 69 27 L 69 48 L 64 43.5 L 59 48 Z primary (glass) / accent (flat)",
        // 40 vexoQuistel: three mixer faders with knobs
        "RR(29.8, 25, 4.4, 50 r2.2) primaryAlpha(0.24); "
        "RR(47.8, 25, 4.4, 50 r2.2) primaryAlpha(0.24); "
        "RR(65.8, 25, 4.4, 50 r2.2) primaryAlpha(0.24); "
        "RR(29.8, 42, 4.4, 33 r2.2) accent; "
        "RR(47.8, 57, 4.4, 18 r2.2) primaryAlpha(0.8); "
        "RR(65.8, 36, 4.4, 39 r2.2) accent; "
        "RR(25, 37.5, 14, 7.4 r2.6) primary; "
        "RR(43, 53.5, 14, 7.4 r2.6) primary; "
        "RR(61, 32, 14, 7.4 r2.6) primary",
        // 41 vexoRandel: two beamed music notes
        "RR(37, 29, 5.5, 38 r2.75) primary; "
        "RR(65, 24, 5.5, 37 r2.75) primary; "
        "path M 37 29 L 70.5 22 L 70.5 31 L 37 38 Z accent; "
        "oval(24.7, 58.2, 17.6, 17.6) primary; "
        "oval(52.7, 52.2, 17.6, 17.6) primary",
        // 42 vexoSelvar: microphone in a holder arc with two level bars
        "RR(41.5, 23, 17, 30 r8.5) primary; "
        "stroke arc c(50, 46) r15, 10..170 deg w4.2 mid; "
        "stroke path M 50 61 L 50 72 w4.2 primary; "
        "stroke path M 40 73 L 60 73 w4.4 primary; "
        "RR(23, 37, 4.8, 18 r2.4) accent; "
        "RR(72.2, 37, 4.8, 18 r2.4) accent",
        // 43 vexoTorvin: seven waveform bars and a playhead
        "RR(21.4, 41, 5.2, 18 r2.6) mid; "
        "RR(29.9, 34, 5.2, 32 r2.6) primary; "
        "RR(38.4, 27, 5.2, 46 r2.6) primary; "
        "RR(46.9, 31, 5.2, 38 r2.6) mid; "
        "RR(55.4, 25, 5.2, 50 r2.6) primary; "
        "RR(63.9, 36, 5.2, 28 r2.6) mid; "
        "RR(72.4, 42, 5.2, 16 r2.6) mid; "
        "RR(48.1, 21, 2.8, 58 r1.4) primary (glass) / accent (flat)",
        // 44 vexoUlmar: pen curve between two anchor squares, with handle dots and a guide line
        "stroke path M 29 32 L 71 68 w2.6 mid; "
        "stroke path M 26 71 C 74 29 / 26 32 / 74 68 w4.8 primary; "
        "oval(23.8, 26.8, 10.4, 10.4) accent; "
        "oval(65.8, 62.8, 10.4, 10.4) accent; "
        "RR(21, 66, 10.5, 10.5 r2.6) primary; "
        "RR(68.5, 23.5, 10.5, 10.5 r2.6) primary",
        // 45 vexoVarnel: three tiles and a ruler laid at -45 degrees
        rulerRow(),
        // 46 vexoWistrel: photo camera with a lens and a flash dot
        "RR(37, 25, 26, 10 r4) mid; "
        "RR(21, 32, 58, 41 r9) primary; "
        "oval(36.5, 39, 27, 27) cutout(1); "
        "oval(41.2, 43.7, 17.6, 17.6) primary; "
        "oval(45.6, 48.1, 8.8, 8.8) onPrimaryAccent; "
        "oval(66.2, 37.2, 5.6, 5.6) onPrimaryAccent",
        // 47 vexoXorvel: isometric cube built from shaded faces
        "path M 24.8853 35.5 L 40.9587 26.22 L 50 31.44 L 33.9266 40.72 Z mid (glass) / cubeTintA (flat); "
        "path M 40.9587 26.22 L 50 31.44 L 45.3956 34.0983 Z primaryAlpha(0.28) (glass) / cubeTintB (flat); "
        "path M 24.8853 35.5 L 33.9266 40.72 L 33.9266 59.28 L 24.8853 64.5 Z mid (glass) / cubeTintA (flat); "
        "path M 24.8853 64.5 L 33.9266 59.28 L 50 79 Z mid (glass) / cubeTintA (flat); "
        "path M 33.9266 59.28 L 50 68.56 L 50 79 Z primaryAlpha(0.28) (glass) / cubeTintB (flat); "
        "path M 40.9587 44.78 L 50 50 L 50 60.44 L 40.9587 55.22 Z accent; "
        "path M 50 21 L 75.1147 35.5 L 50 50 L 40.9587 44.78 L 57.0321 35.5 L 40.9587 26.22 Z primary; "
        "path M 50 50 L 75.1147 35.5 L 75.1147 45.94 L 59.0413 55.22 Z mid (glass) / cubeTintA (flat); "
        "path M 75.1147 45.94 L 66.0734 59.28 L 66.0734 51.16 Z primaryAlpha(0.28) (glass) / cubeTintB (flat); "
        "path M 75.1147 45.94 L 75.1147 64.5 L 66.0734 59.28 Z mid (glass) / cubeTintA (flat); "
        "path M 50 50 L 59.0413 55.22 L 59.0413 63.34 L 66.0734 59.28 L 75.1147 64.5 L 50 79 Z primary",
        // 48 vexoYarrin: television with antenna, play triangle, knob and speaker slots on a stand
        "save; "
        "clip(0, 0, 100, 31.5); "
        "stroke path M 41 21.8 L 48.2 31.8 w3.2 mid (glass) / antennaTint (flat); "
        "stroke path M 59 21.8 L 51.8 31.8 w3.2 mid (glass) / antennaTint (flat); "
        "restore; "
        "RR(19.5, 31.5, 61, 40.5 r7) primary; "
        "RR(24.8, 36.8, 40.5, 29.9 r4.2) cutout(1); "
        "path M 40.2 44.2 L 53.2 51.75 L 40.2 59.3 Z primary; "
        "RR(69.2, 38.2, 6.2, 6.2 r3.1) onPrimaryAccent; "
        "RR(69.2, 50, 6.2, 2.5 r1.25) cutout(0.55); "
        "RR(69.2, 55.5, 6.2, 2.5 r1.25) cutout(0.55); "
        "RR(69.2, 61, 6.2, 2.5 r1.25) cutout(0.55); "
        "RR(35.5, 76.2, 29, 3.8 r1.9) mid (glass) / standTint (flat)",
    };
}

const std::vector<std::vector<VexoEmblemShapes::ShapeRecord>>& rows()
{
    static const auto parsed = VexoEmblemShapes::parseRows(rowTexts());
    return parsed;
}

} // namespace

bool draw(VexoAppIdentity identity, VexoEmblemCanvas& canvas, const VexoEmblemTone& tone)
{
    const std::size_t index = VexoAppIdentities::index(identity);
    return index >= kFirst && index <= kLast && VexoEmblemShapes::drawRow(rows(), index - kFirst, canvas, tone);
}

} // namespace VexoEmblemArtworkMedia
