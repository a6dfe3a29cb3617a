// Moving the selection to the Trash, deleting it for good, emptying the Trash, and undoing and redoing the
// file actions that the model's operations recorded.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <fmt/format.h>

#include "VexoKit/Platform/DisplayName.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

namespace vexo::viewmodel {

namespace {

// The names of the first `limit` items, one per line, each in its visible form: a line break in a name
// must not pass for two items.
std::string firstNames(const std::vector<std::string>& urls, std::size_t limit)
{
    // Builds the list one name at a time, with a line break before every name but the first. For
    // example, six URLs with a limit of 4 give four names on four lines, and no URLs give an empty
    // string.
    std::string names;
    for (std::size_t index = 0; index < urls.size() && index < limit; ++index) {
        if (index > 0) {
            names += '\n';
        }
        // Only the last path component is shown, passed through the visible-form conversion. A
        // name that itself holds a line break cannot split into two lines of the alert.
        names += vexo::displayname::visible(vexo::pathtext::lastPathComponent(urls[index]));
    }
    return names;
}

} // namespace

// If the settings ask for it, the user confirms first. The move then runs off the main thread, and
// the toast reports the count the engine returns, not the count selected.
void TreskStudioViewModel::trashSelected()
{
    VEXO_ASSERT_MAIN_THREAD();
    // A selection made only of rows inside an archive stops here, after its error toast. A mixed
    // selection goes on, and its archive rows are left out of the URLs read below.
    if (refusesArchiveRows(activePane().selectedEntries())) {
        return;
    }
    const std::vector<std::string> urls = activePane().selectedFileURLs();
    // An empty selection returns before any alert is shown, so nothing is ever asked about zero
    // items.
    if (urls.empty()) {
        return;
    }
    const std::size_t count = urls.size();
    // The alert lists at most kTrashAlertNames names. The count in its title is still the full
    // count.
    if (settings->confirmBeforeDelete) {
        const AlertRequest request{AlertStyle::warning,
                                   text(fmt::format("Move {} item(s) to Trash?", count),
                                        fmt::format("{} öğe Çöp Kutusu'na taşınsın mı?", count)),
                                   firstNames(urls, kTrashAlertNames), text("Move to Trash", "Çöp'e Taşı"),
                                   text("Cancel", "İptal")};
        if (!runtime_.ports.alerts->ask(request)) {
            return;
        }
    }
    // Passing true clears the active pane's selection before the move starts. No onFailed is
    // given, so on an error the toast from trashAndRecord is the only feedback.
    trashAndRecord(urls, true, [this](std::size_t moved) {
        showToast(text(fmt::format("Moved {} item(s) to Trash (Ctrl+Z to undo)", moved),
                       fmt::format("{} öğe Çöp'e taşındı (Geri almak için Ctrl+Z)", moved)),
                  false);
    });
}

void TreskStudioViewModel::trashAndRecord(const std::vector<std::string>& urls, bool clearActiveSelection,
                                          std::function<void(std::size_t moved)> onMoved,
                                          std::function<void()> onFailed)
{
    // Cleared now: a selection made while the items move is the user's next one.
    if (clearActiveSelection) {
        // This runs before runFileChange, so the selection is already gone when the undo place is
        // reserved and the work is queued.
        activePane().clearSelection();
    }
    // A hung mount or a Trash on another file system must not hold the window.
    runFileChange([urls] { return FileOperationsEngine::trashItems(urls); },
                  [this, onMoved = std::move(onMoved), onFailed = std::move(onFailed)](FileOperationBatchResult result) {
                      // The panes and the Trash count are refreshed whether the move failed or
                      // not, because a batch can fail after moving some items.
                      refreshAfterFileOperation();
                      if (!result.errors.empty()) {
                          // Only the first error is shown. onMoved is not called, so there is no
                          // success toast.
                          showToast(result.errors.front(), true);
                          if (onFailed) {
                              onFailed();
                          }
                      } else {
                          // onMoved is called without a check, so a caller must always pass one.
                          // The count is the number of moved pairs the engine reported.
                          onMoved(result.createdOrMovedPairs.size());
                      }
                      // The undo action is returned even when there were errors, so the items that
                      // did move can still be put back. runFileChange writes it into the place it
                      // reserved.
                      return std::move(result.undoAction);
                  });
}

void TreskStudioViewModel::refreshAfterFileOperation()
{
    // Both steps run off the main thread. This method returns before either has finished.
    reloadVisiblePanes();
    recountTrash();
}

void TreskStudioViewModel::recountTrash()
{
    // Reads the whole Trash, which may hold 100,000 items.
    runModelTask(
        trashCountTask_, lifetime_, *runtime_.lanes, Lane::utility, runtime_.executor,
        [](std::stop_token) { return FileOperationsEngine::trashItemCount(); },
        [this](std::int64_t count) { trashItemCount = count; });
}

void TreskStudioViewModel::deletePermanentlySelected()
{
    VEXO_ASSERT_MAIN_THREAD();
    if (refusesArchiveRows(activePane().selectedEntries())) {
        return;
    }
    const std::vector<std::string> urls = activePane().selectedFileURLs();
    if (urls.empty()) {
        return;
    }
    const std::size_t count = urls.size();
    const AlertRequest request{AlertStyle::critical,
                               text(fmt::format("Permanently delete {} item(s)?", count),
                                    fmt::format("{} öğe kalıcı olarak silinsin mi?", count)),
                               firstNames(urls, kDeleteAlertNames) + "\n\n"
                                   + text("This bypasses the Trash and cannot be undone.",
                                          "Bu işlem Çöp Kutusu'nu atlar ve geri alınamaz."),
                               text("Delete Permanently", "Kalıcı Olarak Sil"), text("Cancel", "İptal")};
    // There is no setting to skip this question. Cancelling returns before any work or undo place
    // is created.
    if (!runtime_.ports.alerts->ask(request)) {
        return;
    }
    // runDetachedTask is used rather than runFileChange, so no undo place is reserved and the undo
    // and redo stacks are left alone.
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [urls](std::stop_token) { return FileOperationsEngine::deletePermanently(urls); },
        [this](FileOperationsEngine::RemovalResult result) {
            // The pane active now, which need not be the one the user deleted from.
            activePane().clearSelection();
            refreshAfterFileOperation();
            // If there is an error, only it is shown, even when removedCount items were removed
            // before the error.
            if (!result.errors.empty()) {
                showToast(result.errors.front(), true);
                return;
            }
            showToast(text(fmt::format("Permanently deleted {} item(s)", result.removedCount),
                           fmt::format("{} öğe kalıcı olarak silindi", result.removedCount)),
                      false);
        });
}

