// The icon grid on a real model: the columns it lays against the keyboard's count, clicks with Shift and
// Ctrl and the anchor, the checkbox on hover, the background's drops and menu, and pictures of its tiles.
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QMimeData>
#include <QUrl>

#include <filesystem>

#include <gtest/gtest.h>

#include "Views/ItemViews/IconGrid/IconGridHarness.h"
#include "Support/SettledPicture.h"
#include "Support/WindowTestSupport.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Helpers/FileDropTarget.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/Views/ItemViews/IconGrid/FileIconGridTileDelegate.h"
#include "VexoTreskApp/Views/ItemViews/IconGrid/IconGridItemModel.h"

namespace icon_grid_view_tests {

using vexo::app::test::IconGridHarness;

// Thirteen names. The two ending in "/" are made as folders by the harness. The grid shows them in
// the pane's sort order, not in this order.
const std::vector<std::string> kGridNames{"Docs/",     "photos/",  "Report.pdf", "report.txt", "notes.md",
                                          "alpha.txt", "beta.txt", "gamma.txt",  "delta.txt",  "epsilon.txt",
                                          "zeta.txt",  "eta.txt",  "theta.txt"};

TEST(FileIconGridView, LaysTheKeyboardColumnCountAtEveryWidth)
{
    IconGridHarness harness(kGridNames);
    vexo::app::FileIconGridView& grid = harness.show();
    for (const int width : {120, 160, 250, 330, 480, 600, 731, 905, 1200, 1633}) {
        grid.resize(width, 400);
        QApplication::processEvents();
        // Lays the items out now instead of waiting for the view's delayed layout.
        grid.listView()->doItemsLayout();
        // The laid count is capped by the thirteen entries, so at 1633 wide no more than thirteen
        // columns can be laid even when the keyboard count is higher.
        const int expected = std::min<int>(grid.keyboardColumnCount(), static_cast<int>(kGridNames.size()));
        EXPECT_EQ(grid.laidColumnCount(), expected) << "width " << width;
        // The keyboard's count is passed to the interaction model, which keyboard movement between
        // rows depends on.
        EXPECT_EQ(grid.interaction().currentColumns(), grid.keyboardColumnCount()) << "width " << width;
    }
}

// Scrolls to the end and clicks the clear area under the last row.
void clickBelowTheTiles(vexo::app::FileIconGridView& grid, bool twice = false)
{
    QListView* list = grid.listView();
    // Scrolls to the end so the clear area under the last row is on screen.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QApplication::processEvents();
    // A point 20 pixels above the viewport's bottom. The assertion makes sure no tile lies there.
    const QPoint at(list->viewport()->width() / 2, list->viewport()->height() - 20);
    ASSERT_FALSE(list->indexAt(at).isValid());
    if (twice) {
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    } else {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    // Scrolls back to the top so the tile rectangles used by later clicks are still where they
    // were.
    list->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
}

TEST(FileIconGridView, ClicksWithShiftAndCtrlFollowTheAnchor)
{
    IconGridHarness h(kGridNames);
    vexo::app::FileIconGridView& grid = h.show();
    // Pane 1 is focused first, so the click can show that it moves focus to pane 0.
    h.model->focusPane(1);
    // Shift-click with no anchor selects only the clicked tile and anchors it; the click focuses the pane.
    h.clickTile(h.indexOf("beta.txt"), Qt::ShiftModifier);
    EXPECT_EQ(*h.model->activePaneIndex, 0);
    EXPECT_EQ(h.selectedNames(), std::vector<std::string>{"beta.txt"});
    EXPECT_EQ(grid.interaction().anchorEntryID(), h.folder + "/beta.txt");
    h.clickTile(h.indexOf("eta.txt"), Qt::ShiftModifier);
    // The range follows the visible name order: alpha, beta, delta, epsilon, eta, so Shift from
    // beta to eta takes beta, delta, epsilon and eta.
    EXPECT_EQ(h.selectedNames(), (std::vector<std::string>{"beta.txt", "delta.txt", "epsilon.txt", "eta.txt"}));

    // Ctrl-clicking the anchor removes it but keeps it as the anchor; a Shift-click extends from it.
    h.clickTile(h.indexOf("beta.txt"), Qt::ControlModifier);
    // Ctrl takes beta out of the selection but keeps it as the anchor.
    EXPECT_EQ(h.selectedNames(), (std::vector<std::string>{"delta.txt", "epsilon.txt", "eta.txt"}));
    EXPECT_EQ(grid.interaction().anchorEntryID(), h.folder + "/beta.txt");
    h.clickTile(h.indexOf("alpha.txt"), Qt::ShiftModifier);
    // Shift from the beta anchor replaces the selection with the range alpha to beta.
    EXPECT_EQ(h.selectedNames(), (std::vector<std::string>{"alpha.txt", "beta.txt"}));

    // A click on the clear area under the tiles clears the selection and the anchor; Shift-Ctrl-click then
    // toggles.
    clickBelowTheTiles(grid);
    EXPECT_TRUE(h.selectedNames().empty());
    EXPECT_FALSE(grid.interaction().anchorEntryID().has_value());
    // With no anchor, Shift and Ctrl together toggle each tile and do not make a range.
    h.clickTile(h.indexOf("gamma.txt"), Qt::ShiftModifier | Qt::ControlModifier);
    h.clickTile(h.indexOf("notes.md"), Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(h.selectedNames(), (std::vector<std::string>{"gamma.txt", "notes.md"}));
    // A click never scrolls.
    EXPECT_FALSE(grid.interaction().scrollTargetID().has_value());
}

TEST(FileIconGridView, DoubleClicksOpenAndGoUp)
{
    IconGridHarness h(kGridNames);
    vexo::app::FileIconGridView& grid = h.show();
    // The folder's entry is named "Docs", without the slash that the harness uses to create
    // folders.
    QTest::mouseDClick(grid.listView()->viewport(), Qt::LeftButton, {}, grid.tileRect(h.indexOf("Docs")).center());
    h.settle();
    EXPECT_EQ(h.pane().currentLocalDirectory(), h.folder + "/Docs");
    // Returns to the grid folder so the background double click starts there.
    h.pane().navigate(VirtualLocation::local(h.folder), true);
    h.settle();
    QApplication::processEvents();
    clickBelowTheTiles(grid, true);
    h.settle();
    // The grid folder lies directly in home, so going up lands there.
    EXPECT_EQ(h.pane().currentLocalDirectory(), h.home);
}

TEST(FileIconGridView, CheckboxShowsOnAHoveredSelectedTile)
{
    IconGridHarness h(kGridNames);
    vexo::app::FileIconGridView& grid = h.show();
    const int beta = h.indexOf("beta.txt");
    const FileEntry entry = h.pane().visibleEntries()[static_cast<std::size_t>(beta)];
    const QRect tile = grid.tileRect(beta);
    // A hovered tile that is not selected shows no check box, so its rectangle is empty.
    grid.interaction().setHoveredEntryID(entry.id());
    EXPECT_TRUE(grid.tileDelegate().checkboxRect(entry, tile).isEmpty());
    h.clickTile(beta);
    // Once the tile is selected, hovering shows the box. The tile rectangle taken earlier still
    // applies, because selecting does not move tiles.
    EXPECT_FALSE(grid.tileDelegate().checkboxRect(entry, tile).isEmpty());
    // Pressing the checkbox takes the tile out of the selection.
    QTest::mouseClick(grid.listView()->viewport(), Qt::LeftButton, {},
                      grid.tileDelegate().checkboxRect(entry, tile).center());
    EXPECT_TRUE(h.selectedNames().empty());
}

TEST(FileIconGridView, BackgroundDropsNeedALocalFolder)
{
    IconGridHarness h(kGridNames);
    vexo::app::FileIconGridView& grid = h.show();
    const std::string outside = h.dir.makeFile("outside.txt", "x");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(outside))});
    // The providers describe one file that lies outside the grid folder.
    const auto providers = vexo::app::FileDropTarget::providersFor(data);

