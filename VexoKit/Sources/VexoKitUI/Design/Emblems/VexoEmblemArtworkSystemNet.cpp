#include "VexoKitUI/Design/Emblems/VexoEmblemArtworkSystemNet.h"

namespace VexoEmblemArtworkSystemNet {

bool draw(VexoAppIdentity, VexoEmblemCanvas&, const VexoEmblemTone&) { return false; }

} // namespace VexoEmblemArtworkSystemNet
