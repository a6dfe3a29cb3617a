/*
 * Two checks on where a pane is, shared by several of its views: whether the kind of location has
 * folders to search, and whether the pane's local folder equals the home folder.
 */
#include "VexoTreskApp/Views/Pane/PaneLocationRules.h"

#include "VexoKit/Platform/StandardPath.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

namespace vexo::app {

bool hasSearchRoots(const VirtualLocation& location)
{
    return location.getIf<VirtualLocation::Local>() != nullptr || location.getIf<VirtualLocation::ThisPC>() != nullptr;
}

bool isShowingHomeFolder(const vexo::viewmodel::TreskPaneState& pane, const std::string& homeFolder)
{
    // A location that is not a local folder has no directory here, so the check answers false.
    const std::optional<std::string> folder = pane.currentLocalDirectory();
    return folder && vexo::standardpath::standardized(*folder) == vexo::standardpath::standardized(homeFolder);
}

} // namespace vexo::app
