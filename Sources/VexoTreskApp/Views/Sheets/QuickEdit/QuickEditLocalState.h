// The quick edit sheet's working state for one presentation: the working text (the editor's document),
// whether it holds unsaved changes, and the message of the last failed format or save.
//
// The text is held once, in the editor's document. A long text goes in piece by piece: the first screenful
// at once, the rest between events, so the sheet shows and takes keys at once. Anything that needs the
// whole text (saving, formatting, replacing all) first puts the rest in.
#pragma once

#include <QString>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>

#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditLineEndings.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditTextCounts.h"

class QuickEditLocalState {
public:
    // The file's text in UTF-8, taken over.
    explicit QuickEditLocalState(std::string initialText);
    explicit QuickEditLocalState(const QString& initialText);
    QuickEditLocalState(const QuickEditLocalState&) = delete;
    QuickEditLocalState& operator=(const QuickEditLocalState&) = delete;

    // What goes in at once, and what in one turn of the event loop: a piece starts at kPieceBytes and
    // halves or doubles, within the bounds, to take about a frame's time.
    static constexpr std::size_t kFirstPieceBytes = 16 * 1024;
    static constexpr std::size_t kPieceBytes = 32 * 1024;
    static constexpr std::size_t kSmallestPieceBytes = 4 * 1024;
    static constexpr std::size_t kLargestPieceBytes = 256 * 1024;

    // Shown and edited by the editor; the sheet owns it through this state.
    QTextDocument& document() { return document_; }

    // Whether part of the text is still to come into the document.
    bool isLoading() const { return loaded_ < source_.size(); }
    // Puts the rest of the text in now.
    void finishLoading();
    // Called once the whole text is in.
    std::function<void()> onLoaded;

    // The whole working text, every line with its own break (the rest is put in first).
    QString text();
    // The sheet's own change of the text (formatting): one undoable step, only when the text differs; it
    // does not count as the user's edit. Whether the text changed.
    bool replaceText(const QString& text);
    // The file's text read again: as replaceText, and new lines take the break it uses most.
    bool replaceWithFileText(const QString& text);
    // Every match of `find` replaced, in one undoable step. Whether the text changed.
    bool replaceAll(const QString& find, const QString& replacement, Qt::CaseSensitivity sensitivity);

    // A change of the document's setup (its margin, say), which Qt counts as a modification: no edit.
    void configureQuietly(const std::function<void(QTextDocument&)>& change);

    bool isDirty() const { return isDirty_; }
    void setDirty(bool dirty);
    const std::optional<QString>& errorBanner() const { return errorBanner_; }
    void setErrorBanner(std::optional<QString> message);

    // The footer's counts of the text in the document now.
    QuickEditCounts counts() { return counts_.counts(document_); }

    // Called when the dirty flag or the banner changed, and after every change of the text.
    std::function<void()> onDirtyChanged;
    std::function<void()> onErrorBannerChanged;
    std::function<void()> onTextChanged;

private:
    void loadPiece(std::size_t bytes);
    void putWholeText(const QString& text);
    void loadStep();
    void contentsChanged(int position, int removed, int added);
    // A change of the sheet's own: no edit of the user's, and the modified flag kept.
    template <typename Change>
    void ownChange(Change&& change);

    // Before the document: the document's blocks are counted until it is gone.
    QuickEditDocumentCounts counts_;
    QTextDocument document_;
    // The UTF-8 text not yet in the document, and how much of it is in.
    std::string source_;
    std::size_t loaded_ = 0;
    std::size_t stepBytes_ = kPieceBytes;
    QTimer loader_;
    QuickEditLineEndings::Tally endings_{0, 0, 0};
    QuickEditLineEndings::Ending usualEnding_ = QuickEditLineEndings::lf;
    bool isDirty_ = false;
    std::optional<QString> errorBanner_;
    bool replacing_ = false;
};
