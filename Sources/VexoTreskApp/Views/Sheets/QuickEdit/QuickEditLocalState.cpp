#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditLocalState.h"

#include <QElapsedTimer>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace {

// Characters at which the editor starts a new block.
bool containsBlockBreak(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar character) {
        const char16_t unit = character.unicode();
        return unit == u'\n' || unit == u'\r' || unit == 0x2029 || unit == 0xFDD0 || unit == 0xFDD1;
    });
}

} // namespace

QuickEditLocalState::QuickEditLocalState(std::string initialText)
    : source_(std::move(initialText))
{
    document_.setDocumentLayout(new QPlainTextDocumentLayout(&document_));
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
    // Nothing of the loading is undoable; what is typed before the whole text is in is not either, since
    // the document keeps one history and the pieces would be part of it.
    document_.setUndoRedoEnabled(false);
    loadPiece(kFirstPieceBytes);
    if (isLoading()) {
        loader_.setInterval(0);
        QObject::connect(&loader_, &QTimer::timeout, &document_, [this] { loadStep(); });
        loader_.start();
    }
    document_.setModified(false);
}

QuickEditLocalState::QuickEditLocalState(const QString& initialText)
    : QuickEditLocalState(initialText.toStdString())
{
    finishLoading();
}

template <typename Change>
void QuickEditLocalState::ownChange(Change&& change)
{
    const bool wasModified = document_.isModified();
    replacing_ = true;
    std::forward<Change>(change)();
    document_.setModified(wasModified);
    replacing_ = false;
}

void QuickEditLocalState::loadPiece(std::size_t bytes)
{
    const std::size_t begin = loaded_;
    std::size_t end = std::min(source_.size(), begin + bytes);
    if (end < source_.size()) {
        // Cut after a line feed, so no CR LF and no character is split; a line longer than the piece is
        // cut between two characters, never inside a CR LF.
        const std::size_t feed = source_.rfind('\n', end - 1);
        if (feed != std::string::npos && feed >= begin) {
            end = feed + 1;
        } else {
            while (end > begin + 1 && (static_cast<unsigned char>(source_[end]) & 0xC0) == 0x80) {
                --end;
            }
            if (source_[end - 1] == '\r' && source_[end] == '\n') {
                ++end;
            }
        }
    }
    const QString piece = QString::fromUtf8(source_.data() + begin, static_cast<qsizetype>(end - begin));
    loaded_ = end;
    QuickEditLineEndings::tally(piece, endings_);
    ownChange([this, &piece] {
        QTextCursor cursor(&document_);
        cursor.movePosition(QTextCursor::End);
        const QTextBlock start = cursor.block();
        const int first = start.blockNumber();
        cursor.insertText(piece);
        QuickEditLineEndings::markBlocks(start, piece);
        counts_.invalidate(first, document_.blockCount() - 1);
    });
    if (!isLoading()) {
        loader_.stop();
        usualEnding_ = QuickEditLineEndings::usual(endings_);
        std::string().swap(source_);
        loaded_ = 0;
        document_.setUndoRedoEnabled(true);
        if (onLoaded) {
            onLoaded();
        }
    }
    if (onTextChanged) {
        onTextChanged();
    }
}

void QuickEditLocalState::loadStep()
{
    // About a frame's worth of the text per turn, whatever the machine.
    QElapsedTimer clock;
    clock.start();
    loadPiece(stepBytes_);
    const qint64 spent = clock.elapsed();
    if (spent < 3 && stepBytes_ < kLargestPieceBytes) {
        stepBytes_ *= 2;
    } else if (spent > 8 && stepBytes_ > kSmallestPieceBytes) {
        stepBytes_ /= 2;
    }
}

void QuickEditLocalState::finishLoading()
{
    while (isLoading()) {
        loadPiece(source_.size() - loaded_);
    }
}

QString QuickEditLocalState::text()
{
    finishLoading();
    return QuickEditLineEndings::text(document_, usualEnding_);
}

bool QuickEditLocalState::replaceText(const QString& text)
{
    if (text == this->text()) {
        return false;
    }
    putWholeText(text);
    return true;
}

bool QuickEditLocalState::replaceWithFileText(const QString& text)
{
    finishLoading();
    usualEnding_ = QuickEditLineEndings::usual(text);
    return replaceText(text);
}

void QuickEditLocalState::putWholeText(const QString& text)
{
    ownChange([this, &text] {
        QTextCursor cursor(&document_);
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
        cursor.endEditBlock();
        QuickEditLineEndings::markBlocks(document_, text);
        counts_.invalidate(0, document_.blockCount() - 1);
    });
    if (onTextChanged) {
        onTextChanged();
    }
}

bool QuickEditLocalState::replaceAll(const QString& find, const QString& replacement, Qt::CaseSensitivity sensitivity)
{
    finishLoading();
    if (find.isEmpty()) {
        return false;
    }
    if (containsBlockBreak(find) || containsBlockBreak(replacement)) {
        // The lines themselves change: the whole text is put in again.
        QString whole = text();
        whole.replace(find, replacement, sensitivity);
        return replaceText(whole);
    }
    // No match crosses a line: each line with a match is replaced where it stands. The lines, and with
    // them the breaks that ended them in the file, stay, also when the step is undone (a whole text put
    // in again would bring its lines back with the file's usual break).
    bool changed = false;
    ownChange([&] {
        QTextCursor cursor(&document_);
        cursor.beginEditBlock();
        for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
            const QString line = block.text();
            if (!line.contains(find, sensitivity)) {
                continue;
            }
            QString replaced = line;
            replaced.replace(find, replacement, sensitivity);
            if (replaced == line) {
                continue;
            }
            cursor.setPosition(block.position());
            cursor.setPosition(block.position() + static_cast<int>(line.size()), QTextCursor::KeepAnchor);
            cursor.insertText(replaced);
            changed = true;
        }
        cursor.endEditBlock();
    });
    if (changed && onTextChanged) {
        onTextChanged();
    }
    return changed;
}

void QuickEditLocalState::configureQuietly(const std::function<void(QTextDocument&)>& change)
{
    ownChange([this, &change] { change(document_); });
}

void QuickEditLocalState::setDirty(bool dirty)
{
    if (isDirty_ == dirty) {
        return;
    }
    isDirty_ = dirty;
    if (!dirty) {
        document_.setModified(false);
    }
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

void QuickEditLocalState::contentsChanged(int position, int removed, int added)
{
    counts_.changed(document_, position, removed, added);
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
