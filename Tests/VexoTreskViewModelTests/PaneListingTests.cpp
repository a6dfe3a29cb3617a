// Listing a pane's place (folders, archives, smart groups, This PC), the order in which overlapping
// listings may land, the real directory watcher's silent refresh, and what survives a re-listing.
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Support/PaneFixture.h"
#include "TestSupport/EnvironmentOverride.h"
#include "VexoTreskCore/Engine/ArchiveVirtualFS.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::PaneFixture;

namespace {

bool haveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Makes a change in the watched folder and runs the watcher's post once it has come (real time).
void changeAndDeliver(PaneFixture& fixture, const std::function<void()>& change)
{
    const int seen = fixture.executor->posts();
    change();
    ASSERT_TRUE(fixture.executor->waitForPostAfter(seen)) << "the watcher never reported the change";
    fixture.executor->runUntilIdle();
}

} // namespace

TEST(PaneListing, EachKindOfPlaceListsAndOnlyLocalFoldersAreWatched)
{
    PaneFixture fixture;
    fixture.dir.makeFile("docs/readme.txt", "hello");
    fixture.dir.makeFile("docs/sub/deep.txt", "deep");
    const bool zipTools = haveTool("zip") && haveTool("unzip");
    std::string archive;
    if (zipTools) {
        const vexo::VexoMainThreadMark asTheTest(false);
        archive = ArchiveVirtualFS::compress({fixture.dir / "docs"}, "bundle", ArchiveFormat::zip, fixture.dir.path());
    }
    // The smart group reads the user's folders: point them into the test folder.
    const std::string home = fixture.dir.makeFolder("home");
    fixture.dir.makeFileOfSize("home/Downloads/fresh.bin", 10);
    vexo::test::EnvironmentOverride homeOverride("HOME", home.c_str());
    vexo::test::EnvironmentOverride configOverride("XDG_CONFIG_HOME", (home + "/.config").c_str());

    TreskSettings& settings = fixture.settings;
    settings.showGitBadges = true;
    settings.autoCalculateFolderSizes = true;
    TreskPaneState& pane = fixture.open(fixture.dir / "docs");

    struct Case {
        const char* name;
        std::optional<VirtualLocation> place;
        std::vector<std::string> rows;
        bool metadataWork;
    };
    std::vector<Case> cases = {
        {"a folder", std::nullopt, {"readme.txt", "sub"}, true},
        {"This PC", VirtualLocation::thisPC(), {}, false},
        {"a smart group", VirtualLocation::smartGroup(SmartGroupKind::downloads), {"fresh.bin"}, false},
    };
    if (zipTools) {
        cases.push_back({"an archive's folder", VirtualLocation::archive(archive, "docs"), {"readme.txt", "sub"}, false});
    }
    for (const Case& test : cases) {
        if (test.place) {
            pane.navigate(*test.place, true);
        } else {
            pane.reload();
        }
        EXPECT_TRUE(pane.isLoading()) << test.name;
        ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated)) << test.name;
        fixture.executor->runUntilIdle();
        EXPECT_FALSE(pane.isLoading()) << test.name;
        EXPECT_FALSE(pane.errorMessage()) << test.name << ": " << pane.errorMessage().value_or("");
        EXPECT_EQ(fixture.rawNames(), test.rows) << test.name;
        // Git status (utility lane) and folder sizes (user-initiated lane) start only for a local folder.
        EXPECT_EQ(fixture.lanes->pending(Lane::utility) > 0, test.metadataWork) << test.name;
        EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated) > 0, test.metadataWork) << test.name;
        EXPECT_EQ(pane.isCalculatingSizes(), test.metadataWork) << test.name;
        fixture.settle();
        if (!test.metadataWork) {
            EXPECT_FALSE(pane.gitReport()) << test.name;
        }
    }
    // The last place is not a local folder: the folder first shown is no longer watched.
    const int seen = fixture.executor->posts();
    fixture.dir.makeFile("docs/after.txt");
    EXPECT_FALSE(fixture.executor->waitForPostAfter(seen, std::chrono::milliseconds(600)));
}

TEST(PaneListing, OnlyTheNewestOfTwoReloadsIsShown)
{
    PaneFixture fixture;
    fixture.dir.makeFile("first/one.txt");
    fixture.dir.makeFile("second/two.txt");
    TreskPaneState& pane = fixture.open(fixture.dir / "first");
    pane.reload();
    pane.navigate(VirtualLocation::local(fixture.dir / "second"), true);
    ASSERT_EQ(fixture.lanes->pending(Lane::userInitiated), 2u);

    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, 1)); // the second finishes first
    fixture.executor->runUntilIdle();
    EXPECT_FALSE(pane.isLoading());
    EXPECT_EQ(fixture.rawNames(), std::vector<std::string>{"two.txt"});
    const std::int64_t revision = pane.tableRevision();

    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, 0)); // the first ends last and is dropped
    fixture.executor->runUntilIdle();
    EXPECT_EQ(fixture.rawNames(), std::vector<std::string>{"two.txt"});
    EXPECT_EQ(fixture.visibleNames(), std::vector<std::string>{"two.txt"});
    EXPECT_EQ(pane.tableRevision(), revision);
    EXPECT_FALSE(pane.isLoading());
}