void TreskStudioViewModel::emptyTrashWithConfirmation()
{
    VEXO_ASSERT_MAIN_THREAD();
    // Counted again before asking: items may have been trashed behind the model's back.
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [](std::stop_token) { return FileOperationsEngine::trashItemCount(); },
        [this](std::int64_t count) {
            // Newer than any recount still on its way.
            trashCountTask_.cancel();
            trashItemCount = count;
            confirmEmptyingTrash(count);
        });
}

void TreskStudioViewModel::confirmEmptyingTrash(std::int64_t count)
{
    // A count of zero, or anything below it, only shows a toast and never asks.
    if (count < 1) {
        showToast(text("Trash is already empty", "Çöp Kutusu zaten boş"), false);
        return;
    }
    const AlertRequest request{AlertStyle::critical,
                               text(fmt::format("Empty Trash ({} item(s))?", count),
                                    fmt::format("Çöp Kutusu Boşaltılsın mı ({} öğe)?", count)),
                               text("Items in Trash will be permanently erased and cannot be undone.",
                                    "Trash içindeki öğeler kalıcı olarak silinecek ve geri alınamayacak."),
                               text("Empty Trash", "Çöpü Boşalt"), text("Cancel", "İptal")};
    if (!runtime_.ports.alerts->ask(request)) {
        return;
    }
    // The reported count comes from removedCount, which may differ from the count the user
    // confirmed.
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [](std::stop_token) { return FileOperationsEngine::emptyUserTrash(); },
        [this](FileOperationsEngine::RemovalResult result) {
            refreshAfterFileOperation();
            if (!result.errors.empty()) {
                showToast(result.errors.front(), true);
                return;
            }
            showToast(text(fmt::format("Emptied Trash ({} item(s))", result.removedCount),
                           fmt::format("Çöp Kutusu boşaltıldı ({} öğe)", result.removedCount)),
                      false);
        });
}

