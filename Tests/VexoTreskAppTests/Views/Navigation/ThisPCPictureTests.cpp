// Pictures of the This PC dashboard and the quick jump palette: goldens of the states a person must see
// right (no favourites, a volume past 88 %, a read-only one, twelve recent folders; the palette with an
// empty query and with path completions), with pixel probes of the almost-full bar and the 4-point sliver.
#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <fstream>

#include "Support/NavigationTestModel.h"
#include "Support/SettledPicture.h"
#include "Support/WindowTestSupport.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Navigation/ComputerName.h"
#include "VexoTreskApp/Views/Navigation/QuickJumpPaletteView.h"
#include "VexoTreskApp/Views/Navigation/ThisPCDashboardView.h"
#include "VexoTreskApp/Views/Navigation/ThisPCDriveTile.h"

namespace {

using vexo::app::QuickJumpPaletteView;
using vexo::app::ThisPCDashboardView;
using vexo::app::ThisPCDriveTile;
using vexo::app::test::NavigationTestModel;
using vexo::app::test::keepWindowPicture;
using vexo::app::test::matchesWindowGolden;
using vexo::app::test::renderSettledWindowPart;
using vexo::app::test::renderWindowPart;

constexpr std::int64_t kDashboardPictureGB = 1'000'000'000;

// A fixed name, and volumes that do not come from the machine the test runs on.
void dashboardPictureWorld(NavigationTestModel& fixture, const std::string& machineInfo)
{
    std::ofstream(machineInfo) << "PRETTY_HOSTNAME=\"Alice's Workstation\"\n";
    ThisPCDashboardView::setMachineInfoPath(machineInfo);
    fixture.model->favorites = std::vector<FavoritePlace>{};
    fixture.model->mountedVolumes = std::vector<MountedVolumeInfo>{
        MountedVolumeInfo("/", "File System", false, true, false, "ext4", 500 * kDashboardPictureGB,
                          210 * kDashboardPictureGB),
        MountedVolumeInfo("/media/alice/STICK", "STICK", true, false, false, "vfat", 1000 * kDashboardPictureGB,
                          119 * kDashboardPictureGB),
        MountedVolumeInfo("/media/alice/DISC", "DISC", true, true, true, "iso9660", 4 * kDashboardPictureGB, 0),
        MountedVolumeInfo("/run/alice/share", "share", false, false, false, "fuse.sshfs", 0, 0)};
    std::vector<std::string> recent;
    for (int i = 0; i < 12; ++i) {
        recent.push_back(fixture.home + "/Projects/p" + std::to_string(i));
    }
    fixture.model->recentFolderPaths = recent;
}

TEST(ThisPCPictures, DashboardWithoutFavouritesWithAFullARORAndAnUnmeasuredVolumeAndTwelveRecentFolders)
{
    NavigationTestModel fixture;
    dashboardPictureWorld(fixture, fixture.dir.makeFile("machine-info", ""));
    ThisPCDashboardView dashboard(*fixture.modelSignals, 0);
    dashboard.resize(760, 760);
    dashboard.show();
    // The computer's name is read on a lane.
    fixture.settle();
    const QImage image = renderSettledWindowPart(dashboard);
    keepWindowPicture(image, QStringLiteral("this-pc-dashboard"));
    EXPECT_TRUE(matchesWindowGolden(image, QStringLiteral("this-pc-dashboard")));

    // The STICK is 88.1 % full: its bar is the danger colour; the share reports no capacity: a sliver only.
    const std::vector<ThisPCDriveTile*> tiles = dashboard.driveTiles();
    ASSERT_EQ(tiles.size(), 4U);
    const QRectF stickBar = tiles[1]->barRect();
    const QPoint inStick = tiles[1]->mapTo(&dashboard, stickBar.center().toPoint());
    EXPECT_TRUE(vexo::test::pixelNear(image, inStick, vexo::app::TreskVisualStyle::danger(), 8));
    const QRectF shareBar = tiles[3]->barRect();
    const QPoint inSliver = tiles[3]->mapTo(&dashboard, QPointF(shareBar.left() + 2, shareBar.center().y()).toPoint());
    EXPECT_TRUE(vexo::test::pixelNear(image, inSliver, vexo::app::TreskVisualStyle::accent(), 8));
    const QPoint pastSliver = tiles[3]->mapTo(&dashboard, QPointF(shareBar.left() + 8, shareBar.center().y()).toPoint());
    EXPECT_FALSE(vexo::test::pixelNear(image, pastSliver, vexo::app::TreskVisualStyle::accent(), 40));
    ThisPCDashboardView::setMachineInfoPath(vexo::app::kMachineInfoPath);
}

TEST(ThisPCPictures, PaletteWithAnEmptyQueryAndWithPathCompletions)
{
    NavigationTestModel fixture;
    dashboardPictureWorld(fixture, fixture.dir.makeFile("machine-info", ""));
    // The query field's caret stays lit: a blink between the renders of a loaded machine is no change.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    QuickJumpPaletteView palette(*fixture.modelSignals);
    palette.show();
    QImage image;
    {
        // The Trash's row shows its whole path: one that does not change from run to run, only while the
        // list is built and drawn (nothing is written meanwhile).
        ::vexo::test::EnvironmentOverride fixedData{"XDG_DATA_HOME", "/home/alice/.local/share"};
        fixture.model->trashItemCount = 3;
        image = renderSettledWindowPart(palette);
    }
    keepWindowPicture(image, QStringLiteral("quick-jump-empty"));
    EXPECT_TRUE(matchesWindowGolden(image, QStringLiteral("quick-jump-empty")));

    palette.queryField()->setText(QStringLiteral("~/D"));
    fixture.settle();
    ASSERT_EQ(palette.candidates().size(), 3U);
    image = renderSettledWindowPart(palette);
    keepWindowPicture(image, QStringLiteral("quick-jump-completions"));
    EXPECT_TRUE(matchesWindowGolden(image, QStringLiteral("quick-jump-completions")));
    ThisPCDashboardView::setMachineInfoPath(vexo::app::kMachineInfoPath);
    QApplication::setCursorFlashTime(flashTime);
}

} // namespace
