/*
 * Exercises the file operations engine's trashing, undo and redo, and permanent deletion against
 * real folders in a temporary directory, with the data home redirected so the user's Trash is the
 * fixture's data/Trash. Each test calls the engine and then checks both the returned result (moved
 * pairs, inverse action, errors, counts) and the disk itself, usually ending with a check that a
 * Trash's files and info entries match one to one. An undo returns an inverse action, and passing
 * that inverse back to undo performs the redo, so round trips chain each undo on the previous
 * result's inverse. The crash tests kill a child process at named points inside the trash code and
 * check what the next trash or emptying cleans up.
 */
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "CrashTestSupport.h"
#include "FileOperationsTestSupport.h"
#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/TrashCan.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

namespace {

namespace engine = FileOperationsEngine;
using fileops_test::namesIn;
using vexo::test::TestDir;

using vexo::test::ScopedDataHome;

// Member order matters: dir is built first, dataHome then points the data home at dir's data
// folder for the test's lifetime, and trash names the Trash under that same folder so tests can
// reach its files and info folders.
class FileTrashAndUndo : public ::testing::Test {
protected:
    TestDir dir;
    ScopedDataHome dataHome{dir.makeFolder("data")};
    std::string trash = dir / "data/Trash";
};

bool exists(const std::string& path)
{
    struct stat info{};
    // lstat, not stat, so a dangling symlink still counts as present and a link is never followed.
    return ::lstat(path.c_str(), &info) == 0;
}

// Every item of a Trash has its info file and every info file its item.
void expectNoOrphans(const std::string& trashDirectory)
{
    std::vector<std::string> expectedInfo;
    for (const auto& name : namesIn(trashDirectory + "/files")) {
        expectedInfo.push_back(name + ".trashinfo");
    }
    // Sorted because adding the suffix can change the order: "a.txt" sorts before "a.txt-2", but
    // "a.txt-2.trashinfo" sorts before "a.txt.trashinfo" since '-' comes before '.'.
    std::sort(expectedInfo.begin(), expectedInfo.end());
    // One comparison catches both kinds of orphan: an item without its info file and an info file
    // without its item.
    EXPECT_EQ(namesIn(trashDirectory + "/info"), expectedInfo) << trashDirectory;
}

// Gives the path recorded in a trashed item's info file, or an empty string when the path is not
// in a Trash slot or its info cannot be read, so a test needs only a single comparison.
std::string originalPathIn(const std::string& trashedPath)
{
    const auto slot = vexo::trash::slotOf(trashedPath);
    if (!slot) {
        return {};
    }
    const auto info = vexo::trash::readInfo(slot->infoPath, slot->baseDirectory);
    return info ? info->originalPath : std::string();
}

// Reverses every pair, giving the moves that an undo of those moves is expected to report as its
// inverse.
std::vector<URLPair> swapped(const std::vector<URLPair>& pairs)
{
    std::vector<URLPair> result;
    for (const auto& pair : pairs) {
        result.push_back(URLPair{pair.to, pair.from});
    }
    return result;
}

} // namespace

TEST_F(FileTrashAndUndo, TrashingRecordsWhereEachItemWentAndReportsTheMissingOne)
{
    dir.makeFile("items/a.txt", "a");
    dir.makeFile("items/Photos/b.jpg", "b");
    // The missing item fails on its own while the others still go. The "./" segment shows that
    // sources are standardized, since the reported pair names items/Photos.
    const auto result = engine::trashItems({dir / "items/a.txt", dir / "items/missing.txt", dir / "items/./Photos"});
    const std::vector<URLPair> pairs{{dir / "items/a.txt", trash + "/files/a.txt"},
                                     {dir / "items/Photos", trash + "/files/Photos"}};
    EXPECT_EQ(result.createdOrMovedPairs, pairs);
    EXPECT_EQ(result.undoAction, UndoableFileAction::trashed(pairs));
    ASSERT_EQ(result.errors.size(), 1u);
    // The error names the item by its last path component only.
    EXPECT_EQ(result.errors[0], "missing.txt: lstat failed: No such file or directory");
    EXPECT_FALSE(result.usedAPFSClone);
    EXPECT_EQ(result.skippedCount, 0);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(namesIn(dir / "items"), std::vector<std::string>{});
    EXPECT_EQ(originalPathIn(trash + "/files/Photos"), dir / "items/Photos");
    expectNoOrphans(trash);

    // When nothing is moved there is no undo action at all, not an empty one.
    const auto nothing = engine::trashItems({dir / "items/missing.txt"});
    EXPECT_FALSE(nothing.undoAction);
    EXPECT_TRUE(nothing.createdOrMovedPairs.empty());
}

