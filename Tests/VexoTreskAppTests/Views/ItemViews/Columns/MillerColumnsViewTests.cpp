// The Miller columns over a real model and real folders: which columns show where, what the parent column
// lists and marks, what the preview shows after a click, the clicks that open and navigate, and the
// listings that run on the lanes with the newest request winning.
#include "VexoTreskApp/Views/ItemViews/Columns/FileMillerColumnsView.h"

#include <QLabel>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Views/Pane/PaneTestTree.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

namespace {

using vexo::app::FileMillerColumnsView;
using vexo::app::test::PaneTestTree;
using vexo::viewmodel::Lane;
using vexo::viewmodel::RowRange;

// The columns of pane 0, shown at a size where every row is laid out.
struct ShownMillerColumns {
    // The view under test, over pane 0 of the tree's model signals.
    FileMillerColumnsView view;

    // Resizes before showing, then settles the tree and runs events, so listings have answered and
    // rows are laid out before a test reads or clicks them.
    explicit ShownMillerColumns(PaneTestTree& tree)
        : view(*tree.modelSignals, 0)
    {
        view.resize(760, 420);
        view.show();
        tree.settle();
        QCoreApplication::processEvents();
    }

    // Shown text of every row, in model order.
    static std::vector<std::string> names(const QListView& list)
    {
        std::vector<std::string> shown;
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            shown.push_back(list.model()->index(row, 0).data().toString().toStdString());
        }
        return shown;
    }
    // Index of the first row with that name, or -1 when no row has it.
    static int rowNamed(const QListView& list, const std::string& name)
    {
        const std::vector<std::string> shown = names(list);
        const auto found = std::find(shown.begin(), shown.end(), name);
        return found == shown.end() ? -1 : static_cast<int>(found - shown.begin());
    }
    // The ASSERT in this void helper only returns from the helper; the calling test is marked
    // failed but keeps running. The click lands at the centre of the row's visual rectangle.
    static void click(QListView& list, const std::string& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const int row = rowNamed(list, name);
        ASSERT_GE(row, 0) << name;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualRect(list.model()->index(row, 0)).center());
    }
    static void doubleClick(QListView& list, const std::string& name)
    {
        const int row = rowNamed(list, name);
        ASSERT_GE(row, 0) << name;
        // Both clicks use the same point, so the view sees them on the same row.
        const QPoint at = list.visualRect(list.model()->index(row, 0)).center();
        // A real double click: the first click lands as a click of its own.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
};

