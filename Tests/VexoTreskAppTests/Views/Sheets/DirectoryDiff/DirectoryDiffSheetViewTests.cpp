// The folder comparison sheet over a real model on the manual executor and lanes, with real folders: no
// report, all identical, the statuses and their filter, the hash switch, the first two panes in the quad
// layout, the sheet while a sync runs, and its look in English and Turkish.
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Views/Sheets/SheetTestSupport.h"
#include "Support/StudioFixture.h"
#include "Support/ModelBridge.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Views/Sheets/DirectoryDiff/DirectoryDiffRowList.h"
#include "VexoTreskApp/Views/Sheets/DirectoryDiff/DirectoryDiffSheetView.h"

namespace {

using vexo::app::DirectoryDiffSheetView;
using vexo::viewmodel::Lane;
using vexo::viewmodel::TreskStudioViewModel;
using vexo::viewmodel::test::StudioFixture;
using DiffSheetContent = DirectoryDiffSheetView::Content;

// Two file times in Unix seconds, an older and a newer one. They decide which side counts as
// newer.
constexpr double kDiffSheetOld = 1'600'000'000;
constexpr double kDiffSheetNew = 1'700'000'000;

// Pane 0 on home/left, pane 1 on home/right.
struct DiffSheetFixture {
    StudioFixture studio;
    std::string left;
    std::string right;
    // Set by the closed signal of the sheet from makeSheet.
    bool closed = false;

    // The folders are made before start. The panes can only navigate after start, and settle lets
    // the navigation finish before any test uses the panes.
    DiffSheetFixture()
    {
        left = studio.dir.makeFolder("home/left");
        right = studio.dir.makeFolder("home/right");
        studio.start();
        model().pane(0).navigate(VirtualLocation::local(left), true);
        model().pane(1).navigate(VirtualLocation::local(right), true);
        studio.settle();
    }
    TreskStudioViewModel& model() { return *studio.model; }
    vexo::app::TreskModelSignals& modelSignals() { return bridge(model()); }
    vexo::app::test::ModelBridge bridge;
    // Creates the file and then sets its times, so the comparison sees the given age.
    void file(const std::string& relative, const std::string& contents, double unixSeconds)
    {
        studio.dir.makeFile(relative, contents);
        studio.dir.setTimes(relative, unixSeconds);
    }
    // One item of every status but identical, and one identical.
    void everyStatus()
    {
        file("home/left/only-left.txt", "l", kDiffSheetOld);
        file("home/right/only-right.txt", "r", kDiffSheetOld);
        // Same name on both sides with a newer left time gives newer-left; the next pair mirrors
        // it for newer-right.
        file("home/left/newer-left.txt", "left", kDiffSheetNew);
        file("home/right/newer-left.txt", "right", kDiffSheetOld);
        file("home/left/newer-right.txt", "left", kDiffSheetOld);
        file("home/right/newer-right.txt", "right", kDiffSheetNew);
        // Equal times but different contents give differentContent.
        file("home/left/different.txt", "short", kDiffSheetOld);
        file("home/right/different.txt", "much longer", kDiffSheetOld);
        file("home/left/same.txt", "same", kDiffSheetOld);
        file("home/right/same.txt", "same", kDiffSheetOld);
    }
    std::unique_ptr<DirectoryDiffSheetView> makeSheet()
    {
        auto sheet = std::make_unique<DirectoryDiffSheetView>(modelSignals());
        QObject::connect(sheet.get(), &DirectoryDiffSheetView::closed, [this] { closed = true; });
        sheet->show();
        return sheet;
    }
    // The comparison is only queued by the model; settle runs it so the report exists when this
    // returns.
    void compare()
    {
        model().runDirectoryDiff();
        studio.settle();
    }
};

// Gives the relative paths in the sheet's row order.
std::vector<std::string> diffSheetListedPaths(const DirectoryDiffSheetView& sheet)
{
    std::vector<std::string> paths;
    for (int row = 0; row < sheet.rows().rowCount(); ++row) {
        paths.push_back(sheet.rows().item(row).relativePath());
    }
    return paths;
}

} // namespace

