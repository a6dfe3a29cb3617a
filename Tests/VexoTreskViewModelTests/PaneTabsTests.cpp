// Tabs of a pane: construction, adding, selecting, closing, duplicating and pinning, with the side effects
// each has on the active tab, the address text, the selection and the listing.
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

#include <gtest/gtest.h>

#include "Support/PaneFixture.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::PaneFixture;

namespace {

// Tab ids in display order, used to check ordering and that a refused close removed nothing.
std::vector<std::string> tabIDs(const TreskPaneState& pane)
{
    std::vector<std::string> ids;
    for (const TreskTabItem& tab : pane.tabs()) {
        ids.push_back(tab.id);
    }
    return ids;
}

// A pane with tabs on folders a, b and c (c active), each listed once.
struct ThreeTabs : PaneFixture {
    std::string a, b, c;
    std::vector<std::string> ids;

    // Each addTab makes the new tab active, so c ends up active; the ids are captured after settle
    // in the order a, b, c.
    ThreeTabs()
    {
        a = dir.makeFolder("a");
        b = dir.makeFolder("b");
        c = dir.makeFolder("c");
        dir.makeFile("a/one.txt");
        dir.makeFile("b/two.txt");
        dir.makeFile("c/three.txt");
        open(a);
        pane->addTab(VirtualLocation::local(b));
        pane->addTab(VirtualLocation::local(c));
        settle();
        ids = tabIDs(*pane);
    }

    // Selects every visible row (c's file) and counts listings that start from here on.
    void selectEverything() { pane->selectAll(); }
    // The constructor's settle drained the lane, so any job counted here was queued by the
    // operation under test.
    std::size_t pendingListings() const { return lanes->pending(Lane::userInitiated); }
};

} // namespace

TEST(PaneTabs, ANewPaneShowsItsFolderAndListsNothing)
{
    PaneFixture fixture;
    const std::string folder = fixture.dir.makeFolder("start");
    // The path with "/./" and a trailing slash is standardized to the plain folder path, both in
    // the location and in the address text.
    TreskPaneState& pane = fixture.open(fixture.dir.path() + "/start/./");
    ASSERT_EQ(pane.tabs().size(), 1u);
    const TreskTabItem& tab = pane.tabs()[0];
    EXPECT_EQ(tab.location, VirtualLocation::local(folder));
    EXPECT_EQ(pane.activeTabID(), tab.id);
    EXPECT_EQ(pane.editablePathText(), folder);
    // The third SortSpec argument follows foldersAlwaysFirst: it is true here with the quiet
    // settings, and false in the next test once that setting is off.
    EXPECT_EQ(tab.sort, SortSpec(SortField::name, true, true));
    EXPECT_EQ(tab.viewMode, ViewDisplayMode::list);
    EXPECT_TRUE(tab.searchSubfolders);
    // Opening a pane only sets its location: nothing is listed or queued, and the table revision
    // stays 0.
    EXPECT_TRUE(pane.rawEntries().empty());
    EXPECT_TRUE(pane.visibleEntries().empty());
    EXPECT_TRUE(pane.selectedIDs().empty());
    EXPECT_EQ(pane.tableRevision(), 0);
    EXPECT_FALSE(pane.isLoading());
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 0u);
}

