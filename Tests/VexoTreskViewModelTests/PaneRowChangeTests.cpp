// Each publication of a pane's shown rows says how they changed: applied to the rows shown before, the
// removals and insertions give exactly the rows of a full reset, and only the rows that differ are changed.
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Support/PaneFixture.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::PaneFixture;

namespace {

// Names of the shown rows, in the order they are shown.
std::vector<std::string> shownNames(const TreskPaneState& pane)
{
    std::vector<std::string> names;
    for (const FileEntry& entry : pane.visibleEntries()) {
        names.push_back(entry.name());
    }
    return names;
}

// What a list view holds after applying the change to the rows it showed.
std::vector<std::string> afterApplying(std::vector<std::string> rows, const RowChange& change,
                                       const std::vector<std::string>& shownNow)
{
    // Removed ranges index the rows shown before and are applied from the last one back, so
    // erasing a range never shifts an index still to be used. Example: before [a,b,c], removed
    // {1,1} gives [a,c]. With inserted {2,1} and now [a,c,z], the insertion copies shownNow[2]=z
    // to position 2, giving [a,c,z].
    for (auto range = change.removed.rbegin(); range != change.removed.rend(); ++range) {
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(range->first),
                   rows.begin() + static_cast<std::ptrdiff_t>(range->first + range->count));
    }
    // Inserted ranges index the rows shown now, so they have to be applied in ascending order for
    // each position to already hold its final neighbours.
    for (const RowRange& range : change.inserted) {
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(range.first),
                    shownNow.begin() + static_cast<std::ptrdiff_t>(range.first),
                    shownNow.begin() + static_cast<std::ptrdiff_t>(range.first + range.count));
    }
    return rows;
}

// Changed ranges index the rows shown now, not the rows shown before.
std::vector<std::string> changedNames(const RowChange& change, const std::vector<std::string>& shownNow)
{
    std::vector<std::string> names;
    for (const RowRange& range : change.changed) {
        for (std::size_t i = range.first; i < range.first + range.count; ++i) {
            names.push_back(shownNow[i]);
        }
    }
    return names;
}

// A change in the watched folder, delivered by the real watcher, and its refresh run to the end.
void changeAndRefresh(PaneFixture& fixture, const std::function<void()>& change)
{
    // The number of executor posts is taken before the change. waitForPostAfter waits until the
    // real watcher posts a new one, and settle then runs the refresh it starts to completion.
    const int seen = fixture.executor->posts();
    change();
    ASSERT_TRUE(fixture.executor->waitForPostAfter(seen)) << "the watcher never reported the change";
    fixture.settle();
}

void writeFile(const std::string& path, const std::string& content)
{
    // Truncating makes the file's size exactly the length of the content written.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

} // namespace