// With no report, the sheet hides the roots and filter rows, shows the empty message, and keeps
// Sync disabled.
TEST(DirectoryDiffSheet, WithoutAReportShowsOnlyTheHeaderTheMessageAndADisabledSync)
{
    DiffSheetFixture fixture;
    auto sheet = fixture.makeSheet();
    // No job is queued on the user lane just by showing the sheet.
    EXPECT_EQ(fixture.studio.lanes->pending(Lane::userInitiated), 0u) << "showing the sheet compares nothing";
    EXPECT_FALSE(sheet->rootsRow()->isVisibleTo(sheet.get()));
    EXPECT_FALSE(sheet->filterRow()->isVisibleTo(sheet.get()));
    EXPECT_EQ(sheet->content(), DiffSheetContent::empty);
    EXPECT_EQ(sheet->emptyLabel()->text(), QStringLiteral("Folders match cleanly with no differences in this filter."));
    EXPECT_FALSE(sheet->executeButton()->isEnabled());
    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(fixture.closed);
}

// Two equal files give a report with no differences. They are listed only once the Identical pill
// is chosen.
TEST(DirectoryDiffSheet, AllIdenticalListsNothingUntilTheIdenticalPillIsChosen)
{
    DiffSheetFixture fixture;
    for (const char* name : {"a.txt", "b.txt"}) {
        fixture.file(std::string("home/left/") + name, name, kDiffSheetOld);
        fixture.file(std::string("home/right/") + name, name, kDiffSheetOld);
    }
    auto sheet = fixture.makeSheet();
    fixture.compare();
    EXPECT_TRUE(sheet->rootsRow()->isVisibleTo(sheet.get()));
    EXPECT_EQ(sheet->leftRootText(), QString::fromStdString(fixture.left));
    EXPECT_EQ(sheet->rightRootText(), QString::fromStdString(fixture.right));
    // Pill 0 counts differences and leaves identical items out, so it shows 0 while pill 5 shows
    // 2.
    EXPECT_EQ(sheet->pillTitle(0), QStringLiteral("All Differences (0)"));
    EXPECT_EQ(sheet->pillTitle(5), QStringLiteral("Identical (2)"));
    EXPECT_TRUE(sheet->isPillSelected(0));
    EXPECT_EQ(sheet->content(), DiffSheetContent::empty);
    // Sync is enabled once a report exists, even when nothing differs.
    EXPECT_TRUE(sheet->executeButton()->isEnabled());

    // A pill click sets the model's status filter, which picks the listed items.
    QTest::mouseClick(sheet->filterPill(5), Qt::LeftButton);
    EXPECT_EQ(fixture.model().diffStatusFilter.get(), DiffItemStatus::identical);
    EXPECT_TRUE(sheet->isPillSelected(5));
    EXPECT_FALSE(sheet->isPillSelected(0));
    EXPECT_EQ(sheet->content(), DiffSheetContent::list);
    EXPECT_EQ(diffSheetListedPaths(*sheet), (std::vector<std::string>{"a.txt", "b.txt"}));
    // A row's display text is the status label, two spaces, then the path.
    EXPECT_EQ(sheet->rows().data(sheet->rows().index(0), Qt::DisplayRole).toString(), QStringLiteral("Identical  a.txt"));
}

