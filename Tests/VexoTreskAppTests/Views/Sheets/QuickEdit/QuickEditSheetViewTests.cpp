// The quick edit sheet over a real model with real files: its counts and header path, the line breaks a
// save writes back, Format JSON (only for JSON documents; keys sorted, selection kept, invalid text
// refused), Save by button and by Ctrl+S from the editor, a failed save, Close writing nothing, find and
// replace, Escape closing only the find bar, and its look in English and Turkish.
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Views/Sheets/SheetTestSupport.h"
#include "Support/StudioFixture.h"
#include "Support/ModelBridge.h"
#include "Views/Sheets/QuickEdit/QuickEditCountsByRule.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/MonospaceCodeTextView.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditDiskChangeBar.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditFindBar.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditSheetParts.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditSheetView.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditUtf16.h"
#include "VexoTreskApp/Views/Sheets/SheetParts.h"

namespace {

using vexo::app::QuickEditSheetView;
using vexo::viewmodel::TreskStudioViewModel;
using vexo::viewmodel::test::StudioFixture;

// A file in home/notes opened through the model as F4 would, and the sheet for its document.
struct QuickEditFixture {
    // The studio owns the temporary folder tree and the model that every step below uses. Members
    // are built in declaration order, so it exists before bridge and before the constructor body
    // runs.
    StudioFixture studio;
    // The full path returned by makeFile. Tests that rewrite the file from outside open this path
    // directly, while onDisk rebuilds the path from its filename under home/notes.
    std::string file;
    // Set to true by the connection made in makeSheet when that sheet emits closed.
    bool closed = false;

