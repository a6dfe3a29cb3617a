// The quick editor's text view over a real store: the keys a plain text editor takes, selecting with the
// mouse, moving through a wrapped line row by row, the caret kept in view, the clipboard, and undo.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VexoTreskApp/Views/Sheets/QuickEdit/MonospaceCodeTextView.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditTextStore.h"

namespace {

// A view of `text` in a window of the given size, with the keyboard focus.
struct ShownView {
    // The store is declared before the view, so the view is destroyed first.
    QuickEditTextStore store;
    // The view's callback returns whatever `usual` holds when it is called, so setting it after
    // construction changes the break used by later edits.
    QuickEditLineEndings::Ending usual;
    std::unique_ptr<MonospaceCodeTextView> view;

    explicit ShownView(std::string text, QSize size = QSize(420, 240),
                       QuickEditLineEndings::Ending ending = QuickEditLineEndings::lf)
        : store(std::move(text))
        , usual(ending)
    {
        // The lambda holds `this`, so a ShownView must stay where it was built for as long as its
        // view asks for the line ending.
        view = std::make_unique<MonospaceCodeTextView>(store, [this] { return usual; });
        view->resize(size);
        view->show();
        view->activateWindow();
        view->setFocus();
        QApplication::processEvents();
    }
    // The middle of the caret's row when the caret stands at `position`, in the viewport.
    QPoint pointOf(std::size_t position)
    {
        // Both ends are saved so that reading a point leaves the selection exactly as the caller
        // had it.
        const std::size_t anchor = view->anchor();
        const std::size_t caret = view->position();
        // The caret is moved only so that caretRect can report where the caret would stand at
        // `position`.
        view->setSelection(position, position);
        const QPoint point = view->caretRect().center();
        // setSelection takes the anchor first and the caret second, as every test here uses it, so
        // the direction of a selection is restored too.
        view->setSelection(anchor, caret);
        return point;
    }
};

struct Key {
    Qt::Key key;
    // The default lets a bare {Qt::Key_Right} stand for an unmodified key.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Each case: a text, the caret (and anchor) before, the keys, and the text and selection after.
TEST(MonospaceCodeTextView, TakesTheKeysOfAPlainTextEditor)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t anchor;
        std::size_t caret;
        std::vector<Key> keys;
        std::string expected;
        std::size_t expectedAnchor;
        std::size_t expectedCaret;
        // The default of LF means only the Return cases need to name a line ending.
        QuickEditLineEndings::Ending usual = QuickEditLineEndings::lf;
    };
    // The bytes are a 0, e 1, the combining mark 2–3 and z 4. Right from 1 lands at 4, and
    // Backspace at 4 removes bytes 1..4, leaving "az".
    const std::string accented = "ae\xCC\x81z"; // e and a combining acute: one character
    // Worked cases: "down keeps the column" starts at column 4 of "abcdef". The first Down stops
    // at 9, the end of the two-letter "xy", and the second returns to column 4 of "longer", at
    // 10+4=14. "word left" from 13, inside "gamma", goes to its start at 11. Return under crlf
    // inserts 2 bytes, so the caret moves from 1 to 3. The undo cases expect two typed letters, or
    // two backspaces, to come back as a single step.
    const Case cases[] = {
        {"right", "abc", 0, 0, {{Qt::Key_Right}}, "abc", 1, 1},
        {"left at the start", "abc", 0, 0, {{Qt::Key_Left}}, "abc", 0, 0},
        {"right over a CR LF", "a\r\nb", 1, 1, {{Qt::Key_Right}}, "a\r\nb", 3, 3},
        {"left over a CR LF", "a\r\nb", 3, 3, {{Qt::Key_Left}}, "a\r\nb", 1, 1},
        {"right over a cluster", accented, 1, 1, {{Qt::Key_Right}}, accented, 4, 4},
        {"end and home", "one two\nthree", 2, 2, {{Qt::Key_End}}, "one two\nthree", 7, 7},
        {"home", "one two\nthree", 10, 10, {{Qt::Key_Home}}, "one two\nthree", 8, 8},
        {"control end and home", "a\nb\nc", 2, 2, {{Qt::Key_End, Qt::ControlModifier}}, "a\nb\nc", 5, 5},
        {"control home", "a\nb\nc", 4, 4, {{Qt::Key_Home, Qt::ControlModifier}}, "a\nb\nc", 0, 0},
        {"word right", "alpha beta gamma", 0, 0, {{Qt::Key_Right, Qt::ControlModifier}}, "alpha beta gamma", 6, 6},
        {"word left", "alpha beta gamma", 13, 13, {{Qt::Key_Left, Qt::ControlModifier}}, "alpha beta gamma", 11, 11},
        {"down keeps the column", "abcdef\nxy\nlonger", 4, 4, {{Qt::Key_Down}, {Qt::Key_Down}}, "abcdef\nxy\nlonger", 14, 14},
        {"up on the first line goes to the start", "abc\ndef", 2, 2, {{Qt::Key_Up}}, "abc\ndef", 0, 0},
        {"shift selects", "abcdef", 1, 1, {{Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier}}, "abcdef", 1, 3},
        {"left ends a selection at its start", "abcdef", 4, 1, {{Qt::Key_Left}}, "abcdef", 1, 1},
        {"right without shift ends it at its end", "abcdef", 4, 1, {{Qt::Key_Right}}, "abcdef", 4, 4},
        {"select all", "a\r\nb", 1, 1, {{Qt::Key_A, Qt::ControlModifier}}, "a\r\nb", 0, 4},
        {"typing", "ac", 1, 1, {{Qt::Key_B}}, "abc", 2, 2},
        {"typing over a selection", "abcd", 1, 3, {{Qt::Key_X}}, "axd", 2, 2},
        {"backspace takes a cluster", accented, 4, 4, {{Qt::Key_Backspace}}, "az", 1, 1},
        {"backspace takes a whole CR LF", "a\r\nb", 3, 3, {{Qt::Key_Backspace}}, "ab", 1, 1},
        {"delete takes a whole CR LF", "a\r\nb", 1, 1, {{Qt::Key_Delete}}, "ab", 1, 1},
        {"delete a selection", "abcd", 3, 1, {{Qt::Key_Delete}}, "ad", 1, 1},
        {"backspace a word", "one two", 7, 7, {{Qt::Key_Backspace, Qt::ControlModifier}}, "one ", 4, 4},
        {"return takes the file's break", "ab", 1, 1, {{Qt::Key_Return}}, "a\r\nb", 3, 3, QuickEditLineEndings::crlf},
        {"shift return starts a line too", "ab", 1, 1, {{Qt::Key_Return, Qt::ShiftModifier}}, "a\rb", 2, 2, QuickEditLineEndings::cr},
        {"tab", "ab", 1, 1, {{Qt::Key_Tab}}, "a\tb", 2, 2},
        {"undo a typed word at once", "x", 1, 1, {{Qt::Key_A}, {Qt::Key_B}, {Qt::Key_Z, Qt::ControlModifier}}, "x", 1, 1},
        {"redo with control shift z", "x", 1, 1, {{Qt::Key_A}, {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}}, "xa", 2, 2},
        {"redo with control y", "x", 1, 1, {{Qt::Key_A}, {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Y, Qt::ControlModifier}}, "xa", 2, 2},
        {"undone backspaces leave the caret, nothing selected", "abc", 3, 3, {{Qt::Key_Backspace}, {Qt::Key_Backspace}, {Qt::Key_Z, Qt::ControlModifier}}, "abc", 3, 3},
        {"an undone delete leaves the caret", "abc", 1, 1, {{Qt::Key_Delete}, {Qt::Key_Z, Qt::ControlModifier}}, "abc", 1, 1},
    };
    // Each case builds its own view and store, so no undo history carries from one case to the
    // next.
    for (const Case& check : cases) {
        ShownView shown(check.text, QSize(420, 240), check.usual);
        // The anchor goes first, so {4, 1} is a selection of 1..4 with the caret at its start.
        shown.view->setSelection(check.anchor, check.caret);
        for (const Key& key : check.keys) {
            QTest::keyClick(shown.view.get(), key.key, key.modifiers);
        }
        EXPECT_EQ(shown.store.text(), check.expected) << check.name;
        EXPECT_EQ(shown.view->anchor(), check.expectedAnchor) << check.name;
        EXPECT_EQ(shown.view->position(), check.expectedCaret) << check.name;
    }
}

