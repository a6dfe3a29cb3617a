// The batch rename sheet over a real model on the manual executor and lanes, with real files: the counts,
// pill and apply button for the initial rule and a prefix, the marks the preview gives, template mode and
// its steppers, resetting, cancelling through the window's host, applying with one undo, a failed apply,
// and its look in English and Turkish.
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Views/Sheets/SheetTestSupport.h"
#include "Support/StudioFixture.h"
#include "Support/ModelBridge.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/TreskStatusPill.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Sheets/BatchRename/BatchRenameSheetView.h"

namespace {

using vexo::app::BatchRenameSheetView;
using vexo::viewmodel::TreskStudioViewModel;
using vexo::viewmodel::test::StudioFixture;

// Pane 0 on home/work holding a.txt, b.txt, c.txt and the hidden .p-a.txt; the sheet's targets are the
// three visible files.
struct RenameSheetFixture {
    StudioFixture studio;
    std::string work;
    bool closed = false;

    RenameSheetFixture()
    {
        work = studio.dir.makeFolder("home/work");
        for (const char* name : {"a.txt", "b.txt", "c.txt", ".p-a.txt"}) {
            studio.dir.makeFile(std::string("home/work/") + name, name);
        }
        studio.start();
        model().pane(0).navigate(VirtualLocation::local(work), true);
        studio.settle();
        model().openBatchRenameSheet();
        studio.settle();
    }
    TreskStudioViewModel& model() { return *studio.model; }
    vexo::app::TreskModelSignals& modelSignals() { return bridge(model()); }
    vexo::app::test::ModelBridge bridge;
    std::unique_ptr<BatchRenameSheetView> makeSheet()
    {
        auto sheet = std::make_unique<BatchRenameSheetView>(modelSignals());
        QObject::connect(sheet.get(), &BatchRenameSheetView::closed, [this] { closed = true; });
        sheet->show();
        return sheet;
    }
    std::vector<std::string> reasons() const
    {
        std::vector<std::string> found;
        for (const BatchRenamePreviewItem& item : *studio.model->batchRenamePreview) {
            found.push_back(item.conflictReason().value_or(""));
        }
        return found;
    }
    std::vector<std::string> proposed() const
    {
        std::vector<std::string> names;
        for (const BatchRenamePreviewItem& item : *studio.model->batchRenamePreview) {
            names.push_back(item.proposedName());
        }
        return names;
    }
};

} // namespace

// The fixture opens the sheet before the view exists, so the view starts from a preview that is
// already computed: three targets, none renamed by the initial rule, hence 0 changes, the success
// colour and a disabled apply button.
TEST(BatchRenameSheet, TheInitialRuleChangesNothingAndAPrefixChangesEveryTarget)
{
    RenameSheetFixture fixture;
    ASSERT_TRUE(*fixture.model().showBatchRenameSheet);
    auto sheet = fixture.makeSheet();
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Live Batch Renamer (3 items)"));
    EXPECT_EQ(sheet->previewList()->model()->rowCount(), 3);
    EXPECT_EQ(sheet->statusPill()->text(), QStringLiteral("0 changes"));
    EXPECT_EQ(sheet->statusPill()->color(), vexo::app::TreskVisualStyle::success());
    EXPECT_EQ(sheet->applyButton()->text(), QStringLiteral("Apply Rename (0)"));
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
    // The initial rule is not in template mode, so the template row stays hidden and the find row
    // is shown.
    EXPECT_FALSE(sheet->templateRow()->isVisibleTo(sheet.get()));
    EXPECT_TRUE(sheet->findRow()->isVisibleTo(sheet.get()));
    EXPECT_EQ(fixture.studio.lanes->pending(vexo::viewmodel::Lane::userInitiated), 0u)
        << "showing the sheet recomputes nothing";

    // Typing updates the rule's prefix at once, as the next check shows before any settling, but
    // the preview changes only after settle; for example "p-" turns a.txt into p-a.txt for each of
    // the three targets.
    QTest::keyClicks(sheet->prefixField(), "p-");
    EXPECT_EQ(fixture.model().batchRenameRule->prefix, "p-");
    fixture.studio.settle();
    EXPECT_EQ(fixture.proposed(), (std::vector<std::string>{"p-a.txt", "p-b.txt", "p-c.txt"}));
    EXPECT_EQ(sheet->statusPill()->text(), QStringLiteral("3 changes"));
    EXPECT_EQ(sheet->applyButton()->text(), QStringLiteral("Apply Rename (3)"));
    EXPECT_TRUE(sheet->applyButton()->isEnabled());
    EXPECT_EQ(sheet->prefixField()->text(), QStringLiteral("p-")) << "the model's rule does not retype the field";
}

