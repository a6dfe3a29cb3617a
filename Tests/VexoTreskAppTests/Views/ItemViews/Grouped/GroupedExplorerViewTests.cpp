// The grouped list and grid over a real model: which body a view mode gives, collapsing with the selection
// kept and across languages, the grid's column widths, the check boxes and Ctrl-clicks, sizes of folders
// before and after they are measured, menus and double clicks, and groups made only when their inputs change.
#include "VexoTreskApp/Views/ItemViews/Grouped/GroupedExplorerView.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "Views/Pane/PaneTestTree.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/ItemViews/Grouped/GroupedEntryViews.h"
#include "VexoTreskApp/Views/Pane/TreskPaneView.h"

namespace {

using vexo::app::GroupedExplorerView;
using vexo::app::GroupedGridView;
using vexo::app::GroupedListView;
using vexo::app::test::PaneTestTree;

// Projects grouped by kind in pane 0, shown in the view mode asked for.
struct GroupedViewTree : PaneTestTree {
    // Opens the tree's projects folder in pane 0 and sets the view mode and the kind grouping
    // before settling, so the pane's queued work has finished and the grouped state is ready
    // before any view is built. By default it uses list mode and English.
    explicit GroupedViewTree(ViewDisplayMode mode = ViewDisplayMode::list, const char* language = "en")
        : PaneTestTree(language)
    {
        open(0, projects);
        model->pane(0).setViewMode(mode);
        model->pane(0).updateGroupBy(ExplorerGroupBy::kindCategory);
        settle();
    }
    // Searches pane 0's visible entries one by one. When the name is not shown it throws, so a
    // misspelt or hidden name fails the test at once.
    const FileEntry& entryNamed(const std::string& name) const
    {
        for (const FileEntry& entry : model->pane(0).visibleEntries()) {
            if (entry.name() == name) {
                return entry;
            }
        }
        throw std::runtime_error("no entry " + name);
    }
    // Finds the entry's id by name, then checks it against the pane's set of selected ids. A name
    // that is not shown throws through entryNamed.
    bool isSelected(const std::string& name) const
    {
        return model->pane(0).selectedIDs().contains(entryNamed(name).id());
    }
};

// A GroupedExplorerView for pane 0 of the given tree, sized and on screen, with helpers that click
// its rows and group headers.
struct ShownGroupedView {
    GroupedExplorerView view;

    // The view is resized before it is shown, so its first layout already uses the requested size.
    // Processing events lets the show and layout run, so row and header rectangles are valid when
    // a test asks for them.
    explicit ShownGroupedView(GroupedViewTree& tree, QSize size = QSize(640, 480))
        : view(*tree.modelSignals, 0)
    {
        view.resize(size);
        view.show();
        QCoreApplication::processEvents();
    }
    // Clicks at the vertical centre of the entry's row. x defaults to the row's horizontal centre,
    // and tests pass their own x to hit the place of a check box. The assertion fails when the row
    // is not laid out, for example inside a collapsed group, and it then returns from this helper
    // only.
    void clickRow(GroupedViewTree& tree, const std::string& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  std::optional<int> x = std::nullopt)
    {
        GroupedListView* list = view.listView();
        const QRect row = list->rowRect(tree.entryNamed(name).id());
        ASSERT_TRUE(row.isValid()) << name;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, QPoint(x.value_or(row.center().x()), row.center().y()));
    }
    // Clicks the centre of the group's header, which the tests use to toggle that group's
    // collapsed state.
    void clickHeader(const std::string& groupID)
    {
        GroupedListView* list = view.listView();
        const QRect header = list->headerRect(groupID);
        ASSERT_TRUE(header.isValid()) << groupID;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, header.center());
    }
};

