// The new-file, rename and save-workspace sheets over a real model on the manual executor and lanes, with
// real files: a fresh draft, chips replacing what was typed, custom templates last, the blankness test and
// the untrimmed name, creating over This PC, renaming by Return and by button, Cancel, the unchanged name,
// saving a workspace by Return and by button, and their look in English and Turkish.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Views/Sheets/SheetTestSupport.h"
#include "Support/StudioFixture.h"
#include "Support/ModelBridge.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Views/Sheets/InlineRename/InlineRenameSheetView.h"
#include "VexoTreskApp/Views/Sheets/NewFileTemplate/NewFileTemplateSheetView.h"
#include "VexoTreskApp/Views/Sheets/SaveWorkspace/SaveWorkspaceSheetView.h"
#include "VexoTreskApp/Views/Sheets/NewFileTemplate/TemplateChipButton.h"

namespace {

using vexo::app::InlineRenameSheetView;
using vexo::app::NewFileTemplateSheetView;
using vexo::app::SaveWorkspaceSheetView;
using vexo::viewmodel::TreskStudioViewModel;
using vexo::viewmodel::test::StudioFixture;

// Pane 0 on home/work holding a.txt.
struct FormSheetFixture {
    // Owns the model, the lanes and the test's folder tree; every other member and helper reaches
    // the model through it.
    StudioFixture studio;
    // Absolute path that makeFolder returns for home/work. Pane 0 browses it, rename targets are
    // built as work + "/" + name, and namesIn(work) checks what a sheet left on disk.
    std::string work;
    // Shared by every sheet passed to countCloses in one fixture, so a test that builds several
    // sheets checks a running total such as 1, then 2, then 3, not a count per sheet.
    int closes = 0;

    // The folder and file exist before the model starts and before pane 0 navigates there. settle
    // then runs the queued work, so the pane's listing already holds a.txt before any test selects
    // it or builds a sheet.
    FormSheetFixture()
    {
        work = studio.dir.makeFolder("home/work");
        studio.dir.makeFile("home/work/a.txt", "alpha");
        studio.start();
        model().pane(0).navigate(VirtualLocation::local(work), true);
        studio.settle();
    }
    TreskStudioViewModel& model() { return *studio.model; }
    // Sheets take the TreskModelSignals that the bridge gives for this model, not the model
    // itself. The model's changes reach a sheet only through that object.
    vexo::app::TreskModelSignals& modelSignals() { return bridge(model()); }
    // Declared after studio, so it is constructed after the model exists and destroyed before
    // studio tears the model down.
    vexo::app::test::ModelBridge bridge;
    template <typename Sheet>
    void countCloses(Sheet& sheet)
    {
        // The lambda captures this, so the fixture must outlive the sheet. Each test declares its
        // sheets after the fixture, so they are destroyed first.
        QObject::connect(&sheet, &Sheet::closed, [this] { ++closes; });
    }
    // The rename sheet's driver, as the model sets it for a sheet rename.
    void targetForRename(const std::string& name)
    {
        // The entry is chosen by full path. An ASSERT failing below returns from this helper only,
        // and the calling test goes on.
        model().pane(0).selectOnly(work + "/" + name);
        const std::optional<FileEntry> entry = model().pane(0).primarySelectedEntry();
        ASSERT_TRUE(entry.has_value());
        // The draft is filled before the target is set, so a host that presents the sheet when the
        // target appears finds the name already in the draft.
        model().inlineRenameDraft = entry->name();
        model().renameTargetEntry = *entry;
    }
};

// Chip text, used both in comparisons and to label which chip failed an expectation.
QString chipName(const vexo::app::TemplateChipButton* chip) { return chip->text(); }

} // namespace