TEST(PaneTabs, AddTabAppendsAtTheEndWithTheSettingsDefaults)
{
    PaneFixture fixture;
    TreskPaneState& pane = fixture.open(fixture.dir.path());
    // Pinning the first tab shows that the new tab still goes at the end, at index 1.
    pane.togglePinTab(pane.activeTabID());
    TreskSettings& settings = fixture.settings;
    // The settings are changed after the pane exists and still reach the tab added next.
    settings.defaultViewMode = ViewDisplayMode::columns;
    settings.foldersAlwaysFirst = false;
    settings.defaultGroupBy = ExplorerGroupBy::kindCategory;
    pane.addTab(VirtualLocation::thisPC());

    ASSERT_EQ(pane.tabs().size(), 2u);
    const TreskTabItem& added = pane.tabs()[1];
    EXPECT_EQ(pane.activeTabID(), added.id);
    EXPECT_EQ(pane.activeTabIndex(), 1u);
    EXPECT_EQ(added.viewMode, ViewDisplayMode::columns);
    EXPECT_EQ(added.sort, SortSpec(SortField::name, true, false));
    // The group is none even though defaultGroupBy is kindCategory: a new tab does not take that
    // setting.
    EXPECT_EQ(added.groupBy, ExplorerGroupBy::none);
    EXPECT_TRUE(added.searchSubfolders);
    EXPECT_FALSE(added.isPinned);
    EXPECT_EQ(pane.editablePathText(), "This PC");
    // Adding a tab starts its listing right away, so the pane is loading.
    EXPECT_TRUE(pane.isLoading());
}

TEST(PaneTabs, SideEffectsOfEachTabOperation)
{
    struct Case {
        const char* name;
        std::function<void(ThreeTabs&)> act;
        // activeAfter and the two flags are checked against a fresh ThreeTabs fixture: c active at
        // index 2, one row selected, nothing queued.
        int activeAfter; // index into the tabs as they are afterwards
        bool selectionCleared;
        bool reloads;
    };
    // Selecting the already active tab still clears the selection and reloads. Closing a
    // non-active tab before the active one moves it from index 2 to 1 without a reload. Closing
    // tabs to the right of the first removes the active c, so a takes over and is listed.
    const std::vector<Case> cases = {
        {"addTab", [](ThreeTabs& f) { f.pane->addTab(VirtualLocation::local(f.a)); }, 3, true, true},
        {"selectTab of another", [](ThreeTabs& f) { f.pane->selectTab(f.ids[0]); }, 0, true, true},
        {"selectTab of the active", [](ThreeTabs& f) { f.pane->selectTab(f.ids[2]); }, 2, true, true},
        {"selectTab unknown", [](ThreeTabs& f) { f.pane->selectTab("nope"); }, 2, false, false},
        {"closeTab of the active last", [](ThreeTabs& f) { f.pane->closeTab(f.ids[2]); }, 1, false, true},
        {"closeTab of another", [](ThreeTabs& f) { f.pane->closeTab(f.ids[0]); }, 1, false, false},
        {"closeOtherTabs keeping the first", [](ThreeTabs& f) { f.pane->closeOtherTabs(f.ids[0]); }, 0, false, true},
        {"closeOtherTabs keeping the active", [](ThreeTabs& f) { f.pane->closeOtherTabs(f.ids[2]); }, 0, false, false},
        {"closeTabsToRight of the first", [](ThreeTabs& f) { f.pane->closeTabsToRight(f.ids[0]); }, 0, false, true},
        {"duplicateTab of the first", [](ThreeTabs& f) { f.pane->duplicateTab(f.ids[0]); }, 1, true, true},
        {"togglePinTab", [](ThreeTabs& f) { f.pane->togglePinTab(f.ids[1]); }, 2, false, false},
    };
    for (const Case& test : cases) {
        // A new fixture for each case keeps earlier cases from changing the starting tabs and
        // selection.
        ThreeTabs fixture;
        fixture.selectEverything();
        ASSERT_EQ(fixture.pane->selectedIDs().size(), 1u);
        const std::string pathBefore = fixture.pane->editablePathText();
        test.act(fixture);
        EXPECT_EQ(fixture.pane->activeTabIndex(), static_cast<std::size_t>(test.activeAfter)) << test.name;
        EXPECT_EQ(fixture.pane->selectedIDs().empty(), test.selectionCleared) << test.name;
        EXPECT_EQ(fixture.pendingListings() > 0, test.reloads) << test.name;
        EXPECT_EQ(fixture.pane->isLoading(), test.reloads) << test.name;
        const std::string expectedPath = fixture.pane->currentLocation().displayPath();
        // The address text always follows the current location, and when nothing reloads it also
        // stays as it was.
        EXPECT_EQ(fixture.pane->editablePathText(), expectedPath) << test.name;
        if (!test.reloads) {
            EXPECT_EQ(fixture.pane->editablePathText(), pathBefore) << test.name;
        }
    }
}