TEST(MillerColumnsLayout, ColumnsByPlace)
{
    PaneTestTree tree;
    // Builds "pack/inner/file.txt" so the zip below has a folder to hold.
    tree.dir.makeFile("alice/Projects/pack/inner/file.txt", "x");
    const std::string archive = tree.dir / "alice/Projects/pack.zip";
    // Runs zip from inside "pack", so the archive holds "inner" at its top; a non-zero exit, for
    // instance with no zip tool, fails the test here.
    ASSERT_EQ(std::system(("cd '" + (tree.dir / "alice/Projects/pack") + "' && zip -qr '" + archive + "' inner").c_str()), 0);
    struct Case {
        const char* name;
        VirtualLocation location;
        bool withParent;
    };
    // Only the local folder below the root expects a parent column; the root, the archive, the
    // smart group and This PC do not.
    const Case cases[] = {
        {"the root", VirtualLocation::local("/"), false},
        {"a local folder", VirtualLocation::local(tree.projects), true},
        {"an archive", VirtualLocation::archive(archive, ""), false},
        {"a smart group", VirtualLocation::smartGroup(SmartGroupKind::largeFiles), false},
        {"This PC", VirtualLocation::thisPC(), false},
    };
    // Each case opens its place and builds a fresh view, so no column state carries over between
    // cases.
    for (const Case& c : cases) {
        tree.open(0, c.location);
        ShownMillerColumns shown(tree);
        EXPECT_EQ(shown.view.showsParentColumn(), c.withParent) << c.name;
        // One divider without a parent column, two with it.
        EXPECT_EQ(shown.view.dividerCount(), c.withParent ? 2 : 1) << c.name;
        EXPECT_EQ(shown.view.currentColumn()->model()->rowCount(),
                  static_cast<int>(tree.model->pane(0).visibleEntries().size()))
            << c.name;
        // Worked numbers: with a parent column 760 − 220 − 1 − 175 − 1 = 363; without one 760 −
        // 220 − 1 = 539.
        EXPECT_EQ(shown.view.currentColumn()->width(), 760 - 220 - 1 - (c.withParent ? 175 + 1 : 0)) << c.name;
    }

    // A folder inside the archive clears the preview, after a real folder had filled it.
    tree.open(0, tree.projects);
    // One view is kept across both places, so the archive click shows that a preview filled from a
    // real folder gets emptied.
    ShownMillerColumns local(tree);
    ShownMillerColumns::click(*local.view.currentColumn(), "sub");
    tree.settle();
    EXPECT_EQ(local.view.columnState().childPreviewTitle, "sub");
    tree.open(0, VirtualLocation::archive(archive, ""));
    // No settle after this click: the preview must be empty as soon as the archive folder is
    // clicked.
    ShownMillerColumns::click(*local.view.currentColumn(), "inner");
    EXPECT_EQ(local.view.columnState().childPreviewTitle, "");
    EXPECT_TRUE(local.view.columnState().childPreviewEntries.empty());
    EXPECT_TRUE(local.view.previewHintLabel()->isVisibleTo(&local.view));
    EXPECT_FALSE(local.view.previewTitleLabel()->isVisibleTo(&local.view));
}

TEST(MillerColumnsLayout, FolderUnderTheRootHasTheRootAsParent)
{
    PaneTestTree tree;
    // The first folder of the test folder's path stands directly under the root.
    const std::filesystem::path home(tree.home);
    // The first component of an absolute path is "/", so one step on gives the first named folder;
    // for a home of "/tmp/x/alice", top is "/tmp".
    auto component = home.begin();
    ++component;
    const std::string top = "/" + component->string();
    tree.open(0, top);
    ShownMillerColumns shown(tree);
    EXPECT_EQ(shown.view.parentTitleLabel()->text(), QStringLiteral("/"));
    ASSERT_GE(shown.view.highlightedParentRow(), 0);
    // The marked row's entry is the opened folder itself.
    EXPECT_EQ(shown.view.parentEntries()[static_cast<std::size_t>(shown.view.highlightedParentRow())].url(), top);
}

TEST(MillerColumnsParent, FoldersOnlyByNameWithHiddenOnesBySetting)
{
    PaneTestTree tree;
    // Names chosen to test the order: "B9" before "b10" means case is ignored and numbers compare
    // by value, and ".secret" tests the hidden setting.
    for (const char* folder : {"alice/Projects/b10", "alice/Projects/B9", "alice/Projects/a2", "alice/Projects/.secret"}) {
        tree.dir.makeFolder(folder);
    }
    // The 9000-byte file gives "b10" a size of its own, so a size sort reaching the parent column
    // would move it away from its place by name.
    tree.dir.makeFileOfSize("alice/Projects/b10/big.bin", 9000);
    tree.open(0, tree.projects + "/b10");
    // The tab's own sort does not reach the parent column.
    tree.model->pane(0).updateSort(SortField::size, false);
    tree.settle();
    ShownMillerColumns shown(tree);
    EXPECT_EQ(shown.view.parentTitleLabel()->text(), QStringLiteral("Projects"));
    // Only folders appear: files of Projects such as "notes.txt" and "plan.md" are missing, and
    // the order is by name despite the tab's size sort.
    EXPECT_EQ(ShownMillerColumns::names(*shown.view.parentColumn()),
              (std::vector<std::string>{"a2", "B9", "b10", "Empty", "sub"}));
    EXPECT_EQ(shown.view.parentEntries()[static_cast<std::size_t>(shown.view.highlightedParentRow())].name(), "b10");

    // A hidden current folder with hidden files off: listed nowhere, so marked nowhere.
    tree.open(0, tree.projects + "/.secret");
    EXPECT_EQ(shown.view.highlightedParentRow(), -1);
    EXPECT_EQ(ShownMillerColumns::rowNamed(*shown.view.parentColumn(), ".secret"), -1);

    tree.model->settings.modify([](TreskSettings& settings) { settings.showHiddenFiles = true; });
    tree.settle();
    EXPECT_EQ(ShownMillerColumns::names(*shown.view.parentColumn()),
              (std::vector<std::string>{".secret", "a2", "B9", "b10", "Empty", "sub"}));
    // With hidden files shown, ".secret" sorts first and is marked at row 0.
    EXPECT_EQ(shown.view.highlightedParentRow(), 0);
}