TEST(PaneListing, AFolderThatCannotBeListedShowsTheError)
{
    PaneFixture fixture;
    fixture.dir.makeFile("ok/file.txt");
    TreskPaneState& pane = fixture.open(fixture.dir / "ok");
    pane.reload();
    fixture.settle();
    pane.selectAll();
    ASSERT_EQ(fixture.visibleNames().size(), 1u);

    TreskSettings& settings = fixture.settings;
    settings.showGitBadges = true;
    settings.autoCalculateFolderSizes = true;
    pane.navigate(VirtualLocation::local(fixture.dir / "missing"), true);
    const std::int64_t revision = pane.tableRevision();
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated));
    fixture.executor->runUntilIdle();
    EXPECT_FALSE(pane.isLoading());
    EXPECT_TRUE(pane.rawEntries().empty());
    EXPECT_TRUE(pane.visibleEntries().empty());
    EXPECT_EQ(pane.tableRevision(), revision + 1);
    ASSERT_TRUE(pane.errorMessage());
    EXPECT_NE(pane.errorMessage()->find("No such file or directory"), std::string::npos) << *pane.errorMessage();
    EXPECT_EQ(fixture.lanes->pending(Lane::utility) + fixture.lanes->pending(Lane::userInitiated), 0u);

    pane.reload(); // the next reload clears the text at once
    EXPECT_FALSE(pane.errorMessage());
}

TEST(PaneListing, TheWatcherRefreshesSilentlyAndOnlyTheFolderStillShown)
{
    PaneFixture fixture;
    fixture.dir.makeFile("watched/old.txt");
    fixture.dir.makeFolder("elsewhere");
    TreskPaneState& pane = fixture.open(fixture.dir / "watched");
    pane.reload();
    fixture.settle();

    changeAndDeliver(fixture, [&] { fixture.dir.makeFile("watched/new.txt"); });
    EXPECT_EQ(fixture.lanes->pending(Lane::utility), 1u); // a silent refresh, on the lower lane
    EXPECT_FALSE(pane.isLoading());
    fixture.settle();
    EXPECT_EQ(fixture.rawNames(), (std::vector<std::string>{"new.txt", "old.txt"}));
    EXPECT_FALSE(pane.isLoading());

    // An event that is still on its way when the user moves on is dropped on arrival.
    const int seen = fixture.executor->posts();
    fixture.dir.makeFile("watched/late.txt");
    ASSERT_TRUE(fixture.executor->waitForPostAfter(seen));
    pane.navigate(VirtualLocation::local(fixture.dir / "elsewhere"), true);
    fixture.executor->runUntilIdle();
    EXPECT_EQ(fixture.lanes->pending(Lane::utility), 0u);
    fixture.settle();
    EXPECT_TRUE(pane.rawEntries().empty());
}

TEST(PaneListing, ARefreshArmedUnderOlderSettingsNeverReplacesTheNewerListing)
{
    PaneFixture fixture;
    fixture.dir.makeFile("watched/.hid");
    fixture.dir.makeFile("watched/shown.txt");
    fixture.settings.showHiddenFiles = false;
    TreskPaneState& pane = fixture.open(fixture.dir / "watched");
    pane.reload();
    fixture.settle();
    ASSERT_EQ(fixture.rawNames(), std::vector<std::string>{"shown.txt"});

    // A change the watcher reported under the old settings still waits on the main thread when hidden
    // files are turned on; then the reload ends first and the refresh the change asked for after it.
    const int seen = fixture.executor->posts();
    fixture.dir.makeFile("watched/new.txt");
    ASSERT_TRUE(fixture.executor->waitForPostAfter(seen));
    fixture.settings.showHiddenFiles = true;
    pane.reload();
    fixture.executor->runUntilIdle();
    ASSERT_EQ(fixture.lanes->pending(Lane::utility), 1u);
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated));
    fixture.executor->runUntilIdle();
    ASSERT_TRUE(fixture.lanes->runJob(Lane::utility));
    fixture.executor->runUntilIdle();
    EXPECT_EQ(fixture.rawNames(), (std::vector<std::string>{".hid", "new.txt", "shown.txt"}));
    pane.watcher().stop();
}

