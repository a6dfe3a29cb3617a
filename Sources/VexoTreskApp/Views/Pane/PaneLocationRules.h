// Small rules about what a pane shows that several of its parts share.
#pragma once

#include <string>

#include "VexoTreskCore/Models/VirtualLocation.h"

namespace vexo::viewmodel {
class TreskPaneState;
}

namespace vexo::app {

// Whether a search here has folders to scan: a local folder and This PC do, archives and smart groups not.
// The same answer as the pane's search roots being non-empty, without the look at the disk they make.
bool hasSearchRoots(const VirtualLocation& location);

// Whether the pane shows the home folder itself, both paths standardized by text.
bool isShowingHomeFolder(const vexo::viewmodel::TreskPaneState& pane, const std::string& homeFolder);

} // namespace vexo::app
