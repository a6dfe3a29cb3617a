/*
 * An editor over a QuickEditTextStore of UTF-8 bytes split into lines: each line is laid out on
 * demand in a QTextLayout, cached per line and dropped when the store's revision or the text width
 * changes. Scrolling is kept as a top row (firstLine_, firstRow_) rather than pixels, while the
 * vertical scroll bar counts whole lines. Caret and selection are the byte positions anchor_ and
 * position_; edits go through replaceSelection or the store's replaceMany, which record the
 * selections to restore on undo and redo. follow catches up with changes made to the store from
 * elsewhere, detected by revision, before most handlers use positions; accessibility events are
 * built only while MonospaceCodeTextAccessible::listening holds.
 */
#include "VexoTreskApp/Views/Sheets/QuickEdit/MonospaceCodeTextView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/MonospaceCodeTextAccessible.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditUtf16.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditUtf16Offsets.h"

namespace {

// Marks the view's own drag of its selection: which view, and the text and selection it was taken from.
const QString kOwnDragFormat = QStringLiteral("application/x-vexotresk-quick-edit-drag");

// Orders rows by line first, then by the wrapped row within the line.
bool rowBefore(std::size_t lineA, int rowA, std::size_t lineB, int rowB)
{
    return lineA < lineB || (lineA == lineB && rowA < rowB);
}

// Keys the editor takes itself, also when a shortcut somewhere claims them.
bool isEditorKey(QKeyEvent* event)
{
    static const QKeySequence::StandardKey kOwn[] = {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut,
                                                     QKeySequence::Copy, QKeySequence::Paste, QKeySequence::SelectAll};
    for (QKeySequence::StandardKey key : kOwn) {
        if (event->matches(key)) {
            return true;
        }
    }
    // Shift and keypad are ignored, so Shift+Left counts as Left for the checks below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    // Ctrl+Y is kept as a redo key, matching keyPressEvent.
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_Y) {
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Backspace:
    // Plain and Ctrl-modified movement and deletion keys belong to the editor; other modifiers,
    // such as Alt+Left, are left to shortcuts.
    case Qt::Key_Delete: return modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier;
    default: break;
    }
    // A bare printable character goes to the editor even if a shortcut elsewhere is bound to that
    // letter.
    return modifiers == Qt::NoModifier && !event->text().isEmpty() && event->text().at(0).isPrint();
}

} // namespace

MonospaceCodeTextView::MonospaceCodeTextView(QuickEditTextStore& store,
                                             std::function<QuickEditLineEndings::Ending()> usualEnding,
                                             QWidget* parent)
    : QAbstractScrollArea(parent)
    , store_(store)
    , offsets_(std::make_unique<QuickEditUtf16Offsets>(store))
    , usualEnding_(std::move(usualEnding))
    , followedRevision_(store.revision())
{
    setObjectName(QStringLiteral("quickEditText"));
    setFont(vexoMonospacedFont(kFontSize));
    selectionHandOver_.setSingleShot(true);
    selectionHandOver_.setInterval(120);
    // Single-shot and restarted on each selection change, so the X selection is filled only after
    // 120 ms without a change, and not while a mouse selection is still being dragged.
    connect(&selectionHandOver_, &QTimer::timeout, this, [this] {
        if (hasSelection() && !selecting_) {
            QApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
        }
    });
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // The frame behind paints the dark ground; the view itself draws only text.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, textColor());
    setPalette(colours);
    // One bar step is one line, since the bar's value is the top line.
    verticalScrollBar()->setSingleStep(1);
    refreshScrollRange();
    MonospaceCodeTextAccessible::install();
}

MonospaceCodeTextView::~MonospaceCodeTextView() = default;

QColor MonospaceCodeTextView::caretColor() { return QColor::fromRgbF(0.36f, 0.85f, 1.0f, 1.0f); }

QColor MonospaceCodeTextView::textColor() { return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.95f); }

// ---- Lines and rows

qreal MonospaceCodeTextView::textWidth() const { return std::max<qreal>(1, viewport()->width() - 2 * kInset); }