// The same check runs for each of the three view modes: only grid mode gives tiles, and a list
// view exists exactly when it does not.
TEST(GroupedExplorerBodies, ViewModeChoosesRowsOrTiles)
{
    struct Case {
        ViewDisplayMode mode;
        bool grid;
    };
    // The columns mode is expected to fall back to grouped rows, not tiles.
    for (const Case c : {Case{ViewDisplayMode::list, false}, Case{ViewDisplayMode::columns, false},
                         Case{ViewDisplayMode::grid, true}}) {
        GroupedViewTree tree(c.mode);
        // The pane's frame shows the grouped view for any grouping, the columns mode included.
        vexo::app::TreskPaneView paneView(*tree.modelSignals, 0);
        // dynamic_cast gives null when the pane shows some other widget, and the assertion then
        // reports the mode as a number.
        auto* grouped = dynamic_cast<GroupedExplorerView*>(paneView.presentation());
        ASSERT_NE(grouped, nullptr) << static_cast<int>(c.mode);
        EXPECT_EQ(grouped->showsGrid(), c.grid);
        EXPECT_EQ(grouped->listView() != nullptr, !c.grid);
    }
}

TEST(GroupedExplorerCollapse, KeepsTheSelectionAndSurvivesALanguageChange)
{
    GroupedViewTree tree;
    ShownGroupedView shown(tree);
    GroupedExplorerView& view = shown.view;
    // Two groups are needed so that the second one can be shown to stay expanded while the first
    // is collapsed.
    ASSERT_GE(view.groups().size(), 2u);
    // A copy of the group, so its id and title can still be compared after the view regroups.
    const FileEntryGroup folders = view.groups().front();
    // With the kind grouping the first group is the folders, and "Empty" is its first row.
    ASSERT_EQ(folders.entries.front().name(), "Empty");
    shown.clickRow(tree, "Empty");
    // Ctrl adds "sub" to the existing selection, which gives two selected entries.
    shown.clickRow(tree, "sub", Qt::ControlModifier);
    EXPECT_EQ(tree.model->pane(0).selectedIDs().size(), 2u);

    shown.clickHeader(folders.id);
    EXPECT_TRUE(view.collapseState().isCollapsed(folders.id));
    // After collapsing, the "Empty" row must not be both laid out and inside a group that shows
    // its entries.
    EXPECT_FALSE(view.listView()->rowRect(tree.entryNamed("Empty").id()).isValid()
                 && view.listView()->showsEntriesOf(view.groups()[0].id));
    // Collapsing hides the rows but must leave both of them selected in the pane.
    EXPECT_TRUE(tree.isSelected("Empty"));
    EXPECT_TRUE(tree.isSelected("sub"));
    EXPECT_EQ(tree.model->pane(0).selectedEntries().size(), 2u);

    // Switching to Turkish makes the groups again. The id stays the same while the title changes,
    // and the collapsed state is kept by that id.
    tree.model->settings.modify([](TreskSettings& settings) { settings.language = VexoLanguage::tr; });
    tree.settle();
    EXPECT_EQ(view.groups().front().id, folders.id);
    EXPECT_NE(view.groups().front().title, folders.title);
    EXPECT_TRUE(view.collapseState().isCollapsed(folders.id));
    EXPECT_FALSE(view.listView()->showsEntriesOf(view.groups()[0].id));
    EXPECT_TRUE(view.listView()->showsEntriesOf(view.groups()[1].id));

    // A second click on the same header expands the group again.
    shown.clickHeader(folders.id);
    EXPECT_FALSE(view.collapseState().isCollapsed(folders.id));
    EXPECT_TRUE(view.listView()->showsEntriesOf(view.groups()[0].id));
}

