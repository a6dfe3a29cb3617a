// Batch rename with its preview, the comparison of the first two panes and the sync of their folders, on
// real files with the real engines.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Support/ArchiveTools.h"
#include "Support/StudioFixture.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::runTool;
using vexo::viewmodel::test::StudioFixture;

namespace {

// Pane 0 on home/left, pane 1 on home/right, both listed.
struct ToolsFixture : StudioFixture {
    // Default member initialisers run before the constructor body, so both folders exist before
    // start() and navigation.
    std::string left = dir.makeFolder("home/left");
    std::string right = dir.makeFolder("home/right");

    // Starts the model and points pane 0 at left and pane 1 at right, then settles so both
    // listings are loaded.
    ToolsFixture()
    {
        start();
        model->pane(0).navigate(VirtualLocation::local(left), true);
        model->pane(1).navigate(VirtualLocation::local(right), true);
        settle();
    }

    TreskStudioViewModel& studio() { return *model; }

    // Entry urls in the order given, so tests can check the order of targets.
    static std::vector<std::string> urls(const std::vector<FileEntry>& entries)
    {
        std::vector<std::string> result;
        for (const FileEntry& entry : entries) {
            result.push_back(entry.url());
        }
        return result;
    }

    // The comparison and sync jobs waiting on the lane.
    std::size_t waiting() const { return lanes->pending(Lane::userInitiated); }

    // A file with a fixed modification time, so newer and older are certain.
    void file(const std::string& relative, const std::string& contents, double unixSeconds)
    {
        // The contents are written first, then the times, so the write does not overwrite the
        // chosen modification time.
        dir.makeFile(relative, contents);
        dir.setTimes(relative, unixSeconds);
    }
};

// The current toast text, or "" when there is none.
std::string toast(const TreskStudioViewModel& model)
{
    return model.toastMessage->value_or("");
}

} // namespace

TEST(StudioBatchRename, TargetsAreTheRealSelectionElseEveryVisibleEntry)
{
    ToolsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.dir.makeFile("home/left/b.txt", "b");
    fixture.dir.makeFile("home/left/a.txt", "a");
    fixture.dir.makeFolder("home/left/folder");
    // The files are made after the fixture listed the folder, so the panes must be reloaded to
    // show them.
    model.reloadVisiblePanes();
    fixture.settle();

    // Opening runs the preview first; the sheet appears only once the preview job has settled.
    model.openBatchRenameSheet();
    EXPECT_FALSE(*model.showBatchRenameSheet) << "not before its preview";
    fixture.settle();
    EXPECT_TRUE(*model.showBatchRenameSheet);
    // With no selection, every visible entry is a target, folder included, in the pane's order,
    // which puts the folder before the files.
    EXPECT_EQ(ToolsFixture::urls(*model.batchRenameTargets),
              (std::vector<std::string>{fixture.left + "/folder", fixture.left + "/a.txt", fixture.left + "/b.txt"}))
        << "folders included, in the pane's order";
    ASSERT_EQ(model.batchRenamePreview->size(), 3u);
    EXPECT_EQ(model.batchRenamePreview->at(1).originalName(), "a.txt");

    model.showBatchRenameSheet = false;
    model.pane(0).selectMatchingPattern("b.txt");
    model.openBatchRenameSheet();
    EXPECT_EQ(ToolsFixture::urls(*model.batchRenameTargets), std::vector<std::string>{fixture.left + "/b.txt"});
    // The old preview rows are cleared at once, while the new preview waits for the next settle.
    EXPECT_TRUE(model.batchRenamePreview->empty()) << "the former targets' rows are gone at once";
    fixture.settle();
    EXPECT_EQ(model.batchRenamePreview->size(), 1u);
    EXPECT_FALSE(model.toastMessage->has_value());
}

