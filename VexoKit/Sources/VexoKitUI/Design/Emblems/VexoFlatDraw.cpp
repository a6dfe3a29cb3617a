/*
 * Draws the three shapes that several emblems share straight through the canvas at fixed
 * coordinates. Each takes its paints from the tone, so one routine serves both the glass and the
 * flat mode.
 */
#include "VexoKitUI/Design/Emblems/VexoFlatDraw.h"

namespace VexoFlatDraw {

void displayFrame(VexoEmblemCanvas& canvas, const VexoEmblemTone& tone)
{
    // The screen is filled before it is stroked, so the 3-wide outline lies over the soft fill;
    // the stand starts 6 below the screen's bottom edge at y 64.
    const auto screen = VexoEmblemPath::makeRoundedRect(21, 25, 58, 39, 8.5);
    canvas.fillPath(screen, tone.soft());
    canvas.strokePath(screen, tone.primary(), 3);
    canvas.fillPath(VexoEmblemPath::makeRoundedRect(38, 70, 24, 4.6, 2.3), tone.primaryAlpha(0.82));
}

void foldedSheet(VexoEmblemCanvas& canvas, const VexoEmblemTone& tone)
{
    VexoEmblemPath sheet;
    // Each curve names its end point first, then its two controls; the three curves round the
    // bottom-right, bottom-left and top-left corners with radius 6.
    sheet.move(33, 22)
        .line(56, 22)
        .line(73, 39)
        .line(73, 72)
        .curve(67, 78, 73, 75.3, 70.3, 78)
        .line(33, 78)
        .curve(27, 72, 29.7, 78, 27, 75.3)
        .line(27, 28)
        .curve(33, 22, 27, 24.7, 29.7, 22)
        .close();
    canvas.fillPath(sheet, tone.primary());

    VexoEmblemPath fold;
    // Drawn after the sheet so it lies on top, covering the corner cut off between (56, 22) and
    // (73, 39).
    fold.move(56, 22).line(56, 34).curve(61, 39, 56, 36.8, 58.2, 39).line(73, 39).close();
    // In white glass the fold keeps 45 % of the sheet: a fixed erase, not the tone's cutout part.
    canvas.fillPath(fold, tone.isWhiteGlass() ? VexoFlatPaint::cutout(0.55) : tone.accent());
}

void splitShield(VexoEmblemCanvas& canvas, const VexoEmblemTone& tone)
{
    // The halves mirror each other about x 50; their tips at 48.7 and 51.3 leave a 2.6-wide gap,
    // and the right half takes the mid shade.
    VexoEmblemPath left;
    left.move(48.7, 23).line(27, 31.4).curve(48.7, 76, 27, 49.4, 33.8, 65.4).close();
    canvas.fillPath(left, tone.primary());
    VexoEmblemPath right;
    right.move(51.3, 23).line(73, 31.4).curve(51.3, 76, 73, 49.4, 66.2, 65.4).close();
    canvas.fillPath(right, tone.mid());
}

} // namespace VexoFlatDraw