// A rename counts as one row removed and one inserted. A resize changes b.txt's size and
// date-modified columns only. A measured folder size changes only sub's size column. A new sort is
// published as a reset, and filter changes are published as removals and insertions.
TEST(PaneRowChange, EachChangeAppliedToTheRowsShownGivesTheRowsOfAFullReset)
{
    struct Case {
        const char* what;
        std::function<void(PaneFixture&, TreskPaneState&)> act;
        bool isReset;
        std::vector<std::string> changed; // names among the rows shown now
        RowColumns columns;
        std::function<void(PaneFixture&, TreskPaneState&)> before = {}; // the state the change starts from
    };
    // Makes an act or before step that sets the filter and runs the resulting work to the end.
    const auto filtered = [](const char* query) {
        return [query](PaneFixture& f, TreskPaneState& pane) {
            pane.updateFilter(query);
            f.settle();
        };
    };
    const std::vector<Case> cases = {
        {"one file added",
         [](PaneFixture& f, TreskPaneState&) { changeAndRefresh(f, [&] { f.dir.makeFile("w/c2.txt", "new"); }); },
         false, {}, 0},
        {"one file removed",
         [](PaneFixture& f, TreskPaneState&) {
             changeAndRefresh(f, [&] { std::filesystem::remove(f.dir / "w/b.txt"); });
         },
         false, {}, 0},
        {"one file renamed",
         [](PaneFixture& f, TreskPaneState&) {
             changeAndRefresh(f, [&] { std::filesystem::rename(f.dir / "w/a.txt", f.dir / "w/z.txt"); });
         },
         false, {}, 0},
        {"one file resized",
         [](PaneFixture& f, TreskPaneState&) {
             changeAndRefresh(f, [&] { writeFile(f.dir / "w/b.txt", "grown to more bytes"); });
         },
         false, {"b.txt"}, RowColumn::size | RowColumn::dateModified},
        {"a folder's size arriving",
         [](PaneFixture& f, TreskPaneState& pane) {
             pane.calculateFolderSizesNow();
             f.settle();
         },
         false, {"sub"}, static_cast<RowColumns>(RowColumn::size)},
        {"a new sort",
         [](PaneFixture&, TreskPaneState& pane) { pane.updateSort(SortField::size, false); }, true, {}, 0},
        {"a new filter: the rows it hides removed as runs", filtered("a"), false, {}, 0},
        {"a filter cleared: the rows it hid inserted where they belong", filtered(""), false, {}, 0, filtered("b")},
        {"another filter: some rows removed, others inserted", filtered("c"), false, {}, 0, filtered("b")},
    };
    // Each case starts from a fresh folder holding three files of 1, 2 and 3 bytes and a subfolder
    // with one 5-byte file.
    for (const Case& c : cases) {
        PaneFixture fixture;
        fixture.dir.makeFile("w/a.txt", "a");
        fixture.dir.makeFile("w/b.txt", "bb");
        fixture.dir.makeFile("w/c.txt", "ccc");
        fixture.dir.makeFile("w/sub/inner.bin", "inner");
        TreskPaneState& pane = fixture.open(fixture.dir / "w");
        pane.modifyTabs([](std::vector<TreskTabItem>& tabs) { tabs[0].searchSubfolders = false; });
        pane.reload();
        fixture.settle();
        if (c.before) {
            c.before(fixture, pane);
        }
        // The rows and revision are captured after any before step, so the change is measured from
        // the state that step left.
        const std::vector<std::string> before = shownNames(pane);
        const std::uint64_t revision = pane.rowsRevision();
        int notices = 0;
        // The observer counts only rows notifications, adding one for each notification whose
        // property is rows.
        const ObserverToken observing =
            pane.addObserver([&notices](PaneProperty property) { notices += property == PaneProperty::rows; });

        c.act(fixture, pane);
        const std::vector<std::string> now = shownNames(pane);
        const RowChange& change = pane.lastRowChange();
        EXPECT_GT(pane.rowsRevision(), revision) << c.what;
        EXPECT_GE(notices, 1) << c.what;
        EXPECT_EQ(change.isReset, c.isReset) << c.what;
        // A reset carries no ranges to apply, so only incremental changes are checked row by row.
        if (!change.isReset) {
            EXPECT_EQ(afterApplying(before, change, now), now) << c.what;
            // Only rows that came or went move: those shown before and after stay where they were.
            std::size_t moved = 0;
            // The rows that moved, counted as all removed plus all inserted, must equal the names
            // that are in only one of the before and now lists. Example: the rename removes a.txt
            // and inserts z.txt, which is 2 and 2. The resize moves none, which is 0 and 0.
            for (const auto* ranges : {&change.removed, &change.inserted}) {
                for (const RowRange& range : *ranges) {
                    moved += range.count;
                }
            }
            std::vector<std::string> cameOrWent;
            std::vector<std::string> sortedBefore = before;
            std::vector<std::string> sortedNow = now;
            std::sort(sortedBefore.begin(), sortedBefore.end());
            std::sort(sortedNow.begin(), sortedNow.end());
            std::set_symmetric_difference(sortedBefore.begin(), sortedBefore.end(), sortedNow.begin(), sortedNow.end(),
                                          std::back_inserter(cameOrWent));
            EXPECT_EQ(moved, cameOrWent.size()) << c.what;
            EXPECT_EQ(changedNames(change, now), c.changed) << c.what;
            EXPECT_EQ(change.changedColumns, c.columns) << c.what;
        }
        // Each case stops the pane's watcher before its fixture goes out of scope.
        pane.watcher().stop();
    }
}