    // A smart group and a location inside an archive are not local folders, so a drop on the
    // background is refused in both.
    for (const VirtualLocation& location :
         {VirtualLocation::smartGroup(SmartGroupKind::largeFiles),
          VirtualLocation::archive(h.folder + "/none.zip", "")}) {
        h.pane().navigate(location, true);
        h.settle();
        EXPECT_FALSE(grid.dropOnBackground(providers));
    }
    h.pane().navigate(VirtualLocation::local(h.folder), true);
    h.settle();
    // In the local folder the drop is accepted, and after settling the file is present there.
    EXPECT_TRUE(grid.dropOnBackground(providers));
    h.settle();
    EXPECT_TRUE(std::filesystem::exists(h.folder + "/outside.txt"));
    const int docs = h.indexOf("Docs");
    ASSERT_GE(docs, 0);
    const std::string second = h.dir.makeFile("second.txt", "x");
    QMimeData more;
    more.setUrls({QUrl::fromLocalFile(QString::fromStdString(second))});
    // A drop on the Docs entry puts the file inside that folder and not in the shown one.
    EXPECT_TRUE(grid.dropOnFolder(h.pane().visibleEntries()[static_cast<std::size_t>(docs)],
                                  vexo::app::FileDropTarget::providersFor(more)));
    h.settle();
    EXPECT_TRUE(std::filesystem::exists(h.folder + "/Docs/second.txt"));
}

