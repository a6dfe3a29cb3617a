#include "VexoKitUI/Design/Emblems/VexoEmblemArtworkProductivity.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "VexoKitUI/Design/Emblems/VexoEmblemShapes.h"

namespace VexoEmblemArtworkProductivity {

namespace {

constexpr std::size_t kFirst = 0;
constexpr std::size_t kLast = 30;
[[maybe_unused]] constexpr double kDegree = std::numbers::pi / 180;

// Six spokes from the hub, then a node at the end of each, primary and accent in turn.
std::string mindMapRow()
{
    const double angles[] = {-90, -30, 30, 90, 150, 210};
    std::string row;
    for (double angle : angles) {
        row += fmt::format("stroke path M 50 50 L {} {} w3 mid; ", 50 + 23.5 * std::cos(angle * kDegree),
                           50 + 23.5 * std::sin(angle * kDegree));
    }
    for (std::size_t k = 0; k < std::size(angles); ++k) {
        const double x = 50 + 23.5 * std::cos(angles[k] * kDegree);
        const double y = 50 + 23.5 * std::sin(angles[k] * kDegree);
        row += fmt::format("oval({}, {}, 11, 11) {}; ", x - 5.5, y - 5.5, k % 2 == 0 ? "primary" : "accent");
    }
    return row + "oval(40.5, 40.5, 19, 19) primary; oval(46.2, 46.2, 7.6, 7.6) cutout(1)";
}

// One row per identity from kFirst on, shapes in drawing order (notation in VexoEmblemShapes.h).
std::vector<std::string> rowTexts()
{
    return {
        // 0 vexoArvel: four workspace tiles in two rows of unequal widths, two with a bar cut in
        "RR(23, 23, 32, 24.5 r6) primary; "
        "RR(28, 28.5, 15, 3.2 r1.6) cutout(0.65); "
        "RR(59, 23, 18, 24.5 r6) accent; "
        "RR(23, 52.5, 18, 24.5 r6) mid; "
        "RR(45, 52.5, 32, 24.5 r6) mid; "
        "RR(50, 58, 18, 3.2 r1.6) cutout(0.65)",
        // 1 clemvar: two overlapping sheets with text lines and an arrow badge
        "RR(23, 22, 36, 42 r7) mid; "
        "RR(41, 36, 36, 42 r7) primary; "
        "RR(48, 46, 22, 3.8 r1.9) cutout(0.75); "
        "RR(48, 54.5, 16, 3.8 r1.9) cutout(0.6); "
        "RR(61, 21, 16, 16 r5) accent; "
        "stroke path M 65.5 29 L 72.5 29 w2.6 cutout(1); "
        "stroke path M 69.5 26 L 72.5 29 L 69.5 32 w2.6 cutout(1)",
        // 2 fabrel: lens ring struck through by a diagonal bar
        "oval(25, 25, 50, 50) soft; "
        "outline oval(25, 25, 50, 50) w4.5 primary; "
        "oval(37.5, 37.5, 25, 25) mid; "
        "oval(44.5, 44.5, 11, 11) primary; "
        "stroke path M 27 73 L 73 27 w8.6 cutout(1); "
        "stroke path M 27 73 L 73 27 w4.4 primary (glass) / accent (flat)",
        // 3 gostrin: three stacked trays with a handle on the front one
        "RR(30, 24, 40, 14 r5) primaryAlpha(0.28); "
        "RR(26, 33, 48, 16 r6) mid; "
        "RR(22, 44, 56, 32 r8) primary; "
        "RR(38, 55, 24, 5.5 r2.75) onPrimaryAccent",
        // 4 harvemt: text field with caret above two list rows
        "RR(22, 25, 56, 20 r7) soft; "
        "stroke RR(22, 25, 56, 20 r7) w3 primary; "
        "RR(30, 33, 18, 4.2 r2.1) primary; "
        "RR(52, 29.5, 3.4, 11 r1.7) accent; "
        "RR(22, 52, 56, 9.5 r4.5) primary; "
        "RR(22, 66, 42, 9.5 r4.5) mid; "
        "RR(68, 66, 10, 9.5 r4.5) accent",
        // 5 ilvaran: box with a down arrow above an open tray
        "RR(34, 22, 32, 28 r6) mid; "
        "stroke path M 50 31 L 50 52 w4.2 primary (glass) / accent (flat); "
        "stroke path M 42 45 L 50 53.5 L 58 45 w4.2 primary (glass) / accent (flat); "
        "stroke path M 23 54 L 23 68 C 31 76 / 23 72.5 / 26.5 76 L 69 76 C 77 68 / 73.5 76 / 77 72.5 L 77 54 w5.5 primary",
        // 6 vexoJenna: four outlined squares round a filled centre square
        "stroke RR(25, 25, 17, 17 r6.5) w4.6 primary; "
        "stroke RR(58, 25, 17, 17 r6.5) w4.6 primary; "
        "stroke RR(25, 58, 17, 17 r6.5) w4.6 primary; "
        "stroke RR(58, 58, 17, 17 r6.5) w4.6 primary; "
        "RR(42, 42, 16, 16 r3.5) mid (glass) / accent (flat); "
        "stroke RR(42, 42, 16, 16 r3.5) w4.6 primary",
        // 7 vexoKorm: clipboard with clip and three text lines
        "RR(26, 27, 48, 51 r8) primary; "
        "halo RR(35, 20, 30, 13.5 r6.5) (glass only); "
        "RR(37, 21, 26, 11 r5.5) accent; "
        "RR(44, 25, 12, 3 r1.5) cutout(0.85); "
        "RR(35, 43, 30, 4.2 r2.1) cutout(0.7); "
        "RR(35, 53, 24, 4.2 r2.1) cutout(0.55); "
        "RR(35, 63, 18, 4.2 r2.1) cutout(0.55)",
        // 8 vexoLisk: note pad with two long lines, two short lines and a block
        "RR(25, 22, 50, 56 r8.5) primary; "
        "RR(33, 33, 26, 4.2 r2.1) cutout(0.75); "
        "RR(33, 42, 19, 4.2 r2.1) cutout(0.55); "
        "RR(33, 55.5, 11, 3.4 r1.7) cutout(0.9); "
        "RR(33, 62, 11, 3.4 r1.7) cutout(0.9); "
        "RR(49, 54.5, 18, 12 r4.5) onPrimaryAccent",
        // 9 vexoMurel: note sheet with lines and a plus badge
        "RR(25, 22, 46, 54 r8) primary; "
        "RR(33, 34, 28, 4.2 r2.1) cutout(0.72); "
        "RR(33, 44, 22, 4.2 r2.1) cutout(0.56); "
        "RR(33, 54, 15, 4.2 r2.1) cutout(0.56); "
        "halo RR(52, 52, 28, 28 r8.5) (glass only); "
        "RR(54, 54, 24, 24 r7) accent; "
        "stroke path M 66 60.5 L 66 71.5 w3.4 cutout(1); "
        "stroke path M 60.5 66 L 71.5 66 w3.4 cutout(1)",
        // 10 vexoNorrel: magnifying glass with a glint
        "stroke path M 59 59 L 75 75 w7.5 primary; "
        "oval(25, 25, 40, 40) soft; "
        "outline oval(25, 25, 40, 40) w5.5 primary; "
        "stroke arc c(45, 45) r11.5, 210..270 deg w3.6 accent",
        // 11 vexoOstin: one node branching to two by curved links
        "stroke path M 38 50 C 61 34 / 50 50 / 49 34 w4 mid; "
        "stroke path M 38 50 C 61 66 / 50 50 / 49 66 w4 mid; "
        "RR(22, 40, 20, 20 r6) primary; "
        "RR(58, 24, 20, 20 r6) accent; "
        "RR(58, 56, 20, 20 r6) primary",
        // 12 vexoPaveth: tall panel beside two stacked panels
        "RR(22, 24, 26, 52 r6.5) primary; "
        "RR(52, 24, 26, 24 r6.5) accent; "
        "RR(52, 52, 26, 24 r6.5) mid",
        // 13 vexoQuarm: three stacked cards, the front one with two bars
        "RR(31, 24, 46, 28 r7) primaryAlpha(0.26); "
        "RR(27, 34, 46, 28 r7) mid; "
        "RR(23, 44, 46, 31 r7.5) primary; "
        "RR(29.5, 50.5, 18, 4.4 r2.2) onPrimaryAccent; "
        "RR(29.5, 60, 32, 3.6 r1.8) cutout(0.7)",
        // 14 vexoRillo: speech bubble with three dots above two bars
        "RR(22, 28, 56, 22 r11) primary; "
        "oval(32.6, 35.6, 6.8, 6.8) cutout(1); "
        "oval(46.6, 35.6, 6.8, 6.8) onPrimaryAccent; "
        "oval(60.6, 35.6, 6.8, 6.8) cutout(1); "
        "path M 45 49 L 55 49 L 50 56 Z primary; "
        "RR(26, 61, 48, 6.5 r3.25) mid; "
        "RR(36, 71, 28, 4.5 r2.25) accent",
        // 15 vexoSemb: screen with a notch bar at its top edge and a base bar
        "RR(21, 26, 58, 44 r8.5) soft; "
        "stroke RR(21, 26, 58, 44 r8.5) w3.2 primary; "
        "RR(34, 26, 32, 12.5 r5.5) primary; "
        "oval(40.4, 29.9, 5.2, 5.2) onPrimaryAccent; "
        "RR(49, 30.8, 10.5, 3.4 r1.7) cutout(0.85); "
        "RR(35, 74, 30, 4.2 r2.1) mid",
        // 16 vexoTulvar: stopwatch dial with a progress arc and two hands
        "RR(43, 21, 14, 5.5 r2.75) primary; "
        "oval(27, 30, 46, 46) soft; "
        "outline oval(27, 30, 46, 46) w4.8 mid; "
        "stroke arc c(50, 53) r23, -90..35 deg w5.2 primary (glass) / accent (flat); "
        "stroke path M 50 53 L 50 39 w3.8 primary; "
        "stroke path M 50 53 L 60 58 w3.6 primary; "
        "oval(46.5, 49.5, 7, 7) accent",
        // 17 vexoUrvin: checklist card on a back card, with a check badge
        "RR(29, 21, 48, 52 r8) mid; "
        "halo RR(21, 27, 50, 52 r9) (glass only); "
        "RR(22, 28, 48, 50 r8) primary; "
        "oval(28.6, 36.6, 6.8, 6.8) onPrimaryAccent; "
        "RR(39, 38, 23, 4 r2) cutout(0.88); "
        "oval(28.6, 49.6, 6.8, 6.8) cutout(0.75); "
        "RR(39, 51, 19, 4 r2) cutout(0.72); "
        "oval(28.6, 62.6, 6.8, 6.8) cutout(0.55); "
        "RR(39, 64, 13, 4 r2) cutout(0.55); "
        "halo oval(54.5, 52.5, 29, 29) (glass only); "
        "oval(56.8, 54.8, 24.4, 24.4) accent; "
        "stroke path M 63.5 67.2 L 67.4 71.2 L 75.2 62.8 w3.4 cutout(1)",
        // 18 vexoVelmo: steaming cup on a saucer
        "stroke path M 40 23 L 40 33 w3.6 accent; "
        "stroke path M 50 20 L 50 33 w3.6 accent; "
        "stroke path M 60 23 L 60 33 w3.6 accent; "
        "stroke RR(63, 44, 13, 16 r6) w4.2 primary; "
        "RR(25, 39, 42, 29 r9) primary; "
        "RR(23, 72, 50, 5.2 r2.6) mid",
        // 19 vexoWendel: two toggle switches, one on and one off
        "RR(23, 27, 54, 20 r10) primary; "
        "oval(59.8, 29.8, 14.4, 14.4) cutout(1); "
        "oval(63.8, 33.8, 6.4, 6.4) accent; "
        "RR(23, 53, 54, 20 r10) primaryAlpha(0.32); "
        "oval(25.8, 55.8, 14.4, 14.4) cutout(1)",
        // 20 vexoXarim: wrench crossed over a rod with a ball end
        "stroke path M 29 29 L 71 71 w6.5 accent; "
        "oval(23.5, 23.5, 11, 11) accent; "
        "stroke path M 43 57 L 57 43 w11 cutout(1); "
        "stroke path M 29 71 L 66 34 w7.8 primary; "
        "oval(56.5, 22.5, 21, 21) primary; "
        "save; "
        "translate(67, 33); "
        "rotate(-45); "
        "RR(2, -4.2, 12, 8.4 r2) cutout(1); "
        "restore",
        // 21 vexoYelsh: circular refresh arrow round an up arrow
        "stroke arc c(50, 50) r24, -42..242 deg w5.2 primary; "
        "path M 72.5 25.5 L 73.5 38.5 L 60.8 35.2 Z primary; "
        "stroke path M 50 62 L 50 39 w5 accent; "
        "stroke path M 41 47 L 50 37.5 L 59 47 w5 accent",
        // 22 vexoZaber: three stacked bars crossed by a zipper strip
        "RR(23, 24, 54, 15 r5) primary; "
        "RR(23, 42.5, 54, 15 r5) mid; "
        "RR(23, 61, 54, 15 r5) primary; "
        "halo RR(40.5, 21, 19, 58 r5) (glass only); "
        "RR(43, 22, 14, 56 r4) accent; "
        "RR(46.5, 44.5, 7, 11 r2.5) cutout(1)",
        // 23 vexoAlbrin: mind map: hub with six spokes and six nodes
        mindMapRow(),
        // 24 vexoBastel: envelope in front of a letter card
        "RR(30, 24, 40, 20 r5) mid (glass) / accent (flat); "
        "halo RR(21, 32, 58, 42 r8.5) (glass only); "
        "RR(22, 34, 56, 40 r8) primary; "
        "stroke path M 26 39 L 50 56 L 74 39 w3.6 cutout(1)",
        // 25 vexoCorvin: sheet grid: header bar and two rows of two cells
        "RR(22, 24, 56, 13 r5) primary; "
        "RR(22, 41, 26, 15 r4.5) mid; "
        "RR(52, 41, 26, 15 r4.5) accent; "
        "RR(22, 60, 26, 15 r4.5) primaryAlpha(0.28); "
        "RR(52, 60, 26, 15 r4.5) mid",
        // 26 vexoTresk: folder whose body is split into two panes, the right one with two text lines
        "RR(22, 25, 24, 16 r5) mid; "
        "RR(22, 31, 56, 14 r6) mid; "
        "RR(22, 37, 26.5, 38 r6.5) primary; "
        "RR(51.5, 37, 26.5, 38 r6.5) primaryAlpha(0.75); "
        "RR(56.5, 46, 16.5, 4.2 r2.1) onPrimaryAccent; "
        "RR(56.5, 54.5, 12, 3.8 r1.9) cutout(0.7)",
        // 27 vexoDelmar: two chat bubbles with tails, dots, and a status dot
        "RR(38, 21, 40, 30 r11) mid; "
        "path M 66 48 L 76 56 L 74 43 Z mid; "
        "halo RR(19, 34, 48, 35 r12) (glass only); "
        "RR(21, 36, 44, 32 r11) primary; "
        "path M 28 65 L 21 77 L 39 67 Z primary; "
        "oval(29.6, 48.6, 6.8, 6.8) cutout(0.88); "
        "oval(39.6, 48.6, 6.8, 6.8) onPrimaryAccent; "
        "oval(49.6, 48.6, 6.8, 6.8) cutout(0.88); "
        "halo oval(64.8, 15.8, 18.4, 18.4) (glass only); "
        "oval(67, 18, 14, 14) accent",
        // 28 vexoEskarn: document on a back sheet, with a check badge
        "RR(20, 26, 46, 54 r7) mid; "
        "halo RR(24, 19, 50, 60 r8) (glass only); "
        "RR(26, 20, 46, 57 r7) primary; "
        "RR(35, 30, 28, 4.5 r2.2) onPrimaryAccent; "
        "RR(33, 40, 32, 3.6 r1.8) cutout(0.84); "
        "RR(33, 48, 26, 3.6 r1.8) cutout(0.72); "
        "RR(33, 56, 18, 3.6 r1.8) cutout(0.6); "
        "halo oval(53.5, 52.5, 29, 29) (glass only); "
        "oval(56, 55, 24, 24) accent; "
        "stroke path M 62.8 67.2 L 66.6 71 L 74 63 w3.3 cutout(1)",
        // 29 vexoFirrel: two back frames and a picture frame with a list badge
        "RR(35, 18, 44, 48 r6.5) primaryAlpha(0.3); "
        "RR(28, 25, 44, 48 r6.5) mid; "
        "halo RR(19, 31, 48, 52 r8) (glass only); "
        "RR(21, 33, 44, 48 r6.5) primary; "
        "oval(30, 43, 8, 8) onPrimaryAccent; "
        "path M 26 72 L 37 56 L 46 65 L 53 58 L 60 72 Z cutout(0.84); "
        "halo oval(57.5, 55.5, 27, 27) (glass only); "
        "oval(59.8, 57.8, 22.4, 22.4) accent; "
        "RR(65.5, 64.5, 11, 2.5 r1.2) cutout(1); "
        "RR(65.5, 69, 8.5, 2.5 r1.2) cutout(0.88); "
        "RR(65.5, 73.5, 11, 2.5 r1.2) cutout(0.75)",
        // 30 vexoGorrin: three stacked squares, the front one with two bars, and a plus badge
        "RR(37, 17, 42, 42 r10.5) primaryAlpha(0.28); "
        "halo RR(26.5, 26.5, 46, 46 r12) (glass only); "
        "RR(28.5, 28.5, 42, 42 r10.5) mid; "
        "halo RR(17.5, 37.5, 46, 46 r12) (glass only); "
        "RR(19.5, 39.5, 42, 42 r10.5) primary; "
        "RR(27.5, 48, 11.5, 24 r3.4) cutout(0.86); "
        "RR(42, 48, 11.5, 24 r3.4) onPrimaryAccent; "
        "halo oval(56.2, 56.2, 27.6, 27.6) (glass only); "
        "oval(58.6, 58.6, 22.8, 22.8) accent; "
        "RR(64.2, 68.4, 11.6, 3.2 r1.6) cutout(1); "
        "RR(68.4, 64.2, 3.2, 11.6 r1.6) cutout(1)",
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

} // namespace VexoEmblemArtworkProductivity
