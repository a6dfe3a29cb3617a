// Trash, permanent deletion and the emptying of the Trash with their confirmations, and the undo and redo
// stacks, on real files and the real home Trash under a temporary data folder.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Support/StudioFixture.h"
#include "TestSupport/MountNamespace.h"
#include "VexoKit/Platform/TrashCan.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::StudioFixture;

namespace {

// Builds a work folder holding the given files, with content "content of <name>", and opens it in
// pane 0. Confirmation before trashing is off unless the first argument turns it on.
struct TrashFixture : StudioFixture {
    std::string work;
    std::string trash;

    explicit TrashFixture(bool confirmBeforeDelete = false, const std::vector<std::string>& files = {"a.txt", "b.txt", "c.txt"})
    {
        work = dir.makeFolder("home/work");
        for (const std::string& name : files) {
            dir.makeFile("home/work/" + name, "content of " + name);
        }
        TreskPersistedState state = quietState();
        state.settings.confirmBeforeDelete = confirmBeforeDelete;
        start(state);
        // The files folder of the home Trash. Its sibling folder "info" holds the .trashinfo
        // records that expectTrashed compares.
        trash = FileOperationsEngine::userTrashURL();
        model->pane(0).navigate(VirtualLocation::local(work), true);
        settle();
    }

    TreskStudioViewModel& studio() { return *model; }

    // The active pane is set to 0 first, so commands that act on the active pane act on the work
    // folder.
    void selectAllInWork()
    {
        model->activePaneIndex = 0;
        model->pane(0).selectAll();
    }

    std::vector<std::string> workNames() const { return namesIn(work); }

    // Where the info file of a trashed item says it came from; empty when it has none.
    static std::string originalPathOf(const std::string& trashed)
    {
        const vexo::VexoMainThreadMark asTheTest(false);
        const auto slot = vexo::trash::slotOf(trashed);
        if (!slot) {
            return {};
        }
        const auto info = vexo::trash::readInfo(slot->infoPath, slot->baseDirectory);
        return info ? info->originalPath : std::string();
    }

    // Each trashed item sits in the home Trash with an info file naming its former place.
    void expectTrashed(const std::vector<std::string>& names) const
    {
        for (const std::string& name : names) {
            EXPECT_EQ(originalPathOf(trash + "/" + name), work + "/" + name) << name;
        }
        std::vector<std::string> infos;
        for (const std::string& name : namesIn(trash)) {
            infos.push_back(name + ".trashinfo");
        }
        EXPECT_EQ(namesIn(std::filesystem::path(trash).parent_path().string() + "/info"), infos);
    }
};

// Joins each name onto folder with "/", keeping the order of names.
std::vector<std::string> pathsIn(const std::string& folder, const std::vector<std::string>& names)
{
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        paths.push_back(folder + "/" + name);
    }
    return paths;
}