TEST(DirectoryDiffSheet, FiltersByStatusAndKeepsTheFilterAcrossComparisons)
{
    DiffSheetFixture fixture;
    fixture.everyStatus();
    auto sheet = fixture.makeSheet();
    fixture.compare();
    const QStringList titles = {sheet->pillTitle(0), sheet->pillTitle(1), sheet->pillTitle(2),
                                sheet->pillTitle(3), sheet->pillTitle(4), sheet->pillTitle(5)};
    // The five differences are one each of only-left, only-right, newer-left, newer-right and
    // different; same.txt goes to Identical.
    EXPECT_EQ(titles, (QStringList{"All Differences (5)", "Only Left (1)", "Only Right (1)", "Left Newer", "Right Newer",
                                   "Identical (1)"}))
        << "no counts on the newer pills, also when they match items";
    // The rows come out in path order, with different.txt first.
    EXPECT_EQ(diffSheetListedPaths(*sheet), (std::vector<std::string>{"different.txt", "newer-left.txt", "newer-right.txt",
                                                              "only-left.txt", "only-right.txt"}))
        << "differentContent is listed under All Differences";
    struct Case {
        int pill;
        std::vector<std::string> paths;
    };
    // Each status pill lists its single matching file.
    for (const Case& check : {Case{1, {"only-left.txt"}}, Case{2, {"only-right.txt"}}, Case{3, {"newer-left.txt"}},
                              Case{4, {"newer-right.txt"}}, Case{5, {"same.txt"}}}) {
        QTest::mouseClick(sheet->filterPill(check.pill), Qt::LeftButton);
        EXPECT_EQ(diffSheetListedPaths(*sheet), check.paths) << check.pill;
    }

    // With Only Left chosen, removing the left-only file and rescanning leaves that filter with
    // nothing to list.
    QTest::mouseClick(sheet->filterPill(1), Qt::LeftButton);
    std::filesystem::remove(fixture.left + "/only-left.txt");
    QTest::mouseClick(sheet->rescanButton(), Qt::LeftButton);
    // During the rescan the sheet shows progress but keeps the previous report's filter row.
    EXPECT_EQ(sheet->content(), DiffSheetContent::progress);
    EXPECT_TRUE(sheet->filterRow()->isVisibleTo(sheet.get())) << "the previous report's pills stay";
    fixture.studio.settle();
    EXPECT_TRUE(sheet->isPillSelected(1)) << "the filter outlives the comparison";
    EXPECT_EQ(sheet->pillTitle(1), QStringLiteral("Only Left (0)"));
    // After the new report, the kept filter matches nothing, so the empty content shows.
    EXPECT_EQ(sheet->content(), DiffSheetContent::empty);
}

// The hash switch sets the model flag and queues a new comparison at once, without a rescan click.
TEST(DirectoryDiffSheet, TheHashSwitchComparesAgainAtOnce)
{
    DiffSheetFixture fixture;
    fixture.everyStatus();
    auto sheet = fixture.makeSheet();
    fixture.compare();
    ASSERT_FALSE((*fixture.model().diffReport)->comparedByHash);
    QTest::mouseClick(sheet->hashSwitch(), Qt::LeftButton);
    EXPECT_TRUE(*fixture.model().diffCompareByHash);
    // One comparison job is waiting; while it waits the sheet shows progress and disables Sync.
    EXPECT_EQ(fixture.studio.lanes->pending(Lane::userInitiated), 1u);
    EXPECT_EQ(sheet->content(), DiffSheetContent::progress);
    EXPECT_EQ(sheet->progressLabel()->text(), QStringLiteral("Comparing folders…"));
    EXPECT_FALSE(sheet->executeButton()->isEnabled());
    fixture.studio.settle();
    // The settled report was made by hash.
    EXPECT_TRUE((*fixture.model().diffReport)->comparedByHash);
    EXPECT_EQ(sheet->content(), DiffSheetContent::list);
    EXPECT_TRUE(sheet->executeButton()->isEnabled());
}

TEST(DirectoryDiffSheet, TheQuadLayoutComparesTheFirstTwoPanes)
{
    DiffSheetFixture fixture;
    const std::string other = fixture.studio.dir.makeFolder("home/other");
    // Quad layout with a focused pane 3 on a third folder. The roots still come from panes 0 and
    // 1.
    fixture.model().setLayoutMode(PaneLayoutMode::quad);
    fixture.model().pane(3).navigate(VirtualLocation::local(other), true);
    fixture.model().focusPane(3);
    fixture.studio.settle();
    auto sheet = fixture.makeSheet();
    QTest::mouseClick(sheet->rescanButton(), Qt::LeftButton);
    fixture.studio.settle();
    EXPECT_EQ(sheet->leftRootText(), QString::fromStdString(fixture.left));
    EXPECT_EQ(sheet->rightRootText(), QString::fromStdString(fixture.right));
}

