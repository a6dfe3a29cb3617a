// The folder tree in the sidebar over a real model on manual lanes: its roots, the flattened rows, clicks
// on a line and on its chevron, the header's buttons, the row menu, drops and the active row.
#include "VexoTreskApp/Views/Navigation/ExplorerFolderTreeView.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/NavigationTestModel.h"
#include "VexoTreskApp/Helpers/FileDropTarget.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Navigation/ExplorerFolderTreeModel.h"
#include "VexoTreskApp/Views/Navigation/TreskSidebarSymbolButton.h"

namespace {

using vexo::app::ExplorerFolderTreeModel;
using vexo::app::ExplorerFolderTreeView;
using vexo::app::FolderTreeNodeRow;
using vexo::app::test::NavigationTestModel;
namespace Style = vexo::app::TreskVisualStyle;

// The urls of the flattened rows, in the order the list shows them.
std::vector<std::string> folderTreeTestURLs(const ExplorerFolderTreeView& tree)
{
    std::vector<std::string> urls;
    for (const FolderTreeNodeRow& row : tree.rows()) {
        urls.push_back(row.url);
    }
    return urls;
}

// Gives the first row with `url`, or -1. When a folder appears under two roots, this finds only
// its first copy.
int folderTreeTestRowOf(const ExplorerFolderTreeView& tree, const std::string& url)
{
    for (std::size_t index = 0; index < tree.rows().size(); ++index) {
        if (tree.rows()[index].url == url) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

// A left click (press and release) at `point` of the list's viewport.
void folderTreeTestClick(ExplorerFolderTreeView& tree, QPoint point)
{
    // Mouse events go to the list's viewport, and `point` is in viewport coordinates, as rowRect()
    // gives.
    QWidget* viewport = tree.list()->viewport();
    // The press has the left button both as the cause and as held. The release has it as the cause
    // with nothing held, as a real click would.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), viewport->mapToGlobal(QPointF(point)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), viewport->mapToGlobal(QPointF(point)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

// The chevron's centre for a row, from its rect and depth, in the default left-to-right layout.
QPoint folderTreeTestChevron(const ExplorerFolderTreeView& tree, int row)
{
    return FolderTreeNodeRow::chevronRect(tree.rowRect(row), tree.rows().at(static_cast<std::size_t>(row)).depth)
        .center();
}

// 20 pixels in from the right end of the line. In a left-to-right row that is on the title, well
// away from the chevron at the left.
QPoint folderTreeTestTitle(const ExplorerFolderTreeView& tree, int row)
{
    const QRect line = tree.rowRect(row);
    return {line.right() - 20, line.center().y()};
}

// The menu's item texts, with each separator shown as "—" so the layout can be compared as one
// vector.
std::vector<QString> folderTreeTestMenuTexts(QMenu& menu)
{
    std::vector<QString> texts;
    for (QAction* action : menu.actions()) {
        texts.push_back(action->isSeparator() ? QStringLiteral("—") : action->text());
    }
    return texts;
}

// The first root is the home folder, named after its last component. The volumes follow in the
// order of mountedVolumes. "/" gets the internal-drive symbol and the accent tint; the other two
// volumes get the external-drive symbol and the success tint.
TEST(ExplorerFolderTreeView, RootsAreHomeThenEachVolumeWithItsSymbol)
{
    NavigationTestModel fixture;
    fixture.model->mountedVolumes = std::vector<MountedVolumeInfo>{
        MountedVolumeInfo("/", "File System", false, true, false, "ext4", 10, 5),
        MountedVolumeInfo("/media/stick", "Stick", true, false, false, "ext4", 10, 5),
        MountedVolumeInfo("/mnt/nas", "NAS", false, false, false, "ext4", 0, 0)};
    ExplorerFolderTreeView tree(*fixture.modelSignals);
    const std::vector<FolderTreeNodeRow> roots = tree.roots();
    ASSERT_EQ(roots.size(), 4U);
    struct Expected {
        QString title;
        std::string url;
        QString symbol;
        QColor tint;
    };
    const Expected expected[] = {
        {"alice", fixture.home, "house.fill", Style::accent()},
        {"File System", "/", "internaldrive.fill", Style::accent()},
        {"Stick", "/media/stick", "externaldrive.fill", Style::success()},
        {"NAS", "/mnt/nas", "externaldrive.fill", Style::success()},
    };
    for (std::size_t index = 0; index < roots.size(); ++index) {
        EXPECT_EQ(roots[index].title, expected[index].title);
        EXPECT_EQ(roots[index].url, expected[index].url);
        EXPECT_EQ(roots[index].symbol, expected[index].symbol);
        EXPECT_EQ(roots[index].tint, expected[index].tint);
        EXPECT_EQ(roots[index].depth, 0);
    }
    EXPECT_EQ(folderTreeTestURLs(tree), (std::vector<std::string>{fixture.home, "/", "/media/stick", "/mnt/nas"}));
    // The list is sized to fit its rows: 4 rows × (line height + spacing), so it does not scroll
    // within the sidebar.
    EXPECT_EQ(tree.list()->height(), 4 * (FolderTreeNodeRow::kLineHeight + FolderTreeNodeRow::kRowSpacing));
    EXPECT_EQ(tree.revealButton()->toolTip(), "Expand tree to active folder");
    EXPECT_EQ(tree.refreshButton()->toolTip(), "Refresh folder tree");
}

TEST(ExplorerFolderTreeView, TheChevronOpensALevelAndTheLineNavigatesWithoutOpening)
{
    NavigationTestModel fixture;
    // With no volumes, home is the only root, so row 0 is home.
    fixture.model->mountedVolumes = std::vector<MountedVolumeInfo>{};
    ExplorerFolderTreeView tree(*fixture.modelSignals);
    tree.resize(204, 400);
    tree.show();
    // Music is made after the view is built. It still shows up, because home is listed only when
    // the chevron is clicked.
    const std::string music = fixture.dir.makeFolder("alice/Music");
    fixture.dir.makeFolder("alice/Music/Live");

    folderTreeTestClick(tree, folderTreeTestChevron(tree, 0));
    EXPECT_TRUE(tree.treeModel().expandedPaths().contains(fixture.home));
    // The expanded set changes at once, but no rows are added until the listing is delivered.
    EXPECT_EQ(tree.rows().size(), 1U) << "nothing below until the listing arrives";
    fixture.settle();
    // Desktop, Documents and Downloads come from the fixture's home folder. Only folders directly
    // under home appear, so Music's Live folder stays hidden until Music itself is opened.
    EXPECT_EQ(folderTreeTestURLs(tree), (std::vector<std::string>{fixture.home, fixture.home + "/Desktop",
                                                                  fixture.home + "/Documents",
                                                                  fixture.home + "/Downloads", music}));
    const FolderTreeNodeRow& child = tree.rows().back();
    EXPECT_EQ(child.title, "Music");
    EXPECT_EQ(child.symbol, "folder.fill");
    EXPECT_EQ(child.depth, 1);
    EXPECT_NEAR(child.tint.alphaF(), 0.88, 0.01);
    // Five rows now, and the list grows to match.
    EXPECT_EQ(tree.list()->height(), 5 * (FolderTreeNodeRow::kLineHeight + FolderTreeNodeRow::kRowSpacing));

    const int row = folderTreeTestRowOf(tree, music);
    // A click on the title navigates the active pane and records a recent folder, but does not
    // expand the row.
    folderTreeTestClick(tree, folderTreeTestTitle(tree, row));
    EXPECT_EQ(fixture.activePane().currentLocalDirectory(), music);
    EXPECT_EQ(fixture.model->recentFolderPaths->front(), music);
    EXPECT_FALSE(tree.treeModel().expandedPaths().contains(music)) << "a click does not open";
    EXPECT_TRUE(tree.isActive(tree.rows().at(static_cast<std::size_t>(row))));
    fixture.settle();

    // Clicking the shown folder again navigates again and makes it the newest recent folder once more.
    fixture.model->recordRecentPath(fixture.home);
    const std::size_t history = fixture.activePane().activeTab().backStack.size();
    folderTreeTestClick(tree, folderTreeTestTitle(tree, row));
    EXPECT_EQ(fixture.model->recentFolderPaths->front(), music);
    // Navigating to the folder already shown adds nothing to the back stack.
    EXPECT_EQ(fixture.activePane().activeTab().backStack.size(), history);
    EXPECT_TRUE(tree.isActive(tree.rows().at(static_cast<std::size_t>(row))));

    fixture.settle();
    // Collapsing keeps the listing: opening again shows the rows at once.
    folderTreeTestClick(tree, folderTreeTestChevron(tree, 0));
    EXPECT_EQ(tree.rows().size(), 1U);
    folderTreeTestClick(tree, folderTreeTestChevron(tree, 0));
    EXPECT_EQ(tree.rows().size(), 5U);
    // Reopening uses the cached level, so no listing is queued.
    EXPECT_EQ(fixture.lanes->pending(vexo::viewmodel::Lane::userInitiated), 0U);
}

TEST(ExplorerFolderTreeView, InARightToLeftInterfaceTheChevronStandsAndAnswersAtTheRight)
{
    NavigationTestModel fixture;
    fixture.model->mountedVolumes = std::vector<MountedVolumeInfo>{};
    ExplorerFolderTreeView tree(*fixture.modelSignals);
    tree.setLayoutDirection(Qt::RightToLeft);
    tree.resize(204, 400);
    tree.show();
    const QRect line = tree.rowRect(0);
    // In a right-to-left layout the chevron sits in the right half of the line.
    const QRect chevron = FolderTreeNodeRow::chevronRect(line, 0, Qt::RightToLeft);
    ASSERT_GT(chevron.left(), line.center().x());

    // Where the chevron stands in a left-to-right row is the title's place now: a click there navigates.
    folderTreeTestClick(tree, FolderTreeNodeRow::chevronRect(line, 0).center());
    EXPECT_FALSE(tree.treeModel().expandedPaths().contains(fixture.home));
    EXPECT_EQ(fixture.activePane().currentLocalDirectory(), fixture.home);
    folderTreeTestClick(tree, chevron.center());
    EXPECT_TRUE(tree.treeModel().expandedPaths().contains(fixture.home));
}

// The volume is the temp folder that holds alice, so home appears both as root 0 and as a depth-1
// child of Scratch.
TEST(ExplorerFolderTreeView, AFolderUnderTwoRootsOpensInBoth)
{
    NavigationTestModel fixture;
    const std::string parent = fixture.dir.path();
    fixture.model->mountedVolumes = std::vector<MountedVolumeInfo>{
        MountedVolumeInfo(parent, "Scratch", false, true, false, "ext4", 10, 5)};
    ExplorerFolderTreeView tree(*fixture.modelSignals);
    // Row 1 is the Scratch root, and expanding it lists alice under it.
    tree.toggleRow(1);
    fixture.settle();
    ASSERT_EQ(folderTreeTestRowOf(tree, fixture.home), 0);
    // The search starts at 1 to skip the home root and find the copy under Scratch.
    const int second = [&] {
        for (std::size_t index = 1; index < tree.rows().size(); ++index) {
            if (tree.rows()[index].url == fixture.home) {
                return static_cast<int>(index);
            }
        }
        return -1;
    }();
    ASSERT_GT(second, 1);
    EXPECT_EQ(tree.rows()[static_cast<std::size_t>(second)].depth, 1);
    // Expansion is kept by path, so opening home at row 0 opens its copy under Scratch too, and
    // Documents shows up twice.
    tree.toggleRow(0);
    fixture.settle();
    std::size_t shown = 0;
    for (const FolderTreeNodeRow& row : tree.rows()) {
        shown += row.url == fixture.home + "/Documents" ? 1 : 0;
    }
    EXPECT_EQ(shown, 2U);
}

TEST(ExplorerFolderTreeView, IndentStopsAtDepthSevenAndDeepFoldersAreRevealed)
{
    // The indent grows by 12 pixels per level and stops at depth 7: 4 + 12 × 3 = 40 and 4 + 12 × 7
    // = 88, and depth 9 still gets 88.
    EXPECT_EQ(FolderTreeNodeRow::indent(0), 4);
    EXPECT_EQ(FolderTreeNodeRow::indent(3), 40);
    EXPECT_EQ(FolderTreeNodeRow::indent(7), 88);
    EXPECT_EQ(FolderTreeNodeRow::indent(9), 88);
    // At depth 9 the chevron is 14 × 16, starting at x = 88 and 4 pixels below the row's top (10 +
    // 4 = 14).
    EXPECT_EQ(FolderTreeNodeRow::chevronRect(QRect(0, 10, 200, 24), 9), QRect(88, 14, 14, 16));
    // Mirrored in a 200-wide row: 200 − 88 − 14 = 98.
    EXPECT_EQ(FolderTreeNodeRow::chevronRect(QRect(0, 10, 200, 24), 9, Qt::RightToLeft), QRect(98, 14, 14, 16));

    NavigationTestModel fixture;
    fixture.model->mountedVolumes = std::vector<MountedVolumeInfo>{};
    // alice plus a to i make 10 levels, so the target sits at depth 9, beyond the indent cap.
    const std::string deep = fixture.dir.makeFolder("alice/a/b/c/d/e/f/g/h/i");
    ExplorerFolderTreeView tree(*fixture.modelSignals);
    fixture.activePane().navigate(VirtualLocation::local(deep), true);
    tree.revealButton()->click();
    // Reveal expands every level from home to the target: 10 paths.
    EXPECT_EQ(tree.treeModel().expandedPaths().size(), 10U);
    // At least one listing per expanded level.
    EXPECT_EQ(fixture.lanes->pending(vexo::viewmodel::Lane::userInitiated) >= 10U, true);
    fixture.settle();
    const int row = folderTreeTestRowOf(tree, deep);
    ASSERT_GE(row, 0);
    EXPECT_EQ(tree.rows().at(static_cast<std::size_t>(row)).depth, 9);
    EXPECT_TRUE(tree.isActive(tree.rows().at(static_cast<std::size_t>(row))));

    // With This PC shown the button changes nothing.
    fixture.activePane().navigate(VirtualLocation::thisPC(), true);
    const auto before = tree.treeModel().expandedPaths();
    // Collapsing `deep` first makes any re-expansion by reveal show up in the count, which stays
    // one below `before`.
    tree.treeModel().toggleExpand(deep, false);
    tree.revealButton()->click();
    EXPECT_EQ(tree.treeModel().expandedPaths().size(), before.size() - 1);
}

TEST(ExplorerFolderTreeView, RefreshListsTheExpandedLevelsAgainWithTheHiddenSetting)
{
    NavigationTestModel fixture;
    fixture.model->mountedVolumes = std::vector<MountedVolumeInfo>{};
    fixture.dir.makeFolder("alice/.secret");
    ExplorerFolderTreeView tree(*fixture.modelSignals);
    tree.toggleRow(0);
    fixture.settle();
    EXPECT_EQ(folderTreeTestRowOf(tree, fixture.home + "/.secret"), -1);
    // Changing the hidden-files setting does not list the tree again on its own.
    fixture.model->toggleHiddenFiles();
    fixture.settle();
    EXPECT_EQ(folderTreeTestRowOf(tree, fixture.home + "/.secret"), -1) << "kept until refreshed";
    tree.refreshButton()->click();
    // Refresh drops the cached levels, so only the home root is left until the new listings
    // arrive.
    EXPECT_EQ(tree.rows().size(), 1U);
    fixture.settle();
    EXPECT_GT(folderTreeTestRowOf(tree, fixture.home + "/.secret"), 0);
}

// Pane 1 is focused, so only its folder counts as active, even though pane 0 shows home.
TEST(ExplorerFolderTreeView, OnlyTheActivePanesFolderIsHighlighted)
{
    NavigationTestModel fixture;
    fixture.model->mountedVolumes = std::vector<MountedVolumeInfo>{};
    fixture.model->setLayoutMode(PaneLayoutMode::dualHorizontal);
    ExplorerFolderTreeView tree(*fixture.modelSignals);
    fixture.model->pane(0).navigate(VirtualLocation::local(fixture.home), true);
    fixture.model->pane(1).navigate(VirtualLocation::local(fixture.home + "/Documents"), true);
    fixture.model->focusPane(1);
    tree.toggleRow(0);
    fixture.settle();
    const auto active = [&] {
        std::vector<std::string> urls;
        for (const FolderTreeNodeRow& row : tree.rows()) {
            if (tree.isActive(row)) {
                urls.push_back(row.url);
            }
        }
        return urls;
    };
    EXPECT_EQ(active(), std::vector<std::string>{fixture.home + "/Documents"});
    fixture.model->focusPane(0);
    // Moving the focus changes the highlight with no new listing or settle.
    EXPECT_EQ(active(), std::vector<std::string>{fixture.home});
}

TEST(ExplorerFolderTreeView, TheRowMenuFollowsTheLayoutAndDropsLandInTheRowsFolder)
{
    NavigationTestModel fixture;
    fixture.model->mountedVolumes = std::vector<MountedVolumeInfo>{};
    ExplorerFolderTreeView tree(*fixture.modelSignals);
    tree.resize(204, 400);
    tree.show();
    tree.toggleRow(0);
    fixture.settle();
    const std::string documents = fixture.home + "/Documents";
    const int row = folderTreeTestRowOf(tree, documents);
    ASSERT_GT(row, 0);

    // In the single layout there is no opposite pane, so that item is left out; quad adds it as
    // the second item.
    fixture.model->setLayoutMode(PaneLayoutMode::single);
    std::unique_ptr<QMenu> single(tree.makeRowMenu(row));
    EXPECT_EQ(folderTreeTestMenuTexts(*single),
              (std::vector<QString>{"Open in New Tab", "Pin to Quick Access", "—", "Open in VexoRostel"}));
    fixture.model->setLayoutMode(PaneLayoutMode::quad);
    std::unique_ptr<QMenu> menu(tree.makeRowMenu(row));
    EXPECT_EQ(folderTreeTestMenuTexts(*menu), (std::vector<QString>{"Open in New Tab", "Open in Opposite Pane",
                                                                    "Pin to Quick Access", "—", "Open in VexoRostel"}));
    // A snapshot taken to show that opening in the opposite pane records no recent folder.
    const std::vector<std::string> recent = *fixture.model->recentFolderPaths;
    // "Open in Opposite Pane" sends Documents to pane 1.
    menu->actions().at(1)->trigger();
    EXPECT_EQ(fixture.model->pane(1).currentLocalDirectory(), documents);
    EXPECT_EQ(*fixture.model->recentFolderPaths, recent);
    // "Open in New Tab" adds a second tab to the active pane, and that tab shows Documents.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(fixture.activePane().tabs().size(), 2U);
    EXPECT_EQ(fixture.activePane().currentLocalDirectory(), documents);
    const std::size_t favorites = fixture.model->favorites->size();
    // Removing one favorite first means a successful pin brings the count back to what it was,
    // with Documents last.
    fixture.model->removeFavorite(fixture.model->favorites->at(3));
    menu->actions().at(2)->trigger();
    EXPECT_EQ(fixture.model->favorites->size(), favorites);
    EXPECT_EQ(fixture.model->favorites->back().path(), documents);

    // Dropped files move into the row's folder, or copy with Ctrl; anything else is refused.
    for (const bool ctrl : {false, true}) {
        const std::string name = ctrl ? "copied.txt" : "moved.txt";
        const std::string file = fixture.dir.makeFile("alice/Desktop/" + name, "d");
        // copyDown stands in for the held Ctrl key: off moves, on copies.
        fixture.modifiers->copyDown = ctrl;
        // The file is dropped as a URI list on the centre of the Documents row; true means the
        // drop was accepted.
        EXPECT_TRUE(NavigationTestModel::dropURIList(*tree.list()->viewport(), NavigationTestModel::fileURL(file),
                                                     tree.rowRect(row).center()));
        fixture.settle();
        EXPECT_TRUE(NavigationTestModel::exists(documents + "/" + name));
        // The source survives only when Ctrl was down.
        EXPECT_EQ(NavigationTestModel::exists(file), ctrl);
    }
    // Below the last row there is no folder to drop into.
    const std::string stray = fixture.dir.makeFile("alice/stray.txt", "s");
    // A point 50 pixels below the list's last row hits no row, so the drop is refused.
    EXPECT_FALSE(NavigationTestModel::dropURIList(*tree.list()->viewport(), NavigationTestModel::fileURL(stray),
                                                  QPoint(10, tree.list()->height() + 50)));
}

} // namespace
