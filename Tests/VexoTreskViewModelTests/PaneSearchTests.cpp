// The filter box: the plain filter, the content search and the name search with their delays on the
// virtual clock, stopping, typing over a running search, the switches, and the search roots of each place.
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Support/PaneFixture.h"
#include "TestSupport/EnvironmentOverride.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoTreskCore/Engine/ArchiveVirtualFS.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::PaneFixture;

namespace {

using namespace std::chrono_literals;

// A listed folder "tree" with matches in itself and below it, hidden ones, one in a noise folder and one
// inside a package.
struct SearchTree : PaneFixture {
    SearchTree()
    {
        dir.makeFile("tree/needle-top.txt", "plain");
        dir.makeFile("tree/other.txt", "has a needle inside");
        dir.makeFile("tree/a/b/needle-deep.txt", "plain");
        dir.makeFile("tree/a/b/deep-content.md", "one\nthe NEEDLE here\n");
        dir.makeFile("tree/.hidden/needle-hidden.txt", "plain");
        dir.makeFile("tree/node_modules/needle-noise.txt", "plain");
        dir.makeFile("tree/Tool.app/needle-packaged.txt", "plain");
        // open() only points the pane at the folder; reload() queues the listing and settle()
        // drains it, so every test starts with the six top-level rows already in rawEntries.
        open(dir / "tree");
        pane->reload();
        settle();
    }

