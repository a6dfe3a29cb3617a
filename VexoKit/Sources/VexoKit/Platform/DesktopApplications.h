// The desktop's applications (freedesktop desktop entries) that can open a file, through GIO's MIME
// associations, so mimeapps.list defaults, added and removed associations apply as in other file managers.
#pragma once

#include <string>
#include <vector>

namespace vexo::desktop {

struct DesktopApplication {
    std::string desktopFilePath; // the desktop entry's file
    std::string displayName;     // its localized display name
};

// The applications for the file's MIME type (read from the file, following links) and the types it derives
// from: the recommended ones first, then the others, in the desktop's order, each desktop entry once. Nothing
// when no type is known or no application claims it. Reads the file's type; runs nothing.
std::vector<DesktopApplication> applicationsForFile(const std::string& path);

} // namespace vexo::desktop