TEST(NewFileSheet, StartsFromTheFirstBuiltInTemplateAndAChipReplacesWhatWasTyped)
{
    FormSheetFixture fixture;
    NewFileTemplateSheetView sheet(fixture.modelSignals());
    fixture.countCloses(sheet);
    sheet.show();
    // A fresh sheet starts on the first built-in template, "txt", with its default name and an
    // empty body.
    EXPECT_EQ(sheet.draft().selectedTemplateID, "txt");
    EXPECT_EQ(sheet.filenameField()->text(), QStringLiteral("untitled.txt"));
    EXPECT_TRUE(sheet.contentEditor()->toPlainText().isEmpty());
    // One chip per built-in template, since no custom templates exist yet.
    ASSERT_EQ(sheet.chips().size(), FileTemplate::builtInTemplates().size());
    EXPECT_TRUE(sheet.chips().front()->isSelected());
    EXPECT_FALSE(sheet.chips()[1]->isSelected());
    // The title's and every built-in template's symbol have a drawing.
    EXPECT_TRUE(VexoSymbols::contains(QStringLiteral("doc.badge.plus")));
    for (const FileTemplate& each : FileTemplate::builtInTemplates()) {
        EXPECT_TRUE(VexoSymbols::contains(QString::fromStdString(each.symbolName()))) << each.symbolName();
    }

    // Selecting all first makes the typed text replace "untitled.txt" instead of being appended to
    // it.
    sheet.filenameField()->selectAll();
    QTest::keyClicks(sheet.filenameField(), "mine.txt");
    QTest::keyClicks(sheet.contentEditor(), "typed");
    EXPECT_EQ(sheet.draft().filename, "mine.txt");
    EXPECT_EQ(sheet.draft().customContent, "typed");
    // Chip 1 is "md". Choosing it throws away both "mine.txt" and "typed" and loads that
    // template's name and body into the field, the editor and the draft.
    QTest::mouseClick(sheet.chips()[1], Qt::LeftButton);
    EXPECT_EQ(sheet.draft().selectedTemplateID, "md");
    EXPECT_EQ(sheet.filenameField()->text(), QStringLiteral("README.md"));
    EXPECT_EQ(sheet.contentEditor()->toPlainText(), QStringLiteral("# Title\n\n"));
    EXPECT_EQ(sheet.draft().customContent, "# Title\n\n");
    EXPECT_TRUE(sheet.chips()[1]->isSelected());
    EXPECT_FALSE(sheet.chips().front()->isSelected());
    // Back to the first: its defaults, not what was typed before.
    QTest::mouseClick(sheet.chips().front(), Qt::LeftButton);
    EXPECT_EQ(sheet.filenameField()->text(), QStringLiteral("untitled.txt"));
    EXPECT_TRUE(sheet.contentEditor()->toPlainText().isEmpty());
    // Return only ends the edit.
    QTest::keyClick(sheet.filenameField(), Qt::Key_Return);
    // settle runs anything Return might have queued, so the single listed a.txt shows that nothing
    // was created and the sheet did not close.
    fixture.studio.settle();
    EXPECT_EQ(fixture.closes, 0);
    EXPECT_EQ(StudioFixture::namesIn(fixture.work), std::vector<std::string>{"a.txt"});
}

TEST(NewFileSheet, EveryChipShowsWholeInsideTheSheet)
{
    FormSheetFixture fixture;
    for (VexoLanguage language : {VexoLanguage::en, VexoLanguage::tr}) {
        // Labels each failure with the language it happened in.
        SCOPED_TRACE(VexoLanguages::rawValue(language));
        vexo::app::test::setSheetLanguage(fixture.model(), language);
        NewFileTemplateSheetView sheet(fixture.modelSignals());
        // Rendering lays the sheet out, so the geometry read below is the laid-out one.
        vexo::app::test::renderSheet(sheet);
        // More chips than one line holds: they wrap onto the next line rather than run off the edge.
        const QRect field(sheet.filenameField()->mapTo(&sheet, QPoint(0, 0)), sheet.filenameField()->size());
        for (const vexo::app::TemplateChipButton* chip : sheet.chips()) {
            const QRect shown(chip->mapTo(&sheet, QPoint(0, 0)), chip->size());
            EXPECT_TRUE(chip->isVisibleTo(&sheet)) << chipName(chip).toStdString();
            EXPECT_GE(shown.left(), field.left()) << chipName(chip).toStdString();
            EXPECT_LE(shown.right(), field.right()) << chipName(chip).toStdString();
            // Every chip sits wholly above the filename field, not beside it or on top of it.
            EXPECT_LT(shown.bottom(), field.top()) << chipName(chip).toStdString();
        }
    }
}