    // Sorted so comparisons do not depend on the order in which the search found files; an absent
    // result set gives an empty list rather than failing.
    std::vector<std::string> resultNames() const
    {
        std::vector<std::string> names;
        if (const auto& results = pane->recursiveSearchResults()) {
            for (std::size_t i = 0; i < results->size(); ++i) {
                names.push_back((*results)[i].name());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Lets the delay pass and the search run to its end.
    void finishSearch(std::chrono::milliseconds delay = 220ms)
    {
        // The advance lets the pane's delay timer fire and queue the search job, and settle then
        // runs it and publishes it; the default 220 ms covers the content delay, and name searches
        // pass 150 ms.
        executor->advance(delay);
        settle();
    }
};

} // namespace

// A query of only spaces and a newline counts as blank: no search result set, no search running,
// every listed row stays visible, and even a second later no job has been queued.
TEST(PaneSearch, BlankQueriesAndPlacesWithoutRootsOnlyFilter)
{
    SearchTree fixture;
    TreskPaneState& pane = *fixture.pane;
    pane.updateFilter("   \n");
    EXPECT_FALSE(pane.recursiveSearchResults());
    EXPECT_FALSE(pane.isSearchingSubfolders());
    EXPECT_EQ(pane.visibleEntries().size(), pane.rawEntries().size());
    fixture.executor->advance(1s);
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 0u);

    // A smart group and an archive's folder have no roots: any query, switches or not, filters the rows.
    fixture.dir.makeFileOfSize("home/Downloads/needle.bin", 3);
    fixture.dir.makeFileOfSize("home/Downloads/other.bin", 3);
    // HOME points at the fixture's own folder for as long as `home` lives, so the Downloads group
    // lists the two files made just above.
    vexo::test::EnvironmentOverride home("HOME", (fixture.dir / "home").c_str());
    pane.navigate(VirtualLocation::smartGroup(SmartGroupKind::downloads), true);
    fixture.settle();
    pane.modifyTabs([](std::vector<TreskTabItem>& tabs) { tabs[0].searchContents = true; });
    // Both a plain query with the contents switch on and an explicit "content:" query are tried,
    // and neither may start a search when there are no roots.
    for (const char* query : {"needle", "content:needle"}) {
        pane.updateFilter(query);
        EXPECT_TRUE(pane.effectiveSearchRoots().empty());
        EXPECT_FALSE(pane.recursiveSearchResults()) << query;
        EXPECT_FALSE(pane.isSearchingSubfolders()) << query;
        fixture.executor->advance(1s);
        EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 0u) << query;
    }
    // With no roots the query is a plain row filter: of the two Downloads files only needle.bin
    // stays.
    pane.updateFilter("needle");
    EXPECT_EQ(fixture.visibleNames(), std::vector<std::string>{"needle.bin"});
}

TEST(PaneSearch, ThisPCSearchesHomeAndApplicationsWhenItExists)
{
    PaneFixture fixture;
    TreskPaneState& pane = fixture.open(fixture.dir.path());
    pane.navigate(VirtualLocation::thisPC(), true);
    // Whether "/Applications" is there is the search's question, asked on its lane.
    const std::vector<std::string> expected{vexo::standardpath::standardized(vexo::paths::homeDirectory()),
                                            "/Applications"};
    {
        const vexo::VexoMainThreadMark onMain;
        EXPECT_EQ(pane.effectiveSearchRoots(), expected);
    }
    // A local folder's search root is the folder itself and nothing else.
    pane.navigate(VirtualLocation::local(fixture.dir.path()), true);
    EXPECT_EQ(pane.effectiveSearchRoots(), std::vector<std::string>{fixture.dir.path()});
}

TEST(PaneSearch, ATypedContentQuerySearchesTheWholeTreeAfterItsDelay)
{
    SearchTree fixture;
    TreskPaneState& pane = *fixture.pane;
    // Subfolders are switched off, yet the "content:" prefix alone is enough to make this a tree
    // search.
    pane.modifyTabs([](std::vector<TreskTabItem>& tabs) { tabs[0].searchSubfolders = false; });
    pane.updateFilter("content:needle");
    EXPECT_TRUE(pane.isSearchingSubfolders());
    EXPECT_TRUE(pane.isContentSearchActive());
    // Until the search runs, the result set exists but is empty, so no rows show, not even this
    // folder's own.
    ASSERT_TRUE(pane.recursiveSearchResults());
    EXPECT_TRUE(pane.recursiveSearchResults()->empty());
    EXPECT_TRUE(pane.visibleEntries().empty());

    // Content searches wait 220 ms: at 219 ms nothing is queued and at 220 ms one job is.
    fixture.executor->advance(219ms);
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 0u);
    fixture.executor->advance(1ms);
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 1u);
    fixture.settle();
    // Only files whose text matches are found: needle-top.txt matches by name alone and is
    // missing, while deep-content.md holds "NEEDLE" in capitals and is found, so the match ignores
    // case.
    EXPECT_EQ(fixture.resultNames(), (std::vector<std::string>{"deep-content.md", "other.txt"}));
    EXPECT_FALSE(pane.isSearchingSubfolders());
    EXPECT_TRUE(pane.isContentSearchActive());
    EXPECT_TRUE(pane.searchDurationSeconds());
    // A content search leaves the scanned-entries counter at zero even though it went through the
    // tree.
    EXPECT_EQ(pane.searchScannedEntries(), 0);
    EXPECT_EQ(fixture.visibleNames().size(), 2u);

    // "content:" alone is no content query: with subfolders on it is a name search for the text as typed.
    pane.modifyTabs([](std::vector<TreskTabItem>& tabs) { tabs[0].searchSubfolders = true; });
    pane.updateFilter("content:");
    EXPECT_TRUE(pane.isSearchingSubfolders());
    EXPECT_FALSE(pane.isContentSearchActive());
    // The name search here waits 150 ms, and no file name contains "content:", so the result is
    // empty.
    fixture.finishSearch(150ms);
    EXPECT_TRUE(fixture.resultNames().empty());
    EXPECT_FALSE(pane.isContentSearchActive());
}

