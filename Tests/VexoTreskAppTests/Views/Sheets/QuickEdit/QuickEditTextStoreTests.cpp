// The quick editor's text store: edits keep the bytes, the line starts and the counts as a store made anew
// from the same text would have them (CR LF, lone CR and invalid UTF-8 included), undo and redo come back
// to every earlier text, and typing runs together into one step as in a text editor.
#include <QString>

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Views/Sheets/QuickEdit/QuickEditCountsByRule.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditLineEndings.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditLocalState.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditTextStore.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditUtf16.h"

namespace {

using Kind = QuickEditTextStore::EditKind;

// The store agrees in every line start and in its counts with one built from its text, and its counts
// with the footer's rule over the decoded text.
void expectConsistent(const QuickEditTextStore& store, const std::string& step)
{
    const std::string text = store.text();
    const QuickEditTextStore fresh(text);
    // ASSERT rather than EXPECT, so a wrong line count stops the check before the loop asks the
    // fresh store for lines it may not have.
    ASSERT_EQ(store.lineCount(), fresh.lineCount()) << step;
    for (std::size_t line = 0; line < store.lineCount(); ++line) {
        EXPECT_EQ(store.lineStart(line), fresh.lineStart(line)) << step << " line " << line;
        EXPECT_EQ(store.lineEnd(line), fresh.lineEnd(line)) << step << " line " << line;
    }
    EXPECT_EQ(store.tally(), fresh.tally()) << step;
    // The footer's rule counts over the decoded UTF-16 text, apart from the store's own tally, so
    // the tally is checked against a second, independent count.
    const QuickEditCounts rule = QuickEditTextCounts::count(QuickEditUtf16::decode(text));
    // The rule counts lines and the tally counts breaks, and a text with no break is one line: for
    // "a\nb" the tally has one break and the rule two lines.
    EXPECT_EQ(store.tally().breaks + 1, rule.lines) << step;
    EXPECT_EQ(store.tally().characters, rule.characters) << step;
}

TEST(QuickEditTextStore, FindsItsLinesAtLfCrLfAndLoneCr)
{
    const QuickEditTextStore store("one\r\ntwo\rthree\n\r\nlast");
    const std::vector<std::string> lines = {"one", "two", "three", "", "last"};
    ASSERT_EQ(store.lineCount(), lines.size());
    for (std::size_t line = 0; line < lines.size(); ++line) {
        EXPECT_EQ(store.lineText(line), lines[line]) << line;
    }
    EXPECT_EQ(store.lineOf(0), 0u);
    EXPECT_EQ(store.lineOf(4), 0u) << "inside the CR LF";
    EXPECT_EQ(store.lineOf(5), 1u);
    // size() is one past the last byte and still counts as being in the last line.
    EXPECT_EQ(store.lineOf(store.size()), 4u);
    // A break at the very end opens an empty line after it, and even the empty text has one line.
    EXPECT_EQ(QuickEditTextStore("ends with a break\r\n").lineCount(), 2u);
    EXPECT_EQ(QuickEditTextStore("").lineCount(), 1u);
}

TEST(QuickEditTextStore, PutsAPositionAtTheStartOfTheCharacterItFallsIn)
{
    const QuickEditTextStore store("a\xC3\xA7\xF0\x9F\x91\x8D\r\n\x80\xFF" "b");
    // Each multi-byte sequence maps to its first byte, the CR LF at 7 and 8 maps to 7, the invalid
    // bytes at 9 and 10 each stand alone, 'b' is at 11, and both 12 (the size) and 13 (past the
    // end) map to 12.
    const std::size_t starts[] = {0, 1, 1, 3, 3, 3, 3, 7, 7, 9, 10, 11, 12, 12};
    for (std::size_t position = 0; position < std::size(starts); ++position) {
        EXPECT_EQ(store.characterStart(position), starts[position]) << position;
    }
}

// Each case edits a text step by step; after every step the store is as one made from its text, and undoing
// every step and redoing them brings each text back.
TEST(QuickEditTextStore, EditsKeepLinesAndCountsAndUndoRedoRetraceThem)
{
    // Replaces bytes [from, to) with bytes, as offsets into the text left by the edits before it.
    struct Edit {
        std::size_t from;
        std::size_t to;
        std::string bytes;
    };
    struct Case {
        const char* name;
        std::string text;
        std::vector<Edit> edits;
    };
    // 300 lines whose breaks cycle through CR LF, LF and CR, so edits far apart meet every form of
    // break.
    const std::string big = [] {
        std::string text;
        for (int i = 0; i < 300; ++i) {
            text += "line " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : (i % 3 == 1 ? "\n" : "\r"));
        }
        return text;
    }();
    // Several cases change a break's form: an 'x' put between CR and LF turns one break into two,
    // and an LF put after a lone CR turns two lines into one.
    const Case cases[] = {
        {"an LF after a CR makes one break", "a\rb", {{2, 2, "\n"}}},
        {"a CR before an LF makes one break", "a\nb", {{1, 1, "\r"}}},
        {"the CR of a CR LF removed", "a\r\nb", {{1, 2, ""}}},
        {"the LF of a CR LF removed", "a\r\nb", {{2, 3, ""}}},
        {"a CR LF split", "a\r\nb", {{2, 2, "x"}}},
        {"lines joined across breaks", "one\ntwo\r\nthree\rfour", {{2, 12, ""}}},
        {"breaks typed into a line", "plain", {{2, 2, "\r\n\n\r"}, {0, 0, "\n"}, {9, 9, "\r"}}},
        {"the end replaced", "end\r", {{3, 4, "\n"}, {4, 4, "tail\r"}}},
        {"graphemes made and split", "e\r\n", {{1, 1, "\xCC\x81"}, {0, 1, "x"}, {3, 3, "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"}}},
        {"Turkish letters and breaks the counts know", "çalış\vşu\x0C", {{2, 2, "\xE2\x80\xA8"}, {0, 3, "\xC2\x85"}}},
        {"invalid UTF-8 kept as it is", "a\xFF\xFE\r\nb\xC3", {{1, 2, ""}, {5, 5, "\xE2\x80"}, {0, 0, "\x80"}}},
        {"a long text edited far apart", big, {{10, 10, "x\ny"}, {big.size() - 5, big.size(), "\r"}, {500, 1500, ""}, {0, 3, "\r\r"}}},
        {"everything removed", "a\nb\r\n", {{0, 5, ""}, {0, 0, "new\r"}}},
    };
    for (const Case& check : cases) {
        QuickEditTextStore store(check.text);
        // texts[0] is the original and each edit appends its result, so undo walks this list
        // backwards and redo walks it forwards.
        std::vector<std::string> texts{check.text};
        expectConsistent(store, std::string(check.name) + ": as made");
        for (const Edit& edit : check.edits) {
            std::string expected = texts.back();
            // The same edit made on a plain std::string is the model the store's text must equal.
            expected.replace(edit.from, edit.to - edit.from, edit.bytes);
            // Edits of kind other never run together here: one undo per edit brings the texts
            // back, and after that undo() has no value.
            store.replace(edit.from, edit.to, edit.bytes, Kind::other, {}, {});
            EXPECT_EQ(store.text(), expected) << check.name;
            expectConsistent(store, std::string(check.name) + ": edited");
            texts.push_back(expected);
        }
        for (std::size_t step = texts.size() - 1; step > 0; --step) {
            ASSERT_TRUE(store.undo().has_value()) << check.name;
            EXPECT_EQ(store.text(), texts[step - 1]) << check.name << ": undone";
            expectConsistent(store, std::string(check.name) + ": undone");
        }
        EXPECT_FALSE(store.undo().has_value());
        for (std::size_t step = 1; step < texts.size(); ++step) {
            ASSERT_TRUE(store.redo().has_value()) << check.name;
            EXPECT_EQ(store.text(), texts[step]) << check.name << ": redone";
        }
        // After the redos the store must still agree with one built from its text, even though it
        // was not rebuilt.
        expectConsistent(store, std::string(check.name) + ": redone");
    }
}