TEST(MillerColumnsParent, ClickingTheMarkedFolderListsItAgainWithoutHistory)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    tree.open(0, tree.projects + "/sub");
    auto& pane = tree.model->pane(0);
    // A filter on "sub" that the click on its own row in the parent column should clear.
    pane.updateFilter("needle");
    tree.finishSearch();
    ShownMillerColumns shown(tree);
    // Back-stack depth before the click, to show the relisting adds no history.
    const std::size_t history = pane.activeTab().backStack.size();
    ShownMillerColumns::click(*shown.view.parentColumn(), "sub");
    EXPECT_EQ(pane.activeTab().filterQuery, "");
    // Loading starts right at the click, before any settle.
    EXPECT_TRUE(pane.isLoading());
    tree.settle();
    EXPECT_EQ(pane.currentLocalDirectory(), tree.projects + "/sub");
    EXPECT_EQ(pane.activeTab().backStack.size(), history);
    // Unfiltered, "sub" holds its two fixture entries again.
    EXPECT_EQ(pane.visibleEntries().size(), 2u);

    // Another folder of the parent is a navigation with history.
    ShownMillerColumns::click(*shown.view.parentColumn(), "Empty");
    tree.settle();
    EXPECT_EQ(pane.currentLocalDirectory(), tree.empty);
    // Moving to a different folder of the parent pushes exactly one entry onto the back stack.
    EXPECT_EQ(pane.activeTab().backStack.size(), history + 1);
}

TEST(MillerColumnsPreview, FollowsTheTabSortButNotItsFilter)
{
    PaneTestTree tree;
    tree.dir.makeFileOfSize("alice/Projects/sub/small.txt", 10);
    tree.dir.makeFileOfSize("alice/Projects/sub/large.txt", 50000);
    tree.dir.makeFolder("alice/Projects/sub/zfolder");
    tree.open(0, tree.projects);
    auto& pane = tree.model->pane(0);
    // Size descending with folders first: the preview expects the folders "deep" and "zfolder",
    // then the files from "large.txt" (50000 bytes) down to "small.txt" (10 bytes).
    pane.updateSort(SortField::size, false); // size, descending
    pane.modifyTabs([](std::vector<vexo::viewmodel::TreskTabItem>& tabs) {
        for (auto& tab : tabs) {
            tab.sort.foldersFirst = true;
        }
    });
    // With subfolders off the filter applies to this folder only; "sub" contains "s", so it stays
    // listed for the click checked below.
    pane.updateSearchSubfolders(false);
    pane.updateFilter("s");
    tree.finishSearch();
    ShownMillerColumns shown(tree);
    ASSERT_GE(ShownMillerColumns::rowNamed(*shown.view.currentColumn(), "sub"), 0);
    ShownMillerColumns::click(*shown.view.currentColumn(), "sub");
    // The title is set at the click itself; the preview's rows arrive only after the settle.
    EXPECT_EQ(shown.view.previewTitleLabel()->text(), QStringLiteral("sub"));
    tree.settle();
    EXPECT_EQ(ShownMillerColumns::names(*shown.view.previewColumn()),
              (std::vector<std::string>{"deep", "zfolder", "large.txt", "needle-one.txt", "small.txt"}));
    EXPECT_TRUE(shown.view.previewColumn()->isVisibleTo(&shown.view));
    EXPECT_FALSE(shown.view.previewHintLabel()->isVisibleTo(&shown.view));
}

