// The conflict sheet over a real model on the manual executor and lanes: its cards and summary, the marks of
// the newer and larger side, its texts in both languages, what each button does to the model, the settings
// and the files, a fresh toggle at every presentation through the window's host, and its look.
#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Views/Sheets/SheetTestSupport.h"
#include "Support/StudioFixture.h"
#include "Support/ModelBridge.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Helpers/TreskStatusPill.h"
#include "VexoTreskApp/Views/Sheets/ConflictResolution/ConflictResolutionSheetView.h"
#include "VexoTreskApp/Views/Sheets/SheetParts.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"

namespace {

using vexo::app::ConflictResolutionSheetView;
using vexo::app::SheetElidedLabel;
using vexo::app::TreskStatusPill;
using vexo::viewmodel::PendingConflictTransfer;
using vexo::viewmodel::TreskStudioViewModel;
using vexo::viewmodel::test::StudioFixture;

// 2026-03-14 10:30 UTC.
constexpr double kConflictSheetTime = 1773484200;

// Offsets are in seconds from the fixed base time, so two sides are compared by the difference of
// their offsets.
vexo::Date conflictSheetDate(double offset) { return vexo::Date::fromUnixSeconds(kConflictSheetTime + offset); }

// The source lives under Incoming and the destination under Projects/Target; a missing offset
// leaves that side without a date.
TransferConflictItem conflictSheetItem(const std::string& name, std::int64_t sourceSize, std::int64_t destinationSize,
                                  std::optional<double> sourceOffset, std::optional<double> destinationOffset,
                                  bool isDirectory = false)
{
    return TransferConflictItem(name, "/home/user/Incoming/" + name, "/home/user/Projects/Target/" + name, isDirectory,
                                sourceSize, destinationSize,
                                sourceOffset ? std::optional(conflictSheetDate(*sourceOffset)) : std::nullopt,
                                destinationOffset ? std::optional(conflictSheetDate(*destinationOffset)) : std::nullopt);
}

// For example, index 0 gives report-1.pdf, 2048 bytes against 4096 with the destination 90 seconds
// older, and index 1 gives report-2.txt, 2560 bytes against 4096 with equal times; every third
// name is a .pdf.
PendingConflictTransfer conflictSheetTransfer(std::size_t count)
{
    PendingConflictTransfer pending;
    pending.id = "8A1F0C3E-0000-4000-8000-000000000001";
    pending.title = "F5";
    // The last folder of the destination, Target, is the name quoted in the sheet's explanation.
    pending.destination = "/home/user/Projects/Target";
    for (std::size_t index = 0; index < count; ++index) {
        const std::string name = "report-" + std::to_string(index + 1) + (index % 3 == 0 ? ".pdf" : ".txt");
        pending.sources.push_back("/home/user/Incoming/" + name);
        pending.conflicts.push_back(conflictSheetItem(name, 2048 + static_cast<std::int64_t>(index) * 512, 4096, 0.0,
                                                 index % 2 == 0 ? -90.0 : 0.0));
    }
    return pending;
}

struct ConflictSheetFixture {
    StudioFixture studio;

    ConflictSheetFixture()
    {
        // The locale and time zone are set before the studio starts, so the size and date texts in
        // these checks come out fixed.
        vexo::app::LocaleFormat::setLocale("en_US", "UTC");
        studio.start();
        studio.settle();
    }
    TreskStudioViewModel& model() { return *studio.model; }
    // The bridge is declared after studio, so it is destroyed before the model it was built over.
    vexo::app::TreskModelSignals& modelSignals() { return bridge(model()); }
    vexo::app::test::ModelBridge bridge;
};

// The texts of the labels named `name` inside `widget`.
QStringList conflictSheetLabelTexts(const QWidget* widget, const QString& name)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>(name)) {
        texts << label->text();
    }
    return texts;
}

