// The tags and the download-origin mark of one item, read with a single attribute-list call when the item
// has neither (the common case), so a listing of many items stays cheap. Never follows links.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexo::fs {

struct ItemMarks {
    std::vector<std::string> tags; // from "user.xdg.tags"
    bool hasQuarantine = false;    // "user.xdg.origin.url" exists, whatever its length
};

// Nothing readable (missing item, no attribute support) gives no tags and no mark.
ItemMarks readItemMarks(const std::string& path);
// The same for the child `name` of the open folder `directoryFd`, whose path is `folder`: the name is looked
// up in the folder alone, not walked from the root again, and the child's full path is made only where a
// fallback needs it.
ItemMarks readItemMarksAt(int directoryFd, std::string_view folder, const char* name);

// Whether the file system of the open folder `directoryFd` keeps extended attributes at all; where it does
// not, a listing asks none of its items.
bool folderHoldsAttributes(int directoryFd);

} // namespace vexo::fs
