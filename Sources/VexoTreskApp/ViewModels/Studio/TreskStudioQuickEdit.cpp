// The quick text editor: loading the selected file into its sheet and writing the edited text back.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <exception>
#include <variant>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoTreskCore/Engine/FileOperationError.h"

namespace vexo::viewmodel {

namespace {

// The loaded document, or the text of the engine's refusal.
using LoadOutcome = std::variant<LoadedQuickDocument, std::string>;

// Returns the engine's document, or the refusal text; a QuickEditorError gives its own description
// and any other std::exception goes through localizedDescription, while a throw not derived from
// std::exception is not caught here.
LoadOutcome loadDocument(const std::string& url)
{
    try {
        return QuickTextEditorEngine::load(url);
    } catch (const QuickEditorError& error) {
        return error.errorDescription();
    } catch (const std::exception& error) {
        return localizedDescription(error);
    }
}

// The stamp is taken before the read: a change made meanwhile shows up as a change at the next save.
struct StampedLoad {
    LoadOutcome outcome;
    std::optional<QuickEditDiskStamp> stamp;
};

StampedLoad loadStamped(const std::string& url)
{
    // When the stat fails the stamp is empty and the load still runs; the document then opens with
    // no stamp, so a later unlessChangedOnDisk save has nothing to compare against and writes
    // anyway.
    std::optional<QuickEditDiskStamp> stamp = QuickEditDiskStamp::of(url);
    return StampedLoad{loadDocument(url), stamp};
}

// Only the changedOnDisk and failed paths set outcome.kind; a successful write leaves the outcome
// as constructed, and the completion's test for saved relies on that default.
struct SaveResult {
    QuickEditSaveOutcome outcome;
    std::optional<QuickEditDiskStamp> stamp;
};

} // namespace

// The stamp joins device, inode, size and modification time down to nanoseconds, so replacing the
// file with a new inode, or rewriting it at the same size, still gives a different stamp. A failed
// stat, for example on a missing file, gives no stamp.
std::optional<QuickEditDiskStamp> QuickEditDiskStamp::of(const std::string& path)
{
    const auto info = vexo::fs::stat(path, true);
    if (!info) {
        return std::nullopt;
    }
    return QuickEditDiskStamp{info->device, info->inode, info->size, info->modified.seconds,
                              info->modified.nanoseconds};
}

void TreskStudioViewModel::openQuickEditorForSelection()
{
    VEXO_ASSERT_MAIN_THREAD();
    const std::optional<FileEntry> entry = activePane().primarySelectedEntry();
    if (!entry) {
        showToast(text("Select a text/code file first to Quick Edit (F4).",
                       "Hızlı Düzenleme (F4) için önce bir metin/kod dosyası seçin."),
                  true);
        return;
    }
    // Whether the file is text is the engine's judgement, made on its bytes.
    if (entry->isDirectory() || entry->isVirtualArchiveEntry()) {
        showToast(text("Quick Edit only works on local text/code files.",
                       "Hızlı Düzenleme yalnızca yerel metin/kod dosyalarında çalışır."),
                  true);
        return;
    }
    // Up to 4 MiB, perhaps from a slow mount: read off the main thread, and only the newest request counts.
    runModelTask(
        quickEditLoadTask_, lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [url = entry->url()](std::stop_token) { return loadStamped(url); },
        [this](StampedLoad loaded) {
            // A refusal only raises an error toast; the sheet's current document and stamp are
            // left as they were.
            if (const auto* refusal = std::get_if<std::string>(&loaded.outcome)) {
                showToast(*refusal, true);
                return;
            }
            LoadedQuickDocument document = std::get<LoadedQuickDocument>(std::move(loaded.outcome));
            // Cleared first so a stamp taken for an earlier file can never be matched against this
            // one.
            quickEditStamp_.reset();
            if (loaded.stamp) {
                quickEditStamp_.emplace(document.url, *loaded.stamp);
            }
            // Published after the stamp is stored, so anything reacting to the new document
            // already sees its stamp.
            quickEditDocument = std::move(document);
        });
}

void TreskStudioViewModel::saveQuickEditDocument(const LoadedQuickDocument& document, const std::string& updatedText,
                                                 QuickEditSaveMode mode,
                                                 std::function<void(QuickEditSaveOutcome)> done)
{
    VEXO_ASSERT_MAIN_THREAD();
    std::optional<QuickEditDiskStamp> expected;
    // The stamp is used only if it was taken for this same URL; otherwise expected stays empty and
    // the on-disk check below is skipped.
    if (quickEditStamp_ && quickEditStamp_->first == document.url) {
        expected = quickEditStamp_->second;
    }
    // Each save is written, in the order asked; none replaces another.
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [url = document.url, text = updatedText, mode, expected](std::stop_token) {
            SaveResult result;
            // A file deleted since loading stats to no stamp, which differs from the expected one,
            // so it also reports changedOnDisk rather than recreating the file.
            if (mode == QuickEditSaveMode::unlessChangedOnDisk && expected
                && QuickEditDiskStamp::of(url) != expected) {
                result.outcome.kind = QuickEditSaveOutcome::Kind::changedOnDisk;
                return result;
            }
            try {
                QuickTextEditorEngine::save(text, url);
            } catch (...) {
                result.outcome.kind = QuickEditSaveOutcome::Kind::failed;
                // Any thrown value is kept whole, so done can inspect it.
                result.outcome.error = std::current_exception();
                return result;
            }
            // Taken after the write, so the next save compares against this save's own result
            // rather than against the file as it was first loaded.
            result.stamp = QuickEditDiskStamp::of(url);
            return result;
        },
        [this, url = document.url, done = std::move(done)](SaveResult result) {
            // Only a save that succeeded moves the stamp, refreshes the panes and shows a toast;
            // changedOnDisk and failed go straight to done, keeping the old stamp.
            if (result.outcome.kind == QuickEditSaveOutcome::Kind::saved) {
                quickEditStamp_.reset();
                if (result.stamp) {
                    quickEditStamp_.emplace(url, *result.stamp);
                }
                refreshAfterFileOperation();
                inspectEntry(activePane().primarySelectedEntry());
                const std::string name = vexo::pathtext::lastPathComponent(url);
                showToast(text("Saved " + name, name + " kaydedildi"), false);
            }
            if (done) {
                done(std::move(result.outcome));
            }
        });
}

// Unlike opening, this does not go through quickEditLoadTask_, so every reload runs to completion
// and calls done. On success done receives the document and an empty string, and the stamp is
// replaced so later saves compare against the reloaded file.
void TreskStudioViewModel::reloadQuickEditDocument(
    const std::string& url, std::function<void(std::optional<LoadedQuickDocument>, std::string)> done)
{
    VEXO_ASSERT_MAIN_THREAD();
    runDetachedTask(lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
                    [url](std::stop_token) { return loadStamped(url); },
                    [this, done = std::move(done)](StampedLoad loaded) {
                        if (auto* refusal = std::get_if<std::string>(&loaded.outcome)) {
                            done(std::nullopt, std::move(*refusal));
                            return;
                        }
                        LoadedQuickDocument document = std::get<LoadedQuickDocument>(std::move(loaded.outcome));
                        quickEditStamp_.reset();
                        if (loaded.stamp) {
                            quickEditStamp_.emplace(document.url, *loaded.stamp);
                        }
                        done(std::move(document), {});
                    });
}

} // namespace vexo::viewmodel