QTextLayout& MonospaceCodeTextView::layoutOf(std::size_t line) const
{
    const qreal width = textWidth();
    // Any edit or width change drops every cached layout at once, since any of them may be stale.
    if (layoutsRevision_ != store_.revision() || layoutsWidth_ != width) {
        layouts_.clear();
        layoutsRevision_ = store_.revision();
        layoutsWidth_ = width;
    }
    // A missing line gets an empty slot here, which is filled below.
    std::unique_ptr<QTextLayout>& slot = layouts_[line];
    if (!slot) {
        QString text = QuickEditUtf16::decode(store_.lineText(line));
        // A paragraph separator inside a line shows as the break it is.
        text.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
        slot = std::make_unique<QTextLayout>(text, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        slot->setTextOption(option);
        slot->setCacheEnabled(true);
        // A composition shows only in the caret's line, placed at the caret; its formats are
        // shifted by that offset, so with the caret at unit 6 a format starting at 0 starts at 6.
        if (!preedit_.isEmpty() && line == store_.lineOf(position_)) {
            const int at = static_cast<int>(unitsInLine(line, position_));
            slot->setPreeditArea(at, preedit_);
            QList<QTextLayout::FormatRange> formats = preeditFormats_;
            for (QTextLayout::FormatRange& range : formats) {
                range.start += at;
            }
            slot->setFormats(formats);
        }
        slot->beginLayout();
        qreal y = 0;
        // Every row is given the full text width and stacked below the previous one, starting at y
        // 0.
        for (QTextLine row = slot->createLine(); row.isValid(); row = slot->createLine()) {
            row.setLineWidth(width);
            row.setPosition(QPointF(0, y));
            y += row.height();
        }
        slot->endLayout();
    }
    return *slot;
}

// An empty layout still counts as one row, so every line takes up room.
int MonospaceCodeTextView::rowsOf(std::size_t line) const { return std::max(1, layoutOf(line).lineCount()); }

qreal MonospaceCodeTextView::rowHeight(Row row) const
{
    const QTextLine line = layoutOf(row.line).lineAt(row.row);
    // An invalid row falls back to the font's height.
    return line.isValid() ? line.height() : QFontMetricsF(font()).height();
}

// The inset above the text shows only when the view is scrolled to the very top.
qreal MonospaceCodeTextView::topInset() const { return firstLine_ == 0 && firstRow_ == 0 ? kInset : 0; }

// Steps stop at the first and last rows of the document; callers spot that by getting the same row
// back.
MonospaceCodeTextView::Row MonospaceCodeTextView::stepRows(Row from, int rows) const
{
    Row at = from;
    for (; rows > 0; --rows) {
        if (at.row + 1 < rowsOf(at.line)) {
            ++at.row;
        } else if (at.line + 1 < store_.lineCount()) {
            ++at.line;
            at.row = 0;
        } else {
            break;
        }
    }
    for (; rows < 0; ++rows) {
        if (at.row > 0) {
            --at.row;
        } else if (at.line > 0) {
            --at.line;
            at.row = rowsOf(at.line) - 1;
        } else {
            break;
        }
    }
    return at;
}

qreal MonospaceCodeTextView::rowTop(Row row) const
{
    // Rows above the top are off screen; rows far below stop the walk once past the bottom.
    if (rowBefore(row.line, row.row, firstLine_, firstRow_)) {
        // Sentinels: -1e9 for any row above the top, 1e9 below for a row found past the bottom.
        return -1e9;
    }
    qreal y = topInset();
    const qreal bottom = viewport()->height();
    Row at{firstLine_, firstRow_};
    while (rowBefore(at.line, at.row, row.line, row.row)) {
        y += rowHeight(at);
        if (y > bottom) {
            return 1e9;
        }
        const Row next = stepRows(at, 1);
        // The walk ends at the document's last row if the target lies past it.
        if (next.line == at.line && next.row == at.row) {
            break;
        }
        at = next;
    }
    return y;
}

int MonospaceCodeTextView::visibleRows() const
{
    // An estimate of the rows on screen from the font's height, used for page steps and the bar's
    // page size.
    return std::max(1, static_cast<int>(viewport()->height() / QFontMetricsF(font()).height()));
}

MonospaceCodeTextView::Row MonospaceCodeTextView::lastTopRow() const
{
    // The top row that puts the document's last row at the bottom: starting from the last row,
    // rows above are added while their heights fit.
    const std::size_t lastLine = store_.lineCount() - 1;
    Row at{lastLine, rowsOf(lastLine) - 1};
    qreal used = rowHeight(at);
    // kInset is kept free, out of the viewport's height.
    const qreal available = viewport()->height() - kInset;
    while (true) {
        const Row previous = stepRows(at, -1);
        if (previous.line == at.line && previous.row == at.row) {
            break;
        }
        const qreal height = rowHeight(previous);
        if (used + height > available) {
            break;
        }
        used += height;
        at = previous;
    }
    return at;
}

void MonospaceCodeTextView::refreshScrollRange()
{
    const Row last = lastTopRow();
    // A top left past that row, after a deletion or a resize, is pulled back to it.
    if (rowBefore(last.line, last.row, firstLine_, firstRow_)) {
        firstLine_ = last.line;
        firstRow_ = last.row;
    }
    // Flags the view's own setValue so scrollContentsBy does not treat it as the user moving the
    // bar.
    settingScrollBar_ = true;
    QScrollBar* bar = verticalScrollBar();
    // When the last top row lies inside a wrapped line, one more step lets the bar reach it: a
    // last top of {9, 2} gives a range of 0 to 10, and 10 is clamped back to {9, 2} by setTop.
    bar->setRange(0, static_cast<int>(last.line) + (last.row > 0 ? 1 : 0));
    bar->setPageStep(visibleRows());
    // The bar shows only the top line; the row within it is not reflected.
    bar->setValue(static_cast<int>(firstLine_));
    settingScrollBar_ = false;
}

void MonospaceCodeTextView::setTop(Row top)
{
    const Row last = lastTopRow();
    // Tops past the last top row are clamped to it.
    if (rowBefore(last.line, last.row, top.line, top.row)) {
        top = last;
    }
    if (top.line == firstLine_ && top.row == firstRow_) {
        return;
    }
    firstLine_ = top.line;
    firstRow_ = top.row;
    settingScrollBar_ = true;
    verticalScrollBar()->setValue(static_cast<int>(firstLine_));
    settingScrollBar_ = false;
    viewport()->update();
}

bool MonospaceCodeTextView::scrollRows(int rows)
{
    const std::size_t line = firstLine_;
    const int row = firstRow_;
    setTop(stepRows(Row{firstLine_, firstRow_}, rows));
    // Reports whether the top moved, so the wheel can tell when it hit an end.
    return line != firstLine_ || row != firstRow_;
}

void MonospaceCodeTextView::scrollContentsBy(int, int)
{
    if (settingScrollBar_) {
        return;
    }
    // A moved bar jumps to row 0 of its line; dx and dy are ignored because painting starts from
    // the view's own top row.
    setTop(Row{static_cast<std::size_t>(verticalScrollBar()->value()), 0});
    viewport()->update();
}

void MonospaceCodeTextView::follow()
{
    // Nothing to do while the store is at the revision last seen.
    if (followedRevision_ == store_.revision()) {
        return;
    }
    followedRevision_ = store_.revision();
    // After an outside change a byte position may fall inside a multi-byte character, so both ends
    // are moved back to a character's start.
    anchor_ = store_.characterStart(anchor_);
    position_ = store_.characterStart(position_);
    firstLine_ = std::min(firstLine_, store_.lineCount() - 1);
    // The row within the top line is reset, since that line's rows may have changed.
    firstRow_ = 0;
    refreshScrollRange();
    viewport()->update();
    if (MonospaceCodeTextAccessible::listening()) {
        // Changed from outside (replace all, a reload): what was there is gone, where and what came is known.
        const QuickEditTextStore::Change change = store_.lastChange();
        // The inserted range is clamped to the store's end before it is read.
        const std::size_t end = std::min(change.from + change.inserted, store_.size());
        announceChange(static_cast<int>(offsets_->unitsBefore(change.from)), QString(),
                       QuickEditUtf16::decode(store_.text(change.from, end)));
        announceCaret();
    }
}

// ---- Positions

qsizetype MonospaceCodeTextView::unitsInLine(std::size_t line, std::size_t position) const
{
    // Converts a byte position into UTF-16 units from its line's start; in a line beginning "é=1",
    // byte 2 of the line is unit 1, since é is two bytes and one unit.
    return QuickEditUtf16::unitsBefore(store_.lineText(line), position - store_.lineStart(line));
}

std::size_t MonospaceCodeTextView::positionOfUnits(std::size_t line, qsizetype units) const
{
    // The inverse: UTF-16 units within the line back to a byte position in the store.
    return store_.lineStart(line) + QuickEditUtf16::bytesBefore(store_.lineText(line), units);
}

int MonospaceCodeTextView::caretUnits(std::size_t line) const
{
    const int units = static_cast<int>(unitsInLine(line, position_));
    // While composing, the caret sits inside the preedit text, preeditCaret_ units past the
    // insertion point.
    return preedit_.isEmpty() ? units : units + preeditCaret_;
}

MonospaceCodeTextView::Row MonospaceCodeTextView::rowOf(std::size_t position) const
{
    const std::size_t line = store_.lineOf(std::min(position, store_.size()));
    // Only the caret's own position counts the preedit; other positions map by the stored text
    // alone.
    const int units = position == position_ ? caretUnits(line) : static_cast<int>(unitsInLine(line, position));
    const QTextLine row = layoutOf(line).lineForTextPosition(units);
    // An offset the layout has no row for is put on row 0.
    return Row{line, row.isValid() ? row.lineNumber() : 0};
}

std::size_t MonospaceCodeTextView::positionInRow(Row row, qreal x) const
{
    const QTextLine line = layoutOf(row.line).lineAt(row.row);
    if (!line.isValid()) {
        // An invalid row maps to the start of its line.
        return store_.lineStart(row.line);
    }
    // xToCursor answers in UTF-16 units, which are turned back into a byte position.
    return positionOfUnits(row.line, line.xToCursor(x));
}

std::size_t MonospaceCodeTextView::positionAt(QPoint point) const
{
    qreal y = topInset();
    Row at{firstLine_, firstRow_};
    if (point.y() < y) {
        // Above the view (a drag going up): the rows above the top, so the caret brings them into view.
        const int above = point.y() < 0 ? 1 + static_cast<int>(-point.y() / QFontMetricsF(font()).height()) : 0;
        // x is measured from the text's left edge, past the inset.
        return positionInRow(stepRows(at, -above), point.x() - kInset);
    }
    while (true) {
        const qreal height = rowHeight(at);
        if (point.y() < y + height) {
            return positionInRow(at, point.x() - kInset);
        }
        y += height;
        const Row next = stepRows(at, 1);
        if (next.line == at.line && next.row == at.row) {
            // Below the last row: its end when right of the text, as anywhere else on that row.
            return positionInRow(at, point.x() - kInset);
        }
        at = next;
    }
}

qreal MonospaceCodeTextView::caretX() const
{
    const Row row = rowOf(position_);
    const QTextLine line = layoutOf(row.line).lineAt(row.row);
    // The caret's x within its row, counting any preedit before it.
    return line.isValid() ? line.cursorToX(caretUnits(row.line)) : 0;
}

QRect MonospaceCodeTextView::characterRect(std::size_t position) const
{
    position = std::min(position, store_.size());
    const Row row = rowOf(position);
    const qreal top = rowTop(row);
    const qreal height = rowHeight(row);
    // Rows not on screen give an empty rectangle.
    if (top + height <= 0 || top >= viewport()->height()) {
        return {};
    }
    const QTextLine line = layoutOf(row.line).lineAt(row.row);
    if (!line.isValid()) {
        return {};
    }
    const int units = static_cast<int>(unitsInLine(row.line, position));
    const qreal left = line.cursorToX(units);
    const int next = layoutOf(row.line).nextCursorPosition(units);
    // The width runs to the next cursor position; at a line's end the font's average character
    // width stands in.
    const qreal right = next > units ? line.cursorToX(next) : left + QFontMetricsF(font()).averageCharWidth();
    return QRectF(left + kInset, top, std::max<qreal>(1, right - left), height).toAlignedRect();
}

void MonospaceCodeTextView::showPosition(std::size_t position)
{
    // Called from outside, such as accessibility, so pending outside changes are taken in first.
    follow();
    const Row row = rowOf(std::min(position, store_.size()));
    const qreal top = rowTop(row);
    // The view scrolls only when the row is not fully visible, and then puts that row at the top,
    // clamped by setTop.
    if (top < 0 || top + rowHeight(row) > viewport()->height()) {
        setTop(row);
    }
}

QRect MonospaceCodeTextView::caretRect() const
{
    const Row row = rowOf(position_);
    const qreal top = rowTop(row);
    // The caret is 2 px wide and as tall as its row.
    return QRect(static_cast<int>(caretX() + kInset), static_cast<int>(top), 2, static_cast<int>(rowHeight(row)));
}

void MonospaceCodeTextView::ensureCaretVisible()
{
    const Row caret = rowOf(position_);
    // A caret above the top becomes the new top row.
    if (rowBefore(caret.line, caret.row, firstLine_, firstRow_)) {
        setTop(caret);
        return;
    }
    const qreal top = rowTop(caret);
    // A caret row that fits entirely on screen needs no scrolling.
    if (top + rowHeight(caret) <= viewport()->height()) {
        return;
    }
    // The caret's row goes to the bottom: as many rows above it as fit.
    Row at = caret;
    qreal used = rowHeight(caret);
    while (true) {
        const Row previous = stepRows(at, -1);
        if (previous.line == at.line && previous.row == at.row) {
            break;
        }
        const qreal height = rowHeight(previous);
        if (used + height > viewport()->height()) {
            break;
        }
        used += height;
        at = previous;
    }
    setTop(at);
}

// ---- Movements

std::size_t MonospaceCodeTextView::previousCharacter(std::size_t position) const
{
    const std::size_t line = store_.lineOf(position);
    if (position <= store_.lineStart(line)) {
        // At a line's start the previous position is the end of the line before, so the break is
        // crossed in one step.
        return line > 0 ? store_.lineEnd(line - 1) : 0;
    }
    const int units = static_cast<int>(unitsInLine(line, position));
    // SkipCharacters moves by whole grapheme clusters, so a letter with its combining mark is
    // passed in one step.
    return positionOfUnits(line, layoutOf(line).previousCursorPosition(units, QTextLayout::SkipCharacters));
}

std::size_t MonospaceCodeTextView::nextCharacter(std::size_t position) const
{
    const std::size_t line = store_.lineOf(position);
    if (position >= store_.lineEnd(line)) {
        // At a line's end the next position is the start of the following line, skipping the
        // break's bytes in one step, whether one byte or two.
        return line + 1 < store_.lineCount() ? store_.lineStart(line + 1) : store_.size();
    }
    const int units = static_cast<int>(unitsInLine(line, position));
    return positionOfUnits(line, layoutOf(line).nextCursorPosition(units, QTextLayout::SkipCharacters));
}

std::size_t MonospaceCodeTextView::previousWord(std::size_t position) const
{
    const std::size_t line = store_.lineOf(position);
    if (position <= store_.lineStart(line)) {
        // At a line's start a word step is a character step, which crosses the break.
        return previousCharacter(position);
    }
    const int units = static_cast<int>(unitsInLine(line, position));
    return positionOfUnits(line, layoutOf(line).previousCursorPosition(units, QTextLayout::SkipWords));
}

std::size_t MonospaceCodeTextView::nextWord(std::size_t position) const
{
    const std::size_t line = store_.lineOf(position);
    if (position >= store_.lineEnd(line)) {
        return nextCharacter(position);
    }
    const int units = static_cast<int>(unitsInLine(line, position));
    return positionOfUnits(line, layoutOf(line).nextCursorPosition(units, QTextLayout::SkipWords));
}

std::size_t MonospaceCodeTextView::verticalMove(int rows) const
{
    const Row from = rowOf(position_);
    const Row to = stepRows(from, rows);
    if (to.line == from.line && to.row == from.row) {
        // Up on the first row goes to the start, down on the last to the end.
        return rows < 0 ? 0 : store_.size();
    }
    // preferredX_ keeps the column across rows of different lengths, so moving through a short
    // line and on comes back to the same x.
    return positionInRow(to, preferredX_);
}

std::size_t MonospaceCodeTextView::rowEdge(bool end) const
{
    const Row row = rowOf(position_);
    const QTextLayout& layout = layoutOf(row.line);
    const QTextLine line = layout.lineAt(row.row);
    if (!line.isValid()) {
        return position_;
    }
    int units = line.textStart();
    if (end) {
        units += line.textLength();
        // A wrapped row ends before the space it broke at, so the caret stays on it.
        if (row.row + 1 < layout.lineCount() && units > line.textStart() && layout.text().at(units - 1).isSpace()) {
            --units;
        }
    }
    return positionOfUnits(row.line, units);
}

void MonospaceCodeTextView::wordAt(std::size_t position, std::size_t& from, std::size_t& to) const
{
    const std::size_t line = store_.lineOf(position);
    const QString text = layoutOf(line).text();
    const qsizetype units = unitsInLine(line, position);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(units);
    qsizetype start = units;
    if (!finder.isAtBoundary()) {
        // A failed search yields -1, clamped to the line's start below.
        start = finder.toPreviousBoundary();
    }
    finder.setPosition(units);
    // With no later boundary the word runs to the line's end.
    qsizetype end = finder.toNextBoundary();
    if (end < 0) {
        end = text.size();
    }
    from = positionOfUnits(line, std::max<qsizetype>(start, 0));
    to = positionOfUnits(line, end);
}

void MonospaceCodeTextView::moveTo(std::size_t position, bool extend, bool keepColumn)
{
    // Positions past the end are clamped to the store's size.
    position_ = std::min(position, store_.size());
    if (!extend) {
        anchor_ = position_;
    }
    // Only vertical moves keep the remembered column; every other move forgets it.
    if (!keepColumn) {
        preferredX_ = -1;
    }
    store_.closeStep();
    ensureCaretVisible();
    selectionChanged();
    restartBlink();
}

void MonospaceCodeTextView::setSelection(std::size_t anchor, std::size_t position)
{
    follow();
    // Both ends are snapped to character starts, since the bytes come from outside callers.
    anchor_ = store_.characterStart(anchor);
    moveTo(store_.characterStart(position), true);
}

void MonospaceCodeTextView::moveCaretToEnd()
{
    follow();
    moveTo(store_.size(), false);
}

void MonospaceCodeTextView::selectAll()
{
    follow();
    anchor_ = 0;
    moveTo(store_.size(), true);
}

void MonospaceCodeTextView::selectionChanged()
{
    // The X selection gets the text once the selection rests: Shift+arrows held over a large selection would
    // otherwise copy all of it at every step.
    if (hasSelection() && !selecting_ && QApplication::clipboard()->supportsSelection()) {
        // The timer's timeout copies the selection only if it is still there then.
        selectionHandOver_.start();
    }
    viewport()->update();
    announceCaret();
}

void MonospaceCodeTextView::announceCaret()
{
    if (!MonospaceCodeTextAccessible::listening()) {
        return;
    }
    const int caret = static_cast<int>(offsets_->unitsBefore(position_));
    // A selection event goes out also when a selection has just ended, so tools hear it collapse;
    // announcedSelection_ remembers whether the last event carried one.
    if (hasSelection() || announcedSelection_) {
        const int start = hasSelection() ? static_cast<int>(offsets_->unitsBefore(selectionStart())) : caret;
        const int end = hasSelection() ? static_cast<int>(offsets_->unitsBefore(selectionEnd())) : caret;
        QAccessibleTextSelectionEvent selection(this, start, end);
        selection.setCursorPosition(caret);
        MonospaceCodeTextAccessible::announce(&selection);
        announcedSelection_ = hasSelection();
    }
    QAccessibleTextCursorEvent cursor(this, caret);
    MonospaceCodeTextAccessible::announce(&cursor);
}

void MonospaceCodeTextView::announceChange(int from, const QString& removed, const QString& inserted)
{
    // A replacement is told as a removal followed by an insertion at the same offset; empty parts
    // are not announced.
    if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent removal(this, from, removed);
        MonospaceCodeTextAccessible::announce(&removal);
    }
    if (!inserted.isEmpty()) {
        QAccessibleTextInsertEvent insertion(this, from, inserted);
        MonospaceCodeTextAccessible::announce(&insertion);
    }
}

