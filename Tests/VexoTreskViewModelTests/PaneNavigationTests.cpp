// Navigation with per-tab history, going up from every kind of place, revealing an item, the selection
// operations with their callback, and the active tab's sort, view mode and grouping.
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

#include <gtest/gtest.h>

#include "Support/PaneFixture.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::PaneFixture;

namespace {

// A listed folder with a few files and a selection callback that records its calls.
struct ListedFolder : PaneFixture {
    // Each call to the selection callback appends the entry's name, or nullopt when it reports no
    // entry, so tests can compare the whole sequence of calls in order.
    std::vector<std::optional<std::string>> callbackCalls;

    // The files exist before open, so the first listing already sees them. The callback is
    // installed before the reload, and settle runs the queued listing, so the rows are shown by
    // the time the constructor returns.
    explicit ListedFolder(const std::vector<std::string>& files)
    {
        for (const std::string& file : files) {
            dir.makeFile(file, "x");
        }
        open(dir.path());
        pane->setOnSelectionChanged([this](const std::optional<FileEntry>& entry) {
            callbackCalls.push_back(entry ? std::optional<std::string>(entry->name()) : std::nullopt);
        });
        pane->reload();
        settle();
    }

    // Keeps the order in which selectedEntries yields the entries, which the selection tests
    // expect to be list order rather than the order the names were asked for.
    std::vector<std::string> selectedNames() const
    {
        std::vector<std::string> names;
        for (const FileEntry& entry : pane->selectedEntries()) {
            names.push_back(entry.name());
        }
        return names;
    }
};

} // namespace

// The opened folder plus 64 of the 65 recorded moves make 65 back entries. The cap of 64 drops the
// oldest, the opened folder, leaving /nowhere/0 to /nowhere/63, while /nowhere/64 is the current
// location.
TEST(PaneNavigation, HistoryKeepsTheNewest64AndPushingEmptiesForward)
{
    PaneFixture fixture;
    TreskPaneState& pane = fixture.open(fixture.dir.path());
    for (int i = 0; i < 65; ++i) {
        pane.navigate(VirtualLocation::local("/nowhere/" + std::to_string(i)), true);
    }
    const TreskTabItem& tab = pane.activeTab();
    ASSERT_EQ(tab.backStack.size(), 64u);
    EXPECT_EQ(tab.backStack.front(), VirtualLocation::local("/nowhere/0")); // the starting folder was dropped
    EXPECT_EQ(tab.backStack.back(), VirtualLocation::local("/nowhere/63"));

    // Two steps back move two entries to the forward stack, leaving 62 behind. The recorded
    // navigation that follows pushes the current place, making 63, and empties the forward stack.
    pane.goBack();
    pane.goBack();
    EXPECT_EQ(pane.activeTab().forwardStack.size(), 2u);
    pane.navigate(VirtualLocation::thisPC(), true);
    EXPECT_TRUE(pane.activeTab().forwardStack.empty());
    EXPECT_EQ(pane.activeTab().backStack.size(), 63u);
}

// Trace: the back stack holds [start, This PC] while Downloads is shown. One goBack leaves This PC
// current, with [start] behind and [Downloads] ahead. That state is the snapshot that a second
// goBack followed by goForward must reproduce exactly.
TEST(PaneNavigation, BackThenForwardRestoresBothStacks)
{
    PaneFixture fixture;
    TreskPaneState& pane = fixture.open(fixture.dir.path());
    const VirtualLocation start = pane.currentLocation();
    pane.navigate(VirtualLocation::thisPC(), true);
    pane.navigate(VirtualLocation::smartGroup(SmartGroupKind::downloads), true);
    pane.goBack();
    const TreskTabItem before = pane.activeTab();

    pane.goBack();
    EXPECT_EQ(pane.currentLocation(), start);
    // The editable path text follows the location when going back, not only on a direct
    // navigation.
    EXPECT_EQ(pane.editablePathText(), start.displayPath());
    pane.goForward();
    EXPECT_EQ(pane.activeTab().location, before.location);
    EXPECT_EQ(pane.activeTab().backStack, before.backStack);
    EXPECT_EQ(pane.activeTab().forwardStack, before.forwardStack);
}