TEST_F(FileTrashAndUndo, TrashUndoRedoUndoRoundTrips)
{
    dir.makeFile("items/a.txt", "a");
    dir.makeFile("items/Photos/b.jpg", "b");
    const auto trashed = engine::trashItems({dir / "items/a.txt", dir / "items/Photos"});
    ASSERT_TRUE(trashed.undoAction);
    const auto& pairs = trashed.createdOrMovedPairs;

    // Undoing a trash is reported as a plain move back, so its inverse is a moved action with the
    // pairs swapped, not a trashed one.
    const auto undone = engine::undo(*trashed.undoAction);
    EXPECT_TRUE(undone.errors.empty());
    EXPECT_EQ(undone.inverse, UndoableFileAction::moved(swapped(pairs)));
    EXPECT_EQ(dir.readFile("items/a.txt"), "a");
    EXPECT_EQ(dir.readFile("items/Photos/b.jpg"), "b");
    EXPECT_EQ(namesIn(trash + "/files"), std::vector<std::string>{});
    expectNoOrphans(trash);

    // Redo: back to the same places in the Trash, each with its info file again.
    const auto redone = engine::undo(*undone.inverse);
    EXPECT_TRUE(redone.errors.empty());
    // The redo's inverse is a move out of the Trash with exactly the first trash's pairs.
    EXPECT_EQ(redone.inverse, UndoableFileAction::moved(pairs));
    EXPECT_EQ(namesIn(dir / "items"), std::vector<std::string>{});
    EXPECT_EQ(originalPathIn(trash + "/files/a.txt"), dir / "items/a.txt");
    EXPECT_EQ(originalPathIn(trash + "/files/Photos"), dir / "items/Photos");
    expectNoOrphans(trash);

    const auto again = engine::undo(*redone.inverse);
    EXPECT_TRUE(again.errors.empty());
    EXPECT_EQ(again.inverse, UndoableFileAction::moved(swapped(pairs)));
    EXPECT_EQ(dir.readFile("items/a.txt"), "a");
    EXPECT_EQ(namesIn(trash + "/files"), std::vector<std::string>{});
    expectNoOrphans(trash);
}

TEST_F(FileTrashAndUndo, ItemsOnAnotherFileSystemUseThatFileSystemsTrash)
{
    TestDir volume;
    auto mount = fileops_test::ScopedMount::tmpfs(volume.path());
    if (!mount.mounted()) {
        GTEST_SKIP() << "no private mounts here";
    }
    const std::string original = volume.makeFile("docs/report.txt", "on tmpfs");
    // The volume's Trash is ".Trash-" plus the effective user id at the top of the mount, for
    // example .Trash-1000 for user 1000.
    const std::string volumeTrash = volume / (".Trash-" + std::to_string(::geteuid()));
    const auto trashed = engine::trashItems({original});
    // The streamed errors[0] is evaluated only when the assertion fails, and errors is then
    // non-empty.
    ASSERT_TRUE(trashed.errors.empty()) << trashed.errors[0];
    const std::vector<URLPair> pairs{{original, volumeTrash + "/files/report.txt"}};
    EXPECT_EQ(trashed.createdOrMovedPairs, pairs);
    EXPECT_EQ(originalPathIn(volumeTrash + "/files/report.txt"), original);
    // Nothing reaches the home Trash, even for a moment.
    EXPECT_FALSE(exists(trash + "/files/report.txt"));
    expectNoOrphans(volumeTrash);
    // The user's Trash is the home one: an item on another file system is not counted there.
    EXPECT_EQ(engine::trashItemCount(), 0);

    const auto undone = engine::undo(*trashed.undoAction);
    EXPECT_TRUE(undone.errors.empty());
    EXPECT_EQ(volume.readFile("docs/report.txt"), "on tmpfs");
    expectNoOrphans(volumeTrash);
    const auto redone = engine::undo(*undone.inverse);
    EXPECT_TRUE(redone.errors.empty());
    EXPECT_EQ(originalPathIn(volumeTrash + "/files/report.txt"), original);
    expectNoOrphans(volumeTrash);
    // The result is ignored here; the disk is checked instead.
    engine::undo(*redone.inverse);
    EXPECT_EQ(volume.readFile("docs/report.txt"), "on tmpfs");
    expectNoOrphans(volumeTrash);
}