    // The default document has its keys out of order, b before a, so the Format JSON tests can see
    // them sorted. The order of steps matters: the file exists before start, the pane shows its
    // folder before the file is selected, and the editor opens only for the selection.
    explicit QuickEditFixture(const std::string& name = "config.json", const std::string& text = "{\"b\":1,\"a\":2}")
    {
        // The folder is made before the file, because makeFile writes into it.
        const std::string folder = studio.dir.makeFolder("home/notes");
        file = studio.dir.makeFile("home/notes/" + name, text);
        // The studio starts only after the files are on disk, so it finds them when the pane is
        // first shown.
        studio.start();
        model().pane(0).navigate(VirtualLocation::local(folder), true);
        // Settling lets the navigation finish before selectOnly looks for the file in the pane.
        studio.settle();
        model().pane(0).selectOnly(file);
        // Opening works on whatever the pane has selected, so selectOnly must come first.
        model().openQuickEditorForSelection();
        // Settling again lets the model fill quickEditDocument before makeSheet checks it.
        studio.settle();
    }
    TreskStudioViewModel& model() { return *studio.model; }
    // Any sheet made from this fixture listens to the model through this bridge.
    vexo::app::TreskModelSignals& modelSignals() { return bridge(model()); }
    vexo::app::test::ModelBridge bridge;
    // Read back by filename under home/notes. It therefore sees writes made through fixture.file
    // by std::ofstream as well as the sheet's own saves.
    std::string onDisk() const { return studio.dir.readFile("home/notes/" + std::filesystem::path(file).filename().string()); }
    std::unique_ptr<QuickEditSheetView> makeSheet()
    {
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions that return void.
        EXPECT_TRUE(model().quickEditDocument->has_value());
        // The sheet is built directly over the model's document, without a WindowSheetHost. The
        // hosted tests further down cover that path.
        auto sheet = std::make_unique<QuickEditSheetView>(model().quickEditDocument->value(), modelSignals());
        QObject::connect(sheet.get(), &QuickEditSheetView::closed, [this] { closed = true; });
        // Showing the sheet and running one event turn lets it lay itself out, so isVisibleTo and
        // the label texts are settled before the test reads them.
        sheet->show();
        QApplication::processEvents();
        return sheet;
    }
};

// Shown as the active window, so that the sheet's keys reach it as they would on screen.
void activateQuickEditSheet(QWidget& sheet)
{
    sheet.activateWindow();
    // A fatal failure here only returns from this helper. The calling test carries on unless its
    // own later checks fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    sheet.setFocus();
    // One event turn lets the activation and focus change land before the test starts sending
    // keys.
    QApplication::processEvents();
}

// Some hundred kilobytes: CR LF, LF and lone CR lines, Turkish letters, a combining accent, an emoji, a
// form feed and a line separator inside lines, and one line longer than the largest piece.
std::string longMixedText()
{
    // Each of the 6000 rows carries three breaks by the rule's isLineBreak: the form feed, the
    // line separator and its ending. The long w line adds one more, so count reports 18001 breaks
    // and 18002 lines.
    std::string text;
    for (int index = 0; index < 6000; ++index) {
        // The ending depends on the row's index: a multiple of 7 ends in a lone CR, any other
        // multiple of 3 ends in LF, and every other row ends in CR LF. For example, row 21 gets CR
        // because 7 is checked first, row 3 gets LF, and row 2500 gets CR LF.
        const char* ending = index % 7 == 0 ? "\r" : (index % 3 == 0 ? "\n" : "\r\n");
        text += "satır " + std::to_string(index) + " çalışma e\xCC\x81 \xF0\x9F\x91\x8D\x0C x\xE2\x80\xA8y" + ending;
        // The long line follows row 2500: 300 × 1024 = 307200 w's, closed by its own CR LF.
        if (index == 2500) {
            text += std::string(300 * 1024, 'w') + "\r\n";
        }
    }
    return text;
}

// The caret is moved to the end first, so the keys append whatever the caret or selection was
// before. The keys are sent straight to the editor widget.
void typeAtQuickEditEnd(QuickEditSheetView& sheet, const QString& text)
{
    sheet.editor()->moveCaretToEnd();
    QTest::keyClicks(sheet.editor(), text);
}

TEST(QuickEditSheet, CountsLinesAtEveryBreakAndCharactersAsGraphemes)
{
    // Each case pairs a text with the lines and grapheme characters both counters must report.
    struct Case {
        QString text;
        qint64 lines;
        qint64 characters;
    };
    const Case cases[] = {
        {QString(), 1, 0},
        {QStringLiteral("a\nb\n"), 3, 4},
        {QStringLiteral("a\r\nb"), 2, 3},
        {QStringLiteral("a\u2028b"), 2, 3},
        {QStringLiteral("a\u2029b\u0085c\vd\fe"), 5, 9},
        {QStringLiteral("\r\r\n\n"), 4, 3},
        {QStringLiteral("e\u0301 \U0001F44D\U0001F3FD \U0001F1F9\U0001F1F7"), 1, 5},
        {QStringLiteral("x\u0301\r\ny"), 2, 3},
        {QStringLiteral("plain ascii"), 1, 11},
        {QStringLiteral("çalış ğüşİö"), 1, 11},
        {QStringLiteral("c\u0327ı\u0307\r\nş"), 2, 4},
    };
    // The same expected pair is checked against both sides: the rule over the whole UTF-16 text,
    // and the editor's store built from that text.
    for (const Case& check : cases) {
        const QuickEditCounts expected{check.lines, check.characters};
        EXPECT_EQ(QuickEditTextCounts::count(check.text), expected) << check.text.toStdString();
        // The editor's store, counting its UTF-8 bytes, counts the same.
        QuickEditLocalState local(check.text);
        EXPECT_EQ(local.counts(), expected) << check.text.toStdString();
        // The store hands its text back as UTF-8, so it is compared with toStdString. A lone CR,
        // an LF and a CR LF each come back unchanged.
        EXPECT_EQ(local.text(), check.text.toStdString()) << "every break comes back as it was";
    }
    // The status line shows 1 line for an empty text, and it also shows 1 when it is given a line
    // count of 0.
    EXPECT_EQ(QuickEditSheetView::statusText({1, 0}, "UTF-8", VexoLanguage::en), QStringLiteral("1 lines · 0 chars · UTF-8"));
    EXPECT_EQ(QuickEditSheetView::statusText({0, 0}, "UTF-8", VexoLanguage::en), QStringLiteral("1 lines · 0 chars · UTF-8"));
    // The Turkish wording uses its own nouns, and the encoding name is passed through as given.
    EXPECT_EQ(QuickEditSheetView::statusText({1, 1}, "Windows-1254", VexoLanguage::tr),
              QStringLiteral("1 satır · 1 karakter · Windows-1254"));
}

// "a\nb\n" gives 3 lines and 4 characters. Typing cd and then Return gives "a\nb\ncd\n", which is
// 4 lines and 7 characters.
TEST(QuickEditSheet, TheCountsFollowTypingOncePerTurn)
{
    QuickEditFixture fixture("notes.txt", "a\nb\n");
    auto sheet = fixture.makeSheet();
    EXPECT_EQ(sheet->statusLabel()->text(), QStringLiteral("3 lines · 4 chars · UTF-8"));
    typeAtQuickEditEnd(*sheet, QStringLiteral("cd"));
    QTest::keyClick(sheet->editor(), Qt::Key_Return);
    // The status label is read only after an event turn has run.
    QApplication::processEvents();
    EXPECT_EQ(sheet->statusLabel()->text(), QStringLiteral("4 lines · 7 chars · UTF-8"));
    // Undo takes back only the Return, leaving "a\nb\ncd": 3 lines and 6 characters. The typed
    // letters and the Return are therefore separate undo steps.
    sheet->editor()->undo();
    QApplication::processEvents();
    EXPECT_EQ(sheet->local().counts(), QuickEditCounts({3, 6}));
}

TEST(QuickEditSheet, ShowsTheHomeFolderAsATildeOnlyAsAWholeLeadingFolder)
{
    struct Case {
        const char* path;
        const char* home;
        const char* shown;
    };
    // The tilde replaces the home folder only when the path goes on with a separator or ends
    // there. "/home/alice" keeps its path, a trailing slash on the home folder makes no
    // difference, and a home of "/" leaves the path as it is.
    const Case cases[] = {
        {"/home/al/notes.txt", "/home/al", "~/notes.txt"},
        {"/home/alice/notes.txt", "/home/al", "/home/alice/notes.txt"},
        {"/home/al", "/home/al", "~"},
        {"/home/al/notes.txt", "/home/al/", "~/notes.txt"},
        {"/srv/home/al/notes.txt", "/home/al", "/srv/home/al/notes.txt"},
        {"/etc/hosts", "/", "/etc/hosts"},
    };
    for (const Case& check : cases) {
        EXPECT_EQ(QuickEditSheetView::homeRelativePath(check.path, check.home), check.shown) << check.path;
    }
    // The expected label implies that the sheet sees the fixture's own home folder as home.
    QuickEditFixture fixture;
    auto sheet = fixture.makeSheet();
    EXPECT_EQ(sheet->nameLabel()->text(), QStringLiteral("config.json"));
    EXPECT_EQ(sheet->pathLabel()->text(), QStringLiteral("~/notes/config.json"));
}

TEST(QuickEditSheet, OffersFormatJSONOnlyForJSONDocuments)
{
    // The extension decides, and the check ignores its case (.GEOJSON is offered). .json5 is not
    // offered. When the button is not offered, formatButton returns null.
    for (const auto& [name, offered] : std::initializer_list<std::pair<const char*, bool>>{
             {"a.json", true}, {"map.GEOJSON", true}, {"site.webmanifest", true}, {"a.json5", false}, {"a.txt", false}}) {
        // Each name gets a fresh fixture, studio and file.
        QuickEditFixture fixture(name, "{}");
        auto sheet = fixture.makeSheet();
        EXPECT_EQ(sheet->formatButton() != nullptr, offered) << name;
    }
}

TEST(QuickEditSheet, FormatJSONSortsTheKeysKeepsTheSelectionAndMarksTheTextUnsaved)
{
    QuickEditFixture fixture;
    auto sheet = fixture.makeSheet();
    EXPECT_FALSE(sheet->dirtyDot()->isVisibleTo(sheet.get()));
    // A banner set beforehand shows that a successful format clears it.
    sheet->local().setErrorBanner(QStringLiteral("earlier failure"));
    sheet->editor()->restoreSelection(2, 5);

    // The result uses two-space indents, sorted keys and a trailing newline. The selection, anchor
    // 2 and position 5, keeps its offsets.
    QTest::mouseClick(sheet->formatButton(), Qt::LeftButton);

    EXPECT_EQ(sheet->local().text(), "{\n  \"a\": 2,\n  \"b\": 1\n}\n");
    EXPECT_EQ(sheet->editor()->toPlainText(), QStringLiteral("{\n  \"a\": 2,\n  \"b\": 1\n}\n"));
    EXPECT_TRUE(sheet->dirtyDot()->isVisibleTo(sheet.get()));
    EXPECT_FALSE(sheet->errorBanner()->isVisibleTo(sheet.get()));
    EXPECT_EQ(sheet->editor()->anchor(), 2u);
    EXPECT_EQ(sheet->editor()->position(), 5u);
    // Formatting only changes the editor's text. The dirty dot turns on, but the file is untouched
    // until a save.
    EXPECT_EQ(fixture.onDisk(), "{\"b\":1,\"a\":2}") << "nothing written before Save";
    // Formatting and typing are each one step back.
    sheet->editor()->undo();
    EXPECT_EQ(sheet->local().text(), "{\"b\":1,\"a\":2}");

    // A selection past the end of a shorter text is clamped to it.
    sheet->local().replaceText("[1,     2,     3,     4,     5,     6,     7,     8]");
    sheet->editor()->restoreSelection(40, 50);
    // Formatted in the shape shown above, the eight elements take 2 + 7 × 5 + 4 + 2 = 43 units.
    // Anchor 40 still fits, and position 50 is clamped to the end.
    sheet->formatJSON();
    const std::size_t end = sheet->local().store().size();
    EXPECT_EQ(sheet->local().text().size(), end);
    EXPECT_EQ(sheet->editor()->anchor(), 40u);
    EXPECT_EQ(sheet->editor()->position(), end);
}

TEST(QuickEditSheet, InvalidJSONShowsTheReasonAndChangesNothing)
{
    // The text is not valid JSON, so formatting must refuse it.
    QuickEditFixture fixture("broken.json", "{\"a\": }");
    auto sheet = fixture.makeSheet();
    sheet->formatJSON();
    ASSERT_TRUE(sheet->errorBanner()->isVisibleTo(sheet.get()));
    EXPECT_TRUE(sheet->errorLabel()->text().startsWith(QStringLiteral("Invalid JSON: "))) << sheet->errorLabel()->text().toStdString();
    EXPECT_EQ(sheet->local().text(), "{\"a\": }");
    // A refused format leaves both the text and the clean state as they were.
    EXPECT_FALSE(sheet->dirtyDot()->isVisibleTo(sheet.get()));

    // The language changes while the sheet is open. The next message takes the new language.
    vexo::app::test::setSheetLanguage(fixture.model(), VexoLanguage::tr);
    typeAtQuickEditEnd(*sheet, QStringLiteral(" "));
    EXPECT_TRUE(sheet->dirtyDot()->isVisibleTo(sheet.get()));
    // The banner stays up through edits. Only a later format or save decides whether it goes.
    EXPECT_TRUE(sheet->errorBanner()->isVisibleTo(sheet.get())) << "typing does not clear the banner";
    sheet->formatJSON();
    EXPECT_TRUE(sheet->errorLabel()->text().startsWith(QStringLiteral("Geçersiz JSON: ")));
    EXPECT_TRUE(sheet->dirtyDot()->isVisibleTo(sheet.get()));
}

// The editor's right-button menu speaks the studio's language, and follows a change of it.
TEST(QuickEditSheet, TheEditorsMenuFollowsTheStudiosLanguage)
{
    QuickEditFixture fixture("notes.txt", "some text");
    auto sheet = fixture.makeSheet();
    // Builds a fresh context menu each time and joins the labels of its actions. The & mnemonic
    // markers are removed and separators are skipped.
    const auto menuItems = [&sheet] {
        std::unique_ptr<QMenu> menu = sheet->editor()->createContextMenu();
        QStringList items;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                items << action->text().remove(u'&');
            }
        }
        return items.join(QStringLiteral(", "));
    };
    const QString english = QStringLiteral("Undo, Redo, Cut, Copy, Paste, Delete, Select All");
    const QString turkish = QStringLiteral("Geri Al, Yinele, Kes, Kopyala, Yapıştır, Sil, Tümünü Seç");
    // expected binds by reference to english and turkish, which live until the end of the test.
    const struct {
        VexoLanguage language;
        const QString& expected;
    } steps[] = {{VexoLanguage::en, english}, {VexoLanguage::tr, turkish}, {VexoLanguage::en, english}};
    for (const auto& step : steps) {
        vexo::app::test::setSheetLanguage(fixture.model(), step.language);
        EXPECT_EQ(menuItems(), step.expected);
    }
}