TEST(MillerColumnsPreview, EmptyFolderShowsItsTitleOverTheHintAndAFileClearsIt)
{
    // The tree is built with "tr", so the hint is checked against its Turkish text.
    PaneTestTree tree("tr");
    tree.open(0, tree.projects);
    ShownMillerColumns shown(tree);
    EXPECT_TRUE(shown.view.previewHintLabel()->isVisibleTo(&shown.view));
    EXPECT_EQ(shown.view.previewHintLabel()->text(), QStringLiteral("İçini görmek için bir klasör seçin"));
    ShownMillerColumns::click(*shown.view.currentColumn(), "Empty");
    tree.settle();
    EXPECT_TRUE(shown.view.previewTitleLabel()->isVisibleTo(&shown.view));
    EXPECT_EQ(shown.view.previewTitleLabel()->text(), QStringLiteral("Empty"));
    EXPECT_TRUE(shown.view.previewHintLabel()->isVisibleTo(&shown.view));

    // Clicking a file hides the folder title, shows the hint again and moves the pane's selection
    // to the file.
    ShownMillerColumns::click(*shown.view.currentColumn(), "notes.txt");
    EXPECT_FALSE(shown.view.previewTitleLabel()->isVisibleTo(&shown.view));
    EXPECT_TRUE(shown.view.previewHintLabel()->isVisibleTo(&shown.view));
    EXPECT_EQ(tree.model->pane(0).primarySelectedEntry()->name(), "notes.txt");
}

// Pixels of a row's painting in the left and the right third of the row, over a plain ground.
std::pair<int, int> millerInkByThird(FileMillerColumnsView& view, QListView& list, int row)
{
    // A ground colour that neither the icons nor the text are close to.
    const QColor ground(20, 40, 90);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    // Rendering without DrawWindowBackground leaves the filled ground wherever widgets paint no
    // background of their own.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The row's rectangle, moved from the list's viewport into the view's coordinates, which the
    // image uses.
    const QRect rect = list.visualRect(list.model()->index(row, 0)).translated(list.viewport()->mapTo(&view, QPoint()));
    int left = 0;
    int right = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Ink is a pixel whose summed channel difference from the ground passes 90: white
            // gives 235 + 215 + 165 = 615 and counts, (50, 60, 100) gives 30 + 20 + 10 = 60 and
            // does not.
            const bool ink = std::abs(pixel.red() - ground.red()) + std::abs(pixel.green() - ground.green())
                                 + std::abs(pixel.blue() - ground.blue())
                             > 90;
            // For a row 300 pixels wide starting at x = 0, the left count takes x < 100 and the
            // right count takes x > 199; the middle third is never counted.
            left += ink && x < rect.left() + rect.width() / 3;
            right += ink && x > rect.right() - rect.width() / 3;
        }
    }
    return {left, right};
}

TEST(MillerColumnsLayout, RowsStartAtTheLeadingEdge)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    ShownMillerColumns shown(tree);
    QListView* current = shown.view.currentColumn();
    const int notes = ShownMillerColumns::rowNamed(*current, "notes.txt");
    ASSERT_GE(notes, 0);
    // A short name: the icon and the name fill the leading third, nothing stands in the trailing one.
    const auto [leftToRightLeft, leftToRightRight] = millerInkByThird(shown.view, *current, notes);
    EXPECT_GT(leftToRightLeft, 20);
    EXPECT_EQ(leftToRightRight, 0);
    // In right-to-left layout the row is mirrored, so the ink should move wholly into the right
    // third.
    shown.view.setLayoutDirection(Qt::RightToLeft);
    QCoreApplication::processEvents();
    const auto [rightToLeftLeft, rightToLeftRight] = millerInkByThird(shown.view, *current, notes);
    EXPECT_EQ(rightToLeftLeft, 0);
    EXPECT_GT(rightToLeftRight, 20);
}