TEST_F(FileTrashAndUndo, UndoingACopyOrCreationTrashesTheNewItemsAndRedoBringsThemBack)
{
    // Copies and creations undo the same way, so both passes use the same items. They are removed
    // at the end of each pass so the next pass makes them fresh and they land on the same Trash
    // names.
    for (const bool copied : {true, false}) {
        SCOPED_TRACE(copied ? "copied" : "created");
        const std::string first = dir.makeFile("items/first.txt", "1");
        const std::string second = dir.makeFolder("items/Second");
        const auto action = copied ? UndoableFileAction::copied({first, second})
                                   : UndoableFileAction::created({first, second});
        const auto undone = engine::undo(action);
        EXPECT_TRUE(undone.errors.empty());
        const std::vector<URLPair> pairs{{first, trash + "/files/first.txt"}, {second, trash + "/files/Second"}};
        // Undoing a copy or a creation trashes the new items, so the inverse is a trashed action
        // and the redo is a restore.
        EXPECT_EQ(undone.inverse, UndoableFileAction::trashed(pairs));
        EXPECT_EQ(namesIn(dir / "items"), std::vector<std::string>{});
        expectNoOrphans(trash);

        const auto redone = engine::undo(*undone.inverse);
        EXPECT_TRUE(redone.errors.empty());
        EXPECT_EQ(redone.inverse, UndoableFileAction::moved(swapped(pairs)));
        EXPECT_EQ(dir.readFile("items/first.txt"), "1");
        EXPECT_TRUE(exists(second));
        expectNoOrphans(trash);
        ::unlink(first.c_str());
        ::rmdir(second.c_str());
    }
}

TEST_F(FileTrashAndUndo, UndoHandlesTheLastItemFirstAndKeepsTheActionsOrder)
{
    // One item moved twice in a batch: x to y, then y to z. Only last-first brings it home.
    const std::string x = dir / "x.txt";
    const std::string y = dir / "y.txt";
    const std::string z = dir.makeFile("z.txt", "item");
    // Pairs are given as from and to, in the order they were done. Undo goes z to y and then y to
    // x; in the given order, y to x would fail first because y does not exist yet.
    const auto undone = engine::undo(UndoableFileAction::moved({{x, y}, {y, z}}));
    EXPECT_TRUE(undone.errors.empty());
    EXPECT_EQ(dir.readFile("x.txt"), "item");
    // The inverse keeps the action's own order of pairs, each one reversed, rather than the order
    // the moves ran in.
    EXPECT_EQ(undone.inverse, UndoableFileAction::moved({{y, x}, {z, y}}));

    // Undoing the rename of new.txt to x.txt moves x.txt back to new.txt.
    const auto renamed = engine::undo(UndoableFileAction::renamed({{dir / "new.txt", dir / "x.txt"}}));
    EXPECT_EQ(renamed.inverse, UndoableFileAction::renamed({{dir / "x.txt", dir / "new.txt"}}));
    EXPECT_EQ(dir.readFile("new.txt"), "item");
}

