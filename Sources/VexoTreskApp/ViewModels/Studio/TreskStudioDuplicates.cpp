// Finding duplicate files in the active folder and trashing the extra copies, and the disk-usage breakdown
// of the active folder with the trashing of single items from it.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <sys/stat.h>

#include <algorithm>

#include <fmt/format.h>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoTreskCore/Engine/DirectoryDiffEngine.h"
#include "VexoTreskCore/Engine/FileInspectorEngine.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

namespace vexo::viewmodel {

namespace {

// What trashing a group's copies did: the engine's result and the files found changed since the scan.
struct DuplicateTrashOutcome {
    FileOperationBatchResult result;
    std::vector<std::string> changedFiles;
};

// Still a regular file with the group's size and content.
bool stillMatches(const std::string& path, const DuplicateGroup& group)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != group.fileSize()) {
        return false;
    }
    const std::optional<std::string> digest = DirectoryDiffEngine::sha256Hex(path);
    return digest && *digest == group.sha256();
}

// A scan may be old: a copy edited since, or a kept file gone or changed, must not cost the last copy of
// its content.
DuplicateTrashOutcome trashUnchangedCopies(const DuplicateGroup& group)
{
    DuplicateTrashOutcome outcome;
    const std::vector<std::string>& files = group.files();
    if (!stillMatches(files.front(), group)) {
        outcome.changedFiles.push_back(files.front());
        return outcome;
    }
    std::vector<std::string> unchanged;
    for (auto file = files.begin() + 1; file != files.end(); ++file) {
        (stillMatches(*file, group) ? unchanged : outcome.changedFiles).push_back(*file);
    }
    if (!unchanged.empty()) {
        outcome.result = FileOperationsEngine::trashItems(unchanged);
    }
    return outcome;
}

} // namespace

void TreskStudioViewModel::scanDuplicatesInActiveFolder(bool recursive)
{
    VEXO_ASSERT_MAIN_THREAD();
    const std::optional<std::string> folder = activePane().currentLocalDirectory();
    if (!folder) {
        return;
    }
    showBottomDrawer = true;
    bottomDrawerTab = BottomDrawerTab::duplicates;
    // The groups shown stay until the newest scan's arrive; an older scan still running is stopped.
    isScanningDuplicates = true;
    runModelTask(
        duplicateScanTask_, lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [folder = *folder, recursive](std::stop_token stop) {
            // Empty files are never duplicates.
            return FileInspectorEngine::findDuplicates(folder, recursive, 1, stop);
        },
        [this, folder = *folder](std::vector<DuplicateGroup> groups) {
            std::int64_t reclaimable = 0;
            for (const DuplicateGroup& group : groups) {
                reclaimable += group.reclaimableBytes();
            }
            const std::size_t count = groups.size();
            duplicateGroups = std::move(groups);
            isScanningDuplicates = false;
            if (count == 0) {
                const std::string name = vexo::pathtext::lastPathComponent(folder);
                showToast(text("No duplicate files found in " + name, name + " içinde kopya dosya bulunamadı"), false);
                return;
            }
            const std::string bytes = VexoByteFormatter::format(reclaimable);
            showToast(text(fmt::format("Found {} duplicate group(s) ({} reclaimable)", count, bytes),
                           fmt::format("{} kopya grubu bulundu ({} kazanılabilir)", count, bytes)),
                      false);
        });
}

