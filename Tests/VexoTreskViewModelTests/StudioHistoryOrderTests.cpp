// The undo history kept in the order the user asked, although operations, undos and redos finish on lanes
// in any order; extraction through the conflict gate with an undo; rows inside an archive that no operation
// may change; and a model made without ports.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "Support/ArchiveTools.h"
#include "Support/StudioFixture.h"
#include "VexoTreskApp/ViewModels/Studio/UndoHistory.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::runTool;
using vexo::viewmodel::test::StudioFixture;

namespace {

using Stack = UndoHistory::Stack;

// Builds a "created" action whose only URL is "/made/<name>", so madeNames and stepName can read
// the name back from the file name, for example "rename" becomes "/made/rename" and then "rename"
// again.
UndoableFileAction madeAction(const std::string& name) { return UndoableFileAction::created({"/made/" + name}); }

// Maps each action to the file name of its first URL, in the order actions() returns them, which
// the tests compare from oldest to newest.
std::vector<std::string> madeNames(const std::vector<UndoableFileAction>& actions)
{
    std::vector<std::string> names;
    for (const UndoableFileAction& action : actions) {
        names.push_back(std::filesystem::path(action.urls().at(0)).filename().string());
    }
    return names;
}

// The name of the action a step reverses; empty when no step is ready.
std::string stepName(const std::optional<UndoHistory::Step>& step)
{
    return step ? std::filesystem::path(step->action.urls().at(0)).filename().string() : std::string();
}

} // namespace

// A limit of 40 leaves every entry in place here. The rename is filled at once, but the duplicate
// only reserves its place. So the undo press finds an unfilled place at the top and must wait for
// it rather than reach down to the rename.
TEST(UndoHistoryOrder, AnUndoPressedWhileItsOperationRunsWaitsForItAndNeverSkipsIt)
{
    UndoHistory history(40);
    history.fill(history.reserveOperation(), madeAction("rename"));
    // A reserved ticket holds a place in the history before the operation finishes; fill later
    // puts the action into that place whatever order the fills come in.
    const UndoHistory::Ticket duplicate = history.reserveOperation();
    history.press(Stack::undo);
    EXPECT_EQ(stepName(history.takeReadyStep()), "") << "the duplicate still runs: the press waits";
    // Only filled places are listed, so the unfilled duplicate place does not show yet.
    EXPECT_EQ(madeNames(history.actions(Stack::undo)), std::vector<std::string>{"rename"});

    // An operation asked for after the press lands above the entry the press is for.
    const UndoHistory::Ticket later = history.reserveOperation();
    // Filling the awaited place releases the waiting press, and the step it yields reverses the
    // duplicate.
    history.fill(duplicate, madeAction("duplicate"));
    EXPECT_EQ(stepName(history.takeReadyStep()), "duplicate");
    history.fill(later, madeAction("later"));
    // The duplicate left the undo list when its step was taken, and "later" sits directly above
    // "rename" because its ticket came after the press.
    EXPECT_EQ(madeNames(history.actions(Stack::undo)), (std::vector<std::string>{"rename", "later"}));
    // The press was used up by the duplicate's step, so nothing is left waiting.
    EXPECT_FALSE(history.hasWaitingPress());
}

// Filling a place with nullopt records nothing, so the place vanishes and the waiting press falls
// through to the filled entry below it.
TEST(UndoHistoryOrder, AnOperationThatRecordsNothingLetsTheWaitingPressUndoTheEntryBelow)
{
    UndoHistory history(40);
    history.fill(history.reserveOperation(), madeAction("first"));
    const UndoHistory::Ticket failed = history.reserveOperation();
    history.press(Stack::undo);
    EXPECT_FALSE(history.takeReadyStep());
    history.fill(failed, std::nullopt);
    EXPECT_EQ(stepName(history.takeReadyStep()), "first");
    // Taking the step removes "first" from the undo list, which leaves the list empty.
    EXPECT_TRUE(history.actions(Stack::undo).empty());
}