TEST_F(FileTrashAndUndo, AMoveBackNeverReplacesWhatTookThePlace)
{
    dir.makeFile("now/a.txt", "moved a");
    dir.makeFile("now/b.txt", "moved b");
    dir.makeFile("was/a.txt", "newcomer");
    // Working last first, b goes back and then a fails; only the moves that succeed enter the
    // inverse.
    const auto undone = engine::undo(
        UndoableFileAction::moved({{dir / "was/a.txt", dir / "now/a.txt"}, {dir / "was/b.txt", dir / "now/b.txt"}}));
    // The move back does not replace anything, so the newcomer at was/a.txt makes that pair fail
    // with "File exists".
    EXPECT_EQ(undone.errors, std::vector<std::string>{"renameat2 failed: File exists"});
    EXPECT_EQ(undone.inverse, UndoableFileAction::moved({{dir / "now/b.txt", dir / "was/b.txt"}}));
    EXPECT_EQ(dir.readFile("was/a.txt"), "newcomer");
    EXPECT_EQ(dir.readFile("now/a.txt"), "moved a");
    EXPECT_EQ(dir.readFile("was/b.txt"), "moved b");

    // When every pair fails, there is no inverse at all.
    const auto allFail = engine::undo(UndoableFileAction::renamed({{dir / "was/a.txt", dir / "now/a.txt"}}));
    EXPECT_EQ(allFail.errors.size(), 1u);
    EXPECT_FALSE(allFail.inverse);
}

TEST_F(FileTrashAndUndo, EmptyActionsUndoToNothing)
{
    for (const auto& action : {UndoableFileAction::moved({}), UndoableFileAction::copied({}),
                               UndoableFileAction::renamed({}), UndoableFileAction::created({}),
                               UndoableFileAction::trashed({})}) {
        // Any kind of action with no pairs undoes to a default UndoResult: no errors and no
        // inverse.
        EXPECT_EQ(engine::undo(action), engine::UndoResult{});
    }
}

TEST_F(FileTrashAndUndo, FailedRestoresAndRedosLeaveNoOrphans)
{
    // The original folder is gone: the item stays in the Trash with its info file.
    const std::string gone = dir.makeFile("gone/a.txt", "a");
    const auto trashed = engine::trashItems({gone});
    ::rmdir((dir / "gone").c_str());
    const auto restore = engine::undo(*trashed.undoAction);
    EXPECT_EQ(restore.errors, std::vector<std::string>{"renameat2 failed: No such file or directory"});
    // A failed restore gives no inverse, so no redo is offered.
    EXPECT_FALSE(restore.inverse);
    EXPECT_EQ(originalPathIn(trash + "/files/a.txt"), gone);
    expectNoOrphans(trash);
    // Emptied so that the name a.txt is free in the Trash for the next part.
    engine::emptyUserTrash();

    // Between undo and redo another item took the Trash place: the redo fails and leaves it alone.
    const std::string mine = dir.makeFile("mine/a.txt", "mine");
    const auto mineTrashed = engine::trashItems({mine});
    const auto undone = engine::undo(*mineTrashed.undoAction);
    const std::string other = dir.makeFile("other/a.txt", "other");
    // The other item takes files/a.txt because the undo left that name free.
    EXPECT_EQ(engine::trashItems({other}).createdOrMovedPairs[0].to, trash + "/files/a.txt");
    const auto redone = engine::undo(*undone.inverse);
    // The redo fails when it opens the info file under the taken name, before anything is moved,
    // so mine stays at home.
    EXPECT_EQ(redone.errors, std::vector<std::string>{"open failed: File exists"});
    EXPECT_FALSE(redone.inverse);
    EXPECT_EQ(dir.readFile("mine/a.txt"), "mine");
    EXPECT_EQ(originalPathIn(trash + "/files/a.txt"), other);
    expectNoOrphans(trash);

    // Another program already took the info file away: the item still comes back.
    const std::string third = dir.makeFile("third/c.txt", "c");
    const auto thirdTrashed = engine::trashItems({third});
    ::unlink((trash + "/info/c.txt.trashinfo").c_str());
    // The restore does not need the info file to still be there.
    EXPECT_TRUE(engine::undo(*thirdTrashed.undoAction).errors.empty());
    EXPECT_EQ(dir.readFile("third/c.txt"), "c");
}

