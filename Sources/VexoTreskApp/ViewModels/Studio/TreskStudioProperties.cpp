// The properties dialog with its folder measurement, the inspector's edits of the inspected item, tag
// colours on rows, the inspected file's checksums and the select-by-pattern sheet.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <fmt/format.h>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoTreskCore/Engine/FileInspectorEngine.h"
#include "VexoTreskCore/Engine/FileOperationError.h"

namespace vexo::viewmodel {

namespace {

// The row that stands for the shown folder when nothing in it is selected.
FileEntry standaloneFolderEntry(const std::string& folder)
{
    // Builds the row from the path alone, with no read from disk. Every other member is a fixed
    // value, for example mode 0644 and a clean git status.
    return FileEntry(FileEntry::Members{folder, folder, vexo::pathtext::lastPathComponent(folder), "", true, false,
                                        false, std::nullopt, false, 0, std::nullopt, std::nullopt, std::nullopt, "",
                                        0644, {}, false, GitFileStatus::clean, false, std::nullopt, std::nullopt,
                                        std::nullopt});
}

} // namespace

// Chooses the subject in this order: a selection still waiting for the settle delay, then the item
// already inspected, then the active pane's primary selection, and finally the pane's own folder.
// Only a local folder is measured, in the background, up to kFolderStatsEntryCap entries.
void TreskStudioViewModel::openPropertiesSheet()
{
    VEXO_ASSERT_MAIN_THREAD();
    // A selection made just now is the subject, not the one the inspector still shows while it waits.
    if (pendingInspection_) {
        // Copied because inspectEntry cancels the settled inspection, which resets
        // pendingInspection_. Passing the member itself would mean reading an optional that is
        // being cleared.
        const std::optional<FileEntry> selected = *pendingInspection_;
        inspectEntry(selected);
    }
    // An inspected item stays the dialog's subject even when the selection moved on.
    if (!inspectedEntry->has_value()) {
        if (std::optional<FileEntry> selected = activePane().primarySelectedEntry()) {
            inspectEntry(selected);
        } else if (std::optional<std::string> folder = activePane().currentLocalDirectory()) {
            inspectEntry(standaloneFolderEntry(*folder));
        }
    }
    // Cleared so the previous subject's figures are not shown while this sheet is open.
    propertiesFolderStats = std::nullopt;
    showPropertiesSheet = true;
    const std::optional<FileEntry> subject = *inspectedEntry;
    // Files and archive rows open the sheet without starting a measurement.
    if (!subject || !subject->isDirectory() || subject->isVirtualArchiveEntry()) {
        return;
    }
    isLoadingPropertiesStats = true;
    runModelTask(
        propertiesStatsTask_, lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [url = subject->url()](std::stop_token) {
            return FileInspectorEngine::computeFolderStats(url, FileInspectorEngine::kFolderStatsEntryCap);
        },
        [this, url = subject->url()](FolderRecursiveStats stats) {
            // The loading flag is cleared even when the result is dropped below.
            isLoadingPropertiesStats = false;
            // The user may have inspected something else while the folder was measured.
            if (inspectedEntry->has_value() && (*inspectedEntry)->url() == url) {
                propertiesFolderStats = stats;
            }
        });
}

void TreskStudioViewModel::stripQuarantineOnInspected()
{
    VEXO_ASSERT_MAIN_THREAD();
    // Without a report there is no item to edit. An archive row is refused with an error toast.
    // The same two checks guard each inspector edit below.
    if (!inspectionReport->has_value() || refusesArchiveRow(*inspectedEntry)) {
        return;
    }
    // On success the same item is inspected again and the active pane reloads, so the report and
    // rows show that the attribute is gone. The count is the number of items the engine reports as
    // changed.
    runEngineWork(
        Lane::fileOperations,
        [url = (*inspectionReport)->url] { return FileInspectorEngine::stripQuarantine(url, true); },
        [this](std::int64_t count) {
            finishInspectorEdit(
                true, text(fmt::format("Removed {} ({} item(s))", FileInspectorEngine::kQuarantineAttribute, count),
                           fmt::format("{} kaldırıldı ({} öğe)", FileInspectorEngine::kQuarantineAttribute, count)));
        });
}

void TreskStudioViewModel::removeExtendedAttribute(const std::string& name)
{
    VEXO_ASSERT_MAIN_THREAD();
    if (!inspectionReport->has_value() || refusesArchiveRow(*inspectedEntry)) {
        return;
    }
    // Passes false, so the active pane is not reloaded after this edit.
    runEngineWork(
        Lane::fileOperations,
        [name, url = (*inspectionReport)->url] { FileInspectorEngine::removeExtendedAttribute(name, url); },
        [this, name](std::monostate) {
            finishInspectorEdit(false, text("Removed attribute " + name, name + " özniteliği kaldırıldı"));
        });
}

// For example, mode 04755 reaches the engine whole, while the toast reads "chmod 755".
void TreskStudioViewModel::updatePosixMode(std::uint16_t mode)
{
    VEXO_ASSERT_MAIN_THREAD();
    if (!inspectionReport->has_value() || refusesArchiveRow(*inspectedEntry)) {
        return;
    }
    // The engine gets the special bits too; the toast names only the permission bits.
    runEngineWork(
        Lane::fileOperations,
        [mode, url = (*inspectionReport)->url] { FileInspectorEngine::setPosixPermissions(mode, url); },
        [this, mode](std::monostate) { finishInspectorEdit(true, fmt::format("chmod {:03o} ✓", mode & 0777)); });
}

// Allowed only when the report is for a directory. It runs on the userInitiated lane, while the
// single-item edits use the fileOperations lane.
void TreskStudioViewModel::applyPosixRecursively(std::uint16_t mode)
{
    VEXO_ASSERT_MAIN_THREAD();
    if (!inspectionReport->has_value() || !(*inspectionReport)->isDirectory || refusesArchiveRow(*inspectedEntry)) {
        return;
    }
    runEngineWork(
        Lane::userInitiated,
        [mode, url = (*inspectionReport)->url] { return FileInspectorEngine::setPosixPermissionsRecursive(mode, url); },
        [this](std::int64_t count) {
            finishInspectorEdit(true, text(fmt::format("Applied permissions to {} item(s)", count),
                                           fmt::format("İzinler {} öğeye uygulandı", count)));
        });
}

void TreskStudioViewModel::toggleLockedFlagOnInspected()
{
    VEXO_ASSERT_MAIN_THREAD();
    if (!inspectionReport->has_value() || refusesArchiveRow(*inspectedEntry)) {
        return;
    }
    // The new value follows from the report as it was read, not from the disk.
    const bool lock = !(*inspectionReport)->isLocked;
    // If the item changed on disk after the report was read, this sets the opposite of the old
    // reading, which may already be the item's current state.
    runEngineWork(
        Lane::fileOperations, [lock, url = (*inspectionReport)->url] { FileInspectorEngine::setLocked(lock, url); },
        [this, lock](std::monostate) {
            finishInspectorEdit(true, lock ? text("Locked (Read-Only flag set)", "Kilitlendi (Salt-Okunur bayrağı eklendi)")
                                           : text("Unlocked (Read-Only flag removed)", "Kilit kaldırıldı"));
        });
}

void TreskStudioViewModel::toggleHiddenFlagOnInspected()
{
    VEXO_ASSERT_MAIN_THREAD();
    if (!inspectionReport->has_value() || refusesArchiveRow(*inspectedEntry)) {
        return;
    }
    // As with the lock, the new value is the opposite of the flag in the report.
    const bool hide = !(*inspectionReport)->isHiddenFlag;
    runEngineWork(
        Lane::fileOperations, [hide, url = (*inspectionReport)->url] { FileInspectorEngine::setHiddenFlag(hide, url); },
        [this, hide](std::monostate) {
            finishInspectorEdit(true, hide ? text("Hidden attribute enabled", "Gizli özniteliği açıldı")
                                           : text("Hidden attribute cleared", "Gizli özniteliği kaldırıldı"));
        });
}

void TreskStudioViewModel::toggleTag(FinderTagColor color, const std::vector<FileEntry>& entries)
{
    VEXO_ASSERT_MAIN_THREAD();
    // Refuses only when every row is an archive row. In a mixed list, the archive rows are dropped
    // without a toast.
    if (refusesArchiveRows(entries)) {
        return;
    }
    std::vector<FileEntry> local;
    for (const FileEntry& entry : entries) {
        if (!entry.isVirtualArchiveEntry()) {
            local.push_back(entry);
        }
    }
    // With all-archive lists handled above, local is empty here only when entries was empty.
    if (local.empty()) {
        return;
    }
    std::vector<std::string> urls;
    for (const FileEntry& entry : local) {
        urls.push_back(entry.url());
    }
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::fileOperations, runtime_.executor,
        [color, urls = std::move(urls)](std::stop_token) {
            // A failure on one entry leaves the others changed; the first failure is told.
            std::optional<std::string> firstFailure;
            for (const std::string& url : urls) {
                const auto outcome = engineOutcomeOf([&] { return FileInspectorEngine::toggleFinderTag(color, url); });
                if (outcome.failed() && !firstFailure) {
                    firstFailure = outcome.failureText();
                }
            }
            return firstFailure;
        },
        [this, first = local.front(), paneIndex = activePane().id()](std::optional<std::string> firstFailure) {
            pane(paneIndex).reload();
            if (inspectedEntry->has_value() && (*inspectedEntry)->id() == first.id()) {
                inspectEntry(first);
            }
            if (firstFailure) {
                showToast(*firstFailure, true);
            }
        });
}