TEST(PaneNavigation, WhatEachMoveResetsAndKeeps)
{
    ListedFolder fixture({"a.txt", "b.txt"});
    TreskPaneState& pane = *fixture.pane;
    const VirtualLocation here = pane.currentLocation();

    // Going somewhere and coming back keeps the filter typed afterwards: it applies to the earlier place.
    pane.navigate(VirtualLocation::thisPC(), true);
    // The filter is typed while This PC is shown, yet after goBack it is still on the tab and
    // filters the folder returned to down to a.txt.
    pane.updateFilter("a.txt");
    pane.goBack();
    // The listing of the folder returned to has to run before its visible names can be checked.
    fixture.settle();
    EXPECT_EQ(pane.activeTab().filterQuery, "a.txt");
    EXPECT_EQ(fixture.visibleNames(), std::vector<std::string>{"a.txt"});

    // Navigating to the place already shown is a refresh: no history, but filter, editing and selection go.
    pane.selectAll();
    // Selection and path editing are set up here so the test can show that the refresh clears
    // them.
    pane.setEditingPath(true);
    const auto back = pane.activeTab().backStack;
    const auto forward = pane.activeTab().forwardStack;
    pane.navigate(here, true);
    EXPECT_EQ(pane.activeTab().backStack, back);
    EXPECT_EQ(pane.activeTab().forwardStack, forward);
    EXPECT_TRUE(pane.activeTab().filterQuery.empty());
    EXPECT_FALSE(pane.isEditingPath());
    EXPECT_TRUE(pane.selectedIDs().empty());
    // A refresh starts a new listing at once, so the pane reports loading before anything settles.
    EXPECT_TRUE(pane.isLoading());

    // Without recording, neither stack moves.
    pane.navigate(VirtualLocation::thisPC(), false);
    // The snapshot taken before the refresh still matches, so the unrecorded move pushed nothing.
    EXPECT_EQ(pane.activeTab().backStack, back);

    // With nothing to go back to, nothing at all happens.
    PaneFixture fresh;
    // A fresh pane has no history. goBack and goForward must neither bump the table revision nor
    // queue a userInitiated listing job.
    TreskPaneState& other = fresh.open(fresh.dir.path());
    other.updateFilter("x");
    const std::int64_t revision = other.tableRevision();
    other.goBack();
    other.goForward();
    EXPECT_EQ(other.tableRevision(), revision);
    EXPECT_EQ(fresh.lanes->pending(Lane::userInitiated), 0u);
}

// Going up goes to the parent folder and from "/" to This PC. Inside an archive it shortens the
// inner path down to the archive root "", then goes to the folder holding the archive file. A
// smart group goes up to This PC, and This PC has no place above it.
TEST(PaneNavigation, GoingUpFromEveryKindOfPlace)
{
    struct Case {
        const char* name;
        VirtualLocation from;
        std::optional<VirtualLocation> to; // nothing: the move does nothing
    };
    const std::vector<Case> cases = {
        {"a folder", VirtualLocation::local("/srv/data/photos"), VirtualLocation::local("/srv/data")},
        {"a top folder", VirtualLocation::local("/srv"), VirtualLocation::local("/")},
        {"the root", VirtualLocation::local("/"), VirtualLocation::thisPC()},
        {"deep in an archive", VirtualLocation::archive("/x/a.zip", "docs/a"), VirtualLocation::archive("/x/a.zip", "docs")},
        {"a top folder in an archive", VirtualLocation::archive("/x/a.zip", "docs"), VirtualLocation::archive("/x/a.zip", "")},
        {"an archive's root", VirtualLocation::archive("/x/a.zip", ""), VirtualLocation::local("/x")},
        {"a smart group", VirtualLocation::smartGroup(SmartGroupKind::largeFiles), VirtualLocation::thisPC()},
        {"This PC", VirtualLocation::thisPC(), std::nullopt},
    };
    for (const Case& test : cases) {
        PaneFixture fixture;
        TreskPaneState& pane = fixture.open(fixture.dir.path());
        // The unrecorded navigation keeps the start place off the back stack. A goUp that moves
        // then adds exactly one entry, and one that cannot move adds none.
        pane.navigate(test.from, false);
        EXPECT_EQ(pane.canGoUp(), test.to.has_value()) << test.name;
        const auto historyBefore = pane.activeTab().backStack.size();
        pane.goUp();
        // With no place above, the location stays where it was.
        EXPECT_EQ(pane.currentLocation(), test.to.value_or(test.from)) << test.name;
        EXPECT_EQ(pane.activeTab().backStack.size(), historyBefore + (test.to ? 1 : 0)) << test.name;
        EXPECT_TRUE(pane.selectedIDs().empty()) << test.name;
    }
}