TEST_F(FileTrashAndUndo, PermanentDeletionRemovesTreesWithoutFollowingLinks)
{
    dir.makeFile("outside/keep.txt", "keep");
    dir.makeFile("items/a.txt", "a");
    dir.makeFile("items/Folder/deep/b.txt", "b");
    dir.makeSymlink("items/Folder/link", dir / "outside");
    dir.makeSymlink("items/Folder/deep/fileLink", dir / "outside/keep.txt");
    // Links inside the folder are removed as links, so outside/keep.txt survives. The missing item
    // fails without stopping the rest.
    const auto result = engine::deletePermanently({dir / "items/a.txt", dir / "items/missing.txt", dir / "items/./Folder"});
    // Counts the top-level items given (a.txt and Folder), not the files inside them.
    EXPECT_EQ(result.removedCount, 2);
    EXPECT_EQ(result.errors, std::vector<std::string>{"missing.txt: lstat failed: No such file or directory"});
    EXPECT_EQ(namesIn(dir / "items"), std::vector<std::string>{});
    EXPECT_EQ(dir.readFile("outside/keep.txt"), "keep");

    // Both forms remove the standardized path, never the text as given.
    for (const bool counted : {true, false}) {
        // "gone/sub/.." standardizes to "gone" even though sub never existed, so the error names
        // gone.
        const std::vector<std::string> urls{dir / "gone/sub/.."};
        // deletePermanently returns a count and errors, while permanentlyDeleteItems returns only
        // the errors.
        const auto errors = counted ? engine::deletePermanently(urls).errors : engine::permanentlyDeleteItems(urls);
        EXPECT_EQ(errors, std::vector<std::string>{"gone: lstat failed: No such file or directory"});
    }
    dir.makeFile("kept/x.txt", "x");
    // Success gives an empty error list.
    EXPECT_EQ(engine::permanentlyDeleteItems({dir / "kept"}), std::vector<std::string>{});
    EXPECT_FALSE(exists(dir / "kept"));
}

TEST_F(FileTrashAndUndo, AnEmptyPathNeverStandsForTheCurrentFolder)
{
    const std::string file = dir.makeFile("work/keep.txt", "keep");
    char previous[PATH_MAX];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    // Run inside work, so an empty path resolved as relative would hit that folder.
    ASSERT_EQ(::chdir((dir / "work").c_str()), 0);
    const auto deleted = engine::deletePermanently({""});
    const auto trashed = engine::trashItems({""});
    // The working folder is restored before the expectations so that a failing one cannot leave
    // the process elsewhere.
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_EQ(deleted.removedCount, 0);
    // The empty path is an error and nothing is removed.
    EXPECT_EQ(deleted.errors.size(), 1u);
    EXPECT_EQ(trashed.errors.size(), 1u);
    EXPECT_EQ(dir.readFile("work/keep.txt"), "keep");
}

TEST_F(FileTrashAndUndo, CountingAndEmptyingTheUserTrash)
{
    // userTrashURL names the Trash's files folder, not the Trash itself.
    EXPECT_EQ(engine::userTrashURL(), trash + "/files");
    // No Trash yet: nothing to count or remove.
    EXPECT_EQ(engine::trashItemCount(), 0);
    EXPECT_EQ(engine::emptyUserTrash(), engine::RemovalResult{});

    // .DS_Store is not counted as an item, but emptying removes it, so removedCount is 1.
    dir.makeFile("data/Trash/files/.DS_Store", "ds");
    EXPECT_EQ(engine::trashItemCount(), 0);
    EXPECT_EQ(engine::emptyUserTrash(), (engine::RemovalResult{1, {}}));

    dir.makeFile("items/.hidden", "h");
    dir.makeFile("items/Folder/x.txt", "x");
    // Other dot files are items, so .hidden counts.
    engine::trashItems({dir / "items/.hidden", dir / "items/Folder"});
    dir.makeFile("data/Trash/files/.DS_Store", "ds");
    EXPECT_EQ(engine::trashItemCount(), 2);
    // 3 = .hidden + Folder + .DS_Store, the top-level entries of files/; their info files go with
    // them.
    EXPECT_EQ(engine::emptyUserTrash(), (engine::RemovalResult{3, {}}));
    EXPECT_EQ(namesIn(trash + "/files"), std::vector<std::string>{});
    EXPECT_EQ(namesIn(trash + "/info"), std::vector<std::string>{});
}