// Long runs of edits of every kind at places drawn from a fixed seed, with breaks, clusters and invalid
// bytes in play: the store agrees with a plain string edited alike, and undoing everything gives the text
// back.
TEST(QuickEditTextStore, RunsOfEditsAgreeWithAPlainStringEditedAlike)
{
    const char* pieces[] = {"a", " ", "\r", "\n", "\r\n", "\xC3\xA7", "\xE2\x80\xA8", "\xFF", "\xCC\x81", "\xF0\x9F\x91\x8D", "\x0B"};
    constexpr unsigned kPieces = std::size(pieces);
    // Twenty seeds, each a fixed mt19937 stream, so a failure reported with its seed and step
    // happens again the same way.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 draw(seed);
        std::string model;
        for (int i = 0; i < 40; ++i) {
            model += pieces[draw() % kPieces];
        }
        const std::string original = model;
        QuickEditTextStore store(model);
        for (int step = 0; step < 120; ++step) {
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            // Four draws in five make a single replace, and the fifth makes a batch of many spans.
            if (draw() % 5 != 0) {
                // from can equal the size, which is an insertion at the end; in two draws of
                // three, to equals from and nothing is removed, otherwise up to five bytes go,
                // limited by the end.
                const std::size_t from = draw() % (model.size() + 1);
                const std::size_t to = std::min(model.size(), from + (draw() % 3 == 0 ? draw() % 6 : 0));
                std::string bytes;
                for (unsigned count = draw() % 3; count > 0; --count) {
                    bytes += pieces[draw() % kPieces];
                }
                // The step is closed at random, which breaks runs that edits of the same kind
                // would otherwise join.
                if (draw() % 4 == 0) {
                    store.closeStep();
                }
                // draw() % 4 gives 0 to 3, cast straight to EditKind.
                store.replace(from, to, bytes, static_cast<Kind>(draw() % 4), {}, {});
                model.replace(from, to - from, bytes);
            } else {
                QuickEditTextStore::Batch batch;
                std::string replaced;
                std::size_t copied = 0;
                // Each span starts 0 to 7 bytes after the end of the one before it, so the spans
                // come in order and never overlap; replaced copies the bytes between them together
                // with the inserted pieces.
                for (std::size_t from = draw() % 8; from < model.size(); from = copied + draw() % 8) {
                    const std::size_t length = std::min<std::size_t>(draw() % 3, model.size() - from);
                    const std::string inserted = pieces[draw() % kPieces];
                    // A span is its start, the bytes it takes and the bytes it puts, and
                    // batch.inserted holds the pieces joined in span order.
                    batch.spans.push_back({from, static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(inserted.size())});
                    batch.inserted += inserted;
                    replaced += model.substr(copied, from - copied) + inserted;
                    copied = from + length;
                }
                // When the first drawn offset is past the end, the batch is empty and neither the
                // model nor the store changes.
                if (!batch.spans.empty()) {
                    model = replaced + model.substr(copied);
                    store.replaceMany(std::move(batch), {}, {});
                }
            }
            ASSERT_EQ(store.text(), model) << where;
            expectConsistent(store, where);
            // The return leaves the whole test at the first failure, so one bad step does not
            // bring on a flood of follow-on failures.
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
        // undo() returns an optional and runs until nothing is left to undo.
        while (store.undo()) {
        }
        EXPECT_EQ(store.text(), original) << "seed " << seed;
        expectConsistent(store, "all undone");
        while (store.redo()) {
        }
        EXPECT_EQ(store.text(), model) << "seed " << seed;
    }
}