TEST(GroupedExplorerGrid, ColumnWidthsFollowTheIconSize)
{
    struct Case {
        double iconSize;
        int minimum;
        int maximum;
    };
    // Each case gives an icon size with the narrowest and widest column it allows. In all three
    // cases the widest is 24 above the narrowest, for example 86 and 110 for size 40.
    for (const Case c : {Case{40, 86, 110}, Case{80, 114, 138}, Case{132, 160, 184}}) {
        GroupedViewTree tree(ViewDisplayMode::grid);
        // The icon size is set before any view is created, and settling applies it to the model.
        tree.model->settings.modify([&c](TreskSettings& settings) { settings.gridIconSize = c.iconSize; });
        tree.settle();
        EXPECT_EQ(GroupedExplorerView::minimumColumnWidth(static_cast<int>(c.iconSize)), c.minimum);
        EXPECT_EQ(GroupedExplorerView::maximumColumnWidth(static_cast<int>(c.iconSize)), c.maximum);
        // Each width gets a fresh view over the same tree, so every layout starts from that width.
        for (int width : {200, 430, 641, 900}) {
            ShownGroupedView shown(tree, QSize(width, 400));
            GroupedGridView* grid = shown.view.gridView();
            ASSERT_NE(grid, nullptr);
            EXPECT_GE(grid->columnWidth(), c.minimum) << c.iconSize << " at " << width;
            EXPECT_LE(grid->columnWidth(), c.maximum) << c.iconSize << " at " << width;
            // As many columns as fit at the smallest width, 10 apart inside the 12-point insets.
            const int inner = grid->viewport()->width() - 24;
            // For example, with icon size 80 and a viewport 641 wide, inner is 617, and (617 + 10)
            // / (114 + 10) = 627 / 124 gives 5 columns. std::max keeps at least one column when
            // even one does not fit.
            EXPECT_EQ(grid->columnCount(), std::max(1, (inner + 10) / (c.minimum + 10))) << c.iconSize << " at " << width;
        }
    }
}

TEST(GroupedExplorerSelection, CheckboxesAndCtrlClicks)
{
    GroupedViewTree tree;
    ShownGroupedView shown(tree);
    auto& pane = tree.model->pane(0);
    // Counts the pane's selection-change notifications over the whole test.
    int told = 0;
    pane.setOnSelectionChanged([&told](const std::optional<FileEntry>&) { ++told; });
    // The x centre of the check box inside the "notes.txt" row, laid out left to right. The same x
    // is then used on other rows, since the check box stands at the same horizontal place in every
    // row.
    const int boxX = qRound(vexo::app::GroupedListRow::checkboxRect(
                                vexo::app::GroupedListRow::rowArea(
                                    shown.view.listView()->rowRect(tree.entryNamed("notes.txt").id())),
                                Qt::LeftToRight)
                                .center()
                                .x());

    // Without check boxes the place of one is part of the row: a plain click.
    shown.clickRow(tree, "notes.txt");
    // Check boxes are still off here, so this is a plain click that replaces the selection of
    // "notes.txt".
    shown.clickRow(tree, "plan.md", Qt::NoModifier, boxX);
    EXPECT_FALSE(tree.isSelected("notes.txt"));
    EXPECT_TRUE(tree.isSelected("plan.md"));

    // With check boxes on, a click at the box adds or removes that row and leaves the rest of the
    // selection alone.
    tree.model->settings.modify([](TreskSettings& settings) { settings.showItemCheckboxes = true; });
    tree.settle();
    shown.clickRow(tree, "notes.txt", Qt::NoModifier, boxX);
    EXPECT_TRUE(tree.isSelected("notes.txt"));
    EXPECT_TRUE(tree.isSelected("plan.md"));
    shown.clickRow(tree, "plan.md", Qt::NoModifier, boxX);
    EXPECT_TRUE(tree.isSelected("notes.txt"));
    EXPECT_FALSE(tree.isSelected("plan.md"));

    // Ctrl-click takes a selected row out; a plain click on a selected row selects it alone.
    shown.clickRow(tree, "sub", Qt::ControlModifier);
    EXPECT_EQ(pane.selectedIDs().size(), 2u);
    shown.clickRow(tree, "notes.txt", Qt::ControlModifier);
    EXPECT_FALSE(tree.isSelected("notes.txt"));
    EXPECT_TRUE(tree.isSelected("sub"));
    // "Empty" is added with Ctrl, then a plain click on the already selected "sub" leaves it as
    // the only selection.
    shown.clickRow(tree, "Empty", Qt::ControlModifier);
    shown.clickRow(tree, "sub");
    EXPECT_EQ(pane.selectedIDs().size(), 1u);
    EXPECT_TRUE(tree.isSelected("sub"));
    // There were eight clicks and each changed the selection: notes, plan, box on notes, box on
    // plan, Ctrl sub, Ctrl notes, Ctrl Empty, and plain sub.
    EXPECT_EQ(told, 8);
    // Clicking a row makes pane 0 the active pane.
    EXPECT_EQ(*tree.model->activePaneIndex, 0);
}