TEST_F(FileTrashAndUndo, EmptyingReportsWhatCannotBeRemovedAndKeepsItsInfo)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand the Trash to another user";
    }
    dir.makeFile("items/free.txt", "free");
    dir.makeFile("items/Locked/inside.txt", "inside");
    engine::trashItems({dir / "items/free.txt", dir / "items/Locked"});
    // Nobody owns the Trash but not what lies inside "Locked".
    for (const char* path : {"data", "data/Trash", "data/Trash/files", "data/Trash/info", "data/Trash/files/free.txt",
                             "data/Trash/info/free.txt.trashinfo", "data/Trash/info/Locked.trashinfo"}) {
        // Handing the Trash folders, free.txt and both info files to nobody lets nobody remove
        // them, while Locked and its contents stay owned by root.
        ASSERT_EQ(::lchown((dir / path).c_str(), fileops_test::kNobody, fileops_test::kNobody), 0) << path;
    }
    // An exit status of 0 below means that every check inside the lambda held for nobody.
    const int status = fileops_test::runAsNobody(dir.path(), [] {
        return engine::trashItemCount() == 2
            && engine::emptyUserTrash()
            == engine::RemovalResult{1, {"Locked: unlinkat failed: Permission denied"}};
    });
    EXPECT_EQ(status, 0);
    // Locked could not be removed, so it stays in the Trash and keeps its info file.
    EXPECT_EQ(namesIn(trash + "/files"), std::vector<std::string>{"Locked"});
    expectNoOrphans(trash);

    // A Trash nobody may read counts as empty and empties as nothing.
    ::chmod((trash + "/files").c_str(), 0700);
    ::lchown((trash + "/files").c_str(), 0, 0);
    // files/ is now root's with mode 0700, so nobody cannot list it.
    const int unreadable = fileops_test::runAsNobody(dir.path(), [] {
        return engine::trashItemCount() == 0 && engine::emptyUserTrash() == engine::RemovalResult{};
    });
    EXPECT_EQ(unreadable, 0);
}

namespace {

// An info file a crash left: written a while ago (a cleaner leaves other programs' fresh ones alone).
void ageInfoFile(const std::string& path) { fileops_test::setTime(path, ::time(nullptr) - 600, 0); }

} // namespace

TEST_F(FileTrashAndUndo, AKilledTrashLeavesARecordThatTheNextTrashRemoves)
{
    const std::string item = dir.makeFile("items/a.txt", "A");
    // Killed the first time the trash reaches TrashCan.infoWritten: the info file is written but
    // the item has not moved yet.
    ASSERT_EQ(crash_test::runKilledAt("TrashCan.infoWritten", 1, [&] { engine::trashItems({item}); }),
              crash_test::ChildEnd::killed);
    // The item never left; its record did arrive.
    EXPECT_EQ(dir.readFile("items/a.txt"), "A");
    EXPECT_EQ(namesIn(trash + "/files"), std::vector<std::string>{});
    ASSERT_EQ(namesIn(trash + "/info"), std::vector<std::string>{"a.txt.trashinfo"});
    // The Trash lists and counts only items.
    EXPECT_EQ(engine::trashItemCount(), 0);
    ASSERT_TRUE(vexo::trash::listHomeTrash());
    EXPECT_TRUE(vexo::trash::listHomeTrash()->empty());
    // Aged so that the next trash takes it as left by a crash; fresh records are spared.
    ageInfoFile(trash + "/info/a.txt.trashinfo");
    // A record a live trash holds (its item is on the way) stays, however old.
    const std::string held = dir.makeFile("data/Trash/info/held.txt.trashinfo", "[Trash Info]\nPath=/x\n");
    ageInfoFile(held);
    const vexo::fs::UniqueFd holder(::open(held.c_str(), O_RDONLY | O_CLOEXEC));
    // An exclusive flock on the record stands for a live trash still working on its item.
    ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);

    // This trash removes the stale a.txt record and leaves the locked held record alone.
    const auto result = engine::trashItems({dir.makeFile("items/b.txt", "B")});

    ASSERT_EQ(result.createdOrMovedPairs.size(), 1u);
    EXPECT_EQ(namesIn(trash + "/info"), (std::vector<std::string>{"b.txt.trashinfo", "held.txt.trashinfo"}));
    ::unlink(held.c_str());
    expectNoOrphans(trash);
    // Cleaning the stale record never touches the item that it names.
    EXPECT_EQ(dir.readFile("items/a.txt"), "A");
}