// The undo's redo entry goes into inversePlace, but "b" is both reserved and filled before that
// place is filled. The later action clears the redo list, so the redo entry is dropped when it
// finally arrives.
TEST(UndoHistoryOrder, AnActionAskedForDuringAnUndoForgetsWhatThatUndoWouldLetRedo)
{
    UndoHistory history(40);
    history.fill(history.reserveOperation(), madeAction("a"));
    history.press(Stack::undo);
    const std::optional<UndoHistory::Step> undo = history.takeReadyStep();
    // Every undo step here must carry a reserved place for its redo entry; without it the later
    // fill could not be tested.
    ASSERT_TRUE(undo && undo->inversePlace);
    history.fill(history.reserveOperation(), madeAction("b"));
    history.fill(*undo->inversePlace, madeAction("redo-a"));
    EXPECT_TRUE(history.actions(Stack::redo).empty());
    history.press(Stack::redo);
    // A redo press with an empty redo list produces no step at all.
    EXPECT_FALSE(history.takeReadyStep()) << "nothing left to redo";
    EXPECT_EQ(madeNames(history.actions(Stack::undo)), std::vector<std::string>{"b"});
}

// Unlike the previous test, the redo press comes before "later" is reserved, so the redo is kept.
// It waits for the undo's inverse place to be filled, and its own inverse lands in a place ordered
// below "later".
TEST(UndoHistoryOrder, ARedoPressedBeforeALaterActionStillRedoesAndItsEntrySitsBelowThatAction)
{
    UndoHistory history(40);
    history.fill(history.reserveOperation(), madeAction("a"));
    history.press(Stack::undo);
    const std::optional<UndoHistory::Step> undo = history.takeReadyStep();
    ASSERT_TRUE(undo && undo->inversePlace);
    history.press(Stack::redo); // while the undo still runs
    const UndoHistory::Ticket later = history.reserveOperation();
    // Nothing is ready yet: the redo needs the entry the running undo will fill.
    EXPECT_FALSE(history.takeReadyStep());
    history.fill(*undo->inversePlace, madeAction("a-again"));
    const std::optional<UndoHistory::Step> redo = history.takeReadyStep();
    ASSERT_EQ(stepName(redo), "a-again");
    // The redo also reserves a place, for the entry that lets it be undone again.
    ASSERT_TRUE(redo->inversePlace);
    history.fill(later, madeAction("later"));
    // The redo's inverse is filled after "later", yet it is ordered first, giving {"a", "later"}.
    history.fill(*redo->inversePlace, madeAction("a"));
    EXPECT_EQ(madeNames(history.actions(Stack::undo)), (std::vector<std::string>{"a", "later"}));
    EXPECT_TRUE(history.actions(Stack::redo).empty());
}

// With a limit of 2, the oldest place is pushed out once "b" and "c" fill the two newest places.
// Filling it afterwards adds nothing, so the list stays {"b", "c"} rather than growing to three.
TEST(UndoHistoryOrder, APlaceTrimmedPastTheLimitTakesNothing)
{
    UndoHistory history(2);
    const UndoHistory::Ticket oldest = history.reserveOperation();
    history.fill(history.reserveOperation(), madeAction("b"));
    history.fill(history.reserveOperation(), madeAction("c"));
    history.fill(oldest, madeAction("a"));
    EXPECT_EQ(madeNames(history.actions(Stack::undo)), (std::vector<std::string>{"b", "c"}));
}

namespace {

// Sets up home/work with a.txt, b.txt and c.txt and an empty home/other, with pane 0 in work and
// pane 1 in other. confirmBeforeDelete is off so trash and delete run without an alert.
struct HistoryFixture : StudioFixture {
    std::string work;
    std::string other;

    explicit HistoryFixture(const std::function<void(TreskSettings&)>& adjust = {})
    {
        work = dir.makeFolder("home/work");
        other = dir.makeFolder("home/other");
        for (const std::string name : {"a.txt", "b.txt", "c.txt"}) {
            dir.makeFile("home/work/" + name, "content of " + name);
        }
        TreskPersistedState state = quietState();
        state.settings.confirmBeforeDelete = false;
        // The hook runs after the defaults, so a test can turn confirmBeforeDelete back on or
        // change askOnConflict.
        if (adjust) {
            adjust(state.settings);
        }
        start(state);
        model->pane(0).navigate(VirtualLocation::local(work), true);
        model->pane(1).navigate(VirtualLocation::local(other), true);
        settle();
    }

    void select(const std::string& pattern)
    {
        // Selection-based operations act on the active pane, so pane 0 is made active before
        // matching.
        model->activePaneIndex = 0;
        model->pane(0).selectMatchingPattern(pattern);
    }
};

} // namespace