// Opaque pixels of the check mark's cyan inside `area` of the list's paint (the rows' grounds are translucent).
int cyanPixelsIn(GroupedListView& list, const QRect& area)
{
    // Grabs the viewport as it is painted now, so callers repaint first if the last change must
    // show.
    const QImage image = list.viewport()->grab().toImage();
    const QColor cyan = vexo::app::TreskVisualStyle::cyanGlow();
    int found = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A pixel counts when it is nearly opaque and its summed RGB distance from the cyan is
            // under 60. A pixel 20 off in each channel sums to 60 and is not counted. Translucent
            // row grounds fail the alpha test.
            found += pixel.alpha() > 200
                     && std::abs(pixel.red() - cyan.red()) + std::abs(pixel.green() - cyan.green())
                             + std::abs(pixel.blue() - cyan.blue())
                         < 60;
        }
    }
    return found;
}

TEST(GroupedExplorerRightToLeft, RowsAndTilesStartAtTheRightEdgeAndAnswerThere)
{
    GroupedViewTree tree;
    tree.model->settings.modify([](TreskSettings& settings) { settings.showItemCheckboxes = true; });
    tree.settle();
    ShownGroupedView shown(tree);
    // Only this view turns right to left. The application's direction stays as it is.
    shown.view.setLayoutDirection(Qt::RightToLeft);
    GroupedListView* list = shown.view.listView();
    const QRectF row = vexo::app::GroupedListRow::rowArea(list->rowRect(tree.entryNamed("notes.txt").id()));
    // leading is where the box stands in right-to-left rows. trailing is where it would stand left
    // to right, which serves as the mirrored empty place.
    const QRect leading = vexo::app::GroupedListRow::checkboxRect(row, Qt::RightToLeft).toAlignedRect();
    const QRect trailing = vexo::app::GroupedListRow::checkboxRect(row, Qt::LeftToRight).toAlignedRect();
    ASSERT_GT(leading.left(), row.center().x()) << "the box stands at the right end of the row";

    // A click on the place of the box on the left is a plain click on the row; on the right it ticks the box.
    shown.clickRow(tree, "plan.md");
    // A click at the left-hand place acts as a plain click on the row and replaces the selection.
    shown.clickRow(tree, "notes.txt", Qt::NoModifier, trailing.center().x());
    EXPECT_FALSE(tree.isSelected("plan.md"));
    // A click at the right-hand place ticks the box and keeps "notes.txt" selected.
    shown.clickRow(tree, "plan.md", Qt::NoModifier, leading.center().x());
    EXPECT_TRUE(tree.isSelected("notes.txt"));
    EXPECT_TRUE(tree.isSelected("plan.md"));
    // Forces a paint, so the grab in cyanPixelsIn shows the ticked boxes.
    list->repaint();
    EXPECT_GT(cyanPixelsIn(*list, leading), 10) << "the ticked box is painted where it answers";
    EXPECT_EQ(cyanPixelsIn(*list, trailing), 0);

    // Tiles fill each row from the right, and a click lands on the tile painted there.
    tree.model->pane(0).setViewMode(ViewDisplayMode::grid);
    tree.settle();
    QCoreApplication::processEvents();
    GroupedGridView* grid = shown.view.gridView();
    ASSERT_NE(grid, nullptr);
    const FileEntryGroup& first = shown.view.groups().front();
    ASSERT_GE(first.entries.size(), 2u);
    const QRect firstTile = grid->tileRect(first.entries[0].id());
    const QRect secondTile = grid->tileRect(first.entries[1].id());
    EXPECT_GT(firstTile.left(), secondTile.left());
    // The first tile lies in the right inset, so its right edge comes within 20 pixels of the
    // viewport's edge.
    EXPECT_GT(firstTile.right(), grid->viewport()->width() - 20);
    for (const QRect& tile : {firstTile, secondTile}) {
        // Hit-testing each tile's centre must return that tile's own entry, so painting and hit
        // areas agree when mirrored.
        const auto hit = grid->entryAt(tile.center());
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->id(), tile == firstTile ? first.entries[0].id() : first.entries[1].id());
    }
    EXPECT_FALSE(grid->entryAt(QPoint(8, firstTile.center().y())).has_value()) << "the left inset holds no tile";
}

