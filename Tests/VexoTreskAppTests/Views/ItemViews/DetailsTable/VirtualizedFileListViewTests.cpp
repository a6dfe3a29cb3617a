// The details table over a real pane: mouse and check box selection into the pane, the pane's selection back
// only with a new table revision, row heights, the column menu, header sorting, shown names, row changes
// that keep the view's place, and the kind column during a search.
#include "VexoTreskApp/Views/ItemViews/DetailsTable/VirtualizedFileListView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

#include <memory>
#include <tuple>
#include <utility>

#include "Support/DetailsTableHarness.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/InteractiveTreskTableView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/PlainTextCellView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/SizeBarCellView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TableRowsAheadPreparer.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskFileTableModel.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableTextLines.h"

namespace {

using vexo::app::TreskTableColumn;
using vexo::app::VirtualizedFileListView;
using vexo::app::test::DetailsTableHarness;
using Coordinator = vexo::app::VirtualizedFileListView::Coordinator;

// Drives VirtualizedFileListView through DetailsTableHarness, which provides a studio model with
// fixture files under home/work, its pane, and views for chosen panes. Tests click, type, scroll
// and resize the table, then read the pane, the table model and the saved state. Selection travels
// two ways: the table writes the pane at once, while the pane reaches the table only when its
// table revision rises. detailsShownText and detailsHeaderTitle read what the table model gives
// Qt, so texts are checked as shown. The shared TreskTableTextLines cache and
// TableRowsAheadPreparer reveal what gets laid out ahead of a scroll.
QString detailsShownText(VirtualizedFileListView& view, int row, TreskTableColumn column)
{
    return view.tableModel()->index(row, static_cast<int>(column)).data().toString();
}

QString detailsHeaderTitle(VirtualizedFileListView& view, TreskTableColumn column)
{
    // Reads the display text of a horizontal header section, which includes any sort arrow.
    return view.tableModel()->headerData(static_cast<int>(column), Qt::Horizontal).toString();
}

TEST(DetailsTableSelection, MouseSelectionWritesThePaneAtOnceAndMakesItTheActivePane)
{
    DetailsTableHarness harness;
    // Two panes with pane 1 focused, so the click must move the active pane to 0.
    harness.model().setLayoutMode(PaneLayoutMode::dualHorizontal);
    harness.model().focusPane(1);
    VirtualizedFileListView& view = harness.addView();
    const std::int64_t revision = harness.pane().tableRevision();
    std::vector<std::optional<std::string>> inspected;

    const int notes = harness.rowNamed("notes.txt");
    DetailsTableHarness::click(view, notes);
    EXPECT_EQ(*harness.model().activePaneIndex, 0);
    EXPECT_EQ(harness.modelSelectedRows(), std::vector<int>{notes});
    ASSERT_TRUE(harness.pane().primarySelectedEntry());
    EXPECT_EQ(harness.pane().primarySelectedEntry()->name(), "notes.txt");
    // The inspector waits for the selection to rest, so keys that repeat inspect only where they stop.
    harness.studio.executor->advance(vexo::viewmodel::TreskStudioViewModel::kInspectionSettleDelay);
    ASSERT_TRUE(*harness.model().inspectedEntry) << "the pane's selection callback inspects the entry";
    EXPECT_EQ((*harness.model().inspectedEntry)->name(), "notes.txt");
    EXPECT_EQ(harness.pane().tableRevision(), revision) << "the table already shows what it wrote";

    const int photo = harness.rowNamed("photo.png");
    // A control-click in another column of a row adds that row; both sides are compared sorted by
    // row index.
    DetailsTableHarness::click(view, photo, TreskTableColumn::size, Qt::ControlModifier);
    std::vector<int> both{notes, photo};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(harness.modelSelectedRows(), both);

    // A click below the last row selects nothing.
    QTest::mouseClick(view.tableView()->viewport(), Qt::LeftButton, {},
                      QPoint(40, view.tableView()->viewport()->height() - 3));
    // The pane and the table are both cleared.
    EXPECT_TRUE(harness.pane().selectedIDs().empty());
    EXPECT_TRUE(DetailsTableHarness::selectedRows(view).empty());
}

TEST(DetailsTableSelection, ThePanesSelectionReachesTheTableOnlyWithANewRevision)
{
    DetailsTableHarness harness;
    VirtualizedFileListView& view = harness.addView();
    const int first = harness.rowNamed("notes.txt");
    DetailsTableHarness::click(view, first);

    // Written elsewhere without a revision: the highlight stays.
    harness.pane().setSelectedIDs(harness.pane().selectionOfVisibleRows({{0, 2}}));
    EXPECT_EQ(DetailsTableHarness::selectedRows(view), std::vector<int>{first});

    // Only the bump carries the pane's rows across, and the coordinator records the revision it
    // applied.
    harness.pane().bumpTableRevision();
    // The range {0, 2} selects rows 0 and 1, so its end is not included.
    EXPECT_EQ(DetailsTableHarness::selectedRows(view), (std::vector<int>{0, 1}));
    EXPECT_EQ(view.coordinator().lastRevision(), harness.pane().tableRevision());

    harness.pane().selectAll();
    // Select all reaches the table through the model alone.
    EXPECT_EQ(static_cast<int>(DetailsTableHarness::selectedRows(view).size()), view.tableModel()->rowCount());
    EXPECT_EQ(view.tableView()->selectionModel()->selection().size(), 1) << "one range, not one per row";
    EXPECT_EQ(harness.modelSelectedRows().size(), harness.pane().visibleEntries().size());
}

TEST(DetailsTableSelection, ACheckBoxAddsAndRemovesItsEntryAndTheTableFollowsTheModel)
{
    TreskPersistedState state = vexo::viewmodel::test::StudioFixture::quietState();
    state.settings.showItemCheckboxes = true;
    DetailsTableHarness harness(state);
    VirtualizedFileListView& view = harness.addView();
    // The check column shows only because the persisted setting is on.
    ASSERT_FALSE(view.tableView()->isColumnHidden(static_cast<int>(TreskTableColumn::check)));
    const int notes = harness.rowNamed("notes.txt");
    const int photo = harness.rowNamed("photo.png");
    DetailsTableHarness::click(view, notes);
    // Taken after the plain click, so each check click below is seen to raise the revision by
    // exactly one.
    const std::int64_t revision = harness.pane().tableRevision();

    DetailsTableHarness::click(view, photo, TreskTableColumn::check);
    std::vector<int> both{notes, photo};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(harness.modelSelectedRows(), both);
    EXPECT_EQ(harness.pane().tableRevision(), revision + 1);
    EXPECT_EQ(DetailsTableHarness::selectedRows(view), both) << "the table shows exactly the model's selection";
    EXPECT_TRUE(view.tableModel()->isRowChecked(photo));

    // Checking notes.txt, which is already selected, takes it out of the selection again.
    DetailsTableHarness::click(view, notes, TreskTableColumn::check);
    EXPECT_EQ(harness.modelSelectedRows(), std::vector<int>{photo});
    EXPECT_EQ(DetailsTableHarness::selectedRows(view), std::vector<int>{photo});
    EXPECT_EQ(harness.pane().tableRevision(), revision + 2);
}

// The pointer moved over a widget as the window system reports it, with no button held.
void movePointerOver(QWidget* widget, QPoint at)
{
    // Sent to the window in window coordinates, as a real pointer would be, then events are
    // processed so the view sees the move before the caller goes on.
    QTest::mouseMove(widget->window()->windowHandle(), widget->mapTo(widget->window(), at));
    QApplication::processEvents();
}

// The row under a pointer resting over the list follows every scroll, from where the pointer last moved.
TEST(DetailsTableHover, TheRowUnderARestingPointerFollowsEachScroll)
{
    DetailsTableHarness harness;
    // Sixty extra files make the list long enough to scroll.
    for (int i = 0; i < 60; ++i) {
        harness.studio.dir.makeFile("home/work/many-" + std::to_string(100 + i) + ".txt", "x");
    }
    harness.pane().reload();
    harness.studio.settle();
    VirtualizedFileListView& view = harness.addView(0, QSize(760, 300));
    auto* table = view.tableView();
    QWidget* viewport = table->viewport();
    QSignalSpy entered(table, &QAbstractItemView::entered);
    // Returns -1 before any entered signal; otherwise the row from the latest one.
    const auto enteredRow = [&] { return entered.isEmpty() ? -1 : entered.last().at(0).value<QModelIndex>().row(); };

    const QPoint resting = DetailsTableHarness::cellCentre(view, 2, TreskTableColumn::name);
    movePointerOver(viewport, resting);
    // A vertical angle delta of −240 is two standard wheel steps toward the end of the list, with
    // no button or modifier held.
    QWheelEvent wheel(QPointF(resting), QPointF(viewport->mapToGlobal(resting)), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    ASSERT_GT(table->verticalScrollBar()->value(), 0);
    // The content moved under the still pointer, so it now rests on a later row.
    EXPECT_GT(table->indexAt(resting).row(), 2);
    EXPECT_EQ(enteredRow(), table->indexAt(resting).row()) << "a wheel scroll under the pointer";

    // Moved with no button held, then scrolled by the view.
    const QPoint moved = resting + QPoint(0, 3 * table->rowHeight(0));
    movePointerOver(viewport, moved);
    // As a key scrolls: the view's scroll bar moves on its own.
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->value() + 5 * table->rowHeight(0));
    EXPECT_EQ(enteredRow(), table->indexAt(moved).row()) << "a key's scroll under the pointer";
    EXPECT_NE(table->indexAt(moved).row(), table->indexAt(resting).row());

    // Over the header, away from the rows, a scroll takes up no row.
    movePointerOver(table->horizontalHeader()->viewport(), QPoint(10, 5));
    // The spy is cleared after the move, so only a signal caused by the scroll would show up.
    entered.clear();
    table->verticalScrollBar()->setValue(0);
    EXPECT_TRUE(entered.isEmpty());
}

// Once a scroll's rows are on screen, the page beyond them the way the list moved is laid out: the paint that
// then shows it lays out no text line of its own, and shows what it would have shown unprepared.
TEST(DetailsTableRows, ThePageBeyondAScrollIsLaidOutAheadAndPaintsAsItWouldUnprepared)
{
    struct Case {
        const char* what;
        int startPage;
        int fromPage;
        int toPage;
    };
    // Down scrolls from page 0 to page 1 and expects page 2 to have been prepared; up scrolls from
    // page 4 to page 3 and expects page 2 as well.
    const Case cases[] = {{"down", 0, 1, 2}, {"up", 4, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DetailsTableHarness harness;
        for (int i = 0; i < 120; ++i) {
            // Sizes differ per file (100 + 37·i bytes), so size texts vary from page to page.
            harness.studio.dir.makeFileOfSize("home/work/many-" + std::to_string(100 + i) + ".txt", 100 + 37 * i);
        }
        harness.pane().reload();
        harness.studio.settle();
        VirtualizedFileListView& view = harness.addView(0, QSize(760, 300));
        auto* table = view.tableView();
        QWidget* viewport = table->viewport();
        // The number of rows visible at once, counted from the first to the last row under the
        // viewport.
        const int page = table->rowAt(viewport->height() - 1) - table->rowAt(0) + 1;
        // Scroll bar values are treated as pixels here: page index × rows per page × row height.
        const auto scrollToPage = [&](int index) { table->verticalScrollBar()->setValue(index * page * table->rowHeight(0)); };
        // This is the process-wide cache the delegates draw through, so its size counts every line
        // laid out anywhere.
        vexo::app::TreskTableTextLines& lines = vexo::app::TreskTableTextLines::shared();
        scrollToPage(c.startPage);
        viewport->repaint();
        QApplication::processEvents();
        // The cache is cleared after the starting page has painted, so only lines from here on are
        // counted.
        lines.clear();

        scrollToPage(c.fromPage);
        viewport->repaint();
        // The preparation waits for the paint to be done.
        QApplication::processEvents();
        // This count covers the shown page's lines plus those prepared for the page beyond.
        const std::size_t laidOut = lines.size();
        ASSERT_GT(laidOut, 0u);
        scrollToPage(c.toPage);
        // Grabbing paints the prepared page; an unchanged count means that paint laid out nothing
        // of its own.
        const QImage prepared = viewport->grab().toImage();
        EXPECT_EQ(lines.size(), laidOut) << "every line of the page was laid out ahead";

        // After clearing and refreshing every row, the same page paints with no kept lines and
        // must give the same pixels.
        lines.clear();
        view.tableModel()->refreshAllRows();
        EXPECT_EQ(viewport->grab().toImage(), prepared);
        EXPECT_GT(lines.size(), 0u);
    }
}

// What is prepared once a scroll's rows are on screen: the page beyond them the way the list last moved.
TEST(DetailsTableRows, TheRowsPreparedAheadAreThePageBeyondTheShownOnesTheWayTheListMoved)
{
    DetailsTableHarness harness;
    for (int i = 0; i < 60; ++i) {
        harness.studio.dir.makeFile("home/work/many-" + std::to_string(100 + i) + ".txt", "x");
    }
    harness.pane().reload();
    harness.studio.settle();
    VirtualizedFileListView& view = harness.addView(0, QSize(760, 300));
    auto* table = view.tableView();
    // The preparer is built directly on the table with nullptr as its second argument; only
    // rowsAhead is read from it.
    vexo::app::TableRowsAheadPreparer preparer(*table, nullptr);
    const auto shown = [&] { return std::pair{table->rowAt(0), table->rowAt(table->viewport()->height() - 1)}; };

    table->verticalScrollBar()->setValue(20 * table->rowHeight(0));
    auto [first, last] = shown();
    // After scrolling down from the top, the range is the next page; if rows 20 to 30 are shown,
    // it is 31 to 41.
    EXPECT_EQ(preparer.rowsAhead(), std::pair(last + 1, last + (last - first + 1))) << "down";

    table->verticalScrollBar()->setValue(12 * table->rowHeight(0));
    std::tie(first, last) = shown();
    // Moving up to row 12 reverses the direction, giving the page before the shown rows, cut off
    // at row 0; if rows 12 to 22 are shown, it is 1 to 11.
    EXPECT_EQ(preparer.rowsAhead(), std::pair(std::max(0, first - (last - first + 1)), first - 1)) << "up";

    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    const auto [from, to] = preparer.rowsAhead();
    // At the bottom, still moving down, the range is empty, given as a start greater than its end.
    EXPECT_GT(from, to) << "nothing beyond the last row";
}

TEST(DetailsTableRows, CompactRowsChangeTheHeightWithoutAReload)
{
    DetailsTableHarness harness;
    VirtualizedFileListView& view = harness.addView();
    QSignalSpy resets(view.tableModel(), &QAbstractItemModel::modelReset);
    // Each row is one pixel taller than kRowHeight, for the gap under it.
    EXPECT_EQ(view.tableView()->rowHeight(0), VirtualizedFileListView::kRowHeight + 1);

    harness.model().settings.modify([](TreskSettings& settings) { settings.compactRowDensity = true; });
    EXPECT_EQ(view.tableView()->rowHeight(0), 22) << "21 and the gap under the row";
    harness.model().settings.modify([](TreskSettings& settings) { settings.compactRowDensity = false; });
    EXPECT_EQ(view.tableView()->rowHeight(0), 26) << "25 and the gap under the row";
    // Both height changes came without a model reset.
    EXPECT_EQ(resets.count(), 0);
}

TEST(DetailsTableColumns, TheColumnMenuHidesAColumnSavesTheSettingsAndTheOtherPanesFollow)
{
    DetailsTableHarness harness;
    harness.model().setLayoutMode(PaneLayoutMode::dualHorizontal);
    VirtualizedFileListView& first = harness.addView(0);
    VirtualizedFileListView& second = harness.addView(1);
    const int size = static_cast<int>(TreskTableColumn::size);
    ASSERT_FALSE(first.tableView()->isColumnHidden(size));

    // The menu is built on demand and owned by the caller, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(first.coordinator().buildHeaderColumnMenu());
    const QList<QAction*> actions = menu->actions();
    // Six optional columns appear in this order; Name and the check column are not among them.
    ASSERT_EQ(actions.size(), 6);
    const QStringList expected{"Date modified", "Date created", "Type", "Extension", "Size", "POSIX (chmod)"};
    for (int i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i]->text(), expected[i]);
    }
    // By default Size is shown and Date created is hidden.
    EXPECT_TRUE(actions[4]->isChecked());
    EXPECT_FALSE(actions[1]->isChecked());

