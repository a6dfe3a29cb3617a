// Shapes that several emblems share.
#pragma once

#include "VexoKitUI/Design/Emblems/VexoEmblemCanvas.h"
#include "VexoKitUI/Design/Emblems/VexoEmblemTone.h"

namespace VexoFlatDraw {

// A screen on a stand.
void displayFrame(VexoEmblemCanvas& canvas, const VexoEmblemTone& tone);
// A sheet with its top-right corner folded over.
void foldedSheet(VexoEmblemCanvas& canvas, const VexoEmblemTone& tone);
// A shield in two halves with a gap down the middle.
void splitShield(VexoEmblemCanvas& canvas, const VexoEmblemTone& tone);

} // namespace VexoFlatDraw