TEST(PaneListing, AnOlderSilentRefreshThatEndsLastIsDropped)
{
    PaneFixture fixture;
    fixture.dir.makeFile("watched/keep.txt");
    TreskPaneState& pane = fixture.open(fixture.dir / "watched");
    pane.reload();
    fixture.settle();

    changeAndDeliver(fixture, [&] { fixture.dir.makeFile("watched/a.txt"); });
    changeAndDeliver(fixture, [&] { fixture.dir.makeFile("watched/b.txt"); });
    ASSERT_EQ(fixture.lanes->pending(Lane::utility), 2u);

    ASSERT_TRUE(fixture.lanes->runJob(Lane::utility, 1)); // the newer listing ends first
    fixture.executor->runUntilIdle();
    EXPECT_EQ(fixture.rawNames(), (std::vector<std::string>{"a.txt", "b.txt", "keep.txt"}));

    // The older one lists only now, after another file was made; still, its listing started before the
    // rows shown and is not applied over them.
    fixture.dir.makeFile("watched/c.txt");
    ASSERT_TRUE(fixture.lanes->runJob(Lane::utility, 0));
    fixture.executor->runUntilIdle();
    EXPECT_EQ(fixture.rawNames(), (std::vector<std::string>{"a.txt", "b.txt", "keep.txt"}));
    pane.watcher().stop();
}

TEST(PaneListing, MeasuredSizesAndGitBadgesSurviveRelisting)
{
    if (!haveTool("git")) {
        GTEST_SKIP() << "git is not installed";
    }
    PaneFixture fixture;
    const std::string repo = fixture.dir.makeFolder("repo");
    fixture.dir.makeFileOfSize("repo/sub/payload.bin", 5000);
    fixture.dir.makeFile("repo/sub/notes.txt", "one");
    fixture.dir.makeFile("repo/tracked.txt", "one");
    fixture.dir.makeFile("repo/.gitignore", "*.log\n");
    const std::string git = "git -C '" + repo + "' -c user.name=t -c user.email=t@t ";
    ASSERT_EQ(std::system((git + "init -q && " + git + "add -A && " + git + "commit -qm init").c_str()), 0);
    fixture.dir.makeFile("repo/tracked.txt", "two");
    fixture.dir.makeFile("repo/sub/notes.txt", "two");
    fixture.dir.makeFile("repo/debug.log", "ignored");

    TreskSettings& settings = fixture.settings;
    settings.showGitBadges = true;
    TreskPaneState& pane = fixture.open(repo);
    pane.reload();
    fixture.settle();
    ASSERT_TRUE(pane.gitReport());
    auto rowNamed = [&](const std::string& name) {
        for (const FileEntry& row : pane.rawEntries()) {
            if (row.name() == name) {
                return row;
            }
        }
        throw std::runtime_error("no row " + name);
    };
    EXPECT_EQ(rowNamed("tracked.txt").gitStatus(), GitFileStatus::modified);
    EXPECT_EQ(rowNamed("sub").gitStatus(), GitFileStatus::modified); // the enclosing folder carries the change
    EXPECT_EQ(rowNamed("debug.log").gitStatus(), GitFileStatus::clean); // not in the report: clean

    pane.calculateFolderSizesNow();
    EXPECT_TRUE(pane.isCalculatingSizes());
    fixture.settle();
    EXPECT_FALSE(pane.isCalculatingSizes());
    EXPECT_EQ(rowNamed("sub").calculatedFolderBytes(), 5003);
    EXPECT_EQ(pane.cachedFolderSizes().at(repo + "/sub"), 5003);

    // A silent refresh keeps the badges of the last report until the new one comes, and the cached sizes.
    changeAndDeliver(fixture, [&] { fixture.dir.makeFile("repo/new.txt"); });
    ASSERT_TRUE(fixture.lanes->runJob(Lane::utility)); // the listing only
    fixture.executor->runUntilIdle();
    EXPECT_EQ(rowNamed("tracked.txt").gitStatus(), GitFileStatus::modified);
    EXPECT_EQ(rowNamed("sub").calculatedFolderBytes(), 5003);
    EXPECT_EQ(rowNamed("new.txt").gitStatus(), GitFileStatus::clean);
    fixture.settle();
    EXPECT_EQ(rowNamed("new.txt").gitStatus(), GitFileStatus::untracked);

    // A full reload shows the measured size at once, before any new measurement.
    settings.showGitBadges = false;
    pane.reload();
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated));
    fixture.executor->runUntilIdle();
    EXPECT_EQ(rowNamed("sub").calculatedFolderBytes(), 5003);
    EXPECT_FALSE(pane.gitReport()); // badges off in these settings
    pane.watcher().stop();
}

