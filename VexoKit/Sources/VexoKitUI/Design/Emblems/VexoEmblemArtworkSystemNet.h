// Drawings of the system and network emblems (identities 49 to 81).
#pragma once

#include "VexoKitUI/Design/Emblems/VexoAppIdentity.h"
#include "VexoKitUI/Design/Emblems/VexoEmblemCanvas.h"
#include "VexoKitUI/Design/Emblems/VexoEmblemTone.h"

namespace VexoEmblemArtworkSystemNet {

// Draws the identity's emblem when it belongs to this family; otherwise touches nothing and returns false.
bool draw(VexoAppIdentity identity, VexoEmblemCanvas& canvas, const VexoEmblemTone& tone);

} // namespace VexoEmblemArtworkSystemNet