TEST(StudioBatchRename, InsideAnArchiveTheErrorToastKeepsThePreviousTargets)
{
    ToolsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.dir.makeFile("home/left/keep.txt", "k");
    fixture.dir.makeFile("work/docs/inner.txt", "i");
    const std::string zip = fixture.dir / "home/docs.zip";
    ASSERT_TRUE(runTool({"zip", "-r", zip, "docs"}, fixture.dir / "work"));
    model.reloadVisiblePanes();
    fixture.settle();
    // A first successful open in pane 0 leaves keep.txt as the recorded targets.
    model.openBatchRenameSheet();
    fixture.settle();
    model.showBatchRenameSheet = false;

    model.pane(0).navigate(VirtualLocation::archive(zip, "docs"), true);
    fixture.settle();
    ASSERT_FALSE(model.pane(0).visibleEntries().empty());
    model.pane(0).selectAll();
    // Every selected row is an archive entry, so opening fails at once with an error toast and the
    // sheet stays closed.
    model.openBatchRenameSheet();

    EXPECT_EQ(toast(model), "No local files available to batch rename.");
    EXPECT_TRUE(*model.toastIsError);
    EXPECT_FALSE(*model.showBatchRenameSheet);
    // The failed open kept the targets from the earlier successful one.
    EXPECT_EQ(ToolsFixture::urls(*model.batchRenameTargets), std::vector<std::string>{fixture.left + "/keep.txt"});
}