TEST(QuickEditTextStore, ManyReplacementsAreOneStepAndKeepEveryOtherByte)
{
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += i % 2 == 0 ? "cat x\r\n" : "a cat\r";
    }
    QuickEditTextStore store(text);
    QuickEditTextStore::Batch batch;
    std::string expected;
    std::size_t copied = 0;
    // The search restarts at at + 3, so matches never overlap; each "cat" becomes "d\ng" and a
    // digit, so the first match, at 0, becomes "d\ng0".
    for (std::size_t at = text.find("cat"); at != std::string::npos; at = text.find("cat", at + 3)) {
        // Each match takes 3 bytes and puts 4.
        batch.spans.push_back({at, 3, 4});
        batch.inserted += "d\ng";
        batch.inserted += static_cast<char>('0' + at % 10);
        expected += text.substr(copied, at - copied) + "d\ng" + static_cast<char>('0' + at % 10);
        copied = at + 3;
    }
    expected += text.substr(copied);
    // As the checks below show, undo returns the first selection and redo the second.
    store.replaceMany(batch, {1, 2}, {3, 4});
    EXPECT_EQ(store.text(), expected);
    expectConsistent(store, "replaced");
    // One undo takes back every replacement, so the whole batch is a single step.
    const auto back = store.undo();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, (QuickEditTextStore::Selection{1, 2}));
    EXPECT_EQ(store.text(), text) << "one step back";
    expectConsistent(store, "undone");
    EXPECT_EQ(store.redo(), (QuickEditTextStore::Selection{3, 4}));
    EXPECT_EQ(store.text(), expected);
}