QString MonospaceCodeTextView::selectedText() const
{
    // The end is clamped to the store's size before reading.
    return QuickEditUtf16::decode(store_.text(selectionStart(), std::min(selectionEnd(), store_.size())));
}

QString MonospaceCodeTextView::toPlainText() const { return QuickEditUtf16::decode(store_.text()); }

// ---- Edits

void MonospaceCodeTextView::replaceSelection(const std::string& bytes, QuickEditTextStore::EditKind kind,
                                             std::optional<QuickEditTextStore::Selection> before)
{
    follow();
    const std::size_t from = selectionStart();
    const std::size_t to = selectionEnd();
    // An empty selection replaced by nothing makes no store change and emits no edited.
    if (from == to && bytes.empty()) {
        return;
    }
    const std::size_t after = from + bytes.size();
    const bool announcing = MonospaceCodeTextAccessible::listening();
    // Offset and removed text are read before the store changes, since both change with the edit.
    const int fromUnits = announcing ? static_cast<int>(offsets_->unitsBefore(from)) : 0;
    const QString removed = announcing ? selectedText() : QString();
    // Undo restores the given selection, or the current one; redo puts the caret after the
    // inserted bytes.
    store_.replace(from, to, bytes, kind, before.value_or(QuickEditTextStore::Selection{anchor_, position_}),
                   {after, after});
    // Recording the new revision keeps follow from taking this edit for an outside change.
    followedRevision_ = store_.revision();
    anchor_ = position_ = after;
    preferredX_ = -1;
    refreshScrollRange();
    ensureCaretVisible();
    restartBlink();
    if (announcing) {
        announceChange(fromUnits, removed, QuickEditUtf16::decode(bytes));
        announceCaret();
    }
    emit edited();
}

