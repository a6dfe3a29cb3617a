// Quick-access pins and favourites, saved workspaces applied to the panes, and ejecting a volume.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "Support/StudioFixture.h"
#include "VexoKit/Platform/Uuid.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::StudioFixture;

namespace {

struct Places : StudioFixture {
    explicit Places(PaneLayoutMode mode = PaneLayoutMode::dualHorizontal)
    {
        dir.makeFolder("home/projects/app");
        TreskPersistedState state = quietState();
        state.settings.defaultLayout = mode;
        // Favourites are cleared so every test starts counting pins from an empty list.
        state.favorites.clear();
        start(state);
        settle();
        lanes->flush();
    }

    std::vector<std::string> favoritePaths() const
    {
        std::vector<std::string> paths;
        for (const FavoritePlace& favorite : *model->favorites) {
            paths.push_back(favorite.path());
        }
        return paths;
    }
};

// Each requested mount path is recorded. If refusal is set, its text is thrown as a runtime_error,
// standing in for a system that declines to eject.
class ScriptedEjector : public VolumeEjector {
public:
    void unmountAndEject(const std::string& mountPath) override
    {
        asked.push_back(mountPath);
        if (refusal) {
            throw std::runtime_error(*refusal);
        }
    }
    std::vector<std::string> asked;
    std::optional<std::string> refusal;
};

} // namespace

TEST(StudioPlaces, AQuickAccessPinIsStoredResolvedAndOnlyOnce)
{
    Places fixture;
    TreskStudioViewModel& model = *fixture.model;
    const std::string resolved = fixture.dir / "home/projects/app";

    // The path given to pinFolderToQuickAccess is resolved, so ./x/.. disappears. The pin's name
    // is the last component, it uses the star.fill symbol, and it gets a fresh valid uuid.
    model.pinFolderToQuickAccess(fixture.dir / "home/projects/./x/../app");
    ASSERT_EQ(model.favorites->size(), 1u);
    const FavoritePlace& pinned = model.favorites->front();
    EXPECT_EQ(pinned.path(), resolved);
    EXPECT_EQ(pinned.name(), "app");
    EXPECT_EQ(pinned.symbolName(), "star.fill");
    EXPECT_TRUE(vexo::uuid::isValid(pinned.id()));
    EXPECT_EQ(*model.toastMessage, "Pinned app to Quick Access");

    // A second pin of the same resolved path is refused with a non-error toast, and the list stays
    // at one.
    model.pinFolderToQuickAccess(resolved);
    EXPECT_EQ(model.favorites->size(), 1u);
    EXPECT_EQ(*model.toastMessage, "Already in Quick Access");
    EXPECT_FALSE(*model.toastIsError);
    model.waitForPendingWrites();
    EXPECT_EQ(fixture.readState()->favorites, *model.favorites);
}

TEST(StudioPlaces, AToastNamingAFolderShowsItsNameVisiblyAndThePinKeepsTheStoredName)
{
    Places fixture;
    TreskStudioViewModel& model = *fixture.model;
    // This name holds a newline and other non-printing bytes.
    const std::string name = "new\nline\xe2\x80\xae" "cod.exe";
    const std::string folder = fixture.dir.makeFolder("home/" + name);
    model.pinFolderToQuickAccess(folder);
    // The toast shows those characters escaped, while the stored path keeps the exact bytes.
    EXPECT_EQ(*model.toastMessage, "Pinned new\\nline\\u202ecod.exe to Quick Access");
    ASSERT_EQ(model.favorites->size(), 1u);
    EXPECT_EQ(model.favorites->front().path(), folder);
}

TEST(StudioPlaces, TheCurrentFolderIsPinnedAsItIsAndNothingHappensOutsideALocalFolder)
{
    Places fixture;
    TreskStudioViewModel& model = *fixture.model;
    model.pane(0).navigate(VirtualLocation::thisPC(), true);
    fixture.settle();
    // This PC is not a local folder, so nothing is pinned and no toast is raised.
    model.pinCurrentFolderToFavorites();
    EXPECT_TRUE(model.favorites->empty());
    EXPECT_FALSE(model.toastMessage->has_value());

    model.pane(0).navigate(VirtualLocation::local(fixture.dir / "home/projects/../projects"), true);
    fixture.settle();
    model.pinCurrentFolderToFavorites();
    // Unlike the quick-access pin, this pin keeps the ".." path as given. Its toast is worded
    // differently, and its duplicate check uses that text.
    EXPECT_EQ(fixture.favoritePaths(), std::vector<std::string>{fixture.dir / "home/projects/../projects"})
        << "not standardised";
    EXPECT_EQ(*model.toastMessage, "Pinned projects");
    model.pinCurrentFolderToFavorites();
    EXPECT_EQ(model.favorites->size(), 1u);
    EXPECT_EQ(*model.toastMessage, "Already in Favorites");

    // Appended at the end, in Turkish with the settings' language.
    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::tr; });
    model.pinFolderToQuickAccess(fixture.home);
    EXPECT_EQ(fixture.favoritePaths().back(), fixture.home);
    EXPECT_EQ(*model.toastMessage, "home Hızlı Erişime sabitlendi");
}

