// The studio model's construction from the real state file, saving, tear-down and the mount monitor.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/mount.h>

#include "Support/StudioFixture.h"
#include "TestSupport/MountNamespace.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"

using namespace vexo::viewmodel;
using vexo::test::EnvironmentOverride;
using vexo::viewmodel::test::StudioFixture;

TEST(StudioState, AShelfItemThatIsGoneIsDroppedAndForgottenAtTheNextSave)
{
    StudioFixture fixture;
    TreskPersistedState state = StudioFixture::quietState();
    const std::string kept = fixture.dir.makeFile("kept.txt", "x");
    const std::string folder = fixture.dir.makeFolder("kept folder");
    const std::string deleted = fixture.dir.makeFile("deleted.txt", "x");
    state.shelfPaths = {deleted, kept, fixture.dir / "never-existed", folder};
    state.recentFolderPaths = {fixture.dir / "gone folder"}; // loaded as it is
    fixture.writeState(state);
    std::filesystem::remove(deleted);

    TreskStudioViewModel& model = fixture.start(std::nullopt);
    fixture.settle();
    EXPECT_EQ(*model.shelfURLs, (std::vector<std::string>{kept, folder}));
    EXPECT_EQ(*model.recentFolderPaths, state.recentFolderPaths);
    // Construction itself writes nothing back.
    fixture.lanes->flush();
    EXPECT_EQ(fixture.readState()->shelfPaths.size(), 4u);

    model.persistState();
    EXPECT_EQ(fixture.readState()->shelfPaths.size(), 4u) << "written on the persistence lane, not at the call";
    model.waitForPendingWrites();
    const TreskPersistedState saved = *fixture.readState();
    EXPECT_EQ(saved.shelfPaths, (std::vector<std::string>{kept, folder}));
    EXPECT_EQ(saved.settings, *model.settings);
    EXPECT_EQ(saved.favorites, state.favorites);
    EXPECT_EQ(saved.recentFolderPaths, state.recentFolderPaths);
}

TEST(StudioState, ASaveBeforeTheShelfIsLookedUpKeepsTheStoredShelf)
{
    StudioFixture fixture;
    TreskPersistedState state = StudioFixture::quietState();
    const std::string stored = fixture.dir.makeFile("stored.txt", "x");
    const std::string added = fixture.dir.makeFile("added.txt", "x");
    state.shelfPaths = {stored};
    fixture.writeState(state);

    TreskStudioViewModel& model = fixture.start(std::nullopt);
    EXPECT_TRUE(model.shelfURLs->empty()) << "looked up off the main thread";
    model.addURLsToShelf({added});
    model.waitForPendingWrites();
    EXPECT_EQ(fixture.readState()->shelfPaths, (std::vector<std::string>{stored, added}));

    fixture.settle();
    EXPECT_EQ(*model.shelfURLs, (std::vector<std::string>{stored, added}));
    model.persistState();
    model.waitForPendingWrites();
    EXPECT_EQ(fixture.readState()->shelfPaths, (std::vector<std::string>{stored, added}));
}

TEST(StudioState, TheStoredLanguageHoldsUnlessTheKitFollowsTheSystem)
{
    struct Case {
        bool followSystem;
        VexoLanguage stored;
        VexoLanguage expected;
    };
    // The system speaks German here; the kit's own explicit choice is French.
    const Case cases[] = {
        {true, VexoLanguage::tr, VexoLanguage::de},
        {false, VexoLanguage::tr, VexoLanguage::tr},
        {false, VexoLanguage::en, VexoLanguage::en},
    };
    for (const Case& c : cases) {
        StudioFixture fixture;
        EnvironmentOverride language("LANGUAGE", "de_DE");
        EnvironmentOverride all("LC_ALL", "de_DE.UTF-8");
        if (c.followSystem) {
            VexoLanguages::setFollowSystem();
        } else {
            VexoLanguages::setCurrent(VexoLanguage::fr);
        }
        TreskPersistedState state = StudioFixture::quietState();
        state.settings.language = c.stored;
        TreskStudioViewModel& model = fixture.start(state);
        EXPECT_EQ(model.settings->language, c.expected) << c.followSystem << " " << VexoLanguages::rawValue(c.stored);

        // The replaced language is what the next save stores.
        model.persistState();
        model.waitForPendingWrites();
        EXPECT_EQ(fixture.readState()->settings.language, c.expected);
    }
}

