// Opening entries from a pane (folders, archives as folders, archive entries, files with their
// application), focusing on open, and the recent-folder list.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <gtest/gtest.h>

#include "Support/ArchiveTools.h"
#include "Support/StudioFixture.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::FakeWorkspace;
using vexo::viewmodel::test::runTool;
using vexo::viewmodel::test::StudioFixture;

namespace {

// A dual-pane model over a home folder with folders, a text file and a zip holding a folder and a file.
struct Opening : StudioFixture {
    // tmp is declared before tmpVariable so it is initialised first; the override reads
    // tmp.c_str(). With TMPDIR pointed at tmp, extracted previews land in a folder the test can
    // inspect.
    std::string tmp = dir.makeFolder("tmp");
    ::vexo::test::EnvironmentOverride tmpVariable{"TMPDIR", tmp.c_str()};
    std::string zip;

    explicit Opening(bool browseArchives = true)
    {
        dir.makeFile("home/notes.txt", "hello");
        dir.makeFile("work/docs/readme.txt", "inside the archive");
        dir.makeFolder("work/docs/deeper");
        zip = dir / "home/bundle.zip";
        // zip runs from work, so the archive's entries begin at docs, for example docs/readme.txt.
        EXPECT_TRUE(runTool({"zip", "-r", zip, "docs"}, dir / "work"));
        TreskPersistedState state = quietState();
        // browseArchives decides whether opening bundle.zip navigates into it or hands it to the
        // workspace.
        state.settings.browseArchivesAsFolders = browseArchives;
        state.settings.defaultLayout = PaneLayoutMode::dualHorizontal;
        start(state);
        settle();
    }

    // The fake workspace records every open request as a Call with its kind and targets.
    FakeWorkspace& workspace() const { return *ports.workspace; }
};

} // namespace

TEST(StudioOpening, FoldersGoToTheFrontOfTheRecentListOnceAndTheListKeepsTwenty)
{
    Opening fixture;
    TreskStudioViewModel& model = *fixture.model;
    for (int index = 0; index < 21; ++index) {
        fixture.dir.makeFolder("home/f" + std::to_string(index));
    }
    // Each open is followed by settle(), so navigation and the recent-list update have finished
    // before the next one.
    const auto open = [&](const std::string& name) {
        model.openEntry(StudioFixture::entryAt(fixture.dir / ("home/" + name)), model.pane(0));
        fixture.settle();
    };

    open("f0");
    open("f1");
    // Reopening f0 moves it to the front instead of adding it twice, giving [f0, f1]. The back
    // stack still grows on every open: home, f0, f1 gives three entries.
    open("f0");
    EXPECT_EQ(*model.recentFolderPaths, (std::vector<std::string>{fixture.dir / "home/f0", fixture.dir / "home/f1"}));
    EXPECT_EQ(model.pane(0).currentLocation(), VirtualLocation::local(fixture.dir / "home/f0"));
    EXPECT_EQ(model.pane(0).activeTab().backStack.size(), 3u) << "every opening records history";

    // Going from [f0, f1] and pushing f2 through f20 at the front gives 21 entries, [f20 … f2, f0,
    // f1]. The cap of 20 drops f1, leaving f0 last.
    for (int index = 2; index < 21; ++index) {
        open("f" + std::to_string(index));
    }
    ASSERT_EQ(model.recentFolderPaths->size(), 20u);
    EXPECT_EQ(model.recentFolderPaths->front(), fixture.dir / "home/f20");
    EXPECT_EQ(model.recentFolderPaths->back(), fixture.dir / "home/f0");
    EXPECT_EQ(std::count(model.recentFolderPaths->begin(), model.recentFolderPaths->end(), fixture.dir / "home/f1"), 0)
        << "f1, the oldest, pushed out by the 21st";
    model.waitForPendingWrites();
    EXPECT_EQ(fixture.readState()->recentFolderPaths, *model.recentFolderPaths);
}

TEST(StudioOpening, RecordingARecentPathComparesTheTextExactly)
{
    Opening fixture;
    TreskStudioViewModel& model = *fixture.model;
    // Paths are compared as exact text, so the trailing slash makes a second entry. The third call
    // moves "/nowhere/a" to the front.
    model.recordRecentPath("/nowhere/a");
    model.recordRecentPath("/nowhere/a/");
    model.recordRecentPath("/nowhere/a");
    EXPECT_EQ(*model.recentFolderPaths, (std::vector<std::string>{"/nowhere/a", "/nowhere/a/"}));
}

TEST(StudioOpening, AZipOpensAsAFolderOnlyWhileArchivesAreBrowsable)
{
    {
        Opening fixture(true);
        TreskStudioViewModel& model = *fixture.model;
        model.openEntry(StudioFixture::entryAt(fixture.zip), model.pane(0));
        fixture.settle();
        // The zip opens at its root as an archive location, listing only docs. It is not added to
        // recent folders and not sent to the workspace.
        EXPECT_EQ(model.pane(0).currentLocation(), VirtualLocation::archive(fixture.zip, ""));
        EXPECT_EQ(StudioFixture::names(model.pane(0).visibleEntries()), std::vector<std::string>{"docs"});
        EXPECT_TRUE(model.recentFolderPaths->empty()) << "an archive is not a recent folder";
        EXPECT_TRUE(fixture.workspace().calls.empty());
    }
    {
        Opening fixture(false);
        TreskStudioViewModel& model = *fixture.model;
        model.openEntry(StudioFixture::entryAt(fixture.zip), model.pane(0));
        fixture.settle();
        // With browsing off, the pane stays at home and the zip is passed to the workspace's
        // openFile.
        EXPECT_EQ(model.pane(0).currentLocation(), VirtualLocation::local(fixture.home));
        EXPECT_EQ(fixture.workspace().calls, (std::vector<FakeWorkspace::Call>{{"openFile", {fixture.zip}}}));
    }
}