TEST(QuickEditSheet, CtrlSFromTheEditorSavesAndKeepsTheSheetOpen)
{
    // The file uses CR LF throughout, so a line added in the editor must be written with CR LF
    // too.
    QuickEditFixture fixture("notes.txt", "line one\r\nline two\r\n");
    auto sheet = fixture.makeSheet();
    activateQuickEditSheet(*sheet);
    sheet->editor()->setFocus();
    // A banner left from before shows that a successful Ctrl+S clears it.
    sheet->local().setErrorBanner(QStringLiteral("earlier failure"));
    typeAtQuickEditEnd(*sheet, QStringLiteral("three"));
    QTest::keyClick(sheet->editor(), Qt::Key_Return);
    EXPECT_TRUE(sheet->dirtyDot()->isVisibleTo(sheet.get()));

    // The shortcut is sent while focus is in the editor. The sheet was made active above so the
    // key is handled as it would be on screen.
    QTest::keyClick(sheet->editor(), Qt::Key_S, Qt::ControlModifier);
    // The write runs on a lane, so the test settles before reading the file.
    fixture.studio.settle();

    EXPECT_EQ(fixture.onDisk(), "line one\r\nline two\r\nthree\r\n") << "new lines take the file's own breaks";
    EXPECT_FALSE(sheet->dirtyDot()->isVisibleTo(sheet.get()));
    EXPECT_FALSE(sheet->errorBanner()->isVisibleTo(sheet.get()));
    EXPECT_TRUE(fixture.model().quickEditDocument->has_value()) << "the sheet stays open";
    EXPECT_EQ(fixture.model().toastMessage->value_or(""), "Saved notes.txt");
    // None of the three lines contains an s, so any s in the text could only have come from the
    // shortcut being typed.
    EXPECT_FALSE(sheet->editor()->toPlainText().contains(QChar(u's'), Qt::CaseSensitive)) << "Ctrl+S typed nothing";
    // Text typed after a save makes the sheet dirty again.
    typeAtQuickEditEnd(*sheet, QStringLiteral("!"));
    EXPECT_TRUE(sheet->dirtyDot()->isVisibleTo(sheet.get()));
}

