// What assistive tools get of the quick editor's text view: its text counted in UTF-16 units as Qt counts
// them, the caret and selection, edits made through the tool (each one step back), and the events that
// tell of caret moves, selections and edits.
#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VexoTreskApp/Views/Sheets/QuickEdit/MonospaceCodeTextAccessible.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/MonospaceCodeTextView.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditTextStore.h"

namespace {

// A view of `text`, shown with the keyboard focus.
struct SpokenView {
    // The store is declared before the view, so the view is destroyed first and never outlives the
    // store it was built over.
    QuickEditTextStore store;
    std::unique_ptr<MonospaceCodeTextView> view;

    explicit SpokenView(std::string text)
        : store(std::move(text))
    {
        // The line-ending callback always answers LF, so any break the view inserts in these tests
        // is a plain LF.
        view = std::make_unique<MonospaceCodeTextView>(store, [] { return QuickEditLineEndings::lf; });
        view->resize(420, 240);
        view->show();
        view->activateWindow();
        view->setFocus();
        QApplication::processEvents();
    }
    // The text and editable accessors reach their interfaces through this one; the first test
    // checks that each is non-null before the others rely on them.
    QAccessibleInterface* accessible() const { return QAccessible::queryAccessibleInterface(view.get()); }
    QAccessibleTextInterface* text() const { return accessible()->textInterface(); }
    QAccessibleEditableTextInterface* editable() const { return accessible()->editableTextInterface(); }
};

// "a", n with tilde (two bytes), a face outside the first plane (four bytes, two UTF-16 units), a CR LF.
const std::string kMixed = "a\xC3\xB1\xF0\x9F\x98\x80" "b\r\nsecond line\nend";
// This is kMixed as Qt sees it: 22 UTF-16 units against 25 bytes. The units are a 0, ñ 1, the face
// 2–3, b 4, CR 5, LF 6, "second line" 7–17, LF 18 and "end" 19–21.
const QString kMixedText = QStringLiteral("añ\U0001F600b\r\nsecond line\nend");

TEST(MonospaceCodeTextAccessible, ShowsItsTextInUtf16Units)
{
    SpokenView shown(kMixed);
    QAccessibleInterface* accessible = shown.accessible();
    ASSERT_NE(accessible, nullptr);
    // The role and the editable and multiLine states are what mark the view as a multi-line edit
    // field to a tool.
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible->state().editable);
    EXPECT_TRUE(accessible->state().multiLine);
    QAccessibleTextInterface* text = shown.text();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(shown.editable(), nullptr);
    // The count is 22 units, not 25 bytes, so it can't be taken straight from the store's size.
    EXPECT_EQ(text->characterCount(), kMixedText.size());

    struct Range {
        int start;
        int end;
    };
    // {2,4} is exactly the face's surrogate pair. {6,18} starts at the LF inside CR LF, so text()
    // must hand back exactly the units asked for, without widening to whole characters. The last
    // range is the whole text.
    for (const Range range : {Range{0, 2}, Range{1, 5}, Range{2, 4}, Range{4, 8}, Range{6, 18}, Range{17, 22},
                              Range{0, static_cast<int>(kMixedText.size())}}) {
        EXPECT_EQ(text->text(range.start, range.end), kMixedText.mid(range.start, range.end - range.start))
            << range.start << ".." << range.end;
    }

    // The caret and selection, as bytes in the view and as units to the tool.
    shown.view->setSelection(1, 7); // after "a" to after the face
    // Byte 7 (1 for a, 2 for ñ, 4 for the face) is unit 4 (a, ñ and the face's two units), and the
    // anchor at byte 1 is unit 1.
    EXPECT_EQ(text->cursorPosition(), 4);
    ASSERT_EQ(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 4);
    // Converting back from units to bytes: unit 5 is the CR at byte 8, and unit 7, just past the
    // LF, is byte 10.
    text->setSelection(0, 5, 7); // "\r\n"
    EXPECT_EQ(shown.view->anchor(), 8u);
    EXPECT_EQ(shown.view->position(), 10u);
    // Unit 9 is two units into "second", which starts at unit 7 and byte 10, so the caret lands at
    // byte 12. Setting the cursor this way leaves nothing selected.
    text->setCursorPosition(9); // after "se"
    EXPECT_EQ(shown.view->position(), 12u);
    EXPECT_EQ(text->selectionCount(), 0);