TEST(MillerColumnsLayout, ANarrowPaneCutsTheTrailingColumnOffInsteadOfLayingColumnsOverEachOther)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    ShownMillerColumns shown(tree);
    FileMillerColumnsView& view = shown.view;
    // Places a widget by its top-left corner mapped into the view, keeping its own size.
    const auto placed = [&view](QWidget* column) { return QRect(column->mapTo(&view, QPoint()), column->size()); };
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        view.setLayoutDirection(direction);
        // At 430 pixels the three columns cannot all fit, so the current column drops to its
        // minimum width and the preview is pushed past the edge.
        view.resize(430, 420);
        QCoreApplication::processEvents();
        // The parent and preview are measured through their parent widgets, the containers holding
        // the list and the hint label.
        const QRect parent = placed(view.parentColumn()->parentWidget());
        const QRect current = placed(view.currentColumn());
        const QRect preview = placed(view.previewHintLabel()->parentWidget());
        EXPECT_EQ(current.width(), FileMillerColumnsView::kCurrentMinimumWidth) << direction;
        EXPECT_FALSE(current.intersects(parent)) << direction;
        EXPECT_FALSE(current.intersects(preview)) << direction;
        if (direction == Qt::LeftToRight) {
            EXPECT_EQ(parent.left(), 0);
            EXPECT_GT(preview.right(), view.width()) << "the preview goes on past the trailing edge";
        } else {
            // Mirrored: the parent column keeps to the right edge, and the preview runs off to the
            // left, past x = 0.
            EXPECT_EQ(parent.right(), view.width() - 1);
            EXPECT_LT(preview.left(), 0) << "the preview goes on past the trailing edge";
        }
    }
    // Wide enough again: the current column takes the room left.
    view.setLayoutDirection(Qt::LeftToRight);
    view.resize(900, 420);
    QCoreApplication::processEvents();
    // Worked width: 900 − 175 − 1 − 1 − 220 = 503.
    EXPECT_EQ(view.currentColumn()->width(), 900 - 175 - 1 - 1 - 220);
}

TEST(MillerColumnsClicks, DoubleClicksOpenAndThePreviewStays)
{
    PaneTestTree tree;
    tree.dir.makeFile("alice/Projects/sub/box/inner.txt", "inner");
    const std::string archive = tree.dir / "alice/Projects/sub/box.zip";
    ASSERT_EQ(std::system(("cd '" + (tree.dir / "alice/Projects/sub/box") + "' && zip -qr '" + archive + "' inner.txt").c_str()), 0);
    // Only "box.zip" remains in "sub", so double-clicking it can only open the archive.
    std::filesystem::remove_all(tree.dir / "alice/Projects/sub/box");
    tree.open(0, tree.projects);
    auto& pane = tree.model->pane(0);
    ShownMillerColumns shown(tree);
    ShownMillerColumns::doubleClick(*shown.view.currentColumn(), "sub");
    tree.settle();
    EXPECT_EQ(pane.currentLocalDirectory(), tree.projects + "/sub");
    // The double click's first click previewed the folder; the preview stays after the pane moved.
    EXPECT_EQ(shown.view.columnState().childPreviewTitle, "sub");
    EXPECT_EQ(ShownMillerColumns::names(*shown.view.previewColumn()),
              (std::vector<std::string>{"deep", "box.zip", "needle-one.txt"}));

    // From the preview: a folder two levels below the old place, and an archive opened as openEntry does.
    ShownMillerColumns::doubleClick(*shown.view.previewColumn(), "deep");
    tree.settle();
    EXPECT_EQ(pane.currentLocalDirectory(), tree.projects + "/sub/deep");
    // An archive in the preview opens at its root, with an empty path inside it.
    ShownMillerColumns::doubleClick(*shown.view.previewColumn(), "box.zip");
    tree.settle();
    EXPECT_EQ(pane.currentLocation(), VirtualLocation::archive(archive, ""));
    // Preview rows are never selected or focused by a click.
    EXPECT_EQ(shown.view.columnState().childPreviewTitle, "sub");
}