// Each case builds its own fixture, so no edit carries over into the next case; reasons are listed
// in target order a.txt, b.txt, c.txt, with "" meaning no conflict.
TEST(BatchRenameSheet, ShowsThePreviewsMarksAndBlocksApplyOnAnyConflict)
{
    struct Case {
        const char* what;
        std::function<void(BatchRenameSheetView&)> edit;
        std::vector<std::string> reasons;
        QString pill;
        bool canApply;
    };
    const std::string duplicate = "Duplicate target name in batch";
    const std::string invalid = "Invalid filename";
    const std::vector<Case> cases = {
        {"already exists", [](BatchRenameSheetView& sheet) { QTest::keyClicks(sheet.prefixField(), ".p-"); },
         {"Already exists in folder", "", ""}, QStringLiteral("1 conflicts"), false},
        {"duplicate target",
         [](BatchRenameSheetView& sheet) {
             // Replacing "b" with "a" turns b.txt into a.txt, while a.txt has no "b" and keeps its
             // name, so both targets propose a.txt and both are marked duplicate; c.txt is
             // untouched, which gives 2 conflicts.
             QTest::keyClicks(sheet.findField(), "b");
             QTest::keyClicks(sheet.replaceField(), "a");
         },
         {duplicate, duplicate, ""}, QStringLiteral("2 conflicts"), false},
        {"case only",
         [](BatchRenameSheetView& sheet) {
             // QComboBox emits activated only for user choices, not for setCurrentIndex, so the
             // signal the sheet listens to is emitted by hand after setting the index.
             sheet.casePicker()->setCurrentIndex(2);
             emit sheet.casePicker()->activated(2);
         },
         {"", "", ""}, QStringLiteral("3 changes"), true},
        {"invalid name", [](BatchRenameSheetView& sheet) { QTest::keyClicks(sheet.suffixField(), "/x"); },
         {invalid, invalid, invalid}, QStringLiteral("3 conflicts"), false},
    };
    // In the first case the prefix ".p-" turns a.txt into .p-a.txt, which is the hidden file
    // already in the folder, so only the first target conflicts; in the last case the slash in the
    // suffix makes every proposed name invalid.
    for (const Case& check : cases) {
        RenameSheetFixture fixture;
        auto sheet = fixture.makeSheet();
        check.edit(*sheet);
        fixture.studio.settle();
        EXPECT_EQ(fixture.reasons(), check.reasons) << check.what;
        EXPECT_EQ(sheet->statusPill()->text(), check.pill) << check.what;
        EXPECT_EQ(sheet->applyButton()->isEnabled(), check.canApply) << check.what;
        // The sheet's own conflict count must agree with the button: any conflict blocks apply.
        EXPECT_EQ(sheet->conflictCount() > 0, !check.canApply) << check.what;
    }
}

