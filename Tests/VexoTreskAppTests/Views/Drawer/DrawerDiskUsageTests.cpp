// The Disk Usage tab over a real model and real folders: the header and the analyse button in each state,
// the forty rows and eight segments, the widths of bars and segments for small and whole shares, the ninth
// row's colour, and the rows' trash (undone through the model) and open-and-analyse buttons.
#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "Views/Drawer/DrawerTestSupport.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Views/Drawer/DiskSpaceAnalyzerDrawerView.h"
#include "VexoTreskApp/Views/Drawer/DiskUsageItemRow.h"
#include "VexoTreskApp/Views/Drawer/DiskUsageSegmentedBar.h"
#include "VexoTreskApp/Views/Drawer/DiskUsageShareBar.h"
#include "VexoTreskApp/Views/Inspector/InspectorPlainButton.h"
#include "VexoTreskApp/Views/Sheets/SheetParts.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

namespace {

using vexo::app::DiskSpaceAnalyzerDrawerView;
using vexo::app::DiskUsageItemRow;
using vexo::app::DiskUsageSegmentedBar;
using vexo::app::test::DrawerFixture;
using vexo::app::test::setDrawerLanguage;
using vexo::viewmodel::BottomDrawerTab;

struct DiskUsageTabFixture : DrawerFixture {
    DiskSpaceAnalyzerDrawerView& panel() { return *drawer->diskUsageContent(); }

    DiskUsageTabFixture()
    {
        // The tab is chosen before show(), so the panel is the page on screen and isVisible()
        // checks on its labels depend only on the labels' own state.
        model().bottomDrawerTab = BottomDrawerTab::diskUsage;
        // The width of 900 gives the rows room. The height is the drawer's own size hint, the same
        // one the window uses.
        drawer->resize(900, drawer->sizeHint().height());
        drawer->show();
        // Lets the show and layout events run before any test reads visibility or geometry.
        QApplication::processEvents();
    }

    // Presses the analyse button as a user would. settle() runs the work the model queued, and
    // processEvents() delivers the view updates that follow. Without both, the rows would still
    // show the previous report.
    void analyze()
    {
        QTest::mouseClick(panel().analyzeButton(), Qt::LeftButton);
        settle();
        QApplication::processEvents();
    }

    // Returns the row names in the order the panel laid them out, which is the report's order.
    std::vector<std::string> rowNames()
    {
        std::vector<std::string> names;
        for (DiskUsageItemRow* row : panel().rows()) {
            names.push_back(row->nameLabel()->text().toStdString());
        }
        return names;
    }
};

// Gives the item share × 1000 bytes, to match the 1000-byte totals the tests use. For example,
// share 0.5 gives 500 bytes, which the segment tooltip later shows as "500 B (50.0%)".
DiskUsageBreakdownItem shareItem(const std::string& name, double share, bool folder = false)
{
    return DiskUsageBreakdownItem("/data/" + name, name, folder, static_cast<std::int64_t>(share * 1000), share);
}

} // namespace

TEST(DrawerDiskUsage, WithNoReportTheIntroAndTheEmptyTextShow)
{
    DiskUsageTabFixture fixture;
    DiskSpaceAnalyzerDrawerView& panel = fixture.panel();
    // With no report yet, the intro and the empty text show, and the root line and the report body
    // stay hidden.
    EXPECT_TRUE(panel.introLabel()->isVisible());
    EXPECT_FALSE(panel.rootLabel()->isVisible());
    EXPECT_TRUE(panel.emptyLabel()->isVisible());
    EXPECT_FALSE(panel.reportContent()->isVisible());
    EXPECT_EQ(panel.emptyLabel()->text().toStdString(),
              "Click 'Analyze Active Folder' (Ctrl+Alt+U) to visualize subfolder & file storage breakdown.");
    EXPECT_EQ(panel.analyzeButton()->text().toStdString(), "Analyze Active Folder");
    EXPECT_TRUE(panel.analyzeButton()->isEnabled());

    // Changing the language retitles the labels in place, without a new analysis.
    setDrawerLanguage(fixture.model(), VexoLanguage::tr);
    EXPECT_EQ(panel.emptyLabel()->text().toStdString(),
              "Klasör ve dosya depolama dağılımını görmek için 'Aktif Klasörü Analiz Et'e (Ctrl+Alt+U) tıklayın.");
    EXPECT_EQ(panel.analyzeButton()->text().toStdString(), "Aktif Klasörü Analiz Et");
}