// A card side counts as newer only when its column exists and holds a newerPill; a missing column
// counts as not newer.
bool conflictSheetShowsNewer(const QWidget* card, const char* side)
{
    const QWidget* column = card->findChild<QWidget*>(QString::fromUtf8(side));
    return column && column->findChild<TreskStatusPill*>(QStringLiteral("newerPill")) != nullptr;
}

// Folder cards show a folder word in place of a size, so the lookup falls back to the
// sideFolderWord label when there is no sideSize label.
QLabel* conflictSheetSizeLabel(const QWidget* card, const char* side)
{
    const QWidget* column = card->findChild<QWidget*>(QString::fromUtf8(side));
    QLabel* size = column->findChild<QLabel*>(QStringLiteral("sideSize"));
    return size ? size : column->findChild<QLabel*>(QStringLiteral("sideFolderWord"));
}

} // namespace

TEST(ConflictResolutionSheet, ShowsAtMostTwentyFiveCardsAndSumsUpTheRest)
{
    ConflictSheetFixture fixture;
    struct Case {
        std::size_t conflicts;
        int cards;
        QString summary;
    };
    // Up to 25 conflicts, every conflict gets a card and there is no summary; above that, the
    // summary counts the rest, for example 1000 − 25 = 975.
    for (const Case& check : {Case{1, 1, {}}, Case{25, 25, {}}, Case{26, 25, QStringLiteral("+ 1 more conflicting item(s)…")},
                              Case{1000, 25, QStringLiteral("+ 975 more conflicting item(s)…")}}) {
        ConflictResolutionSheetView sheet(conflictSheetTransfer(check.conflicts), fixture.modelSignals());
        EXPECT_EQ(sheet.cardCount(), check.cards) << check.conflicts;
        EXPECT_EQ(sheet.summaryText(), check.summary) << check.conflicts;
        EXPECT_EQ(sheet.explanationLabel()->text(),
                  QStringLiteral("'Target' already contains %1 item(s) with the same name.").arg(check.conflicts))
            << "the full count, not the cards shown";
    }
}

TEST(ConflictResolutionSheet, MarksTheNewerSideOnlyMoreThanASecondApartAndTheLargerFile)
{
    ConflictSheetFixture fixture;
    PendingConflictTransfer pending = conflictSheetTransfer(0);
    // The cases are: a one-second gap, a 1.5-second gap each way with sizes that differ, a source
    // without a date, and a folder whose source is 5 seconds newer.
    pending.conflicts = {
        conflictSheetItem("one-second.txt", 10, 10, 1.0, 0.0),
        conflictSheetItem("source-newer.txt", 20, 10, 1.5, 0.0),
        conflictSheetItem("destination-newer.txt", 10, 20, 0.0, 1.5),
        conflictSheetItem("no-date.txt", 10, 10, std::nullopt, 30.0),
        conflictSheetItem("folder", 999, 1, 5.0, 0.0, true),
    };
    ConflictResolutionSheetView sheet(pending, fixture.modelSignals());
    ASSERT_EQ(sheet.cardCount(), 5);
    struct Marks {
        bool sourceNewer, destinationNewer, sourceLarger, destinationLarger;
    };
    // A one-second gap marks nothing and a 1.5-second gap marks the newer side; a missing date
    // marks neither side, even though the other side has one; the folder is marked newer but never
    // larger.
    const Marks expected[] = {
        {false, false, false, false}, {true, false, true, false}, {false, true, false, true},
        {false, false, false, false}, {true, false, false, false},
    };
    for (int index = 0; index < 5; ++index) {
        const QWidget* card = sheet.card(index);
        const Marks& marks = expected[index];
        EXPECT_EQ(conflictSheetShowsNewer(card, "sourceSide"), marks.sourceNewer) << index;
        EXPECT_EQ(conflictSheetShowsNewer(card, "destinationSide"), marks.destinationNewer) << index;
        EXPECT_EQ(conflictSheetSizeLabel(card, "sourceSide")->property("larger").toBool(), marks.sourceLarger) << index;
        EXPECT_EQ(conflictSheetSizeLabel(card, "destinationSide")->property("larger").toBool(), marks.destinationLarger) << index;
        // The larger side is also drawn bold; only the source side's font is checked.
        EXPECT_EQ(conflictSheetSizeLabel(card, "sourceSide")->font().bold(), marks.sourceLarger) << index;
    }
    EXPECT_EQ(conflictSheetSizeLabel(sheet.card(1), "sourceSide")->text(), QStringLiteral("20 B"));
    EXPECT_EQ(conflictSheetLabelTexts(sheet.card(4), QStringLiteral("sideFolderWord")), (QStringList{"Folder", "Folder"}))
        << "a folder is never marked larger, whatever its sizes";
    // A missing date leaves out that side's date text.
    EXPECT_EQ(sheet.card(3)->findChild<QWidget*>("sourceSide")->findChild<SheetElidedLabel*>("sideDate"), nullptr);
    const auto* date = sheet.card(3)->findChild<QWidget*>("destinationSide")->findChild<SheetElidedLabel*>("sideDate");
    ASSERT_NE(date, nullptr);
    // The destination is 30 seconds after the base time yet shows the same minute, since the text
    // has no seconds; in en_US a narrow no-break space comes before AM.
    EXPECT_EQ(date->text(), QString::fromUtf8("· Mar 14, 2026, 10:30\u202fAM"));
}