// A sync keeps Rescan and the hash switch usable but disables a second Sync. The comparison it
// closes with runs after it finishes.
TEST(DirectoryDiffSheet, WhileASyncRunsItShowsSyncingAndOffersNoSecondSync)
{
    DiffSheetFixture fixture;
    fixture.everyStatus();
    auto sheet = fixture.makeSheet();
    fixture.compare();
    // Execute starts the sync; its job waits on the user lane.
    QTest::mouseClick(sheet->executeButton(), Qt::LeftButton);
    ASSERT_TRUE(*fixture.model().isSyncingDiff);
    EXPECT_EQ(sheet->content(), DiffSheetContent::progress);
    EXPECT_EQ(sheet->progressLabel()->text(), QStringLiteral("Syncing folders…"));
    EXPECT_FALSE(sheet->executeButton()->isEnabled());
    EXPECT_TRUE(sheet->rescanButton()->isEnabled());
    EXPECT_TRUE(sheet->hashSwitch()->isEnabled());

    // A comparison asked for during the sync: it runs before the sync ends and is then superseded.
    QTest::mouseClick(sheet->rescanButton(), Qt::LeftButton);
    // Two jobs wait: the sync at index 0 and the rescan's comparison at index 1. The comparison is
    // run first.
    ASSERT_EQ(fixture.studio.lanes->pending(Lane::userInitiated), 2u);
    ASSERT_TRUE(fixture.studio.lanes->runJob(Lane::userInitiated, 1));
    fixture.studio.executor->runUntilIdle();
    // The finished comparison does not replace the syncing state while the sync job still waits.
    EXPECT_EQ(sheet->progressLabel()->text(), QStringLiteral("Syncing folders…")) << "the sync still runs";
    EXPECT_EQ(sheet->content(), DiffSheetContent::progress);
    EXPECT_FALSE(sheet->executeButton()->isEnabled());

    // Running the sync ends it, and the sheet moves to its closing comparison.
    ASSERT_TRUE(fixture.studio.lanes->runJob(Lane::userInitiated, 0));
    fixture.studio.executor->runUntilIdle();
    EXPECT_FALSE(*fixture.model().isSyncingDiff);
    EXPECT_EQ(sheet->content(), DiffSheetContent::progress);
    EXPECT_EQ(sheet->progressLabel()->text(), QStringLiteral("Comparing folders…")) << "the sync's closing comparison";
    // Once that comparison settles, the left-only file was copied, so Only Left counts 0.
    fixture.studio.settle();
    EXPECT_FALSE(*fixture.model().isComparingDiff);
    EXPECT_TRUE(sheet->executeButton()->isEnabled());
    EXPECT_EQ(sheet->pillTitle(1), QStringLiteral("Only Left (0)")) << "left to right copied the left-only file";
}

TEST(DirectoryDiffSheet, FollowsTheLanguageOfTheSettings)
{
    DiffSheetFixture fixture;
    fixture.everyStatus();
    auto sheet = fixture.makeSheet();
    fixture.compare();
    vexo::app::test::setSheetLanguage(fixture.model(), VexoLanguage::tr);
    EXPECT_EQ(sheet->pillTitle(0), QStringLiteral("Tüm Farklar (5)"));
    EXPECT_EQ(sheet->pillTitle(3), QStringLiteral("Sol Yeni"));
    EXPECT_EQ(sheet->hashSwitch()->text(), QStringLiteral("SHA-256 ile Karşılaştır"));
    EXPECT_EQ(sheet->rescanButton()->text(), QStringLiteral("Yeniden Tara"));
    EXPECT_EQ(sheet->executeButton()->text(), QStringLiteral("Eşitlemeyi Uygula"));
    // Item 3 of the mode picker is the mirror mode's label.
    EXPECT_EQ(sheet->syncModePicker()->itemText(3), QStringLiteral("Aynala Sol → Sağ (Fazlaları Çöp'e At)"));
    EXPECT_EQ(sheet->rows().data(sheet->rows().index(0), Qt::DisplayRole).toString(),
              QStringLiteral("Farklı İçerik  different.txt"));
    // QComboBox::setCurrentIndex does not emit activated, so it is sent by hand; the sheet then
    // sets the model's mode from index 2.
    sheet->syncModePicker()->setCurrentIndex(2);
    emit sheet->syncModePicker()->activated(2);
    EXPECT_EQ(*fixture.model().diffSyncMode, DirectorySyncMode::twoWayNewest);
}