TEST(NewFileSheet, CustomTemplatesFollowTheBuiltInOnesAndFillTheDraft)
{
    FormSheetFixture fixture;
    NewFileTemplateSheetView sheet(fixture.modelSignals());
    fixture.countCloses(sheet);
    sheet.show();
    // A symbol the kit does not know draws nothing: names come from the state file.
    fixture.model().customTemplates = std::vector<FileTemplate>{
        FileTemplate("custom-1", "Meeting Notes", "notes.md", "md", "# Meeting\n", "no.such.symbol")};
    // Custom templates were set after the sheet was shown, so the chip count shows the sheet
    // following the model's list live.
    const std::size_t builtIn = FileTemplate::builtInTemplates().size();
    ASSERT_EQ(sheet.chips().size(), builtIn + 1);
    // The custom template comes after every built-in one, and the first chip is still the first
    // built-in template.
    EXPECT_EQ(chipName(sheet.chips().back()), QStringLiteral("Meeting Notes"));
    EXPECT_EQ(chipName(sheet.chips().front()), QStringLiteral("Plain Text"));
    QTest::mouseClick(sheet.chips().back(), Qt::LeftButton);
    EXPECT_EQ(sheet.draft().selectedTemplateID, "custom-1");
    EXPECT_EQ(sheet.filenameField()->text(), QStringLiteral("notes.md"));
    EXPECT_EQ(sheet.contentEditor()->toPlainText(), QStringLiteral("# Meeting\n"));
    // Create writes the custom template's body to its default name in the pane's folder and closes
    // the sheet once.
    QTest::mouseClick(sheet.createButton(), Qt::LeftButton);
    fixture.studio.settle();
    EXPECT_EQ(fixture.studio.dir.readFile("home/work/notes.md"), "# Meeting\n");
    EXPECT_EQ(fixture.closes, 1);
}

