// The This PC dashboard on the real model: its blocks and headings, the drive tiles' capacity, icon and
// eject rules, clicks that focus the dashboard's own pane and record no recent folder, drops onto favourite
// and drive tiles (a tmpfs mounted in a private namespace as the external volume), eject without navigating,
// the header's buttons and the computer's name.
#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextLayout>
#include <QAbstractButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <fstream>
#include <functional>
#include <mutex>

#include "Support/RightToLeftSupport.h"
#include "Support/NavigationTestModel.h"
#include "TestSupport/MountNamespace.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Navigation/ComputerName.h"
#include "VexoTreskApp/Views/Navigation/ThisPCDashboardView.h"
#include "VexoTreskApp/Views/Navigation/ThisPCDriveTile.h"
#include "VexoTreskApp/Views/Navigation/ThisPCFavoriteTile.h"
#include "VexoTreskApp/Views/Navigation/ThisPCRecentRow.h"
#include "VexoTreskCore/Engine/VolumeAndWatcherEngine.h"

namespace {

using vexo::app::ThisPCDashboardView;
using vexo::app::ThisPCDriveTile;
using vexo::app::test::NavigationTestModel;

// One decimal gigabyte in bytes; the 64-bit type avoids overflow at 1000 of them.
constexpr std::int64_t kDashGB = 1'000'000'000;

FavoritePlace dashFavorite(const char* uuid, const std::string& name, const std::string& path)
{
    return FavoritePlace(uuid, name, path, "folder.fill");
}

// Every volume built here has the name "V", the fifth flag false and ext4. Only the mount point,
// the removable and internal flags and the sizes vary between cases.
MountedVolumeInfo dashVolume(const std::string& url, bool removable, bool internal, std::int64_t total,
                             std::int64_t available)
{
    return MountedVolumeInfo(url, "V", removable, internal, false, "ext4", total, available);
}

// Collects only each heading's count text, e.g. "(2)", so all blocks compare in one assertion.
std::vector<QString> dashHeadingCounts(const ThisPCDashboardView& dashboard)
{
    std::vector<QString> counts;
    for (const ThisPCDashboardView::Heading& heading : dashboard.headings()) {
        counts.push_back(heading.count);
    }
    return counts;
}

// Sends a press and then a release at the same widget-local point, directly and without the event
// loop. The release carries no held buttons, which completes a click for widgets that react to the
// mouse events themselves.
void dashClick(QWidget& widget, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

// Records the mount points it is asked to eject.
struct DashRecordingEjector : VolumeEjector {
    // Guards ejected in case unmountAndEject is called from another thread. The test reads the
    // list only after settle() has run the work.
    std::mutex lock;
    std::vector<std::string> ejected;
    void unmountAndEject(const std::string& mountPath) override
    {
        std::lock_guard guard(lock);
        ejected.push_back(mountPath);
    }
};

TEST(ThisPCDashboard, BlocksAndHeadingsFollowTheCounts)
{
    NavigationTestModel fixture;
    fixture.model->favorites = std::vector<FavoritePlace>{};
    fixture.model->mountedVolumes = std::vector<MountedVolumeInfo>{};
    fixture.model->recentFolderPaths = std::vector<std::string>{};
    // The second argument is the index of the pane the dashboard belongs to; a later test builds
    // one for pane 1 and checks that pane moves.
    ThisPCDashboardView dashboard(*fixture.modelSignals, 0);
    // No recent folders: the third block, heading included, is absent; the other two stay, empty.
    ASSERT_EQ(dashboard.headings().size(), 2U);
    EXPECT_EQ(dashboard.headings()[0].title, QStringLiteral("Quick Access Folders"));
    EXPECT_EQ(dashboard.headings()[1].title, QStringLiteral("Devices and Drives"));
    EXPECT_EQ(dashHeadingCounts(dashboard), (std::vector<QString>{"(0)", "(0)"}));
    EXPECT_TRUE(dashboard.favoriteTiles().empty());
    EXPECT_TRUE(dashboard.driveTiles().empty());

    struct Case {
        int recent;
        std::size_t rows;
        QString count;
    };
    // Twelve recent folders show 8 rows, and the heading counts the shown rows, "(8)", not the 12
    // in the list. Three folders show all 3.
    for (const Case& c : {Case{12, 8, "(8)"}, Case{3, 3, "(3)"}}) {
        std::vector<std::string> recent;
        for (int i = 0; i < c.recent; ++i) {
            recent.push_back(fixture.home + "/r" + std::to_string(i));
        }
        // The same dashboard follows the model's new list; nothing is rebuilt by hand.
        fixture.model->recentFolderPaths = recent;
        ASSERT_EQ(dashboard.headings().size(), 3U) << c.recent;
        EXPECT_EQ(dashboard.headings()[2].title, QStringLiteral("Recent Locations"));
        EXPECT_EQ(dashboard.headings()[2].count, c.count);
        const auto rows = dashboard.recentRows();
        ASSERT_EQ(rows.size(), c.rows);
        // The newest first.
        EXPECT_EQ(rows.front()->path(), fixture.home + "/r0");
        // The path below the home folder is shown with "~".
        EXPECT_EQ(rows.front()->shownPath(), QStringLiteral("~/r0"));
    }

    fixture.model->favorites = std::vector<FavoritePlace>{
        dashFavorite("11111111-1111-1111-1111-111111111111", "Home", fixture.home),
        dashFavorite("22222222-2222-2222-2222-222222222222", "Documents", fixture.home + "/Documents")};
    fixture.model->mountedVolumes = std::vector<MountedVolumeInfo>{dashVolume("/", false, true, 10, 5)};
    // Two favourites, one volume, and the 3 recent folders left over from the loop's last case.
    EXPECT_EQ(dashHeadingCounts(dashboard), (std::vector<QString>{"(2)", "(1)", "(3)"}));
    ASSERT_EQ(dashboard.favoriteTiles().size(), 2U);
    EXPECT_EQ(dashboard.favoriteTiles()[0]->shownPath(), QStringLiteral("~"));
    EXPECT_EQ(dashboard.favoriteTiles()[1]->shownPath(), QStringLiteral("~/Documents"));

    fixture.model->settings.modify([](TreskSettings& settings) { settings.language = VexoLanguage::tr; });
    EXPECT_EQ(dashboard.headings()[0].title, QStringLiteral("Hızlı Erişim Klasörleri"));
    EXPECT_EQ(dashboard.headings()[1].title, QStringLiteral("Aygıtlar ve Sürücüler"));
    EXPECT_EQ(dashboard.headings()[2].title, QStringLiteral("Son Ziyaret Edilen Klasörler"));
    // With 5 of 10 bytes free, the tr caption gives the free amount first and then the total.
    EXPECT_EQ(dashboard.driveTiles().front()->caption(), QStringLiteral("5 B boş / 10 B"));
}

TEST(ThisPCDashboard, DriveTilesMeasureCapacityByTheRules)
{
    struct Case {
        const char* name;
        std::int64_t total;
        std::int64_t available;
        double fraction;
        bool almostFull;
        double fillOf200;
    };
    // The used fraction is (total − available) / total, with 0 when the total is not positive or
    // free space exceeds it. For 1000 GB with 120 free, 880/1000 = 0.88 is not above 0.88, while
    // 119 free gives 0.881, which counts as almost full. The fill is fraction × 200 (176, 176.2,
    // 200), but never under 4, so an empty bar still shows a sliver.
    const std::vector<Case> cases = {
        {"88 %", 1000 * kDashGB, 120 * kDashGB, 0.88, false, 176},
        {"88.1 %", 1000 * kDashGB, 119 * kDashGB, 0.881, true, 176.2},
        {"no free space", 4 * kDashGB, 0, 1.0, true, 200},
        {"empty", 4 * kDashGB, 4 * kDashGB, 0.0, false, 4},
        {"no capacity", 0, 3 * kDashGB, 0.0, false, 4},
        {"negative capacity", -5, 0, 0.0, false, 4},
        {"more free than capacity", 10, 20, 0.0, false, 4},
    };
    for (const Case& c : cases) {
        const MountedVolumeInfo volume = dashVolume("/v", false, true, c.total, c.available);
        EXPECT_NEAR(ThisPCDriveTile::usedFraction(volume), c.fraction, 1e-9) << c.name;
        EXPECT_EQ(ThisPCDriveTile::isAlmostFull(volume), c.almostFull) << c.name;
        EXPECT_NEAR(ThisPCDriveTile::fillWidth(volume, 200), c.fillOf200, 1e-6) << c.name;
        // The bar turns to the danger colour exactly when the volume is almost full, and uses the
        // accent otherwise.
        EXPECT_EQ(ThisPCDriveTile::barColor(volume),
                  c.almostFull ? vexo::app::TreskVisualStyle::danger() : vexo::app::TreskVisualStyle::accent())
            << c.name;
    }
    // With no capacity the free amount is still shown, and the total reads as "0 B".
    EXPECT_EQ(ThisPCDriveTile::captionText(dashVolume("/v", false, true, 0, 3 * kDashGB), VexoLanguage::en),
              QStringLiteral("3.00 GB free of 0 B"));

    struct EjectCase {
        const char* name;
        bool removable;
        bool internal;
        bool eject;
    };
    // Only the fixed internal (start-up) disk has no eject button. Being removable or being
    // external is each enough to get one.
    for (const EjectCase& c : {EjectCase{"start-up disk", false, true, false}, EjectCase{"internal removable", true, true, true},
                               EjectCase{"external fixed", false, false, true}, EjectCase{"external removable", true, false, true}}) {
        ThisPCDriveTile tile(dashVolume("/v", c.removable, c.internal, 10, 5), VexoLanguage::en);
        EXPECT_EQ(tile.ejectButton() != nullptr, c.eject) << c.name;
        if (tile.ejectButton()) {
            EXPECT_EQ(tile.ejectButton()->toolTip(), QStringLiteral("Safe Eject")) << c.name;
        }
    }
}

TEST(ThisPCDashboard, InARightToLeftInterfaceTilesStartAtTheRightAndPhrasesReadInOrder)
{
    // Held to the end of the test, so everything below runs under a right-to-left layout.
    const vexo::app::test::RightToLeftRun rightToLeft;
    // "3.00 GB free of 10.0 GB": the free amount first, then the total, never the two swapped.
    const QString caption = ThisPCDriveTile::captionText(dashVolume("/v", false, true, 10 * kDashGB, 3 * kDashGB),
                                                         VexoLanguage::en);
    // "3.00" is the free amount and the first "10" is the total; each later position must be the
    // larger one in the string.
    const int free = static_cast<int>(caption.indexOf(QStringLiteral("3.00")));
    const int total = static_cast<int>(caption.indexOf(QStringLiteral("10")));
    ASSERT_GE(free, 0);
    ASSERT_GT(total, free);
    // The amounts are compared by where they are drawn: the free amount must still appear to the
    // left of the total, so the English phrase keeps its order in a mirrored layout.
    EXPECT_LT(vexo::app::test::drawnX(caption, QFont(), free + 1), vexo::app::test::drawnX(caption, QFont(), total + 1)) << caption.toStdString();

    // The drive's symbol and the filled part of its bar stand at the right.
    ThisPCDriveTile tile(dashVolume("/v", false, true, 10 * kDashGB, 6 * kDashGB), VexoLanguage::en);
    tile.resize(300, tile.sizeHint().height());
    QImage image(tile.size(), QImage::Format_ARGB32_Premultiplied);
    // A black fill keeps unpainted pixels far from the accent, so the colour test below cannot
    // match the background.
    image.fill(Qt::black);
    tile.render(&image);
    // barRect is in unmirrored coordinates, so its ends are mirrored by subtracting them from the
    // tile's width.
    const QRectF bar = tile.barRect();
    const int y = qRound(bar.center().y());
    const QColor fill = vexo::app::TreskVisualStyle::accent();
    const auto filled = [&](int x) {
        const QColor pixel = image.pixelColor(x, y);
        // A pixel counts as filled when the summed distance of its three channels from the accent
        // is under 40.
        return std::abs(pixel.red() - fill.red()) + std::abs(pixel.green() - fill.green())
                   + std::abs(pixel.blue() - fill.blue())
               < 40;
    };
    // Forty per cent used: the fill runs from the right end of the mirrored bar.
    const int mirroredLeft = qRound(tile.width() - bar.right());
    const int mirroredRight = qRound(tile.width() - bar.left());
    EXPECT_TRUE(filled(mirroredRight - 4));
    EXPECT_FALSE(filled(mirroredLeft + 4));
}

TEST(ThisPCDashboard, ClicksFocusTheDashboardsPaneFirstAndRecordNoRecentFolder)
{
    NavigationTestModel fixture;
    const std::string documents = fixture.home + "/Documents";
    const std::string volumeRoot = fixture.dir.makeFolder("media/DATA");
    // Two panes let the dashboard's pane (1) differ from the focused pane (0). Each click must
    // therefore switch focus before it navigates.
    fixture.model->setLayoutMode(PaneLayoutMode::dualHorizontal);
    fixture.model->favorites
        = std::vector<FavoritePlace>{dashFavorite("22222222-2222-2222-2222-222222222222", "Documents", documents)};
    fixture.model->mountedVolumes = std::vector<MountedVolumeInfo>{dashVolume(volumeRoot, false, true, 10, 5)};
    fixture.model->recentFolderPaths = std::vector<std::string>{fixture.home + "/Desktop", fixture.home + "/Downloads"};
    fixture.model->focusPane(0);
    // Pane 1 shows This PC, as a real dashboard would, and this also gives its history the entry
    // checked below.
    fixture.model->pane(1).navigate(VirtualLocation::thisPC(), true);
    fixture.settle();
    const VirtualLocation firstPaneAt = fixture.model->pane(0).activeTab().location;
    const std::vector<std::string> recent = *fixture.model->recentFolderPaths;

    ThisPCDashboardView dashboard(*fixture.modelSignals, 1);
    dashboard.resize(700, 600);
    dashboard.favoriteTiles().front()->click();
    fixture.settle();
    EXPECT_EQ(*fixture.model->activePaneIndex, 1);
    EXPECT_EQ(fixture.model->pane(1).activeTab().location, VirtualLocation::local(documents));
    // The jump is an ordinary navigation that keeps history: going back returns to This PC.
    EXPECT_EQ(fixture.model->pane(1).activeTab().backStack.back(), VirtualLocation::thisPC());
    EXPECT_EQ(fixture.model->pane(0).activeTab().location, firstPaneAt);
    // The recent list is unchanged, so opening from the dashboard records no recent folder.
    EXPECT_EQ(*fixture.model->recentFolderPaths, recent);

    // Focus returns to pane 0 before each click, so each click proves its own focus switch.
    fixture.model->focusPane(0);
    ThisPCDriveTile* tile = dashboard.driveTiles().front();
    tile->resize(300, tile->sizeHint().height());
    // A raw press and release at (150, 10), inside the 300-wide tile.
    dashClick(*tile, QPoint(150, 10));
    EXPECT_EQ(*fixture.model->activePaneIndex, 1);
    EXPECT_EQ(fixture.model->pane(1).activeTab().location, VirtualLocation::local(volumeRoot));

    fixture.model->focusPane(0);
    // The second recent row is Downloads; afterwards the list keeps its order rather than moving
    // Downloads to the front.
    dashboard.recentRows().at(1)->click();
    fixture.settle();
    EXPECT_EQ(*fixture.model->activePaneIndex, 1);
    EXPECT_EQ(fixture.model->pane(1).activeTab().location, VirtualLocation::local(fixture.home + "/Downloads"));
    // Opening from the dashboard keeps the list's order.
    EXPECT_EQ(*fixture.model->recentFolderPaths, recent);
    EXPECT_EQ(fixture.model->pane(0).activeTab().location, firstPaneAt);
}

TEST(ThisPCDashboard, DropsMoveOntoFavouritesAndCopyOntoExternalVolumes)
{
    // Mounting a tmpfs needs a private mount namespace; without one the test is skipped rather
    // than failing.
    if (!vexo::test::privateMountNamespace()) {
        GTEST_SKIP() << "no private mount namespace here";
    }
    NavigationTestModel fixture;
    const std::string stick = fixture.dir.makeFolder("media/STICK");
    // The size=4m option gives 4,194,304 bytes, which matches the total and free sizes the stick's
    // entry reports below.
    ASSERT_EQ(::mount("tmpfs", stick.c_str(), "tmpfs", 0, "size=4m"), 0);
    const std::string internalRoot = fixture.dir.makeFolder("internal");
    const std::string documents = fixture.home + "/Documents";
    fixture.model->favorites
        = std::vector<FavoritePlace>{dashFavorite("22222222-2222-2222-2222-222222222222", "Documents", documents)};
    const std::vector<MountedVolumeInfo> volumes = {
        MountedVolumeInfo(internalRoot, "Internal", false, true, false, "ext4", 10, 5),
        MountedVolumeInfo(stick, "STICK", true, false, false, "tmpfs", 4'194'304, 4'194'304)};
    ThisPCDashboardView dashboard(*fixture.modelSignals, 0);
    // The model lists the machine's volumes again after each transfer, which builds the tiles anew: the
    // test's own are put back before each drop.
    const auto favorite = [&dashboard]() -> QWidget* { return dashboard.favoriteTiles().front(); };
    const auto internal = [&dashboard]() -> QWidget* { return dashboard.driveTiles().at(0); };
    const auto external = [&dashboard]() -> QWidget* { return dashboard.driveTiles().at(1); };

    struct Case {
        const char* name;
        std::function<QWidget*()> target;
        std::string folder;
        bool ctrl;
        bool copies;
    };
    // Drops move by default onto a favourite or an internal volume, and copy there when Ctrl is
    // down. Onto the external volume they copy even without Ctrl. "copies" means the source file
    // still exists after the drop.
    const std::vector<Case> cases = {
        {"favourite", favorite, documents, false, false},
        {"favourite with Ctrl", favorite, documents, true, true},
        {"internal volume", internal, internalRoot, false, false},
        {"internal volume with Ctrl", internal, internalRoot, true, true},
        {"external volume", external, stick, false, true},
    };
    int serial = 0;
    for (const Case& c : cases) {
        // A fresh name per case keeps a file left behind by an earlier copy from colliding with
        // the next drop.
        const std::string name = "drop" + std::to_string(++serial) + ".txt";
        const std::string file = fixture.dir.makeFile("alice/Desktop/" + name, "x");
        // copyDown stands for the Ctrl key being held during the drop.
        fixture.modifiers->copyDown = c.ctrl;
        // Putting the test's volumes back rebuilds the tiles from them, since the model lists the
        // machine's volumes again after each transfer.
        fixture.model->mountedVolumes = volumes;
        EXPECT_TRUE(NavigationTestModel::dropURIList(*c.target(), NavigationTestModel::fileURL(file))) << c.name;
        fixture.settle();
        EXPECT_TRUE(NavigationTestModel::exists(c.folder + "/" + name)) << c.name;
        EXPECT_EQ(NavigationTestModel::exists(file), c.copies) << c.name;
    }
    // Cleared so that the refused drops below are not made as copies.
    fixture.modifiers->copyDown = false;

    // A drop without a file URL is refused and moves nothing.
    QMimeData text;
    // Plain text with no URL list, so there is no file to transfer.
    text.setText(QStringLiteral("just words"));
    fixture.model->mountedVolumes = volumes;
    EXPECT_FALSE(NavigationTestModel::dropMimeData(*external(), text));
    EXPECT_FALSE(NavigationTestModel::dropMimeData(*favorite(), text));
    ::umount2(stick.c_str(), MNT_DETACH);
}

TEST(ThisPCDashboard, EjectDoesNotNavigateAndTheHeaderButtonsAskTheModel)
{
    NavigationTestModel fixture;
    // The model receives the shared ejector, and the test keeps its own handle to read what was
    // ejected.
    auto ejector = std::make_shared<DashRecordingEjector>();
    fixture.model->setVolumeEjector(ejector);
    const std::string stick = fixture.dir.makeFolder("media/STICK");
    fixture.model->mountedVolumes = std::vector<MountedVolumeInfo>{
        MountedVolumeInfo(stick, "STICK", true, false, false, "vfat", 10, 5)};
    fixture.settle();
    const VirtualLocation before = fixture.activePane().activeTab().location;
    ThisPCDashboardView dashboard(*fixture.modelSignals, 0);
    ASSERT_TRUE(dashboard.driveTiles().front()->ejectButton());
    dashboard.driveTiles().front()->ejectButton()->click();
    fixture.settle();
    // The stick's mount point was ejected exactly once.
    EXPECT_EQ(ejector->ejected, std::vector<std::string>{stick});
    EXPECT_EQ(*fixture.model->toastMessage, std::optional<std::string>("Ejected STICK"));
    // The pane is where it was, so the eject button's click never reaches the tile's own
    // navigation.
    EXPECT_EQ(fixture.activePane().activeTab().location, before);

    // Refresh Drives reads the list on a lane, never on the GUI thread.
    fixture.model->mountedVolumes = std::vector<MountedVolumeInfo>{};
    // The jobs already queued on both lanes; the refresh must add at least one more.
    const std::size_t queued = fixture.lanes->pending(vexo::viewmodel::Lane::userInitiated)
        + fixture.lanes->pending(vexo::viewmodel::Lane::utility);
    dashboard.refreshDrivesButton()->click();
    // Right after the click the list is still empty, because the read waits on a lane until
    // settle() runs it.
    EXPECT_TRUE(fixture.model->mountedVolumes->empty());
    EXPECT_GT(fixture.lanes->pending(vexo::viewmodel::Lane::userInitiated)
                  + fixture.lanes->pending(vexo::viewmodel::Lane::utility),
              queued);
    fixture.settle();
    EXPECT_FALSE(fixture.model->mountedVolumes->empty()) << "the root file system at least";
    // One tile per listed volume, built from the refreshed list.
    EXPECT_EQ(dashboard.driveTiles().size(), fixture.model->mountedVolumes->size());

    // The Connect Server button only sets the model's flag that asks for the sheet.
    EXPECT_FALSE(*fixture.model->showConnectServerSheet);
    dashboard.connectServerButton()->click();
    EXPECT_TRUE(*fixture.model->showConnectServerSheet);
}

TEST(ThisPCDashboard, InANarrowPaneTheHeaderButtonsAreReachedByScrollingNotCutOff)
{
    NavigationTestModel fixture;
    QWidget host;
    host.resize(900, 500);
    // Parented to host, so host's destruction frees the dashboard.
    auto* dashboard = new ThisPCDashboardView(*fixture.modelSignals, 0, &host);
    host.show();
    // At 900 px everything fits and no scroll bar shows; at 360 px the header needs horizontal
    // scrolling.
    for (const int width : {900, 360}) {
        SCOPED_TRACE(width);
        dashboard->setGeometry(0, 0, width, 500);
        QApplication::processEvents();
        QScrollBar* bar = dashboard->horizontalScrollBar();
        // Scrolled fully to the right, the refresh button must lie wholly inside the viewport,
        // meaning scrolling reaches it rather than cutting it off.
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        const QWidget* button = dashboard->refreshDrivesButton();
        // The button's rectangle in viewport coordinates, for the containment check.
        const QRect shown(button->mapTo(dashboard->viewport(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(dashboard->viewport()->rect().contains(shown))
            << shown.x() << "+" << shown.width() << " in " << dashboard->viewport()->width();
        EXPECT_EQ(bar->isVisible(), width == 360);
    }
}

TEST(ThisPCDashboard, TheComputersNameIsThePrettyHostNameElseTheHostName)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Double and single quotes are stripped and backslash escapes undone. An empty or blank value,
    // or a missing PRETTY_HOSTNAME key, gives "".
    const std::vector<Case> cases = {
        {"PRETTY_HOSTNAME=\"Alice's Laptop\"\n", "Alice's Laptop"},
        {"ICON_NAME=computer\nPRETTY_HOSTNAME=Workbench\n", "Workbench"},
        {"PRETTY_HOSTNAME='Single Quoted'\n", "Single Quoted"},
        {"PRETTY_HOSTNAME=\"Say \\\"hi\\\"\"\n", "Say \"hi\""},
        {"PRETTY_HOSTNAME=\n", ""},
        {"PRETTY_HOSTNAME=\"  \"\n", ""},
        {"CHASSIS=laptop\n", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vexo::app::prettyHostnameIn(c.text), c.expected) << c.text;
    }

    NavigationTestModel fixture;
    const std::string info = fixture.dir.makeFile("machine-info", "PRETTY_HOSTNAME=\"Studio One\"\n");
    // The path is static and applies to every dashboard built afterwards. It is put back to
    // kMachineInfoPath at the end so later tests read the real file.
    ThisPCDashboardView::setMachineInfoPath(info);
    // The last byte is never passed to gethostname, so the zeroed buffer stays terminated even if
    // the name is cut short.
    char host[256] = {};
    ::gethostname(host, sizeof(host) - 1);
    {
        ThisPCDashboardView dashboard(*fixture.modelSignals, 0);
        // The file is read on a lane: the host name shows until it answers.
        EXPECT_EQ(dashboard.computerName(), QString::fromUtf8(host));
        fixture.settle();
        EXPECT_EQ(dashboard.computerName(), QStringLiteral("Studio One"));
        // Read again whenever the dashboard is built anew; the old name stays until the answer.
        std::ofstream(info) << "PRETTY_HOSTNAME=Renamed\n";
        // Changing the favourites rebuilds the dashboard, which reads the file again; the old name
        // stays until that read answers.
        fixture.model->favorites = std::vector<FavoritePlace>{};
        EXPECT_EQ(dashboard.computerName(), QStringLiteral("Studio One"));
        fixture.settle();
        EXPECT_EQ(dashboard.computerName(), QStringLiteral("Renamed"));
    }
    // With no file to read, the name falls back to the host name even after the read finishes.
    ThisPCDashboardView::setMachineInfoPath(fixture.dir.path() + "/missing");
    ThisPCDashboardView fallback(*fixture.modelSignals, 0);
    fixture.settle();
    EXPECT_EQ(fallback.computerName(), QString::fromUtf8(host));
    ThisPCDashboardView::setMachineInfoPath(vexo::app::kMachineInfoPath);
}

} // namespace