TEST(PaneRowChange, AGitBadgeThatChangesRedrawsOnlyItsRow)
{
    // The test is skipped rather than failed when no git command can run.
    if (std::system("git --version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "git is not installed";
    }
    PaneFixture fixture;
    fixture.dir.makeFile("repo/a.txt", "a");
    fixture.dir.makeFile("repo/b.txt", "b");
    const std::string repo = fixture.dir / "repo";
    // The identity is passed with -c so the commit succeeds without any user configuration, and
    // the repository path is single-quoted.
    const std::string git = "git -C '" + repo + "' -c user.name=t -c user.email=t@t ";
    // A committed, clean repository means that the later edit to b.txt is the only change in Git
    // status.
    ASSERT_EQ(std::system((git + "init -q && " + git + "add -A && " + git + "commit -qm first").c_str()), 0);
    fixture.settings.showGitBadges = true;
    TreskPaneState& pane = fixture.open(repo);
    pane.reload();
    fixture.settle();
    const std::vector<std::string> before = shownNames(pane);

    // The watcher's refresh redraws the changed file; the Git status that follows it re-badges it alone.
    changeAndRefresh(fixture, [&] { writeFile(repo + "/b.txt", "b, edited"); });
    // The last publication is the Git status one that followed the watcher's refresh. It touches
    // only b.txt and only its Git column.
    const RowChange& change = pane.lastRowChange();
    ASSERT_FALSE(change.isReset);
    EXPECT_EQ(afterApplying(before, change, shownNames(pane)), shownNames(pane));
    EXPECT_EQ(changedNames(change, shownNames(pane)), std::vector<std::string>{"b.txt"});
    EXPECT_EQ(change.changedColumns, static_cast<RowColumns>(RowColumn::gitStatus));
    pane.watcher().stop();
}

TEST(PaneRowChange, SelectionHasItsOwnRevisionAndSelectingRangesWorksLikeSelectOnly)
{
    PaneFixture fixture;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        fixture.dir.makeFile(std::string("w/") + name, name);
    }
    TreskPaneState& pane = fixture.open(fixture.dir / "w");
    pane.reload();
    fixture.settle();
    std::vector<std::optional<std::string>> told;
    pane.setOnSelectionChanged([&told](const std::optional<FileEntry>& entry) {
        told.push_back(entry ? std::optional(entry->name()) : std::nullopt);
    });
    const std::uint64_t rows = pane.rowsRevision();
    const std::uint64_t selection = pane.selectionRevision();

    // Ranges are first and count over the shown rows [a,b,c,d,e]. {0,2} gives a and b, {3,1} gives
    // d, and {4,99} is cut to e. The callback fires once, naming the first selected row.
    pane.selectVisibleRows({{0, 2}, {3, 1}, {4, 99}});
    std::vector<std::string> selected;
    for (const FileEntry& entry : pane.selectedEntries()) {
        selected.push_back(entry.name());
    }
    EXPECT_EQ(selected, (std::vector<std::string>{"a", "b", "d", "e"}));
    EXPECT_EQ(told, std::vector<std::optional<std::string>>{"a"});
    EXPECT_GT(pane.selectionRevision(), selection);
    EXPECT_EQ(pane.rowsRevision(), rows) << "selecting leaves the rows alone";
    // A range wholly past the last row selects nothing and still replaces the earlier selection,
    // leaving it empty.
    pane.selectVisibleRows({{7, 3}});
    EXPECT_TRUE(pane.selectedEntries().empty());
    pane.watcher().stop();
}

TEST(PaneRowChange, AViewWritesTheSelectionItShowsWithoutANewTableRevisionAndReadsItBackAsRanges)
{
    PaneFixture fixture;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
        fixture.dir.makeFile(std::string("w/") + name, name);
    }
    TreskPaneState& pane = fixture.open(fixture.dir / "w");
    pane.reload();
    fixture.settle();
    std::vector<std::optional<std::string>> told;
    pane.setOnSelectionChanged([&told](const std::optional<FileEntry>& entry) {
        told.push_back(entry ? std::optional(entry->name()) : std::nullopt);
    });
    const std::int64_t revision = pane.tableRevision();
    const std::uint64_t selection = pane.selectionRevision();

    // Over rows [a..f], {1,2} gives b and c, {4,1} gives e, and {9,2} lies past the end, which
    // makes three ids. Building the set does not change the selection.
    TreskPaneState::IDSet ids = pane.selectionOfVisibleRows({{1, 2}, {4, 1}, {9, 2}});
    EXPECT_EQ(ids.size(), 3u) << "rows beyond the shown ones are left out";
    EXPECT_TRUE(pane.selectedIDs().empty()) << "making the set selects nothing yet";
    // Writing the set bumps the selection revision and calls the callback with b, the first
    // selected row, but leaves the table revision alone.
    pane.setSelectedIDs(std::move(ids));
    EXPECT_EQ(pane.tableRevision(), revision) << "the view that wrote it shows it already";
    EXPECT_GT(pane.selectionRevision(), selection);
    EXPECT_EQ(told, std::vector<std::optional<std::string>>{"b"});
    EXPECT_EQ(pane.selectedVisibleRanges(), (std::vector<RowRange>{{1, 2}, {4, 1}}));

    // An id that is not among the shown rows stays selected but is no shown range.
    TreskPaneState::IDSet withOther = pane.selectedIDs();
    withOther.insert("/nowhere/else");
    withOther.insert(pane.visibleEntries().idAt(3));
    pane.setSelectedIDs(std::move(withOther));
    EXPECT_EQ(pane.selectedIDs().size(), 5u);
    EXPECT_EQ(pane.selectedVisibleRanges(), (std::vector<RowRange>{{1, 4}})) << "touching ranges merge";

    // An empty set of rows clears the selection. The callback gets nullopt and the table revision
    // still does not move.
    pane.setSelectedIDs(pane.selectionOfVisibleRows({}));
    EXPECT_TRUE(pane.selectedVisibleRanges().empty());
    EXPECT_EQ(told.back(), std::nullopt);
    EXPECT_EQ(pane.tableRevision(), revision);
    pane.watcher().stop();
}