// An input method's composition shows at the caret but is no text until committed; the committed text goes
// in as typing does.
TEST(MonospaceCodeTextView, TakesAnInputMethodsTextWhenItCommits)
{
    ShownView shown("ab");
    shown.view->setSelection(1, 1);
    // The composition is an s with a combining cedilla and no attributes. Nothing in it is
    // committed.
    QInputMethodEvent composing(QStringLiteral("s\u0327"), {});
    QApplication::sendEvent(shown.view.get(), &composing);
    QApplication::processEvents();
    // While composing, the store keeps its bytes unchanged.
    EXPECT_EQ(shown.store.text(), "ab");
    QInputMethodEvent committed;
    // ş is one UTF-16 unit but two UTF-8 bytes.
    committed.setCommitString(QStringLiteral("ş"));
    QApplication::sendEvent(shown.view.get(), &committed);
    EXPECT_EQ(shown.store.text(), "a\xC5\x9F" "b");
    // The view reports the caret at byte 1+2=3. The input method query reports unit 2, the length
    // of "aş", which shows the method is told positions in units.
    EXPECT_EQ(shown.view->position(), 3u);
    EXPECT_EQ(shown.view->inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
    EXPECT_EQ(shown.view->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("aşb"));
}

// A composition stands at the caret underlined, the input method's caret inside it; the text is the same as
// if those letters were typed, but for the underline, and the store has none of it until the commit.
TEST(MonospaceCodeTextView, DrawsACompositionUnderlinedWithItsCaretInside)
{
    ShownView composing("xy\nnext");
    composing.view->setSelection(1, 1);
    // The Cursor attribute at 1 with length 1 puts the input method's caret after the preedit's
    // first letter; in Qt a non-zero length marks that caret as visible.
    const QList<QInputMethodEvent::Attribute> caretAfterA = {
        QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 1, 1, QVariant())};
    QInputMethodEvent preedit(QStringLiteral("abc"), caretAfterA);
    QApplication::sendEvent(composing.view.get(), &preedit);
    EXPECT_EQ(composing.store.text(), "xy\nnext");
    // The view's own caret stays at byte 1 until the commit.
    EXPECT_EQ(composing.view->position(), 1u);

    ShownView typed("xabcy\nnext");
    typed.view->setSelection(2, 2);
    // The reference view has "abc" really typed, with the caret at byte 2, just after the a. The
    // caret drawn inside the composition must sit at the same rect.
    EXPECT_EQ(composing.view->caretRect(), typed.view->caretRect()) << "the caret stands after the a";

    // Drawn without the caret: the two differ only in a line under the composed letters.
    const auto drawn = [](MonospaceCodeTextView& view) {
        // Both views go through the same steps before grabbing, so a pixel difference can only
        // come from the composition's drawing.
        view.clearFocus();
        QApplication::processEvents();
        return view.viewport()->grab().toImage();
    };
    const QImage withComposition = drawn(*composing.view);
    const QImage withLetters = drawn(*typed.view);
    ASSERT_EQ(withComposition.size(), withLetters.size());
    // The font is monospaced, so the distance between the caret at bytes 1 and 2 is one letter's
    // width.
    const int letterWidth = typed.pointOf(2).x() - typed.pointOf(1).x();
    // The box starts one pixel left of the a and is three letters wide plus two pixels of slack.
    // It runs from the top down to two letter widths below the row's middle.
    const QRect letters(typed.pointOf(1).x() - 1, 0, 3 * letterWidth + 2, typed.pointOf(1).y() + letterWidth * 2);
    const QRect row = typed.view->caretRect();
    int differing = 0;
    for (int y = 0; y < withLetters.height(); ++y) {
        for (int x = 0; x < withLetters.width(); ++x) {
            if (withComposition.pixel(x, y) != withLetters.pixel(x, y)) {
                ++differing;
                EXPECT_TRUE(letters.contains(x, y)) << "at " << x << "," << y;
                // Every differing pixel must lie below the row's middle, which is where an
                // underline goes rather than the letters themselves.
                EXPECT_GT(y, row.center().y()) << "under the letters' middle";
            }
        }
    }
    // Requiring at least two letters' width of differing pixels means a mark under a single letter
    // doesn't pass.
    EXPECT_GE(differing, 2 * letterWidth) << "an underline as long as the letters";

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("abc"));
    QApplication::sendEvent(composing.view.get(), &commit);
    EXPECT_EQ(composing.store.text(), "xabcy\nnext");
    // The caret ends at 1+3=4, just after the committed letters.
    EXPECT_EQ(composing.view->position(), 4u);
}

