#include <system_error>
#include <vector>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/FileInspectorEngine.h"

namespace FileInspectorEngine {

FolderRecursiveStats computeFolderStats(const std::string& url, std::int64_t maxEntries)
{
    vexo::assertNotOnMainThread("FileInspectorEngine::computeFolderStats");
    FolderRecursiveStats stats{.fileCount = 0, .folderCount = 0, .logicalBytes = 0, .allocatedBytes = 0, .gaps = {}};
    const std::string root = vexo::standardpath::standardized(url);
    const auto rootStat = vexo::fs::stat(root);
    // Nothing to count in what is no folder (a file, or a link to one): not an unreadable folder either.
    const auto followed = vexo::fs::stat(root, true);
    if (!rootStat || !followed || !followed->isDirectory()) {
        return stats;
    }
    std::int64_t examined = 0;
    // Depth first: the subfolder found last is opened next.
    std::vector<std::string> pending{root};
    while (!pending.empty()) {
        if (examined >= maxEntries) {
            stats.gaps.reachedCap = true;
            break;
        }
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        try {
            // Subfolders were examined as folders; opening them never follows a link put there since.
            const vexo::fs::UniqueFd fd = vexo::fs::openDirectory(folder, folder != root);
            vexo::fs::DirectoryReader reader(fd.get());
            vexo::fs::DirectoryEntry entry;
            while (reader.next(entry)) {
                if (examined >= maxEntries) {
                    stats.gaps.reachedCap = true;
                    break;
                }
                const auto stat = vexo::fs::statAt(fd.get(), entry.name.c_str());
                ++examined;
                if (!stat) {
                    continue;
                }
                if (stat->isDirectory()) {
                    ++stats.folderCount;
                    // Other file systems mounted below count as one folder each and are not entered.
                    if (stat->device == rootStat->device) {
                        pending.push_back(folder == "/" ? "/" + entry.name : folder + "/" + entry.name);
                    }
                } else {
                    ++stats.fileCount;
                    stats.logicalBytes += static_cast<std::int64_t>(stat->size);
                    stats.allocatedBytes += static_cast<std::int64_t>(stat->allocatedBytes());
                }
            }
        } catch (const std::system_error&) {
            // An unreadable folder adds what was read of it, nothing more.
            stats.gaps.noteUnreadable(folder);
        }
    }
    return stats;
}

} // namespace FileInspectorEngine