// The sizes are measured while a relisting of the folder is still pending. They must not be
// applied to the old rows; instead they are held until the listing is published and then land on
// its rows.
TEST(PaneRowChange, ASizeArrivingWhileTheFolderIsListedAgainWaitsAndLandsOnTheNewRows)
{
    PaneFixture fixture;
    fixture.dir.makeFile("w/a.txt", "a");
    fixture.dir.makeFile("w/sub/inner.bin", "inner");
    TreskPaneState& pane = fixture.open(fixture.dir / "w");
    pane.modifyTabs([](std::vector<TreskTabItem>& tabs) { tabs[0].searchSubfolders = false; });
    pane.reload();
    fixture.settle();
    pane.selectAll();
    const auto subSize = [&pane]() -> std::optional<std::int64_t> {
        for (const FileEntry& row : pane.visibleEntries()) {
            if (row.name() == "sub") {
                return row.calculatedFolderBytes();
            }
        }
        return std::nullopt;
    };

    // A new file makes the watcher list the folder again; while that listing runs, the sizes arrive.
    const int seen = fixture.executor->posts();
    fixture.dir.makeFile("w/b.txt", "bb");
    ASSERT_TRUE(fixture.executor->waitForPostAfter(seen)) << "the watcher never reported the change";
    fixture.executor->runUntilIdle();
    // Exactly one utility job is pending: the relisting that the watcher's report started, not yet
    // run.
    ASSERT_EQ(fixture.lanes->pending(Lane::utility), 1u);
    pane.calculateFolderSizesNow();
    // This runs the userInitiated measuring job queued by calculateFolderSizesNow, before the
    // relisting runs.
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated));
    // The listing job still reads the rows shown: the sizes wait for it.
    fixture.executor->runUntilIdle();
    EXPECT_EQ(subSize(), std::nullopt);
    EXPECT_TRUE(pane.isCalculatingSizes());

    fixture.settle();
    // 5 is the byte count of "inner", the only file inside sub.
    EXPECT_EQ(subSize(), 5);
    EXPECT_FALSE(pane.isCalculatingSizes());
    // The folder is listed first, then the files by name.
    EXPECT_EQ(shownNames(pane), (std::vector<std::string>{"sub", "a.txt", "b.txt"}));
    // Every row selected before stays selected on the new rows; the new file is not.
    EXPECT_EQ(pane.selectedIDs().size(), 2u);
    EXPECT_FALSE(pane.selectedIDs().contains(fixture.dir / "w/b.txt"));
    pane.watcher().stop();
}