// revealEnclosingFolder switches to the entry's folder at once but selects the entry only after
// 160 ms on the fixture's executor clock. At 159 ms nothing is selected. At 160 ms the entry is
// selected, the callback fires once with its url, and the table revision rises by exactly one.
TEST(PaneNavigation, RevealSelectsTheEntryAfterTheDelay)
{
    PaneFixture fixture;
    const std::string file = fixture.dir.makeFile("docs/a.txt", "x");
    fixture.dir.makeFile("docs/b.txt", "x");
    TreskPaneState& pane = fixture.open(fixture.dir.path());
    std::vector<std::optional<std::string>> calls;
    pane.setOnSelectionChanged([&](const std::optional<FileEntry>& entry) {
        calls.push_back(entry ? std::optional<std::string>(entry->url()) : std::nullopt);
    });
    // The entry is taken from a direct listing of docs, made under a VexoMainThreadMark
    // constructed with false, so its id matches the row the pane will list.
    const FileEntry entry = [&] {
        const vexo::VexoMainThreadMark asTheTest(false);
        return FastDirectoryEngine::listDirectory(fixture.dir / "docs", false, false).front();
    }();
    pane.revealEnclosingFolder(entry);
    EXPECT_EQ(pane.currentLocation(), VirtualLocation::local(fixture.dir / "docs"));
    fixture.settle();
    // After settle the folder's rows are shown, but the delayed selection has not run yet.
    EXPECT_TRUE(pane.selectedIDs().empty());
    EXPECT_TRUE(calls.empty()); // navigation and pruning never call it

    const std::int64_t revision = pane.tableRevision();
    fixture.executor->advance(std::chrono::milliseconds(159));
    EXPECT_TRUE(pane.selectedIDs().empty());
    fixture.executor->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(pane.selectedIDs(), TreskPaneState::IDSet{entry.id()});
    EXPECT_EQ(calls, (std::vector<std::optional<std::string>>{entry.url()}));
    EXPECT_EQ(pane.tableRevision(), revision + 1);
    (void)file;
}

// Patterns are split on semicolons, commas and spaces, matched without regard to case, and "?"
// stands for one character. So "*.JPG; *.png" takes a.jpg and b.PNG but not c.jpeg, "a?c" takes
// abc but not ac, and a pattern made only of separators selects nothing. The return value is the
// number of entries selected.
TEST(PaneNavigation, SelectingByPattern)
{
    struct Case {
        const char* pattern;
        std::vector<std::string> selected;
    };
    const std::vector<Case> cases = {
        {"*.JPG; *.png", {"a.jpg", "b.PNG"}},
        {"a?c", {"abc"}},
        {" ,; ", {}},
    };
    for (const Case& test : cases) {
        ListedFolder fixture({"a.jpg", "b.PNG", "c.jpeg", "abc", "ac"});
        // Everything is selected first to show that a pattern replaces the selection rather than
        // adding to it. The callback record is cleared so only the pattern's own call counts.
        fixture.pane->selectAll();
        fixture.callbackCalls.clear();
        const std::int64_t revision = fixture.pane->tableRevision();
        EXPECT_EQ(fixture.pane->selectMatchingPattern(test.pattern), test.selected.size()) << test.pattern;
        EXPECT_EQ(fixture.selectedNames(), test.selected) << test.pattern;
        EXPECT_EQ(fixture.pane->tableRevision(), revision + 1) << test.pattern;
        ASSERT_EQ(fixture.callbackCalls.size(), 1u) << test.pattern;
        // The single callback reports the first selected entry in list order, or nullopt when the
        // pattern selected nothing.
        EXPECT_EQ(fixture.callbackCalls[0],
                  test.selected.empty() ? std::nullopt : std::optional<std::string>(test.selected.front()));
    }
}