TEST(PaneSearch, AContentSearchAtItsCapLeavesTheScanCountersAlone)
{
    PaneFixture fixture;
    // There are 260 files whose text matches, which is more than the 250 the search returns below.
    for (int i = 0; i < 260; ++i) {
        fixture.dir.makeFile("many/file" + std::to_string(i) + ".txt", "needle");
    }
    TreskPaneState& pane = fixture.open(fixture.dir / "many");
    pane.reload();
    fixture.settle();
    pane.updateSearchContents(true); // empty text: nothing starts
    EXPECT_FALSE(pane.isSearchingSubfolders());
    // With the contents switch already on, a plain query without the prefix becomes a content
    // search.
    pane.updateFilter("needle");
    EXPECT_TRUE(pane.isContentSearchActive());
    fixture.executor->advance(220ms);
    fixture.settle();
    ASSERT_TRUE(pane.recursiveSearchResults());
    // The result is cut at 250, yet the scan counter and both limit flags stay untouched.
    EXPECT_EQ(pane.recursiveSearchResults()->size(), 250u);
    EXPECT_EQ(pane.searchScannedEntries(), 0);
    EXPECT_FALSE(pane.searchReachedMatchLimit());
    EXPECT_FALSE(pane.searchReachedScanLimit());
}

TEST(PaneSearch, ANameSearchAnswersFromTheFolderAtOnceThenFromTheTree)
{
    SearchTree fixture;
    TreskPaneState& pane = *fixture.pane;
    pane.updateFilter(" needle ");
    // The query is stored exactly as typed, spaces included, while matching uses the trimmed text,
    // since needle-top.txt still shows.
    EXPECT_EQ(pane.activeTab().filterQuery, " needle ");
    EXPECT_TRUE(pane.isSearchingSubfolders());
    EXPECT_FALSE(pane.isContentSearchActive());
    // The first answer: this folder's own matches, before any delay.
    ASSERT_TRUE(pane.recursiveSearchResults());
    // The first answer is a subset of the current listing, ready before any delay passes.
    EXPECT_TRUE(pane.recursiveSearchResults()->isListingSubset());
    EXPECT_EQ(fixture.visibleNames(), std::vector<std::string>{"needle-top.txt"});

    // The name-search delay is 150 ms: at 149 ms nothing is queued, and the remaining 1 ms starts
    // the job.
    fixture.executor->advance(149ms);
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 0u);
    fixture.finishSearch(1ms);
    // The default tree search leaves out the hidden folder, node_modules and the Tool.app package,
    // and other.txt matches only by its contents.
    EXPECT_EQ(fixture.resultNames(), (std::vector<std::string>{"needle-deep.txt", "needle-top.txt"}));
    EXPECT_FALSE(pane.isSearchingSubfolders());
    EXPECT_GT(pane.searchScannedEntries(), 5);
    EXPECT_TRUE(pane.searchDurationSeconds());
    EXPECT_FALSE(pane.searchWasCancelled());
    EXPECT_EQ(fixture.visibleNames(), (std::vector<std::string>{"needle-deep.txt", "needle-top.txt"}));

    // The switches: hidden items (and with them noise folders) only with the tab's switch, packages only with
    // the setting; with the default settings, packages are never entered.
    struct Case {
        const char* name;
        bool includeHidden;
        std::optional<TreskSettings> settings;
        std::vector<std::string> extra;
    };
    TreskSettings packages = fixture.settings;
    packages.treatPackagesAsFolders = true;
    TreskSettings hiddenShown = fixture.settings;
    hiddenShown.showHiddenFiles = true;
    // The tab's hidden switch brings in both the hidden file and the node_modules one, the
    // showHiddenFiles setting only the hidden one, and treatPackagesAsFolders the one inside
    // Tool.app.
    const std::vector<Case> cases = {
        {"no settings", false, std::nullopt, {}},
        {"no settings, hidden switch", true, std::nullopt, {"needle-hidden.txt", "needle-noise.txt"}},
        {"hidden files shown by the settings", false, hiddenShown, {"needle-hidden.txt"}},
        {"packages as folders", false, packages, {"needle-packaged.txt"}},
    };
    for (const Case& test : cases) {
        pane.modifyTabs([&](std::vector<TreskTabItem>& tabs) { tabs[0].searchIncludeHidden = test.includeHidden; });
        // No settings of its own: the pane has the quiet defaults.
        fixture.settings = test.settings.value_or(PaneFixture::quietSettings());
        // Typing the same text again starts a new search each time, so every case gets fresh
        // results.
        pane.updateFilter("needle");
        fixture.finishSearch(150ms);
        std::vector<std::string> expected{"needle-deep.txt", "needle-top.txt"};
        expected.insert(expected.end(), test.extra.begin(), test.extra.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(fixture.resultNames(), expected) << test.name;
    }
}