TEST(PaneListing, AReloadDuringAMeasurementDropsItsResult)
{
    PaneFixture fixture;
    fixture.dir.makeFileOfSize("top/sub/file.bin", 100);
    TreskPaneState& pane = fixture.open(fixture.dir / "top");
    pane.reload();
    fixture.settle();
    pane.calculateFolderSizesNow();
    ASSERT_TRUE(pane.isCalculatingSizes());
    pane.reload();
    EXPECT_FALSE(pane.isCalculatingSizes());
    fixture.settle();
    EXPECT_FALSE(pane.isCalculatingSizes());
    EXPECT_TRUE(pane.cachedFolderSizes().empty());
    EXPECT_FALSE(pane.rawEntries().front().calculatedFolderBytes());

    // With no folder listed, nothing starts and the flag is left as it was.
    fixture.dir.makeFile("flat/a.txt");
    pane.navigate(VirtualLocation::local(fixture.dir / "flat"), true);
    fixture.settle();
    pane.calculateFolderSizesNow();
    EXPECT_FALSE(pane.isCalculatingSizes());
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 0u);
}

TEST(PaneListing, RebuildingPrunesTheSelectionToWhatIsVisible)
{
    PaneFixture fixture;
    for (const char* name : {"a.txt", "b.txt", "c.md"}) {
        fixture.dir.makeFile(std::string("f/") + name);
    }
    TreskPaneState& pane = fixture.open(fixture.dir / "f");
    int selectionCallbacks = 0;
    pane.setOnSelectionChanged([&](const std::optional<FileEntry>&) { ++selectionCallbacks; });
    pane.reload();
    fixture.settle();
    pane.selectAll();
    ASSERT_EQ(selectionCallbacks, 1);

    pane.updateFilter("txt");
    EXPECT_EQ(fixture.visibleNames(), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(pane.selectedIDs(), (TreskPaneState::IDSet{fixture.dir / "f/a.txt", fixture.dir / "f/b.txt"}));

    pane.modifyTabs([](std::vector<TreskTabItem>& tabs) { tabs[0].quickTypeFilter = QuickTypeFilter::folders; });
    pane.applyFilterAndSort();
    EXPECT_TRUE(pane.visibleEntries().empty());
    EXPECT_TRUE(pane.selectedIDs().empty());
    EXPECT_EQ(selectionCallbacks, 1); // pruning never calls it
}

TEST(PaneListing, ObserversHearEveryChange)
{
    PaneFixture fixture;
    fixture.dir.makeFile("f/a.txt");
    TreskPaneState& pane = fixture.open(fixture.dir / "f");
    std::vector<PaneProperty> heard;
    const ObserverToken observing = pane.addObserver([&](PaneProperty property) { heard.push_back(property); });
    pane.reload();
    fixture.settle();
    auto count = [&](PaneProperty property) { return std::count(heard.begin(), heard.end(), property); };
    EXPECT_EQ(count(PaneProperty::isLoading), 2);
    EXPECT_EQ(count(PaneProperty::rawEntries), 1);
    EXPECT_EQ(count(PaneProperty::visibleEntries), 1);
    EXPECT_EQ(count(PaneProperty::tableRevision), 1);
    EXPECT_EQ(count(PaneProperty::selectedIDs), 1); // published even when nothing was pruned
    pane.watcher().stop();
}

TEST(PaneListing, TheWatchIsArmedByTheCurrentListingOnly)
{
    PaneFixture fixture;
    fixture.dir.makeFolder("first");
    fixture.dir.makeFolder("second");
    TreskPaneState& pane = fixture.open(fixture.dir / "first");

    // Nothing is watched until the listing job runs: it arms the watch before it reads the folder.
    pane.reload();
    pane.navigate(VirtualLocation::local(fixture.dir / "second"), true);
    ASSERT_EQ(fixture.lanes->pending(Lane::userInitiated), 2u);
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, 1));
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, 0)); // the older listing ends last
    fixture.executor->runUntilIdle();

    int seen = fixture.executor->posts();
    fixture.dir.makeFile("first/ignored.txt");
    EXPECT_FALSE(fixture.executor->waitForPostAfter(seen, std::chrono::milliseconds(600)))
        << "the older listing armed its folder over the newer one";
    changeAndDeliver(fixture, [&] { fixture.dir.makeFile("second/seen.txt"); });

    // A stop (a place that is no folder) also outruns a listing still on its way.
    pane.navigate(VirtualLocation::local(fixture.dir / "first"), true);
    pane.navigate(VirtualLocation::thisPC(), true);
    fixture.settle();
    seen = fixture.executor->posts();
    fixture.dir.makeFile("first/also-ignored.txt");
    fixture.dir.makeFile("second/also-ignored.txt");
    EXPECT_FALSE(fixture.executor->waitForPostAfter(seen, std::chrono::milliseconds(600)));
}