TEST(StudioPlaces, RemovingAFavoriteByIdSavesWithoutAToast)
{
    Places fixture;
    TreskStudioViewModel& model = *fixture.model;
    model.pinFolderToQuickAccess(fixture.home);
    model.pinFolderToQuickAccess(fixture.dir / "home/projects");
    model.toastMessage = std::nullopt;
    const FavoritePlace first = model.favorites->front();

    // Removal is by id; a second removal of the same favourite changes nothing. Neither call
    // raises a toast, but the list is still saved.
    model.removeFavorite(first);
    EXPECT_EQ(fixture.favoritePaths(), std::vector<std::string>{fixture.dir / "home/projects"});
    model.removeFavorite(first);
    EXPECT_EQ(model.favorites->size(), 1u);
    EXPECT_FALSE(model.toastMessage->has_value());
    model.waitForPendingWrites();
    EXPECT_EQ(fixture.readState()->favorites, *model.favorites);
}

TEST(StudioPlaces, SavingAWorkspaceTrimsItsNameAndKeepsOnlyLocalTabsOfShownPanes)
{
    Places fixture;
    TreskStudioViewModel& model = *fixture.model;
    // A name that trims to nothing saves no workspace and raises no toast.
    model.saveCurrentWorkspace(" \n\t ");
    EXPECT_TRUE(model.workspaces->empty());
    EXPECT_FALSE(model.toastMessage->has_value());

    model.pane(0).addTab(VirtualLocation::local(fixture.dir / "home/projects"));
    model.pane(0).addTab(VirtualLocation::thisPC());
    model.pane(1).navigate(VirtualLocation::archive(fixture.dir / "home/a.zip", ""), true);
    model.pane(2).addTab(VirtualLocation::local(fixture.dir / "home/projects/app"));
    fixture.settle();

    // Names are trimmed ("  Daily \n" becomes "Daily") and new workspaces are inserted first. The
    // toast names the last one saved.
    model.saveCurrentWorkspace("  Daily \n");
    model.saveCurrentWorkspace("Second");
    ASSERT_EQ(model.workspaces->size(), 2u);
    EXPECT_EQ(model.workspaces->front().name(), "Second") << "newest first";
    const SavedWorkspace& daily = model.workspaces->back();
    EXPECT_EQ(daily.name(), "Daily");
    EXPECT_EQ(daily.layoutMode(), PaneLayoutMode::dualHorizontal);
    // Only local tabs of shown panes are kept. Pane 0 keeps home and projects but drops This PC.
    // Pane 1, showing an archive, gives an empty list. Hidden pane 2 is left out.
    EXPECT_EQ(daily.panePaths(), (std::vector<std::vector<std::string>>{
                                     {fixture.home, fixture.dir / "home/projects"}, {}}))
        << "pane 1 shows an archive; pane 2 is hidden";
    EXPECT_EQ(*model.toastMessage, "Workspace 'Second' saved");
    model.waitForPendingWrites();
    EXPECT_EQ(fixture.readState()->workspaces, *model.workspaces);

    // Deleting removes that workspace and saves, leaving one.
    model.deleteWorkspace(daily);
    EXPECT_EQ(model.workspaces->size(), 1u);
    model.waitForPendingWrites();
    EXPECT_EQ(fixture.readState()->workspaces.size(), 1u);
}