TEST(StudioBatchRename, ApplyRenamesAsPreviewedRecordsUndoAndCloses)
{
    ToolsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.dir.makeFile("home/left/a.txt", "a");
    fixture.dir.makeFile("home/left/b.txt", "b");
    model.reloadVisiblePanes();
    fixture.settle();

    model.batchRenameRule.modify([](BatchRenameRule& rule) { rule.prefix = "x_"; });
    model.openBatchRenameSheet();
    fixture.settle();
    // A rule edit the preview has not followed yet: what the user saw is what happens.
    model.batchRenameRule.modify([](BatchRenameRule& rule) { rule.prefix = "y_"; });
    model.applyBatchRename();
    fixture.settle();

    // The apply used the previewed "x_" names, not the newer "y_" rule.
    EXPECT_EQ(ToolsFixture::namesIn(fixture.left), (std::vector<std::string>{"x_a.txt", "x_b.txt"}));
    EXPECT_EQ(fixture.dir.readFile("home/left/x_a.txt"), "a");
    EXPECT_FALSE(*model.showBatchRenameSheet);
    EXPECT_EQ(toast(model), "Batch renamed 2 item(s) (Ctrl+Z to undo)");
    EXPECT_FALSE(*model.toastIsError);
    ASSERT_EQ(model.undoStack->size(), 1u);
    // The whole batch is one undo step of kind renamed.
    EXPECT_EQ(model.undoStack->back().kind(), UndoableFileAction::Kind::renamed);
    fixture.settle();
    EXPECT_EQ(StudioFixture::names(model.pane(0).visibleEntries()), (std::vector<std::string>{"x_a.txt", "x_b.txt"}))
        << "the panes are reloaded";

    // One undo restores both original names.
    model.performUndo();
    fixture.settle();
    EXPECT_EQ(ToolsFixture::namesIn(fixture.left), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(StudioBatchRename, AConflictFailsBeforeAnyMoveAndANoChangeApplyCountsZero)
{
    ToolsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.dir.makeFile("home/left/a.txt", "a");
    fixture.dir.makeFile("home/left/b.txt", "b");
    fixture.dir.makeFile("home/left/c.txt", "c");
    model.reloadVisiblePanes();
    fixture.settle();

    // a.txt keeps its name; c.txt → b.txt is taken by a file outside the batch.
    model.pane(0).selectMatchingPattern("a.txt, c.txt");
    model.batchRenameRule.modify([](BatchRenameRule& rule) {
        rule.findText = "c";
        rule.replaceText = "b";
    });
    model.openBatchRenameSheet();
    fixture.settle();
    ASSERT_EQ(model.batchRenamePreview->size(), 2u);
    ASSERT_TRUE(model.batchRenamePreview->at(1).hasConflict());
    // A conflict in the preview fails the whole apply before any rename. The sheet stays open, no
    // undo step is recorded and all three files keep their names and contents.
    model.applyBatchRename();
    fixture.settle();

    EXPECT_TRUE(*model.toastIsError);
    EXPECT_FALSE(toast(model).empty());
    EXPECT_TRUE(*model.showBatchRenameSheet) << "the sheet stays open";
    EXPECT_TRUE(model.undoStack->empty());
    EXPECT_EQ(ToolsFixture::namesIn(fixture.left), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(fixture.dir.readFile("home/left/b.txt"), "b");

    model.batchRenameRule.modify([](BatchRenameRule& rule) {
        rule.findText.clear();
        rule.replaceText.clear();
    });
    // With an empty rule, a recomputed preview changes no name.
    model.recomputeBatchRenamePreview();
    fixture.settle();
    model.applyBatchRename();
    fixture.settle();
    EXPECT_FALSE(*model.showBatchRenameSheet);
    // An apply that renames nothing still closes the sheet and reports 0, but records no undo
    // step.
    EXPECT_EQ(toast(model), "Batch renamed 0 item(s) (Ctrl+Z to undo)");
    EXPECT_FALSE(*model.toastIsError);
    EXPECT_TRUE(model.undoStack->empty()) << "nothing to undo";
    EXPECT_EQ(ToolsFixture::namesIn(fixture.left), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

TEST(StudioBatchRename, NamesTooLongForTheDiskAreConflictsInThePreview)
{
    ToolsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    // 254 bytes: a prefix of two makes 256, one more than a directory entry holds.
    const std::string longName = std::string(250, 'n') + ".txt";
    fixture.dir.makeFile("home/left/" + longName, "long");
    fixture.dir.makeFile("home/left/short.txt", "short");
    model.reloadVisiblePanes();
    fixture.settle();

    model.batchRenameRule.modify([](BatchRenameRule& rule) { rule.prefix = "X-"; });
    model.openBatchRenameSheet();
    fixture.settle();
    ASSERT_EQ(model.batchRenamePreview->size(), 2u);
    for (const BatchRenamePreviewItem& row : *model.batchRenamePreview) {
        // Only the long name is flagged; "X-short.txt" is an ordinary rename.
        EXPECT_EQ(row.hasConflict(), row.originalName() == longName) << row.originalName();
    }
    model.applyBatchRename();
    fixture.settle();
    EXPECT_TRUE(*model.toastIsError);
    // Applying with the conflict fails before any change, and the toast names the invalid
    // filename.
    EXPECT_NE(toast(model).find("Invalid filename"), std::string::npos) << toast(model);
    EXPECT_TRUE(model.undoStack->empty());
    EXPECT_EQ(ToolsFixture::namesIn(fixture.left), (std::vector<std::string>{longName, "short.txt"}));
}

TEST(StudioBatchRename, ARenameFailingPartWayIsOneUndoStepOfWhatItRenamed)
{
    ToolsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    const std::string older = fixture.right + "/older";
    fixture.dir.makeFile("home/left/a.txt", "a");
    fixture.dir.makeFile("home/left/b.txt", "b");
    fixture.dir.makeFile("home/left/c.txt", "c");
    model.reloadVisiblePanes();
    fixture.settle();
    // An earlier operation, which the next Ctrl+Z must not reach.
    model.activePaneIndex = 1;
    // Making a folder in the active pane 1 records the first undo step.
    model.createNewFolder("older");
    fixture.settle();
    ASSERT_TRUE(std::filesystem::exists(older));
    ASSERT_EQ(model.undoStack->size(), 1u);
    model.activePaneIndex = 0;

    model.pane(0).selectMatchingPattern("a.txt, b.txt, c.txt");
    model.batchRenameRule.modify([](BatchRenameRule& rule) { rule.prefix = "X-"; });
    model.openBatchRenameSheet();
    fixture.settle();
    ASSERT_EQ(model.batchRenamePreview->size(), 3u);
    // Taken on disk after the preview: the batch stops there.
    fixture.dir.makeFile("home/left/X-b.txt", "taken");
    model.applyBatchRename();
    fixture.settle();

    EXPECT_TRUE(*model.toastIsError);
    EXPECT_TRUE(*model.showBatchRenameSheet) << "the sheet stays for another try";
    // a.txt was renamed, b.txt failed on the taken name, and c.txt was never reached. Names sort
    // by byte value, so the upper-case "X-" names come first.
    EXPECT_EQ(ToolsFixture::namesIn(fixture.left), (std::vector<std::string>{"X-a.txt", "X-b.txt", "b.txt", "c.txt"}));
    // The undo stack holds the folder step plus one step for the part of the batch that ran.
    ASSERT_EQ(model.undoStack->size(), 2u);
    EXPECT_EQ(model.undoStack->back().kind(), UndoableFileAction::Kind::renamed);

    model.performUndo();
    fixture.settle();
    // Undo reverts only X-a.txt. The planted X-b.txt stays because the batch never made it.
    EXPECT_EQ(ToolsFixture::namesIn(fixture.left), (std::vector<std::string>{"X-b.txt", "a.txt", "b.txt", "c.txt"}));
    EXPECT_TRUE(std::filesystem::exists(older)) << "the older step is still to come";
    EXPECT_EQ(model.undoStack->size(), 1u);
}

TEST(StudioBatchRename, OnlyTheNewestPreviewIsShownAndAnApplyWaitsForIt)
{
    ToolsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.dir.makeFile("home/left/a.txt", "a");
    model.reloadVisiblePanes();
    fixture.settle();
    model.openBatchRenameSheet();
    fixture.settle();

    // Each edit queues a new preview job on the userInitiated lane. pending minus one is the index
    // of the job just queued.
    const auto edit = [&model](const char* prefix) {
        model.batchRenameRule.modify([prefix](BatchRenameRule& rule) { rule.prefix = prefix; });
        model.recomputeBatchRenamePreview();
    };
    edit("old_");
    const std::size_t older = fixture.lanes->pending(Lane::userInitiated) - 1;
    edit("new_");
    const std::size_t newer = fixture.lanes->pending(Lane::userInitiated) - 1;
    model.applyBatchRename();
    // The apply is held until the newest preview has run.
    EXPECT_EQ(ToolsFixture::namesIn(fixture.left), std::vector<std::string>{"a.txt"}) << "waits for the preview";

    // Running the newer job first and the older one after checks that a stale preview cannot
    // replace the newer one. The waiting apply then renames with "new_".
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, newer));
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, older));
    fixture.settle();
    EXPECT_EQ(ToolsFixture::namesIn(fixture.left), std::vector<std::string>{"new_a.txt"});
    EXPECT_EQ(toast(model), "Batch renamed 1 item(s) (Ctrl+Z to undo)");

    // Cancelling the sheet while its apply waits cancels the rename.
    model.openBatchRenameSheet();
    fixture.settle();
    edit("again_");
    model.applyBatchRename();
    // The sheet closes while the apply still waits, so after settling nothing is renamed. The
    // preview holds "again_" applied to the current name new_a.txt.
    model.showBatchRenameSheet = false;
    fixture.settle();
    EXPECT_EQ(ToolsFixture::namesIn(fixture.left), std::vector<std::string>{"new_a.txt"});
    EXPECT_EQ(model.batchRenamePreview->front().proposedName(), "again_new_a.txt");
}

TEST(StudioDirectoryDiff, TheSheetMakesTwoPanesVisibleAndComparesPanesZeroAndOne)
{
    struct Case {
        PaneLayoutMode before;
        PaneLayoutMode after;
    };
    // Single layout switches to dualHorizontal; layouts already showing two panes or more are
    // kept.
    const Case cases[] = {
        {PaneLayoutMode::single, PaneLayoutMode::dualHorizontal},
        {PaneLayoutMode::dualVertical, PaneLayoutMode::dualVertical},
        {PaneLayoutMode::quad, PaneLayoutMode::quad},
    };
    for (const Case& c : cases) {
        ToolsFixture fixture;
        TreskStudioViewModel& model = fixture.studio();
        fixture.file("home/left/same.txt", "s", 1'600'000'000);
        fixture.file("home/right/same.txt", "s", 1'600'000'000);
        fixture.dir.makeFile("home/left/.hidden", "h");
        fixture.dir.makeFile("home/right/only.txt", "o");
        model.setLayoutMode(c.before);
        // Focus moves to the last pane, pane 3 in quad, yet the comparison is always of panes 0
        // and 1.
        model.focusPane(paneCount(c.before) - 1);
        fixture.settle();

        // Layout, sheet and the comparing flag change at once; the report arrives only after the
        // job settles.
        model.openDirectoryDiffSheet();
        EXPECT_EQ(*model.layoutMode, c.after);
        EXPECT_TRUE(*model.showDirectoryDiffSheet);
        EXPECT_TRUE(*model.isComparingDiff);
        fixture.settle();

        EXPECT_FALSE(*model.isComparingDiff);
        ASSERT_TRUE(model.diffReport->has_value());
        const DirectoryDiffReport& report = **model.diffReport;
        EXPECT_EQ(report.leftRoot, fixture.left);
        EXPECT_EQ(report.rightRoot, fixture.right);
        EXPECT_EQ(report.onlyRightCount(), 1);
        EXPECT_EQ(report.identicalCount(), 1);
        EXPECT_EQ(report.onlyLeftCount(), 0) << "hidden entries follow the setting, off here";
        EXPECT_FALSE(model.toastMessage->has_value());
    }
}

TEST(StudioDirectoryDiff, APaneWithoutALocalFolderLeavesTheReportAndTheFlag)
{
    ToolsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    model.runDirectoryDiff();
    fixture.settle();
    ASSERT_TRUE(model.diffReport->has_value());
    // A copy of the report from the valid comparison, to show that the refused run leaves it
    // unchanged.
    const DirectoryDiffReport before = **model.diffReport;

    model.pane(1).navigate(VirtualLocation::thisPC(), true);
    fixture.settle();
    // With pane 1 on This PC, the comparison is refused with an error toast. No job is queued, the
    // flag stays false and the old report stays.
    model.runDirectoryDiff();
    EXPECT_EQ(toast(model), "Both panes must show local folders to diff.");
    EXPECT_TRUE(*model.toastIsError);
    EXPECT_FALSE(*model.isComparingDiff);
    EXPECT_EQ(fixture.waiting(), 0u);
    EXPECT_EQ(**model.diffReport, before);
}

TEST(StudioDirectoryDiff, OnlyTheNewestComparisonStoresItsReportAndEndsTheProgress)
{
    for (const bool newestEndsFirst : {true, false}) {
        ToolsFixture fixture;
        TreskStudioViewModel& model = fixture.studio();
        const std::string other = fixture.dir.makeFolder("home/other");
        fixture.dir.makeFile("home/other/fresh.txt", "f");

        model.runDirectoryDiff();
        // Index of the older comparison's job. Pane 1 then moves to `other` without settling, and
        // a second comparison is queued after it.
        const std::size_t older = fixture.waiting() - 1;
        model.pane(1).navigate(VirtualLocation::local(other), true);
        model.runDirectoryDiff();
        const std::size_t newer = fixture.waiting() - 1;
        ASSERT_GT(newer, older);

        // The newer comparison finishing first ends the progress at once, and the older result
        // arriving later is ignored. The older one finishing first stores nothing and leaves the
        // flag set.
        if (newestEndsFirst) {
            ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, newer));
            fixture.executor->runUntilIdle();
            EXPECT_FALSE(*model.isComparingDiff);
            ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, older));
        } else {
            ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, older));
            fixture.executor->runUntilIdle();
            EXPECT_TRUE(*model.isComparingDiff) << "the newer comparison still runs";
            EXPECT_FALSE(model.diffReport->has_value());
        }
        fixture.settle();
        EXPECT_FALSE(*model.isComparingDiff);
        ASSERT_TRUE(model.diffReport->has_value());
        // Whatever the order, the stored report is the one whose right root is `other`, where
        // fresh.txt is the only entry.
        EXPECT_EQ((*model.diffReport)->rightRoot, other) << (newestEndsFirst ? "newest first" : "oldest first");
        EXPECT_EQ((*model.diffReport)->onlyRightCount(), 1);
    }
}

