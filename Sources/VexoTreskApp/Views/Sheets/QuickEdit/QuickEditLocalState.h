// The quick edit sheet's working state for one presentation: the working text (held once, in the store the
// editor shows and edits), whether it holds unsaved changes, and the message of the last failed format or
// save.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditLineEndings.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditTextCounts.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditTextStore.h"

class QuickEditLocalState {
public:
    // The file's text in UTF-8, taken over.
    explicit QuickEditLocalState(std::string initialText);
    explicit QuickEditLocalState(const QString& initialText);
    QuickEditLocalState(const QuickEditLocalState&) = delete;
    QuickEditLocalState& operator=(const QuickEditLocalState&) = delete;

    // Shown and edited by the editor; the sheet owns it through this state.
    QuickEditTextStore& store() { return store_; }
    const QuickEditTextStore& store() const { return store_; }

    // The whole working text, every line with its own break.
    std::string text() const { return store_.text(); }
    // The sheet's own change of the text (formatting): one undoable step, only when the text differs; it
    // does not count as the user's edit. Whether the text changed. `around` is the selection an undo or
    // redo of the step puts back.
    bool replaceText(std::string text, QuickEditTextStore::Selection around = {});
    // The file's text read again: as replaceText, and new lines take the break it uses most.
    bool replaceWithFileText(std::string text, QuickEditTextStore::Selection around = {});
    // Every match of `find` replaced, in one undoable step. Whether the text changed.
    bool replaceAll(const QString& find, const QString& replacement, Qt::CaseSensitivity sensitivity,
                    QuickEditTextStore::Selection around = {});

    // The break new lines take: the one the file uses most.
    QuickEditLineEndings::Ending usualEnding() const { return usualEnding_; }
    // The user changed the text in the editor (typing, pasting, undoing).
    void userEdited();

    bool isDirty() const { return isDirty_; }
    void setDirty(bool dirty);
    const std::optional<QString>& errorBanner() const { return errorBanner_; }
    void setErrorBanner(std::optional<QString> message);

    // The footer's counts of the text now.
    QuickEditCounts counts() const;

    // Called when the dirty flag or the banner changed, and after every change of the text.
    std::function<void()> onDirtyChanged;
    std::function<void()> onErrorBannerChanged;
    std::function<void()> onTextChanged;

private:
    void textChanged();

    QuickEditLineEndings::Ending usualEnding_ = QuickEditLineEndings::lf;
    QuickEditTextStore store_;
    bool isDirty_ = false;
    std::optional<QString> errorBanner_;
};