// Packs the items of `folder` named by `names` into `archive` with the real zip tool.
bool zipItems(const std::string& folder, const std::string& archive, const std::vector<std::string>& names)
{
    std::vector<std::string> argv{"zip", "-q", "-j", archive};
    for (const std::string& name : names) {
        argv.push_back(folder + "/" + name);
    }
    std::vector<char*> args;
    // Takes mutable pointers into argv, which stays unchanged while args is used.
    for (std::string& arg : argv) {
        args.push_back(arg.data());
    }
    // posix_spawnp requires the argument list to end with a null pointer.
    args.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "zip", nullptr, nullptr, args.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(StudioTrash, TheQuestionShowsDeceivingNamesVisiblyAndTheStoredNamesAreTrashed)
{
    // The names hold a newline, a U+202E right-to-left override and a leading space with a
    // trailing U+200B zero-width space.
    const std::vector<std::string> names = {"new\nline.txt", "invoice\xe2\x80\xaetxt.exe", " lead\xe2\x80\x8b"};
    TrashFixture fixture(true, names);
    TreskStudioViewModel& model = fixture.studio();
    fixture.selectAllInWork();
    // The fake alert port answers the queued values in order; true confirms.
    fixture.ports.alerts->answers = {true};
    model.trashSelected();
    fixture.settle();
    ASSERT_EQ(fixture.ports.alerts->asked.size(), 1u);
    const std::string& listed = fixture.ports.alerts->asked[0].informativeText;
    // One line per item, whatever the names hold.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 2) << listed;
    // Control and invisible characters are shown as escapes, and the leading space as a visible
    // marker.
    for (const char* shown : {"new\\nline.txt", "invoice\\u202etxt.exe", "\xe2\x90\xa3lead\\u200b"}) {
        EXPECT_NE(listed.find(shown), std::string::npos) << listed;
    }
    // The real names, not the escaped forms, are what got trashed.
    EXPECT_TRUE(fixture.workNames().empty());
    fixture.expectTrashed(names);
}

TEST(StudioTrash, TrashingAsksWithFourNamesAndCancellingChangesNothing)
{
    // With five items, the question lists only the first four names.
    TrashFixture fixture(true, {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"});
    TreskStudioViewModel& model = fixture.studio();
    fixture.selectAllInWork();
    fixture.ports.alerts->answers = {false};
    model.trashSelected();
    fixture.settle();
    ASSERT_EQ(fixture.ports.alerts->asked.size(), 1u);
    const AlertRequest& asked = fixture.ports.alerts->asked[0];
    EXPECT_EQ(asked.style, AlertStyle::warning);
    EXPECT_EQ(asked.message, "Move 5 item(s) to Trash?");
    EXPECT_EQ(asked.informativeText, "1.txt\n2.txt\n3.txt\n4.txt");
    EXPECT_EQ(asked.firstButton, "Move to Trash");
    EXPECT_EQ(asked.secondButton, "Cancel");
    // After a cancel, the files, the undo stack and the selection are all unchanged.
    EXPECT_EQ(fixture.workNames().size(), 5u);
    EXPECT_TRUE(model.undoStack->empty());
    EXPECT_EQ(model.pane(0).selectedIDs().size(), 5u);

    fixture.ports.alerts->answers = {true};
    // Switching the language to Turkish changes the question, the buttons and the toast.
    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::tr; });
    model.trashSelected();
    fixture.settle();
    EXPECT_EQ(fixture.ports.alerts->asked[1].message, "5 öğe Çöp Kutusu'na taşınsın mı?");
    EXPECT_EQ(fixture.ports.alerts->asked[1].firstButton, "Çöp'e Taşı");
    EXPECT_EQ(fixture.ports.alerts->asked[1].secondButton, "İptal");
    EXPECT_TRUE(fixture.workNames().empty());
    EXPECT_EQ(*model.toastMessage, "5 öğe Çöp'e taşındı (Geri almak için Ctrl+Z)");
}

TEST(StudioTrash, ThreeItemsTrashedThenUndoneRedoneAndUndoneAgain)
{
    TrashFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    const std::vector<std::string> names{"a.txt", "b.txt", "c.txt"};
    // A dummy redo entry is seeded, to show that recording the trash clears the redo stack.
    model.redoStack = std::vector<UndoableFileAction>{UndoableFileAction::created({fixture.work + "/x"})};
    fixture.selectAllInWork();
    model.trashSelected();
    fixture.settle();

    EXPECT_TRUE(fixture.ports.alerts->asked.empty()) << "no confirmation when it is turned off";
    EXPECT_TRUE(fixture.workNames().empty());
    fixture.expectTrashed(names);
    ASSERT_EQ(model.undoStack->size(), 1u);
    const UndoableFileAction& trashed = model.undoStack->back();
    EXPECT_EQ(trashed.kind(), UndoableFileAction::Kind::trashed);
    ASSERT_EQ(trashed.pairs().size(), 3u);
    // Each pair maps an item's former path to its path in the Trash, in the order a, b, c.
    EXPECT_EQ(trashed.pairs()[0], (URLPair{fixture.work + "/a.txt", fixture.trash + "/a.txt"}));
    EXPECT_TRUE(model.redoStack->empty()) << "a recorded action forgets what could be redone";
    EXPECT_TRUE(model.pane(0).selectedIDs().empty());
    EXPECT_EQ(*model.trashItemCount, 3);
    EXPECT_EQ(*model.toastMessage, "Moved 3 item(s) to Trash (Ctrl+Z to undo)");
    EXPECT_FALSE(*model.toastIsError);

    model.performUndo();
    // Undo pops its record at once, but the files move only when the queued lane job runs.
    EXPECT_TRUE(model.undoStack->empty()) << "the action leaves its stack when asked";
    EXPECT_TRUE(fixture.workNames().empty()) << "the files move on the file-operations lane";
    EXPECT_EQ(fixture.lanes->pending(Lane::fileOperations), 1u);
    fixture.settle();
    EXPECT_EQ(fixture.workNames(), names);
    EXPECT_TRUE(TrashFixture::namesIn(fixture.trash).empty());
    fixture.expectTrashed({});
    EXPECT_EQ(*model.toastMessage, "Undid: Trash 3 item(s)");
    EXPECT_EQ(*model.trashItemCount, 0);
    ASSERT_EQ(model.redoStack->size(), 1u);
    EXPECT_EQ(model.pane(0).visibleEntries().size(), 3u) << "the panes were reloaded";

    model.performRedo();
    fixture.settle();
    EXPECT_TRUE(fixture.workNames().empty());
    fixture.expectTrashed(names);
    // Redo has its own generic toast text.
    EXPECT_EQ(*model.toastMessage, "Redid action");
    EXPECT_TRUE(model.redoStack->empty());
    ASSERT_EQ(model.undoStack->size(), 1u);
    EXPECT_EQ(*model.trashItemCount, 3);

    model.performUndo();
    fixture.settle();
    EXPECT_EQ(fixture.workNames(), names);
    fixture.expectTrashed({});
    for (const std::string& name : names) {
        EXPECT_EQ(fixture.dir.readFile("home/work/" + name), "content of " + name);
    }
}

TEST(StudioTrash, TwoQuickUndosUndoTwoActionsInOrderAndRedoKeepsTheRemainingEntries)
{
    TrashFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    // Each pass selects one file by pattern and trashes it, which leaves two queued trash jobs
    // and, once they run, two undo records.
    for (const char* pattern : {"a.txt", "b.txt"}) {
        model.pane(0).selectMatchingPattern(pattern);
        model.trashSelected();
    }
    fixture.runFileOperations();
    ASSERT_EQ(model.undoStack->size(), 2u);
    model.performUndo();
    // The second undo is requested before the first one's lane job runs. Both records leave the
    // stack at once, and the third call finds it empty.
    model.performUndo();
    model.performUndo(); // nothing left: does nothing at all
    EXPECT_TRUE(model.undoStack->empty());
    EXPECT_EQ(fixture.lanes->pending(Lane::fileOperations), 2u);
    ASSERT_TRUE(fixture.lanes->runJob(Lane::fileOperations));
    fixture.executor->runUntilIdle();
    // The first job restores b.txt, the newer action.
    EXPECT_EQ(fixture.workNames(), (std::vector<std::string>{"b.txt", "c.txt"})) << "the newest action first";
    fixture.settle();
    EXPECT_EQ(fixture.workNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    ASSERT_EQ(model.redoStack->size(), 2u);

    // Redo takes the last action undone first, so a.txt goes back to the Trash before b.txt.
    model.performRedo();
    fixture.settle();
    EXPECT_EQ(fixture.workNames(), (std::vector<std::string>{"b.txt", "c.txt"}));
    EXPECT_EQ(model.redoStack->size(), 1u) << "a redo leaves the other redo entries";
    model.performRedo();
    fixture.settle();
    EXPECT_EQ(fixture.workNames(), (std::vector<std::string>{"c.txt"}));
    EXPECT_EQ(model.undoStack->size(), 2u);
    model.performRedo(); // empty: nothing
    EXPECT_EQ(fixture.lanes->pending(Lane::fileOperations), 0u);
}

TEST(StudioTrash, TheFortyFirstPushDropsTheOldestAndEveryPushEmptiesRedo)
{
    TrashFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    // 41 pushes, /made/0 to /made/40. The stack keeps kMaxUndoActions of them (40, as the last
    // check shows), so /made/0 is dropped.
    for (int index = 0; index < 41; ++index) {
        model.pushUndo(UndoableFileAction::created({fmt::format("/made/{}", index)}));
    }
    ASSERT_EQ(model.undoStack->size(), TreskStudioViewModel::kMaxUndoActions);
    EXPECT_EQ(model.undoStack->front().urls(), std::vector<std::string>{"/made/1"});
    EXPECT_EQ(model.undoStack->back().urls(), std::vector<std::string>{"/made/40"});
    model.redoStack = std::vector<UndoableFileAction>{UndoableFileAction::created({"/a"}),
                                                      UndoableFileAction::created({"/b"})};
    // One more push empties the redo stack and drops /made/1, which keeps the size at 40.
    model.pushUndo(UndoableFileAction::created({"/made/41"}));
    EXPECT_TRUE(model.redoStack->empty());
    EXPECT_EQ(model.undoStack->size(), 40u);
}

TEST(StudioTrash, AFailedReversalStillLeavesItsStackAndShowsTheFirstError)
{
    TrashFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    // Renamed items that are no longer where the rename put them.
    model.pushUndo(UndoableFileAction::renamed({{fixture.work + "/gone1.txt", fixture.work + "/missing1.txt"},
                                                {fixture.work + "/gone2.txt", fixture.work + "/missing2.txt"}}));
    model.performUndo();
    fixture.settle();
    // The record leaves the undo stack even though the reversal failed, and it is not put on redo.
    EXPECT_TRUE(model.undoStack->empty());
    EXPECT_TRUE(model.redoStack->empty()) << "nothing was reversed, so there is nothing to redo";
    EXPECT_TRUE(*model.toastIsError);
    EXPECT_NE(model.toastMessage->value_or(""), "");
    EXPECT_EQ(fixture.workNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

TEST(StudioTrash, ArchiveEntriesAreLeftOutAndAnArchiveOnlySelectionDoesNothing)
{
    TrashFixture fixture(true);
    TreskStudioViewModel& model = fixture.studio();
    // Zips a.txt and b.txt into the data folder and then moves the archive into work, which gives
    // work four entries.
    ASSERT_TRUE(zipItems(fixture.work, fixture.dir / "pack.zip", {"a.txt", "b.txt"}));
    std::filesystem::rename(fixture.dir / "pack.zip", fixture.work + "/pack.zip");
    // The pane shows the inside of an archive: only rows without files of their own are selected.
    model.pane(0).navigate(VirtualLocation::archive(fixture.work + "/pack.zip", ""), true);
    fixture.settle();
    model.pane(0).selectAll();
    ASSERT_EQ(model.pane(0).selectedEntries().size(), 2u);
    model.trashSelected();
    model.deletePermanentlySelected();
    // Neither command asks anything: the archive-only selection is turned away before any
    // confirmation.
    EXPECT_TRUE(fixture.ports.alerts->asked.empty());
    EXPECT_TRUE(model.undoStack->empty());
    EXPECT_EQ(model.toastMessage->value_or(""), "Items inside an archive can't be changed. Extract them first.");
    EXPECT_TRUE(*model.toastIsError);
    EXPECT_EQ(fixture.workNames().size(), 4u);
}

TEST(StudioTrash, PermanentDeletionAlwaysAsksWithFiveNamesAndCannotBeUndone)
{
    TrashFixture fixture(false, {"1", "2", "3", "4", "5"});
    TreskStudioViewModel& model = fixture.studio();
    // Adds a folder "6" with a file inside it.
    fixture.dir.makeFile("home/work/6/inner.txt", "deep");
    // Reloads so that pane 0 lists the new folder before selecting.
    model.reloadVisiblePanes();
    fixture.settle();
    fixture.selectAllInWork();
    // The first question is cancelled and the second confirmed.
    fixture.ports.alerts->answers = {false, true};
    model.deletePermanentlySelected();
    ASSERT_EQ(fixture.ports.alerts->asked.size(), 1u) << "asked even with confirmation turned off";
    const AlertRequest& asked = fixture.ports.alerts->asked[0];
    EXPECT_EQ(asked.style, AlertStyle::critical);
    EXPECT_EQ(asked.message, "Permanently delete 6 item(s)?");
    // In the order shown: the folder first.
    EXPECT_EQ(asked.informativeText, "6\n1\n2\n3\n4\n\nThis bypasses the Trash and cannot be undone.");
    EXPECT_EQ(asked.firstButton, "Delete Permanently");
    EXPECT_EQ(asked.secondButton, "Cancel");
    // After the cancel, all six items remain.
    fixture.settle();
    EXPECT_EQ(fixture.workNames().size(), 6u);

    model.deletePermanentlySelected();
    // The confirmed deletion is queued on the userInitiated lane, so the files are still there
    // until settle.
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 1u) << "the removal runs in the background";
    EXPECT_EQ(fixture.workNames().size(), 6u);
    fixture.settle();
    EXPECT_TRUE(fixture.workNames().empty());
    // The items went straight past the Trash, and no undo record was made.
    EXPECT_TRUE(TrashFixture::namesIn(fixture.trash).empty());
    EXPECT_EQ(*model.toastMessage, "Permanently deleted 6 item(s)");
    EXPECT_TRUE(model.undoStack->empty());
    EXPECT_TRUE(model.pane(0).selectedIDs().empty());
}

TEST(StudioTrash, EmptyingCountsFirstAsksWithTheCountAndReportsWhatWasRemoved)
{
    std::vector<std::string> twelve;
    for (int index = 1; index <= 12; ++index) {
        twelve.push_back(fmt::format("f{:02}", index));
    }
    TrashFixture fixture(false, twelve);
    TreskStudioViewModel& model = fixture.studio();
    // With an empty Trash, no question is asked and the toast is not an error.
    model.emptyTrashWithConfirmation();
    fixture.settle();
    EXPECT_TRUE(fixture.ports.alerts->asked.empty());
    EXPECT_EQ(*model.toastMessage, "Trash is already empty");
    EXPECT_FALSE(*model.toastIsError);

    // Trashed behind the model's back: the count is read again before asking.
    {
        // Trashes the twelve files straight through the engine rather than the model, so the
        // model's count stays at 0.
        const vexo::VexoMainThreadMark asAnotherProgram(false);
        FileOperationsEngine::trashItems(pathsIn(fixture.work, twelve));
    }
    EXPECT_EQ(*model.trashItemCount, 0);
    fixture.ports.alerts->answers = {false, true};
    // The count is read again before asking, so the question names 12 items. The first answer
    // cancels.
    model.emptyTrashWithConfirmation();
    fixture.settle();
    EXPECT_EQ(*model.trashItemCount, 12);
    ASSERT_EQ(fixture.ports.alerts->asked.size(), 1u);
    const AlertRequest& asked = fixture.ports.alerts->asked[0];
    EXPECT_EQ(asked.style, AlertStyle::critical);
    EXPECT_EQ(asked.message, "Empty Trash (12 item(s))?");
    EXPECT_EQ(asked.informativeText, "Items in Trash will be permanently erased and cannot be undone.");
    EXPECT_EQ(asked.firstButton, "Empty Trash");
    fixture.settle();
    // After the cancel, all twelve items stay in the Trash.
    EXPECT_EQ(TrashFixture::namesIn(fixture.trash).size(), 12u);

    // The second answer confirms, and the toast reports the count that was removed.
    model.emptyTrashWithConfirmation();
    fixture.settle();
    EXPECT_TRUE(TrashFixture::namesIn(fixture.trash).empty());
    EXPECT_EQ(*model.trashItemCount, 0);
    EXPECT_EQ(*model.toastMessage, "Emptied Trash (12 item(s))");
}

TEST(StudioTrash, UndoingAMoveFromAnotherFileSystemCopiesBackOnTheLane)
{
    TrashFixture fixture;
    // Mounted before anything reads the mount table in this namespace.
    const std::string volume = fixture.dir.makeFolder("volume");
    if (!vexo::test::privateMountNamespace()
        || ::mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=16m") != 0) {
        GTEST_SKIP() << "no private mounts here";
    }
    TreskStudioViewModel& model = fixture.studio();
    const std::string original = fixture.dir.makeFile("volume/big.bin", std::string(3 << 20, 'x'));
    // The engine moves the file from the tmpfs volume into work, across file systems, outside the
    // model, and returns the undo record.
    const FileOperationBatchResult moved = [&] {
        const vexo::VexoMainThreadMark asAnotherProgram(false);
        return FileOperationsEngine::moveItems({original}, fixture.work, ConflictPolicy::keepBoth);
    }();
    ASSERT_TRUE(moved.errors.empty());
    ASSERT_TRUE(moved.undoAction);
    // Pushes the engine's own record, so undo has to reverse a move across file systems.
    model.pushUndo(*moved.undoAction);

    model.performUndo();
    // Right after the undo call, neither side has changed yet: the copy back runs on a lane.
    EXPECT_TRUE(fixture.dir.exists("home/work/big.bin")) << "nothing moves on the main thread";
    EXPECT_FALSE(fixture.dir.exists("volume/big.bin"));
    fixture.settle();
    EXPECT_FALSE(fixture.dir.exists("home/work/big.bin"));
    // The file arrives back on the volume with all 3,145,728 bytes and is gone from work.
    EXPECT_EQ(fixture.dir.readFile("volume/big.bin").size(), std::size_t{3 << 20});
    EXPECT_EQ(*model.toastMessage, "Undid: Move 1 item(s)");
    ::umount2(volume.c_str(), MNT_DETACH);
}