TEST(PaneTabs, ClosingRefusesTheLastPinnedAndUnknownTabs)
{
    PaneFixture fixture;
    TreskPaneState& pane = fixture.open(fixture.dir.path());
    // The only tab cannot be closed; closeTab returns nothing.
    EXPECT_FALSE(pane.closeTab(pane.activeTabID())); // the only tab
    pane.addTab(VirtualLocation::thisPC());
    const std::vector<std::string> ids = tabIDs(pane);
    pane.togglePinTab(ids[0]);
    EXPECT_FALSE(pane.closeTab(ids[0])); // pinned
    EXPECT_FALSE(pane.closeTab("no such tab"));
    EXPECT_EQ(tabIDs(pane), ids);

    // Every other tab pinned: nothing to close.
    EXPECT_TRUE(pane.closeOtherTabs(ids[1]).empty());
    EXPECT_TRUE(pane.closeOtherTabs("no such tab").empty());
    EXPECT_TRUE(pane.closeTabsToRight(ids[1]).empty()); // the last tab
    EXPECT_EQ(tabIDs(pane), ids);
}

TEST(PaneTabs, ClosingTheActiveFirstTabActivatesTheOneThatFollowed)
{
    ThreeTabs fixture;
    fixture.pane->selectTab(fixture.ids[0]);
    const auto removed = fixture.pane->closeTab(fixture.ids[0]);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->id, fixture.ids[0]);
    EXPECT_EQ(fixture.pane->activeTabID(), fixture.ids[1]);
    // The tab that followed the closed one becomes active and moves to index 0.
    EXPECT_EQ(fixture.pane->activeTabIndex(), 0u);
}

TEST(PaneTabs, CloseOperationsReturnTheRemovedTabsInOrderAndKeepPinnedOnes)
{
    ThreeTabs fixture;
    fixture.pane->addTab(VirtualLocation::thisPC());
    std::vector<std::string> ids = tabIDs(*fixture.pane);
    // Pinning moves a tab to the end of the pinned group, which is empty here, so the This PC tab
    // goes to the front.
    fixture.pane->togglePinTab(ids[3]); // the This PC tab goes to the front
    ASSERT_EQ(tabIDs(*fixture.pane), (std::vector<std::string>{ids[3], ids[0], ids[1], ids[2]}));

    // Tabs are returned in their display order, and the pinned tab in front is not counted.
    const auto right = fixture.pane->closeTabsToRight(ids[0]);
    ASSERT_EQ(right.size(), 2u);
    EXPECT_EQ(right[0].id, ids[1]);
    EXPECT_EQ(right[1].id, ids[2]);
    EXPECT_EQ(tabIDs(*fixture.pane), (std::vector<std::string>{ids[3], ids[0]}));
    // The This PC tab stayed active: it is pinned and survived.
    EXPECT_EQ(fixture.pane->activeTabID(), ids[3]);

    fixture.pane->addTab(VirtualLocation::local(fixture.b));
    // The b tab just added is the only unpinned tab other than ids[0]; the pinned This PC tab
    // stays, and the kept tab becomes active.
    const auto others = fixture.pane->closeOtherTabs(ids[0]);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].location, VirtualLocation::local(fixture.b));
    EXPECT_EQ(tabIDs(*fixture.pane), (std::vector<std::string>{ids[3], ids[0]}));
    EXPECT_EQ(fixture.pane->activeTabID(), ids[0]);
}

