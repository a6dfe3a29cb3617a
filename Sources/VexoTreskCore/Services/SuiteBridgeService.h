// The file manager's door to the other applications of the suite: hands one item to a sibling in the way that
// sibling understands, and proposes the siblings that suit a listing row.
#pragma once

#include <string>
#include <vector>

#include "VexoKit/System/VexoSuiteApp.h"
#include "VexoTreskCore/Models/FileEntry.h"

namespace SuiteBridgeService {

// Hands the item at `url` (a path) to `app`: by the sibling's URL scheme, by a suite bus command, or by
// starting the sibling's desktop entry with the item. True when the hand-off was started, false when it cannot
// be. It may read the session bus, walk /proc and start a program: call it off the GUI thread when that
// matters.
//   - Scheme siblings get "<prefix>" + the path with every byte percent-encoded except the unreserved
//     characters and "/", opened by the default handler of x-scheme-handler/<scheme>; with no handler (or
//     one that cannot be started), the item is opened with the sibling's application instead.
//   - vexoAlbrin and vexoTessel get their bus command with the plain path; its answer is the result.
//   - Every other sibling, vexoTresk included, opens the item with its desktop entry; without an entry, a
//     running sibling is only brought forward (the item is not passed) and one that is not running gives
//     false. An entry that cannot be loaded or whose program cannot be started gives false.
bool openInSiblingApp(VexoSuiteApp app, const std::string& url);

// The siblings proposed for one row: a fixed list for folders (vexoXentrel in front when the folder holds
// an item named ".git", a link to one included), else the list of the first extension group that holds the
// row's lower-cased extension exactly. Not filtered by what is installed or running.
std::vector<VexoSuiteApp> suggestedSiblingApps(const FileEntry& entry);

} // namespace SuiteBridgeService