TEST(DrawerDiskUsage, FortyOneChildrenGiveFortyRowsEightSegmentsAndTheFullCount)
{
    DiskUsageTabFixture fixture;
    for (int index = 0; index < 41; ++index) {
        // Distinct sizes, so the order is the size order: child-40 is the largest.
        fixture.studio.dir.makeFileOfSize("home/work/child-" + std::to_string(index), 1000 + index * 100);
    }
    fixture.analyze();
    DiskSpaceAnalyzerDrawerView& panel = fixture.panel();
    // There are forty-one children but only forty rows: the smallest one, child-0 at 1000 bytes,
    // is not listed. The segmented bar stops at eight segments.
    ASSERT_EQ(panel.rows().size(), 40u);
    EXPECT_EQ(panel.segmentedBar()->segmentCount(), 8);
    EXPECT_EQ(fixture.rowNames().front(), "child-40");
    // Child-1, at 1100 bytes, is the smallest child still listed, so it closes the list.
    EXPECT_EQ(fixture.rowNames().back(), "child-1");
    EXPECT_TRUE(panel.rootLabel()->isVisible());
    EXPECT_FALSE(panel.introLabel()->isVisible());
    // The root line starts with the folder's name and a dash before the size.
    EXPECT_TRUE(panel.rootLabel()->text().startsWith(QStringLiteral("work — ")));
    const std::string counts = panel.countsLabel()->text().toStdString();
    // rfind at position 0 tests for a prefix. The count names all forty-one children, not only the
    // forty rows shown.
    EXPECT_EQ(counts.rfind("(41 items · ", 0), 0u) << counts;
    EXPECT_EQ(counts.back(), ')');
    // The line ends with the duration in seconds, for example "1.50s)". The duration varies from
    // run to run, so only the ending is checked.
    EXPECT_EQ(counts.substr(counts.size() - 2), "s)");

    // The ninth row takes the first colour again, and the first segment shares it.
    const auto rows = panel.rows();
    EXPECT_EQ(rows[8]->shareBar()->color(), DiskSpaceAnalyzerDrawerView::segmentColor(0));
    EXPECT_EQ(rows[8]->shareBar()->color(), QColor(56, 189, 248));
    // The row's dot is a pixmap, and its centre pixel must carry the same colour as the share bar.
    const QImage dot = rows[8]->dot()->pixmap().toImage();
    const QColor centre = dot.pixelColor(dot.width() / 2, dot.height() / 2);
    EXPECT_EQ(centre.rgb(), QColor(56, 189, 248).rgb());
    // The eighth row keeps a colour of its own, so the colours repeat only from the ninth row on.
    EXPECT_EQ(rows[7]->shareBar()->color(), QColor(148, 163, 184));
    // Files only: no open-and-analyse button.
    for (DiskUsageItemRow* row : rows) {
        EXPECT_TRUE(row->openButton()->isHidden());
        EXPECT_FALSE(row->trashButton()->isHidden());
    }
}

