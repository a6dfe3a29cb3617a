// Renaming many entries from one rule with a live preview, comparing the folders of the first two panes,
// and synchronising them from the comparison's report.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <exception>

#include <fmt/format.h>

#include "VexoTreskCore/Engine/BatchRenameEngine.h"
#include "VexoTreskCore/Engine/DirectoryDiffEngine.h"
#include "VexoTreskCore/Engine/FileOperationError.h"

namespace vexo::viewmodel {

namespace {

std::vector<FileEntry> realEntries(const auto& rows)
{
    std::vector<FileEntry> kept;
    for (const FileEntry& entry : rows) {
        if (!entry.isVirtualArchiveEntry()) {
            kept.push_back(entry);
        }
    }
    return kept;
}

} // namespace

void TreskStudioViewModel::openBatchRenameSheet()
{
    VEXO_ASSERT_MAIN_THREAD();
    const TreskPaneState& source = activePane();
    std::vector<FileEntry> targets = realEntries(source.selectedEntries());
    if (targets.empty()) {
        targets = realEntries(source.visibleEntries());
    }
    if (targets.empty()) {
        showToast(text("No local files available to batch rename.", "Toplu adlandırılacak yerel dosya yok."), true);
        return;
    }
    batchRenameTargets = std::move(targets);
    // The rows of the former targets must never be shown or applied for the new ones.
    batchRenamePreview = std::vector<BatchRenamePreviewItem>();
    applyAfterPreview_ = false;
    showSheetAfterPreview_ = true;
    recomputeBatchRenamePreview();
}

void TreskStudioViewModel::recomputeBatchRenamePreview()
{
    VEXO_ASSERT_MAIN_THREAD();
    isBatchRenamePreviewPending_ = true;
    runModelTask(
        batchRenamePreviewTask_, lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [targets = *batchRenameTargets, rule = *batchRenameRule,
         date = runtime_.executor->currentDate()](std::stop_token) {
            return BatchRenameEngine::preview(targets, rule, date);
        },
        [this](std::vector<BatchRenamePreviewItem> preview) {
            isBatchRenamePreviewPending_ = false;
            batchRenamePreview = std::move(preview);
            if (showSheetAfterPreview_) {
                showSheetAfterPreview_ = false;
                showBatchRenameSheet = true;
            }
            // Only while the sheet that asked is still open: cancelling it cancels the rename.
            if (applyAfterPreview_) {
                applyAfterPreview_ = false;
                if (*showBatchRenameSheet) {
                    applyBatchRename();
                }
            }
        });
}

void TreskStudioViewModel::applyBatchRename()
{
    VEXO_ASSERT_MAIN_THREAD();
    if (isBatchRenamePreviewPending_) {
        applyAfterPreview_ = true;
        return;
    }
    // The engine refuses a conflicting preview before anything moves, and puts back what a failed move had
    // set aside. Thousands of renames run off the main thread.
    struct Outcome {
        std::vector<URLPair> renamed;
        std::optional<std::string> failure;
    };
    runFileChange(
        [preview = *batchRenamePreview] {
            Outcome outcome;
            try {
                outcome.renamed = BatchRenameEngine::apply(preview, &outcome.renamed);
            } catch (const std::exception& error) {
                outcome.failure = localizedDescription(error);
            }
            return outcome;
        },
        [this](Outcome outcome) -> std::optional<UndoableFileAction> {
            refreshAfterFileOperation();
            const std::size_t count = outcome.renamed.size();
            if (outcome.failure) {
                // The sheet stays for another try; what was renamed before the failure is one undo step.
                showToast(*outcome.failure, true);
            } else {
                showBatchRenameSheet = false;
                showToast(text(fmt::format("Batch renamed {} item(s) (Ctrl+Z to undo)", count),
                               fmt::format("{} öğe toplu adlandırıldı (Geri almak için Ctrl+Z)", count)),
                          false);
            }
            if (outcome.renamed.empty()) {
                return std::nullopt;
            }
            return UndoableFileAction::renamed(std::move(outcome.renamed));
        });
}

void TreskStudioViewModel::openDirectoryDiffSheet()
{
    VEXO_ASSERT_MAIN_THREAD();
    // Every other layout already shows panes 0 and 1.
    if (*layoutMode == PaneLayoutMode::single) {
        setLayoutMode(PaneLayoutMode::dualHorizontal);
    }
    showDirectoryDiffSheet = true;
    runDirectoryDiff();
}

void TreskStudioViewModel::runDirectoryDiff()
{
    VEXO_ASSERT_MAIN_THREAD();
    const std::optional<std::string> left = pane(0).currentLocalDirectory();
    const std::optional<std::string> right = pane(1).currentLocalDirectory();
    if (!left || !right) {
        showToast(text("Both panes must show local folders to diff.",
                       "Karşılaştırma için iki panel de yerel klasör olmalı."),
                  true);
        return;
    }
    isComparingDiff = true;
    const bool includeHidden = settings->showHiddenFiles;
    const bool compareByHash = *diffCompareByHash;
    // A newer comparison replaces this one: its stop ends the scan early, and its result is never stored.
    runModelTask(
        diffTask_, lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [left = *left, right = *right, includeHidden, compareByHash](std::stop_token stop) {
            return DirectoryDiffEngine::compare(left, right, includeHidden, compareByHash, kDiffMaxEntriesPerSide,
                                                stop);
        },
        [this](DirectoryDiffReport report) {
            diffReport = std::move(report);
            isComparingDiff = false;
        });
}

void TreskStudioViewModel::executeDirectorySync()
{
    VEXO_ASSERT_MAIN_THREAD();
    // While a comparison runs, the report shown is about to be replaced; a second sync would work from the
    // report the first one is changing.
    if (!diffReport->has_value() || *isComparingDiff || *isSyncingDiff) {
        return;
    }
    isSyncingDiff = true;
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [report = **diffReport, mode = *diffSyncMode](std::stop_token) {
            // Every item that is not identical takes part; items changed since the comparison are skipped.
            return DirectoryDiffEngine::sync(report, mode);
        },
        [this](DirectorySyncResult result) {
            // A sync may send items to the Trash.
            refreshAfterFileOperation();
            isSyncingDiff = false;
            runDirectoryDiff();
            // Replaces a toast the fresh comparison may have shown.
            if (!result.errors.empty()) {
                showToast(result.errors.front(), true);
                return;
            }
            showToast(text(fmt::format("Sync complete: {} copied, {} updated, {} trashed", result.copiedCount,
                                       result.updatedCount, result.trashedCount),
                           fmt::format("Eşitleme tamamlandı: {} kopyalandı, {} güncellendi, {} Çöp'e taşındı",
                                       result.copiedCount, result.updatedCount, result.trashedCount)),
                      false);
        });
}

} // namespace vexo::viewmodel