void MonospaceCodeTextView::typeText(const QString& text)
{
    const std::string bytes = QuickEditLineEndings::withBreaks(text.toStdString(), usualEnding_());
    // Text holding a line break, or replacing a selection, is recorded as other rather than
    // typing: "a" typed at a caret is typing, while "a\nb" is other.
    const bool breaks = bytes.find_first_of("\r\n") != std::string::npos;
    replaceSelection(bytes, breaks || hasSelection() ? QuickEditTextStore::EditKind::other
                                                     : QuickEditTextStore::EditKind::typing);
}

void MonospaceCodeTextView::replaceRange(std::size_t from, std::size_t to, const QString& text)
{
    follow();
    from = store_.characterStart(from);
    // The end is at least the start, and both are snapped to character starts before they become
    // the selection.
    to = store_.characterStart(std::max(from, to));
    anchor_ = from;
    position_ = to;
    // The range becomes the selection and insertText replaces it, so a tool's edit takes the same
    // path as typing.
    store_.closeStep();
    insertText(text);
}

void MonospaceCodeTextView::insertText(const QString& text)
{
    replaceSelection(QuickEditLineEndings::withBreaks(text.toStdString(), usualEnding_()),
                     QuickEditTextStore::EditKind::other);
}

void MonospaceCodeTextView::deleteSelection() { replaceSelection({}, QuickEditTextStore::EditKind::other); }