TEST(DrawerDiskUsage, BarsAndSegmentsHaveTheirMinimumsAndFillTheTrackFromAWholeShare)
{
    struct Case {
        double share;
        double barWidth;      // of a 200-point track
        double segmentWidth;  // of a 400-point bar
    };
    // Each case is share × track width. Share 0 would give 0 points, but the bar keeps a 3-point
    // minimum and the segment a 2-point minimum. Share 0.5 gives 100 and 200. Share 1.3 fills the
    // bar's 200-point track but no more, while the segment is not capped: 1.3 × 400 = 520.
    const Case cases[] = {{0, 3, 2}, {0.5, 100, 200}, {1, 200, 400}, {1.3, 200, 520}};
    DiskUsageTabFixture fixture;
    for (const Case& c : cases) {
        DiskUsageReport report;
        report.rootURL = "/data";
        report.totalBytes = 1000;
        report.items = {shareItem("item", c.share)};
        // Assigning a report to the model rebuilds the rows and segments straight away, without an
        // analysis, because the next lines read them at once.
        fixture.model().diskUsageReport = report;
        DiskUsageItemRow* row = fixture.panel().rows().front();
        EXPECT_DOUBLE_EQ(row->shareBar()->fillWidth(200), c.barWidth) << c.share;
        const auto rects = fixture.panel().segmentedBar()->segmentRects(400);
        // One item gives exactly one segment.
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_DOUBLE_EQ(rects.front().width(), c.segmentWidth) << c.share;
    }

    // Probed on the painted bar: a 0.5 share fills half the track, the rest is the track alone.
    DiskUsageReport half;
    half.rootURL = "/data";
    half.totalBytes = 1000;
    half.items = {shareItem("half", 0.5), shareItem("none", 0)};
    fixture.model().diskUsageReport = half;
    DiskUsageSegmentedBar& bar = *fixture.panel().segmentedBar();
    // With a fixed size of 400 × 10, x positions map directly to shares: points 100 and 198 lie
    // inside the first segment's 200 points.
    bar.resize(400, 10);
    QImage picture(bar.size(), QImage::Format_ARGB32_Premultiplied);
    // The black background keeps a transparent pixel from passing for a segment or the track.
    picture.fill(Qt::black);
    bar.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor first = DiskSpaceAnalyzerDrawerView::segmentColor(0);
    const QColor second = DiskSpaceAnalyzerDrawerView::segmentColor(1);
    EXPECT_EQ(picture.pixelColor(100, 5).rgb(), first.rgb());
    EXPECT_EQ(picture.pixelColor(198, 5).rgb(), first.rgb());
    // The 2-point segment of the empty share, 1.5 after the first.
    EXPECT_EQ(picture.pixelColor(202, 5).rgb(), second.rgb());
    const QColor track = picture.pixelColor(300, 5);
    // Past both segments only the track is painted. Its red channel must be 20, give or take 2.
    EXPECT_NEAR(track.red(), 20, 2);
    // The tooltips follow the same geometry: each segment gives its item's name, bytes and share,
    // and the bare track gives none.
    EXPECT_EQ(bar.toolTipAt(QPoint(100, 5)).toStdString(), "half: 500 B (50.0%)");
    EXPECT_EQ(bar.toolTipAt(QPoint(202, 5)).toStdString(), "none: 0 B (0.0%)");
    EXPECT_TRUE(bar.toolTipAt(QPoint(300, 5)).isEmpty());
}

TEST(DrawerDiskUsage, AnEmptyReportShowsItsHeaderOverTheEmptyText)
{
    DiskUsageTabFixture fixture;
    fixture.studio.dir.makeFolder("home/work/nothing");
    // Moves the pane into the empty folder, so the analysis runs there rather than on work.
    fixture.model().pane(0).navigate(VirtualLocation::local(fixture.at("nothing")), true);
    fixture.settle();
    fixture.analyze();
    DiskSpaceAnalyzerDrawerView& panel = fixture.panel();
    // The header still shows, with 0 B, while the body falls back to the empty text.
    EXPECT_EQ(panel.rootLabel()->text().toStdString(), "nothing — 0 B");
    EXPECT_EQ(panel.countsLabel()->text().toStdString().rfind("(0 items · ", 0), 0u);
    EXPECT_TRUE(panel.emptyLabel()->isVisible());
    EXPECT_FALSE(panel.reportContent()->isVisible());
    EXPECT_TRUE(panel.rows().empty());
}