TEST(GroupedExplorerRows, FolderSizeShowsDashesUntilMeasured)
{
    GroupedViewTree tree;
    ShownGroupedView shown(tree);
    // A folder that has not been measured shows "--", while the 1200-byte file shows its formatted
    // size.
    EXPECT_EQ(GroupedExplorerView::sizeText(tree.entryNamed("sub")), QStringLiteral("--"));
    EXPECT_EQ(GroupedExplorerView::sizeText(tree.entryNamed("notes.txt")),
              QString::fromStdString(VexoByteFormatter::format(1200)));
    // groupingCount counts how many times the view has made its groups. Measuring folder sizes
    // changes the entries, so it must rise.
    const int groupings = shown.view.groupingCount();
    tree.model->pane(0).calculateFolderSizesNow();
    tree.settle();
    EXPECT_GT(shown.view.groupingCount(), groupings);
    for (const FileEntryGroup& group : shown.view.groups()) {
        for (const FileEntry& entry : group.entries) {
            if (entry.name() == "sub") {
                // After measuring, "sub" reports 5000 bytes through the regrouped entries.
                EXPECT_EQ(GroupedExplorerView::sizeText(entry), QString::fromStdString(VexoByteFormatter::format(5000)));
            }
        }
    }
}

TEST(GroupedExplorerRows, GroupsAreMadeOnlyWhenTheirInputsChange)
{
    GroupedViewTree tree;
    ShownGroupedView shown(tree);
    const int groupings = shown.view.groupingCount();
    // Repaints and resizes alone must not make the groups again.
    for (int round = 0; round < 3; ++round) {
        shown.view.listView()->viewport()->repaint();
        shown.view.resize(600 + round * 20, 400);
        QCoreApplication::processEvents();
    }
    shown.clickRow(tree, "notes.txt");
    // A selection click does not make the groups again either.
    EXPECT_EQ(shown.view.groupingCount(), groupings);
    tree.model->pane(0).updateGroupBy(ExplorerGroupBy::sizeBucket);
    tree.settle();
    // Changing the grouping makes the groups exactly once more.
    EXPECT_EQ(shown.view.groupingCount(), groupings + 1);
}