UndoHistory::Ticket TreskStudioViewModel::reserveUndoPlace()
{
    VEXO_ASSERT_MAIN_THREAD();
    // Reserving clears what could be redone. The stacks are published straight away so the views
    // show that.
    const UndoHistory::Ticket place = undoHistory_.reserveOperation();
    publishUndoHistory();
    return place;
}

void TreskStudioViewModel::recordUndo(const UndoHistory::Ticket& place, std::optional<UndoableFileAction> action)
{
    VEXO_ASSERT_MAIN_THREAD();
    // Passing nullopt gives up the place. Filling the place can free presses that were waiting on
    // it, which is why ready steps are started afterwards.
    undoHistory_.fill(place, std::move(action));
    publishUndoHistory();
    startReadyHistorySteps();
}

void TreskStudioViewModel::pushUndo(UndoableFileAction action)
{
    // Reserves and fills in one step, for an action that is already complete when it is recorded.
    recordUndo(reserveUndoPlace(), std::move(action));
}

void TreskStudioViewModel::performUndo()
{
    VEXO_ASSERT_MAIN_THREAD();
    // The press is only queued here. It starts once the entry on top of the stack is no longer
    // waiting for its operation.
    undoHistory_.press(UndoHistory::Stack::undo);
    startReadyHistorySteps();
}

void TreskStudioViewModel::performRedo()
{
    VEXO_ASSERT_MAIN_THREAD();
    undoHistory_.press(UndoHistory::Stack::redo);
    startReadyHistorySteps();
}

void TreskStudioViewModel::publishUndoHistory()
{
    // Both stacks are copied in full and published, even when only one of them changed.
    undoStack = undoHistory_.actions(UndoHistory::Stack::undo);
    redoStack = undoHistory_.actions(UndoHistory::Stack::redo);
}

void TreskStudioViewModel::startReadyHistorySteps()
{
    bool started = false;
    // Every ready step is started in one pass. The started flag means the stacks are published
    // once, not once per step.
    while (std::optional<UndoHistory::Step> step = undoHistory_.takeReadyStep()) {
        started = true;
        // Off the main thread: undoing a move between file systems copies the data back. The lane is serial,
        // so the reversals reach the disk in the order they were pressed.
        runDetachedTask(
            lifetime_, *runtime_.lanes, Lane::fileOperations, runtime_.executor,
            [action = step->action](std::stop_token) { return FileOperationsEngine::undo(action); },
            [this, step = *step](FileOperationsEngine::UndoResult result) {
                // The undo result's inverse fills the opposite stack's place. If the engine gives
                // no inverse, the place is given up.
                if (step.inversePlace) {
                    recordUndo(*step.inversePlace, std::move(result.inverse));
                }
                refreshAfterFileOperation();
                if (!result.errors.empty()) {
                    showToast(result.errors.front(), true);
                    return;
                }
                // Redo shows a fixed text. Undo names the action in the language that is set when
                // the undo finishes.
                if (step.stack == UndoHistory::Stack::redo) {
                    showToast(text("Redid action", "İşlem yinelendi"), false);
                    return;
                }
                const std::string description = step.action.description(settings->language);
                showToast(text("Undid: " + description, "Geri alındı: " + description), false);
            });
    }
    if (started) {
        publishUndoHistory();
    }
}

} // namespace vexo::viewmodel