TEST(MonospaceCodeTextView, CopiesCutsAndPastesPlainTextWithTheFilesBreaks)
{
    ShownView shown("one\r\ntwo", QSize(420, 240), QuickEditLineEndings::crlf);
    // Bytes 0..5 are "one" followed by its CR LF.
    shown.view->setSelection(0, 5);
    QTest::keyClick(shown.view.get(), Qt::Key_C, Qt::ControlModifier);
    // Copying keeps the selected bytes as they are, CR LF included.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one\r\n"));
    QTest::keyClick(shown.view.get(), Qt::Key_X, Qt::ControlModifier);
    // Cutting removes those 5 bytes, leaving only "two".
    EXPECT_EQ(shown.store.text(), "two");
    QApplication::clipboard()->setText(QStringLiteral("a\nb"));
    shown.view->moveCaretToEnd();
    // Pasting at the end turns the clipboard's LF into the file's usual CR LF, two bytes.
    QTest::keyClick(shown.view.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(shown.store.text(), "twoa\r\nb") << "pasted lines take the file's break";
    QTest::keyClick(shown.view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown.store.text(), "two") << "a paste is one step";
}

// The right button's menu, its items enabled by what they can do, and each doing it.
TEST(MonospaceCodeTextView, OffersTheEditMenuOfAPlainTextEditor)
{
    ShownView shown("alpha beta");
    // Starting with an empty clipboard makes Paste begin disabled.
    QApplication::clipboard()->clear();
    // A fresh menu is built on each call, so the enabled states reflect the view as it is now.
    // Separators are skipped, the & marks are stripped, and " (off)" is appended to each disabled
    // item.
    const auto enabledItems = [&shown] {
        std::unique_ptr<QMenu> menu = shown.view->createContextMenu();
        QStringList items;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                items << action->text().remove(u'&') + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
            }
        }
        return items.join(QStringLiteral(", "));
    };
    EXPECT_EQ(enabledItems(), QStringLiteral("Undo (off), Redo (off), Cut (off), Copy (off), Paste (off), Delete (off), Select All"));
    shown.view->setSelection(0, 5);
    EXPECT_EQ(enabledItems(), QStringLiteral("Undo (off), Redo (off), Cut, Copy, Paste (off), Delete, Select All"));
    // Triggers every action whose stripped text matches the item. The menu is dropped once the
    // call ends.
    const auto trigger = [&shown](const QString& item) {
        std::unique_ptr<QMenu> menu = shown.view->createContextMenu();
        for (QAction* action : menu->actions()) {
            if (action->text().remove(u'&') == item) {
                action->trigger();
            }
        }
    };
    // After Cut, the clipboard holds "alpha" and there is a step to undo, which turns Paste and
    // Undo on.
    trigger(QStringLiteral("Cut"));
    EXPECT_EQ(shown.store.text(), " beta");
    EXPECT_EQ(enabledItems(), QStringLiteral("Undo, Redo (off), Cut (off), Copy (off), Paste, Delete (off), Select All"));
    shown.view->moveCaretToEnd();
    trigger(QStringLiteral("Paste"));
    EXPECT_EQ(shown.store.text(), " betaalpha");
    trigger(QStringLiteral("Undo"));
    EXPECT_EQ(shown.store.text(), " beta");
    // Redo reapplies the paste; Select All and Delete then leave the store empty.
    trigger(QStringLiteral("Redo"));
    trigger(QStringLiteral("Select All"));
    trigger(QStringLiteral("Delete"));
    EXPECT_EQ(shown.store.text(), "");
}

