#include "VexoKitUI/Design/Emblems/VexoEmblemArtworkSystemNet.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "VexoKitUI/Design/Emblems/VexoEmblemShapes.h"

namespace VexoEmblemArtworkSystemNet {

namespace {

constexpr std::size_t kFirst = 49;
constexpr std::size_t kLast = 81;
[[maybe_unused]] constexpr double kDegree = std::numbers::pi / 180;

// Twelve pins: for each of x = 38, 50, 62 one on every side, then the chip.
std::string memoryChipRow()
{
    std::string row;
    for (int x : {38, 50, 62}) {
        row += fmt::format("stroke path M {0} 22 L {0} 30 w3.8 mid; stroke path M {0} 70 L {0} 78 w3.8 mid; "
                           "stroke path M 22 {0} L 30 {0} w3.8 mid; stroke path M 70 {0} L 78 {0} w3.8 mid; ",
                           x);
    }
    return row + "RR(30, 30, 40, 40 r8) primary; RR(40.5, 40.5, 19, 19 r4.5) onPrimaryAccent";
}

// One row per identity from kFirst on, shapes in drawing order (notation in VexoEmblemShapes.h).
std::vector<std::string> rowTexts()
{
    return {
        // 49 vexoZelmin: open two-colour ring round a diamond with a hollow centre
        "stroke arc c(50, 50) r24, 45..280 deg w5.5 primary; "
        "stroke arc c(50, 50) r24, -50..20 deg w5.5 accent; "
        "path M 50 39 L 61 50 L 50 61 L 39 50 Z primary; "
        "path M 50 45.2 L 54.8 50 L 50 54.8 L 45.2 50 Z cutout(1)",
        // 50 vexoAskerel: memory chip with twelve pins
        memoryChipRow(),
        // 51 vexoBrivel: heartbeat trace across a ring
        "oval(24.5, 24.5, 51, 51) soft; "
        "outline oval(24.5, 24.5, 51, 51) w4.2 primary; "
        "stroke path M 27 52 L 37 52 L 43 36 L 51 63 L 57 45 L 62 52 L 73 52 w4 primary; "
        "oval(39.8, 32.8, 6.4, 6.4) accent",
        // 52 vexoCarnith: octagon with an X cut through it
        "path M 39 23 L 61 23 L 77 39 L 77 61 L 61 77 L 39 77 L 23 61 L 23 39 Z primary; "
        "stroke path M 40 40 L 60 60 w5.8 cutout(1); "
        "stroke path M 60 40 L 40 60 w5.8 cutout(1)",
        // 53 vexoDravel: battery with a lightning bolt
        "RR(21, 33, 52, 34 r8) soft; "
        "stroke RR(21, 33, 52, 34 r8) w3.8 primary; "
        "RR(75, 43, 4.8, 14 r2.4) primary; "
        "path M 50 36.5 L 39.5 51.5 L 47.5 51.5 L 44.5 63.5 L 56.5 48.5 L 48.5 48.5 Z primary (glass) / accent (flat)",
        // 54 vexoElvarin: front screen with a lens dot before a rear screen, on a foot
        "RR(32, 23, 45, 31 r6.5) mid; "
        "halo RR(20, 32, 50, 36 r8) (glass only); "
        "RR(22, 34, 46, 32 r7) primary; "
        "oval(36.8, 41.8, 16.4, 16.4) cutout(1); "
        "oval(40.8, 45.8, 8.4, 8.4) accent; "
        "RR(36, 71, 18, 4.4 r2.2) primaryAlpha(0.8)",
        // 55 vexoFolmer: mouse with two wireless waves
        "RR(31, 23, 32, 52 r16) primary; "
        "RR(44.5, 31, 5, 12 r2.5) onPrimaryAccent; "
        "stroke path M 31 45 L 63 45 w2.2 cutout(0.5); "
        "stroke arc c(64, 49) r9, -42..42 deg w3.4 accent; "
        "stroke arc c(64, 49) r15, -42..42 deg w3.4 mid",
        // 56 vexoGantrel: 2 by 2 grid of rounded tiles, two with a cut mark
        "RR(23, 23, 24.5, 24.5 r6.5) primary; "
        "RR(28, 28, 14.5, 3.2 r1.6) cutout(0.55); "
        "RR(52.5, 23, 24.5, 24.5 r6.5) primaryAlpha(0.36); "
        "RR(23, 52.5, 24.5, 24.5 r6.5) primaryAlpha(0.36); "
        "RR(52.5, 52.5, 24.5, 24.5 r6.5) accentAlpha(0.95); "
        "oval(60.75, 60.75, 8, 8) cutout(0.65)",
        // 57 vexoHarnel: screen with two opposite arrows
        "displayFrame; "
        "stroke path M 34 39.5 L 61 39.5 w3.4 primary; "
        "stroke path M 55.5 34.2 L 61.5 39.5 L 55.5 44.8 w3.4 primary; "
        "stroke path M 66 50 L 39 50 w3.4 accent; "
        "stroke path M 44.5 44.7 L 38.5 50 L 44.5 55.3 w3.4 accent",
        // 58 vexoIvrel: device sending two signal arcs to a receiver bar
        "RR(23, 26, 24, 48 r6.5) primary; "
        "RR(31, 31, 8, 2.6 r1.3) cutout(0.75); "
        "stroke arc c(52, 50) r7.5, -45..45 deg w3.6 accent; "
        "stroke arc c(52, 50) r13.5, -45..45 deg w3.6 accent; "
        "RR(70, 29, 8, 42 r4) mid",
        // 59 vexoJestrin: corner dot radiating three quarter arcs
        "stroke arc c(28, 72) r44, -86..-4 deg w5 mid; "
        "stroke arc c(28, 72) r30, -86..-4 deg w5.2 primary; "
        "stroke arc c(28, 72) r16.5, -86..-4 deg w5.2 accent; "
        "oval(21.5, 65.5, 13, 13) primary",
        // 60 vexoKelvar: antenna mast with waves to both sides
        "stroke arc c(50, 40) r13, -42..42 deg w3.8 accent; "
        "stroke arc c(50, 40) r22, -42..42 deg w3.8 mid; "
        "stroke arc c(50, 40) r13, 138..222 deg w3.8 accent; "
        "stroke arc c(50, 40) r22, 138..222 deg w3.8 mid; "
        "oval(44.2, 34.2, 11.6, 11.6) primary (glass) / accent (flat); "
        "stroke path M 50 46 L 50 75 w5 primary; "
        "stroke path M 37 75 L 63 75 w5 primary",
        // 61 vexoLormin: split shield with three joined nodes
        "splitShield; "
        "stroke path M 38 49 L 62 49 w3.4 cutout(1); "
        "oval(33.5, 44.5, 9, 9) cutout(1); "
        "oval(57.5, 44.5, 9, 9) cutout(1); "
        "oval(42.6, 41.6, 14.8, 14.8) cutout(1); "
        "oval(45.2, 44.2, 9.6, 9.6) accent",
        // 62 vexoMaskel: globe with a diamond badge
        "oval(24.5, 25.5, 45, 45) soft; "
        "outline oval(24.5, 25.5, 45, 45) w3.8 primary; "
        "stroke path M 25 48 L 69 48 w2.8 primary; "
        "outline oval(36, 25.5, 22, 45) w2.8 primary; "
        "halo M 66 51.5 L 79.5 65 L 66 78.5 L 52.5 65 Z (glass only); "
        "path M 66 53.5 L 77.5 65 L 66 76.5 L 54.5 65 Z accent; "
        "oval(62.2, 61.2, 7.6, 7.6) cutout(1)",
        // 63 vexoNivrel: shield with two concentric rings and a dot
        "shield outline primary; "
        "outline oval(35.5, 33.5, 29, 29) w3 cutout(0.7); "
        "outline oval(41.5, 39.5, 17, 17) w3 cutout(0.9); "
        "oval(46.2, 44.2, 7.6, 7.6) onPrimaryAccent",
        // 64 vexoOskarel: down arrow into a tray
        "stroke path M 41 27 L 50 35 L 59 27 w4.4 accent; "
        "stroke path M 50 34 L 50 59 w5.5 primary; "
        "stroke path M 37 49 L 50 61.5 L 63 49 w5.5 primary; "
        "RR(25, 69, 50, 6.2 r3.1) mid",
        // 65 vexoPrestel: ring with a down arrow and an up arrow
        "oval(24, 24, 52, 52) soft; "
        "outline oval(24, 24, 52, 52) w4 primary; "
        "stroke path M 41 35 L 41 61 w4.4 primary; "
        "stroke path M 34.5 55 L 41 62 L 47.5 55 w4.4 primary; "
        "stroke path M 59 65 L 59 39 w4.4 accent; "
        "stroke path M 52.5 45 L 59 38 L 65.5 45 w4.4 accent",
        // 66 vexoQuenrel: paper plane with two speed bars
        "path M 22 46 L 76 24 L 47 53 Z primary; "
        "path M 47 53 L 76 24 L 56 76 Z mid; "
        "stroke path M 47 53 L 74 26 w2.2 cutout(1); "
        "RR(24, 63, 15, 4.4 r2.2) accent; "
        "RR(24, 71, 10, 4.4 r2.2) accent",
        // 67 vexoRostel: console window with a prompt chevron and a cursor bar
        "RR(21, 25, 58, 50 r11) soft; "
        "stroke RR(21, 25, 58, 50 r11) w1.6 stroke; "
        "path M 30 40.5 L 34.4 36.2 L 48.2 50 L 34.4 63.8 L 30 59.5 L 39.5 50 Z primary; "
        "RR(50.5, 56.5, 18.5, 5.8 r2.9) accent",
        // 68 vexoSarvin: three stacked rack slabs with lights and a slot
        "RR(25, 24, 50, 14 r7) primary; "
        "RR(25, 43, 50, 14 r7) mid; "
        "RR(25, 62, 50, 14 r7) primary; "
        "oval(32, 28, 6, 6) cutout(1); "
        "oval(32, 47, 6, 6) cutout(1); "
        "RR(32, 67, 14, 4 r2) onPrimaryAccent",
        // 69 vexoTessel: two rack slabs under broadcast arcs
        "stroke arc c(50, 35) r12, -135..-45 deg w3.6 accent; "
        "stroke arc c(50, 35) r19, -135..-45 deg w3.2 mid; "
        "RR(22, 38, 56, 16.5 r6) primary; "
        "RR(22, 58.5, 56, 16.5 r6) mid; "
        "oval(28.8, 43.05, 6.4, 6.4) onPrimaryAccent; "
        "RR(42, 44.5, 26, 3.4 r1.7) cutout(0.75); "
        "oval(28.8, 63.55, 6.4, 6.4) cutout(1); "
        "RR(42, 65, 20, 3.4 r1.7) cutout(0.65)",
        // 70 vexoUstrel: split shield with a keyhole
        "splitShield; "
        "oval(42.8, 37.8, 14.4, 14.4) cutout(1); "
        "path M 46.5 49 L 53.5 49 L 55 61 L 45 61 Z cutout(1); "
        "oval(46.6, 41.6, 6.8, 6.8) accent",
        // 71 vexoVandrel: isometric cube with two vents
        "path M 50 22.5 L 72.5 35 L 50 47 L 27.5 35 Z primary; "
        "path M 25.5 38 L 48 50.3 L 48 75.5 L 25.5 62.6 Z primaryAlpha(0.65) (glass) / primaryAlpha(0.72) (flat); "
        "path M 74.5 38 L 52 50.3 L 52 75.5 L 74.5 62.6 Z primaryAlpha(0.38) (glass) / accentAlpha(0.92) (flat); "
        "stroke path M 57 54 L 69 47.4 w2.5 cutout(0.65); "
        "stroke path M 57 62.5 L 69 55.9 w2.5 cutout(0.65)",
        // 72 vexoWarvel: drive with an eject mark, a bar, a slot and a light
        "RR(25, 22, 50, 56 r9) primary; "
        "path M 50 35 L 61 47 L 39 47 Z cutout(0.9); "
        "RR(39, 51, 22, 4 r2) cutout(0.75); "
        "RR(32, 64, 24, 4.5 r2.25) onPrimaryAccent; "
        "oval(61.2, 63.45, 5.6, 5.6) cutout(1)",
        // 73 vexoXentrel: branch graph: trunk, curved branch, three ringed nodes
        "stroke path M 36 30 L 36 70 w5 primary; "
        "stroke path M 36 66 C 64 40 / 36 48 / 64 58 w5 accent; "
        "oval(28.5, 21.5, 15, 15) primary; "
        "oval(33, 26, 6, 6) cutout(1); "
        "oval(28.5, 63.5, 15, 15) primary; "
        "oval(33, 68, 6, 6) cutout(1); "
        "oval(56.5, 30.5, 15, 15) accent; "
        "oval(61, 35, 6, 6) cutout(1)",
        // 74 vexoYostel: shield with brick joints and a badge
        "shield outline primary; "
        "stroke path M 28 43 L 72 43 w2.6 cutout(1); "
        "stroke path M 31 55 L 69 55 w2.6 cutout(1); "
        "stroke path M 50 30 L 50 43 w2.6 cutout(1); "
        "stroke path M 41 43 L 41 55 w2.6 cutout(1); "
        "stroke path M 59 43 L 59 55 w2.6 cutout(1); "
        "RR(43, 45, 14, 8 r2) direct cutout 0.5 (glass) / accent (flat)",
        // 75 vexoZarvin: screen above a base slab, a chip in the screen
        "RR(27, 55, 46, 20 r6.5) mid; "
        "halo RR(20, 23, 60, 40 r9) (glass only); "
        "RR(22, 25, 56, 36 r8) primary; "
        "RR(41, 34, 18, 18 r4.5) cutout(1); "
        "RR(45.5, 38.5, 9, 9 r2.2) accent",
        // 76 vexoAbbrel: phone in front of a tablet
        "RR(45, 28, 30, 48 r7) mid; "
        "halo RR(23, 22, 36, 56 r8.5) (glass only); "
        "RR(25, 24, 32, 52 r7.5) primary; "
        "RR(35, 29.5, 12, 2.8 r1.4) cutout(0.75); "
        "oval(32.8, 41.8, 16.4, 16.4) cutout(1); "
        "oval(36.6, 45.6, 8.8, 8.8) accent",
        // 77 vexoBostrel: life ring with four bands
        "outline oval(28.5, 28.5, 43, 43) w10.5 primary; "
        "stroke arc c(50, 50) r21.5, -102..-78 deg w11 direct cutout 0.62 (glass) / accent (flat); "
        "stroke arc c(50, 50) r21.5, 78..102 deg w11 direct cutout 0.62 (glass) / accent (flat); "
        "stroke arc c(50, 50) r21.5, -12..12 deg w11 direct cutout 0.62 (glass) / accent (flat); "
        "stroke arc c(50, 50) r21.5, 168..192 deg w11 direct cutout 0.62 (glass) / accent (flat)",
        // 78 vexoCendrel: drive with a platter ring, a health trace, a slot and a light
        "RR(23, 22, 54, 56 r10) primary; "
        "outline oval(35.5, 30, 29, 29) w3 cutout(0.42); "
        "stroke path M 30 45 L 39.5 45 L 44.5 34.5 L 51.5 54.5 L 56.5 41 L 60.5 45 L 70 45 w3.5 cutout(1); "
        "RR(31, 65.5, 25, 4.5 r2.25) onPrimaryAccent; "
        "oval(62, 64.75, 6, 6) cutout(1)",
        // 79 vexoDorrin: split shield with a diamond
        "splitShield; "
        "path M 50 39.5 L 58 48.5 L 50 57.5 L 42 48.5 Z onPrimaryAccent",
        // 80 vexoEstrel: shield with a history arc, clock hands and a hub
        "shield outline primary; "
        "stroke arc c(50, 49) r12.5, -50..225 deg w3.4 cutout(0.92); "
        "path M 37 43 L 44.5 36.5 L 45 44.5 Z cutout(0.92); "
        "stroke path M 50 41.5 L 50 49.5 L 56.5 53 w3.4 cutout(1); "
        "oval(47.2, 46.7, 5.6, 5.6) accent",
        // 81 vexoFenrel: shield with a dial, four ticks, a needle and a hub
        "shield outline primary; "
        "stroke arc c(50, 48.5) r13.5, 0..270 deg w2.8 cutout(0.95); "
        "stroke arc c(50, 48.5) r13.5, -82..-8 deg w3.6 onPrimaryAccent; "
        "stroke path M 50 32 L 50 38 w2.5 cutout(1); "
        "stroke path M 50 59 L 50 65 w2.5 cutout(1); "
        "stroke path M 33.5 48.5 L 39.5 48.5 w2.5 cutout(1); "
        "stroke path M 60.5 48.5 L 66.5 48.5 w2.5 cutout(1); "
        "stroke path M 50 48.5 L 58.2 40.3 w3.2 cutout(1); "
        "oval(44.8, 43.3, 10.4, 10.4) cutout(1); "
        "oval(47.3, 45.8, 5.4, 5.4) primary (glass) / accent (flat)",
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

} // namespace VexoEmblemArtworkSystemNet
