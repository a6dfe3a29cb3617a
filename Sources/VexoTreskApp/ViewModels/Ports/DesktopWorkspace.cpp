/*
 * Implements the workspace port by passing each request to the desktop launcher and turning the
 * launcher's result into the model's open outcome. Files and folders go through the same file-open
 * call.
 */
#include "VexoTreskApp/ViewModels/Ports/DesktopWorkspace.h"

#include "VexoKit/Platform/DesktopLauncher.h"

namespace vexo::viewmodel {

namespace {

// Maps the launcher's three results onto the port's three outcomes. Any value that no case catches
// ends up as failed, the same as a failed launch.
OpenOutcome outcome(desktop::LaunchOutcome launched)
{
    switch (launched) {
    case desktop::LaunchOutcome::started:
        return OpenOutcome::opened;
    case desktop::LaunchOutcome::noApplication:
        return OpenOutcome::noHandler;
    case desktop::LaunchOutcome::failed:
        break;
    }
    return OpenOutcome::failed;
}

} // namespace

OpenOutcome DesktopWorkspace::openFile(const std::string& path) { return outcome(desktop::openFile(path)); }

// A folder goes to the default application of inode/directory, like a file to its type's default.
OpenOutcome DesktopWorkspace::openFolder(const std::string& path) { return outcome(desktop::openFile(path)); }

bool DesktopWorkspace::openURL(const std::string& url) { return desktop::openURI(url) == desktop::LaunchOutcome::started; }

bool DesktopWorkspace::revealItems(const std::vector<std::string>& paths)
{
    // An empty list returns false without asking the launcher to show anything.
    return !paths.empty() && desktop::revealItems(paths);
}

} // namespace vexo::viewmodel
