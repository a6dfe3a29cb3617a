// The folder tree's expansion state and listing cache: one listing per opened level on the lanes, kept
// until a refresh, the newest arrival kept, the reveal chain, and nothing touched for a tree that is gone.
#include "VexoTreskApp/Views/Navigation/ExplorerFolderTreeModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"

namespace {

using vexo::app::ExplorerFolderTreeModel;
using vexo::viewmodel::Lane;
using vexo::viewmodel::ManualLanes;

// The members are built in declaration order, so the tree is built after the lanes and executor it
// is handed. As the last member it is also destroyed first. Nothing runs on its own: jobs wait in
// `lanes` and `executor` until the test runs them.
struct FolderTreeModelFixture {
    vexo::VexoMainThreadMark onMainThread;
    ::vexo::test::TestDir dir;
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    std::shared_ptr<ManualLanes> lanes = std::make_shared<ManualLanes>();
    std::unique_ptr<ExplorerFolderTreeModel> tree = std::make_unique<ExplorerFolderTreeModel>(lanes, executor);

    // Loops until a pass runs nothing on either side. A lane job can post work to the executor,
    // and executor work can queue new lane jobs, so one pass of each may not be enough.
    void settle()
    {
        while (lanes->runAll() + static_cast<std::size_t>(executor->runUntilIdle()) > 0) {
        }
    }
    // Gives an empty vector both when the path was never listed and when it was listed with no
    // subfolders. Tests that need to tell these apart check childrenByPath().contains() instead.
    std::vector<std::string> children(const std::string& path) const
    {
        // The lookup goes through key(), the same normalising the model uses for its map keys.
        const auto found = tree->childrenByPath().find(ExplorerFolderTreeModel::key(path));
        return found == tree->childrenByPath().end() ? std::vector<std::string>{} : found->second;
    }
};

TEST(ExplorerFolderTreeModel, ExpandsListsOnceAndKeepsTheCacheAcrossACollapse)
{
    FolderTreeModelFixture fixture;
    const std::string root = fixture.dir.makeFolder("root");
    const std::string photos = fixture.dir.makeFolder("root/Photos");
    fixture.dir.makeFolder("root/Photos/2024");
    fixture.dir.makeFolder("root/Music");
    fixture.dir.makeFile("root/notes.txt");
    const std::string empty = fixture.dir.makeFolder("root/Music/empty");

    // The key drops "." and ".." and a trailing slash.
    fixture.tree->toggleExpand(root + "/./Photos/../", false);
    // The set holds the normalised path: "/./Photos/../" resolves back to root.
    EXPECT_TRUE(fixture.tree->expandedPaths().contains(root));
    // Expanding only queues the listing; the cache stays empty until the lanes run.
    EXPECT_FALSE(fixture.tree->childrenByPath().contains(root)) << "listed off the GUI thread";
    // One job, on the userInitiated lane.
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 1U);
    fixture.settle();
    // Only folders are listed: notes.txt is left out. The paths are full and in name order, so
    // Music comes before Photos.
    EXPECT_EQ(fixture.children(root), (std::vector<std::string>{root + "/Music", photos}));

    fixture.tree->toggleExpand(photos, false);
    fixture.settle();
    // Collapsing root removes only root from the expanded set; the next lines show that its cached
    // children and the open Photos survive.
    fixture.tree->toggleExpand(root, false);
    EXPECT_FALSE(fixture.tree->expandedPaths().contains(root));
    EXPECT_TRUE(fixture.tree->expandedPaths().contains(photos)) << "a collapse leaves the descendants open";
    fixture.tree->toggleExpand(root, false);
    // The cached level for root is reused, so no job is queued.
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 0U) << "re-expanding lists nothing";
    EXPECT_EQ(fixture.children(root).size(), 2U);

    // A folder without subfolders is expanded with an empty level.
    fixture.tree->toggleExpand(empty, false);
    fixture.settle();
    EXPECT_TRUE(fixture.tree->expandedPaths().contains(empty));
    ASSERT_TRUE(fixture.tree->childrenByPath().contains(empty));
    EXPECT_TRUE(fixture.tree->childrenByPath().at(empty).empty());
}

// 200 folders f1 to f200 are made, and the listing keeps the first 140 in name order.
TEST(ExplorerFolderTreeModel, ListsAtMost140SubfoldersInNameOrder)
{
    FolderTreeModelFixture fixture;
    const std::string root = fixture.dir.makeFolder("many");
    for (int index = 1; index <= 200; ++index) {
        fixture.dir.makeFolder("many/f" + std::to_string(index));
    }
    // The second argument sets whether hidden folders are listed; the test below shows true
    // listing ".hidden" and false leaving it out.
    fixture.tree->loadChildrenIfNeeded(root, false);
    fixture.settle();
    const std::vector<std::string> listed = fixture.children(root);
    ASSERT_EQ(listed.size(), 140U);
    // f2 comes right after f1 and f140 is last, so numbers in names compare by value, not
    // character by character. With the cut at 140, the kept names are exactly f1 to f140.
    EXPECT_EQ(listed.front(), root + "/f1");
    EXPECT_EQ(listed[1], root + "/f2");
    EXPECT_EQ(listed.back(), root + "/f140");
}