void MonospaceCodeTextView::undo() { stepThroughHistory(false); }

void MonospaceCodeTextView::redo() { stepThroughHistory(true); }

void MonospaceCodeTextView::stepThroughHistory(bool forward)
{
    follow();
    // The coming change is read first, so the text it removes can be decoded while it still
    // exists.
    const std::optional<QuickEditTextStore::Change> coming = forward ? store_.redoChange() : store_.undoChange();
    // What goes, read before it goes when a tool listens.
    const bool announcing = MonospaceCodeTextAccessible::listening() && coming.has_value();
    const QuickEditTextStore::Change change = announcing ? *coming : QuickEditTextStore::Change{};
    const QString removed =
        announcing ? QuickEditUtf16::decode(store_.text(change.from, change.from + change.removed)) : QString();
    const int fromUnits = announcing ? static_cast<int>(offsets_->unitsBefore(change.from)) : 0;
    // An empty history returns nothing, and then nothing moves and edited is not emitted.
    if (const auto selection = forward ? store_.redo() : store_.undo()) {
        followedRevision_ = store_.revision();
        anchor_ = store_.characterStart(selection->anchor);
        position_ = store_.characterStart(selection->position);
        refreshScrollRange();
        ensureCaretVisible();
        restartBlink();
        if (announcing) {
            announceChange(fromUnits, removed,
                           QuickEditUtf16::decode(store_.text(change.from, change.from + change.inserted)));
            announceCaret();
        }
        emit edited();
    }
}

void MonospaceCodeTextView::copy() const
{
    if (hasSelection()) {
        QApplication::clipboard()->setText(selectedText());
    }
}

void MonospaceCodeTextView::cut()
{
    if (hasSelection()) {
        copy();
        // Copied before it is deleted, so the clipboard gets the text.
        deleteSelection();
    }
}

void MonospaceCodeTextView::paste()
{
    const QString text = QApplication::clipboard()->text();
    if (!text.isEmpty()) {
        insertText(text);
    }
}

// ---- Events