TEST(PaneSearch, StoppingKeepsWhatWasShown)
{
    SearchTree fixture;
    TreskPaneState& pane = *fixture.pane;
    // With no search running, stopping changes nothing and does not mark the search as cancelled.
    pane.stopActiveSearch(); // nothing runs: nothing changes
    EXPECT_FALSE(pane.searchWasCancelled());

    pane.updateFilter("needle");
    fixture.executor->advance(150ms);
    // After 150 ms the job is queued but has not run, so the stop below catches it before it
    // publishes.
    ASSERT_EQ(fixture.lanes->pending(Lane::userInitiated), 1u);
    pane.stopActiveSearch();
    EXPECT_FALSE(pane.isSearchingSubfolders());
    EXPECT_TRUE(pane.searchWasCancelled());
    fixture.settle(); // the stopped search ends and is not published
    // What was shown before the stop stays: only this folder's own match, with no duration
    // recorded.
    EXPECT_EQ(fixture.resultNames(), std::vector<std::string>{"needle-top.txt"});
    EXPECT_TRUE(pane.searchWasCancelled());
    EXPECT_FALSE(pane.searchDurationSeconds());
}

TEST(PaneSearch, TypingRestartsTheSearchAndALateResultNeverAppears)
{
    SearchTree fixture;
    TreskPaneState& pane = *fixture.pane;
    pane.updateFilter("needle");
    fixture.executor->advance(100ms);
    // New text within the delay restarts the 150 ms wait: at 200 ms in total (100 ms after the
    // retype) nothing is queued, and at 250 ms (150 ms after) one job is.
    pane.updateFilter("needle-d"); // within the delay: the first never starts
    fixture.executor->advance(100ms);
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 0u);
    fixture.executor->advance(50ms);
    ASSERT_EQ(fixture.lanes->pending(Lane::userInitiated), 1u);

    // A third text once the second runs: the second ends after the third and is dropped.
    pane.updateFilter("needle-t");
    // A new query clears the previous search's counters at once.
    EXPECT_EQ(pane.searchScannedEntries(), 0);
    EXPECT_FALSE(pane.searchDurationSeconds());
    fixture.executor->advance(150ms);
    ASSERT_EQ(fixture.lanes->pending(Lane::userInitiated), 2u);
    // Job index 1 is the later "needle-t" search and runs first; it matches only needle-top.txt,
    // since "needle-deep.txt" does not contain "needle-t".
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, 1));
    fixture.executor->runUntilIdle();
    EXPECT_EQ(fixture.resultNames(), std::vector<std::string>{"needle-top.txt"});
    // The older "needle-d" search finishes last and would have found needle-deep.txt, but its
    // answer is dropped and the list keeps needle-top.txt.
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, 0));
    fixture.executor->runUntilIdle();
    EXPECT_EQ(fixture.resultNames(), std::vector<std::string>{"needle-top.txt"});
    EXPECT_FALSE(pane.isSearchingSubfolders());
}

TEST(PaneSearch, ResultsKeepTheTagSortAndTypeStrip)
{
    SearchTree fixture;
    TreskPaneState& pane = *fixture.pane;
    pane.updateFilter("needle");
    fixture.finishSearch(150ms);
    // Search results are sorted again by the tab's sort; here it is by name, descending.
    pane.updateSort(SortField::name, true); // descending
    EXPECT_EQ(fixture.visibleNames(), (std::vector<std::string>{"needle-top.txt", "needle-deep.txt"}));
    pane.modifyTabs([](std::vector<TreskTabItem>& tabs) { tabs[0].quickTypeFilter = QuickTypeFilter::folders; });
    pane.applyFilterAndSort();
    EXPECT_TRUE(pane.visibleEntries().empty());
    // The type strip only narrows what is visible: both results are files, so the "folders" strip
    // hides them, while the result set keeps its two entries.
    EXPECT_EQ(pane.recursiveSearchResults()->size(), 2u); // the text query is not applied again
}