// Trash a.txt, then undo it, then trash b.txt while the undo is still queued. After settling,
// a.txt is back and b.txt is gone. The second trash was asked after the undo, so it clears the
// redo list and the redo does nothing.
TEST(StudioHistoryOrder, TrashUndoTrashLeavesNothingToRedoAndTheRestoredFileInPlace)
{
    HistoryFixture fixture;
    TreskStudioViewModel& model = *fixture.model;
    fixture.select("a.txt");
    model.trashSelected();
    model.performUndo();
    // Exactly one job is waiting: the undo that restores a.txt.
    ASSERT_EQ(fixture.lanes->pending(Lane::fileOperations), 1u) << "the undo still runs";
    fixture.select("b.txt");
    model.trashSelected();
    fixture.settle();

    EXPECT_EQ(StudioFixture::namesIn(fixture.work), (std::vector<std::string>{"a.txt", "c.txt"}));
    EXPECT_TRUE(model.redoStack->empty()) << "the trash came after the undo, so nothing is left to redo";
    // Only the trash of b.txt remains, because the trash of a.txt was undone.
    ASSERT_EQ(model.undoStack->size(), 1u);
    EXPECT_EQ(model.undoStack->back().kind(), UndoableFileAction::Kind::trashed);
    model.performRedo();
    // The redo list is empty, so the redo queues no job.
    EXPECT_EQ(fixture.lanes->pending(Lane::fileOperations), 0u);
    fixture.settle();
    EXPECT_EQ(StudioFixture::namesIn(fixture.work), (std::vector<std::string>{"a.txt", "c.txt"}));
}

// The undo is pressed while the duplicate of b.txt is still queued. It waits for the copy and
// reverses that copy, not the rename already on the stack.
TEST(StudioHistoryOrder, UndoRightAfterDuplicateRemovesTheCopyAndKeepsTheEarlierRename)
{
    HistoryFixture fixture;
    TreskStudioViewModel& model = *fixture.model;
    model.commitInPlaceRename(StudioFixture::entryAt(fixture.work + "/a.txt"), "renamed.txt");
    fixture.settle();
    fixture.select("b.txt");
    model.duplicateSelected();
    model.performUndo(); // Ctrl+Z at once, while the copy is still being made
    // Before settling, renamed.txt is still intact, so the undo did not go to the rename.
    EXPECT_EQ(fixture.dir.readFile("home/work/renamed.txt"), "content of a.txt");
    fixture.settle();

    EXPECT_EQ(StudioFixture::namesIn(fixture.work), (std::vector<std::string>{"b.txt", "c.txt", "renamed.txt"}));
    EXPECT_EQ(*model.toastMessage, "Undid: Copy 1 item(s)");
    ASSERT_EQ(model.undoStack->size(), 1u);
    EXPECT_EQ(model.undoStack->back().kind(), UndoableFileAction::Kind::renamed);
    // The undone copy moves to the redo list, and the rename is all that stays on the undo list.
    ASSERT_EQ(model.redoStack->size(), 1u);
}

// With askOnConflict off, the copy of c.txt runs without a prompt. The copy is asked for before
// the rename and keeps the lower place on the undo stack, whichever of the two finishes first.
TEST(StudioHistoryOrder, ATransferThatEndsAfterALaterRenameKeepsItsPlaceInTheHistory)
{
    HistoryFixture fixture([](TreskSettings& settings) { settings.askOnConflict = false; });
    TreskStudioViewModel& model = *fixture.model;
    fixture.select("c.txt");
    model.copySelectedToOtherPane();
    model.commitInPlaceRename(StudioFixture::entryAt(fixture.work + "/a.txt"), "renamed.txt");
    fixture.settle();
    ASSERT_EQ(model.undoStack->size(), 2u);
    EXPECT_EQ(model.undoStack->at(0).kind(), UndoableFileAction::Kind::copied) << "asked for first";
    EXPECT_EQ(model.undoStack->at(1).kind(), UndoableFileAction::Kind::renamed);
}

namespace {

// Pane 0 browses an archive holding a.txt and docs/readme.txt; pane 1 shows a folder with its own a.txt.
struct ExtractFixture : HistoryFixture {
    // Full path of home/work/pack.zip, which pane 0 browses from the archive root.
    std::string archive;

    // askOnConflict is on, so the clash over a.txt becomes a pending conflict instead of a silent
    // choice.
    ExtractFixture()
        : HistoryFixture([](TreskSettings& settings) { settings.askOnConflict = true; })
    {
        dir.makeFile("pack/a.txt", "from the archive");
        dir.makeFile("pack/docs/readme.txt", "read me");
        archive = dir / "home/work/pack.zip";
        // zip runs inside dir/pack with relative names, so the archive holds a.txt and
        // docs/readme.txt at its root; -r takes docs recursively.
        EXPECT_TRUE(runTool({"zip", "-r", archive, "a.txt", "docs"}, dir / "pack"));
        // This file is what the extracted a.txt clashes with.
        dir.makeFile("home/other/a.txt", "mine");
        model->pane(0).navigate(VirtualLocation::archive(archive, ""), true);
        // Pane 1 is reloaded so its listing includes the a.txt written after it first navigated.
        model->pane(1).reload();
        settle();
    }

