// Copying and moving to the other pane, the conflict gate every transfer passes, and the transfer jobs:
// listed, started in the background, cancelled, finished, recorded for undo and reported.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <algorithm>
#include <set>
#include <stop_token>

#include <fmt/format.h>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Uuid.h"
#include "VexoTreskApp/ViewModels/Runtime/ProgressCoalescer.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

namespace vexo::viewmodel {

namespace {

// The separator goes only between parts: {"a", "b"} with "; " gives "a; b", one part gives that
// part alone, and no parts give an empty string.
std::string joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) {
            text += separator;
        }
        text += part;
    }
    return text;
}

std::string transferTitle(std::string_view key, std::size_t count, const std::string& destination)
{
    // For example, key "F5", 3 items and destination "/home/u/Docs" give "F5 · 3 → Docs".
    return fmt::format("{} · {} → {}", key, count, vexo::pathtext::lastPathComponent(destination));
}

} // namespace

void TreskStudioViewModel::copySelectedToOtherPane()
{
    VEXO_ASSERT_MAIN_THREAD();
    const TreskPaneState* other = targetOppositePane();
    // There is no destination when no opposite pane exists or when that pane is not showing a
    // local folder.
    const std::optional<std::string> destination = other ? other->currentLocalDirectory() : std::nullopt;
    if (!destination) {
        showToast(text("Switch to Dual/Quad pane to transfer across panes.",
                       "Paneller arası aktarım için Çift/Dörtlü paneli açın."),
                  true);
        return;
    }
    const EntryRows selected = activePane().selectedEntries();
    std::vector<const FileEntry*> archived;
    for (const FileEntry& entry : selected) {
        if (entry.isVirtualArchiveEntry()) {
            archived.push_back(&entry);
        }
    }
    // Rows inside an archive are unpacked into the other pane, never copied as files: no job is listed.
    if (!archived.empty() && archived.front()->archiveURL()) {
        std::vector<std::string> innerPaths;
        for (const FileEntry* entry : archived) {
            if (entry->archiveInnerPath()) {
                innerPaths.push_back(*entry->archiveInnerPath());
            }
        }
        extractArchive(*archived.front()->archiveURL(), innerPaths, *destination);
        return;
    }
    std::vector<std::string> sources;
    for (const FileEntry& entry : selected) {
        sources.push_back(entry.url());
    }
    if (sources.empty()) {
        return;
    }
    requestTransfer(TransferJobKind::copy, transferTitle("F5", sources.size(), *destination), sources, *destination);
}

void TreskStudioViewModel::moveSelectedToOtherPane()
{
    VEXO_ASSERT_MAIN_THREAD();
    const TreskPaneState* other = targetOppositePane();
    const std::optional<std::string> destination = other ? other->currentLocalDirectory() : std::nullopt;
    if (!destination) {
        showToast(text("Switch to Dual/Quad pane to move across panes.",
                       "Paneller arası taşımak için Çift/Dörtlü paneli açın."),
                  true);
        return;
    }
    // When refusesArchiveRows objects to the selection, no move is requested.
    if (refusesArchiveRows(activePane().selectedEntries())) {
        return;
    }
    std::vector<std::string> sources = activePane().selectedFileURLs();
    if (sources.empty()) {
        return;
    }
    requestTransfer(TransferJobKind::move, transferTitle("F6", sources.size(), *destination), sources, *destination);
}

void TreskStudioViewModel::requestTransfer(TransferJobKind kind, const std::string& title,
                                           const std::vector<std::string>& sources, const std::string& destination,
                                           bool fromShelf)
{
    VEXO_ASSERT_MAIN_THREAD();
    // With asking turned off, the current policy settles every clash and no conflict check is
    // made.
    if (!settings->askOnConflict) {
        executeTransfer(kind, title, sources, destination, settings->conflictPolicy, fromShelf);
        return;
    }
    // The names at the destination are looked up off the main thread: it may be a slow mount.
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [sources, destination](std::stop_token) { return FileOperationsEngine::detectConflicts(sources, destination); },
        [this, kind, title, sources, destination, fromShelf](std::vector<TransferConflictItem> conflicts) {
            // When there is no clash, the transfer starts without any prompt.
            if (conflicts.empty()) {
                // The policy of the moment the check ended, as for a transfer that never waited.
                executeTransfer(kind, title, sources, destination, settings->conflictPolicy, fromShelf);
                return;
            }
            // Nothing touches the disk until the user decides; an unanswered request is replaced.
            pendingConflictTransfer = PendingConflictTransfer{
                vexo::uuid::make(), kind, title, sources, destination, std::move(conflicts), std::nullopt, fromShelf};
        });
}