TEST(StudioOpening, AnArchivesInnerFolderOpensInThePaneAndItsFileIsExtractedAndOpened)
{
    Opening fixture;
    TreskStudioViewModel& model = *fixture.model;
    model.openEntry(StudioFixture::entryAt(fixture.zip), model.pane(0));
    fixture.settle();
    const FileEntry docs = *model.pane(0).visibleEntries().begin();
    // The inner folder row is both a directory and a virtual archive entry.
    ASSERT_TRUE(docs.isDirectory() && docs.isVirtualArchiveEntry());

    model.openEntry(docs, model.pane(0));
    fixture.settle();
    EXPECT_EQ(model.pane(0).currentLocation(), VirtualLocation::archive(fixture.zip, "docs"));
    std::optional<FileEntry> readme;
    for (const FileEntry& entry : model.pane(0).visibleEntries()) {
        if (entry.name() == "readme.txt") {
            readme = entry;
        }
    }
    ASSERT_TRUE(readme);

    // Opening a file inside the archive leaves the pane where it is. The file is extracted and the
    // copy is sent to openFile.
    model.openEntry(*readme, model.pane(0));
    fixture.settle();
    EXPECT_EQ(model.pane(0).currentLocation(), VirtualLocation::archive(fixture.zip, "docs")) << "the pane stays";
    ASSERT_EQ(fixture.workspace().calls.size(), 1u);
    const FakeWorkspace::Call& call = fixture.workspace().calls.front();
    EXPECT_EQ(call.kind, "openFile");
    const std::string opened = call.targets.front();
    // Taking the parent twice of TMPDIR/VexoTreskPreview-…/docs/readme.txt yields the per-preview
    // folder, so the archive's inner path is kept under it.
    const std::string folder = std::filesystem::path(opened).parent_path().parent_path().string();
    EXPECT_EQ(std::filesystem::path(folder).parent_path().string(), fixture.tmp);
    EXPECT_TRUE(std::filesystem::path(folder).filename().string().starts_with("VexoTreskPreview-"));
    EXPECT_EQ(opened, folder + "/docs/readme.txt");
    // readFile takes a path relative to the test folder, so the folder prefix and its slash are
    // cut off.
    EXPECT_EQ(fixture.dir.readFile(opened.substr(fixture.dir.path().size() + 1)), "inside the archive");
    EXPECT_FALSE(model.toastMessage->has_value());
}

TEST(StudioOpening, ArchiveRowsWithoutTheirArchiveOrInnerPathDoNothing)
{
    Opening fixture;
    TreskStudioViewModel& model = *fixture.model;
    const VirtualLocation before = model.pane(0).currentLocation();
    // The archive fields of this row are left empty, so opening it must neither navigate nor call
    // the workspace.
    const FileEntry orphan(FileEntry::Members{std::nullopt, "/x/y", "y", "", true, false, false, std::nullopt, false, 0,
                                              std::nullopt, std::nullopt, std::nullopt, "", 0755, {}, false,
                                              GitFileStatus::clean, true, std::nullopt, std::string("y"),
                                              std::nullopt});
    model.openEntry(orphan, model.pane(0));
    fixture.settle();
    EXPECT_EQ(model.pane(0).currentLocation(), before);
    EXPECT_TRUE(fixture.workspace().calls.empty());
}

TEST(StudioOpening, AHiddenPaneOpensWithoutBeingFocused)
{
    Opening fixture;
    TreskStudioViewModel& model = *fixture.model;
    fixture.dir.makeFolder("home/Desktop/inner");
    fixture.settle();
    // Pane 2 is hidden in dualHorizontal, so it navigates while pane 0 stays active.
    model.openEntry(StudioFixture::entryAt(fixture.dir / "home/Desktop/inner"), model.pane(2));
    fixture.settle();
    EXPECT_EQ(*model.activePaneIndex, 0);
    EXPECT_EQ(model.pane(2).currentLocation(), VirtualLocation::local(fixture.dir / "home/Desktop/inner"));

    // A visible pane is focused at once, before any settle.
    model.openEntry(StudioFixture::entryAt(fixture.dir / "home/Downloads"), model.pane(1));
    EXPECT_EQ(*model.activePaneIndex, 1) << "a visible pane is focused";
}

TEST(StudioOpening, TheTileIsPublishedForTheFolderBeingLeftBeforeTheNavigation)
{
    Opening fixture;
    TreskStudioViewModel& model = *fixture.model;
    // Focusing pane 1 and waiting for the writes drains that focus's own tile, so only the tile
    // from the open below remains.
    model.focusPane(1);
    fixture.settle();
    model.waitForPendingWrites();
    fixture.dir.makeFolder("home/Downloads/next");
    model.pane(0).reload();
    fixture.settle();

    model.openEntry(StudioFixture::entryAt(fixture.dir / "home/Downloads/next"), model.pane(0));
    model.waitForPendingWrites();
    // Exactly one tile was written, titled for home, the folder pane 0 showed before it navigated.
    // So the tile goes out before navigation while the focus moves to pane 0.
    const auto tiles = StudioFixture::tiles(model);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles.front().titleEN, "VexoTresk · home") << "pane 0's folder before it navigated";
    EXPECT_EQ(*model.activePaneIndex, 0);
    EXPECT_EQ(model.pane(0).currentLocation(), VirtualLocation::local(fixture.dir / "home/Downloads/next"));
}