// The write runs on a lane: until it ends the spinner turns, Save and Close wait, the file is as it was, and
// typing goes on; what was typed meanwhile stays unsaved.
TEST(QuickEditSheet, SaveWritesOnALaneWithItsSpinnerAndTheSheetWaitsForIt)
{
    QuickEditFixture fixture("notes.txt", "first");
    auto sheet = fixture.makeSheet();
    typeAtQuickEditEnd(*sheet, QStringLiteral(" second"));
    // A click starts the save. The state checked next is the one while the write is still running,
    // before any settle.
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet->isSaving());
    EXPECT_TRUE(sheet->saveSpinner()->isVisibleTo(sheet.get()));
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    EXPECT_FALSE(sheet->closeButton()->isEnabled());
    EXPECT_EQ(fixture.onDisk(), "first");
    // Typing is still allowed during the write, and so is a second save request. The file receives
    // only the text as it was when Save was pressed.
    typeAtQuickEditEnd(*sheet, QStringLiteral(" third"));
    sheet->saveNow(); // a second press while the write runs does nothing
    fixture.studio.settle();
    EXPECT_EQ(fixture.onDisk(), "first second");
    EXPECT_FALSE(sheet->isSaving());
    EXPECT_FALSE(sheet->saveSpinner()->isVisibleTo(sheet.get()));
    EXPECT_TRUE(sheet->closeButton()->isEnabled());
    // The dot stays on because the finished save covered only "first second".
    EXPECT_TRUE(sheet->dirtyDot()->isVisibleTo(sheet.get())) << "\" third\" is not on disk yet";
    // Now that the lane is free, this save writes everything typed so far.
    sheet->saveNow();
    fixture.studio.settle();
    EXPECT_EQ(fixture.onDisk(), "first second third");
    EXPECT_FALSE(sheet->dirtyDot()->isVisibleTo(sheet.get()));
}

// The file came back from another program with other line breaks: lines typed after Reload take the breaks
// the file has now.
TEST(QuickEditSheet, LinesTypedAfterAReloadTakeTheBreakTheFileNowUses)
{
    QuickEditFixture fixture("notes.txt", "one\n");
    auto sheet = fixture.makeSheet();
    activateQuickEditSheet(*sheet);
    sheet->editor()->setFocus();
    // The outside program replaces the whole file, with CR LF breaks and an extra line.
    std::ofstream(fixture.file, std::ios::trunc) << "one\r\ntwo\r\n";
    typeAtQuickEditEnd(*sheet, QStringLiteral("x"));
    // The save notices the outside change, so it puts up the bar instead of writing.
    sheet->saveNow();
    fixture.studio.settle();
    ASSERT_TRUE(sheet->diskChangeBar()->isVisibleTo(sheet.get()));
    // Reload replaces the editor's text, and the typed x with it, by "one\r\ntwo\r\n".
    QTest::mouseClick(sheet->diskChangeBar()->reloadButton(), Qt::LeftButton);
    fixture.studio.settle();
    typeAtQuickEditEnd(*sheet, QStringLiteral("three"));
    QTest::keyClick(sheet->editor(), Qt::Key_Return);
    // keyClicks goes on from where the Return left the caret, so four ends up on a line of its
    // own.
    QTest::keyClicks(sheet->editor(), QStringLiteral("four"));
    sheet->saveNow();
    fixture.studio.settle();
    // The new break between three and four is written as CR LF, the break the reloaded file uses.
    EXPECT_EQ(fixture.onDisk(), "one\r\ntwo\r\nthree\r\nfour");
}