// Does nothing when no transfer is waiting for a decision.
void TreskStudioViewModel::resolvePendingConflict(ConflictPolicy policy, bool rememberChoice)
{
    VEXO_ASSERT_MAIN_THREAD();
    if (!pendingConflictTransfer->has_value()) {
        return;
    }
    const PendingConflictTransfer pending = **pendingConflictTransfer;
    // Cleared before the work starts, so calling this a second time for the same prompt does
    // nothing.
    pendingConflictTransfer = std::nullopt;
    if (rememberChoice) {
        // Remembering stores the policy and turns asking off, so later transfers skip the prompt
        // and go straight to executeTransfer.
        settings.modify([policy](TreskSettings& value) {
            value.conflictPolicy = policy;
            value.askOnConflict = false;
        });
        persistState();
    }
    // The engine applies the policy to every clash it meets, not only to those listed.
    if (pending.archiveURL) {
        // A pending request that carries an archive URL is an extraction; its sources are paths
        // inside the archive, not files.
        executeExtraction(*pending.archiveURL, pending.sources, pending.destination, policy, std::nullopt);
        return;
    }
    executeTransfer(pending.kind, pending.title, pending.sources, pending.destination, policy, pending.fromShelf);
}

void TreskStudioViewModel::executeTransfer(TransferJobKind kind, const std::string& title,
                                           const std::vector<std::string>& sources, const std::string& destination,
                                           ConflictPolicy policy, bool fromShelf)
{
    VEXO_ASSERT_MAIN_THREAD();
    const std::string jobID = vexo::uuid::make();
    auto token = std::make_shared<TransferCancellationToken>();
    // The token is kept by job ID so cancelTransfer can reach the job while it runs; it is removed
    // again when the job ends.
    transferCancellationTokens_[jobID] = token;
    transferJobs.modify([&](std::vector<TransferJobSnapshot>& jobs) {
        // The newest job goes to the front. When the list grows past kMaxTransferJobs, the oldest
        // entries at the back are cut off, which can include jobs that are still running.
        jobs.insert(jobs.begin(),
                    TransferJobSnapshot(jobID, kind, title, static_cast<std::int64_t>(sources.size()), 0, 0, 0, "",
                                        0.0, false, TransferJobStatus::running(), runtime_.executor->currentDate()));
        if (jobs.size() > kMaxTransferJobs) {
            jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(kMaxTransferJobs), jobs.end());
        }
    });

    // Reports are folded to about 30 a second; one for a job that left the list is dropped. The item
    // total stays the number of sources the user picked.
    auto progress = std::make_shared<ProgressCoalescer<TransferProgressUpdate>>(
        runtime_.executor, [this, alive = lifetime_.weak(), jobID](const TransferProgressUpdate& update) {
            if (alive.expired()) {
                return;
            }
            const auto& jobs = *transferJobs;
            const auto found = std::find_if(jobs.begin(), jobs.end(),
                                            [&jobID](const TransferJobSnapshot& job) { return job.id() == jobID; });
            if (found == jobs.end()) {
                return;
            }
            // The index is found on the current list, then used in modify, where the entry is
            // updated in place.
            const auto index = static_cast<std::size_t>(found - jobs.begin());
            transferJobs.modify([&](std::vector<TransferJobSnapshot>& list) {
                TransferJobSnapshot& job = list[index];
                job.setCompletedItems(update.completedItems);
                job.setTotalBytes(update.totalBytes);
                job.setCompletedBytes(update.completedBytes);
                job.setCurrentItemName(update.currentItemName);
                job.setBytesPerSecond(update.bytesPerSecond);
            });
        });

    // The undo place is reserved when the job starts and filled only when it ends, in
    // finishTransfer.
    const UndoHistory::Ticket undoPlace = reserveUndoPlace();
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [kind, sources, destination, policy, token, reporter = progress->reporter()](std::stop_token stop) {
            // Lanes shutting down stop the copy like the Cancel button, partial files removed.
            const std::stop_callback stopping(stop, [token] { token->cancel(); });
            // Every engine update is passed to the coalescer, which does the folding.
            const auto onProgress = [&reporter](const TransferProgressUpdate& update) { reporter.report(update); };
            return kind == TransferJobKind::move
                ? FileOperationsEngine::moveItems(sources, destination, policy, token.get(), onProgress)
                : FileOperationsEngine::copyItems(sources, destination, policy, token.get(), onProgress);
        },
        [this, jobID, title, progress, undoPlace, shelfMove = fromShelf && kind == TransferJobKind::move](
            FileOperationBatchResult result) {
            // After this, cancelTransfer for the same ID finds no token and does nothing. finish
            // ends the coalescer before the final counts are written.
            transferCancellationTokens_.erase(jobID);
            progress->finish();
            // Only a move from the shelf clears shelf items; copies, and moves between panes,
            // leave the shelf as it is.
            if (shelfMove) {
                dropMovedFromShelf(result);
            }
            finishTransfer(jobID, title, undoPlace, result);
        });
}