TEST(PaneSearch, ArchiveRowsAreNeverMeasuredAndSummariesCountWhatIsShown)
{
    PaneFixture fixture;
    fixture.dir.makeFileOfSize("sizes/one.bin", 100);
    fixture.dir.makeFileOfSize("sizes/two.bin", 300);
    fixture.dir.makeFile("sizes/empty.bin");
    fixture.dir.makeFileOfSize("sizes/measured/inner.bin", 1000);
    fixture.dir.makeFolder("sizes/unmeasured");
    TreskPaneState& pane = fixture.open(fixture.dir / "sizes");
    EXPECT_EQ(pane.maxVisibleEntryBytes(), 0); // an empty pane
    EXPECT_EQ(pane.totalVisibleFileBytes(), 0);
    pane.reload();
    fixture.settle();
    // Before sizes are calculated, folders count as nothing: the largest row is two.bin at 300,
    // and the total is 100 + 300 + 0 = 400.
    EXPECT_EQ(pane.maxVisibleEntryBytes(), 300); // folders not measured yet are skipped
    EXPECT_EQ(pane.totalVisibleFileBytes(), 400);
    pane.calculateFolderSizesNow();
    fixture.settle();
    EXPECT_EQ(pane.maxVisibleEntryBytes(), 1000);
    // Once measured, the "measured" folder counts 1000, so the largest row is 1000 and the total
    // is 400 + 1000 = 1400; the empty "unmeasured" folder adds 0.
    EXPECT_EQ(pane.totalVisibleFileBytes(), 1400);
    pane.updateFilter("unmeasured");
    // The filter leaves only the empty folder, so the largest visible row is 0.
    EXPECT_EQ(pane.maxVisibleEntryBytes(), 0);

    // Without zip and unzip the archive half is left out and the test passes on the local part
    // alone.
    if (std::system("command -v zip >/dev/null 2>&1 && command -v unzip >/dev/null 2>&1") != 0) {
        return;
    }
    const std::string archive = [&] {
        const vexo::VexoMainThreadMark asTheTest(false);
        return ArchiveVirtualFS::compress({fixture.dir / "sizes"}, "sizes", ArchiveFormat::zip, fixture.dir.path());
    }();
    pane.navigate(VirtualLocation::archive(archive, "sizes"), true);
    fixture.settle();
    ASSERT_FALSE(pane.rawEntries().empty());
    // In an archive, asking for folder sizes starts nothing: no calculation runs and no job is
    // queued.
    pane.calculateFolderSizesNow();
    EXPECT_FALSE(pane.isCalculatingSizes());
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 0u);
}

TEST(PaneSearch, AGitAnswerAfterMovingAwayChangesNothing)
{
    if (std::system("command -v git >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "git is not installed";
    }
    PaneFixture fixture;
    const std::string repo = fixture.dir.makeFolder("repo");
    fixture.dir.makeFile("repo/file.txt", "x");
    fixture.dir.makeFile("plain/file.txt", "x");
    ASSERT_EQ(std::system(("git -C '" + repo + "' init -q").c_str()), 0);
    fixture.settings.showGitBadges = true;
    TreskPaneState& pane = fixture.open(repo);
    pane.reload();
    // Exactly one job is run here: the listing. The Git status that the listing asks for is left
    // queued on the utility lane.
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated));
    fixture.executor->runUntilIdle();
    ASSERT_EQ(fixture.lanes->pending(Lane::utility), 1u); // the repository's Git status, not yet read

    fixture.settings.showGitBadges = false;
    pane.navigate(VirtualLocation::local(fixture.dir / "plain"), true);
    // The settle runs the Git job left from the repository after the pane has moved on; its answer
    // must not reach the new folder.
    fixture.settle();
    EXPECT_FALSE(pane.gitReport());
    ASSERT_EQ(pane.rawEntries().size(), 1u);
    // The file in the plain folder keeps the clean status, so the late repository answer touched
    // no row.
    EXPECT_EQ(pane.rawEntries()[0].gitStatus(), GitFileStatus::clean);
    pane.watcher().stop();
}