TEST(StudioState, FourPanesAtTheUserFoldersAndASingleLayoutListsOnlyTheFirst)
{
    StudioFixture fixture;
    // The user's Downloads folder has another name; the other two fall back to their plain names.
    fixture.dir.makeFile("home/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/İndirilenler\"\n");
    fixture.dir.makeFile("home/İndirilenler/file.zip", "x");
    fixture.dir.makeFile("home/Desktop/note.txt", "x");
    TreskPersistedState state = StudioFixture::quietState();
    state.settings.defaultLayout = PaneLayoutMode::single;
    state.settings.defaultViewMode = ViewDisplayMode::columns;
    state.settings.showInspectorByDefault = false;

    TreskStudioViewModel& model = fixture.start(state);
    EXPECT_EQ(*model.layoutMode, PaneLayoutMode::single);
    EXPECT_FALSE(*model.showInspector);
    const std::vector<std::string> folders = {fixture.home, fixture.home + "/İndirilenler",
                                              fixture.home + "/Desktop", fixture.home + "/Documents"};
    ASSERT_EQ(model.panes().size(), 4u);
    for (int id = 0; id < 4; ++id) {
        const TreskPaneState& pane = model.pane(id);
        EXPECT_EQ(pane.id(), id);
        EXPECT_EQ(pane.currentLocalDirectory(), folders[static_cast<std::size_t>(id)]);
        EXPECT_EQ(pane.activeTab().viewMode, ViewDisplayMode::columns);
        EXPECT_EQ(pane.isLoading(), id == 0) << id;
    }
    // The first pane's listing, and the look at whether the other start folders exist.
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 2u);

    fixture.settle();
    EXPECT_FALSE(model.pane(0).visibleEntries().empty());
    for (int id = 1; id < 4; ++id) {
        EXPECT_TRUE(model.pane(id).visibleEntries().empty()) << id;
    }
}

TEST(StudioState, APaneWhoseStartFolderIsMissingStartsInTheHomeFolder)
{
    StudioFixture fixture;
    // A system without xdg-user-dirs: no Desktop and no Documents.
    std::filesystem::remove_all(fixture.home + "/Desktop");
    std::filesystem::remove_all(fixture.home + "/Documents");
    fixture.dir.makeFile("home/Downloads/file.zip", "x");
    TreskPersistedState state = StudioFixture::quietState();
    state.settings.defaultLayout = PaneLayoutMode::quad;

    TreskStudioViewModel& model = fixture.start(state);
    fixture.settle();
    const std::vector<std::string> folders = {fixture.home, fixture.home + "/Downloads", fixture.home, fixture.home};
    for (int id = 0; id < 4; ++id) {
        const TreskPaneState& pane = model.pane(id);
        EXPECT_EQ(pane.currentLocalDirectory(), folders[static_cast<std::size_t>(id)]) << id;
        EXPECT_EQ(pane.errorMessage(), std::nullopt) << id;
        EXPECT_TRUE(pane.activeTab().backStack.empty()) << id << ": the fallback is no step to go back to";
        EXPECT_FALSE(pane.visibleEntries().empty()) << id;
    }
    EXPECT_EQ(*model.layoutMode, PaneLayoutMode::quad);
    EXPECT_EQ(model.settings->defaultLayout, PaneLayoutMode::quad);
}