TEST(NewFileSheet, CreateIsEnabledOnlyForANameWithMoreThanBlanksAndPassesItUntrimmed)
{
    struct Case {
        const char* typed;
        bool enabled;
    };
    // Strings made only of spaces, tabs or line breaks disable Create. A name with any other
    // character enables it, even when blanks surround that character.
    const Case cases[] = {{"", false},          {"   ", false},       {"\t", false}, {"\n \n", false},
                          {" a.txt", true},     {"b.txt\n", true}};
    FormSheetFixture fixture;
    NewFileTemplateSheetView sheet(fixture.modelSignals());
    fixture.countCloses(sheet);
    sheet.show();
    // Enabled from the start because the draft opens with "untitled.txt".
    EXPECT_TRUE(sheet.createButton()->isEnabled());
    for (const Case& each : cases) {
        // Set as a paste would: tabs and line breaks do not come from keys.
        sheet.filenameField()->setText(QString::fromUtf8(each.typed));
        // QLineEdit::setText does not emit textEdited, which Qt sends only for user edits, so the
        // test emits it to make the sheet re-check the name.
        emit sheet.filenameField()->textEdited(sheet.filenameField()->text());
        EXPECT_EQ(sheet.createButton()->isEnabled(), each.enabled) << '"' << each.typed << '"';
    }
    // clear does not emit textEdited either. The keyClicks that follow do.
    sheet.filenameField()->clear();
    QTest::keyClicks(sheet.filenameField(), " a.txt");
    QTest::keyClicks(sheet.contentEditor(), "hello");
    EXPECT_EQ(sheet.draft().filename, " a.txt") << "untrimmed, the model trims";
    // The model trims " a.txt" to "a.txt", which already exists. So no file is added and the error
    // toast is raised, yet the sheet still closes, making closes 1.
    QTest::mouseClick(sheet.createButton(), Qt::LeftButton);
    fixture.studio.settle();
    EXPECT_EQ(fixture.closes, 1);
    EXPECT_EQ(StudioFixture::namesIn(fixture.work), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(fixture.model().toastIsError.get(), true) << "a.txt exists: the model's error toast";

    // A fresh name is created with the content.
    NewFileTemplateSheetView second(fixture.modelSignals());
    // This sheet is never shown, yet its filename field already holds the default name, hence the
    // clear before typing.
    fixture.countCloses(second);
    second.filenameField()->clear();
    // " b.txt " reaches the model untrimmed and becomes b.txt there, holding the typed body "bee".
    QTest::keyClicks(second.filenameField(), " b.txt ");
    QTest::keyClicks(second.contentEditor(), "bee");
    QTest::mouseClick(second.createButton(), Qt::LeftButton);
    fixture.studio.settle();
    EXPECT_EQ(fixture.closes, 2);
    EXPECT_EQ(fixture.studio.dir.readFile("home/work/b.txt"), "bee");
    // The successful create leaves the error flag false, replacing the error from the first
    // attempt.
    EXPECT_FALSE(*fixture.model().toastIsError);
}

TEST(NewFileSheet, OverThisPCTheSheetClosesWithoutCreatingAnything)
{
    FormSheetFixture fixture;
    // This PC is not a local folder, so the sheet has nowhere to create its file.
    fixture.model().pane(0).navigate(VirtualLocation::thisPC(), true);
    fixture.studio.settle();
    // Cleared so that any toast the click raises would show up in the check below.
    fixture.model().toastMessage = std::nullopt;
    NewFileTemplateSheetView sheet(fixture.modelSignals());
    fixture.countCloses(sheet);
    // The click alone closes the sheet. No toast is raised, and untitled.txt appears neither in
    // work nor in home.
    QTest::mouseClick(sheet.createButton(), Qt::LeftButton);
    fixture.studio.settle();
    EXPECT_EQ(fixture.closes, 1);
    EXPECT_EQ(*fixture.model().toastMessage, std::nullopt);
    EXPECT_EQ(StudioFixture::namesIn(fixture.work), std::vector<std::string>{"a.txt"});
    EXPECT_FALSE(std::filesystem::exists(fixture.studio.home + "/untitled.txt"));
}

TEST(RenameSheet, ReturnAndTheButtonBothRenameAndCloseThroughTheModel)
{
    // A fresh fixture each pass, so both Return and the button rename the same a.txt from the same
    // state.
    for (const bool byReturn : {true, false}) {
        FormSheetFixture fixture;
        fixture.targetForRename("a.txt");
        InlineRenameSheetView sheet(fixture.modelSignals());
        sheet.show();
        EXPECT_EQ(sheet.nameField()->text(), QStringLiteral("a.txt")) << "the model's draft";
        sheet.nameField()->selectAll();
        QTest::keyClicks(sheet.nameField(), "b.txt");
        // Each keystroke writes through to the model's draft immediately, not only when the sheet
        // is confirmed.
        EXPECT_EQ(*fixture.model().inlineRenameDraft, "b.txt");
        if (byReturn) {
            QTest::keyClick(sheet.nameField(), Qt::Key_Return);
        } else {
            QTest::mouseClick(sheet.renameButton(), Qt::LeftButton);
        }
        fixture.studio.settle();
        // The model clears the target once the rename is done, which is what ends the sheet.
        EXPECT_FALSE(fixture.model().renameTargetEntry->has_value()) << byReturn;
        EXPECT_EQ(StudioFixture::namesIn(fixture.work), std::vector<std::string>{"b.txt"}) << byReturn;
        EXPECT_EQ(*fixture.model().toastMessage, "Renamed to 'b.txt'");
        // A rename done through the sheet leaves exactly one undo entry.
        EXPECT_EQ(fixture.model().undoStack->size(), 1u);
    }
}

TEST(RenameSheet, ABlankNameGivesTheEnginesErrorAndCloses)
{
    for (const bool byReturn : {true, false}) {
        FormSheetFixture fixture;
        fixture.targetForRename("a.txt");
        InlineRenameSheetView sheet(fixture.modelSignals());
        // The sheet is never shown here. The field still takes the selection and the keys.
        sheet.nameField()->selectAll();
        QTest::keyClicks(sheet.nameField(), "  ");
        // The button never checks the name. The engine rejects "  ", the target is still cleared,
        // an error toast is raised and a.txt keeps its name.
        EXPECT_TRUE(sheet.renameButton()->isEnabled()) << "never disabled";
        if (byReturn) {
            QTest::keyClick(sheet.nameField(), Qt::Key_Return);
        } else {
            QTest::mouseClick(sheet.renameButton(), Qt::LeftButton);
        }
        fixture.studio.settle();
        EXPECT_FALSE(fixture.model().renameTargetEntry->has_value());
        EXPECT_TRUE(*fixture.model().toastIsError);
        EXPECT_EQ(StudioFixture::namesIn(fixture.work), std::vector<std::string>{"a.txt"});
    }
}

TEST(RenameSheet, CancelAndTheUnchangedNameLeaveTheFileAndTheUndoStackAlone)
{
    FormSheetFixture fixture;
    // A bridge of its own, built directly on the model and given to the window host, apart from
    // the fixture's bridge.
    vexo::app::TreskModelSignals modelSignals(fixture.model());
    QWidget window;
    window.resize(900, 600);
    window.show();
    // The host watches the model through modelSignals and presents the rename sheet inside the
    // window when a rename target appears.
    vexo::app::WindowSheetHost host(modelSignals, &window);

    fixture.targetForRename("a.txt");
    // Lets the host react to the new target before the test looks for its sheet.
    QApplication::processEvents();
    auto* sheet = vexo::app::test::hostedSheet<InlineRenameSheetView>(host);
    ASSERT_NE(sheet, nullptr);
    // It hears the model through the window's bridge, not through one of its own.
    EXPECT_TRUE(sheet->findChildren<vexo::app::TreskModelSignals*>().isEmpty());
    // Without selectAll the keys are appended to "a.txt", giving "a.txt-edited".
    QTest::keyClicks(sheet->nameField(), "-edited");
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    QApplication::processEvents();
    fixture.studio.settle();
    // Cancel takes the sheet down and leaves the file alone. The edited draft stays, as the
    // message below states.
    EXPECT_EQ(host.presentedSheet(), std::nullopt);
    EXPECT_EQ(*fixture.model().inlineRenameDraft, "a.txt-edited") << "Cancel keeps the draft's text";
    EXPECT_EQ(StudioFixture::namesIn(fixture.work), std::vector<std::string>{"a.txt"});

    // Cleared so that a toast from the second pass would show up.
    fixture.model().toastMessage = std::nullopt;
    // Retargeting sets the draft back to "a.txt", replacing the cancelled "a.txt-edited".
    fixture.targetForRename("a.txt");
    QApplication::processEvents();
    sheet = vexo::app::test::hostedSheet<InlineRenameSheetView>(host);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("a.txt"));
    // Return with the name unchanged closes the sheet with no toast, no undo entry and no change
    // on disk.
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    fixture.studio.settle();
    QApplication::processEvents();
    EXPECT_EQ(host.presentedSheet(), std::nullopt);
    EXPECT_EQ(*fixture.model().toastMessage, std::nullopt);
    EXPECT_TRUE(fixture.model().undoStack->empty());
    EXPECT_EQ(StudioFixture::namesIn(fixture.work), std::vector<std::string>{"a.txt"});
}