TEST(ExplorerFolderTreeModel, TheListingThatArrivesLastIsKept)
{
    FolderTreeModelFixture fixture;
    const std::string root = fixture.dir.makeFolder("root");
    fixture.dir.makeFolder("root/.hidden");
    fixture.dir.makeFolder("root/shown");

    // Two listings of one folder: nothing marks the first as running.
    fixture.tree->loadChildrenIfNeeded(root, true);
    fixture.tree->loadChildrenIfNeeded(root, false);
    // Both requests were queued: the model does not skip a listing because one for the same folder
    // is already waiting.
    ASSERT_EQ(fixture.lanes->pending(Lane::userInitiated), 2U);
    // The second finishes first, the first last.
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, 1));
    // The lane job only lists; the result reaches the cache when the executor runs what the job
    // posted.
    fixture.executor->runUntilIdle();
    EXPECT_EQ(fixture.children(root), (std::vector<std::string>{root + "/shown"}));
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, 0));
    fixture.executor->runUntilIdle();
    // The request made first but delivered last wins, so the cache now holds ".hidden" too.
    EXPECT_EQ(fixture.children(root), (std::vector<std::string>{root + "/.hidden", root + "/shown"}));
}

TEST(ExplorerFolderTreeModel, HiddenFoldersShowOnlyAfterARefreshWithThemOn)
{
    FolderTreeModelFixture fixture;
    const std::string root = fixture.dir.makeFolder("root");
    fixture.dir.makeFolder("root/.config");
    fixture.dir.makeFolder("root/src");
    const std::string collapsed = fixture.dir.makeFolder("root/src/lib");

    fixture.tree->toggleExpand(root, false);
    // lib is listed without being expanded, so it sits in the cache while collapsed.
    fixture.tree->loadChildrenIfNeeded(collapsed, false);
    fixture.settle();
    EXPECT_EQ(fixture.children(root), (std::vector<std::string>{root + "/src"}));

    // The setting changed, the cache did not.
    fixture.tree->toggleExpand(root, true);
    // The two toggles collapse and re-expand root with hidden folders on, but the cached level is
    // reused and .config stays missing.
    fixture.tree->toggleExpand(root, true);
    EXPECT_EQ(fixture.children(root), (std::vector<std::string>{root + "/src"}));

    // The refresh drops the whole cache before anything is listed again.
    fixture.tree->refreshExpanded(true);
    EXPECT_TRUE(fixture.tree->childrenByPath().empty()) << "every level is dropped, collapsed ones too";
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 1U) << "only the expanded node lists again";
    fixture.settle();
    EXPECT_EQ(fixture.children(root), (std::vector<std::string>{root + "/.config", root + "/src"}));
    // lib was cached but not expanded, so the refresh does not list it again.
    EXPECT_FALSE(fixture.tree->childrenByPath().contains(collapsed));
}

// revealChain is a pure function of the target and the home path: no disk and no lanes. The chain
// starts at home when the target is inside it, and at "/" otherwise. Trailing slashes and ".." in
// the target are normalised away.
TEST(ExplorerFolderTreeModel, TheRevealChainEndsAtHomeOrTheRoot)
{
    struct Case {
        const char* target;
        std::vector<std::string> chain;
    };
    const Case cases[] = {
        {"/Users/alice/Documents/Projects",
         {"/Users/alice", "/Users/alice/Documents", "/Users/alice/Documents/Projects"}},
        {"/Users/alice", {"/Users/alice"}},
        {"/Users/alice/", {"/Users/alice"}},
        {"/Applications/Utilities", {"/", "/Applications", "/Applications/Utilities"}},
        {"/media/backup/Photos/../Photos", {"/", "/media", "/media/backup", "/media/backup/Photos"}},
        {"/", {"/"}},
        // Above the home folder the chain runs to the root.
        {"/Users", {"/", "/Users"}},
    };
    for (const Case& testCase : cases) {
        // The target is streamed into the failure message so a broken case names itself.
        EXPECT_EQ(ExplorerFolderTreeModel::revealChain(testCase.target, "/Users/alice"), testCase.chain)
            << testCase.target;
    }
}

TEST(ExplorerFolderTreeModel, RevealExpandsAndListsEveryLevel)
{
    FolderTreeModelFixture fixture;
    const std::string home = fixture.dir.makeFolder("alice");
    const std::string projects = fixture.dir.makeFolder("alice/Documents/Projects");
    // HOME points at the test's alice folder, so the reveal chain starts there instead of at "/".
    const ::vexo::test::EnvironmentOverride homeVariable("HOME", home.c_str());

    // home, Documents and Projects are expanded at once, before any listing has run.
    fixture.tree->revealPath(projects, false);
    EXPECT_EQ(fixture.tree->expandedPaths(),
              (std::set<std::string>{home, home + "/Documents", projects}));
    // Each level in the chain queues its own listing, three in all.
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 3U) << "one listing per level";
    fixture.settle();
    EXPECT_EQ(fixture.children(home + "/Documents"), (std::vector<std::string>{projects}));
    // Projects, the last level, is listed too, with an empty level since it has no subfolders.
    EXPECT_TRUE(fixture.tree->childrenByPath().contains(projects));
}

// The tree is destroyed with its listing still queued. The job still runs (1), and so does the
// work it posted to the executor (1). The test passes only if that work leaves the destroyed tree
// alone.
TEST(ExplorerFolderTreeModel, AListingForATreeThatIsGoneTouchesNothing)
{
    FolderTreeModelFixture fixture;
    const std::string root = fixture.dir.makeFolder("root");
    fixture.tree->toggleExpand(root, false);
    fixture.tree.reset();
    EXPECT_EQ(fixture.lanes->runAll(), 1U);
    EXPECT_EQ(fixture.executor->runUntilIdle(), 1);
}

} // namespace
