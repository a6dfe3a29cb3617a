// Drawings of the productivity emblems (identities 0 to 30, this program's own among them).
#pragma once

#include "VexoKitUI/Design/Emblems/VexoAppIdentity.h"
#include "VexoKitUI/Design/Emblems/VexoEmblemCanvas.h"
#include "VexoKitUI/Design/Emblems/VexoEmblemTone.h"

namespace VexoEmblemArtworkProductivity {

// Draws the identity's emblem when it belongs to this family; otherwise touches nothing and returns false.
bool draw(VexoAppIdentity identity, VexoEmblemCanvas& canvas, const VexoEmblemTone& tone);

} // namespace VexoEmblemArtworkProductivity