    // One trigger hides the column in both panes' tables at once.
    actions[4]->trigger();
    EXPECT_TRUE(first.tableView()->isColumnHidden(size));
    EXPECT_TRUE(second.tableView()->isColumnHidden(size));
    // Settling and waiting for pending writes lets readState see the saved settings.
    harness.studio.settle();
    harness.model().waitForPendingWrites();
    const auto saved = harness.studio.readState();
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->settings.columns.showSize);

    std::unique_ptr<QMenu> again(first.coordinator().buildHeaderColumnMenu());
    EXPECT_FALSE(again->actions()[4]->isChecked()) << "a new menu shows the new state";
}

TEST(DetailsTableColumns, NameGivesWayFirstAndDatesAndSizesKeepTheirWholeText)
{
    DetailsTableHarness harness;
    // Turns on the optional columns so more of them compete for the width.
    harness.model().settings.modify([](TreskSettings& settings) {
        settings.columns.showDateCreated = true;
        settings.columns.showType = true;
        settings.columns.showExtension = true;
    });
    // A file in the evening and a large one, so the widest date ("12/28/26, 10:58 PM") and size texts show.
    harness.studio.dir.makeFileOfSize("home/work/evening.bin", 999'000'000);
    harness.studio.dir.setTimes("home/work/evening.bin", 1798498680.0);
    harness.pane().reload();
    harness.studio.settle();
    VirtualizedFileListView& view = harness.addView(0, QSize(1100, 300));
    vexo::app::InteractiveTreskTableView* table = view.tableView();
    const auto width = [table](TreskTableColumn column) { return table->columnWidth(static_cast<int>(column)); };
    const std::vector<TreskTableColumn> others{TreskTableColumn::date, TreskTableColumn::created, TreskTableColumn::kind,
                                               TreskTableColumn::ext, TreskTableColumn::size, TreskTableColumn::perms};
    std::vector<int> before;
    for (TreskTableColumn column : others) {
        before.push_back(width(column));
    }
    const int nameBefore = width(TreskTableColumn::name);

    // A little narrower: Name alone gives the width up.
    view.resize(1100 - 120, 300);
    QApplication::processEvents();
    EXPECT_LT(width(TreskTableColumn::name), nameBefore);
    for (std::size_t index = 0; index < others.size(); ++index) {
        EXPECT_EQ(width(others[index]), before[index]) << static_cast<int>(others[index]);
    }

    // Far too narrow: every column at its least, the dates and sizes still whole.
    view.resize(320, 300);
    QApplication::processEvents();
    // Name stops at its minimum rather than going below it.
    EXPECT_EQ(width(TreskTableColumn::name), table->columnMinimum(static_cast<int>(TreskTableColumn::name)));
    const QFontMetrics dates(vexo::app::PlainTextCellView::fontFor(TreskTableColumn::date));
    const QFontMetrics sizes(vexo::app::SizeBarCellView::textFont());
    const int sizeInsets = vexo::app::SizeBarCellView::kLeadingInset + vexo::app::SizeBarCellView::kTrailingInset;
    bool sawEvening = false;
    for (int row = 0; row < view.tableModel()->rowCount(); ++row) {
        const vexo::app::TreskTableRow* shown = view.tableModel()->row(row);
        ASSERT_NE(shown, nullptr);
        sawEvening = sawEvening || shown->dateModified.endsWith(QStringLiteral("PM"));
        // Every shown date plus its inset on both sides fits the date column, row by row.
        EXPECT_LE(dates.horizontalAdvance(shown->dateModified) + 2 * vexo::app::PlainTextCellView::kInset,
                  width(TreskTableColumn::date))
            << shown->dateModified.toStdString();
        // The same holds for sizes, counting the bar's leading and trailing insets.
        EXPECT_LE(sizes.horizontalAdvance(shown->sizeText) + sizeInsets, width(TreskTableColumn::size))
            << shown->sizeText.toStdString();
    }
    // Guards that the widest, PM-style date was among the rows checked.
    EXPECT_TRUE(sawEvening);
}