TEST(BatchRenameSheet, TemplateModeNumbersTheNamesAndItsSteppersStayInRange)
{
    RenameSheetFixture fixture;
    auto sheet = fixture.makeSheet();
    // Switching to template mode shows only the template row; the find row and the affix row are
    // both hidden.
    QTest::mouseClick(sheet->templateSwitch(), Qt::LeftButton);
    EXPECT_TRUE(fixture.model().batchRenameRule->useTemplate);
    EXPECT_TRUE(sheet->templateRow()->isVisibleTo(sheet.get()));
    EXPECT_FALSE(sheet->findRow()->isVisibleTo(sheet.get()));
    EXPECT_FALSE(sheet->affixRow()->isVisibleTo(sheet.get()));
    EXPECT_EQ(sheet->templateField()->text(), QStringLiteral("{name}_{n}"));
    EXPECT_EQ(sheet->templateField()->placeholderText(), QStringLiteral("{name}_{n}_{date}"));
    fixture.studio.settle();
    // With the default template, start 1 and padding 3, each stem is followed by its counter
    // padded to three digits and the extension is kept, so a.txt becomes a_001.txt and c.txt
    // becomes c_003.txt.
    EXPECT_EQ(fixture.proposed(), (std::vector<std::string>{"a_001.txt", "b_002.txt", "c_003.txt"}));

    EXPECT_EQ(sheet->startStepper()->text(), QStringLiteral("Start: 1"));
    EXPECT_EQ(sheet->padStepper()->text(), QStringLiteral("Pad: 3"));
    // Out-of-range stepper values are clamped before they reach the rule: a start of 12000 becomes
    // 9999 and a padding of 0 becomes 1, and below, -4 becomes 0 and 9 becomes 6.
    sheet->startStepper()->setValue(12000);
    sheet->padStepper()->setValue(0);
    EXPECT_EQ(fixture.model().batchRenameRule->counterStart, 9999);
    EXPECT_EQ(fixture.model().batchRenameRule->counterPadding, 1);
    sheet->startStepper()->setValue(-4);
    sheet->padStepper()->setValue(9);
    EXPECT_EQ(fixture.model().batchRenameRule->counterStart, 0);
    EXPECT_EQ(fixture.model().batchRenameRule->counterPadding, 6);
    fixture.studio.settle();
    // With start 0 and padding 6, the first target gets the counter 000000.
    EXPECT_EQ(fixture.proposed().front(), "a_000000.txt");

    // Reset restores the model's initial rule, and the widgets follow it: the switch is unchecked,
    // the find row is back and the steppers return to 1 and 3.
    QTest::mouseClick(sheet->resetButton(), Qt::LeftButton);
    EXPECT_EQ(*fixture.model().batchRenameRule, TreskStudioViewModel::initialBatchRenameRule());
    EXPECT_FALSE(sheet->templateSwitch()->isChecked());
    EXPECT_TRUE(sheet->findRow()->isVisibleTo(sheet.get()));
    EXPECT_EQ(sheet->startStepper()->value(), 1);
    EXPECT_EQ(sheet->padStepper()->value(), 3);
    fixture.studio.settle();
    EXPECT_EQ(fixture.proposed(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

TEST(BatchRenameSheet, CancelKeepsTheRuleForTheNextOpening)
{
    RenameSheetFixture fixture;
    // These model signals are built on the stack rather than taken from the bridge, so the
    // window's host can present the sheet that the fixture has already opened in the model.
    vexo::app::TreskModelSignals modelSignals(fixture.model());
    QWidget window;
    window.resize(1000, 700);
    window.show();
    vexo::app::WindowSheetHost host(modelSignals, &window);
    // Processing events lets the host present the sheet; only then can hostedSheet find it.
    QApplication::processEvents();
    auto* sheet = vexo::app::test::hostedSheet<BatchRenameSheetView>(host);
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->suffixField(), "-old");
    QTest::keyClick(sheet->suffixField(), Qt::Key_Return);
    EXPECT_NE(host.presentedSheet(), std::nullopt) << "Return is bound to nothing";
    // Cancel clears the model's flag and the host drops the sheet, but the rule keeps the "-old"
    // suffix and no file on disk is touched.
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(*fixture.model().showBatchRenameSheet);
    EXPECT_EQ(host.presentedSheet(), std::nullopt);
    EXPECT_EQ(fixture.studio.dir.readFile("home/work/a.txt"), "a.txt") << "nothing renamed";

    // Reopening with only b.txt selected gives a single target; the saved suffix goes before the
    // extension, so b.txt becomes b-old.txt.
    fixture.model().pane(0).selectOnly(fixture.work + "/b.txt");
    fixture.model().openBatchRenameSheet();
    fixture.studio.settle();
    QApplication::processEvents();
    // The sheet is looked up from the host again rather than reusing the pointer from the first
    // presentation.
    sheet = vexo::app::test::hostedSheet<BatchRenameSheetView>(host);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->suffixField()->text(), QStringLiteral("-old"));
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Live Batch Renamer (1 items)"));
    EXPECT_EQ(fixture.proposed(), std::vector<std::string>{"b-old.txt"});
}

TEST(BatchRenameSheet, ApplyClosesTheSheetAndOneUndoTakesEveryRenameBack)
{
    RenameSheetFixture fixture;
    auto sheet = fixture.makeSheet();
    QTest::keyClicks(sheet->prefixField(), "p-");
    fixture.studio.settle();
    // Settling after the click runs the renames; the hidden .p-a.txt is not a target and keeps its
    // name.
    QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
    fixture.studio.settle();
    EXPECT_FALSE(*fixture.model().showBatchRenameSheet);
    EXPECT_EQ(StudioFixture::namesIn(fixture.work),
              (std::vector<std::string>{".p-a.txt", "p-a.txt", "p-b.txt", "p-c.txt"}));
    EXPECT_EQ(fixture.model().toastMessage->value_or(""), "Batch renamed 3 item(s) (Ctrl+Z to undo)");

    // A single undo restores all three names, so the batch is recorded as one undo step.
    fixture.model().performUndo();
    fixture.studio.settle();
    EXPECT_EQ(StudioFixture::namesIn(fixture.work), (std::vector<std::string>{".p-a.txt", "a.txt", "b.txt", "c.txt"}));
}

TEST(BatchRenameSheet, AFailedApplyLeavesTheSheetOpen)
{
    RenameSheetFixture fixture;
    auto sheet = fixture.makeSheet();
    QTest::keyClicks(sheet->prefixField(), "p-");
    fixture.studio.settle();
    // b.txt is removed from disk after the preview was computed, so the preview still lists it and
    // the apply fails.
    std::filesystem::remove(fixture.work + "/b.txt");
    QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
    fixture.studio.settle();
    EXPECT_TRUE(*fixture.model().showBatchRenameSheet);
    EXPECT_TRUE(*fixture.model().toastIsError);
    // The sheet stays open with the same three-change preview, so the user can adjust the rule and
    // try again.
    EXPECT_EQ(sheet->applyButton()->text(), QStringLiteral("Apply Rename (3)")) << "the same preview";
}

TEST(BatchRenameSheet, FollowsTheLanguageOfTheSettings)
{
    RenameSheetFixture fixture;
    auto sheet = fixture.makeSheet();
    // The language is switched after the sheet is built, so these checks show the texts update in
    // place; "snake_case" and "Regex" stay the same in both languages.
    vexo::app::test::setSheetLanguage(fixture.model(), VexoLanguage::tr);
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Canlı Toplu Adlandırıcı (3 öğe)"));
    EXPECT_EQ(sheet->statusPill()->text(), QStringLiteral("0 değişiklik"));
    EXPECT_EQ(sheet->applyButton()->text(), QStringLiteral("Yeniden Adlandır (0)"));
    EXPECT_EQ(sheet->casePicker()->itemText(0), QStringLiteral("Harf Büyüklüğünü Koru"));
    EXPECT_EQ(sheet->casePicker()->itemText(4), QStringLiteral("snake_case"));
    EXPECT_EQ(sheet->regexCheckbox()->text(), QStringLiteral("Regex"));
    EXPECT_EQ(sheet->caseCheckbox()->text(), QStringLiteral("Büyük/Küçük"));
    EXPECT_EQ(sheet->findField()->placeholderText(), QStringLiteral("Bul…"));
    EXPECT_EQ(sheet->extensionField()->placeholderText(), QStringLiteral("Yeni uzantı (ops.)"));
    EXPECT_EQ(sheet->startStepper()->prefix(), QStringLiteral("Başlangıç: "));
    EXPECT_EQ(sheet->padStepper()->prefix(), QStringLiteral("Basamak: "));
    EXPECT_EQ(sheet->resetButton()->text(), QStringLiteral("Kuralları Sıfırla"));
    EXPECT_EQ(sheet->cancelButton()->text(), QStringLiteral("İptal"));
}

TEST(BatchRenameSheet, LooksAsDrawnInEnglishAndTurkish)
{
    // The sheet draws what the preview says: one row of each kind, set as the preview would give them.
    StudioFixture studio;
    const std::string work = studio.dir.makeFolder("home/work");
    const char* names[] = {"draft 1.md", "draft 2.md", "notes.md", "photo.jpg", "summary.txt", "Quarterly Report.pdf"};
    for (const char* name : names) {
        studio.dir.makeFile(std::string("home/work/") + name, name);
    }
    studio.start();
    TreskStudioViewModel& model = *studio.model;
    model.pane(0).navigate(VirtualLocation::local(work), true);
    studio.settle();
    model.openBatchRenameSheet();
    studio.settle();
    // For each language the preview is set by hand after the sheet is opened, so the picture does
    // not depend on how the rules compute it; it holds one unchanged row, two duplicates, one
    // plain change, one already-existing name and one invalid name.
    for (VexoLanguage language : {VexoLanguage::en, VexoLanguage::tr}) {
        vexo::app::test::setSheetLanguage(model, language);
        // Each reason is picked in the language being drawn, so the conflict texts match the rest
        // of the sheet.
        const auto reason = [language](const char* en, const char* tr) {
            return std::optional<std::string>(vexoText(en, tr, language));
        };
        const auto row = [](const std::string& name, const std::string& proposed, std::optional<std::string> why) {
            // A row is marked as a conflict exactly when it carries a reason.
            const bool conflict = why.has_value();
            return BatchRenamePreviewItem("/home/user/work/" + name, name, proposed, conflict, std::move(why));
        };
        const auto duplicate = reason("Duplicate target name in batch", "Toplu listede çakışan ad");
        model.batchRenamePreview = std::vector<BatchRenamePreviewItem>{
            row("Quarterly Report.pdf", "Quarterly Report.pdf", std::nullopt),
            row("draft 1.md", "keep-draft.md", duplicate),
            row("draft 2.md", "keep-draft.md", duplicate),
            row("notes.md", "keep-notes.md", std::nullopt),
            row("photo.jpg", "keep-photo.jpg", reason("Already exists in folder", "Klasörde zaten var")),
            row("summary.txt", "keep-a/b.txt", reason("Invalid filename", "Geçersiz dosya adı")),
        };
        // A fresh set of signals and a fresh sheet are built for each language after the preview
        // is set, so each picture is drawn from that language's rows.
        vexo::app::TreskModelSignals modelSignals(model);
        BatchRenameSheetView sheet(modelSignals);
        const QImage image = vexo::app::test::renderSheet(sheet);
        const QString name =
            language == VexoLanguage::en ? QStringLiteral("sheet-rename-en") : QStringLiteral("sheet-rename-tr");
        vexo::app::test::keepWindowPicture(image, name);
        EXPECT_TRUE(vexo::app::test::matchesWindowGolden(image, name));
    }
}