TEST(PaneRowChange, ALargeListingIsSortedOnALaneShownAsOneChangeAndTheNewestSortWins)
{
    PaneFixture fixture;
    const std::string folder = fixture.dir.makeFolder("big");
    // kSortOnLaneAt entries is the smallest listing this test expects to be sorted on a lane. The
    // numbers start at 100000 so every name has the same width and string order matches numeric
    // order.
    const std::size_t count = TreskPaneState::kSortOnLaneAt;
    for (std::size_t index = 0; index < count; ++index) {
        std::ofstream(folder + "/item-" + std::to_string(100000 + index));
    }
    TreskPaneState& pane = fixture.open(folder);
    pane.reload();
    fixture.settle();
    ASSERT_EQ(pane.visibleEntries().size(), count);
    const std::string first = pane.visibleEntries()[0].name();
    const std::uint64_t revision = pane.rowsRevision();

    // Names descending: nothing changes on the main thread until the lane's order arrives.
    pane.updateSort(SortField::name, true);
    // Until the lane's order arrives, the request publishes no rows and leaves the old first row
    // in place.
    EXPECT_EQ(pane.rowsRevision(), revision);
    EXPECT_EQ(pane.visibleEntries()[0].name(), first);
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 1u);
    fixture.settle();
    EXPECT_EQ(pane.rowsRevision(), revision + 1);
    EXPECT_TRUE(pane.lastRowChange().isReset) << "one change";
    // Toggling the name sort makes it descending, so the highest-numbered item comes first.
    EXPECT_EQ(pane.visibleEntries()[0].name(), "item-" + std::to_string(100000 + count - 1));

    // Two sorts asked before either order arrives: only the newest is shown.
    pane.updateSort(SortField::modifiedDate, true);
    // The name toggle follows the modified-date one, leaving names ascending. Both orders are
    // queued, and settle runs both jobs.
    pane.updateSort(SortField::name, true);
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 2u);
    fixture.settle();
    // Only one publication follows for the two requests, from the newest order.
    EXPECT_EQ(pane.rowsRevision(), revision + 2);
    EXPECT_EQ(pane.visibleEntries()[0].name(), first) << "names ascending again";
    pane.watcher().stop();
}

TEST(PaneRowChange, ALargeListingIsSortedBySizeOnALaneAndFolderSizesMeasuredMeanwhileDecideTheOrderShown)
{
    struct Case {
        const char* what;
        // Whether the measured sizes reach the pane before the lane's order does.
        bool sizesFirst;
        // Publications of the rows until every size is in the order.
        std::uint64_t changes;
        // The new sort shows as a reset; sorting again by the same field moves only the rows it must.
        bool lastIsReset;
    };
    const Case cases[] = {
        {"sizes measured while the lane sorts wait, and the stale order is never shown", true, 1, true},
        {"sizes measured after the order was made sort the rows again", false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaneFixture fixture;
        const std::string folder = fixture.dir.makeFolder("big");
        for (std::size_t index = 0; index < TreskPaneState::kSortOnLaneAt; ++index) {
            std::ofstream(folder + "/item-" + std::to_string(100000 + index));
        }
        // The folder sizes, 10 and 1000 bytes, are the reverse of the name order a-small then
        // z-big, so only a measured size can put z-big first.
        writeFile(fixture.dir.makeFolder("big/a-small") + "/content", std::string(10, 'x'));
        writeFile(fixture.dir.makeFolder("big/z-big") + "/content", std::string(1000, 'x'));
        TreskPaneState& pane = fixture.open(folder);
        pane.reload();
        fixture.settle();
        const std::uint64_t revision = pane.rowsRevision();

        // A size sort starts descending and publishes nothing until the lane returns its order.
        pane.updateSort(SortField::size, false);
        EXPECT_EQ(pane.rowsRevision(), revision) << "the click leaves the rows shown alone";
        pane.calculateFolderSizesNow();
        // runJob's second argument picks a queued job by position. The sort was queued before the
        // measuring, so index 1 is the measuring and index 0 is the sort.
        ASSERT_EQ(fixture.lanes->pending(Lane::userInitiated), 2u) << "the sort and the measuring";
        if (c.sizesFirst) {
            ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, 1));
            fixture.executor->runUntilIdle();
            EXPECT_EQ(pane.rowsRevision(), revision) << "the sizes wait while the lane reads them";
            ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, 0));
        } else {
            ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, 0));
            ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, 0));
        }
        fixture.settle();

        // With the sizes first, they wait and enter the single reset publication of the order.
        // With the order first, it is published as a reset, and the sizes then sort the rows again
        // as an incremental change, making two publications.
        EXPECT_EQ(pane.rowsRevision(), revision + c.changes);
        EXPECT_EQ(pane.lastRowChange().isReset, c.lastIsReset);
        const std::vector<std::string> names = shownNames(pane);
        ASSERT_EQ(names.size(), TreskPaneState::kSortOnLaneAt + 2);
        const auto big = std::find(names.begin(), names.end(), "z-big");
        const auto small = std::find(names.begin(), names.end(), "a-small");
        EXPECT_LT(big - names.begin(), small - names.begin()) << "the larger folder first, by its measured size";
        // The shown row carries the measured byte count of z-big's single 1000-byte file.
        EXPECT_EQ(pane.visibleEntries()[static_cast<std::size_t>(big - names.begin())].calculatedFolderBytes(), 1000);
        pane.watcher().stop();
    }
}