// Another program appended a line while the sheet was open: Save asks instead of dropping that line, and each
// answer does what it says.
TEST(QuickEditSheet, SaveNoticesAChangeOnDiskAndAsksToOverwriteReloadOrKeepEditing)
{
    QuickEditFixture fixture("notes.txt", "mine\n");
    auto sheet = fixture.makeSheet();
    activateQuickEditSheet(*sheet);
    sheet->editor()->setFocus();
    // Appends to the file from outside the sheet, as another program would.
    const auto appendOutside = [&](const std::string& line) {
        std::ofstream(fixture.file, std::ios::app) << line;
    };
    appendOutside("EXTERNAL\n");
    typeAtQuickEditEnd(*sheet, QStringLiteral("typed"));
    QTest::keyClick(sheet->editor(), Qt::Key_S, Qt::ControlModifier);
    fixture.studio.settle();
    ASSERT_TRUE(sheet->diskChangeBar()->isVisibleTo(sheet.get()));
    // The appended line is still there and the typed text is not, so nothing was written.
    EXPECT_EQ(fixture.onDisk(), "mine\nEXTERNAL\n") << "nothing is overwritten silently";
    EXPECT_TRUE(sheet->dirtyDot()->isVisibleTo(sheet.get()));
    // No Saved toast was shown, because the save did not go through.
    EXPECT_NE(fixture.model().toastMessage->value_or(""), "Saved notes.txt");

    // Keep editing: the question goes, the text stays, and the next save asks again.
    QTest::mouseClick(sheet->diskChangeBar()->keepEditingButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->diskChangeBar()->isVisibleTo(sheet.get()));
    // The editor keeps its own text, which does not include EXTERNAL.
    EXPECT_EQ(sheet->editor()->toPlainText(), QStringLiteral("mine\ntyped"));
    // Keep editing does not accept the outside version, so the very next save asks again.
    sheet->saveNow();
    fixture.studio.settle();
    ASSERT_TRUE(sheet->diskChangeBar()->isVisibleTo(sheet.get()));

    // Reload: the file as it is now, clean; a save after it needs no question.
    QTest::mouseClick(sheet->diskChangeBar()->reloadButton(), Qt::LeftButton);
    fixture.studio.settle();
    EXPECT_FALSE(sheet->diskChangeBar()->isVisibleTo(sheet.get()));
    // After Reload the editor holds the file exactly as it is on disk, the appended line included.
    EXPECT_EQ(sheet->editor()->toPlainText(), QStringLiteral("mine\nEXTERNAL\n"));
    EXPECT_FALSE(sheet->dirtyDot()->isVisibleTo(sheet.get()));
    typeAtQuickEditEnd(*sheet, QStringLiteral("after"));
    sheet->saveNow();
    fixture.studio.settle();
    // The reload made the file as it is now the base, so this save writes without asking.
    EXPECT_FALSE(sheet->diskChangeBar()->isVisibleTo(sheet.get()));
    EXPECT_EQ(fixture.onDisk(), "mine\nEXTERNAL\nafter");

    // Our own save is no outside change; a later outside change is, and Overwrite replaces it.
    typeAtQuickEditEnd(*sheet, QStringLiteral("!"));
    // The file on disk becomes "mine\nEXTERNAL\nafter\nLATER" while the editor holds
    // "mine\nEXTERNAL\nafter!".
    appendOutside("\nLATER");
    sheet->saveNow();
    fixture.studio.settle();
    ASSERT_TRUE(sheet->diskChangeBar()->isVisibleTo(sheet.get()));
    QTest::mouseClick(sheet->diskChangeBar()->overwriteButton(), Qt::LeftButton);
    fixture.studio.settle();
    EXPECT_FALSE(sheet->diskChangeBar()->isVisibleTo(sheet.get()));
    // Overwrite writes the editor's text, so the outside LATER line is gone.
    EXPECT_EQ(fixture.onDisk(), "mine\nEXTERNAL\nafter!");
    EXPECT_EQ(fixture.model().toastMessage->value_or(""), "Saved notes.txt");
    EXPECT_FALSE(sheet->dirtyDot()->isVisibleTo(sheet.get()));
}

TEST(QuickEditSheet, AFailedSaveShowsTheSystemsMessageAndKeepsTheDot)
{
    QuickEditFixture fixture("notes.txt", "old");
    auto sheet = fixture.makeSheet();
    typeAtQuickEditEnd(*sheet, QStringLiteral(" and new"));
    // Something that is no file now stands at the path; no privilege writes over it.
    std::filesystem::remove(fixture.file);
    std::filesystem::create_directory(fixture.file);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    fixture.studio.settle();
    // That is a change on disk: the sheet asks first, and the write is tried only when told to go on.
    ASSERT_TRUE(sheet->diskChangeBar()->isVisibleTo(sheet.get()));
    // Overwrite makes the sheet try the write, which now fails against the directory.
    QTest::mouseClick(sheet->diskChangeBar()->overwriteButton(), Qt::LeftButton);
    fixture.studio.settle();
    ASSERT_TRUE(sheet->errorBanner()->isVisibleTo(sheet.get()));
    // The banner shows the system's own error text after the failing step's name.
    EXPECT_EQ(sheet->errorLabel()->text(), QStringLiteral("open failed: Is a directory"));
    EXPECT_TRUE(sheet->dirtyDot()->isVisibleTo(sheet.get()));
    EXPECT_EQ(sheet->editor()->toPlainText(), QStringLiteral("old and new")) << "a failed save keeps the text";
    // The failed write leaves the directory where it was.
    EXPECT_TRUE(std::filesystem::is_directory(fixture.file));

    // std::filesystem::remove deletes the directory because it is empty.
    std::filesystem::remove(fixture.file);
    // Asking for overwrite directly skips the question, so the file is created again with the
    // editor's text.
    sheet->saveNow(vexo::viewmodel::QuickEditSaveMode::overwrite);
    fixture.studio.settle();
    EXPECT_EQ(fixture.onDisk(), "old and new");
    EXPECT_FALSE(sheet->errorBanner()->isVisibleTo(sheet.get()));
    EXPECT_FALSE(sheet->dirtyDot()->isVisibleTo(sheet.get()));
}

TEST(QuickEditSheet, CloseWithUnsavedChangesWritesNothing)
{
    QuickEditFixture fixture("notes.txt", "kept");
    // These hosted tests make their own signals object for the host instead of the fixture's
    // bridge.
    vexo::app::TreskModelSignals modelSignals(fixture.model());
    QWidget window;
    window.resize(1000, 700);
    window.show();
    // The host presents the sheet for the model's open document over the window.
    vexo::app::WindowSheetHost host(modelSignals, &window);
    QApplication::processEvents();
    // Gets the sheet the host is presenting, or null if it is presenting no quick edit sheet.
    auto* sheet = vexo::app::test::hostedSheet<QuickEditSheetView>(host);
    ASSERT_NE(sheet, nullptr);
    typeAtQuickEditEnd(*sheet, QStringLiteral(" changed"));
    EXPECT_TRUE(sheet->dirtyDot()->isVisibleTo(sheet));
    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    QApplication::processEvents();
    // Close ends the document in the model. The host then presents nothing, and the typed text is
    // dropped without being written.
    EXPECT_FALSE(fixture.model().quickEditDocument->has_value());
    EXPECT_EQ(host.presentedSheet(), std::nullopt);
    EXPECT_EQ(fixture.onDisk(), "kept");
}