TEST(ConflictResolutionSheet, FollowsTheLanguageOfTheSettings)
{
    ConflictSheetFixture fixture;
    PendingConflictTransfer pending = conflictSheetTransfer(26);
    // Putting a folder first, 5 seconds newer, makes card 0 show both the folder word and the
    // newer pill in Turkish; the explanation still uses the full count of 26.
    pending.conflicts.front() = conflictSheetItem("folder", 1, 1, 5.0, 0.0, true);
    ConflictResolutionSheetView sheet(pending, fixture.modelSignals());
    vexo::app::test::setSheetLanguage(fixture.model(), VexoLanguage::tr);
    EXPECT_EQ(sheet.titleLabel()->text(), QStringLiteral("Dosyaları Değiştir veya Atla"));
    EXPECT_EQ(sheet.explanationLabel()->text(), QStringLiteral("'Target' klasöründe aynı ada sahip 26 öğe zaten var."));
    EXPECT_EQ(sheet.summaryText(), QStringLiteral("+ 1 çakışan öğe daha…"));
    EXPECT_EQ(sheet.rememberToggle()->text(), QStringLiteral("Bu seçimi varsayılan yap ve bir daha sorma"));
    EXPECT_EQ(sheet.decisionButton(ConflictPolicy::overwrite)->text(), QStringLiteral("Hedeftekilerin Üzerine Yaz"));
    EXPECT_EQ(sheet.decisionButton(ConflictPolicy::overwriteIfNewer)->text(), QStringLiteral("Sadece Yeniyse Değiştir"));
    EXPECT_EQ(sheet.decisionButton(ConflictPolicy::keepBoth)->text(), QStringLiteral("İkisini de Koru (Adlandır)"));
    EXPECT_EQ(sheet.decisionButton(ConflictPolicy::skip)->text(), QStringLiteral("Çakışanları Atla"));
    EXPECT_EQ(sheet.cancelButton()->text(), QStringLiteral("Aktarımı İptal Et"));
    EXPECT_EQ(conflictSheetLabelTexts(sheet.card(0), QStringLiteral("sideHeading")), (QStringList{"KAYNAK", "HEDEF"}));
    EXPECT_EQ(conflictSheetLabelTexts(sheet.card(0), QStringLiteral("sideFolderWord")), (QStringList{"Klasör", "Klasör"}));
    const auto* pill = sheet.card(0)->findChild<TreskStatusPill*>(QStringLiteral("newerPill"));
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->text(), QStringLiteral("Daha Yeni"));
}