TEST(DrawerDiskUsage, TheDurationKeepsAFullStopUnderATurkishLocale)
{
    DiskUsageTabFixture fixture;
    // Passing a null pointer to setlocale only queries the current locale. The name is copied
    // because the next setlocale call may overwrite the returned buffer.
    const char* before = std::setlocale(LC_ALL, nullptr);
    const std::string saved = before ? before : "C";
    // Turkish formats decimals with a comma. This switch can fail where that locale is not
    // installed, so the result only appears in the failure message.
    const bool turkish = std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
    DiskUsageReport report;
    report.rootURL = "/data/Projeler";
    report.totalBytes = 1500;
    report.durationSeconds = 1.5;
    report.items = {shareItem("a", 0.25)};
    // The report is applied while the Turkish locale is active, so the counts text is formatted
    // under it.
    fixture.model().diskUsageReport = report;
    // Restores the locale before any check, so a failed check cannot leave the process in Turkish
    // for later tests.
    std::setlocale(LC_ALL, saved.c_str());
    // 1.5 seconds is written with two decimals and a full stop, "1.50s", whatever the C locale was
    // when it was formatted.
    EXPECT_EQ(fixture.panel().countsLabel()->text().toStdString(), "(1 items · 1.50s)") << "locale set: " << turkish;
    EXPECT_EQ(fixture.panel().rows().front()->percentLabel()->text().toStdString(), "25.0%");
    setDrawerLanguage(fixture.model(), VexoLanguage::tr);
    // The Turkish interface language changes the word but keeps the full stop.
    EXPECT_EQ(fixture.panel().countsLabel()->text().toStdString(), "(1 öğe · 1.50s)");
}

TEST(DrawerDiskUsage, EqualSizesFollowTheEnginesNameOrder)
{
    DiskUsageTabFixture fixture;
    fixture.studio.dir.makeFileOfSize("home/work/zeta.bin", 4000);
    fixture.studio.dir.makeFileOfSize("home/work/Alpha.bin", 4000);
    fixture.studio.dir.makeFileOfSize("home/work/beta.bin", 4000);
    fixture.analyze();
    // The three files all have 4000 bytes, so the tie falls back to the engine's name order.
    EXPECT_EQ(fixture.rowNames(), (std::vector<std::string>{"Alpha.bin", "beta.bin", "zeta.bin"}));
}

TEST(DrawerDiskUsage, WhileAnalysingTheIndicatorShowsAndTheOldRowsStay)
{
    DiskUsageTabFixture fixture;
    fixture.studio.dir.makeFileOfSize("home/work/old.bin", 3000);
    fixture.analyze();
    ASSERT_EQ(fixture.rowNames(), (std::vector<std::string>{"old.bin"}));
    // new.bin now exists on disk, but the last report still lists only old.bin.
    fixture.studio.dir.makeFileOfSize("home/work/new.bin", 9000);

    QTest::mouseClick(fixture.panel().analyzeButton(), Qt::LeftButton);
    // Events run but the work is not settled, so the analysis has started and not finished, which
    // is the state checked next.
    QApplication::processEvents();
    ASSERT_TRUE(*fixture.model().isAnalyzingDiskUsage);
    EXPECT_FALSE(fixture.panel().analyzeButton()->isEnabled());
    EXPECT_TRUE(fixture.panel().spinner()->isVisible());
    EXPECT_TRUE(fixture.panel().analyzeButton()->text().isEmpty());
    // The previous rows stay until the new report arrives.
    EXPECT_EQ(fixture.rowNames(), (std::vector<std::string>{"old.bin"}));

    fixture.settle();
    QApplication::processEvents();
    EXPECT_TRUE(fixture.panel().analyzeButton()->isEnabled());
    EXPECT_FALSE(fixture.panel().spinner()->isVisible());
    // After settling, the 9000-byte new file leads the 3000-byte old one.
    EXPECT_EQ(fixture.rowNames(), (std::vector<std::string>{"new.bin", "old.bin"}));
}

