// The quick editor's text view: plain text in the monospaced font, white on a dark ground, lines wrapped at
// the width (anywhere when a word is longer), no horizontal scrolling, and the caret in the editor's cyan.
//
// It shows and edits a QuickEditTextStore and lays out only the lines on screen, one QTextLayout each. The
// scroll bar counts lines: its value is the first line shown, which may start some rows up. Positions are
// the store's byte offsets; assistive tools count in UTF-16 units instead (see MonospaceCodeTextAccessible).
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QTextLayout>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditLineEndings.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditTextStore.h"

class QMenu;
class QMimeData;
class QuickEditUtf16Offsets;

class MonospaceCodeTextView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Shows `store`, which stays its owner's; `usualEnding` names the break that Return and the lines of
    // pasted text put in.
    MonospaceCodeTextView(QuickEditTextStore& store, std::function<QuickEditLineEndings::Ending()> usualEnding,
                          QWidget* parent = nullptr);
    ~MonospaceCodeTextView() override;

    static constexpr double kFontSize = 12.5;
    static constexpr int kInset = 10;
    static QColor caretColor();
    static QColor textColor();

    const QuickEditTextStore& store() const { return store_; }
    std::size_t anchor() const { return anchor_; }
    std::size_t position() const { return position_; }
    std::size_t selectionStart() const { return std::min(anchor_, position_); }
    std::size_t selectionEnd() const { return std::max(anchor_, position_); }
    bool hasSelection() const { return anchor_ != position_; }
    QString selectedText() const;
    QString toPlainText() const;

    // Selects from `anchor` to `position` (the caret), brought into view; each end clamped to the text.
    void setSelection(std::size_t anchor, std::size_t position);
    // Puts a selection back after the text was replaced, each end clamped to the new text.
    void restoreSelection(std::size_t anchor, std::size_t position) { setSelection(anchor, position); }
    void moveCaretToStart() { setSelection(0, 0); }
    void moveCaretToEnd();

    // The user's edits, as the keys and the menu make them.
    void insertText(const QString& text);
    // Bytes [from, to) become `text`, one step back, the caret after it (an assistive tool's edit).
    void replaceRange(std::size_t from, std::size_t to, const QString& text);
    void undo();
    void redo();
    void cut();
    void copy() const;
    void paste();
    void deleteSelection();
    void selectAll();

    // Whether the caret is drawn now (it blinks while the view has focus).
    bool caretShown() const { return caretVisible_ && hasFocus(); }
    // Where the caret is drawn, in the viewport.
    QRect caretRect() const;
    // Where the character at `position` is drawn, in the viewport; empty when it is off screen.
    QRect characterRect(std::size_t position) const;
    // The position nearest to a point of the viewport.
    std::size_t positionAtPoint(QPoint point) const { return positionAt(point); }
    // Scrolls so that `position` is on screen, leaving the caret where it is.
    void showPosition(std::size_t position);
    // The whole text's UTF-16 positions, for assistive tools.
    const QuickEditUtf16Offsets& utf16Offsets() const { return *offsets_; }
    // The first line shown and how many of its rows are scrolled past.
    std::size_t firstLine() const { return firstLine_; }
    int firstRow() const { return firstRow_; }

    // The right button's menu: Undo, Redo, Cut, Copy, Paste, Delete and Select All, each enabled when it
    // can do something, in the language last set.
    std::unique_ptr<QMenu> createContextMenu();
    void setLanguage(VexoLanguage language) { language_ = language; }

    // What dragging the selection carries: its text as text/plain, and a mark by which a drop back into
    // this view, on the text as it was, moves it instead of copying.
    std::unique_ptr<QMimeData> createDragData() const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // The user changed the text.
    void edited();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    // One step back (undo) or forward (redo) through the store's history, the caret following it.
    void stepThroughHistory(bool forward);
    // A place on screen: a line and a row of it.
    struct Row {
        std::size_t line = 0;
        int row = 0;
    };

    QTextLayout& layoutOf(std::size_t line) const;
    int rowsOf(std::size_t line) const;
    qreal textWidth() const;
    // Catches up with changes of the store made elsewhere: clamps the selection, drops stale layouts.
    void follow();
    void refreshScrollRange();
    Row lastTopRow() const;
    void setTop(Row top);
    bool scrollRows(int rows);
    int visibleRows() const;
    Row rowOf(std::size_t position) const;
    std::size_t positionAt(QPoint point) const;
    std::size_t positionInRow(Row row, qreal x) const;
    qreal caretX() const;
    // The caret's place in its line's layout: inside the composition while there is one.
    int caretUnits(std::size_t line) const;
    void ensureCaretVisible();
    // Movements of the caret; `extend` keeps the anchor.
    void moveTo(std::size_t position, bool extend, bool keepColumn = false);
    std::size_t previousCharacter(std::size_t position) const;
    std::size_t nextCharacter(std::size_t position) const;
    std::size_t previousWord(std::size_t position) const;
    std::size_t nextWord(std::size_t position) const;
    std::size_t verticalMove(int rows) const;
    std::size_t rowEdge(bool end) const;
    void wordAt(std::size_t position, std::size_t& from, std::size_t& to) const;
    // The one way the user's edits go in.
    // `before` is the selection an undo brings back; the selection now when none is given.
    void replaceSelection(const std::string& bytes, QuickEditTextStore::EditKind kind,
                          std::optional<QuickEditTextStore::Selection> before = std::nullopt);
    void typeText(const QString& text);
    // Drags the selection out: moved (or copied with Ctrl) where it is dropped.
    void dragSelection();
    // Whether `data` is this view's own drag of the selection as it stands now.
    bool isOwnDrag(const QMimeData* data) const;
    QByteArray ownDragMark() const;
    // The selected bytes go to `at` (outside the selection) in one step, and stay selected there.
    void moveSelectionTo(std::size_t at);
    // `bytes` go in at `at` in one step, selected.
    void insertSelected(std::size_t at, const std::string& bytes);
    qreal rowTop(Row row) const;
    qreal rowHeight(Row row) const;
    Row stepRows(Row from, int rows) const;
    qreal topInset() const;
    void selectionChanged();
    // Tell assistive tools, when one listens, where the caret and selection are and what an edit changed.
    void announceCaret();
    void announceChange(int from, const QString& removed, const QString& inserted);
    void restartBlink();
    qsizetype unitsInLine(std::size_t line, std::size_t position) const;
    std::size_t positionOfUnits(std::size_t line, qsizetype units) const;

    QuickEditTextStore& store_;
    std::unique_ptr<QuickEditUtf16Offsets> offsets_;
    std::function<QuickEditLineEndings::Ending()> usualEnding_;
    VexoLanguage language_ = VexoLanguage::en;
    std::size_t anchor_ = 0;
    std::size_t position_ = 0;
    qreal preferredX_ = -1;
    std::size_t firstLine_ = 0;
    int firstRow_ = 0;
    bool settingScrollBar_ = false;
    bool selecting_ = false;
    bool announcedSelection_ = false;
    // A press on the selection that may become a drag of it.
    bool dragPending_ = false;
    QPoint dragFrom_;
    // Where a drag over the view would drop: shown as a caret.
    std::optional<std::size_t> dropPosition_;
    // Wheel turns smaller than a notch, kept until they make a row.
    int wheelEighths_ = 0;
    // Layouts of the lines lately on screen, for the store's revision and the width they were made at.
    mutable std::map<std::size_t, std::unique_ptr<QTextLayout>> layouts_;
    mutable std::uint64_t layoutsRevision_ = 0;
    mutable qreal layoutsWidth_ = -1;
    std::uint64_t followedRevision_ = 0;
    // What an input method is composing, shown underlined at the caret until it commits, with the input
    // method's caret inside it (hidden when it asks so) and its own formats for parts of it.
    QString preedit_;
    int preeditCaret_ = 0;
    bool preeditCaretShown_ = true;
    QList<QTextLayout::FormatRange> preeditFormats_;
    QBasicTimer blink_;
    // Hands the selection to the X selection once it rests.
    QTimer selectionHandOver_;
    bool caretVisible_ = true;
};