namespace {

// Pane 0 on home/work with a.txt, b.txt and c.txt selected, pane 1 on home/Documents holding b.txt.
struct ConflictTransferFixture {
    StudioFixture studio;
    std::string work;
    std::string documents;

    // askOnConflict is turned on so that a clash on b.txt parks the copy as a pending transfer
    // instead of applying a policy.
    ConflictTransferFixture()
    {
        work = studio.dir.makeFolder("home/work");
        documents = studio.dir.makeFolder("home/Documents");
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            studio.dir.makeFile(std::string("home/work/") + name, std::string("content of ") + name);
        }
        studio.dir.makeFile("home/Documents/b.txt", "keep me");
        TreskPersistedState state = StudioFixture::quietState();
        state.settings.askOnConflict = true;
        studio.start(state);
        model().pane(0).navigate(VirtualLocation::local(work), true);
        model().pane(1).navigate(VirtualLocation::local(documents), true);
        studio.settle();
    }
    TreskStudioViewModel& model() { return *studio.model; }
    vexo::app::TreskModelSignals& modelSignals() { return bridge(model()); }
    vexo::app::test::ModelBridge bridge;
    // Copying all three files to pane 1 clashes only on b.txt, and that clash parks the whole
    // copy.
    void parkCopy()
    {
        model().pane(0).selectAll();
        model().copySelectedToOtherPane();
        studio.settle();
    }
};

} // namespace

TEST(ConflictResolutionSheet, RememberedSkipIsStoredAndSavedBeforeTheTransferAndStopsTheSheet)
{
    ConflictTransferFixture fixture;
    fixture.parkCopy();
    ASSERT_TRUE(fixture.model().pendingConflictTransfer->has_value());
    ConflictResolutionSheetView sheet(**fixture.model().pendingConflictTransfer, fixture.modelSignals());
    EXPECT_FALSE(sheet.rememberToggle()->isChecked());
    // The toggle is local to the sheet and reaches the settings only together with the chosen
    // decision.
    QTest::mouseClick(sheet.rememberToggle(), Qt::LeftButton);
    EXPECT_TRUE(sheet.local().rememberChoice);
    QTest::mouseClick(sheet.decisionButton(ConflictPolicy::skip), Qt::LeftButton);

    // Skip with remember on clears the pending transfer, stores skip as the policy and stops
    // asking.
    EXPECT_FALSE(fixture.model().pendingConflictTransfer->has_value());
    EXPECT_EQ(fixture.model().settings->conflictPolicy, ConflictPolicy::skip);
    EXPECT_FALSE(fixture.model().settings->askOnConflict);
    // The state file is written before any file moves.
    fixture.studio.lanes->flush();
    const auto saved = fixture.studio.readState();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->settings.conflictPolicy, ConflictPolicy::skip);
    EXPECT_FALSE(saved->settings.askOnConflict);
    EXPECT_EQ(StudioFixture::namesIn(fixture.documents), std::vector<std::string>{"b.txt"});
    fixture.studio.settle();
    EXPECT_EQ(StudioFixture::namesIn(fixture.documents), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(fixture.studio.dir.readFile("home/Documents/b.txt"), "keep me");

    // With askOnConflict now off, the same clash is resolved by the stored policy and no transfer
    // is parked.
    fixture.model().copySelectedToOtherPane();
    EXPECT_FALSE(fixture.model().pendingConflictTransfer->has_value()) << "the next clash asks no more";
}