// A drag entering the view at `at` and dropped there; whether the view took it in.
bool dropOn(MonospaceCodeTextView& view, QPoint at, const QMimeData* data, Qt::KeyboardModifiers modifiers)
{
    // Both copy and move are offered, and the modifiers carry Ctrl for the copy case.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(view.viewport(), &enter);
    // The drop is sent even if the enter was refused; only the enter's acceptance is returned.
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(view.viewport(), &drop);
    return enter.isAccepted();
}

// Dropping text on the view: its own selection moves (one step back) or, with Ctrl, is copied; text from
// elsewhere goes in as plain text with the file's breaks; the dropped text ends up selected.
TEST(MonospaceCodeTextView, TakesDroppedTextAndMovesItsOwnSelection)
{
    enum class From { ownDrag, ownDragWithControl, elsewhere };
    struct Case {
        const char* name;
        From from;
        std::size_t dropAt;
        std::string expected;
        std::size_t expectedAnchor;
        std::size_t expectedCaret;
    };
    // "two" selected in "one two three\nfour".
    const Case cases[] = {
        {"moved forward", From::ownDrag, 13, "one  threetwo\nfour", 10, 13},
        {"moved back", From::ownDrag, 0, "twoone  three\nfour", 0, 3},
        {"moved to the next line", From::ownDrag, 18, "one  three\nfourtwo", 15, 18},
        {"copied with Ctrl", From::ownDragWithControl, 14, "one two three\ntwofour", 14, 17},
        {"dropped on itself", From::ownDrag, 5, "one two three\nfour", 4, 7},
        {"from elsewhere", From::elsewhere, 3, "oneA\r\nB two three\nfour", 3, 7},
    };
    // The bytes are "one " 0–3, "two" 4–6, " three" 7–12, LF 13 and "four" 14–17. Moving to 13
    // first removes the 3 bytes before it, so "two" lands at 10..13; moving to 18 lands it at
    // 15..18. Ctrl copies at 14 without removing anything. A drop at 5, inside the selection,
    // changes nothing. From elsewhere, "A\nB" becomes the 4 bytes "A\r\nB", selected as 3..7.
    for (const Case& check : cases) {
        ShownView shown("one two three\nfour", QSize(420, 240), QuickEditLineEndings::lf);
        // `usual` is set after construction; the view picks it up because its callback reads the
        // member.
        shown.usual = check.from == From::elsewhere ? QuickEditLineEndings::crlf : QuickEditLineEndings::lf;
        shown.view->setSelection(4, 7);
        std::unique_ptr<QMimeData> data;
        if (check.from == From::elsewhere) {
            data = std::make_unique<QMimeData>();
            data->setText(QStringLiteral("A\nB"));
        } else {
            // The view builds its own drag data from the current selection, bytes 4..7.
            data = shown.view->createDragData();
            EXPECT_TRUE(data->hasFormat(QStringLiteral("text/plain"))) << check.name;
            EXPECT_EQ(data->text(), QStringLiteral("two")) << check.name;
        }
        // The drop point is the middle of the caret's row with the caret at that byte.
        const QPoint at = shown.pointOf(check.dropAt);
        const Qt::KeyboardModifiers modifiers =
            check.from == From::ownDragWithControl ? Qt::ControlModifier : Qt::NoModifier;
        EXPECT_TRUE(dropOn(*shown.view, at, data.get(), modifiers)) << check.name;
        EXPECT_EQ(shown.store.text(), check.expected) << check.name;
        EXPECT_EQ(shown.view->anchor(), check.expectedAnchor) << check.name;
        EXPECT_EQ(shown.view->position(), check.expectedCaret) << check.name;
        // Undo is checked only when a step was recorded. The drop on itself records none, and then
        // undo has nothing to take back.
        if (shown.store.canUndo()) {
            shown.view->undo();
            EXPECT_EQ(shown.store.text(), "one two three\nfour") << check.name << ": one step back";
            EXPECT_FALSE(shown.store.canUndo()) << check.name;
        }
    }

    // A drag taken before the text changed is no longer the view's own: it is copied in, not moved.
    ShownView shown("one two three");
    shown.view->setSelection(4, 7);
    // This drag data is taken while the text is still "one two three".
    const std::unique_ptr<QMimeData> stale = shown.view->createDragData();
    shown.view->moveCaretToEnd();
    // Typing x at the end changes the text after the drag was taken.
    QTest::keyClick(shown.view.get(), Qt::Key_X);
    // The same bytes are selected again, so only the staleness of the drag decides between moving
    // and copying.
    shown.view->setSelection(4, 7);
    dropOn(*shown.view, shown.pointOf(0), stale.get(), Qt::NoModifier);
    // The stale drag is copied in at 0, while "two" at 4..7 stays where it was.
    EXPECT_EQ(shown.store.text(), "twoone two threex");
}