TEST(FileIconGridView, BackgroundMenuReadsAndSortsTwiceToReverse)
{
    IconGridHarness h(kGridNames);
    vexo::app::FileIconGridView& grid = h.show();
    std::unique_ptr<QMenu> menu(grid.emptySpaceContextMenu());
    QStringList titles;
    for (QAction* action : menu->actions()) {
        // Separators are recorded as "—" so the expected list shows where they stand.
        titles << (action->isSeparator() ? QStringLiteral("—") : action->text());
    }
    EXPECT_EQ(titles, (QStringList{"View", "Sort by", "Group by", "Refresh (Ctrl+R)", "—", "Paste Here (Ctrl+V)", "New",
                                   "Open Terminal Here", "Analyze Disk Space (Ctrl+Alt+U)", "—",
                                   "Properties (Alt+Return)"}));
    // The seventh action, "New", carries a submenu whose first item creates a folder.
    QMenu* creating = menu->actions()[6]->menu();
    ASSERT_NE(creating, nullptr);
    EXPECT_EQ(creating->actions()[0]->text(), "Folder (F7)");

    // A fresh menu is built for each choice, so its sort items reflect the current sort, and
    // settling applies the choice.
    const auto chooseSortBy = [&](int item) {
        std::unique_ptr<QMenu> fresh(grid.emptySpaceContextMenu());
        QMenu* sort = fresh->actions()[1]->menu();
        ASSERT_NE(sort, nullptr);
        sort->actions()[item]->trigger();
        h.settle();
    };
    chooseSortBy(3); // created
    EXPECT_EQ(h.pane().activeTab().sort.field, SortField::createdDate);
    const bool firstDirection = h.pane().activeTab().sort.ascending;
    // Choosing the field already in use flips the sort direction.
    chooseSortBy(3);
    EXPECT_EQ(h.pane().activeTab().sort.field, SortField::createdDate);
    EXPECT_EQ(h.pane().activeTab().sort.ascending, !firstDirection);
    // Name is the field shown first: once reverses it.
    chooseSortBy(0);
    chooseSortBy(0);
    EXPECT_EQ(h.pane().activeTab().sort.field, SortField::name);
    EXPECT_FALSE(h.pane().activeTab().sort.ascending);
    // zeta.txt is last of all thirteen names by name, so a plain descending order would put it
    // first. The test expects two entries ahead of it.
    EXPECT_EQ(h.pane().visibleEntries()[2].name(), "zeta.txt");
}

TEST(FileIconGridView, LongNamesAreCutInTheMiddleOnTwoLines)
{
    const QFont font = vexoSystemFont(11.5);
    const QString name = QStringLiteral("a-very-long-file-name-that-keeps-going-and-going-well-past-two-lines-end.txt");
    // 90 is the width in pixels available for each line of the name.
    const QStringList lines = vexo::app::FileIconGridTileDelegate::twoLineName(name, font, 90);
    ASSERT_EQ(lines.size(), 2);
    const QString joined = lines.join(QString());
    EXPECT_TRUE(joined.contains(QStringLiteral("…")));
    EXPECT_TRUE(joined.startsWith(QStringLiteral("a-very")));
    EXPECT_TRUE(joined.endsWith(QStringLiteral("end.txt")));
    // A name that fits is returned as a single line.
    EXPECT_EQ(vexo::app::FileIconGridTileDelegate::twoLineName(QStringLiteral("short.txt"), font, 90),
              QStringList{QStringLiteral("short.txt")});
}