TEST(SaveWorkspaceSheet, SaveNeedsANameButReturnClosesEvenWithABlankOne)
{
    FormSheetFixture fixture;
    // Workspaces that already exist before these sheets add anything.
    const std::size_t before = fixture.model().workspaces->size();
    SaveWorkspaceSheetView blank(fixture.modelSignals());
    fixture.countCloses(blank);
    EXPECT_TRUE(blank.nameField()->text().isEmpty());
    // Save starts disabled on an empty name and stays disabled for blanks only.
    EXPECT_FALSE(blank.saveButton()->isEnabled());
    QTest::keyClicks(blank.nameField(), "  ");
    EXPECT_FALSE(blank.saveButton()->isEnabled());
    // Return closes the sheet even while Save is disabled, and no workspace is added.
    QTest::keyClick(blank.nameField(), Qt::Key_Return);
    EXPECT_EQ(fixture.closes, 1);
    EXPECT_EQ(fixture.model().workspaces->size(), before);

    SaveWorkspaceSheetView named(fixture.modelSignals());
    fixture.countCloses(named);
    EXPECT_TRUE(named.nameField()->text().isEmpty()) << "a new showing starts empty";
    // The spaces around the name are trimmed before the workspace is stored.
    QTest::keyClicks(named.nameField(), "  Dev & Downloads ");
    EXPECT_TRUE(named.saveButton()->isEnabled());
    QTest::mouseClick(named.saveButton(), Qt::LeftButton);
    EXPECT_EQ(fixture.closes, 2);
    ASSERT_EQ(fixture.model().workspaces->size(), before + 1);
    // The new workspace goes to the front of the list.
    EXPECT_EQ(fixture.model().workspaces->front().name(), "Dev & Downloads");

    SaveWorkspaceSheetView cancelled(fixture.modelSignals());
    fixture.countCloses(cancelled);
    QTest::keyClicks(cancelled.nameField(), "Other");
    QTest::mouseClick(cancelled.cancelButton(), Qt::LeftButton);
    // Cancel closes, making the running total 3, and the typed "Other" is never saved.
    EXPECT_EQ(fixture.closes, 3);
    EXPECT_EQ(fixture.model().workspaces->size(), before + 1);
}