    // Pieces round an offset: a character, a line with its break, the ones before and after.
    struct Piece {
        const char* name;
        int offset;
        QAccessible::TextBoundaryType boundary;
        // This picks textBeforeOffset, textAtOffset or textAfterOffset in the loop below.
        int which; // -1 before, 0 at, 1 after
        QString expected;
        int expectedStart;
    };
    // All offsets are in units. At 2 and at 5 a character is the whole surrogate pair and the
    // whole CR LF. Offset 9 lies in "second line", which runs from 7 to 19 with its LF. Offset 22
    // is the end of the text, yet the line there is still "end". Offset 15 falls inside "line",
    // which spans 14..18.
    const Piece pieces[] = {
        {"the face is one character", 2, QAccessible::CharBoundary, 0, QStringLiteral("\U0001F600"), 2},
        {"CR LF is one character", 5, QAccessible::CharBoundary, 0, QStringLiteral("\r\n"), 5},
        {"the character after the face", 2, QAccessible::CharBoundary, 1, QStringLiteral("b"), 4},
        {"the line with its break", 9, QAccessible::LineBoundary, 0, QStringLiteral("second line\n"), 7},
        {"the line before", 9, QAccessible::LineBoundary, -1, QStringLiteral("añ\U0001F600b\r\n"), 0},
        {"the line after", 9, QAccessible::LineBoundary, 1, QStringLiteral("end"), 19},
        {"the last line at the end", 22, QAccessible::LineBoundary, 0, QStringLiteral("end"), 19},
        {"a word", 15, QAccessible::WordBoundary, 0, QStringLiteral("line"), 14},
    };
    for (const Piece& piece : pieces) {
        int from = -1;
        int to = -1;
        const QString found = piece.which < 0   ? text->textBeforeOffset(piece.offset, piece.boundary, &from, &to)
                              : piece.which > 0 ? text->textAfterOffset(piece.offset, piece.boundary, &from, &to)
                                                : text->textAtOffset(piece.offset, piece.boundary, &from, &to);
        EXPECT_EQ(found, piece.expected) << piece.name;
        EXPECT_EQ(from, piece.expectedStart) << piece.name;
        // The end bound must be the start plus the piece's length in units, so a two-unit face
        // ends at 4, not 3.
        EXPECT_EQ(to, piece.expectedStart + piece.expected.size()) << piece.name;
    }

    // Where a character is drawn, and back from that point.
    const QRect face = text->characterRect(2);
    ASSERT_FALSE(face.isEmpty());
    // A point one pixel in from the left edge of the face's rect, halfway down, must map back to
    // unit 2, the first of its pair.
    EXPECT_EQ(text->offsetAtPoint(face.topLeft() + QPoint(1, face.height() / 2)), 2);
}

// Past the first few KiB, offsets still match: the whole text's units are counted in pieces.
TEST(MonospaceCodeTextAccessible, CountsUnitsRightFarIntoALongText)
{
    std::string text;
    QString expected;
    // Each line holds ç (2 bytes, 1 unit), the face (4 bytes, 2 units), a space, the digits and an
    // LF. That is 8 plus the digits in bytes against 5 plus the digits in units, so byte and unit
    // offsets drift 3 further apart on every line.
    for (int line = 0; line < 3000; ++line) {
        text += "ç\xF0\x9F\x98\x80 " + std::to_string(line) + "\n";
        expected += QStringLiteral("ç\U0001F600 ") + QString::number(line) + u'\n';
    }
    SpokenView shown(text);
    QAccessibleTextInterface* spoken = shown.text();
    ASSERT_EQ(spoken->characterCount(), expected.size());
    // The last offset is 3 units before the end, so offset+9 runs past it. Since expected.mid
    // returns only those 3 units, text() must clamp its end to the length.
    for (const int offset : {0, 4097, 10001, 20000, static_cast<int>(expected.size()) - 3}) {
        EXPECT_EQ(spoken->text(offset, offset + 9), expected.mid(offset, 9)) << offset;
    }
    shown.view->moveCaretToEnd();
    // With the caret after the last byte, the reported position is the total unit count.
    EXPECT_EQ(spoken->cursorPosition(), expected.size());
    QTest::keyClick(shown.view.get(), Qt::Key_Z);
    // Typing one ASCII letter adds exactly one unit, and the count must reflect it rather than
    // keep the earlier total.
    EXPECT_EQ(spoken->characterCount(), expected.size() + 1) << "counted again after an edit";
}