TEST(StudioDirectorySync, SyncsByTheModeReadAtTheStartThenComparesAgain)
{
    ToolsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    // With no report there is nothing to sync: no job is queued and no toast appears.
    model.executeDirectorySync();
    EXPECT_EQ(fixture.waiting(), 0u) << "nothing without a report";
    EXPECT_FALSE(model.toastMessage->has_value());

    // new.txt exists only on the left; edited.txt is newer on the left; extra.txt exists only on
    // the right.
    fixture.file("home/left/new.txt", "new", 1'600'000'000);
    fixture.file("home/left/edited.txt", "edited on the left", 1'700'000'000);
    fixture.file("home/right/edited.txt", "old", 1'600'000'000);
    fixture.file("home/right/extra.txt", "extra", 1'600'000'000);
    model.runDirectoryDiff();
    fixture.settle();

    model.diffSyncMode = DirectorySyncMode::leftToRight;
    model.executeDirectorySync();
    // The mode changes to mirror after the first sync was queued, and a second call queues no
    // second job.
    model.diffSyncMode = DirectorySyncMode::mirrorLeftToRight;
    model.executeDirectorySync();
    EXPECT_EQ(fixture.waiting(), 1u) << "a second sync waits for the first";
    fixture.settle();

    EXPECT_EQ(ToolsFixture::namesIn(fixture.right), (std::vector<std::string>{"edited.txt", "extra.txt", "new.txt"}))
        << "left to right trashes nothing";
    EXPECT_EQ(fixture.dir.readFile("home/right/edited.txt"), "edited on the left");
    // new.txt was copied, edited.txt updated, and extra.txt kept, as in a left-to-right sync.
    EXPECT_EQ(toast(model), "Sync complete: 1 copied, 1 updated, 0 trashed");
    EXPECT_FALSE(*model.toastIsError);
    ASSERT_TRUE(model.diffReport->has_value());
    // A fresh comparison after the sync finds new.txt and edited.txt identical, and extra.txt only
    // on the right.
    EXPECT_EQ((*model.diffReport)->identicalCount(), 2) << "the report is of a fresh comparison";
    EXPECT_EQ((*model.diffReport)->onlyRightCount(), 1);
    EXPECT_FALSE(*model.isComparingDiff);
}

TEST(StudioDirectorySync, NothingSyncsWhileAComparisonRuns)
{
    ToolsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.file("home/left/a.txt", "a", 1'600'000'000);
    model.runDirectoryDiff();
    fixture.settle();
    // The second comparison is not settled, so it is still running when the sync is requested.
    model.runDirectoryDiff();
    ASSERT_TRUE(*model.isComparingDiff);

    // The sync is refused silently while the comparison runs: nothing is copied and no toast
    // appears.
    model.executeDirectorySync();
    fixture.settle();
    EXPECT_TRUE(ToolsFixture::namesIn(fixture.right).empty());
    EXPECT_FALSE(model.toastMessage->has_value());
}

TEST(StudioDirectorySync, ItemsChangedSinceTheComparisonAreSkippedAndTheFirstMessageIsShown)
{
    ToolsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        fixture.file(std::string("home/left/") + name, std::string("left ") + name, 1'700'000'000);
        fixture.file(std::string("home/right/") + name, "old", 1'600'000'000);
    }
    model.runDirectoryDiff();
    fixture.settle();
    // Edited on the right after the comparison: a sync must not overwrite the user's newer work.
    fixture.dir.makeFile("home/right/a.txt", "edited since");
    fixture.dir.makeFile("home/right/b.txt", "edited since too");

    model.executeDirectorySync();
    fixture.settle();
    EXPECT_EQ(fixture.dir.readFile("home/right/a.txt"), "edited since");
    EXPECT_EQ(fixture.dir.readFile("home/right/b.txt"), "edited since too");
    // c.txt did not change after the comparison, so it is overwritten from the left.
    EXPECT_EQ(fixture.dir.readFile("home/right/c.txt"), "left c.txt") << "an unchanged item syncs as before";
    // Two items failed, but the toast shows only the first failure's message.
    EXPECT_EQ(toast(model), "a.txt: changed since the comparison") << "only the first of the two";
    EXPECT_TRUE(*model.toastIsError);
}

TEST(StudioDirectorySync, ACleanSyncOfNothingCountsZerosOverTheComparisonsOwnToast)
{
    ToolsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.file("home/left/same.txt", "s", 1'600'000'000);
    fixture.file("home/right/same.txt", "s", 1'600'000'000);
    model.runDirectoryDiff();
    fixture.settle();
    // A copy of this report, to show later that the failed re-comparison did not replace it.
    const DirectoryDiffReport before = **model.diffReport;

    model.executeDirectorySync();
    // By the end pane 1 shows This PC: the fresh comparison toasts its error, which the sync's toast replaces.
    model.pane(1).navigate(VirtualLocation::thisPC(), true);
    fixture.settle();
    EXPECT_EQ(toast(model), "Sync complete: 0 copied, 0 updated, 0 trashed");
    EXPECT_FALSE(*model.toastIsError);
    // The re-comparison after the sync failed, so the report from before the sync remains.
    EXPECT_EQ(**model.diffReport, before);
}