TEST(FormSheets, FollowTheLanguageAndLookAsDrawnInEnglishAndTurkish)
{
    FormSheetFixture fixture;
    // Set once before the loop so the rename sheet in both languages opens on "a.txt".
    fixture.targetForRename("a.txt");
    for (VexoLanguage language : {VexoLanguage::en, VexoLanguage::tr}) {
        vexo::app::test::setSheetLanguage(fixture.model(), language);
        // The language code becomes the suffix of each picture's name, such as
        // "sheet-new-file-tr".
        const QString suffix = language == VexoLanguage::en ? QStringLiteral("en") : QStringLiteral("tr");
        NewFileTemplateSheetView newFile(fixture.modelSignals());
        InlineRenameSheetView rename(fixture.modelSignals());
        SaveWorkspaceSheetView workspace(fixture.modelSignals());
        if (language == VexoLanguage::tr) {
            EXPECT_EQ(newFile.titleLabel()->text(), QStringLiteral("Şablondan Yeni Dosya Oluştur"));
            EXPECT_EQ(newFile.filenameField()->placeholderText(), QStringLiteral("Dosya adı (ör. notlar.md, script.sh)"));
            EXPECT_EQ(newFile.createButton()->text(), QStringLiteral("Dosyayı Oluştur"));
            EXPECT_EQ(rename.titleLabel()->text(), QStringLiteral("Öğeyi Yeniden Adlandır"));
            EXPECT_EQ(rename.renameButton()->text(), QStringLiteral("Adlandır"));
            EXPECT_EQ(workspace.titleLabel()->text(), QStringLiteral("Çoklu Panel Çalışma Alanını Kaydet"));
            EXPECT_EQ(workspace.nameField()->placeholderText(), QStringLiteral("ör. Geliştirme & İndirilenler"));
            EXPECT_EQ(workspace.saveButton()->text(), QStringLiteral("Kaydet"));
            EXPECT_EQ(workspace.cancelButton()->text(), QStringLiteral("İptal"));
        } else {
            EXPECT_EQ(newFile.titleLabel()->text(), QStringLiteral("New File From Template"));
            EXPECT_EQ(rename.titleLabel()->text(), QStringLiteral("Rename Item"));
            EXPECT_EQ(workspace.titleLabel()->text(), QStringLiteral("Save Multi-Pane Workspace"));
        }
        // Fixed sheet sizes, the same in both languages.
        EXPECT_EQ(newFile.size(), QSize(560, 380));
        EXPECT_EQ(rename.size(), QSize(420, 150));
        EXPECT_EQ(workspace.size(), QSize(400, 150));
        const std::pair<QWidget*, QString> pictures[] = {{&newFile, QStringLiteral("sheet-new-file-")},
                                                         {&rename, QStringLiteral("sheet-inline-rename-")},
                                                         {&workspace, QStringLiteral("sheet-save-workspace-")}};
        for (const auto& [sheet, name] : pictures) {
            const QImage image = vexo::app::test::renderSheet(*sheet);
            // The picture is kept before it is compared, so it is written whatever the comparison
            // returns.
            vexo::app::test::keepWindowPicture(image, name + suffix);
            EXPECT_TRUE(vexo::app::test::matchesWindowGolden(image, name + suffix));
        }
    }
}
