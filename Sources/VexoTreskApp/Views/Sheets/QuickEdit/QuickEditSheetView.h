// The quick edit sheet: one small text file edited in a monospaced editor, with its name, home-relative
// path and unsaved-changes dot above, the line and character counts and the encoding below, "Format JSON"
// for JSON documents, Save (Ctrl+S) and Close. Nothing is written until Save, which goes through the model.
#pragma once

#include <QLabel>
#include <QShortcut>
#include <QWidget>

#include <functional>
#include <memory>

#include "VexoTreskApp/ViewModels/Studio/QuickEditSave.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditLocalState.h"
#include "VexoTreskApp/Views/Sheets/TreskSheetScaffold.h"
#include "VexoTreskCore/Engine/QuickTextEditorEngine.h"

class MonospaceCodeTextView;
class VexoActivitySpinner;
class QuickEditDirtyDot;
class QuickEditFindBar;
class VexoStyledButton;

namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

class QuickEditDiskChangeBar;
class SheetElidedLabel;
class SheetPanel;
class TreskModelSignals;

class QuickEditSheetView : public TreskSheetScaffold {
    Q_OBJECT

public:
    // Takes the document's text over: the editor holds it from then on.
    QuickEditSheetView(LoadedQuickDocument document, TreskModelSignals& modelSignals,
                       QWidget* parent = nullptr);
    ~QuickEditSheetView() override;

    static constexpr int kWidth = 760;
    static constexpr int kHeight = 540;

    // The path as the header shows it: a leading home folder, followed by "/" or the end, becomes "~".
    static std::string homeRelativePath(const std::string& path, const std::string& home);
    // "12 lines · 80 chars · UTF-8", in the language's words.
    static QString statusText(const QuickEditCounts& counts, const std::string& encodingName, VexoLanguage language);

    // The actions of the buttons and keys. Save writes on a lane: its spinner turns, Save and Close wait and
    // the sheet stays until the write ended. A file changed on disk meanwhile is not overwritten unless the
    // user chooses so in the question that shows instead.
    void saveNow(vexo::viewmodel::QuickEditSaveMode mode = vexo::viewmodel::QuickEditSaveMode::unlessChangedOnDisk);
    bool isSaving() const { return saving_; }
    // The question's answers: write over the change, read the file anew, or go on editing.
    void overwriteChangeOnDisk();
    void reloadFromDisk();
    void keepEditing();
    void formatJSON();
    void replaceAll(const QString& find, const QString& replacement, Qt::CaseSensitivity sensitivity);

    QuickEditLocalState& local() { return *local_; }
    // The counts are brought up to date once per turn of the event loop; this does it now.
    void refreshStatus();

    // The controls, for tests and a person's tools.
    SheetElidedLabel* nameLabel() const { return name_; }
    SheetElidedLabel* pathLabel() const { return path_; }
    QuickEditDirtyDot* dirtyDot() const { return dot_; }
    VexoStyledButton* formatButton() const { return format_; }
    VexoStyledButton* saveButton() const { return save_; }
    VexoStyledButton* closeButton() const { return close_; }
    SheetPanel* errorBanner() const { return banner_; }
    QLabel* errorLabel() const { return bannerText_; }
    MonospaceCodeTextView* editor() const { return editor_; }
    QuickEditFindBar* findBar() const { return findBar_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* hintLabel() const { return hint_; }
    VexoActivitySpinner* saveSpinner() const { return saveSpinner_; }
    QuickEditDiskChangeBar* diskChangeBar() const { return diskChange_; }

signals:
    // The sheet is done (cancelled or carried out) and asks its host to close it.
    void closed();

private:
    void retranslate();
    void refreshDirty();
    void refreshBanner();
    void scheduleStatus();
    // The sheet's own change of the text (formatting, replacing all), with the selection kept where it
    // still fits.
    bool keepingSelection(const std::function<bool(QuickEditTextStore::Selection)>& change);
    VexoLanguage language() const;
    void saveEnded(const vexo::viewmodel::QuickEditSaveOutcome& outcome, std::uint64_t savedRevision);
    void refreshSaving();

    LoadedQuickDocument document_;
    vexo::viewmodel::TreskStudioViewModel& viewModel_;
    std::unique_ptr<QuickEditLocalState> local_;
    TreskModelSignals* modelSignals_;
    SheetElidedLabel* name_ = nullptr;
    QuickEditDirtyDot* dot_ = nullptr;
    SheetElidedLabel* path_ = nullptr;
    VexoStyledButton* format_ = nullptr;
    VexoStyledButton* save_ = nullptr;
    VexoStyledButton* close_ = nullptr;
    SheetPanel* banner_ = nullptr;
    QLabel* bannerText_ = nullptr;
    MonospaceCodeTextView* editor_ = nullptr;
    QuickEditFindBar* findBar_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* hint_ = nullptr;
    VexoActivitySpinner* saveSpinner_ = nullptr;
    QuickEditDiskChangeBar* diskChange_ = nullptr;
    bool saving_ = false;
    QuickEditCounts counts_;
    bool statusQueued_ = false;
};

} // namespace vexo::app