TEST(DetailsTableHeader, SizeSortsDescendingThenAscendingAndTheInertColumnsChangeNothing)
{
    TreskPersistedState state = vexo::viewmodel::test::StudioFixture::quietState();
    state.settings.showItemCheckboxes = true;
    DetailsTableHarness harness(state);
    VirtualizedFileListView& view = harness.addView();
    // The table starts ascending by name, marked with an up arrow.
    EXPECT_EQ(detailsHeaderTitle(view, TreskTableColumn::name), QStringLiteral("Name ▲"));
    EXPECT_EQ(detailsHeaderTitle(view, TreskTableColumn::size), QStringLiteral("Size"));

    // A first click on Size sorts descending and moves the arrow off Name.
    DetailsTableHarness::clickHeader(view, TreskTableColumn::size);
    EXPECT_EQ(harness.pane().activeTab().sort.field, SortField::size);
    EXPECT_FALSE(harness.pane().activeTab().sort.ascending);
    EXPECT_EQ(detailsHeaderTitle(view, TreskTableColumn::size), QStringLiteral("Size ▼"));
    EXPECT_EQ(detailsHeaderTitle(view, TreskTableColumn::name), QStringLiteral("Name"));
    DetailsTableHarness::clickHeader(view, TreskTableColumn::size);
    EXPECT_EQ(detailsHeaderTitle(view, TreskTableColumn::size), QStringLiteral("Size ▲"));
    EXPECT_TRUE(harness.pane().activeTab().sort.ascending);

    // Clicks on POSIX and the check column must leave the sort and the revision as they were.
    const std::int64_t revision = harness.pane().tableRevision();
    for (const TreskTableColumn column : {TreskTableColumn::perms, TreskTableColumn::check}) {
        DetailsTableHarness::clickHeader(view, column);
        EXPECT_EQ(harness.pane().activeTab().sort.field, SortField::size);
        EXPECT_TRUE(harness.pane().activeTab().sort.ascending);
        EXPECT_EQ(harness.pane().tableRevision(), revision);
    }
    EXPECT_EQ(detailsHeaderTitle(view, TreskTableColumn::perms), QStringLiteral("POSIX"));
    EXPECT_EQ(detailsHeaderTitle(view, TreskTableColumn::check), QString());

    // Titles follow the language at once and keep the arrow.
    harness.model().settings.modify([](TreskSettings& settings) { settings.language = VexoLanguage::tr; });
    EXPECT_EQ(detailsHeaderTitle(view, TreskTableColumn::size), QStringLiteral("Boyut ▲"));
    EXPECT_EQ(detailsHeaderTitle(view, TreskTableColumn::date), QStringLiteral("Değiştirme tarihi"));
}