TEST_F(FileTrashAndUndo, AKilledUndoLeavesARecordThatTheNextEmptyingRemoves)
{
    const std::string item = dir.makeFile("items/a.txt", "A");
    const auto trashed = engine::trashItems({item});
    ASSERT_TRUE(trashed.undoAction);
    // Killed after the item is back but before its record is removed.
    ASSERT_EQ(crash_test::runKilledAt("TrashCan.restored", 1, [&] { engine::undo(*trashed.undoAction); }),
              crash_test::ChildEnd::killed);
    // Back in place; only its record is left in the Trash, and the Trash does not list it.
    EXPECT_EQ(dir.readFile("items/a.txt"), "A");
    EXPECT_EQ(namesIn(trash + "/files"), std::vector<std::string>{});
    EXPECT_EQ(engine::trashItemCount(), 0);
    ASSERT_EQ(namesIn(trash + "/info"), std::vector<std::string>{"a.txt.trashinfo"});

    // Emptying removes the leftover record, but removedCount stays 0 because a record is not an
    // item.
    EXPECT_EQ(engine::emptyUserTrash(), (engine::RemovalResult{0, {}}));

    EXPECT_EQ(namesIn(trash + "/info"), std::vector<std::string>{});
    EXPECT_EQ(dir.readFile("items/a.txt"), "A");
}

TEST_F(FileTrashAndUndo, AnUndoRemovesTheRecordRightAfterTheItemIsBack)
{
    const auto trashed = engine::trashItems({dir.makeFile("items/a.txt", "A")});
    ASSERT_TRUE(trashed.undoAction);
    std::vector<std::string> recordsWhenBack;
    {
        // The step runs when the undo reaches TrashCan.restored, while back is in scope, and it
        // captures the info folder at that moment.
        crash_test::StepAtPoint back("TrashCan.restored", 1, [&] { recordsWhenBack = namesIn(trash + "/info"); });
        EXPECT_TRUE(engine::undo(*trashed.undoAction).errors.empty());
    }
    // The record still exists when the item is back and is gone once the undo returns, so it is
    // removed after the restore and not before.
    EXPECT_EQ(recordsWhenBack, std::vector<std::string>{"a.txt.trashinfo"});
    expectNoOrphans(trash);
    EXPECT_EQ(namesIn(trash + "/info"), std::vector<std::string>{});
}

// The Trash of another volume is never emptied from here; its next trash cleans it.
TEST_F(FileTrashAndUndo, AKilledTrashOnAnotherVolumeIsCleanedByItsNextTrash)
{
    TestDir volume;
    auto mount = fileops_test::ScopedMount::tmpfs(volume.path());
    if (!mount.mounted()) {
        GTEST_SKIP() << "no private mounts here";
    }
    const std::string volumeTrash = volume / (".Trash-" + std::to_string(::geteuid()));
    const std::string first = volume.makeFile("docs/a.txt", "A");
    ASSERT_EQ(crash_test::runKilledAt("TrashCan.infoWritten", 1, [&] { engine::trashItems({first}); }),
              crash_test::ChildEnd::killed);
    ASSERT_EQ(namesIn(volumeTrash + "/info"), std::vector<std::string>{"a.txt.trashinfo"});
    // Aged so that the next trash on this volume counts it as a crash leftover.
    ageInfoFile(volumeTrash + "/info/a.txt.trashinfo");

    // A trash on the same volume cleans that volume's stale record.
    EXPECT_TRUE(engine::trashItems({volume.makeFile("docs/b.txt", "B")}).errors.empty());

    // Only b is in the volume's Trash; a's stale record is gone and a never left.
    EXPECT_EQ(namesIn(volumeTrash + "/files"), std::vector<std::string>{"b.txt"});
    expectNoOrphans(volumeTrash);
    EXPECT_EQ(volume.readFile("docs/a.txt"), "A");
}
