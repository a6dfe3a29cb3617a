// Values compiled into the programs (version, build, name) and where their resources are found.
#pragma once

#include <optional>
#include <string>

namespace vexo::buildinfo {

// Information values by key, the way an application bundle offers them:
// "CFBundleIdentifier", "CFBundleShortVersionString", "CFBundleVersion", "CFBundleName", "CFBundleDisplayName".
std::optional<std::string> infoValue(const std::string& key);

// Folder of the application's resources: $VEXOTRESK_RESOURCES_DIR when set, else <prefix>/share/vexotresk
// beside the installed program, else the source tree's Resources folder (development builds).
std::string resourcesDirectory();

// The folder of the running program (from /proc/self/exe, links resolved), or "" when unknown.
std::string executableDirectory();

} // namespace vexo::buildinfo