// The status precedence is cancelled first, then any error, then completed. The error text joins
// every message, for example "a; b".
void TreskStudioViewModel::finishTransfer(const std::string& jobID, const std::string& title,
                                          const UndoHistory::Ticket& undoPlace, const FileOperationBatchResult& result)
{
    const auto& jobs = *transferJobs;
    const auto found = std::find_if(jobs.begin(), jobs.end(),
                                    [&jobID](const TransferJobSnapshot& job) { return job.id() == jobID; });
    // A job pushed off the list still ends: its undo record, reload and toast follow.
    if (found != jobs.end()) {
        const auto index = static_cast<std::size_t>(found - jobs.begin());
        transferJobs.modify([&](std::vector<TransferJobSnapshot>& list) {
            TransferJobSnapshot& job = list[index];
            // The final item count is the number of items actually created or moved, which
            // replaces the last progress report and can be lower than the number of sources.
            job.setCompletedItems(static_cast<std::int64_t>(result.createdOrMovedPairs.size()));
            job.setUsedAPFSClone(result.usedAPFSClone);
            if (result.cancelled) {
                job.setStatus(TransferJobStatus::cancelled());
            } else if (!result.errors.empty()) {
                job.setStatus(TransferJobStatus::failed(joined(result.errors, "; ")));
            } else {
                job.setStatus(TransferJobStatus::completed());
            }
        });
    }
    // Also for a cancelled or partly failed job: the record covers what was done.
    recordUndo(undoPlace, result.undoAction);
    refreshAfterFileOperation();
    // A cancel is reported even when some items failed as well; only when nothing was cancelled
    // does the first error become the toast.
    if (result.cancelled) {
        showToast(text("Transfer cancelled (partial files cleaned)", "Aktarım iptal edildi (yarım dosyalar temizlendi)"),
                  false);
        return;
    }
    if (!result.errors.empty()) {
        showToast(result.errors.front(), true);
        return;
    }
    // The same in every language.
    std::string done = title + " ✓";
    if (result.usedAPFSClone) {
        done += " (Reflink Clone ⚡)";
    }
    // For example, 2 skipped items add " · 2 skipped" to the success toast.
    if (result.skippedCount >= 1) {
        done += fmt::format(" · {} skipped", result.skippedCount);
    }
    showToast(done, false);
}

void TreskStudioViewModel::dropMovedFromShelf(const FileOperationBatchResult& result)
{
    // Items skipped, failed or left by a cancel are still where they were, so they stay staged.
    std::set<std::string> moved;
    // Shelf items are matched by exact string against each pair's source. Shelf entries were
    // standardized when added, so a source written differently would not match.
    for (const URLPair& pair : result.createdOrMovedPairs) {
        moved.insert(pair.from);
    }
    // When nothing moved, nothing is saved or republished.
    if (moved.empty()) {
        return;
    }
    shelfURLs.modify([&moved](std::vector<std::string>& shelf) {
        std::erase_if(shelf, [&moved](const std::string& url) { return moved.contains(url); });
    });
    persistState();
    publishLiveTile();
}

void TreskStudioViewModel::cancelTransfer(const std::string& jobID)
{
    VEXO_ASSERT_MAIN_THREAD();
    // An unknown or already finished job ID is ignored. Cancelling only signals the token: the job
    // still ends through its completion, which marks it cancelled.
    const auto found = transferCancellationTokens_.find(jobID);
    if (found != transferCancellationTokens_.end()) {
        found->second->cancel();
    }
}

} // namespace vexo::viewmodel