void TreskStudioViewModel::trashDuplicateKeepingFirst(const DuplicateGroup& group)
{
    VEXO_ASSERT_MAIN_THREAD();
    if (group.files().size() < 2 || duplicateGroupsBeingTrashed->count(group.id()) != 0) {
        return;
    }
    duplicateGroupsBeingTrashed.modify([&](std::set<std::string>& ids) { ids.insert(group.id()); });
    // Each file is read again before it goes: on the file-operations lane, after the moves asked before.
    const UndoHistory::Ticket undoPlace = reserveUndoPlace();
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::fileOperations, runtime_.executor,
        [group](std::stop_token) { return trashUnchangedCopies(group); },
        [this, group, undoPlace](DuplicateTrashOutcome outcome) {
            FileOperationBatchResult& result = outcome.result;
            recordUndo(undoPlace, std::move(result.undoAction));
            std::vector<std::string> trashed;
            for (const URLPair& pair : result.createdOrMovedPairs) {
                trashed.push_back(pair.from);
            }
            const bool allCopiesWent = trashed.size() == group.files().size() - 1;
            // The group leaves the list once its copies are gone; else it keeps the files still there.
            duplicateGroups.modify([&](std::vector<DuplicateGroup>& groups) {
                if (allCopiesWent) {
                    std::erase_if(groups, [&](const DuplicateGroup& shown) { return shown.id() == group.id(); });
                    return;
                }
                for (DuplicateGroup& shown : groups) {
                    if (shown.id() != group.id()) {
                        continue;
                    }
                    std::vector<std::string> remaining = shown.files();
                    std::erase_if(remaining, [&](const std::string& file) {
                        return std::find(trashed.begin(), trashed.end(), file) != trashed.end();
                    });
                    shown = DuplicateGroup(shown.sha256(), shown.fileSize(), std::move(remaining));
                }
            });
            duplicateGroupsBeingTrashed.modify([&](std::set<std::string>& ids) { ids.erase(group.id()); });
            refreshAfterFileOperation();
            if (!outcome.changedFiles.empty()) {
                showToast(vexo::pathtext::lastPathComponent(outcome.changedFiles.front()) + ": "
                              + text("changed since the duplicate scan", "kopya taramasından sonra değişti"),
                          true);
                return;
            }
            if (!result.errors.empty()) {
                showToast(result.errors.front(), true);
                return;
            }
            const std::size_t count = trashed.size();
            showToast(text(fmt::format("Trashed {} duplicate(s), kept original", count),
                           fmt::format("{} kopya Çöp'e taşındı, orijinal korundu", count)),
                      false);
        });
}

void TreskStudioViewModel::analyzeActiveFolderDiskUsage()
{
    VEXO_ASSERT_MAIN_THREAD();
    const std::optional<std::string> folder = activePane().currentLocalDirectory();
    if (!folder) {
        return;
    }
    showBottomDrawer = true;
    bottomDrawerTab = BottomDrawerTab::diskUsage;
    isAnalyzingDiskUsage = true;
    const bool showHidden = settings->showHiddenFiles;
    // Only the newest analysis is shown; an older one still running is stopped.
    runModelTask(
        diskUsageTask_, lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [folder = *folder, showHidden](std::stop_token stop) {
            return DiskSpaceAnalyzer::analyze(folder, showHidden, kDiskUsageConcurrentFolders, {}, stop);
        },
        [this](DiskUsageReport report) {
            diskUsageReport = std::move(report);
            isAnalyzingDiskUsage = false;
            // The rows now show what is on disk: an item trashed before no longer has one.
            analyzerTrashRequested_.clear();
        });
}

void TreskStudioViewModel::trashSingleURLFromAnalyzer(const std::string& url)
{
    VEXO_ASSERT_MAIN_THREAD();
    // Its row stays until the next report: a second press meanwhile would trash a missing item.
    if (!analyzerTrashRequested_.insert(url).second) {
        return;
    }
    trashAndRecord({url}, false, [this, url](std::size_t) {
        const std::string name = vexo::pathtext::lastPathComponent(url);
        showToast(text("Moved " + name + " to Trash (Ctrl+Z to undo)",
                       name + " Çöp'e taşındı (Geri almak için Ctrl+Z)"),
                  false);
        analyzeActiveFolderDiskUsage();
    }, [this, url] { analyzerTrashRequested_.erase(url); });
}

} // namespace vexo::viewmodel