TEST(MonospaceCodeTextAccessible, EditsAsOneStepBackEach)
{
    SpokenView shown(kMixed);
    QAccessibleEditableTextInterface* editable = shown.editable();
    // Unit 4 is byte 7, just before b, and Ü goes into the store as its two UTF-8 bytes.
    editable->insertText(4, QStringLiteral("Ü"));
    EXPECT_EQ(shown.store.text(), "a\xC3\xB1\xF0\x9F\x98\x80\xC3\x9C" "b\r\nsecond line\nend");
    // After the insert, Ü is unit 4, b unit 5 and CR LF units 6–7, so "second" spans units 8..14.
    editable->deleteText(8, 14); // "second"
    EXPECT_EQ(shown.store.text(), "a\xC3\xB1\xF0\x9F\x98\x80\xC3\x9C" "b\r\n line\nend");
    // After the delete, " line" is units 8–12, the LF is unit 13 and "end" spans units 14..17.
    editable->replaceText(14, 17, QStringLiteral("fin"));
    EXPECT_EQ(shown.store.text(), "a\xC3\xB1\xF0\x9F\x98\x80\xC3\x9C" "b\r\n line\nfin");
    // The three undos take back the replace, the delete and the insert in reverse order. canUndo
    // being false afterwards shows that each tool edit recorded exactly one step.
    shown.view->undo();
    EXPECT_EQ(shown.store.text(), "a\xC3\xB1\xF0\x9F\x98\x80\xC3\x9C" "b\r\n line\nend");
    shown.view->undo();
    EXPECT_EQ(shown.store.text(), "a\xC3\xB1\xF0\x9F\x98\x80\xC3\x9C" "b\r\nsecond line\nend");
    shown.view->undo();
    EXPECT_EQ(shown.store.text(), kMixed);
    EXPECT_FALSE(shown.store.canUndo());
}

// The events a tool listens to, as it would see them.
struct HeardEvent {
    // A field the event's kind doesn't carry keeps its default of -1 or empty text, so a wrong
    // field read shows up as -1.
    QAccessible::Event type = QAccessible::InvalidEvent;
    int cursor = -1;
    QString text;
    int start = -1;
    int end = -1;
};
// A single function-local static vector is shared by every test here: hear() appends to it and
// Listening empties it.
std::vector<HeardEvent>& heard()
{
    static std::vector<HeardEvent> events;
    return events;
}
// The event is cast by its type() and only the fields that kind carries are copied. Any other kind
// is still recorded, with just its type.
void hear(QAccessibleEvent* event)
{
    HeardEvent seen;
    seen.type = event->type();
    switch (event->type()) {
    case QAccessible::TextCaretMoved:
        seen.cursor = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        break;
    case QAccessible::TextSelectionChanged: {
        auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
        seen.cursor = selection->cursorPosition();
        seen.start = selection->selectionStart();
        seen.end = selection->selectionEnd();
        break;
    }
    case QAccessible::TextInserted: {
        auto* insertion = static_cast<QAccessibleTextInsertEvent*>(event);
        seen.start = insertion->changePosition();
        seen.text = insertion->textInserted();
        break;
    }
    case QAccessible::TextRemoved: {
        auto* removal = static_cast<QAccessibleTextRemoveEvent*>(event);
        seen.start = removal->changePosition();
        seen.text = removal->textRemoved();
        break;
    }
    default: break;
    }
    heard().push_back(seen);
}