TEST(PaneTabs, PinningKeepsEachGroupInItsPreviousOrder)
{
    ThreeTabs fixture;
    const std::string A = fixture.ids[0], B = fixture.ids[1], C = fixture.ids[2];
    fixture.pane->togglePinTab(C);
    EXPECT_EQ(tabIDs(*fixture.pane), (std::vector<std::string>{C, A, B}));
    // A newly pinned tab goes after the tabs already pinned, so A stays behind C and the order
    // does not change.
    fixture.pane->togglePinTab(A);
    EXPECT_EQ(tabIDs(*fixture.pane), (std::vector<std::string>{C, A, B}));
    // An unpinned tab goes to the start of the unpinned group, so C moves between A and B; the
    // active tab stays C.
    fixture.pane->togglePinTab(C);
    EXPECT_EQ(tabIDs(*fixture.pane), (std::vector<std::string>{A, C, B}));
    EXPECT_EQ(fixture.pane->activeTabID(), C);
}

TEST(PaneTabs, ADuplicateKeepsPlaceAndPresentationButNoHistoryOrFilter)
{
    ThreeTabs fixture;
    TreskPaneState& pane = *fixture.pane;
    pane.selectTab(fixture.ids[0]);
    pane.navigate(VirtualLocation::local(fixture.b), true);
    pane.updateSort(SortField::size, false);
    pane.setViewMode(ViewDisplayMode::grid);
    pane.updateGroupBy(ExplorerGroupBy::kindCategory);
    pane.updateFilter("two");
    pane.modifyTabs([](std::vector<TreskTabItem>& tabs) { tabs[0].searchContents = true; });
    // The source is pinned last, so the test also checks that the copy does not inherit the pin.
    pane.togglePinTab(fixture.ids[0]);

    pane.duplicateTab(fixture.ids[0]);
    ASSERT_EQ(pane.tabs().size(), 4u);
    const TreskTabItem& source = pane.tabs()[0];
    // The copy is inserted right after its source and becomes active.
    const TreskTabItem& copy = pane.tabs()[1];
    EXPECT_EQ(pane.activeTabID(), copy.id);
    EXPECT_NE(copy.id, source.id);
    EXPECT_EQ(copy.location, source.location);
    EXPECT_EQ(copy.sort, source.sort);
    EXPECT_EQ(copy.viewMode, ViewDisplayMode::grid);
    EXPECT_EQ(copy.groupBy, ExplorerGroupBy::kindCategory);
    // History, filter text and both search switches start fresh: searchSubfolders is back to true
    // and searchContents to false.
    EXPECT_TRUE(copy.backStack.empty());
    EXPECT_TRUE(copy.filterQuery.empty());
    EXPECT_TRUE(copy.searchSubfolders);
    EXPECT_FALSE(copy.searchContents);
    EXPECT_FALSE(copy.isPinned);
}

TEST(PaneTabs, SelectingATabReappliesItsFilterAfterReloading)
{
    ThreeTabs fixture;
    TreskPaneState& pane = *fixture.pane;
    // other.md is created after c was listed; only the reload that comes with selecting the tab
    // again can show it.
    fixture.dir.makeFile("c/other.md");
    pane.updateFilter("  three ");
    pane.selectTab(fixture.ids[0]);
    pane.selectTab(fixture.ids[2]);
    fixture.settle();
    EXPECT_EQ(pane.activeTab().filterQuery, "  three ");
    // After the reload, the stored filter, spaces included, hides other.md again.
    EXPECT_EQ(fixture.visibleNames(), std::vector<std::string>{"three.txt"});
}

TEST(PaneTabs, ActiveIndexFallsBackToTheFirstTab)
{
    ThreeTabs fixture;
    // Removing the active tab directly leaves the pane with an active id that matches no tab.
    fixture.pane->modifyTabs([](std::vector<TreskTabItem>& tabs) { tabs.pop_back(); }); // removes the active tab
    // With no tab matching the active id, the index falls back to 0, and the current location
    // becomes that tab's folder a.
    EXPECT_EQ(fixture.pane->activeTabIndex(), 0u);
    EXPECT_EQ(fixture.pane->currentLocation(), VirtualLocation::local(fixture.a));
}