TEST(StudioPlaces, ApplyingAWorkspaceSetsTheLayoutOnlyForNowAndSkipsWhatIsGone)
{
    Places fixture;
    TreskStudioViewModel& model = *fixture.model;
    const std::string projects = fixture.dir / "home/projects";
    const std::string app = fixture.dir / "home/projects/app";
    // Pane 1 gets a non-default sort so any change to its tabs would show.
    model.pane(1).updateSort(SortField::size, false);
    const std::vector<TreskTabItem> paneOneTabs = model.pane(1).tabs();
    // New tabs opened by a workspace take the current defaults, so these settings must show up on
    // them.
    model.settings.modify([](TreskSettings& value) {
        value.defaultViewMode = ViewDisplayMode::grid;
        value.foldersAlwaysFirst = false;
    });
    const SavedWorkspace workspace(vexo::uuid::make(), "Quad", PaneLayoutMode::quad,
                                   {{projects, fixture.dir / "home/gone", app},
                                    {fixture.dir / "home/deleted"},
                                    {app},
                                    {},
                                    {projects}},
                                   vexo::Date::now());
    // Paths that no longer exist are skipped. Pane 0 opens projects and app, dropping gone, and
    // its first tab is active. Pane 1's only path is deleted, so its tabs stay exactly as they
    // were. Pane 3's empty list leaves its Documents tab in place.
    model.applyWorkspace(workspace);
    fixture.settle();

    EXPECT_EQ(*model.layoutMode, PaneLayoutMode::quad);
    EXPECT_EQ(*model.activePaneIndex, 0);
    // The quad layout applies only for now: the default layout is neither changed nor saved.
    EXPECT_EQ(model.settings->defaultLayout, PaneLayoutMode::dualHorizontal);
    const auto& tabs = model.pane(0).tabs();
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0].location, VirtualLocation::local(projects));
    EXPECT_EQ(tabs[1].location, VirtualLocation::local(app));
    EXPECT_EQ(model.pane(0).activeTabID(), tabs[0].id);
    EXPECT_EQ(model.pane(0).editablePathText(), projects);
    const TreskTabItem& fresh = tabs[1];
    // Fresh tabs sort by name ascending with folders-first off and use grid view from the
    // settings, with empty history and filter.
    EXPECT_EQ(fresh.sort, SortSpec(SortField::name, true, false));
    EXPECT_EQ(fresh.viewMode, ViewDisplayMode::grid);
    EXPECT_EQ(fresh.groupBy, ExplorerGroupBy::none);
    EXPECT_TRUE(fresh.backStack.empty() && fresh.forwardStack.empty() && fresh.filterQuery.empty());
    EXPECT_TRUE(fresh.searchSubfolders && !fresh.searchContents && !fresh.searchIncludeHidden && !fresh.isPinned);
    EXPECT_EQ(model.pane(1).tabs(), paneOneTabs) << "nothing of pane 1's list exists";
    EXPECT_EQ(model.pane(2).currentLocation(), VirtualLocation::local(app));
    EXPECT_EQ(model.pane(3).currentLocation(), VirtualLocation::local(fixture.dir / "home/Documents"));
    EXPECT_EQ(*model.toastMessage, "Loaded workspace 'Quad'");

    fixture.settle();
    EXPECT_EQ(StudioFixture::names(model.pane(0).visibleEntries()), std::vector<std::string>{"app"}) << "reloaded";
    model.waitForPendingWrites();
    EXPECT_EQ(fixture.readState()->settings.defaultLayout, PaneLayoutMode::dualHorizontal) << "nothing saved";

    // Nothing left to apply still reloads and says so.
    model.toastMessage = std::nullopt;
    // A workspace with nothing to apply still raises the loaded toast, and pane 0 keeps its two
    // tabs.
    model.applyWorkspace(SavedWorkspace(vexo::uuid::make(), "Empty", PaneLayoutMode::quad, {{}},
                                        vexo::Date::now()));
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, "Loaded workspace 'Empty'");
    EXPECT_EQ(model.pane(0).tabs().size(), 2u);
}

TEST(StudioPlaces, AnEjectThatIsRefusedShowsTheSystemsTextAndKeepsTheList)
{
    Places fixture;
    TreskStudioViewModel& model = *fixture.model;
    auto ejector = std::make_shared<ScriptedEjector>();
    model.setVolumeEjector(ejector);
    // The mount path is given with a trailing slash.
    const MountedVolumeInfo stick("/media/stick/", "STICK", true, false, false, "FAT32", 100, 50);
    const std::vector<MountedVolumeInfo> shown{stick};

    // The list is set by hand so the test can tell whether an eject replaces it.
    model.mountedVolumes = shown;
    ejector->refusal = "Device or resource busy";
    model.ejectVolume(stick);
    fixture.settle();
    // The ejector receives the path without its trailing slash. A refusal shows the thrown text as
    // an error toast and leaves the volume list untouched.
    EXPECT_EQ(ejector->asked, std::vector<std::string>{"/media/stick"});
    EXPECT_EQ(*model.toastMessage, "Device or resource busy");
    EXPECT_TRUE(*model.toastIsError);
    EXPECT_EQ(*model.mountedVolumes, shown);

    ejector->refusal.reset();
    model.ejectVolume(stick);
    fixture.settle();
    // On success, the toast names the volume by its label and the list is refreshed from what is
    // actually mounted, so it no longer matches the hand-made one.
    EXPECT_EQ(*model.toastMessage, "Ejected STICK");
    EXPECT_FALSE(*model.toastIsError);
    EXPECT_NE(*model.mountedVolumes, shown) << "a fresh list of what is really mounted";
}