// Listens for as long as it lives.
struct Listening {
    // Holds the listener that was installed before, so the destructor can put it back and this
    // test's hook ends with its scope.
    MonospaceCodeTextAccessible::Listener previous;
    Listening()
    {
        // Clearing first means events from before listening began are never counted.
        heard().clear();
        previous = MonospaceCodeTextAccessible::installListener(hear);
    }
    ~Listening() { MonospaceCodeTextAccessible::installListener(previous); }
    static std::vector<HeardEvent> take()
    {
        // A moved-from vector is valid but of unspecified contents, so it is cleared to make sure
        // the next batch starts empty.
        std::vector<HeardEvent> events = std::move(heard());
        heard().clear();
        return events;
    }
};

// Returns the first event of that type, or null. The pointer points into `events`, so it goes
// stale once a new batch is assigned; the test therefore looks it up again after each take.
const HeardEvent* find(const std::vector<HeardEvent>& events, QAccessible::Event type)
{
    for (const HeardEvent& event : events) {
        if (event.type == type) {
            return &event;
        }
    }
    return nullptr;
}

TEST(MonospaceCodeTextAccessible, TellsOfCaretMovesSelectionsAndEdits)
{
    SpokenView shown(kMixed);
    // Listening starts only after this, so the events of building and placing the caret aren't
    // heard.
    shown.view->setSelection(7, 7); // after the face: unit 4
    Listening listening;

    // Right steps over b from byte 7 to byte 8, which is unit 5.
    QTest::keyClick(shown.view.get(), Qt::Key_Right);
    std::vector<HeardEvent> events = Listening::take();
    const HeardEvent* moved = find(events, QAccessible::TextCaretMoved);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->cursor, 5);

    // Two Shift+Left presses from unit 5 go over b to 4, then over the face's two units to 2. The
    // anchor stays at 5, so even the first selection event has end 5.
    QTest::keyClick(shown.view.get(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(shown.view.get(), Qt::Key_Left, Qt::ShiftModifier);
    events = Listening::take();
    const HeardEvent* selected = find(events, QAccessible::TextSelectionChanged);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(events.back().cursor, 2) << "the caret ends before the face";
    EXPECT_EQ(find(events, QAccessible::TextSelectionChanged)->end, 5);

    // The typed x replaces units 2..5 (the face and b), leaving the caret at 2+1=3.
    QTest::keyClick(shown.view.get(), Qt::Key_X);
    events = Listening::take();
    const HeardEvent* removed = find(events, QAccessible::TextRemoved);
    const HeardEvent* inserted = find(events, QAccessible::TextInserted);
    ASSERT_NE(removed, nullptr);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(removed->start, 2);
    EXPECT_EQ(removed->text, QStringLiteral("\U0001F600b"));
    EXPECT_EQ(inserted->start, 2);
    EXPECT_EQ(inserted->text, QStringLiteral("x"));
    ASSERT_NE(find(events, QAccessible::TextCaretMoved), nullptr);
    EXPECT_EQ(find(events, QAccessible::TextCaretMoved)->cursor, 3);

    // Undo is told as the reverse edit: x removed, then the face and b inserted again at unit 2.
    shown.view->undo();
    events = Listening::take();
    removed = find(events, QAccessible::TextRemoved);
    inserted = find(events, QAccessible::TextInserted);
    ASSERT_NE(removed, nullptr);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(removed->text, QStringLiteral("x"));
    EXPECT_EQ(inserted->start, 2);
    EXPECT_EQ(inserted->text, QStringLiteral("\U0001F600b"));

    // Deleting units 0..1 takes the single byte "a".
    shown.editable()->deleteText(0, 1);
    events = Listening::take();
    removed = find(events, QAccessible::TextRemoved);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->start, 0);
    EXPECT_EQ(removed->text, QStringLiteral("a"));

    // A change made to the store elsewhere (replace all, a reload) is told once the view catches up.
    shown.store.replace(2, 2, "Z", QuickEditTextStore::EditKind::other, {}, {});
    shown.view->restoreSelection(0, 0);
    events = Listening::take();
    inserted = find(events, QAccessible::TextInserted);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(inserted->start, 1) << "after the n with tilde";
    EXPECT_EQ(inserted->text, QStringLiteral("Z"));
}

} // namespace
