#include "VexoKitUI/Design/Emblems/VexoEmblemArtworkMedia.h"

namespace VexoEmblemArtworkMedia {

bool draw(VexoAppIdentity, VexoEmblemCanvas&, const VexoEmblemTone&) { return false; }

} // namespace VexoEmblemArtworkMedia
