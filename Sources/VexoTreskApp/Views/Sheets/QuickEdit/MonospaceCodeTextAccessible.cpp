/*
 * Exposes MonospaceCodeTextView to Qt accessibility as editable multi-line text. The factory
 * registered by install creates one interface per view; tools count offsets in UTF-16 units, and
 * positionOf and offsetOf convert between those and the view's byte positions through the view's
 * utf16Offsets. Reads go through the view's store, and every edit is sent into the view's
 * replaceRange, so edits from a tool take the same path as typed ones. A single process-wide
 * listener, kept in a function-local static, receives each announced event along with Qt.
 */
#include "VexoTreskApp/Views/Sheets/QuickEdit/MonospaceCodeTextAccessible.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>

#include "VexoTreskApp/Views/Sheets/QuickEdit/MonospaceCodeTextView.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditUtf16.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditUtf16Offsets.h"

namespace {

QAccessibleInterface* accessibleCodeTextView(const QString& className, QObject* object)
{
    // The class name must match exactly, so a subclass of the view, which reports its own name,
    // gets no interface from this factory; qobject_cast then confirms the type.
    if (className == QLatin1String(MonospaceCodeTextView::staticMetaObject.className())) {
        if (auto* view = qobject_cast<MonospaceCodeTextView*>(object)) {
            return new MonospaceCodeTextAccessible(view);
        }
    }
    return nullptr;
}

MonospaceCodeTextAccessible::Listener& installedListener()
{
    // A function-local static starts out null and exists before any caller uses it, whatever the
    // order in which globals are set up.
    static MonospaceCodeTextAccessible::Listener listener = nullptr;
    return listener;
}

QTextBoundaryFinder::BoundaryType finderType(QAccessible::TextBoundaryType boundary)
{
    switch (boundary) {
    case QAccessible::WordBoundary: return QTextBoundaryFinder::Word;
    case QAccessible::SentenceBoundary: return QTextBoundaryFinder::Sentence;
    // Character and any other kind fall back to grapheme clusters, so a base letter with a
    // combining mark counts as one piece.
    default: return QTextBoundaryFinder::Grapheme;
    }
}

} // namespace

MonospaceCodeTextAccessible::MonospaceCodeTextAccessible(MonospaceCodeTextView* view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
}

void MonospaceCodeTextAccessible::install()
{
    // The static's initialiser runs once per process, so each view may call install and the
    // factory is still installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleCodeTextView);
        return true;
    }();
    Q_UNUSED(installed);
}

// Callers check this before building events, so no offset counting or text decoding is done when
// nobody would hear it.
bool MonospaceCodeTextAccessible::listening() { return QAccessible::isActive() || installedListener() != nullptr; }

void MonospaceCodeTextAccessible::announce(QAccessibleEvent* event)
{
    if (installedListener() != nullptr) {
        installedListener()(event);
    }
    QAccessible::updateAccessibility(event);
}

MonospaceCodeTextAccessible::Listener MonospaceCodeTextAccessible::installListener(Listener listener)
{
    // Returns the listener it replaces, so a caller can put the earlier one back.
    return std::exchange(installedListener(), listener);
}

MonospaceCodeTextView* MonospaceCodeTextAccessible::view() const
{
    // The cast holds because the factory creates this interface only for MonospaceCodeTextView
    // objects.
    return static_cast<MonospaceCodeTextView*>(widget());
}

std::size_t MonospaceCodeTextAccessible::positionOf(int offset) const
{
    // Negative offsets are clamped to 0 before conversion.
    return view()->utf16Offsets().positionOf(std::max(offset, 0));
}

int MonospaceCodeTextAccessible::offsetOf(std::size_t position) const
{
    return static_cast<int>(view()->utf16Offsets().unitsBefore(position));
}

QAccessible::State MonospaceCodeTextAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString MonospaceCodeTextAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value) {
        return view()->toPlainText();
    }
    return QAccessibleWidget::text(kind);
}

void* MonospaceCodeTextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    if (type == QAccessible::EditableTextInterface) {
        return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

void MonospaceCodeTextAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // Only one selection exists: any other index, or no selection, reports 0 to 0.
    if (selectionIndex == 0 && view()->hasSelection()) {
        *startOffset = offsetOf(view()->selectionStart());
        *endOffset = offsetOf(view()->selectionEnd());
    }
}

int MonospaceCodeTextAccessible::selectionCount() const { return view()->hasSelection() ? 1 : 0; }

void MonospaceCodeTextAccessible::addSelection(int startOffset, int endOffset)
{
    // Adding a selection replaces the single one there is.
    setSelection(0, startOffset, endOffset);
}

void MonospaceCodeTextAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0) {
        // Collapses the selection onto the caret, which stays where it is.
        view()->setSelection(view()->position(), view()->position());
    }
}

void MonospaceCodeTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0) {
        // startOffset becomes the anchor and endOffset the caret, so a tool may give them in
        // either order.
        view()->setSelection(positionOf(startOffset), positionOf(endOffset));
    }
}

int MonospaceCodeTextAccessible::cursorPosition() const { return offsetOf(view()->position()); }

void MonospaceCodeTextAccessible::setCursorPosition(int position)
{
    const std::size_t at = positionOf(position);
    view()->setSelection(at, at);
}

QString MonospaceCodeTextAccessible::text(int startOffset, int endOffset) const
{
    const std::size_t from = positionOf(startOffset);
    const std::size_t to = positionOf(endOffset);
    // An empty or reversed range yields an empty string.
    if (to <= from) {
        return {};
    }
    return QuickEditUtf16::decode(view()->store().text(from, to));
}