    // The raw bytes of the archive, compared before and after to prove nothing rewrote it.
    std::string archiveBytes() const { return dir.readFile("home/work/pack.zip"); }
};

} // namespace

// "*" selects both a.txt and docs inside the archive. Only a.txt exists in other, so the one
// conflict is about it. Nothing is written until the answer is given.
TEST(StudioHistoryOrder, F5FromAnArchiveOntoAnExistingNameAsksAndReplacesOnlyAfterReplace)
{
    ExtractFixture fixture;
    TreskStudioViewModel& model = *fixture.model;
    fixture.select("*");
    model.copySelectedToOtherPane();
    fixture.settle();
    ASSERT_TRUE(model.pendingConflictTransfer->has_value()) << "the clash is asked about first";
    const PendingConflictTransfer& pending = **model.pendingConflictTransfer;
    EXPECT_EQ(pending.kind, TransferJobKind::extract);
    EXPECT_EQ(pending.archiveURL, fixture.archive);
    ASSERT_EQ(pending.conflicts.size(), 1u);
    EXPECT_EQ(pending.conflicts[0].destinationURL(), fixture.other + "/a.txt");
    EXPECT_EQ(fixture.dir.readFile("home/other/a.txt"), "mine");
    EXPECT_FALSE(std::filesystem::exists(fixture.other + "/docs")) << "nothing unpacked before the answer";

    // Overwrite moves the existing file to the user Trash before extracting, and the undo later
    // brings it back and removes docs.
    model.resolvePendingConflict(ConflictPolicy::overwrite, false);
    fixture.settle();
    EXPECT_EQ(fixture.dir.readFile("home/other/a.txt"), "from the archive");
    EXPECT_EQ(fixture.dir.readFile("home/other/docs/readme.txt"), "read me");
    // The replaced "mine" is read back from the user Trash folder.
    std::ifstream trashed(FileOperationsEngine::userTrashURL() + "/a.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(trashed), {}), "mine") << "the replaced file is in the Trash";
    EXPECT_EQ(*model.toastMessage, "Extracted to other");

    model.performUndo();
    fixture.settle();
    EXPECT_EQ(fixture.dir.readFile("home/other/a.txt"), "mine");
    // The undo removes the extracted docs folder as well, leaving only the original a.txt.
    EXPECT_EQ(StudioFixture::namesIn(fixture.other), std::vector<std::string>{"a.txt"});
}

// Skip leaves the existing file untouched. KeepBoth writes the archive copy as "a (2).txt", and
// the undo removes only that copy.
TEST(StudioHistoryOrder, AnExtractionClashKeptOrSkippedNeverLosesTheExistingFile)
{
    ExtractFixture fixture;
    TreskStudioViewModel& model = *fixture.model;
    fixture.select("a.txt");
    model.copySelectedToOtherPane();
    fixture.settle();
    ASSERT_TRUE(model.pendingConflictTransfer->has_value());
    model.resolvePendingConflict(ConflictPolicy::skip, false);
    fixture.settle();
    EXPECT_EQ(fixture.dir.readFile("home/other/a.txt"), "mine");

    // The selection from the first attempt still holds, so the same a.txt is extracted again and
    // clashes again.
    model.copySelectedToOtherPane();
    fixture.settle();
    model.resolvePendingConflict(ConflictPolicy::keepBoth, false);
    fixture.settle();
    EXPECT_EQ(fixture.dir.readFile("home/other/a.txt"), "mine");
    EXPECT_EQ(fixture.dir.readFile("home/other/a (2).txt"), "from the archive");
    model.performUndo();
    fixture.settle();
    EXPECT_EQ(StudioFixture::namesIn(fixture.other), std::vector<std::string>{"a.txt"});
}

// Each operation is run on a row inside the archive. Each one must be refused with the same error
// toast and leave the archive bytes, both folders and the model's undo, clipboard and rename state
// unchanged.
TEST(StudioHistoryOrder, NoOperationChangesTheArchiveThroughOneOfItsRows)
{
    ExtractFixture fixture;
    TreskStudioViewModel& model = *fixture.model;
    const std::string before = fixture.archiveBytes();
    const FileEntry row = StudioFixture::archiveEntry(fixture.archive, "a.txt");
    const std::string refusal = "Items inside an archive can't be changed. Extract them first.";
    const std::vector<std::pair<std::string, std::function<void()>>> operations = {
        {"rename in place", [&] { model.commitInPlaceRename(row, "other.zip"); }},
        {"begin rename", [&] { model.beginInlineRenameForSelection(); }},
        {"rename sheet",
         [&] {
             // The rename target is set directly, so commitInlineRename is tested on an archive
             // row even though beginning a rename is refused.
             model.renameTargetEntry = row;
             model.inlineRenameDraft = std::string("other.zip");
             model.commitInlineRename();
         }},
        {"trash", [&] { model.trashSelected(); }},
        {"delete", [&] { model.deletePermanentlySelected(); }},
        {"move", [&] { model.moveSelectedToOtherPane(); }},
        {"cut", [&] { model.cutSelected(); }},
        {"link", [&] { model.createSymlinkForSelection(true); }},
        {"tag", [&] { model.toggleTag(FinderTagColor::red, {row}); }},
    };
    for (const auto& [name, operation] : operations) {
        fixture.select("a.txt");
        // The toast is cleared first so each check sees only this operation's refusal.
        model.toastMessage = std::nullopt;
        operation();
        fixture.settle();
        EXPECT_EQ(model.toastMessage->value_or(""), refusal) << name;
        EXPECT_TRUE(*model.toastIsError) << name;
        EXPECT_EQ(fixture.archiveBytes(), before) << name;
        EXPECT_EQ(StudioFixture::namesIn(fixture.work), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "pack.zip"}))
            << name;
        EXPECT_EQ(StudioFixture::namesIn(fixture.other), std::vector<std::string>{"a.txt"}) << name;
    }
    // No alert is raised: the refusal happens before any confirmation is asked.
    EXPECT_TRUE(fixture.ports.alerts->asked.empty());
    EXPECT_TRUE(model.undoStack->empty());
    EXPECT_FALSE(model.clipboardState->has_value());
    // The rename-sheet case set a target, so this also shows a refused commit clears it.
    EXPECT_FALSE(model.renameTargetEntry->has_value());
}