TEST(PaneNavigation, SelectAllInvertAndClear)
{
    ListedFolder fixture({"c.txt", "a.txt", "b.txt"});
    TreskPaneState& pane = *fixture.pane;

    std::int64_t revision = pane.tableRevision();
    // Clearing an empty selection neither bumps the table revision nor calls the callback.
    pane.clearSelection(); // nothing selected: nothing happens
    EXPECT_EQ(pane.tableRevision(), revision);
    EXPECT_TRUE(fixture.callbackCalls.empty());

    pane.invertSelection(); // nothing selected: everything
    EXPECT_EQ(fixture.selectedNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    pane.invertSelection(); // everything selected: nothing
    EXPECT_TRUE(pane.selectedIDs().empty());

    pane.selectMatchingPattern("c.txt; a.txt");
    EXPECT_EQ(pane.primarySelectedEntry()->name(), "a.txt"); // list order, not the order asked
    pane.selectAll();
    revision = pane.tableRevision();
    pane.clearSelection();
    EXPECT_EQ(pane.tableRevision(), revision + 1);
    // Trace of the callback: invert to everything gives a.txt, invert to nothing gives nullopt,
    // the pattern gives a.txt, selectAll gives a.txt and clear gives nullopt.
    EXPECT_EQ(fixture.callbackCalls,
              (std::vector<std::optional<std::string>>{"a.txt", std::nullopt, "a.txt", "a.txt", std::nullopt}));
}

// A newly chosen field takes its own default direction. Size, modified date, Git status and
// created date start descending, while name, kind and extension start ascending. A toggle flips
// the direction, and choosing name again without a toggle returns it to ascending. Folders stay
// first throughout.
TEST(PaneNavigation, SortDirectionsFollowTheField)
{
    ListedFolder fixture({"small", "big", "middle"});
    // The constructor wrote one byte into each file. These rewrites make the sizes 3000, 2000 and
    // 1, and the reload with settle lists them again so the new sizes are shown.
    fixture.dir.makeFileOfSize("big", 3000);
    fixture.dir.makeFileOfSize("middle", 2000);
    fixture.pane->reload();
    fixture.settle();
    TreskPaneState& pane = *fixture.pane;

    struct Step {
        SortField field;
        bool toggle;
        bool ascending;
        std::vector<std::string> order;
    };
    const std::vector<Step> steps = {
        {SortField::size, false, false, {"big", "middle", "small"}},
        {SortField::size, true, true, {"small", "middle", "big"}},
        {SortField::name, false, true, {"big", "middle", "small"}},
        {SortField::name, true, false, {"small", "middle", "big"}},
        {SortField::name, false, true, {"big", "middle", "small"}},
        {SortField::modifiedDate, false, false, {}},
        {SortField::kind, false, true, {}},
        {SortField::fileExtension, false, true, {}},
        {SortField::gitStatus, false, false, {}},
        {SortField::createdDate, false, false, {}},
    };
    for (const Step& step : steps) {
        const std::int64_t revision = pane.tableRevision();
        pane.updateSort(step.field, step.toggle);
        EXPECT_EQ(pane.activeTab().sort.field, step.field);
        EXPECT_EQ(pane.activeTab().sort.ascending, step.ascending) << rawValue(step.field);
        EXPECT_TRUE(pane.activeTab().sort.foldersFirst);
        EXPECT_EQ(pane.tableRevision(), revision + 1);
        // Only the size and name steps check the shown order; the other fields check direction and
        // revision alone.
        if (!step.order.empty()) {
            EXPECT_EQ(fixture.visibleNames(), step.order) << rawValue(step.field);
        }
    }
    // A listing this small is sorted in place, so no job is queued.
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 0u); // sorting lists nothing
}

TEST(PaneNavigation, ViewModeAndGroupingBumpTheRevisionOnce)
{
    ListedFolder fixture({"a.txt", "b.png"});
    TreskPaneState& pane = *fixture.pane;
    const std::int64_t revision = pane.tableRevision();
    pane.setViewMode(ViewDisplayMode::grid);
    pane.updateGroupBy(ExplorerGroupBy::none);
    // setViewMode and updateGroupBy each bump the table revision exactly once, which gives two in
    // total.
    EXPECT_EQ(pane.tableRevision(), revision + 2);
    EXPECT_EQ(pane.activeTab().viewMode, ViewDisplayMode::grid);
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 0u);

    // With no grouping there is a single group, "all", with an empty title, holding every entry in
    // sort order.
    const auto groups = pane.groupedEntries(VexoLanguage::en);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].id, "all");
    EXPECT_EQ(groups[0].title, "");
    ASSERT_EQ(groups[0].entries.size(), 2u);
    EXPECT_EQ(groups[0].entries[0].name(), "a.txt");
}