bool MonospaceCodeTextView::event(QEvent* event)
{
    // Accepting the override makes the key arrive as a key press here instead of firing a window
    // shortcut.
    if (event->type() == QEvent::ShortcutOverride && isEditorKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

bool MonospaceCodeTextView::viewportEvent(QEvent* event)
{
    // A new viewport size changes the text width and the rows that fit, so the range is computed
    // again.
    if (event->type() == QEvent::Resize) {
        refreshScrollRange();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void MonospaceCodeTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    refreshScrollRange();
}

// Tab and Backtab stay in the editor instead of moving focus; Tab types a tab below.
bool MonospaceCodeTextView::focusNextPrevChild(bool) { return false; }

void MonospaceCodeTextView::keyPressEvent(QKeyEvent* event)
{
    follow();
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    // Standard shortcuts are checked before the key switch, so Ctrl+C, for one, never reaches the
    // typing path.
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    if (event->matches(QKeySequence::Redo) || (control && event->key() == Qt::Key_Y)) {
        redo();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cut();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        // Ctrl moves by words; without Shift, a selection collapses to its start instead of moving
        // a character.
        moveTo(control                      ? previousWord(position_)
               : hasSelection() && !shift ? selectionStart()
                                          : previousCharacter(position_),
               shift);
        return;
    case Qt::Key_Right:
        moveTo(control                      ? nextWord(position_)
               : hasSelection() && !shift ? selectionEnd()
                                          : nextCharacter(position_),
               shift);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The column is taken on the first vertical move and kept through the ones that follow,
        // since moveTo is told to keep it.
        if (preferredX_ < 0) {
            preferredX_ = caretX();
        }
        moveTo(verticalMove(event->key() == Qt::Key_Up ? -1 : 1), shift, true);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // A page is the visible rows less one, so one row stays in view: 20 rows scroll 19.
        const int rows = std::max(1, visibleRows() - 1) * (event->key() == Qt::Key_PageUp ? -1 : 1);
        if (preferredX_ < 0) {
            preferredX_ = caretX();
        }
        // The view scrolls first and the caret then moves the same rows, so it keeps its place on
        // screen.
        scrollRows(rows);
        moveTo(verticalMove(rows), shift, true);
        return;
    }
    case Qt::Key_Home: moveTo(control ? 0 : rowEdge(false), shift); return;
    case Qt::Key_End: moveTo(control ? store_.size() : rowEdge(true), shift); return;
    case Qt::Key_Backspace:
        if (hasSelection()) {
            deleteSelection();
        } else if (position_ > 0) {
            // Undone, the text comes back with the caret where it stood, not selected.
            const QuickEditTextStore::Selection caret{position_, position_};
            // The anchor is set to the previous character or word, so replaceSelection deletes the
            // range between it and the caret.
            anchor_ = control ? previousWord(position_) : previousCharacter(position_);
            replaceSelection({}, QuickEditTextStore::EditKind::deleteBackward, caret);
        }
        return;
    case Qt::Key_Delete:
        if (hasSelection()) {
            deleteSelection();
        } else if (position_ < store_.size()) {
            const QuickEditTextStore::Selection caret{position_, position_};
            anchor_ = control ? nextWord(position_) : nextCharacter(position_);
            replaceSelection({}, QuickEditTextStore::EditKind::deleteForward, caret);
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift+Return starts a line like Return.
        replaceSelection(std::string(QuickEditLineEndings::spelling(usualEnding_())),
                         QuickEditTextStore::EditKind::other);
        return;
    case Qt::Key_Tab: typeText(QStringLiteral("\t")); return;
    // Escape is left to the parent.
    case Qt::Key_Escape: event->ignore(); return;
    default: break;
    }
    const QString text = event->text();
    const bool commands = control || event->modifiers().testFlag(Qt::MetaModifier);
    const bool printable =
        std::all_of(text.begin(), text.end(), [](QChar unit) { return unit.isPrint() || unit.isSurrogate(); });
    if (!commands && !text.isEmpty() && printable) {
        typeText(text);
        return;
    }
    // Keys the editor does not use go on to the parent.
    event->ignore();
}

void MonospaceCodeTextView::inputMethodEvent(QInputMethodEvent* event)
{
    follow();
    if (!preedit_.isEmpty() || !event->preeditString().isEmpty()) {
        // The cached layout of the caret's line holds the old preedit, so it is dropped.
        layouts_.erase(store_.lineOf(position_));
    }
    // The old preedit goes before the commit string is typed, so the committed text lands at the
    // caret and the new preedit follows it.
    preedit_.clear();
    if (!event->commitString().isEmpty()) {
        typeText(event->commitString());
    }
    preedit_ = event->preeditString();
    // Unless the input method says otherwise, the caret sits at the end of the preedit.
    preeditCaret_ = static_cast<int>(preedit_.size());
    preeditCaretShown_ = true;
    preeditFormats_.clear();
    if (!preedit_.isEmpty()) {
        // All of it underlined, as compositions are; the input method's formats go over that.
        QTextLayout::FormatRange whole;
        whole.start = 0;
        whole.length = static_cast<int>(preedit_.size());
        whole.format.setFontUnderline(true);
        preeditFormats_.append(whole);
    }
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            preeditCaret_ = std::clamp(attribute.start, 0, static_cast<int>(preedit_.size()));
            // A cursor attribute of length 0 hides the caret.
            preeditCaretShown_ = attribute.length != 0;
        } else if (attribute.type == QInputMethodEvent::TextFormat && attribute.length > 0) {
            QTextCharFormat format = attribute.value.value<QTextFormat>().toCharFormat();
            if (format.isValid()) {
                QTextLayout::FormatRange part;
                part.start = attribute.start;
                part.length = attribute.length;
                part.format = format;
                preeditFormats_.append(part);
            }
        }
    }
    if (!preedit_.isEmpty()) {
        // Typing the commit may have rebuilt the caret's line without the new preedit, so that
        // layout is dropped again.
        layouts_.erase(store_.lineOf(position_));
    }
    viewport()->update();
    event->accept();
}

QVariant MonospaceCodeTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled: return true;
    // caretRect is in viewport coordinates; the viewport's offset makes it widget coordinates.
    case Qt::ImCursorRectangle: return caretRect().translated(viewport()->pos());
    case Qt::ImFont: return font();
    case Qt::ImHints: return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImCursorPosition: {
        const std::size_t line = store_.lineOf(position_);
        // Offsets are within the caret's line, which is the surrounding text given below.
        return static_cast<int>(unitsInLine(line, position_));
    }
    case Qt::ImAnchorPosition: {
        const std::size_t line = store_.lineOf(position_);
        // The anchor is clamped into the caret's line, since only that line is given as
        // surrounding text.
        const std::size_t anchor = std::clamp(anchor_, store_.lineStart(line), store_.lineEnd(line));
        return static_cast<int>(unitsInLine(line, anchor));
    }
    case Qt::ImSurroundingText: return QuickEditUtf16::decode(store_.lineText(store_.lineOf(position_)));
    case Qt::ImCurrentSelection: return selectedText();
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void MonospaceCodeTextView::mousePressEvent(QMouseEvent* event)
{
    follow();
    if (!preedit_.isEmpty()) {
        // What is being composed goes in where it stands before the caret moves.
        QGuiApplication::inputMethod()->commit();
    }
    const std::size_t at = positionAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        if (hasSelection() && !event->modifiers().testFlag(Qt::ShiftModifier) && at >= selectionStart() &&
            at < selectionEnd()) {
            // On the selection: a drag of it, or a click that puts the caret there on release.
            dragPending_ = true;
            dragFrom_ = event->position().toPoint();
            return;
        }
        selecting_ = true;
        moveTo(at, event->modifiers().testFlag(Qt::ShiftModifier));
    } else if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        const QString selection = QApplication::clipboard()->text(QClipboard::Selection);
        moveTo(at, false);
        if (!selection.isEmpty()) {
            insertText(selection);
        }
    }
}

void MonospaceCodeTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (dragPending_) {
        if (event->buttons().testFlag(Qt::LeftButton) &&
            (event->position().toPoint() - dragFrom_).manhattanLength() >= QApplication::startDragDistance()) {
            dragPending_ = false;
            dragSelection();
        }
        return;
    }
    if (selecting_ && event->buttons().testFlag(Qt::LeftButton)) {
        follow();
        moveTo(positionAt(event->position().toPoint()), true);
    }
}

void MonospaceCodeTextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && dragPending_) {
        dragPending_ = false;
        follow();
        // A click on the selection that never became a drag puts the caret at the release point.
        moveTo(positionAt(event->position().toPoint()), false);
        return;
    }
    if (event->button() == Qt::LeftButton && selecting_) {
        selecting_ = false;
        // With selecting_ cleared, selectionChanged now starts the X selection timer.
        selectionChanged();
    }
}

void MonospaceCodeTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    dragPending_ = false;
    follow();
    std::size_t from = 0;
    std::size_t to = 0;
    // A double click selects the word under the point; the anchor goes to its start and the caret
    // to its end.
    wordAt(positionAt(event->position().toPoint()), from, to);
    anchor_ = from;
    moveTo(to, true);
}

void MonospaceCodeTextView::wheelEvent(QWheelEvent* event)
{
    follow();
    // A notch is 120 eighths of a degree and scrolls wheelScrollLines rows; finer wheels add up to that.
    wheelEighths_ += event->angleDelta().y() * QApplication::wheelScrollLines();
    const int rows = wheelEighths_ / 120;
    wheelEighths_ -= rows * 120;
    // At an end the leftover is cleared and the event ignored, so a parent can scroll instead.
    if (rows != 0 && !scrollRows(-rows)) {
        wheelEighths_ = 0;
        event->ignore();
        return;
    }
    event->accept();
}

std::unique_ptr<QMenu> MonospaceCodeTextView::createContextMenu()
{
    auto menu = std::make_unique<QMenu>();
    // Each action shows its standard shortcut and is enabled only when it can act.
    const auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled, auto action) {
        QAction* item = menu->addAction(text, this, action);
        item->setShortcut(QKeySequence(key));
        item->setEnabled(enabled);
        return item;
    };
    const auto text = [this](std::string_view en, std::string_view tr) {
        // language_ picks the label's language from each English and Turkish pair.
        return QString::fromStdString(vexoText(en, tr, language_));
    };
    add(text("&Undo", "&Geri Al"), QKeySequence::Undo, store_.canUndo(), [this] { undo(); });
    add(text("&Redo", "Yi&nele"), QKeySequence::Redo, store_.canRedo(), [this] { redo(); });
    menu->addSeparator();
    add(text("Cu&t", "&Kes"), QKeySequence::Cut, hasSelection(), [this] { cut(); });
    add(text("&Copy", "K&opyala"), QKeySequence::Copy, hasSelection(), [this] { copy(); });
    add(text("&Paste", "&Yapıştır"), QKeySequence::Paste, !QApplication::clipboard()->text().isEmpty(),
        [this] { paste(); });
    add(text("Delete", "Sil"), QKeySequence::Delete, hasSelection(), [this] { deleteSelection(); });
    menu->addSeparator();
    add(text("Select All", "Tümünü Seç"), QKeySequence::SelectAll, store_.size() > 0, [this] { selectAll(); });
    return menu;
}

void MonospaceCodeTextView::contextMenuEvent(QContextMenuEvent* event)
{
    follow();
    // The menu lives until exec returns, then its unique_ptr deletes it.
    createContextMenu()->exec(event->globalPos());
}

void MonospaceCodeTextView::paintEvent(QPaintEvent*)
{
    follow();
    QPainter painter(viewport());
    painter.setPen(textColor());
    const qreal bottom = viewport()->height();
    const std::size_t selectionFrom = selectionStart();
    const std::size_t selectionTo = selectionEnd();
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    qreal y = topInset();
    std::size_t line = firstLine_;
    // Lines are drawn from the top line down until past the viewport's bottom.
    for (; line < store_.lineCount() && y < bottom; ++line) {
        QTextLayout& layout = layoutOf(line);
        // firstRow_ is clamped to the layout's rows, which may now be fewer.
        const int firstRow = line == firstLine_ ? std::min(firstRow_, layout.lineCount() - 1) : 0;
        // The layout is drawn shifted up by the rows scrolled past in the top line.
        const qreal skipped = layout.lineAt(firstRow).y();
        QList<QTextLayout::FormatRange> selections;
        const std::size_t start = store_.lineStart(line);
        const std::size_t end = store_.lineEnd(line);
        // A selection that starts exactly at the line's end still counts, so a selected break
        // shows.
        if (selectionFrom < selectionTo && selectionFrom <= end && selectionTo > start) {
            QTextLayout::FormatRange range;
            range.start = static_cast<int>(unitsInLine(line, std::max(selectionFrom, start)));
            range.length = static_cast<int>(unitsInLine(line, std::min(selectionTo, end))) - range.start;
            range.format.setBackground(palette().brush(group, QPalette::Highlight));
            range.format.setForeground(palette().brush(group, QPalette::HighlightedText));
            selections.append(range);
            if (selectionTo > end && line + 1 < store_.lineCount()) {
                // The line's break is selected too: the selection runs on to the right edge.
                QTextLayout::FormatRange rest = range;
                // The extra range starts just past the line's last character, where the break
                // sits.
                rest.start = static_cast<int>(layout.text().size());
                rest.length = 1;
                rest.format.setProperty(QTextFormat::FullWidthSelection, true);
                selections.append(rest);
            }
        }
        layout.draw(&painter, QPointF(kInset, y - skipped), selections);
        const QTextLine last = layout.lineAt(layout.lineCount() - 1);
        // y moves down by the part of this line that was shown.
        y += last.y() + last.height() - skipped;
    }
    // Only what is on screen stays laid out.
    for (auto it = layouts_.begin(); it != layouts_.end();) {
        // line is one past the last line drawn, so every layout outside the drawn span is dropped.
        it = it->first < firstLine_ || it->first >= line ? layouts_.erase(it) : std::next(it);
    }
    // The caret is hidden under a selection, and during composition when the input method hides
    // it.
    if (caretShown() && !hasSelection() && (preedit_.isEmpty() || preeditCaretShown_)) {
        painter.fillRect(caretRect(), caretColor());
    }
    // A 2 px bar marks where a drop would land.
    if (dropPosition_) {
        const QRect at = characterRect(*dropPosition_);
        if (!at.isEmpty()) {
            painter.fillRect(QRect(at.left(), at.top(), 2, at.height()), caretColor());
        }
    }
}

void MonospaceCodeTextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
}

void MonospaceCodeTextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    blink_.stop();
    viewport()->update();
}

