/*
 * Holds the quick editor's document, tracks whether it has unsaved edits, and keeps an optional
 * error message, reporting changes through optional callbacks. The constructor loads the initial
 * text without undo history and marks each block's line break, so text() can write the original
 * breaks back. replaceText and configureQuietly set replacing_ around their own changes, so the
 * contentsChange and modificationChanged handlers do not count them as edits. The dirty flag is
 * set only by a change that leaves the document modified, and it is cleared only through
 * setDirty(false).
 */
#include "VexoTreskApp/Views/QuickEditSheetView/QuickEditLocalState.h"

#include <QPlainTextDocumentLayout>
#include <QTextCursor>

QuickEditLocalState::QuickEditLocalState(const QString& initialText)
    : usualEnding_(QuickEditLineEndings::usual(initialText))
{
    // A plain-text layout. Undo is off during the load, so the initial text is not an undoable
    // step.
    document_.setDocumentLayout(new QPlainTextDocumentLayout(&document_));
    document_.setUndoRedoEnabled(false);
    document_.setPlainText(initialText);
    QuickEditLineEndings::markBlocks(document_, initialText);
    // Clearing modified after the load means the first real edit flips it and raises
    // modificationChanged.
    document_.setUndoRedoEnabled(true);
    document_.setModified(false);
    // textChanged fires for the sheet's own changes as well; this one says where, and is told apart. A
    // change of font or margin comes this way too, without an edit: only an edit marks the document
    // modified, which the flag follows from the last save on.
    QObject::connect(&document_, &QTextDocument::contentsChange, &document_,
                     [this](int position, int removed, int added) { contentsChanged(position, removed, added); });
    QObject::connect(&document_, &QTextDocument::modificationChanged, &document_, [this](bool modified) {
        if (modified && !replacing_) {
            setDirty(true);
        }
    });
}

QString QuickEditLocalState::text() const { return QuickEditLineEndings::text(document_, usualEnding_); }

bool QuickEditLocalState::replaceText(const QString& text)
{
    // Equal text is a no-op: it returns false and calls no callback.
    if (text == this->text()) {
        return false;
    }
    // The modified state is saved and restored, so a replacement neither marks nor clears unsaved
    // edits.
    const bool wasModified = document_.isModified();
    replacing_ = true;
    QTextCursor cursor(&document_);
    // The edit block makes the whole replacement a single undo step.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    // The blocks are marked after inserting, because insertText leaves no record of the breaks the
    // new text had.
    QuickEditLineEndings::markBlocks(document_, text);
    document_.setModified(wasModified);
    replacing_ = false;
    // contentsChanged skipped the callback while replacing_ was set, so it is called once here.
    if (onTextChanged) {
        onTextChanged();
    }
    return true;
}

void QuickEditLocalState::configureQuietly(const std::function<void(QTextDocument&)>& change)
{
    // The change runs with replacing_ set and the modified state restored, and onTextChanged is
    // not called.
    const bool wasModified = document_.isModified();
    replacing_ = true;
    change(document_);
    document_.setModified(wasModified);
    replacing_ = false;
}

void QuickEditLocalState::setDirty(bool dirty)
{
    if (isDirty_ == dirty) {
        return;
    }
    isDirty_ = dirty;
    // Clearing dirty also clears modified, so the next edit sets modified again and, through it,
    // the flag.
    if (!dirty) {
        document_.setModified(false);
    }
    if (onDirtyChanged) {
        onDirtyChanged();
    }
}

void QuickEditLocalState::setErrorBanner(std::optional<QString> message)
{
    // An equal message, including nullopt replacing nullopt, is ignored without a callback.
    if (errorBanner_ == message) {
        return;
    }
    errorBanner_ = std::move(message);
    if (onErrorBannerChanged) {
        onErrorBannerChanged();
    }
}

void QuickEditLocalState::contentsChanged(int position, int removed, int added)
{
    // This runs before the replacing_ check, so counts are forgotten for the sheet's own changes
    // too.
    QuickEditTextCounts::forget(document_, position, position + added);
    // A change that removes and adds nothing, such as a font or margin change, is not an edit.
    if (replacing_ || (removed == 0 && added == 0)) {
        return;
    }
    if (document_.isModified()) {
        setDirty(true);
    }
    if (onTextChanged) {
        onTextChanged();
    }
}
