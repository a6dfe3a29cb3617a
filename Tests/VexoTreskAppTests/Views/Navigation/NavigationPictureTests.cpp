// Pictures of the sidebar and the folder tree: goldens of the states a person must see right (full and
// empty Trash, a selected tag chip, a volume above 88 %, a read-only one, no workspaces; rows at depths 0, 3,
// 7 and 9), and pictures of both languages and of a drag hovering, kept for a person to look at.
#include <QApplication>
#include <QDragEnterEvent>
#include <QListView>
#include <QMimeData>
#include <QPainter>

#include <gtest/gtest.h>

#include "Support/NavigationTestModel.h"
#include "Support/WindowTestSupport.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Navigation/ExplorerFolderTreeModel.h"
#include "VexoTreskApp/Views/Navigation/ExplorerFolderTreeView.h"
#include "VexoTreskApp/Views/Navigation/FolderTreeNodeRow.h"
#include "VexoTreskApp/Views/Navigation/TreskSidebarPlaceRow.h"
#include "VexoTreskApp/Views/Navigation/TreskSidebarTagChip.h"
#include "VexoTreskApp/Views/Navigation/TreskSidebarView.h"

namespace {

using vexo::app::FolderTreeNodeRow;
using vexo::app::TreskSidebarView;
using vexo::app::test::NavigationTestModel;
using vexo::app::test::keepWindowPicture;
using vexo::app::test::matchesWindowGolden;
using vexo::app::test::renderWindowPart;
using vexo::app::test::windowColorOver;
using vexo::app::test::windowTestGround;

// One decimal gigabyte in bytes; the 64-bit type is what lets 500 of them fit without overflow.
constexpr std::int64_t kNavigationPictureGB = 1'000'000'000;

// The volumes of the pictures: the root, a stick above 88 % and a read-only disc.
void navigationPictureVolumes(NavigationTestModel& fixture)
{
    // Assigning the whole vector replaces the fixture's own volumes, so every picture shows the
    // same three tiles. The stick has 5 of 64 GB free (about 92 % used), which puts it above the
    // 88 % line. The disc is the only entry with its fifth argument true, and it has 0 bytes free.
    fixture.model->mountedVolumes = std::vector<MountedVolumeInfo>{
        MountedVolumeInfo("/", "File System", false, true, false, "ext4", 500 * kNavigationPictureGB,
                          210 * kNavigationPictureGB),
        MountedVolumeInfo("/media/alice/STICK", "STICK", true, false, false, "ext4", 64 * kNavigationPictureGB,
                          5 * kNavigationPictureGB),
        MountedVolumeInfo("/media/alice/DISC", "DISC", true, true, true, "ext4", 4 * kNavigationPictureGB, 0)};
}

// The whole column, as tall as its content.
QImage navigationPictureOfSidebar(TreskSidebarView& sidebar)
{
    // Rebuilt blocks ask their parents for a new layout through posted events, as on screen.
    sidebar.show();
    // Each rebuilt block posts its layout request, and a resize can change the size hint again, so
    // one pass could leave a stale height. Three rounds of processing and resizing to the
    // content's hint make the column exactly as tall as its content.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        sidebar.resize(TreskSidebarView::kWidth, sidebar.widget()->sizeHint().height());
    }
    // One last pass handles the layout requested by the third resize, so the picture shows the
    // finished layout.
    QCoreApplication::processEvents();
    return renderWindowPart(sidebar);
}

// Both languages are drawn, but only the English picture is held against a golden and probed for
// the active row's fill.
TEST(NavigationPictures, SidebarWithAFullTrashASelectedTagAndNoWorkspaces)
{
    for (const char* language : {"en", "tr"}) {
        NavigationTestModel fixture(language);
        navigationPictureVolumes(fixture);
        TreskSidebarView sidebar(*fixture.modelSignals);
        // The Trash count is set after the view is built, so the picture shows that the sidebar
        // follows a model change rather than reading the count once.
        fixture.model->trashItemCount = 3;
        // Clicking the fourth favourite (index 3) makes it the active row whose fill is probed
        // below.
        sidebar.placeRows(TreskSidebarView::Block::favorites).at(3)->click();
        sidebar.tagChips().at(0)->click();
        // Runs the work posted by the two clicks, so navigation and tag selection are finished
        // before the picture is taken.
        fixture.settle();
        const QImage image = navigationPictureOfSidebar(sidebar);
        keepWindowPicture(image, QStringLiteral("sidebar-full-trash-") + language);
        if (std::string(language) == "en") {
            EXPECT_TRUE(matchesWindowGolden(image, QStringLiteral("sidebar-full-trash")));
            // The active favourite's fill: the accent at 0.24 over the sidebar's ground.
            const QColor sidebarGround = windowColorOver(windowTestGround(), QColor(0, 0, 0), 0.18);
            const QRect row = sidebar.placeRows(TreskSidebarView::Block::favorites).at(3)->geometry();
            // The image covers the whole sidebar, so a point given in the row's own coordinates (6
            // px in from its right end, at half its height) is mapped into the sidebar's
            // coordinates before it is probed.
            const QPoint probe = sidebar.placeRows(TreskSidebarView::Block::favorites)
                                     .at(3)
                                     ->mapTo(&sidebar, QPoint(row.width() - 6, row.height() / 2));
            EXPECT_TRUE(vexo::test::pixelNear(image, probe,
                                              windowColorOver(sidebarGround, vexo::app::TreskVisualStyle::accent(),
                                                              0.24),
                                              4));
        }
    }
}