// A press on the selection and a release without moving puts the caret there.
TEST(MonospaceCodeTextView, AClickOnTheSelectionPutsTheCaretThere)
{
    ShownView shown("alpha beta gamma");
    shown.view->setSelection(6, 10);
    // Byte 8 lies inside "beta", which is 6..10.
    const QPoint inside = shown.pointOf(8);
    QTest::mousePress(shown.view->viewport(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(shown.view->selectedText(), QStringLiteral("beta")) << "kept while it may be dragged";
    QTest::mouseRelease(shown.view->viewport(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_FALSE(shown.view->hasSelection());
    // The caret ends where the button was released, with the selection gone.
    EXPECT_EQ(shown.view->position(), 8u);
}

TEST(MonospaceCodeTextView, SelectsByDraggingAndAWordByDoubleClicking)
{
    ShownView shown("alpha beta gamma\nsecond line");
    QWidget* viewport = shown.view->viewport();
    // Byte 2 is inside "alpha"; byte 20 is three bytes into "second line", which starts at 17.
    const QPoint from = shown.pointOf(2);
    const QPoint to = shown.pointOf(20);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(viewport, to);
    // This move is built with the left button held in its buttons state and is sent after QTest's
    // own move.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), viewport->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(shown.view->anchor(), 2u);
    EXPECT_EQ(shown.view->position(), 20u);
    EXPECT_EQ(shown.view->selectedText(), QStringLiteral("pha beta gamma\nsec"));

    // Dragging above the view selects on upward as the text scrolls down into it.
    {
        std::string lines;
        for (int line = 0; line < 100; ++line) {
            lines += "row " + std::to_string(line) + "\n";
        }
        ShownView tall(lines, QSize(300, 150));
        tall.view->setSelection(300, 300);
        const std::size_t top = tall.view->firstLine();
        ASSERT_GT(top, 5u);
        QWidget* area = tall.view->viewport();
        // The press is inside the viewport; the move after it goes to y = -5, just above the
        // viewport.
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QMouseEvent up(QEvent::MouseMove, QPointF(20, -5), area->mapToGlobal(QPointF(20, -5)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &up);
        // The view must have scrolled up, with the caret now before the anchor, so the selection
        // grows upward.
        EXPECT_LT(tall.view->firstLine(), top);
        EXPECT_LT(tall.view->position(), tall.view->anchor());
        // The release ends the drag before `tall` goes out of scope.
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(20, -5));
    }

    // A double click inside "beta" selects the whole word, bytes 6..10.
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, shown.pointOf(8));
    EXPECT_EQ(shown.view->selectedText(), QStringLiteral("beta"));

    // A Shift+click at 13 extends the selection from the word's start at 6, giving "beta ga".
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, shown.pointOf(13));
    EXPECT_EQ(shown.view->selectedText(), QStringLiteral("beta ga")) << "shift and a click widen it";
}

// A line far wider than the view wraps into rows: Down and Up move through its rows, End stays on the row.
TEST(MonospaceCodeTextView, MovesThroughTheRowsOfAWrappedLine)
{
    std::string line;
    for (int word = 0; word < 60; ++word) {
        // Each word takes 6 bytes, so the line is 360 bytes with no break in it.
        line += "word" + std::to_string(word % 10) + " ";
    }
    // A 200-pixel width forces the line to wrap into several rows.
    ShownView shown(line + "\nnext", QSize(200, 300));
    const std::size_t lineEnd = line.size();
    shown.view->setSelection(0, 0);
    // Down from byte 0 moves to the next row of the same line, not to the next line.
    QTest::keyClick(shown.view.get(), Qt::Key_Down);
    const std::size_t secondRow = shown.view->position();
    EXPECT_GT(secondRow, 0u);
    EXPECT_LT(secondRow, lineEnd) << "still in the first line";
    EXPECT_GT(shown.view->caretRect().top(), shown.pointOf(0).y());
    QTest::keyClick(shown.view.get(), Qt::Key_End);
    const std::size_t rowEnd = shown.view->position();
    EXPECT_GT(rowEnd, secondRow);
    EXPECT_LT(rowEnd, lineEnd);
    // End goes to the end of the row, not of the line; the caret's y is compared with where it
    // stands at the row's start.
    EXPECT_EQ(shown.view->caretRect().center().y(), shown.pointOf(secondRow).y()) << "End keeps the caret on its row";
    QTest::keyClick(shown.view.get(), Qt::Key_Up);
    // Up moves back onto the first row, before the second row's start.
    EXPECT_LT(shown.view->position(), secondRow);
    // Nothing scrolls sideways: every row fits the width.
    EXPECT_FALSE(shown.view->horizontalScrollBar()->isVisible());
    // The x of the row's end stays within the viewport's width.
    EXPECT_LE(shown.pointOf(rowEnd).x(), shown.view->viewport()->width());
}

TEST(MonospaceCodeTextView, PageDownAndEndKeepTheCaretInView)
{
    std::string text;
    // Every line is short and fits on one row, so rows and lines count the same here.
    for (int line = 0; line < 500; ++line) {
        text += "line " + std::to_string(line) + "\n";
    }
    ShownView shown(text, QSize(300, 200));
    const QRect inside = shown.view->viewport()->rect();
    for (int page = 1; page <= 3; ++page) {
        QTest::keyClick(shown.view.get(), Qt::Key_PageDown);
        // After each PageDown, the caret's rect must lie wholly inside the viewport.
        EXPECT_TRUE(inside.contains(shown.view->caretRect())) << "page " << page;
    }
    EXPECT_GT(shown.view->firstLine(), 0u);
    // The vertical scroll bar's value counts rows and equals firstLine.
    EXPECT_EQ(shown.view->verticalScrollBar()->value(), static_cast<int>(shown.view->firstLine()));
    QTest::keyClick(shown.view.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(inside.contains(shown.view->caretRect()));
    // The text has 500 lines plus an empty one after the final LF, so a firstLine above 480 shows
    // the end is in view.
    EXPECT_GT(shown.view->firstLine(), 480u);
    QTest::keyClick(shown.view.get(), Qt::Key_PageUp);
    EXPECT_TRUE(inside.contains(shown.view->caretRect()));
    QTest::keyClick(shown.view.get(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(shown.view->firstLine(), 0u);
    // The wheel scrolls without moving the caret.
    QWheelEvent wheel(QPointF(50, 50), shown.view->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(shown.view->viewport(), &wheel);
    const auto rowsPerNotch = static_cast<std::size_t>(QApplication::wheelScrollLines());
    // One notch scrolls QApplication::wheelScrollLines() rows, while the caret stays at 0.
    EXPECT_EQ(shown.view->firstLine(), rowsPerNotch);
    EXPECT_EQ(shown.view->position(), 0u);
    // A fine wheel's quarter notches add up to a notch.
    for (int quarter = 0; quarter < 4; ++quarter) {
        // Each event is -30, a quarter notch. The view must add them up rather than drop them, so
        // four of them make a second notch.
        QWheelEvent fine(QPointF(50, 50), shown.view->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -30),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(shown.view->viewport(), &fine);
    }
    EXPECT_EQ(shown.view->firstLine(), 2 * rowsPerNotch);
}

TEST(MonospaceCodeTextView, ShowsInvalidUtf8AsReplacementCharactersAndKeepsItsBytes)
{
    ShownView shown("a\xFF" "b\r\n\xC3");
    // Each invalid byte is shown as one U+FFFD.
    EXPECT_EQ(shown.view->toPlainText(), QStringLiteral("a\uFFFDb\r\n\uFFFD"));
    shown.view->setSelection(1, 1);
    QTest::keyClick(shown.view.get(), Qt::Key_Right);
    // Right moves over the single invalid byte, from 1 to 2.
    EXPECT_EQ(shown.view->position(), 2u) << "one byte, one character";
    QTest::keyClick(shown.view.get(), Qt::Key_X);
    // The x goes in at byte 2, and the invalid bytes on either side are kept exactly as they were.
    EXPECT_EQ(shown.store.text(), "a\xFFxb\r\n\xC3");
}

} // namespace
