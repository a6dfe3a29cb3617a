// The quick text editor: loading the selected file into its sheet and writing the edited text back.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <exception>
#include <variant>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/FileOperationError.h"

namespace vexo::viewmodel {

namespace {

// The loaded document, or the text of the engine's refusal.
using LoadOutcome = std::variant<LoadedQuickDocument, std::string>;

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

} // namespace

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
        [url = entry->url()](std::stop_token) { return loadDocument(url); },
        [this](LoadOutcome outcome) {
            if (const auto* refusal = std::get_if<std::string>(&outcome)) {
                showToast(*refusal, true);
                return;
            }
            quickEditDocument = std::get<LoadedQuickDocument>(std::move(outcome));
        });
}

void TreskStudioViewModel::saveQuickEditDocument(const LoadedQuickDocument& document, const std::string& updatedText)
{
    VEXO_ASSERT_MAIN_THREAD();
    {
        // The one write left on the main thread: the sheet waits for its answer and shows a failure as it
        // is thrown. At most the editor's 4 MiB.
        const vexo::VexoMainThreadMark sheetWaits(false);
        QuickTextEditorEngine::save(updatedText, document.url);
    }
    refreshAfterFileOperation();
    inspectEntry(activePane().primarySelectedEntry());
    const std::string name = vexo::pathtext::lastPathComponent(document.url);
    showToast(text("Saved " + name, name + " kaydedildi"), false);
}

} // namespace vexo::viewmodel
