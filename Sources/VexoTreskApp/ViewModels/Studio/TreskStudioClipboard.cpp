// Cut, copy and paste of files through the model's own clipboard and the desktop's, duplicating the
// selection in place, and swapping the folders of the two panes.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <fmt/format.h>

#include "VexoTreskCore/Engine/FileOperationsEngine.h"
#include "VexoTreskCore/Models/FileURL.h"

namespace vexo::viewmodel {

void TreskStudioViewModel::cutSelected()
{
    VEXO_ASSERT_MAIN_THREAD();
    if (refusesArchiveRows(activePane().selectedEntries())) {
        return;
    }
    putSelectionOnClipboard(ClipboardMode::cut);
}

void TreskStudioViewModel::copySelected()
{
    VEXO_ASSERT_MAIN_THREAD();
    putSelectionOnClipboard(ClipboardMode::copy);
}

void TreskStudioViewModel::putSelectionOnClipboard(ClipboardMode mode)
{
    const std::vector<std::string> urls = activePane().selectedFileURLs();
    if (urls.empty()) {
        return;
    }
    const std::size_t count = urls.size();
    clipboardState = FileClipboardState{mode, urls, runtime_.executor->currentDate()};
    // Plain file URLs, also for a cut: other programs paste them as a copy.
    runtime_.ports.pasteboard->writeFileURLs(urls);
    // The lists dim cut items, so every shown table redraws.
    for (TreskPaneState* visible : visiblePanes()) {
        visible->bumpTableRevision();
    }
    if (mode == ClipboardMode::cut) {
        showToast(text(fmt::format("Cut {} item(s) — press Ctrl+V in destination", count),
                       fmt::format("{} öğe kesildi — hedefte Ctrl+V basın", count)),
                  false);
    } else {
        showToast(text(fmt::format("Copied {} item(s)", count), fmt::format("{} öğe kopyalandı", count)), false);
    }
}

void TreskStudioViewModel::pasteIntoActivePane()
{
    VEXO_ASSERT_MAIN_THREAD();
    const std::optional<std::string> destination = activePane().currentLocalDirectory();
    if (!destination) {
        showToast(text("Cannot paste into a virtual view.", "Sanal görünüme yapıştırılamaz."), true);
        return;
    }
    if (clipboardState->has_value() && !(*clipboardState)->urls.empty()) {
        const FileClipboardState clipboard = **clipboardState;
        const std::size_t count = clipboard.urls.size();
        // Looked up once: the job, a parked request and the end toast keep the language of this moment.
        if (clipboard.mode == ClipboardMode::cut) {
            requestTransfer(TransferJobKind::move,
                            text(fmt::format("Moving {} item(s)", count), fmt::format("{} öğe taşınıyor", count)),
                            clipboard.urls, *destination);
            // A cut is pasted once, even when the transfer only waits for a conflict answer.
            clipboardState = std::nullopt;
        } else {
            requestTransfer(TransferJobKind::copy,
                            text(fmt::format("Copying {} item(s)", count), fmt::format("{} öğe kopyalanıyor", count)),
                            clipboard.urls, *destination);
        }
        return;
    }
    std::vector<std::string> sources;
    for (const std::string& url : runtime_.ports.pasteboard->readURLs()) {
        // Only local files: web links and files on other hosts are not something a folder can take.
        if (std::optional<std::string> path = FileURL::fromString(url)) {
            sources.push_back(std::move(*path));
        }
    }
    if (sources.empty()) {
        return;
    }
    const std::size_t count = sources.size();
    requestTransfer(TransferJobKind::copy,
                    text(fmt::format("Pasting {} item(s)", count), fmt::format("{} öğe yapıştırılıyor", count)),
                    sources, *destination);
}

void TreskStudioViewModel::duplicateSelected()
{
    VEXO_ASSERT_MAIN_THREAD();
    std::vector<std::string> urls = activePane().selectedFileURLs();
    if (urls.empty()) {
        return;
    }
    // Whole folders are copied: off the main thread, so a large duplicate does not freeze the window. The
    // lane is serial, so duplicates end in the order asked.
    const UndoHistory::Ticket undoPlace = reserveUndoPlace();
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::fileOperations, runtime_.executor,
        [urls = std::move(urls)](std::stop_token) { return FileOperationsEngine::duplicateItems(urls); },
        [this, undoPlace](FileOperationBatchResult result) {
            // The copies made stay undoable also when others failed.
            recordUndo(undoPlace, std::move(result.undoAction));
            activePane().reload();
            if (!result.errors.empty()) {
                showToast(result.errors.front(), true);
                return;
            }
            const std::size_t made = result.createdOrMovedPairs.size();
            const std::string clone = result.usedAPFSClone ? " (Reflink Clone ⚡)" : "";
            showToast(text(fmt::format("Duplicated {} item(s){}", made, clone),
                           fmt::format("{} öğe çoğaltıldı{}", made, clone)),
                      false);
        });
}

void TreskStudioViewModel::swapPanes()
{
    VEXO_ASSERT_MAIN_THREAD();
    TreskPaneState* other = targetOppositePane();
    if (other == nullptr) {
        return;
    }
    TreskPaneState& active = activePane();
    // Copies: navigating rewrites the tab that holds them.
    const VirtualLocation activeLocation = active.currentLocation();
    const VirtualLocation otherLocation = other->currentLocation();
    active.navigate(otherLocation, true);
    other->navigate(activeLocation, true);
    showToast(text("Swapped pane folders", "Panel klasörleri yer değiştirildi"), false);
}

} // namespace vexo::viewmodel
