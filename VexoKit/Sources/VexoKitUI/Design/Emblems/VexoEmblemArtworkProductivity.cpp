#include "VexoKitUI/Design/Emblems/VexoEmblemArtworkProductivity.h"

namespace VexoEmblemArtworkProductivity {

bool draw(VexoAppIdentity, VexoEmblemCanvas&, const VexoEmblemTone&) { return false; }

} // namespace VexoEmblemArtworkProductivity
