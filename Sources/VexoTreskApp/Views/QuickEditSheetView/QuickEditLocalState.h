// The quick edit sheet's working state for one presentation: the working text (the editor's document),
// whether it holds unsaved changes, and the message of the last failed format or save.
#pragma once

#include <QString>
#include <QTextDocument>

#include <functional>
#include <optional>

#include "VexoTreskApp/Views/QuickEditSheetView/QuickEditLineEndings.h"
#include "VexoTreskApp/Views/QuickEditSheetView/QuickEditTextCounts.h"

class QuickEditLocalState {
public:
    explicit QuickEditLocalState(const QString& initialText);
    QuickEditLocalState(const QuickEditLocalState&) = delete;
    QuickEditLocalState& operator=(const QuickEditLocalState&) = delete;

    // Shown and edited by the editor; the sheet owns it through this state.
    QTextDocument& document() { return document_; }

    // The working text, every line with its own break.
    QString text() const;
    // The sheet's own change of the text (formatting, replacing all): one undoable step, only when the text
    // differs; it does not count as the user's edit. Whether the text changed.
    bool replaceText(const QString& text);

    // A change of the document's setup (its margin, say), which Qt counts as a modification: no edit.
    void configureQuietly(const std::function<void(QTextDocument&)>& change);

    bool isDirty() const { return isDirty_; }
    void setDirty(bool dirty);
    const std::optional<QString>& errorBanner() const { return errorBanner_; }
    void setErrorBanner(std::optional<QString> message);

    // The footer's counts of the text as it is now.
    QuickEditCounts counts() { return QuickEditTextCounts::count(document_); }

    // Called when the dirty flag or the banner changed, and after every change of the text.
    std::function<void()> onDirtyChanged;
    std::function<void()> onErrorBannerChanged;
    std::function<void()> onTextChanged;

private:
    void contentsChanged(int position, int removed, int added);

    QTextDocument document_;
    QuickEditLineEndings::Ending usualEnding_;
    bool isDirty_ = false;
    std::optional<QString> errorBanner_;
    bool replacing_ = false;
};