// Where each change falls, told before undo and redo apply it and after: the text outside it stays, the
// text inside it is what the change took and put.
TEST(QuickEditTextStore, TellsWhereAChangeFalls)
{
    using Change = QuickEditTextStore::Change;
    QuickEditTextStore store("one two three four");
    // A fresh store has nothing to undo, so no change is reported.
    EXPECT_FALSE(store.undoChange().has_value());
    store.replace(4, 7, "2", QuickEditTextStore::EditKind::other, {}, {});
    // Change reads as start, bytes taken, bytes put: "two" (3 bytes at 4) became "2".
    EXPECT_EQ(store.lastChange(), (Change{4, 3, 1}));
    QuickEditTextStore::Batch batch;
    batch.spans = {{0, 3, 1}, {6, 5, 6}}; // "one" -> "1", "three" -> "drei!!" in "one 2 three four"
    batch.inserted = "1drei!!";
    store.replaceMany(batch, {}, {});
    ASSERT_EQ(store.text(), "1 2 drei!! four");
    // The two spans show as one change from the first span's start to the last span's end: "one 2
    // three" (11 bytes) became "1 2 drei!!" (10 bytes).
    EXPECT_EQ(store.lastChange(), (Change{0, 11, 10}));
    // undoChange is the same range the other way round, telling before undo where undo will act.
    EXPECT_EQ(store.undoChange(), (Change{0, 10, 11}));
    store.undo();
    EXPECT_EQ(store.text(), "one 2 three four");
    EXPECT_EQ(store.lastChange(), (Change{0, 10, 11}));
    EXPECT_EQ(store.redoChange(), (Change{0, 11, 10}));
    // With the batch undone, the next undo is the first replace reversed: at 4, take "2" and put
    // back "two".
    EXPECT_EQ(store.undoChange(), (Change{4, 1, 3}));
    store.undo();
    EXPECT_EQ(store.text(), "one two three four");
    EXPECT_EQ(store.lastChange(), (Change{4, 1, 3}));
    EXPECT_FALSE(store.undoChange().has_value());
    EXPECT_EQ(store.redoChange(), (Change{4, 3, 1}));
}

// How many steps back each run of edits takes, and the text after one undo.
TEST(QuickEditTextStore, TypingBackspacingAndDeletingRunTogetherUntilTheCaretMoves)
{
    // caretMovedBefore calls closeStep before the edit, which stands for a caret move.
    struct Edit {
        std::size_t from;
        std::size_t to;
        std::string bytes;
        Kind kind;
        bool caretMovedBefore = false;
    };
    struct Case {
        const char* name;
        std::string text;
        std::vector<Edit> edits;
        std::size_t steps;
        std::string afterOneUndo;
    };
    // Edits of one kind join only when each picks up where the last one stopped and no move comes
    // between them: typing at 0 after typing at 1, or a backspace after typing, makes a second
    // step.
    const Case cases[] = {
        {"typed letters", "x", {{1, 1, "a", Kind::typing}, {2, 2, "b", Kind::typing}, {3, 3, "c", Kind::typing}}, 1, "x"},
        {"typing, a move, typing", "x", {{1, 1, "a", Kind::typing}, {2, 2, "b", Kind::typing, true}}, 2, "xa"},
        {"typing elsewhere", "xy", {{1, 1, "a", Kind::typing}, {0, 0, "b", Kind::typing}}, 2, "xay"},
        {"backspaces", "abcd", {{3, 4, "", Kind::deleteBackward}, {2, 3, "", Kind::deleteBackward}, {1, 2, "", Kind::deleteBackward}}, 1, "abcd"},
        {"deletes forward", "abcd", {{0, 1, "", Kind::deleteForward}, {0, 1, "", Kind::deleteForward}}, 1, "abcd"},
        {"typing then a backspace", "x", {{1, 1, "ab", Kind::typing}, {2, 3, "", Kind::deleteBackward}}, 2, "xab"},
        {"a new line between typing", "x", {{1, 1, "a", Kind::typing}, {2, 2, "\r\n", Kind::other}, {4, 4, "b", Kind::typing}}, 3, "xa\r\n"},
    };
    for (const Case& check : cases) {
        QuickEditTextStore store(check.text);
        for (const Edit& edit : check.edits) {
            // A caret move is modelled only by closeStep, which ends the run so that the next edit
            // starts a step of its own.
            if (edit.caretMovedBefore) {
                store.closeStep();
            }
            store.replace(edit.from, edit.to, edit.bytes, edit.kind, {}, {});
        }
        const std::string edited = store.text();
        std::size_t steps = 0;
        while (store.undo()) {
            // Only the first undo's text is checked, which shows the size of the last step.
            if (steps == 0) {
                EXPECT_EQ(store.text(), check.afterOneUndo) << check.name;
            }
            ++steps;
        }
        EXPECT_EQ(steps, check.steps) << check.name;
        EXPECT_EQ(store.text(), check.text) << check.name;
        while (store.redo()) {
        }
        EXPECT_EQ(store.text(), edited) << check.name << ": redone";
    }
    // An edit after an undo drops what could be redone, and is a step of its own.
    QuickEditTextStore store("x");
    store.replace(1, 1, "a", Kind::typing, {}, {});
    store.undo();
    // This typing follows an undo, so it does not join the undone "a" and one undo takes it
    // straight back to "x".
    store.replace(1, 1, "b", Kind::typing, {}, {});
    EXPECT_FALSE(store.canRedo());
    store.undo();
    EXPECT_EQ(store.text(), "x");
}