QString MonospaceCodeTextAccessible::pieceAt(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                                             int* endOffset) const
{
    const QuickEditTextStore& store = view()->store();
    const int count = characterCount();
    // Offsets outside the text are clamped to 0 through characterCount.
    offset = std::clamp(offset, 0, count);
    if (boundary == QAccessible::NoBoundary) {
        *startOffset = 0;
        *endOffset = count;
        return view()->toPlainText();
    }
    const std::size_t line = store.lineOf(positionOf(offset));
    const std::size_t lineStart = store.lineStart(line);
    // The line's text reaches up to the next line's start, so it includes the line's break; the
    // last line ends at the store's end.
    const std::size_t nextStart = line + 1 < store.lineCount() ? store.lineStart(line + 1) : store.size();
    const QString lineText = QuickEditUtf16::decode(store.text(lineStart, nextStart));
    const int lineOffset = offsetOf(lineStart);
    // Lines and paragraphs are the same thing here, and the whole line with its break is the
    // piece.
    if (boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary) {
        *startOffset = lineOffset;
        *endOffset = lineOffset + static_cast<int>(lineText.size());
        return lineText;
    }
    // The offset relative to the line's first UTF-16 unit, as the boundary finder counts.
    const auto local = static_cast<qsizetype>(offset - lineOffset);
    QTextBoundaryFinder finder(finderType(boundary), lineText);
    finder.setPosition(local);
    qsizetype start = local;
    if (!finder.isAtBoundary()) {
        // Steps back to the piece's start when the offset is inside one; a failed search yields
        // -1, which is clamped to the line's start.
        start = std::max<qsizetype>(finder.toPreviousBoundary(), 0);
    }
    finder.setPosition(local);
    // At the very end of the line there is no following boundary, so the piece is empty; a failed
    // search yields -1 and runs to the line's end. In "foo bar\n", local offset 5 lands in "bar",
    // giving 4 to 7.
    qsizetype end = local < lineText.size() ? finder.toNextBoundary() : local;
    if (end < 0) {
        end = lineText.size();
    }
    *startOffset = lineOffset + static_cast<int>(start);
    *endOffset = lineOffset + static_cast<int>(end);
    return lineText.mid(start, end - start);
}

QString MonospaceCodeTextAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundary,
                                                  int* startOffset, int* endOffset) const
{
    return pieceAt(offset, boundary, startOffset, endOffset);
}

QString MonospaceCodeTextAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                                                      int* startOffset, int* endOffset) const
{
    int start = 0;
    int end = 0;
    pieceAt(offset, boundary, &start, &end);
    // There is nothing before the first piece, and NoBoundary has only the whole text, so both
    // report empty at 0.
    if (start <= 0 || boundary == QAccessible::NoBoundary) {
        *startOffset = *endOffset = 0;
        return {};
    }
    // The piece before is the one holding the unit just before this piece's start.
    return pieceAt(start - 1, boundary, startOffset, endOffset);
}

QString MonospaceCodeTextAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                                                     int* startOffset, int* endOffset) const
{
    int start = 0;
    int end = 0;
    pieceAt(offset, boundary, &start, &end);
    const int count = characterCount();
    // At the end of the text nothing follows; the offsets are put at characterCount.
    if (end >= count || boundary == QAccessible::NoBoundary) {
        *startOffset = *endOffset = count;
        return {};
    }
    // Taking offset + 1 when end did not pass the offset, as for an empty piece at a line's end,
    // makes sure the search moves forward.
    return pieceAt(std::max(end, offset + 1), boundary, startOffset, endOffset);
}

int MonospaceCodeTextAccessible::characterCount() const
{
    return static_cast<int>(view()->utf16Offsets().totalUnits());
}

QRect MonospaceCodeTextAccessible::characterRect(int offset) const
{
    const QRect inViewport = view()->characterRect(positionOf(offset));
    // Characters whose rows are off screen give an empty rectangle.
    if (inViewport.isEmpty()) {
        return {};
    }
    // The rectangle is moved from viewport to global screen coordinates.
    return QRect(view()->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
}

int MonospaceCodeTextAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint inViewport = view()->viewport()->mapFromGlobal(point);
    // A point outside the viewport reports -1.
    if (!view()->viewport()->rect().contains(inViewport)) {
        return -1;
    }
    return offsetOf(view()->positionAtPoint(inViewport));
}

void MonospaceCodeTextAccessible::scrollToSubstring(int startIndex, int)
{
    // Only the start of the substring is brought into view; the end index is unused.
    view()->showPosition(positionOf(startIndex));
}

QString MonospaceCodeTextAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One font and colour throughout: no runs to tell apart.
    *startOffset = 0;
    *endOffset = std::max(characterCount(), offset);
    return {};
}

void MonospaceCodeTextAccessible::deleteText(int startOffset, int endOffset)
{
    // Deleting is a replacement with empty text, so it goes through the same undo and announcement
    // path as typing.
    view()->replaceRange(positionOf(startOffset), positionOf(endOffset), QString());
}

void MonospaceCodeTextAccessible::insertText(int offset, const QString& text)
{
    const std::size_t at = positionOf(offset);
    view()->replaceRange(at, at, text);
}

void MonospaceCodeTextAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    view()->replaceRange(positionOf(startOffset), positionOf(endOffset), text);
}