// confirmBeforeDelete is on, and the rebuilt model gets empty ports. The trash and delete
// confirmations then get no answer that deletes, and work keeps all three files. The copy still
// goes to the model's own clipboard, so pasting into other puts a.txt there.
TEST(StudioHistoryOrder, AModelMadeWithoutPortsAnswersEveryQuestionWithTheSafeButton)
{
    HistoryFixture fixture([](TreskSettings& settings) { settings.confirmBeforeDelete = true; });
    // The first model is torn down before the new one is built on the same executor and lanes.
    fixture.model->tearDown();
    fixture.model = std::make_unique<TreskStudioViewModel>(
        StudioRuntime{fixture.executor, fixture.lanes, TreskModelPorts{}, nullptr});
    TreskStudioViewModel& model = *fixture.model;
    model.pane(0).navigate(VirtualLocation::local(fixture.work), true);
    model.pane(1).navigate(VirtualLocation::local(fixture.other), true);
    fixture.settle();
    fixture.select("a.txt");
    model.trashSelected();
    model.deletePermanentlySelected();
    model.copySelected();
    model.shareSelectedItems();
    model.openInAppleFinder();
    model.openEntry(StudioFixture::entryAt(fixture.work + "/b.txt"), model.pane(0));
    fixture.settle();
    EXPECT_EQ(StudioFixture::namesIn(fixture.work), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    model.activePaneIndex = 1;
    model.pasteIntoActivePane();
    fixture.settle();
    EXPECT_EQ(StudioFixture::namesIn(fixture.other), std::vector<std::string>{"a.txt"}) << "the model's own clipboard";
}

TEST(StudioHistoryOrder, AWorkspaceIsDatedByTheExecutorsClock)
{
    HistoryFixture fixture;
    // The executor's clock jumps 400 days, that is 24 × 400 hours, so a date taken from any other
    // clock would differ from currentDate().
    fixture.executor->advance(std::chrono::hours(24 * 400));
    fixture.model->saveCurrentWorkspace("Later");
    ASSERT_EQ(fixture.model->workspaces->size(), 1u);
    EXPECT_EQ(fixture.model->workspaces->front().createdAt(), fixture.executor->currentDate());
}