TEST(FileIconGridView, AScrollBarShowsOnlyWhenTheTilesRunPastTheView)
{
    std::vector<std::string> many;
    for (int index = 0; index < 40; ++index) {
        many.push_back("file " + std::to_string(index) + ".txt");
    }
    const struct {
        const char* name;
        std::vector<std::string> names;
        bool shown;
    } cases[] = {
        // The clear area under the last row scrolls with the tiles, yet alone it is nothing to scroll to.
        {"two tiles", {"Belgeler/", "not.txt"}, false},
        {"forty tiles", many, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IconGridHarness h(c.names);
        vexo::app::FileIconGridView& grid = h.show(300, 200);
        // Rendering settles the layout, so the scroll bar's visibility is final before it is
        // checked.
        vexo::app::test::renderSettledWindowPart(grid);
        const QList<QScrollBar*> bars = grid.findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
        // Exactly one direct-child scroll bar is expected on the grid.
        ASSERT_EQ(bars.size(), 1);
        EXPECT_EQ(bars.front()->isVisibleTo(&grid), c.shown);
    }
}

TEST(FileIconGridView, PicturesEachTileState)
{
    IconGridHarness h({"plain.txt", "hovered.txt", "selected.txt", "Drop/", "cut.txt", ".hidden.txt", "tagged.txt",
                       "quarantined.txt", "a-rather-long-name-that-needs-both-lines-and-then-some-more.txt"});
    // The tag and origin attributes are written before the reload, so the listing reads them.
    h.dir.setXattr("alice/Grid/tagged.txt", "user.xdg.tags", "Red,Blue");
    h.dir.setXattr("alice/Grid/quarantined.txt", "user.xdg.origin.url", "https://example.invalid/q");
    h.model->settings.modify([](TreskSettings& s) { s.showHiddenFiles = true; });
    // Reloading applies the hidden-files setting and reads the new attributes.
    h.pane().reload();
    h.settle();
    vexo::app::FileIconGridView& grid = h.show(600, 520);
    const auto id = [&](const char* name) { return h.folder + "/" + name; };
    // Each tile shows a different state: selected, hovered, drop target and cut. All are set
    // before rendering.
    h.pane().selectOnly(id("selected.txt"));
    grid.interaction().setHoveredEntryID(id("hovered.txt"));
    grid.interaction().setDropTargetedFolderID(id("Drop"));
    h.model->clipboardState = FileClipboardState{ClipboardMode::cut, {id("cut.txt")}, vexo::Date::now()};
    const QImage image = vexo::app::test::renderSettledWindowPart(grid);
    // The picture is saved, then compared with the stored golden image of the same name.
    vexo::app::test::keepWindowPicture(image, QStringLiteral("icon-grid-tile-states"));
    EXPECT_TRUE(vexo::app::test::matchesWindowGolden(image, QStringLiteral("icon-grid-tile-states")));
}

TEST(FileIconGridView, PicturesTheTurkishFolderLine)
{
    // Both the grid and its folder line are rendered in Turkish.
    IconGridHarness h({"Belgeler/", "not.txt"}, "tr");
    vexo::app::FileIconGridView& grid = h.show(300, 200);
    const QImage image = vexo::app::test::renderSettledWindowPart(grid);
    vexo::app::test::keepWindowPicture(image, QStringLiteral("icon-grid-tr"));
    EXPECT_TRUE(vexo::app::test::matchesWindowGolden(image, QStringLiteral("icon-grid-tr")));
}

TEST(FileIconGridView, PicturesARightToLeftRunWithNamesAndSizesReadingAsThemselves)
{
    // The direction is set for the whole application before the harness exists, so the grid
    // inherits it.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    {
        IconGridHarness h({"partial.download.part", "report 2024.pdf", "Archive/"});
        vexo::app::FileIconGridView& grid = h.show(420, 200);
        EXPECT_EQ(grid.layoutDirection(), Qt::RightToLeft);
        const QImage image = vexo::app::test::renderSettledWindowPart(grid);
        vexo::app::test::keepWindowPicture(image, QStringLiteral("icon-grid-rtl"));
        EXPECT_TRUE(vexo::app::test::matchesWindowGolden(image, QStringLiteral("icon-grid-rtl")));
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace icon_grid_view_tests