// Does nothing without a report. The report's URL and the inspected item's URL are both captured,
// so a result can be checked against the subject it was computed for.
void TreskStudioViewModel::computeChecksumsForInspected()
{
    VEXO_ASSERT_MAIN_THREAD();
    if (!inspectionReport->has_value()) {
        return;
    }
    isComputingChecksums = true;
    const std::string url = (*inspectionReport)->url;
    std::optional<std::string> subject;
    if (inspectedEntry->has_value()) {
        subject = (*inspectedEntry)->url();
    }
    runModelTask(
        checksumTask_, lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [url](std::stop_token) { return engineOutcomeOf([&] { return FileInspectorEngine::computeChecksums(url); }); },
        [this, url, subject](EngineOutcome<FileChecksumReport> outcome) {
            // The busy flag is cleared even when the result is dropped.
            isComputingChecksums = false;
            // Digests of an item the inspector no longer shows would be read as the new item's, and an
            // expected value pasted for it would be confirmed against the wrong file.
            const std::optional<std::string> current =
                inspectedEntry->has_value() ? std::optional((*inspectedEntry)->url()) : std::nullopt;
            // For example, if the user moves from a.txt to b.txt while a.txt is being hashed, the
            // report's URL no longer matches and a.txt's digests are discarded.
            if (!inspectionReport->has_value() || (*inspectionReport)->url != url || current != subject) {
                return;
            }
            // Stops here when toastsFailure returns true, so a failed outcome does not replace the
            // current checksum report.
            if (toastsFailure(outcome)) {
                return;
            }
            checksumReport = std::move(outcome.value());
        });
}

// Reads the draft into a local before selecting. The sheet closes and the toast is shown even when
// nothing matched, for example "Selected 0 item(s) matching '*.tmp'".
void TreskStudioViewModel::applySelectPattern()
{
    VEXO_ASSERT_MAIN_THREAD();
    const std::string pattern = *selectPatternDraft;
    const std::size_t count = activePane().selectMatchingPattern(pattern);
    showSelectPatternSheet = false;
    showToast(text(fmt::format("Selected {} item(s) matching '{}'", count, pattern),
                   fmt::format("'{}' desenine uyan {} öğe seçildi", pattern, count)),
              false);
}

// Inspects the same item again to refresh its report. This also clears its checksums and expected
// value, so digests taken before the edit do not stay on screen.
void TreskStudioViewModel::finishInspectorEdit(bool reloadActivePane, const std::string& toast)
{
    // Copied so the argument to inspectEntry is not the member that inspectEntry overwrites.
    const std::optional<FileEntry> subject = *inspectedEntry;
    inspectEntry(subject);
    if (reloadActivePane) {
        activePane().reload();
    }
    showToast(toast, false);
}

} // namespace vexo::viewmodel