TEST(DirectoryDiffSheet, LooksAsDrawnInEnglishAndTurkish)
{
    DiffSheetFixture fixture;
    const auto date = vexo::Date::fromUnixSeconds(kDiffSheetOld);
    // A side with no size has no path and no date either, which gives the only-left and only-right
    // items.
    const auto item = [date](const std::string& path, bool folder, std::optional<std::int64_t> leftSize,
                             std::optional<std::int64_t> rightSize, DiffItemStatus status) {
        return DirectoryDiffItem(path, folder, leftSize ? std::optional("/l/" + path) : std::nullopt,
                                 rightSize ? std::optional("/r/" + path) : std::nullopt, leftSize, rightSize,
                                 leftSize ? std::optional(date) : std::nullopt,
                                 rightSize ? std::optional(date) : std::nullopt, status);
    };
    // Long roots and a deep path go into the picture alongside one item of each status.
    DirectoryDiffReport report{
        "/home/user/Projects/vexotresk-release-candidate/build/artifacts/left-side-of-the-comparison",
        "/media/backup/Projects/vexotresk",
        {
            item("assets", true, 4096, std::nullopt, DiffItemStatus::onlyLeft),
            item("assets/logo.svg", false, 18'204, std::nullopt, DiffItemStatus::onlyLeft),
            item("docs/changelog.md", false, 5'120, 5'376, DiffItemStatus::newerLeft),
            item("docs/guide.md", false, 12'800, 12'900, DiffItemStatus::newerRight),
            item("notes/todo.txt", false, std::nullopt, 512, DiffItemStatus::onlyRight),
            item("src/a/very/deep/folder/structure/with/a/long/path/that/does/not/fit/main.cpp", false, 73'400,
                 81'022, DiffItemStatus::differentContent),
            item("src/same.cpp", false, 2'048, 2'048, DiffItemStatus::identical),
        },
        0.2,
        false,
        {},
        {},
    };
    // The report is set straight on the model, so no comparison runs and no files are needed.
    fixture.model().diffReport = report;
    for (VexoLanguage language : {VexoLanguage::en, VexoLanguage::tr}) {
        vexo::app::test::setSheetLanguage(fixture.model(), language);
        // Built after the language is set, and rendered without being shown.
        DirectoryDiffSheetView sheet(fixture.modelSignals());
        const QImage image = vexo::app::test::renderSheet(sheet);
        const QString name =
            language == VexoLanguage::en ? QStringLiteral("sheet-diff-en") : QStringLiteral("sheet-diff-tr");
        vexo::app::test::keepWindowPicture(image, name);
        EXPECT_TRUE(vexo::app::test::matchesWindowGolden(image, name));
    }
}

// Each symbol the sheets use must exist in the kit and draw visible ink at 24 pixels.
TEST(SheetSymbols, EverySymbolTheThreeSheetsDrawIsInTheKitAndInked)
{
    for (const char* name :
         {"exclamationmark.triangle.fill", "arrow.triangle.2.circlepath.circle.fill", "clock.arrow.2.circlepath",
          "doc.on.doc.fill", "forward.end.fill", "arrow.right", "textformat.abc.dottedunderline",
          "arrow.left.arrow.right.square.fill", "arrow.clockwise", "arrow.left.arrow.right", "checkmark.seal.fill",
          "folder.fill", "doc.fill"}) {
        SCOPED_TRACE(name);
        const QImage drawn = VexoSymbols::image(QString::fromUtf8(name), 24, Qt::white);
        ASSERT_FALSE(drawn.isNull());
        int inked = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                // Only pixels above half opacity count, and more than 20 must be inked, so a blank
                // or near-empty image fails.
                inked += qAlpha(drawn.pixel(x, y)) > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(inked, 20);
    }
}