// Every kind of change the sheet makes keeps the footer's counts as a count of the whole text has them.
TEST(QuickEditTextStore, TheCountsFollowEveryKindOfEdit)
{
    std::string text;
    // 3000 lines of multi-byte text, a form feed and a mix of breaks: CR on every seventh line, LF
    // on other multiples of three, CR LF otherwise.
    for (int index = 0; index < 3000; ++index) {
        text += "satır " + std::to_string(index) + " çalışma e\xCC\x81 \xF0\x9F\x91\x8D\x0C x\xE2\x80\xA8y"
                + (index % 7 == 0 ? "\r" : (index % 3 == 0 ? "\n" : "\r\n"));
    }
    // The edits go through the store reference while the counts are read from local, so local has
    // to follow edits made straight on its store.
    QuickEditLocalState local(text);
    QuickEditTextStore& store = local.store();
    const auto check = [&local](const char* step) {
        // Each check recounts the whole text from scratch and compares it with the counts kept as
        // edits go.
        EXPECT_EQ(local.counts(), QuickEditTextCounts::count(QString::fromStdString(local.text()))) << step;
    };
    check("loaded");
    store.replace(40, 40, "a\nb\xE2\x80\xA9" "c", Kind::typing, {}, {});
    check("breaks typed");
    // Removes bytes 100 to 5000, joining many lines of mixed breaks.
    store.replace(100, 5000, "", Kind::other, {}, {});
    check("lines joined");
    store.replace(store.size() - 300, store.size(), "tail\xCC\x81", Kind::other, {}, {});
    check("the end replaced");
    store.undo();
    check("undone");
    store.redo();
    check("redone");
    // A case-insensitive replace over the whole text, with CR LF in the replacement.
    local.replaceAll(QStringLiteral("ÇALıŞMA"), QStringLiteral("a\r\nb"), Qt::CaseInsensitive);
    check("replaced all");
    local.replaceText("{\"a\":\r\n1}");
    check("replaced whole");
    // replaceText and replaceAll are undone one at a time, and the counts must follow each of
    // them.
    store.undo();
    store.undo();
    check("both undone");
}

TEST(QuickEditTextStore, TypedAndPastedLinesTakeTheFilesUsualBreak)
{
    struct Case {
        const char* text;
        QuickEditLineEndings::Ending usual;
    };
    // The CR LF text has two CR LF and one LF, and the CR text two CR and one CR LF; with one LF
    // and one CR LF the result is LF, and the empty text gives LF.
    const Case cases[] = {
        {"", QuickEditLineEndings::lf},
        {"a\r\nb\r\nc\nd", QuickEditLineEndings::crlf},
        {"a\rb\rc\r\n", QuickEditLineEndings::cr},
        {"a\nb\r\n", QuickEditLineEndings::lf},
    };
    for (const Case& check : cases) {
        EXPECT_EQ(QuickEditLineEndings::usual(check.text), check.usual) << check.text;
        // The local state reports the same usual ending as the free function for the text it was
        // given.
        EXPECT_EQ(QuickEditLocalState(std::string(check.text)).usualEnding(), check.usual) << check.text;
    }
    // Every break in the input, LF, CR LF, lone CR and the three-byte break before 'e', comes out
    // as CR LF.
    EXPECT_EQ(QuickEditLineEndings::withBreaks("a\nb\r\nc\rd\xE2\x80\xA9" "e", QuickEditLineEndings::crlf),
              "a\r\nb\r\nc\r\nd\r\ne");
    // The CR LF counts as one break and the LF after it as another, so exactly two CRs come out.
    EXPECT_EQ(QuickEditLineEndings::withBreaks("a\r\n\nb", QuickEditLineEndings::cr), "a\r\rb");
}

} // namespace