void MonospaceCodeTextView::timerEvent(QTimerEvent* event)
{
    // Other timers go to the base class.
    if (event->timerId() != blink_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    caretVisible_ = !caretVisible_;
    viewport()->update();
}

void MonospaceCodeTextView::restartBlink()
{
    caretVisible_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0) {
        // Each toggle takes half the flash time, so one on-off cycle matches it: 1000 ms toggles
        // every 500.
        blink_.start(flash / 2, this);
    } else {
        // Without focus, or with a flash time of 0, the caret does not blink.
        blink_.stop();
    }
    viewport()->update();
}

// ---- Dragging text

QByteArray MonospaceCodeTextView::ownDragMark() const
{
    // Process, view, revision and selection bounds: a drop matches only when it comes from this
    // view with the same text and selection.
    return QStringLiteral("%1:%2:%3:%4:%5")
        .arg(QApplication::applicationPid())
        .arg(reinterpret_cast<quintptr>(this))
        .arg(store_.revision())
        .arg(selectionStart())
        .arg(selectionEnd())
        .toUtf8();
}

std::unique_ptr<QMimeData> MonospaceCodeTextView::createDragData() const
{
    auto data = std::make_unique<QMimeData>();
    data->setText(selectedText());
    data->setData(kOwnDragFormat, ownDragMark());
    return data;
}

bool MonospaceCodeTextView::isOwnDrag(const QMimeData* data) const
{
    // The mark is built again now, so any change since the drag began makes the data count as
    // foreign.
    return data != nullptr && hasSelection() && data->data(kOwnDragFormat) == ownDragMark();
}

void MonospaceCodeTextView::dragSelection()
{
    follow();
    const std::uint64_t revision = store_.revision();
    const std::size_t from = selectionStart();
    const std::size_t to = selectionEnd();
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the mime data, so the pointer is released to it.
    drag->setMimeData(createDragData().release());
    // exec runs an event loop during which the view may be deleted; the QPointer turns null if so.
    const QPointer<MonospaceCodeTextView> alive(this);
    // Move is proposed by default; the target may choose copy.
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    if (!alive) {
        // The sheet closed while the drag ran.
        return;
    }
    // Moved elsewhere: the text leaves here. A drop back in here changed the text already, and so did
    // anything else meanwhile: then nothing more is taken away.
    if (done == Qt::MoveAction && store_.revision() == revision && selectionStart() == from &&
        selectionEnd() == to) {
        deleteSelection();
    }
}

void MonospaceCodeTextView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags carrying text are taken.
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    follow();
    event->acceptProposedAction();
    dropPosition_ = positionAt(event->position().toPoint());
    viewport()->update();
}

void MonospaceCodeTextView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    follow();
    event->acceptProposedAction();
    dropPosition_ = positionAt(event->position().toPoint());
    viewport()->update();
}

void MonospaceCodeTextView::dragLeaveEvent(QDragLeaveEvent*)
{
    dropPosition_.reset();
    viewport()->update();
}

void MonospaceCodeTextView::dropEvent(QDropEvent* event)
{
    follow();
    dropPosition_.reset();
    viewport()->update();
    const QMimeData* data = event->mimeData();
    if (!data->hasText()) {
        event->ignore();
        return;
    }
    // The drop point is snapped to a character's start.
    const std::size_t at = store_.characterStart(positionAt(event->position().toPoint()));
    const bool copying =
        event->modifiers().testFlag(Qt::ControlModifier) || !event->possibleActions().testFlag(Qt::MoveAction);
    if (isOwnDrag(data)) {
        // The ends are included, so a drop just at the start or end of the selection also counts
        // as on itself.
        if (at >= selectionStart() && at <= selectionEnd()) {
            // Dropped on itself: nothing moves.
            event->ignore();
            return;
        }
        if (copying) {
            // A copying drop inserts the selected bytes as they are.
            insertSelected(at, store_.text(selectionStart(), selectionEnd()));
            event->setDropAction(Qt::CopyAction);
        } else {
            moveSelectionTo(at);
            event->setDropAction(Qt::MoveAction);
        }
        event->accept();
    } else {
        // Foreign text goes through withBreaks with the usual ending before it is inserted.
        insertSelected(at, QuickEditLineEndings::withBreaks(data->text().toStdString(), usualEnding_()));
        event->acceptProposedAction();
    }
    // The view takes focus after a drop.
    setFocus(Qt::MouseFocusReason);
}

void MonospaceCodeTextView::insertSelected(std::size_t at, const std::string& bytes)
{
    anchor_ = position_ = at;
    store_.closeStep();
    replaceSelection(bytes, QuickEditTextStore::EditKind::other);
    // replaceSelection left both ends after the inserted bytes; setting the anchor back to the
    // drop point leaves the inserted text selected.
    anchor_ = at;
    selectionChanged();
}

void MonospaceCodeTextView::moveSelectionTo(std::size_t at)
{
    const std::size_t from = selectionStart();
    const std::size_t to = selectionEnd();
    const auto length = static_cast<std::uint32_t>(to - from);
    // After the selection, the removal shifts the drop point back by the length: a selection 10 to
    // 15 dropped at 30 lands at 25.
    const std::size_t landing = at < from ? at : at - length;
    QuickEditTextStore::Batch batch;
    batch.inserted = store_.text(from, to);
    if (at < from) {
        // Both spans are listed in ascending order of position, whichever side the drop is on.
        batch.spans = {{at, 0, length}, {from, length, 0}};
    } else {
        batch.spans = {{from, length, 0}, {at, 0, length}};
    }
    const bool announcing = MonospaceCodeTextAccessible::listening();
    const int fromUnits = announcing ? static_cast<int>(offsets_->unitsBefore(from)) : 0;
    const QString moved = announcing ? QuickEditUtf16::decode(batch.inserted) : QString();
    // Undo restores the old selection; redo selects the moved text at its landing place.
    store_.replaceMany(std::move(batch), {anchor_, position_}, {landing, landing + length});
    followedRevision_ = store_.revision();
    anchor_ = landing;
    position_ = landing + length;
    preferredX_ = -1;
    refreshScrollRange();
    ensureCaretVisible();
    restartBlink();
    if (announcing) {
        announceChange(fromUnits, moved, QString());
        // The landing offset is counted after the store changed, so it matches the text as it now
        // stands.
        announceChange(static_cast<int>(offsets_->unitsBefore(landing)), QString(), moved);
    }
    selectionChanged();
    emit edited();
}