TEST(QuickEditSheet, EscapeClosesOnlyTheFindBarAndTheWindowsCloseButtonClosesTheSheet)
{
    QuickEditFixture fixture("notes.txt", "alpha beta");
    vexo::app::TreskModelSignals modelSignals(fixture.model());
    QWidget window;
    window.resize(1000, 700);
    window.show();
    vexo::app::WindowSheetHost host(modelSignals, &window);
    QApplication::processEvents();
    auto* sheet = vexo::app::test::hostedSheet<QuickEditSheetView>(host);
    ASSERT_NE(sheet, nullptr);
    // The dialog that holds the sheet is the window that has to be active for the keys to reach
    // the sheet.
    host.dialog()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.dialog()));
    sheet->editor()->setFocus();
    typeAtQuickEditEnd(*sheet, QStringLiteral(" gamma"));

    // Ctrl+F opens the find bar and moves focus into its find field.
    QTest::keyClick(sheet->editor(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(sheet->findBar()->isVisibleTo(sheet));
    EXPECT_EQ(QApplication::focusWidget(), sheet->findBar()->findField());
    // The first Escape goes to the find field. It hides the bar and gives focus back to the
    // editor.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(sheet->findBar()->isVisibleTo(sheet));
    EXPECT_EQ(QApplication::focusWidget(), sheet->editor());
    // A second Escape, now sent to the editor, leaves the sheet presented and its text unchanged.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(host.presentedSheet(), std::optional(vexo::app::WindowSheet::quickEdit)) << "Escape never closes it";
    EXPECT_EQ(sheet->local().text(), "alpha beta gamma");
    EXPECT_TRUE(sheet->dirtyDot()->isVisibleTo(sheet));

    // Closing the dialog from the window ends the document like Close does and writes nothing.
    host.dialog()->close();
    QApplication::processEvents();
    EXPECT_FALSE(fixture.model().quickEditDocument->has_value());
    EXPECT_EQ(fixture.onDisk(), "alpha beta");
}

TEST(QuickEditSheet, FindsWrapsReplacesAndReplacesAllInOneStep)
{
    // Matches of cat in any case are at 0 (Cat), 4, 8 and 12 (CAT). With Match case on, only 4 and
    // 8 match.
    QuickEditFixture fixture("notes.txt", "Cat cat\ncat CAT\n");
    auto sheet = fixture.makeSheet();
    QuickEditFindBar& bar = *sheet->findBar();
    bar.openBar();
    bar.findField()->setText(QStringLiteral("cat"));
    sheet->editor()->moveCaretToStart();
    // Return in the find field searches from the caret at the start, so the first match, Cat at 0,
    // is selected.
    QTest::keyClick(bar.findField(), Qt::Key_Return);
    EXPECT_EQ(sheet->editor()->selectionStart(), 0u) << "case ignored unless asked";
    EXPECT_EQ(sheet->editor()->selectedText(), QStringLiteral("Cat"));
    bar.matchCase()->setChecked(true);
    bar.findNext();
    EXPECT_EQ(sheet->editor()->selectionStart(), 4u);
    bar.findNext();
    EXPECT_EQ(sheet->editor()->selectionStart(), 8u);
    // Searching from 8, the next case-matching hit wraps round to 4.
    bar.findNext();
    EXPECT_EQ(sheet->editor()->selectionStart(), 4u) << "wraps round";
    // Starting from 4, the only other case-matching hit is 8, whichever way the search goes.
    bar.findNext(true);
    EXPECT_EQ(sheet->editor()->selectionStart(), 8u);

    bar.replaceField()->setText(QStringLiteral("dog"));
    // Replace changes the selected match at 8. The following case-matching search skips CAT and
    // Cat and wraps to 4.
    QTest::mouseClick(bar.replaceButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->local().text(), "Cat cat\ndog CAT\n");
    EXPECT_TRUE(sheet->dirtyDot()->isVisibleTo(sheet.get()));
    EXPECT_EQ(sheet->editor()->selectionStart(), 4u) << "the next match is selected";

    bar.matchCase()->setChecked(false);
    // With case ignored, Replace all changes the three other spellings in a single edit.
    QTest::mouseClick(bar.replaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->local().text(), "dog dog\ndog dog\n");
    // A single undo restores the text as it was before Replace all.
    sheet->editor()->undo();
    EXPECT_EQ(sheet->local().text(), "Cat cat\ndog CAT\n") << "one step back undoes every replacement";
}

TEST(QuickEditSheet, PaintsTheCaretTheDotAndTheEditorsGroundInTheirColours)
{
    QuickEditFixture fixture("notes.txt", "x");
    auto sheet = fixture.makeSheet();
    activateQuickEditSheet(*sheet);
    sheet->editor()->setFocus();
    // After the four spaces the caret stands past blank columns, so no glyph lies under its left
    // edge.
    typeAtQuickEditEnd(*sheet, QStringLiteral("    "));
    QApplication::processEvents();
    // The caret must be in its shown phase when the picture is taken, or its colour could not be
    // sampled.
    ASSERT_TRUE(sheet->editor()->caretShown());
    const QImage image = vexo::app::test::renderSheet(*sheet);
    const QPoint editorOrigin = sheet->editor()->viewport()->mapTo(sheet.get(), QPoint(0, 0));
    const QRect caret = sheet->editor()->caretRect().translated(editorOrigin);
    // The left column of the caret, at half its height, is painted exactly in the caret colour.
    EXPECT_EQ(image.pixel(caret.left(), caret.center().y()), MonospaceCodeTextView::caretColor().rgb());
    const QPoint dot = sheet->dirtyDot()->mapTo(sheet.get(), sheet->dirtyDot()->rect().center());
    EXPECT_EQ(QColor(image.pixel(dot)), vexo::app::TreskVisualStyle::warning());
    // Far from the text, the editor's ground: black at 0.36 over the sheet's own.
    QWidget* frame = sheet->editor()->parentWidget();
    // Samples near the bottom middle of the editor's frame, where there is no text in a one-line
    // document.
    const QPoint inside = frame->mapTo(sheet.get(), QPoint(frame->width() / 2, frame->height() - 20));
    // Hiding the frame and rendering again gives the sheet's own ground at the same point.
    frame->hide();
    const QColor sheetGround(vexo::app::test::renderSheet(*sheet).pixel(inside));
    const QColor expected = vexo::app::test::windowColorOver(sheetGround, QColor(0, 0, 0), 0.36);
    const QColor painted(image.pixel(inside));
    // Blending can round each channel, so a difference of 1 is allowed.
    EXPECT_NEAR(painted.red(), expected.red(), 1);
    EXPECT_NEAR(painted.green(), expected.green(), 1);
    EXPECT_NEAR(painted.blue(), expected.blue(), 1);
}

TEST(QuickEditSheet, LooksAsDrawnCleanDirtyWithABannerAndWithTheFindBar)
{
    const std::string text = "{\n  \"name\": \"VexoTresk\",\n  \"panes\": [\"left\", \"right\"],\n  \"wrap\": \""
                             + std::string(120, 'w') + "\"\n}\n";
    QuickEditFixture fixture("settings.json", text);
    struct Picture {
        const char* name;
        VexoLanguage language;
        bool dirtyWithBanner;
        bool findBar;
    };
    const Picture pictures[] = {
        {"sheet-quick-edit-clean-en", VexoLanguage::en, false, false},
        {"sheet-quick-edit-dirty-en", VexoLanguage::en, true, false},
        {"sheet-quick-edit-dirty-tr", VexoLanguage::tr, true, false},
        {"sheet-quick-edit-find-en", VexoLanguage::en, false, true},
        {"sheet-quick-edit-find-tr", VexoLanguage::tr, false, true},
    };
    for (const Picture& picture : pictures) {
        vexo::app::test::setSheetLanguage(fixture.model(), picture.language);
        // A fresh sheet is made for each picture from the same fixture, after its language has
        // been set.
        auto sheet = fixture.makeSheet();
        if (picture.dirtyWithBanner) {
            // Typing oops after the closing brace makes the JSON invalid, so the format shows the
            // error banner and the text stays dirty.
            typeAtQuickEditEnd(*sheet, QStringLiteral("oops"));
            sheet->formatJSON();
        }
        if (picture.findBar) {
            sheet->findBar()->openBar();
            sheet->findBar()->findField()->setText(QStringLiteral("panes"));
            sheet->findBar()->replaceField()->setText(QStringLiteral("tabs"));
        }
        sheet->editor()->moveCaretToStart();
        // No caret in the picture: it blinks.
        sheet->editor()->clearFocus();
        sheet->findBar()->findField()->clearFocus();
        const QImage image = vexo::app::test::renderSheet(*sheet);
        vexo::app::test::keepWindowPicture(image, QString::fromUtf8(picture.name));
        EXPECT_TRUE(vexo::app::test::matchesWindowGolden(image, QString::fromUtf8(picture.name))) << picture.name;
    }
}

TEST(QuickEditSheet, ALongTextShowsItsFirstLinesAtOnceAndAnUneditedSaveWritesEveryByteBack)
{
    const std::string text = longMixedText();
    QuickEditFixture fixture("long.txt", text);
    auto sheet = fixture.makeSheet();
    QuickEditLocalState& local = sheet->local();
    EXPECT_TRUE(QuickEditUtf16::decode(local.store().lineText(0)).startsWith(QStringLiteral("satır 0 çalışma")));
    EXPECT_EQ(sheet->editor()->firstLine(), 0u);
    EXPECT_FALSE(sheet->dirtyDot()->isVisibleTo(sheet.get())) << "showing is no edit";
    // The status is refreshed here before the label is compared with the count over the whole
    // text.
    sheet->refreshStatus();
    const QString whole = QString::fromStdString(text);
    // The store's running counts over UTF-8 match the rule's count over the whole UTF-16 text. For
    // this text that is 18002 lines.
    EXPECT_EQ(local.counts(), QuickEditTextCounts::count(whole));
    EXPECT_EQ(sheet->statusLabel()->text(), QuickEditSheetView::statusText(QuickEditTextCounts::count(whole), "UTF-8", VexoLanguage::en));
    EXPECT_EQ(local.text(), text);
    // The save runs without any edit. The file must come back byte for byte, with its mixed CR, LF
    // and CR LF breaks.
    sheet->saveNow();
    fixture.studio.settle();
    EXPECT_EQ(fixture.onDisk(), text) << "every byte and every line break as it was";
}

TEST(QuickEditSheet, CtrlSInALongTextWritesTheWholeText)
{
    const std::string text = longMixedText();
    QuickEditFixture fixture("long.txt", text);
    auto sheet = fixture.makeSheet();
    // Ctrl+S is sent to the editor widget without activating the sheet first. It still writes the
    // whole text.
    QTest::keyClick(sheet->editor(), Qt::Key_S, Qt::ControlModifier);
    fixture.studio.settle();
    EXPECT_EQ(fixture.onDisk(), text);
    EXPECT_FALSE(sheet->errorBanner()->isVisibleTo(sheet.get()));
}

TEST(QuickEditSheet, TypingAtTheStartOfALongTextEditsTheFileWhereTyped)
{
    const std::string text = longMixedText();
    QuickEditFixture fixture("long.txt", text);
    auto sheet = fixture.makeSheet();
    // The edit starts at the first row, far from the end of the text.
    sheet->editor()->moveCaretToStart();
    QTest::keyClicks(sheet->editor(), QStringLiteral("NEW "));
    EXPECT_TRUE(sheet->dirtyDot()->isVisibleTo(sheet.get()));
    // The four typed units leave the caret at position 4, just after them.
    EXPECT_EQ(sheet->editor()->position(), 4u) << "the caret stays where the typing left it";
    const QString expected = QStringLiteral("NEW ") + QString::fromStdString(text);
    // The counts after the insert must equal the rule's count for the whole new text.
    EXPECT_EQ(sheet->local().counts(), QuickEditTextCounts::count(expected));
    sheet->saveNow();
    fixture.studio.settle();
    EXPECT_EQ(fixture.onDisk(), "NEW " + text);
}

TEST(QuickEditSheet, ReplaceAllInALongTextIsOneStepAndKeepsTheLineBreaks)
{
    const std::string text = longMixedText();
    QuickEditFixture fixture("long.txt", text);
    auto sheet = fixture.makeSheet();
    // The search ignores case, so ÇALıŞMA matches çalışma. The needle's ı is the same dotless
    // letter the text has.
    sheet->replaceAll(QStringLiteral("ÇALıŞMA"), QStringLiteral("iş"), Qt::CaseInsensitive);
    QString expected = QString::fromStdString(text);
    expected.replace(QStringLiteral("çalışma"), QStringLiteral("iş"));
    EXPECT_EQ(QString::fromStdString(sheet->local().text()), expected);
    EXPECT_EQ(sheet->local().counts(), QuickEditTextCounts::count(expected));
    EXPECT_TRUE(sheet->dirtyDot()->isVisibleTo(sheet.get()));
    // Undo takes back all the replacements made by replaceAll at once. Redo then puts them back
    // before the second replacement.
    sheet->editor()->undo();
    EXPECT_EQ(sheet->local().text(), text) << "one step back undoes every replacement";
    sheet->editor()->redo();
    // Each replacement adds an LF, one more break for every row's former çalışma, and the counts
    // keep up with it.
    sheet->replaceAll(QStringLiteral("iş"), QStringLiteral("a\nb"), Qt::CaseSensitive);
    expected.replace(QStringLiteral("iş"), QStringLiteral("a\nb"));
    EXPECT_EQ(QString::fromStdString(sheet->local().text()), expected) << "a replacement that breaks lines";
    EXPECT_EQ(sheet->local().counts(), QuickEditTextCounts::count(expected));
}

// Typing a letter and taking it back leaves every byte as the file had it, each line's own break too; a
// file that is no UTF-8 opens in the Turkish or Latin code page and is saved as the UTF-8 of what it showed.
TEST(QuickEditSheet, AnEditTakenBackSavesEveryByteAndBreakAsTheFileHadThem)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string saved;
        const char* encoding;
    };
    // The four UTF-8 cases expect the same bytes back. The code-page case expects the UTF-8 form
    // of the text it showed, with its CR LF kept.
    const Case cases[] = {
        {"lf.txt", "one\ntwo\n", "one\ntwo\n", "UTF-8"},
        {"crlf.txt", "one\r\ntwo\r\n", "one\r\ntwo\r\n", "UTF-8"},
        {"cr.txt", "one\rtwo\r", "one\rtwo\r", "UTF-8"},
        {"mixed.txt", "a\r\nb\nc\rd\r\n\r", "a\r\nb\nc\rd\r\n\r", "UTF-8"},
        {"turkish.txt", "\xDE\xFD\xF0\r\n", "\xC5\x9E\xC4\xB1\xC4\x9F\r\n", "Windows-1254"},
    };
    for (const Case& check : cases) {
        QuickEditFixture fixture(check.name, check.bytes);
        auto sheet = fixture.makeSheet();
        // The status line ends with the encoding the sheet read the file in.
        EXPECT_TRUE(sheet->statusLabel()->text().endsWith(QString::fromUtf8(check.encoding))) << check.name;
        sheet->editor()->moveCaretToStart();
        // Typing x and deleting it leaves the same text but marks the sheet dirty, so the save
        // below really writes.
        QTest::keyClick(sheet->editor(), Qt::Key_X);
        QTest::keyClick(sheet->editor(), Qt::Key_Backspace);
        EXPECT_TRUE(sheet->dirtyDot()->isVisibleTo(sheet.get())) << check.name;
        sheet->saveNow();
        fixture.studio.settle();
        // Each file's own mix of breaks comes back unchanged after the write.
        EXPECT_EQ(fixture.onDisk(), check.saved) << check.name;
    }
}