TEST(DrawerDiskUsage, TheTrashButtonMovesTheItemAndUndoBringsItBack)
{
    DiskUsageTabFixture fixture;
    const std::string big = fixture.studio.dir.makeFileOfSize("home/work/big.iso", 9000);
    fixture.studio.dir.makeFileOfSize("home/work/small.txt", 100);
    fixture.analyze();
    ASSERT_EQ(fixture.rowNames().front(), "big.iso");
    DiskUsageItemRow* row = fixture.panel().rows().front();
    EXPECT_EQ(row->trashButton()->toolTip().toStdString(), "Move to Trash");

    // settle() runs the model's trash operation and the analysis that follows it.
    QTest::mouseClick(row->trashButton(), Qt::LeftButton);
    fixture.settle();
    QApplication::processEvents();
    EXPECT_FALSE(std::filesystem::exists(big));
    // The file lands in the user trash folder under its own name.
    EXPECT_TRUE(std::filesystem::exists(FileOperationsEngine::userTrashURL() + "/big.iso"));
    EXPECT_EQ(fixture.model().toastMessage->value_or(""), "Moved big.iso to Trash (Ctrl+Z to undo)");
    // The rows come from a fresh analysis that no longer holds the trashed file.
    EXPECT_EQ(fixture.rowNames(), (std::vector<std::string>{"small.txt"})) << "analysed again";

    // Undo is done by the model, not the panel, and puts the file back at its first path.
    fixture.model().performUndo();
    fixture.settle();
    EXPECT_TRUE(std::filesystem::exists(big));
}

TEST(DrawerDiskUsage, ADoubleClickOnATrashButtonTrashesOneItem)
{
    struct Case {
        const char* label;
        // Whether the first click's trash and the new analysis are done before the second press.
        bool nextItemShownBeforeSecondPress;
    };
    const Case cases[] = {
        {"the row shows the next item under the pointer", true},
        {"the first item is still being trashed", false},
    };
    for (const Case& c : cases) {
        DiskUsageTabFixture fixture;
        const std::string big = fixture.studio.dir.makeFileOfSize("home/work/big.iso", 9000);
        const std::string small = fixture.studio.dir.makeFileOfSize("home/work/small.txt", 100);
        fixture.analyze();
        ASSERT_EQ(fixture.rowNames(), (std::vector<std::string>{"big.iso", "small.txt"})) << c.label;
        // Keeps the button's pointer so the second click hits the same widget, as a pointer that
        // has not moved would.
        QAbstractButton* trash = fixture.panel().rows().front()->trashButton();
        const QPoint centre = trash->rect().center();

        QTest::mouseClick(trash, Qt::LeftButton, Qt::NoModifier, centre);
        if (c.nextItemShownBeforeSecondPress) {
            fixture.settle();
            QApplication::processEvents();
            // In this case the trash and the new analysis finish first, so the row under the
            // pointer now shows small.txt.
            ASSERT_EQ(fixture.rowNames(), (std::vector<std::string>{"small.txt"})) << c.label;
            // The panel reuses the row widget for the next item, so the second click lands on the
            // trash button that now belongs to small.txt.
            ASSERT_EQ(fixture.panel().rows().front()->trashButton(), trash) << "the row is reused";
        }
        // The second click of the double click, 150 ms after the first: a widget gets it as a double-click
        // event and its release.
        QTest::mouseDClick(trash, Qt::LeftButton, Qt::NoModifier, centre, 150);
        // The release that ends the second click.
        QTest::mouseRelease(trash, Qt::LeftButton, Qt::NoModifier, centre);
        fixture.settle();
        QApplication::processEvents();

        const std::filesystem::path trashFiles(FileOperationsEngine::userTrashURL());
        std::vector<std::string> trashed;
        // Lists the trash folder directly. A single entry, big.iso, shows that the double click
        // trashed nothing else.
        for (const auto& item : std::filesystem::directory_iterator(trashFiles)) {
            trashed.push_back(item.path().filename().string());
        }
        EXPECT_EQ(trashed, std::vector<std::string>{"big.iso"}) << c.label;
        EXPECT_TRUE(std::filesystem::exists(small)) << c.label;
        EXPECT_EQ(fixture.model().toastMessage->value_or(""), "Moved big.iso to Trash (Ctrl+Z to undo)") << c.label;
        // The toast stays the success message of the first trash, not an error.
        EXPECT_FALSE(*fixture.model().toastIsError) << c.label;
        EXPECT_EQ(fixture.rowNames(), (std::vector<std::string>{"small.txt"})) << c.label;
    }
}