TEST(StudioState, OnlyTheActivePanesSelectionDrivesTheInspector)
{
    StudioFixture fixture;
    fixture.dir.makeFile("home/Downloads/download.bin", "x");
    fixture.dir.makeFile("home/home.txt", "x");
    TreskStudioViewModel& model = fixture.start();
    fixture.settle();
    ASSERT_EQ(*model.activePaneIndex, 0);

    model.pane(1).selectAll();
    EXPECT_FALSE(model.inspectedEntry->has_value());
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 0u) << "no inspection started";

    model.pane(0).selectMatchingPattern("home.txt");
    // Inspected once the selection has rested.
    fixture.executor->advance(TreskStudioViewModel::kInspectionSettleDelay);
    ASSERT_TRUE(model.inspectedEntry->has_value());
    EXPECT_EQ((*model.inspectedEntry)->name(), "home.txt");
    fixture.settle();
    ASSERT_TRUE(model.inspectionReport->has_value());
    EXPECT_EQ((*model.inspectionReport)->url, fixture.home + "/home.txt");
}

TEST(StudioState, TearDownStopsThePanesWorkWithdrawsTheTileAndMayBeCalledTwice)
{
    StudioFixture fixture;
    fixture.dir.makeFile("home/a.txt", "x");
    TreskStudioViewModel& model = fixture.start();
    fixture.lanes->flush();
    ASSERT_EQ(StudioFixture::tiles(model).size(), 1u);

    // A toast and an inspection under way are not the tear-down's business.
    model.showToast("bye", false);
    model.inspectEntry(StudioFixture::entryAt(fixture.home + "/a.txt"));
    model.publishLiveTile(); // still waiting when the tile is withdrawn
    model.persistState();
    model.tearDown();
    model.tearDown();
    model.waitForPendingWrites();
    EXPECT_TRUE(StudioFixture::tiles(model).empty());
    EXPECT_TRUE(fixture.readState().has_value()) << "the save asked for before tear-down is written";

    fixture.settle();
    EXPECT_TRUE(model.pane(0).isLoading()) << "the cancelled listing is never applied";
    EXPECT_TRUE(model.pane(0).visibleEntries().empty());
    EXPECT_TRUE(model.inspectionReport->has_value());
    fixture.executor->advance(TreskStudioViewModel::kToastLifetime);
    EXPECT_FALSE(model.toastMessage->has_value());
}

TEST(StudioState, AMountRefreshesTheVolumeListAndNothingElse)
{
    if (::geteuid() != 0 || !vexo::test::privateMountNamespace()) {
        GTEST_SKIP() << "needs a private mount namespace";
    }
    StudioFixture fixture;
    TreskStudioViewModel& model = fixture.start();
    EXPECT_TRUE(model.mountedVolumes->empty()) << "the list arrives from the lanes";
    fixture.settle();
    const std::size_t before = model.mountedVolumes->size();
    const std::int64_t trash = *model.trashItemCount;
    fixture.lanes->flush();

    // Something lands in the Trash meanwhile: a mount must not recount it, nor republish the tile.
    fixture.dir.makeFile("home/.local/share/Trash/files/old.txt", "x");
    fixture.dir.makeFile("home/.local/share/Trash/info/old.txt.trashinfo",
                         "[Trash Info]\nPath=/old.txt\nDeletionDate=2026-01-01T00:00:00\n");
    const std::string mountPoint = fixture.dir.makeFolder("home/USB Stick");
    ASSERT_EQ(::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m"), 0);
    bool seen = false;
    for (int attempt = 0; attempt < 50 && !seen; ++attempt) {
        fixture.executor->waitForPostAfter(fixture.executor->posts(), std::chrono::milliseconds(200));
        fixture.settle();
        for (const MountedVolumeInfo& volume : *model.mountedVolumes) {
            seen = seen || volume.url() == mountPoint;
        }
    }
    ::umount(mountPoint.c_str());
    EXPECT_TRUE(seen);
    EXPECT_EQ(model.mountedVolumes->size(), before + 1);
    EXPECT_EQ(*model.trashItemCount, trash);
    EXPECT_EQ(fixture.lanes->pendingWrites(), 0u);
}
