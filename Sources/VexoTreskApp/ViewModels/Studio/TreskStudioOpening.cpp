// Opening what the user double-clicks or confirms, and the list of recent folders.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <algorithm>

namespace vexo::viewmodel {

void TreskStudioViewModel::openEntry(const FileEntry& entry, TreskPaneState& target)
{
    VEXO_ASSERT_MAIN_THREAD();
    // A hidden pane is not focused, but opening goes on; the tile still shows the folder being left.
    if (target.id() >= 0 && target.id() < paneCount(*layoutMode)) {
        activePaneIndex = target.id();
        inspectEntry(activePane().primarySelectedEntry());
        publishLiveTile();
    }

    if (entry.isVirtualArchiveEntry()) {
        const auto& archive = entry.archiveURL();
        const auto& innerPath = entry.archiveInnerPath();
        if (!archive || !innerPath) {
            return;
        }
        if (entry.isDirectory()) {
            target.navigate(VirtualLocation::archive(*archive, *innerPath), true);
        } else {
            extractArchiveEntryAndOpen(*archive, *innerPath);
        }
        return;
    }
    if (entry.isDirectory()) {
        target.navigate(VirtualLocation::local(entry.url()), true);
        recordRecentPath(entry.url());
        return;
    }
    if (entry.isBrowsableArchive() && settings->browseArchivesAsFolders) {
        // An archive opened as a folder is not a recent folder.
        target.navigate(VirtualLocation::archive(entry.url(), ""), true);
        return;
    }
    // Nothing is reported when no application takes it.
    runtime_.ports.workspace->openFile(entry.url());
}

void TreskStudioViewModel::recordRecentPath(const std::string& path)
{
    VEXO_ASSERT_MAIN_THREAD();
    recentFolderPaths.modify([&](std::vector<std::string>& paths) {
        std::erase(paths, path);
        paths.insert(paths.begin(), path);
        if (paths.size() > kMaxRecentFolders) {
            paths.resize(kMaxRecentFolders);
        }
    });
    persistState();
}

} // namespace vexo::viewmodel