TEST(QuickEditSheet, AReloadFromDiskIsOneStepBack)
{
    QuickEditFixture fixture("notes.txt", "mine\n");
    auto sheet = fixture.makeSheet();
    typeAtQuickEditEnd(*sheet, QStringLiteral("typed"));
    // The outside write replaces the file, so the save finds a change on disk.
    std::ofstream(fixture.file, std::ios::trunc) << "theirs\r\n";
    sheet->saveNow();
    fixture.studio.settle();
    ASSERT_TRUE(sheet->diskChangeBar()->isVisibleTo(sheet.get()));
    // Calling reloadFromDisk directly does the same as the bar's Reload button.
    sheet->reloadFromDisk();
    fixture.studio.settle();
    EXPECT_EQ(sheet->local().text(), "theirs\r\n");
    EXPECT_FALSE(sheet->dirtyDot()->isVisibleTo(sheet.get()));
    // Undo after a reload brings back the typed text and makes the sheet dirty again.
    sheet->editor()->undo();
    EXPECT_EQ(sheet->local().text(), "mine\ntyped") << "the reload, one step";
    EXPECT_TRUE(sheet->dirtyDot()->isVisibleTo(sheet.get()));
}

TEST(QuickEditSheet, TheHostedSheetTakesTheTextOverFromTheModel)
{
    QuickEditFixture fixture("notes.txt", "held once\r\n");
    vexo::app::TreskModelSignals modelSignals(fixture.model());
    QWidget window;
    window.resize(1000, 700);
    window.show();
    vexo::app::WindowSheetHost host(modelSignals, &window);
    QApplication::processEvents();
    auto* sheet = vexo::app::test::hostedSheet<QuickEditSheetView>(host);
    ASSERT_NE(sheet, nullptr);
    // The hosted sheet holds the document's text, CR LF included.
    EXPECT_EQ(sheet->local().text(), "held once\r\n");
    ASSERT_TRUE(fixture.model().quickEditDocument->has_value());
    // After the host takes the text over, the model's document keeps an empty string.
    EXPECT_EQ(fixture.model().quickEditDocument->value().text, "") << "the editor holds the text, not the model";
    // The save writes the sheet's text, not the model's, so the file keeps its content.
    sheet->saveNow();
    fixture.studio.settle();
    EXPECT_EQ(fixture.onDisk(), "held once\r\n");
}

} // namespace