TEST(ConflictResolutionSheet, CancelWithTheToggleOnDropsTheTransferAndChangesNothing)
{
    ConflictTransferFixture fixture;
    fixture.parkCopy();
    ConflictResolutionSheetView sheet(**fixture.model().pendingConflictTransfer, fixture.modelSignals());
    QTest::mouseClick(sheet.rememberToggle(), Qt::LeftButton);
    // Cancel ignores the checked toggle: the settings keep asking with keepBoth, and no job, toast
    // or copy is made.
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    fixture.studio.settle();
    EXPECT_FALSE(fixture.model().pendingConflictTransfer->has_value());
    EXPECT_TRUE(fixture.model().settings->askOnConflict);
    EXPECT_EQ(fixture.model().settings->conflictPolicy, ConflictPolicy::keepBoth);
    EXPECT_TRUE(fixture.model().transferJobs->empty());
    EXPECT_FALSE(fixture.model().toastMessage->has_value());
    EXPECT_EQ(StudioFixture::namesIn(fixture.documents), std::vector<std::string>{"b.txt"});
}

TEST(ConflictResolutionSheet, TheWindowShowsItForEachParkedTransferWithTheToggleOff)
{
    ConflictTransferFixture fixture;
    vexo::app::TreskModelSignals modelSignals(fixture.model());
    QWidget window;
    window.resize(900, 700);
    window.show();
    vexo::app::WindowSheetHost host(modelSignals, &window);

    // Each loop parks a new copy; the host shows a sheet whose toggle is off, even though the
    // previous presentation was cancelled with it on.
    for (int presentation = 0; presentation < 2; ++presentation) {
        fixture.parkCopy();
        QApplication::processEvents();
        auto* sheet = vexo::app::test::hostedSheet<ConflictResolutionSheetView>(host);
        ASSERT_NE(sheet, nullptr) << presentation;
        EXPECT_FALSE(sheet->rememberToggle()->isChecked()) << "every presentation starts with the toggle off";
        QTest::mouseClick(sheet->rememberToggle(), Qt::LeftButton);
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(host.presentedSheet(), std::nullopt);
    }

    fixture.parkCopy();
    QApplication::processEvents();
    auto* sheet = vexo::app::test::hostedSheet<ConflictResolutionSheetView>(host);
    ASSERT_NE(sheet, nullptr);
    // keepBoth copies the clashing file under a numbered name, so b.txt arrives as "b (2).txt"
    // beside the original.
    QTest::mouseClick(sheet->decisionButton(ConflictPolicy::keepBoth), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(host.presentedSheet(), std::nullopt);
    fixture.studio.settle();
    EXPECT_EQ(StudioFixture::namesIn(fixture.documents),
              (std::vector<std::string>{"a.txt", "b (2).txt", "b.txt", "c.txt"}));
}

TEST(ConflictResolutionSheet, LooksAsDrawnInEnglishAndTurkish)
{
    ConflictSheetFixture fixture;
    PendingConflictTransfer pending = conflictSheetTransfer(26);
    // Card 1 is a folder with zero sizes and card 2 has a name too long to fit and no dates on
    // either side, so elision and the missing-date layout appear in the picture.
    pending.conflicts[1] = conflictSheetItem("Assets", 0, 0, 0.0, 0.0, true);
    pending.conflicts[2] = conflictSheetItem("a-very-long-file-name-that-does-not-fit-beside-its-folder-name.txt", 10, 10,
                                        std::nullopt, std::nullopt);
    for (VexoLanguage language : {VexoLanguage::en, VexoLanguage::tr}) {
        vexo::app::test::setSheetLanguage(fixture.model(), language);
        // The language is set before the sheet is built, so each picture is drawn entirely in that
        // language.
        ConflictResolutionSheetView sheet(pending, fixture.modelSignals());
        const QImage image = vexo::app::test::renderSheet(sheet);
        const QString name = language == VexoLanguage::en ? QStringLiteral("sheet-conflict-en")
                                                           : QStringLiteral("sheet-conflict-tr");
        vexo::app::test::keepWindowPicture(image, name);
        EXPECT_TRUE(vexo::app::test::matchesWindowGolden(image, name));
    }
}