TEST(DrawerDiskUsage, OpenAndAnalyseIsOnFolderRowsAndEntersTheFolder)
{
    DiskUsageTabFixture fixture;
    fixture.studio.dir.makeFileOfSize("home/work/photos/one.jpg", 5000);
    fixture.studio.dir.makeFileOfSize("home/work/photos/two.jpg", 2000);
    fixture.studio.dir.makeFileOfSize("home/work/readme.txt", 100);
    fixture.analyze();
    // The photos folder holds 7000 bytes, so it ranks above the 100-byte readme.txt.
    ASSERT_EQ(fixture.rowNames(), (std::vector<std::string>{"photos", "readme.txt"}));
    const auto rows = fixture.panel().rows();
    // Only the folder row shows the open-and-analyse button.
    EXPECT_FALSE(rows[0]->openButton()->isHidden());
    EXPECT_TRUE(rows[1]->openButton()->isHidden());
    EXPECT_EQ(rows[0]->openButton()->toolTip().toStdString(), "Open & analyze subfolder");

    QTest::mouseClick(rows[0]->openButton(), Qt::LeftButton);
    fixture.settle();
    QApplication::processEvents();
    auto& model = fixture.model();
    // The active pane moved into photos with an entry on its back stack. The folder also went to
    // the front of the recent list, and the report was redone rooted there.
    EXPECT_EQ(model.activePane().currentLocalDirectory().value_or(""), fixture.at("photos"));
    EXPECT_FALSE(model.activePane().activeTab().backStack.empty()) << "with history";
    ASSERT_FALSE(model.recentFolderPaths->empty());
    EXPECT_EQ(model.recentFolderPaths->front(), fixture.at("photos"));
    ASSERT_TRUE(model.diskUsageReport->has_value());
    EXPECT_EQ((*model.diskUsageReport)->rootURL, fixture.at("photos"));
    EXPECT_EQ(fixture.rowNames(), (std::vector<std::string>{"one.jpg", "two.jpg"}));
}

TEST(DrawerDiskUsage, ThisPCASmartGroupOrAnArchiveDisablesTheButton)
{
    DiskUsageTabFixture fixture;
    auto& model = fixture.model();
    // Three locations that are not a plain local folder.
    const std::vector<VirtualLocation> places{VirtualLocation::thisPC(),
                                              VirtualLocation::smartGroup(SmartGroupKind::downloads),
                                              VirtualLocation::archive(fixture.at("bundle.zip"), "")};
    for (const VirtualLocation& place : places) {
        model.pane(0).navigate(place, true);
        fixture.settle();
        // Each of them disables the button, and going back to the work folder enables it again, so
        // the button follows the location both ways.
        EXPECT_FALSE(fixture.panel().analyzeButton()->isEnabled()) << place.displayPath();
        model.pane(0).navigate(VirtualLocation::local(fixture.work), true);
        fixture.settle();
        EXPECT_TRUE(fixture.panel().analyzeButton()->isEnabled()) << place.displayPath();
    }
    // Another pane becoming the active one counts as well.
    model.pane(1).navigate(VirtualLocation::thisPC(), true);
    fixture.settle();
    // Pane 1 was moved while pane 0 was active; only making pane 1 the active pane disables the
    // button.
    model.activePaneIndex = 1;
    EXPECT_FALSE(fixture.panel().analyzeButton()->isEnabled());
}

TEST(DrawerDiskUsage, AFolderThatCannotBeListedShowsAnEmptyReportWithItsName)
{
    DiskUsageTabFixture fixture;
    const std::string gone = fixture.studio.dir.makeFolder("home/work/gone");
    fixture.studio.dir.makeFileOfSize("home/work/gone/inside.bin", 5000);
    fixture.model().pane(0).navigate(VirtualLocation::local(gone), true);
    fixture.settle();
    // Removed under the pane: the analysis cannot list it (a permission failure cannot be seen as root).
    std::filesystem::remove_all(gone);
    fixture.analyze();
    // The header still names the folder, with 0 B and zero items.
    EXPECT_EQ(fixture.panel().rootLabel()->text().toStdString(), "gone — 0 B");
    EXPECT_EQ(fixture.panel().countsLabel()->text().toStdString().rfind("(0 items · ", 0), 0u);
    EXPECT_TRUE(fixture.panel().emptyLabel()->isVisible());
}