TEST(MillerColumnsClicks, ModifiedClicksSelectOnlyTheirRow)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    auto& pane = tree.model->pane(0);
    // Focus moves to pane 1 first, so the check that a click makes pane 0 active again proves
    // something.
    tree.model->focusPane(1);
    std::optional<FileEntry> told;
    int calls = 0;
    pane.setOnSelectionChanged([&](const std::optional<FileEntry>& entry) {
        told = entry;
        ++calls;
    });
    ShownMillerColumns shown(tree);
    for (Qt::KeyboardModifiers modifiers : {Qt::ControlModifier, Qt::ShiftModifier}) {
        // One range from row 0 to the row count selects every visible row before each modified
        // click.
        pane.selectVisibleRows({RowRange{0, pane.visibleEntries().size()}});
        ShownMillerColumns::click(*shown.view.currentColumn(), "plan.md", modifiers);
        EXPECT_EQ(pane.selectedIDs().size(), 1u);
        EXPECT_EQ(pane.primarySelectedEntry()->name(), "plan.md");
        ASSERT_TRUE(told.has_value());
        EXPECT_EQ(told->name(), "plan.md");
        EXPECT_EQ(*tree.model->activePaneIndex, 0);
    }
    // Both rounds, one for Control and one for Shift, must have told the selection callback at
    // least once.
    EXPECT_GE(calls, 2);
}

TEST(MillerColumnsLanes, NewestListingWinsWhateverOrderTheyFinish)
{
    PaneTestTree tree;
    tree.dir.makeFolder("alice/Downloads/inside");
    tree.open(0, tree.projects);
    ShownMillerColumns shown(tree);
    // At "Projects" the parent column lists the home folders.
    ASSERT_EQ(ShownMillerColumns::names(*shown.view.parentColumn()),
              (std::vector<std::string>{"Desktop", "Documents", "Downloads", "Projects"}));
    auto& pane = tree.model->pane(0);

    // Two places one after the other; nothing has run yet.
    pane.navigate(VirtualLocation::local(tree.projects + "/sub"), true);
    pane.navigate(VirtualLocation::local(tree.home + "/Downloads/inside"), true);
    // The marked row follows the place at once, before any listing answered.
    EXPECT_EQ(shown.view.highlightedParentRow(), -1);
    // At least two jobs for the two navigations are waiting on the lane; none has run.
    const std::size_t pending = tree.lanes->pending(Lane::userInitiated);
    ASSERT_GE(pending, 2u);
    // The newest jobs first: the older parent listing finishes last and must not win.
    for (std::size_t i = pending; i-- > 0;) {
        tree.lanes->runJob(Lane::userInitiated, i);
        // Running the executor after each job delivers that job's answer before the next job runs,
        // so answers arrive in the reverse of request order.
        tree.executor->runUntilIdle();
    }
    tree.settle();
    // The parent of "Downloads/inside" won, though the older listing for "Projects" answered last.
    EXPECT_EQ(shown.view.parentTitleLabel()->text(), QStringLiteral("Downloads"));
    EXPECT_EQ(ShownMillerColumns::names(*shown.view.parentColumn()), (std::vector<std::string>{"inside"}));
    EXPECT_EQ(shown.view.highlightedParentRow(), 0);

    // Two clicks, the older preview answering last.
    tree.open(0, tree.projects);
    // Two clicks with no settle in between, so both preview listings are queued together.
    ShownMillerColumns::click(*shown.view.currentColumn(), "sub");
    ShownMillerColumns::click(*shown.view.currentColumn(), "Empty");
    // Newest first again: the preview of "sub" answers after that of "Empty".
    for (std::size_t i = tree.lanes->pending(Lane::userInitiated); i-- > 0;) {
        tree.lanes->runJob(Lane::userInitiated, i);
        tree.executor->runUntilIdle();
    }
    // The newer click on "Empty" wins, and its empty listing stays empty after the older "sub"
    // listing answers.
    EXPECT_EQ(shown.view.columnState().childPreviewTitle, "Empty");
    EXPECT_TRUE(shown.view.columnState().childPreviewEntries.empty());
}

} // namespace

