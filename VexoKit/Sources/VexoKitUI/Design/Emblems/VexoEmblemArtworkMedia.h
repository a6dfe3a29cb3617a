// Drawings of the media emblems (identities 31 to 48 but 34, which the renderer draws itself).
#pragma once

#include "VexoKitUI/Design/Emblems/VexoAppIdentity.h"
#include "VexoKitUI/Design/Emblems/VexoEmblemCanvas.h"
#include "VexoKitUI/Design/Emblems/VexoEmblemTone.h"

namespace VexoEmblemArtworkMedia {

// Draws the identity's emblem when it belongs to this family; otherwise touches nothing and returns false.
bool draw(VexoAppIdentity identity, VexoEmblemCanvas& canvas, const VexoEmblemTone& tone);

} // namespace VexoEmblemArtworkMedia