TEST(GroupedExplorerMenus, OnlyGridTilesHaveTheItemMenu)
{
    GroupedViewTree listTree;
    ShownGroupedView list(listTree);
    // List rows give no context menu at all.
    EXPECT_EQ(list.view.listView()->contextMenuPolicy(), Qt::PreventContextMenu);

    GroupedViewTree gridTree(ViewDisplayMode::grid);
    ShownGroupedView grid(gridTree);
    GroupedGridView* tiles = grid.view.gridView();
    const QRect tile = tiles->tileRect(gridTree.entryNamed("notes.txt").id());
    ASSERT_TRUE(tile.isValid());
    // Emitting the signal directly opens the tile menu at the tile's centre without a real right
    // click.
    emit tiles->customContextMenuRequested(tile.center());
    QCoreApplication::processEvents();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->actions().isEmpty());
    // The menu is closed and events processed, so no popup remains before the empty-place check.
    menu->close();
    QCoreApplication::processEvents();
    // Between the tiles there is no entry, and no menu.
    emit tiles->customContextMenuRequested(QPoint(2, 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(GroupedExplorerGit, RowsGroupByTheirStatusInARealRepository)
{
    GroupedViewTree tree;
    // Two files are committed, then one is changed and a third is added, which gives one modified,
    // one clean and one untracked file.
    const std::string repo = tree.dir.makeFolder("alice/repo");
    tree.dir.makeFile("alice/repo/kept.txt", "one");
    tree.dir.makeFile("alice/repo/changed.txt", "one");
    const std::string git = "cd '" + repo + "' && git init -q && git -c user.name=t -c user.email=t@t add . && "
                            "git -c user.name=t -c user.email=t@t commit -qm start";
    // std::system runs the shell line, and a non-zero exit, such as when git is missing, fails the
    // test.
    ASSERT_EQ(std::system(git.c_str()), 0);
    tree.dir.makeFile("alice/repo/changed.txt", "two");
    tree.dir.makeFile("alice/repo/new.txt", "new");
    // Git badges are turned on before the repository is opened, so the status grouping has data to
    // group by.
    tree.model->settings.modify([](TreskSettings& settings) { settings.showGitBadges = true; });
    tree.open(0, repo);
    auto& pane = tree.model->pane(0);
    pane.setViewMode(ViewDisplayMode::list);
    pane.updateGroupBy(ExplorerGroupBy::gitStatus);
    tree.settle();
    ShownGroupedView shown(tree);
    // Groups in the order their first row comes in the pane's name order.
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    for (const FileEntryGroup& group : shown.view.groups()) {
        std::vector<std::string> names;
        for (const FileEntry& entry : group.entries) {
            names.push_back(entry.name());
        }
        groups.emplace_back(group.title, names);
    }
    // By name, changed.txt comes before kept.txt and kept.txt before new.txt, so the groups come
    // Modified, Clean, Untracked.
    EXPECT_EQ(groups, (std::vector<std::pair<std::string, std::vector<std::string>>>{
                          {"Modified (M)", {"changed.txt"}}, {"Clean / Committed", {"kept.txt"}},
                          {"Untracked (?)", {"new.txt"}}}));
    // The rows are in the tree under their headers.
    EXPECT_TRUE(shown.view.listView()->rowRect(pane.visibleEntries()[0].id()).isValid());
}

TEST(GroupedExplorerOpening, DoubleClicksOpenRowsAndTiles)
{
    for (ViewDisplayMode mode : {ViewDisplayMode::list, ViewDisplayMode::grid}) {
        GroupedViewTree tree(mode);
        ShownGroupedView shown(tree);
        const std::string id = tree.entryNamed("sub").id();
        QWidget* surface = mode == ViewDisplayMode::grid ? shown.view.gridView()->viewport()
                                                         : shown.view.listView()->viewport();
        const QPoint at = mode == ViewDisplayMode::grid ? shown.view.gridView()->tileRect(id).center()
                                                        : shown.view.listView()->rowRect(id).center();
        // A single click first, then a double click, as a user would do. Settling lets the
        // navigation finish.
        QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(surface, Qt::LeftButton, Qt::NoModifier, at);
        tree.settle();
        // Opening the "sub" folder from either body makes it the pane's directory.
        EXPECT_EQ(tree.model->pane(0).currentLocalDirectory(), tree.projects + "/sub") << static_cast<int>(mode);
    }
}

} // namespace