// Here the tr picture is the golden and the en picture is only kept. Together with the previous
// test, each language is compared against a golden once.
TEST(NavigationPictures, SidebarWithAnEmptyTrashAndAWorkspace)
{
    for (const char* language : {"en", "tr"}) {
        NavigationTestModel fixture(language);
        navigationPictureVolumes(fixture);
        // The workspace is saved while the layout is quad and the layout is then changed. The
        // sidebar thus lists one workspace whose layout differs from the current one.
        fixture.model->setLayoutMode(PaneLayoutMode::quad);
        fixture.model->saveCurrentWorkspace("Review");
        fixture.model->setLayoutMode(PaneLayoutMode::dualHorizontal);
        TreskSidebarView sidebar(*fixture.modelSignals);
        // Zero items gives the empty-Trash state.
        fixture.model->trashItemCount = 0;
        fixture.settle();
        const QImage image = navigationPictureOfSidebar(sidebar);
        keepWindowPicture(image, QStringLiteral("sidebar-empty-trash-") + language);
        if (std::string(language) == "tr") {
            EXPECT_TRUE(matchesWindowGolden(image, QStringLiteral("sidebar-empty-trash-tr")));
        }
    }
}

TEST(NavigationPictures, FolderTreeRowsAtDepthsZeroThreeSevenAndNine)
{
    // Depth 0 is the root row. The others are named after their depth but are built with one less
    // (for example, "Depth 7" is created with 6).
    const int depths[] = {0, 3, 7, 9};
    constexpr int kWidth = 204;
    // Each row takes its line plus the spacing. The image is four steps tall, so the spacing under
    // the last row stays plain ground.
    constexpr int kStep = FolderTreeNodeRow::kLineHeight + FolderTreeNodeRow::kRowSpacing;
    QImage image(kWidth, kStep * 4, QImage::Format_ARGB32_Premultiplied);
    // The rows are painted straight into an image filled with the test ground; no view or model is
    // involved.
    image.fill(windowTestGround());
    QPainter painter(&image);
    for (int index = 0; index < 4; ++index) {
        // The root row is built by hand with the accent colour and level 0. Every deeper row comes
        // from child().
        FolderTreeNodeRow row = depths[index] == 0
                                    ? FolderTreeNodeRow{"alice", "/home/alice", "house.fill",
                                                        vexo::app::TreskVisualStyle::accent(), 0}
                                    : FolderTreeNodeRow::child("/home/alice/Depth " + std::to_string(depths[index]),
                                                               depths[index] - 1);
        const QRect line(0, index * kStep, kWidth, FolderTreeNodeRow::kLineHeight);
        // The flags differ per row so the golden covers their combinations: the first flag is set
        // only on the second row, and the second flag on the first two rows.
        FolderTreeNodeRow::paint(painter, line, row, index == 1, index < 2);
    }
    // The painter must end before the image is read or saved, otherwise pending painting may be
    // missing.
    painter.end();
    keepWindowPicture(image, QStringLiteral("folder-tree-depths"));
    EXPECT_TRUE(matchesWindowGolden(image, QStringLiteral("folder-tree-depths")));
}

TEST(NavigationPictures, ARevealedTreeAndAHoveringDragDrawNoHighlight)
{
    NavigationTestModel fixture;
    navigationPictureVolumes(fixture);
    // A folder ten segments below the test folder, so revealing it expands many tree levels at
    // once.
    const std::string deep = fixture.dir.makeFolder("alice/Documents/Projects/Tresk/Sources/App/Views/Nav/Tree/Leaf");
    TreskSidebarView sidebar(*fixture.modelSignals);
    // The pane navigates first; revealActiveFolder then expands the tree down to that active
    // folder.
    fixture.activePane().navigate(VirtualLocation::local(deep), true);
    sidebar.folderTree()->revealActiveFolder();
    fixture.settle();
    const QImage before = navigationPictureOfSidebar(sidebar);
    keepWindowPicture(before, QStringLiteral("sidebar-revealed-tree"));

    // A file drag hovering over a tree row and over a favourite changes no pixel.
    QMimeData files;
    // A text/uri-list holding one file URL, the shape of a file drag coming from outside the
    // window.
    files.setData(QStringLiteral("text/uri-list"), NavigationTestModel::fileURL(fixture.home + "/Desktop"));
    QListView* list = sidebar.folderTree()->list();
    // Item views take drag events on their viewport, so the event goes there, aimed at the centre
    // of the third row.
    QDragEnterEvent enterTree(sidebar.folderTree()->rowRect(2).center(), Qt::CopyAction | Qt::MoveAction, &files,
                              Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enterTree);
    // Acceptance shows the tree would take the drop. The unchanged picture below is therefore not
    // the result of a refused drag.
    EXPECT_TRUE(enterTree.isAccepted());
    QWidget* favorite = sidebar.placeRows(TreskSidebarView::Block::favorites).at(1);
    QDragEnterEvent enterFavorite(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton,
                                  Qt::NoModifier);
    // The point (10, 10) is in the favourite row's own coordinates.
    QApplication::sendEvent(favorite, &enterFavorite);
    EXPECT_TRUE(enterFavorite.isAccepted());
    const QImage hovering = navigationPictureOfSidebar(sidebar);
    keepWindowPicture(hovering, QStringLiteral("sidebar-drag-hovering"));
    // QImage equality compares every pixel, so any drawn highlight fails the test.
    EXPECT_EQ(hovering, before);
}

} // namespace
