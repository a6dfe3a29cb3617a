/*
 * Holds the sheet's working text in one store and sends every change through a few entry points
 * that announce it. A whole-text replacement or a replace-all becomes one batch, handed to the
 * store with the caller's selection, after which onTextChanged fires. A user edit also sets the
 * dirty flag. The dirty flag and the banner call their hooks only when the value really changes.
 * The usual line ending is worked out at construction and when the file is read anew, and on no
 * other change.
 */
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditLocalState.h"

#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditTextSearch.h"

// usualEnding_ is declared before store_, so it is initialised first: usual() reads initialText
// before the store takes it by move.
QuickEditLocalState::QuickEditLocalState(std::string initialText)
    : usualEnding_(QuickEditLineEndings::usual(initialText))
    , store_(std::move(initialText))
{
}

QuickEditLocalState::QuickEditLocalState(const QString& initialText)
    : QuickEditLocalState(initialText.toStdString())
{
}

bool QuickEditLocalState::replaceText(std::string text, QuickEditTextStore::Selection around)
{
    // Sizes are compared first, so the store's whole text is only built when the lengths match. An
    // equal text makes no undo step and calls no hook.
    if (text.size() == store_.size() && text == store_.text()) {
        return false;
    }
    QuickEditTextStore::Batch whole;
    // A single span starts at 0 and carries the old and the new length. For example, a 10-byte
    // text replaced by 14 bytes gives {0, 10, 14}.
    whole.spans.push_back({0, static_cast<std::uint32_t>(store_.size()), static_cast<std::uint32_t>(text.size())});
    whole.inserted = std::move(text);
    // The same selection goes in both places, so undo and redo of this step each put it back.
    store_.replaceMany(std::move(whole), around, around);
    textChanged();
    return true;
}

bool QuickEditLocalState::replaceWithFileText(std::string text, QuickEditTextStore::Selection around)
{
    // This is set before the comparison, so the file's usual break is taken even when the text is
    // unchanged and replaceText returns false.
    usualEnding_ = QuickEditLineEndings::usual(text);
    return replaceText(std::move(text), around);
}

bool QuickEditLocalState::replaceAll(const QString& find, const QString& replacement, Qt::CaseSensitivity sensitivity,
                                     QuickEditTextStore::Selection around)
{
    // No spans means no match: then there is no step and no hook.
    QuickEditTextStore::Batch batch = QuickEditTextSearch::replacingAll(store_, find, replacement, sensitivity);
    if (batch.spans.empty()) {
        return false;
    }
    store_.replaceMany(std::move(batch), around, around);
    textChanged();
    return true;
}

void QuickEditLocalState::userEdited()
{
    // The dirty flag changes before the text hook runs, so onDirtyChanged fires first.
    setDirty(true);
    textChanged();
}

void QuickEditLocalState::textChanged()
{
    if (onTextChanged) {
        onTextChanged();
    }
}

void QuickEditLocalState::setDirty(bool dirty)
{
    if (isDirty_ == dirty) {
        return;
    }
    isDirty_ = dirty;
    if (onDirtyChanged) {
        onDirtyChanged();
    }
}

void QuickEditLocalState::setErrorBanner(std::optional<QString> message)
{
    if (errorBanner_ == message) {
        return;
    }
    errorBanner_ = std::move(message);
    if (onErrorBannerChanged) {
        onErrorBannerChanged();
    }
}

QuickEditCounts QuickEditLocalState::counts() const
{
    const QuickEditTally tally = store_.tally();
    // There is one line more than there are breaks. An empty text counts 1 line, and "a\nb" has 1
    // break and 2 lines.
    return {tally.breaks + 1, tally.characters};
}