TEST(DetailsTableRows, NamesDropTheLastExtensionOnlyForFilesAndMarkLinks)
{
    TreskPersistedState state = vexo::viewmodel::test::StudioFixture::quietState();
    state.settings.showFileExtensions = false;
    DetailsTableHarness harness(state);
    harness.studio.dir.makeSymlink("home/work/latest", "notes.txt");
    harness.pane().reload();
    harness.studio.settle();
    VirtualizedFileListView& view = harness.addView();
    struct Case {
        const char* entry;
        const char* shown;
    };
    // Only a file's last extension is dropped; folders keep dotted names, names without an
    // extension stay as they are, and a link gets an arrow after its name.
    for (const Case& test : {Case{"archive.tar.gz", "archive.tar"}, Case{"photos.2024", "photos.2024"},
                             Case{"Makefile", "Makefile"}, Case{"latest", "latest ↗"}, Case{"notes.txt", "notes"}}) {
        const int row = harness.rowNamed(test.entry);
        ASSERT_GE(row, 0) << test.entry;
        EXPECT_EQ(detailsShownText(view, row, TreskTableColumn::name), QString::fromUtf8(test.shown)) << test.entry;
    }
    const int folder = harness.rowNamed("src");
    // A folder with no measured size shows "--" and an empty extension cell, while a file with no
    // extension shows a dash.
    EXPECT_EQ(detailsShownText(view, folder, TreskTableColumn::size), QStringLiteral("--"));
    EXPECT_EQ(detailsShownText(view, folder, TreskTableColumn::ext), QString());
    EXPECT_EQ(detailsShownText(view, harness.rowNamed("Makefile"), TreskTableColumn::ext), QStringLiteral("—"));
    EXPECT_EQ(detailsShownText(view, harness.rowNamed("notes.txt"), TreskTableColumn::ext), QStringLiteral(".txt"));
    EXPECT_EQ(detailsShownText(view, harness.rowNamed("notes.txt"), TreskTableColumn::perms), QStringLiteral("644"));
    EXPECT_EQ(detailsShownText(view, harness.rowNamed("empty.log"), TreskTableColumn::size), QStringLiteral("0 B"));
    // The time is joined to AM by a narrow no-break space, U+202F.
    EXPECT_EQ(detailsShownText(view, harness.rowNamed("notes.txt"), TreskTableColumn::date),
              QString::fromUtf8("3/14/26, 10:30\u202fAM"));

    // Turning extensions on shows them at once.
    harness.model().settings.modify([](TreskSettings& settings) { settings.showFileExtensions = true; });
    // Names are rebuilt from the new setting without reloading the pane.
    EXPECT_EQ(detailsShownText(view, harness.rowNamed("archive.tar.gz"), TreskTableColumn::name), QStringLiteral("archive.tar.gz"));
}

TEST(DetailsTableRows, MeasuredFolderSizesRedrawTheirRowsWithoutResettingTheView)
{
    DetailsTableHarness harness;
    harness.studio.dir.makeFileOfSize("home/work/src/main.cpp", 9'000);
    harness.pane().reload();
    harness.studio.settle();
    VirtualizedFileListView& view = harness.addView();
    const int notes = harness.rowNamed("notes.txt");
    DetailsTableHarness::click(view, notes);
    QSignalSpy resets(view.tableModel(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(view.tableModel(), &QAbstractItemModel::dataChanged);

    // Folder sizes arrive through dataChanged, not a reset, so the current row stays on notes.txt.
    harness.pane().calculateFolderSizesNow();
    harness.studio.settle();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GT(changed.count(), 0);
    EXPECT_EQ(view.tableView()->currentIndex().row(), notes);
    // src holds a single 9,000-byte file, shown as 9.0 KB.
    EXPECT_EQ(detailsShownText(view, harness.rowNamed("src"), TreskTableColumn::size), QStringLiteral("9.0 KB"));
    // The largest visible size stays 240,000, so the folder's new 9,000 bytes do not change it.
    EXPECT_EQ(view.tableModel()->maxVisibleEntryBytes(), 240'000);
}

TEST(DetailsTableRows, ResortingKeepsTheCurrentRowOnItsEntry)
{
    DetailsTableHarness harness;
    VirtualizedFileListView& view = harness.addView();
    // Sorting by size moves photo.png, yet the current row and the selection follow the entry to
    // its new row.
    DetailsTableHarness::click(view, harness.rowNamed("photo.png"));
    DetailsTableHarness::clickHeader(view, TreskTableColumn::size);
    EXPECT_EQ(view.tableView()->currentIndex().row(), harness.rowNamed("photo.png"));
    EXPECT_EQ(DetailsTableHarness::selectedRows(view), std::vector<int>{harness.rowNamed("photo.png")});
}

TEST(DetailsTableSearch, TheKindColumnShowsEachResultsFolderWhileSearchResultsAreShown)
{
    DetailsTableHarness harness;
    harness.studio.dir.makeFile("home/work/a/b/needle.txt", "x");
    harness.studio.dir.makeFile("home/work/needle-top.txt", "x");
    harness.pane().reload();
    harness.studio.settle();
    VirtualizedFileListView& view = harness.addView();
    EXPECT_EQ(detailsHeaderTitle(view, TreskTableColumn::kind), QStringLiteral("Type"));

    // Subfolder search plus the filter gives recursive results once the 400 ms advance lets the
    // delayed filter run.
    harness.pane().updateSearchSubfolders(true);
    harness.pane().updateFilter("needle");
    harness.studio.executor->advance(std::chrono::milliseconds(400));
    harness.studio.settle();
    ASSERT_TRUE(harness.pane().recursiveSearchResults());
    EXPECT_EQ(detailsHeaderTitle(view, TreskTableColumn::kind), QStringLiteral("In Folder"));
    const int deep = harness.rowNamed("needle.txt");
    ASSERT_GE(deep, 0);
    // A result below the searched folder shows the path in between, a/b, with the full path as its
    // tooltip.
    EXPECT_EQ(detailsShownText(view, deep, TreskTableColumn::kind), QStringLiteral("a/b"));
    EXPECT_EQ(view.tableModel()->index(deep, static_cast<int>(TreskTableColumn::kind)).data(Qt::ToolTipRole).toString(),
              QString::fromStdString(harness.folder + "/a/b/needle.txt"));
    const int top = harness.rowNamed("needle-top.txt");
    ASSERT_GE(top, 0);
    // A result directly in the searched folder shows that folder relative to home.
    EXPECT_EQ(detailsShownText(view, top, TreskTableColumn::kind), QStringLiteral("~/work"));

    // Clearing the filter ends the search and brings back the Type title and kind texts.
    harness.pane().updateFilter("");
    harness.studio.executor->advance(std::chrono::milliseconds(400));
    harness.studio.settle();
    EXPECT_FALSE(harness.pane().recursiveSearchResults());
    EXPECT_EQ(detailsHeaderTitle(view, TreskTableColumn::kind), QStringLiteral("Type"));
    const int notes = harness.rowNamed("notes.txt");
    EXPECT_EQ(detailsShownText(view, notes, TreskTableColumn::kind),
              QString::fromStdString(harness.pane().visibleEntries()[static_cast<std::size_t>(notes)].kindDescription()));
}

TEST(DetailsTableSearch, ResultFoldersReadRelativeToTheSearchedFolderThenHomeThenAbsolute)
{
    struct Case {
        const char* url;
        std::optional<std::string> searched;
        const char* expected;
    };
    // A folder below the searched one reads relative to it. The searched folder itself, other
    // folders under home, and every folder when none was searched read from ~. The rest are
    // absolute. /home/user2 is not under /home/u, so home is matched on whole path parts.
    const Case cases[] = {
        {"/home/u/work/a/b/x.txt", "/home/u/work", "a/b"},
        {"/home/u/work/x.txt", "/home/u/work", "~/work"},
        {"/home/u/other/x.txt", "/home/u/work", "~/other"},
        {"/srv/data/x.txt", "/home/u/work", "/srv/data"},
        {"/home/u/work/a/x.txt", std::nullopt, "~/work/a"},
        {"/home/user2/x.txt", std::nullopt, "/home/user2"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(vexo::app::searchResultFolderText(test.url, test.searched, "/home/u"), test.expected) << test.url;
    }
}

} // namespace

TEST(DetailsTableTypeSelect, MatchesTheFullNameFromTheGivenRowOnIgnoringCaseAndWrapping)
{
    DetailsTableHarness harness;
    harness.studio.dir.makeFile("home/work/Ärger.md", "");
    harness.studio.dir.makeFile("home/work/\xC5\xBFtrings.txt", ""); // a long s, which folds to "s"
    harness.pane().reload();
    harness.studio.settle();
    VirtualizedFileListView& view = harness.addView();
    // Matches run on the model directly first, then through typed keys.
    const auto& model = *view.tableModel();
    const int notes = harness.rowNamed("notes.txt");
    const int photo = harness.rowNamed("photo.png");
    const int photos = harness.rowNamed("photos.2024");
    const int umlaut = harness.rowNamed("Ärger.md");
    const int longS = harness.rowNamed("\xC5\xBFtrings.txt");
    ASSERT_GE(umlaut, 0);
    ASSERT_GE(longS, 0);

    struct Case {
        const char* typed;
        int start;
        int expected;
    };
    const Case cases[] = {
        {"notes", 0, notes},
        {"NoTeS.T", 0, notes},                   // the extension is part of the name even where it is not shown
        {"photo", photo, photo},                 // the start row itself counts
        {"photos", photo, photos},
        {"ärg", 0, umlaut},                      // typed text beyond ASCII
        {"ÄRGER", umlaut, umlaut},
        {"st", 0, longS},                        // an ASCII text can match a name that is not
        {"zz", 0, -1},
        {"notes.txt and more", 0, -1},           // longer than every name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.typeSelectRow(QString::fromUtf8(c.typed), c.start), c.expected) << c.typed;
    }
    // From any row the search wraps round to the one match.
    const int rows = model.rowCount();
    for (int start = 0; start < rows; ++start) {
        EXPECT_EQ(model.typeSelectRow(QStringLiteral("makef"), start), harness.rowNamed("Makefile")) << start;
    }

    // Typing into the table moves the current row there.
    view.tableView()->setFocus();
    QTest::keyClicks(view.tableView(), QStringLiteral("mak"));
    EXPECT_EQ(view.tableView()->currentIndex().row(), harness.rowNamed("Makefile"));
}
