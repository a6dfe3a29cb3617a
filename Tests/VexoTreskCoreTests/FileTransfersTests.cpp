/*
 * Tests batch copy, move and duplicate in the file-operations engine: conflict policies, refusals
 * that protect the source, progress reporting, cancellation, per-item errors, crossing file
 * systems, and replaced items sent to the Trash with undo and redo. It also covers the leftovers
 * of killed copies. Each call returns a FileOperationBatchResult. Its errors hold per-item
 * messages while the other items go on, createdOrMovedPairs and undoAction record what arrived,
 * and skippedCount and cancelled say what did not. Progress arrives through a callback, and
 * cancellation through a TransferCancellationToken; tests needing a tmpfs or bind mount skip where
 * none can be made.
 */
#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "CrashTestSupport.h"
#include "FileOperationsTestSupport.h"
#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/TrashCan.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

namespace {

namespace engine = FileOperationsEngine;
using fileops_test::lstatOf;
using fileops_test::namesIn;
using fileops_test::temporaryItemsIn;
using vexo::test::TestDir;

// One MiB, the streaming step: the progress tests expect one report per MiB copied.
constexpr std::int64_t kMiB = 1048576;

// Keeps a copy of every progress update, in order. The callback captures this, so the Recorder
// must outlive the transfer it is given to.
struct Recorder {
    std::vector<TransferProgressUpdate> reports;
    engine::ProgressCallback callback()
    {
        return [this](const TransferProgressUpdate& update) { reports.push_back(update); };
    }
};

// The destination URLs recorded by a copy's undo action. The list is empty when there is no undo,
// or when the undo records another kind such as a move.
std::vector<std::string> copiedURLs(const FileOperationBatchResult& result)
{
    if (!result.undoAction || result.undoAction->kind() != UndoableFileAction::Kind::copied) {
        return {};
    }
    return result.undoAction->urls();
}

std::string bigContent(std::int64_t size) { return std::string(static_cast<std::size_t>(size), 'z'); }

} // namespace

// An empty list changes nothing and returns the default result, yet still calls the callback once,
// with every count at zero and no item name.
TEST(FileTransfers, EmptySourceListStillReportsOnce)
{
    TestDir dir;
    for (bool move : {false, true}) {
        Recorder recorder;
        const auto result = move ? engine::moveItems({}, dir.path(), ConflictPolicy::keepBoth, nullptr, recorder.callback())
                                 : engine::copyItems({}, dir.path(), ConflictPolicy::keepBoth, nullptr, recorder.callback());
        EXPECT_EQ(result, FileOperationBatchResult{});
        ASSERT_EQ(recorder.reports.size(), 1u);
        EXPECT_EQ(recorder.reports[0], (TransferProgressUpdate{0, 0, 0, 0, "", 0.0}));
    }
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

// A copy into its own folder ignores the policy, even skip and overwrite, and makes a numbered
// copy beside the original; the folder's contents come along.
TEST(FileTransfers, CopyIntoItsOwnFolderAlwaysMakesANumberedCopy)
{
    for (ConflictPolicy policy : {ConflictPolicy::keepBoth, ConflictPolicy::overwrite, ConflictPolicy::overwriteIfNewer,
                                  ConflictPolicy::skip}) {
        TestDir dir;
        dir.makeFile("Report.pdf", "pdf");
        dir.makeFile("Photos/a.jpg", "jpg");
        const auto result = engine::copyItems({dir / "Report.pdf", dir / "Photos"}, dir.path(), policy);
        EXPECT_TRUE(result.errors.empty()) << rawValue(policy);
        EXPECT_EQ(result.skippedCount, 0);
        EXPECT_EQ(result.createdOrMovedPairs,
                  (std::vector<URLPair>{{dir / "Report.pdf", dir / "Report (2).pdf"}, {dir / "Photos", dir / "Photos (2)"}}));
        EXPECT_EQ(copiedURLs(result), (std::vector<std::string>{dir / "Report (2).pdf", dir / "Photos (2)"}));
        EXPECT_EQ(dir.readFile("Report.pdf"), "pdf");
        EXPECT_EQ(dir.readFile("Report (2).pdf"), "pdf");
        EXPECT_EQ(dir.readFile("Photos (2)/a.jpg"), "jpg");
    }
}

TEST(FileTransfers, MoveIntoItsOwnFolderIsSkipped)
{
    TestDir dir;
    dir.makeFile("a.txt", "a");
    // A move into its own folder is skipped instead, and each source is counted. "./a.txt" is the
    // same item once normalized, so both are skipped and no undo is recorded.
    const auto result = engine::moveItems({dir / "a.txt", dir / "./a.txt"}, dir.path(), ConflictPolicy::keepBoth);
    EXPECT_EQ(result.skippedCount, 2);
    EXPECT_FALSE(result.undoAction.has_value());
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.txt"});
}

TEST(FileTransfers, NothingGoesInsideItself)
{
    // The sources are a/b and other.txt. A destination inside a/b is refused for a/b alone,
    // whether it sits directly inside, deeper down, or is reached through a link. a/bc only shares
    // a name prefix with a/b and is a valid destination.
    struct Case {
        const char* destination;
        bool refused;
    } cases[] = {
        {"a/b", true},
        {"a/b/deep-folder", true},
        {"into-b", true}, // a link that leads inside
        {"a/bc", false},  // only the same letters at the start
    };
    for (const auto& c : cases) {
        for (bool move : {false, true}) {
            TestDir dir;
            dir.makeFile("a/b/deep-folder/deep.txt", "deep");
            dir.makeFolder("a/bc");
            dir.makeFile("other.txt", "o");
            dir.makeSymlink("into-b", dir / "a/b/deep-folder");
            const std::vector<std::string> sources{dir / "a/b", dir / "other.txt"};
            const auto result = move ? engine::moveItems(sources, dir / c.destination, ConflictPolicy::keepBoth)
                                     : engine::copyItems(sources, dir / c.destination, ConflictPolicy::keepBoth);
            if (!c.refused) {
                EXPECT_TRUE(result.errors.empty()) << c.destination;
                // a/bc takes a/b whole, by copy or by move.
                EXPECT_EQ(dir.readFile("a/bc/b/deep-folder/deep.txt"), "deep");
                continue;
            }
            // The error names only the last component of the refused source.
            EXPECT_EQ(result.errors, std::vector<std::string>{"Cannot copy or move 'b' inside itself."})
                << c.destination;
            // The other item is still handled.
            EXPECT_EQ(result.createdOrMovedPairs,
                      (std::vector<URLPair>{{dir / "other.txt", dir / c.destination + "/other.txt"}}));
            EXPECT_EQ(dir.readFile("a/b/deep-folder/deep.txt"), "deep");
        }
    }
}

TEST(FileTransfers, ConflictPoliciesOnAnExistingFile)
{
    // For each policy the case gives the names left in dst, the content of dst/a.txt and the
    // number skipped. keepBoth numbers the incoming copy and leaves the old file in place.
    struct Case {
        ConflictPolicy policy;
        std::vector<std::string> names;
        std::string existing;
        std::int64_t skipped;
    } cases[] = {
        {ConflictPolicy::keepBoth, {"a (2).txt", "a.txt"}, "old", 0},
        {ConflictPolicy::overwrite, {"a.txt"}, "new", 0},
        {ConflictPolicy::skip, {"a.txt"}, "old", 1},
    };
    for (const auto& c : cases) {
        for (bool move : {false, true}) {
            TestDir dir;
            const std::string source = dir.makeFile("src/a.txt", "new");
            dir.makeFile("dst/a.txt", "old");
            const auto result = move ? engine::moveItems({source}, dir / "dst", c.policy)
                                     : engine::copyItems({source}, dir / "dst", c.policy);
            EXPECT_TRUE(result.errors.empty());
            EXPECT_EQ(result.skippedCount, c.skipped);
            EXPECT_EQ(namesIn(dir / "dst"), c.names) << rawValue(c.policy);
            EXPECT_EQ(dir.readFile("dst/a.txt"), c.existing) << rawValue(c.policy);
            // An undo action exists only when something arrived. A moved source is gone unless it
            // was skipped.
            EXPECT_EQ(result.undoAction.has_value(), c.skipped == 0);
            EXPECT_EQ(dir.exists("src/a.txt"), !move || c.skipped == 1);
        }
    }
}

TEST(FileTransfers, OverwriteIfNewerNeedsMoreThanOneSecond)
{
    struct Case {
        double sourceAhead;
        bool replaced;
    } cases[] = {{-5.0, false}, {0.0, false}, {0.5, false}, {1.0, false}, {1.000001, true}, {1.5, true}, {3600.0, true}};
    for (const auto& c : cases) {
        TestDir dir;
        dir.makeFile("src/a.txt", "new");
        dir.makeFile("dst/a.txt", "old");
        dir.setTimes("dst/a.txt", 1700000000.0);
        dir.setTimes("src/a.txt", 1700000000.0 + c.sourceAhead);
        // resolveConflictTarget returns the existing path when it is to be replaced, and nullopt
        // when the item is to be skipped. copyItems then does the same, replacing or counting one
        // skip.
        EXPECT_EQ(engine::resolveConflictTarget(dir / "dst/a.txt", dir / "src/a.txt", ConflictPolicy::overwriteIfNewer),
                  c.replaced ? std::optional(dir / "dst/a.txt") : std::nullopt);
        const auto result = engine::copyItems({dir / "src/a.txt"}, dir / "dst", ConflictPolicy::overwriteIfNewer);
        EXPECT_EQ(dir.readFile("dst/a.txt"), c.replaced ? "new" : "old") << c.sourceAhead;
        EXPECT_EQ(result.skippedCount, c.replaced ? 0 : 1) << c.sourceAhead;
    }
}

TEST(FileTransfers, OverwriteReplacesAFolderWhole)
{
    for (bool move : {false, true}) {
        TestDir dir;
        dir.makeFile("src/Photos/new.jpg", "new");
        dir.makeFile("dst/Photos/old.jpg", "old");
        dir.makeFile("dst/Photos/sub/deeper.jpg", "old");
        // overwrite swaps the whole folder instead of merging, so old.jpg and sub/ are gone.
        const auto result = move ? engine::moveItems({dir / "src/Photos"}, dir / "dst", ConflictPolicy::overwrite)
                                 : engine::copyItems({dir / "src/Photos"}, dir / "dst", ConflictPolicy::overwrite);
        EXPECT_TRUE(result.errors.empty());
        EXPECT_EQ(result.createdOrMovedPairs, (std::vector<URLPair>{{dir / "src/Photos", dir / "dst/Photos"}}));
        EXPECT_EQ(namesIn(dir / "dst/Photos"), std::vector<std::string>{"new.jpg"});
        EXPECT_EQ(namesIn(dir / "dst"), std::vector<std::string>{"Photos"});
        EXPECT_EQ(dir.exists("src/Photos"), !move);
    }
}

TEST(FileTransfers, AnOldItemThatCannotBeRemovedIsReported)
{
    // The new folder is in place; the old one, moved aside, keeps a read-only part the user cannot delete.
    TestDir dir;
    dir.makeFile("src/Photos/new.jpg", "new");
    dir.makeFile("dst/Photos/locked/old.jpg", "old");
    // Owned by nobody, dst and Photos can be renamed by nobody. The 0555 locked folder, however,
    // blocks deleting what is in it, so the old folder set aside cannot be emptied.
    for (const char* path : {"dst", "dst/Photos", "dst/Photos/locked", "dst/Photos/locked/old.jpg"}) {
        ::chown((dir / path).c_str(), fileops_test::kNobody, fileops_test::kNobody);
    }
    ::chmod((dir / "dst/Photos/locked").c_str(), 0555);
    const int status = fileops_test::runAsNobody(dir.path(), [&] {
        const auto result = engine::copyItems({dir / "src/Photos"}, dir / "dst", ConflictPolicy::overwrite);
        // The left-behind path is the old name with a leading dot, the vexotresk- tag, six
        // uppercase hex digits and .part or .old. The new folder still counts as arrived.
        const std::regex expected(R"(Photos: The replaced item is left at .*/dst/\.Photos\.vexotresk-[0-9A-F]{6}\.(part|old); )"
                                  R"(removing it failed: Permission denied)");
        return result.errors.size() == 1 && std::regex_match(result.errors[0], expected)
            && result.createdOrMovedPairs.size() == 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(namesIn(dir / "dst/Photos"), std::vector<std::string>{"new.jpg"});
}

TEST(FileTransfers, AFailedOverwriteKeepsTheOldItem)
{
    // Folders: the copy fails half way (an unreadable file), and the old folder is still whole.
    TestDir dir;
    dir.makeFile("src/Photos/a.jpg", "new");
    // z/secret.jpg is 0600 and is not chowned, so nobody fails to open it partway through the
    // copy. dst is opened to everyone so the copy can begin there.
    dir.makeFile("src/Photos/z/secret.jpg", "s", 0600);
    dir.makeFile("dst/Photos/old.jpg", "old");
    ::chmod((dir / "dst").c_str(), 0777);
    ::chown((dir / "dst/Photos").c_str(), fileops_test::kNobody, fileops_test::kNobody);
    const int status = fileops_test::runAsNobody(dir.path(), [&] {
        const auto result = engine::copyItems({dir / "src/Photos"}, dir / "dst", ConflictPolicy::overwrite);
        // The failure is reported once, under the top item's name, and nothing counts as arrived.
        return result.errors == std::vector<std::string>{"Photos: openat failed: Permission denied"}
            && result.createdOrMovedPairs.empty();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(namesIn(dir / "dst"), std::vector<std::string>{"Photos"});
    EXPECT_EQ(namesIn(dir / "dst/Photos"), std::vector<std::string>{"old.jpg"});
}

TEST(FileTransfers, OverwriteNeverDestroysTheSource)
{
    // In each case the conflicting target is the source itself: reached through a linked folder,
    // as a hard link, as a folder containing the source, or as the target of a link given as
    // source. Neither overwrite policy may touch it.
    struct Case {
        const char* name;
        std::string source;
        std::string destination;
        std::string error;
        // Whether overwriteIfNewer gets as far as the refusal: one file has one date and is never newer.
        bool canBeNewer;
    };
    TestDir dir;
    dir.makeFile("folder/a.txt", "precious");
    dir.makeSymlink("same-folder", dir / "folder");
    dir.makeFile("links/b.txt", "precious too");
    dir.makeFolder("hard");
    ASSERT_EQ(::link((dir / "links/b.txt").c_str(), (dir / "hard/b.txt").c_str()), 0);
    dir.makeFile("nest/b/b/inner.txt", "inner");
    dir.makeSymlink("pointing/a.txt", dir / "folder/a.txt");
    const Case cases[] = {
        {"the same file through a linked folder", dir / "folder/a.txt", dir / "same-folder",
         "a.txt: Cannot replace an item with itself.", false},
        {"a hard link of the source", dir / "links/b.txt", dir / "hard", "b.txt: Cannot replace an item with itself.",
         false},
        {"the source inside the target", dir / "nest/b/b", dir / "nest",
         "b: Cannot replace an item that contains the source.", true},
        {"a link to the target", dir / "pointing/a.txt", dir / "folder", "a.txt: Cannot replace an item with itself.",
         true},
    };
    for (const auto& c : cases) {
        for (ConflictPolicy policy : {ConflictPolicy::overwrite, ConflictPolicy::overwriteIfNewer}) {
            for (bool move : {false, true}) {
                // Moves the source's time forward so overwriteIfNewer gets as far as the refusal.
                // setTime does not follow links, so for pointing/a.txt only the link gets the new
                // time, not folder/a.txt.
                if (c.canBeNewer) {
                    fileops_test::setTime(c.source, 1900000000, 0);
                }
                const auto result = move ? engine::moveItems({c.source}, c.destination, policy)
                                         : engine::copyItems({c.source}, c.destination, policy);
                // Under overwriteIfNewer, a case with no newer source is skipped (count 1) with no
                // error. Every other run is refused with the case's error and a skip count of 0.
                const bool refused = policy == ConflictPolicy::overwrite || c.canBeNewer;
                EXPECT_EQ(result.errors, refused ? std::vector<std::string>{c.error} : std::vector<std::string>{})
                    << c.name << (move ? " (move)" : "");
                EXPECT_EQ(result.skippedCount, refused ? 0 : 1) << c.name;
                EXPECT_TRUE(result.createdOrMovedPairs.empty()) << c.name;
            }
        }
    }
    // All originals keep their content after the 16 runs, and no temporary item is left in folder.
    EXPECT_EQ(dir.readFile("folder/a.txt"), "precious");
    EXPECT_EQ(dir.readFile("links/b.txt"), "precious too");
    EXPECT_EQ(dir.readFile("hard/b.txt"), "precious too");
    EXPECT_EQ(dir.readFile("nest/b/b/inner.txt"), "inner");
    EXPECT_TRUE(temporaryItemsIn(dir / "folder").empty());
}

TEST(FileTransfers, OverwriteNeverDestroysTheSourceThroughABindMount)
{
    TestDir dir;
    dir.makeFile("real/a.txt", "precious");
    const std::string view = dir.makeFolder("view");
    // The bind mount shows real/a.txt again as view/a.txt, the same file under another path and
    // mount. overwrite must still recognise it as itself.
    auto mount = fileops_test::ScopedMount::bind(dir / "real", view);
    if (!mount.mounted()) {
        GTEST_SKIP() << "no bind mounts here";
    }
    for (bool move : {false, true}) {
        const auto result = move ? engine::moveItems({dir / "real/a.txt"}, view, ConflictPolicy::overwrite)
                                 : engine::copyItems({dir / "real/a.txt"}, view, ConflictPolicy::overwrite);
        EXPECT_EQ(result.errors, std::vector<std::string>{"a.txt: Cannot replace an item with itself."});
    }
    EXPECT_EQ(dir.readFile("real/a.txt"), "precious");
}

TEST(FileTransfers, ProgressReportsPerItemPerChunkAndAtTheEnd)
{
    TestDir dir;
    // Sources are a 3 MiB file, a 5-byte file that meets an existing name and is skipped, and a
    // folder.
    dir.makeFile("src/big.bin", bigContent(3 * kMiB));
    dir.makeFile("src/small.txt", "12345");
    dir.makeFile("src/folder/inside.bin", bigContent(1000));
    dir.makeFile("dst/small.txt", "existing");
    Recorder recorder;
    const auto result = engine::copyItems({dir / "src/big.bin", dir / "src/small.txt", dir / "src/folder"}, dir / "dst",
                                          ConflictPolicy::skip, nullptr, recorder.callback());
    // The total counts top-level files only, 3 MiB + 5. The 1000 bytes inside the folder are left
    // out.
    const std::int64_t total = 3 * kMiB + 5;
    // There is one report as each item starts and one per MiB streamed, and completedItems counts
    // items done before the report. The skipped file's 5 bytes never reach completedBytes. The
    // final, nameless report counts only the two items that arrived.
    struct Expected {
        std::int64_t completedItems;
        std::int64_t completedBytes;
        const char* name;
    } expected[] = {
        {0, 0, "big.bin"},      {0, kMiB, "big.bin"}, {0, 2 * kMiB, "big.bin"}, {0, 3 * kMiB, "big.bin"},
        {1, 3 * kMiB, "small.txt"}, // skipped, still reported
        {2, 3 * kMiB, "folder"},    // a folder adds nothing
        {2, 3 * kMiB, ""},          // final: the number of items that arrived
    };
    ASSERT_EQ(recorder.reports.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& report = recorder.reports[i];
        EXPECT_EQ(report.completedItems, expected[i].completedItems) << i;
        EXPECT_EQ(report.completedBytes, expected[i].completedBytes) << i;
        EXPECT_EQ(report.currentItemName, expected[i].name) << i;
        EXPECT_EQ(report.totalItems, 3);
        EXPECT_EQ(report.totalBytes, total);
        EXPECT_GE(report.bytesPerSecond, 0.0);
    }
    EXPECT_EQ(result.skippedCount, 1);
    EXPECT_EQ(result.createdOrMovedPairs.size(), 2u);
    EXPECT_FALSE(result.usedAPFSClone);
}

TEST(FileTransfers, FoldersAddNoBytes)
{
    TestDir dir;
    dir.makeFile("src/a/big.bin", bigContent(4096));
    dir.makeFile("src/b/c.txt", "c");
    Recorder recorder;
    // With only folders as sources, totals and completed bytes stay 0 in every report, though 4097
    // bytes are copied.
    engine::copyItems({dir / "src/a", dir / "src/b"}, dir.makeFolder("dst"), ConflictPolicy::keepBoth, nullptr,
                      recorder.callback());
    for (const auto& report : recorder.reports) {
        EXPECT_EQ(report.totalBytes, 0);
        EXPECT_EQ(report.completedBytes, 0);
    }
    EXPECT_EQ(dir.readFile("dst/b/c.txt"), "c");
}

TEST(FileTransfers, CancelledBeforeTheFirstItem)
{
    TestDir dir;
    dir.makeFile("src/a.txt", "a");
    TransferCancellationToken token;
    // A token cancelled in advance stops before the first item. The one report shows totalItems 1,
    // nothing completed and no name, with no error, skip or undo.
    token.cancel();
    for (bool move : {false, true}) {
        Recorder recorder;
        const auto result = move ? engine::moveItems({dir / "src/a.txt"}, dir.makeFolder("dst"), ConflictPolicy::keepBoth,
                                                     &token, recorder.callback())
                                 : engine::copyItems({dir / "src/a.txt"}, dir.makeFolder("dst"), ConflictPolicy::keepBoth,
                                                     &token, recorder.callback());
        EXPECT_TRUE(result.cancelled);
        EXPECT_TRUE(result.createdOrMovedPairs.empty());
        EXPECT_TRUE(result.errors.empty());
        EXPECT_FALSE(result.undoAction.has_value());
        EXPECT_EQ(result.skippedCount, 0);
        ASSERT_EQ(recorder.reports.size(), 1u);
        EXPECT_EQ(recorder.reports[0].completedItems, 0);
        EXPECT_EQ(recorder.reports[0].totalItems, 1);
        EXPECT_EQ(recorder.reports[0].currentItemName, "");
    }
    EXPECT_TRUE(namesIn(dir / "dst").empty());
    EXPECT_TRUE(dir.exists("src/a.txt"));
}

TEST(FileTransfers, CancelledMidFileLeavesNoPartAndKeepsWhatArrived)
{
    // A move streams only across file systems (within one it renames): its destination is a tmpfs.
    struct Case {
        ConflictPolicy policy;
        bool targetExists;
        bool move;
    } cases[] = {
        {ConflictPolicy::keepBoth, false, false},
        {ConflictPolicy::overwrite, true, false},
        {ConflictPolicy::keepBoth, false, true},
        {ConflictPolicy::overwrite, true, true},
    };
    for (const auto& c : cases) {
        TestDir dir;
        const std::string destination = dir.makeFolder("dst");
        auto mount = c.move ? fileops_test::ScopedMount::tmpfs(destination) : fileops_test::ScopedMount::none();
        // The move cases need the tmpfs and are left out when none can be mounted.
        if (c.move && !mount.mounted()) {
            continue;
        }
        dir.makeFile("src/first.txt", "first");
        dir.makeFile("src/big.bin", bigContent(3 * kMiB));
        dir.makeFile("src/third.txt", "third");
        if (c.targetExists) {
            dir.makeFile("dst/big.bin", "old big");
        }
        TransferCancellationToken token;
        // Cancels from inside the progress callback once big.bin reports 1 MiB done, so the stop
        // falls just after its first chunk.
        auto cancelAfterAChunk = [&](const TransferProgressUpdate& update) {
            if (update.currentItemName == "big.bin" && update.completedBytes >= kMiB) {
                token.cancel();
            }
        };
        const std::vector<std::string> sources{dir / "src/first.txt", dir / "src/big.bin", dir / "src/third.txt"};
        const auto result = c.move ? engine::moveItems(sources, destination, c.policy, &token, cancelAfterAChunk)
                                   : engine::copyItems(sources, destination, c.policy, &token, cancelAfterAChunk);
        EXPECT_TRUE(result.cancelled);
        EXPECT_TRUE(result.errors.empty());
        EXPECT_EQ(result.createdOrMovedPairs, (std::vector<URLPair>{{dir / "src/first.txt", dir / "dst/first.txt"}}));
        ASSERT_TRUE(result.undoAction.has_value());
        EXPECT_EQ(result.undoAction->itemCount(), 1u);
        // No ".part"; the old item under overwrite stays whole; the third item was never visited.
        EXPECT_EQ(namesIn(destination), c.targetExists ? (std::vector<std::string>{"big.bin", "first.txt"})
                                                       : std::vector<std::string>{"first.txt"});
        if (c.targetExists) {
            EXPECT_EQ(dir.readFile("dst/big.bin"), "old big");
        }
        // A move takes only first.txt out of src. big.bin and third.txt stay there.
        EXPECT_EQ(namesIn(dir / "src"), c.move ? (std::vector<std::string>{"big.bin", "third.txt"})
                                               : (std::vector<std::string>{"big.bin", "first.txt", "third.txt"}));
    }
}

TEST(FileTransfers, EverythingSkipped)
{
    TestDir dir;
    dir.makeFile("src/a.txt", "a");
    dir.makeFile("src/b.txt", "b");
    dir.makeFile("dst/a.txt", "A");
    dir.makeFile("dst/b.txt", "B");
    // With every source skipped, there is no undo action, and the existing files are untouched.
    const auto result = engine::copyItems({dir / "src/a.txt", dir / "src/b.txt"}, dir / "dst", ConflictPolicy::skip);
    EXPECT_EQ(result.skippedCount, 2);
    EXPECT_FALSE(result.undoAction.has_value());
    EXPECT_EQ(dir.readFile("dst/a.txt"), "A");
}

TEST(FileTransfers, PerItemErrorsAndTheOthersGoOn)
{
    TestDir dir;
    dir.makeFile("src/a.txt", "a");
    dir.makeFile("src/c.txt", "c");
    // Each error reads "name: call failed: system message". A copy meets the missing source at
    // lstat and a move at renameat2, and the other items still arrive.
    const auto result = engine::copyItems({dir / "src/a.txt", dir / "src/missing.txt", dir / "src/c.txt"},
                                          dir.makeFolder("dst"), ConflictPolicy::keepBoth);
    EXPECT_EQ(result.errors, std::vector<std::string>{"missing.txt: lstat failed: No such file or directory"});
    EXPECT_EQ(copiedURLs(result), (std::vector<std::string>{dir / "dst/a.txt", dir / "dst/c.txt"}));

    const auto moved = engine::moveItems({dir / "src/missing.txt"}, dir / "dst", ConflictPolicy::keepBoth);
    EXPECT_EQ(moved.errors, std::vector<std::string>{"missing.txt: renameat2 failed: No such file or directory"});
}

TEST(FileTransfers, MoveWithinOneFileSystem)
{
    TestDir dir;
    dir.makeFile("src/a.txt", "a");
    dir.makeFile("src/folder/b.txt", "b");
    dir.makeFile("dst/folder/old.txt", "old");
    Recorder recorder;
    // Within one file system a move renames. keepBoth numbers the folder past the existing
    // dst/folder, and the undo is moved() with exactly the recorded pairs. The final
    // completedBytes of 1 is a.txt's single byte.
    const auto result = engine::moveItems({dir / "src/a.txt", dir / "src/folder"}, dir / "dst", ConflictPolicy::keepBoth,
                                          nullptr, recorder.callback());
    EXPECT_TRUE(result.errors.empty());
    const std::vector<URLPair> pairs{{dir / "src/a.txt", dir / "dst/a.txt"}, {dir / "src/folder", dir / "dst/folder (2)"}};
    EXPECT_EQ(result.createdOrMovedPairs, pairs);
    ASSERT_TRUE(result.undoAction.has_value());
    EXPECT_EQ(*result.undoAction, UndoableFileAction::moved(pairs));
    EXPECT_FALSE(result.usedAPFSClone);
    EXPECT_TRUE(namesIn(dir / "src").empty());
    EXPECT_EQ(dir.readFile("dst/folder (2)/b.txt"), "b");
    // A rename adds the size of what arrived, in one step.
    EXPECT_EQ(recorder.reports.back().completedBytes, 1);
}

TEST(FileTransfers, MoveAcrossFileSystemsCopiesThenRemoves)
{
    TestDir dir;
    const std::string other = dir.makeFolder("other");
    auto mount = fileops_test::ScopedMount::tmpfs(other);
    if (!mount.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    dir.makeFile("src/big.bin", bigContent(2 * kMiB + 3));
    dir.makeFile("src/folder/inner.txt", "inner");
    dir.makeSymlink("src/folder/link", "inner.txt");
    dir.makeFile("other/folder/old.txt", "old");
    Recorder recorder;
    // Onto a tmpfs the move copies and then removes. overwrite replaces the existing folder whole,
    // the relative link is recreated as a link, and no temporary item remains.
    const auto result = engine::moveItems({dir / "src/big.bin", dir / "src/folder"}, other, ConflictPolicy::overwrite,
                                          nullptr, recorder.callback());
    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(result.createdOrMovedPairs.size(), 2u);
    EXPECT_TRUE(namesIn(dir / "src").empty());
    EXPECT_EQ(dir.readFile("other/big.bin"), bigContent(2 * kMiB + 3));
    EXPECT_EQ(namesIn(dir / "other/folder"), (std::vector<std::string>{"inner.txt", "link"}));
    EXPECT_EQ(vexo::fs::readLink(dir / "other/folder/link"), "inner.txt");
    EXPECT_TRUE(temporaryItemsIn(other).empty());
    // A file that changes file system is streamed: one report per chunk.
    std::size_t chunkReports = 0;
    // 2 MiB + 3 bytes stream as three chunks, ending at 1 MiB, 2 MiB and the full size, and each
    // is reported with bytes done above 0.
    for (const auto& report : recorder.reports) {
        chunkReports += report.currentItemName == "big.bin" && report.completedBytes > 0;
    }
    EXPECT_EQ(chunkReports, 3u);
}

TEST(FileTransfers, AMoveWhoseSourceCannotBeRemovedLeavesTheCopy)
{
    TestDir dir;
    const std::string other = dir.makeFolder("other");
    auto mount = fileops_test::ScopedMount::tmpfs(other);
    if (!mount.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    // Readable to nobody, but in a folder nobody may not change.
    dir.makeFile("src/a.txt", "a", 0644);
    // The copy reaches the tmpfs, but unlinking the source fails. The item then counts neither as
    // moved nor for undo, and both copies remain.
    const int status = fileops_test::runAsNobody(dir.path(), [&] {
        const auto result = engine::moveItems({dir / "src/a.txt"}, other, ConflictPolicy::keepBoth);
        return result.errors == std::vector<std::string>{"a.txt: unlink failed: Permission denied"}
            && result.createdOrMovedPairs.empty() && !result.undoAction;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.readFile("other/a.txt"), "a");
    EXPECT_EQ(dir.readFile("src/a.txt"), "a");
}

TEST(FileTransfers, MoveThroughABindMountFallsBackToCopying)
{
    // One device number on both sides, and still rename(2) refuses: EXDEV.
    TestDir dir;
    dir.makeFile("src/a.txt", "a");
    const std::string view = dir.makeFolder("view");
    dir.makeFolder("real");
    auto mount = fileops_test::ScopedMount::bind(dir / "real", view);
    if (!mount.mounted()) {
        GTEST_SKIP() << "no bind mounts here";
    }
    ASSERT_EQ(lstatOf(dir / "src").st_dev, lstatOf(view).st_dev);
    // The move still succeeds by copying: a.txt arrives in real and leaves src.
    const auto result = engine::moveItems({dir / "src/a.txt"}, view, ConflictPolicy::keepBoth);
    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(dir.readFile("real/a.txt"), "a");
    EXPECT_FALSE(dir.exists("src/a.txt"));
}

TEST(FileTransfers, CloneSeamCopiesWithoutChunks)
{
    TestDir dir;
    dir.makeFile("src/big.bin", bigContent(3 * kMiB));
    dir.makeFile("src/tree/a.txt", "a");
    dir.makeFolder("dst");
    // pretendClone stands in for the clone call and copies with pread and pwrite. Copy and move
    // both target the same dst, so keepBoth names the moved items big (2).bin and tree (2).
    fileops_test::ScopedClone clone(&fileops_test::pretendClone);
    for (bool move : {false, true}) {
        Recorder recorder;
        const std::vector<std::string> sources{dir / "src/big.bin", dir / "src/tree"};
        const auto result = move ? engine::moveItems(sources, dir / "dst", ConflictPolicy::keepBoth, nullptr, recorder.callback())
                                 : engine::copyItems(sources, dir / "dst", ConflictPolicy::keepBoth, nullptr, recorder.callback());
        EXPECT_TRUE(result.errors.empty());
        // A move renames and never clones.
        EXPECT_EQ(result.usedAPFSClone, !move);
        // Only three reports per run, and the second already holds all 3 MiB, so no chunk reports
        // come between.
        ASSERT_EQ(recorder.reports.size(), 3u);
        EXPECT_EQ(recorder.reports[1].completedBytes, 3 * kMiB);
        EXPECT_EQ(recorder.reports[2].completedBytes, 3 * kMiB);
    }
    EXPECT_EQ(dir.readFile("dst/big.bin"), bigContent(3 * kMiB));
    EXPECT_EQ(dir.readFile("dst/tree (2)/a.txt"), "a");
}

TEST(FileTransfers, CopiesOfLinksAndSpecialFiles)
{
    TestDir dir;
    dir.makeFile("src/real.txt", "real", 0600);
    dir.makeFolder("src/realdir");
    dir.makeSymlink("src/to-file", "real.txt");
    dir.makeSymlink("src/to-dir", "realdir");
    dir.makeSymlink("src/dangling", "nowhere");
    dir.makeFifo("src/pipe");
    // Links keep their relative text when copied as links, and the FIFO is made anew instead of
    // being read.
    const auto result = engine::copyItems(
        {dir / "src/to-file", dir / "src/to-dir", dir / "src/dangling", dir / "src/pipe"}, dir.makeFolder("dst"),
        ConflictPolicy::keepBoth);
    EXPECT_TRUE(result.errors.empty());
    // A link to a file gives the file's content; the others are copied as they are.
    EXPECT_TRUE(S_ISREG(lstatOf(dir / "dst/to-file").st_mode));
    EXPECT_EQ(dir.readFile("dst/to-file"), "real");
    EXPECT_EQ(vexo::fs::readLink(dir / "dst/to-dir"), "realdir");
    EXPECT_EQ(vexo::fs::readLink(dir / "dst/dangling"), "nowhere");
    EXPECT_TRUE(S_ISFIFO(lstatOf(dir / "dst/pipe").st_mode));
}

TEST(FileTransfers, DuplicateItemsBesideTheirSources)
{
    TestDir dir;
    dir.makeFile("one/Report.pdf", "r");
    dir.makeFile("two/Photos/a.jpg", "a");
    dir.makeFolder("two/Photos (2)");
    // Each duplicate goes beside its source under the next free number: Photos (2) exists, so the
    // copy is Photos (3). A missing source gives an error while the others are still duplicated.
    const auto result = engine::duplicateItems({dir / "one/Report.pdf", dir / "two/Photos", dir / "one/missing"});
    EXPECT_EQ(result.createdOrMovedPairs, (std::vector<URLPair>{{dir / "one/Report.pdf", dir / "one/Report (2).pdf"},
                                                                {dir / "two/Photos", dir / "two/Photos (3)"}}));
    EXPECT_EQ(copiedURLs(result), (std::vector<std::string>{dir / "one/Report (2).pdf", dir / "two/Photos (3)"}));
    EXPECT_EQ(result.errors, std::vector<std::string>{"missing: lstat failed: No such file or directory"});
    EXPECT_EQ(result.skippedCount, 0);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(dir.readFile("two/Photos (3)/a.jpg"), "a");
}

TEST(FileTransfers, DetectConflicts)
{
    TestDir dir;
    dir.makeFile("src/a.txt", "12345");
    dir.makeFile("src/folder/x", "x");
    dir.makeFile("src/fresh.txt", "f");
    dir.makeFile("src/kinds", "file here");
    dir.makeFile("dst/a.txt", "12");
    dir.makeFolder("dst/folder");
    dir.makeFolder("dst/kinds");
    fileops_test::setTime(dir / "src/a.txt", 1700000000, 500000000);
    fileops_test::setTime(dir / "dst/a.txt", 1600000000, 0);

    // The sources meet: an older, larger file; nothing; a folder; a folder with a file; and, for
    // dst/a.txt, its own place in the destination.
    const auto conflicts = engine::detectConflicts(
        {dir / "src/a.txt", dir / "src/fresh.txt", dir / "src/folder", dir / "src/kinds", dir / "dst/a.txt"},
        dir / "dst/.");
    // Three conflicts, in source order. fresh.txt meets nothing, and dst/a.txt is its own
    // destination, so neither appears.
    ASSERT_EQ(conflicts.size(), 3u);
    // The item records the name, both paths, sizes 5 and 2, and both dates to the nanosecond. Its
    // id is the destination path.
    EXPECT_EQ(conflicts[0],
              TransferConflictItem("a.txt", dir / "src/a.txt", dir / "dst/a.txt", false, 5, 2,
                                   vexo::Date::fromTimespec(1700000000, 500000000), vexo::Date::fromTimespec(1600000000, 0)));
    EXPECT_EQ(conflicts[0].id(), dir / "dst/a.txt");
    EXPECT_EQ(conflicts[1].name(), "folder");
    EXPECT_TRUE(conflicts[1].isDirectory());
    EXPECT_EQ(conflicts[1].sourceSizeBytes(), 0);
    // A file meeting a folder is a folder clash.
    EXPECT_EQ(conflicts[2].name(), "kinds");
    EXPECT_TRUE(conflicts[2].isDirectory());
    // When a file meets a folder, the file side keeps its 9-byte size and the folder side reports
    // 0.
    EXPECT_EQ(conflicts[2].sourceSizeBytes(), 9);
    EXPECT_EQ(conflicts[2].destinationSizeBytes(), 0);
}

// A replaced item goes to the Trash of its file system, and the batch's undo gives it back once the
// item that replaced it has left; redo and a second undo keep swapping them without losing either.
TEST(FileTransfers, ReplacedItemsComeBackOnUndoAndGoAgainOnRedo)
{
    // Dates are set well back, so overwriteIfNewer replaces as well. Each case transfers, undoes,
    // redoes and undoes again, each step's inverse feeding the next.
    struct Case {
        const char* name;
        bool move;
        bool folder;
        ConflictPolicy policy;
    } cases[] = {
        {"copy over a file", false, false, ConflictPolicy::overwrite},
        {"move over a file", true, false, ConflictPolicy::overwrite},
        {"copy over a folder", false, true, ConflictPolicy::overwrite},
        {"move over a folder", true, true, ConflictPolicy::overwrite},
        {"copy over an older file", false, false, ConflictPolicy::overwriteIfNewer},
    };
    for (const auto& c : cases) {
        TestDir dir;
        // Points the data home into the test folder, so the home Trash lives at data/Trash.
        vexo::test::ScopedDataHome dataHome{dir.makeFolder("data")};
        const std::string item = c.folder ? "Photos" : "file.txt";
        const std::string inner = c.folder ? "/a.jpg" : "";
        dir.makeFile("src/" + item + inner, "new bytes");
        dir.makeFile("dst/" + item + inner, "old bytes");
        dir.setTimes("dst/" + item + inner, 1600000000.0);
        dir.setTimes("dst/" + item, 1600000000.0);
        // Checks the content at the destination and whether the source exists. It also checks that
        // dst holds only the item, so no hidden leftover remains.
        const auto expectState = [&](const std::string& atDestination, bool sourceThere, const std::string& step) {
            EXPECT_EQ(dir.readFile("dst/" + item + inner), atDestination) << c.name << ", " << step;
            EXPECT_EQ(dir.exists("src/" + item), sourceThere) << c.name << ", " << step;
            EXPECT_EQ(namesIn(dir / "dst"), std::vector<std::string>{item}) << c.name << ", " << step;
        };

        const auto result = c.move ? engine::moveItems({dir / ("src/" + item)}, dir / "dst", c.policy)
                                   : engine::copyItems({dir / ("src/" + item)}, dir / "dst", c.policy);
        EXPECT_TRUE(result.errors.empty()) << c.name << ": " << (result.errors.empty() ? "" : result.errors[0]);
        ASSERT_TRUE(result.undoAction) << c.name;
        ASSERT_EQ(result.undoAction->replacedItems().size(), 1u) << c.name;
        // The single replaced item is recorded by its original path in dst.
        EXPECT_EQ(result.undoAction->replacedItems()[0].from, dir / ("dst/" + item));
        expectState("new bytes", !c.move, "after the transfer");

        const auto undone = engine::undo(*result.undoAction);
        EXPECT_TRUE(undone.errors.empty()) << c.name << ": " << (undone.errors.empty() ? "" : undone.errors[0]);
        expectState("old bytes", true, "after undo");
        // Undoing a move also puts the new item back in src.
        if (c.move) {
            EXPECT_EQ(dir.readFile("src/" + item + inner), "new bytes") << c.name;
        }

        ASSERT_TRUE(undone.inverse) << c.name;
        const auto redone = engine::undo(*undone.inverse);
        EXPECT_TRUE(redone.errors.empty()) << c.name << ": " << (redone.errors.empty() ? "" : redone.errors[0]);
        expectState("new bytes", !c.move, "after redo");

        ASSERT_TRUE(redone.inverse) << c.name;
        const auto undoneAgain = engine::undo(*redone.inverse);
        EXPECT_TRUE(undoneAgain.errors.empty()) << c.name;
        expectState("old bytes", true, "after a second undo");
        // Every item of the Trash still has its info file.
        EXPECT_EQ(namesIn(dir / "data/Trash/files").size(), namesIn(dir / "data/Trash/info").size()) << c.name;
    }
}

// Where no Trash takes the replaced item (an unprivileged user on a file system without a Trash of
// theirs), it is deleted as before and the result says so.
TEST(FileTransfers, AReplacedItemWithoutATrashIsDeletedAndSaid)
{
    TestDir dir;
    const auto mount = fileops_test::ScopedMount::tmpfs(dir.makeFolder("volume"));
    if (!mount.mounted()) {
        GTEST_SKIP() << "needs root and a private mount namespace";
    }
    // The volume's top folder is not theirs to make a Trash in, and their home Trash is elsewhere.
    ::chmod((dir / "volume").c_str(), 0755);
    dir.makeFile("volume/dst/file.txt", "old");
    dir.makeFile("volume/src/file.txt", "new");
    const std::string dataHome = dir.makeFolder("nobody-data");
    // nobody owns the item folders and its data home, but not the volume's top folder.
    for (const char* path : {"volume/dst", "volume/dst/file.txt", "volume/src", "volume/src/file.txt", "nobody-data"}) {
        ::chown((dir / path).c_str(), fileops_test::kNobody, fileops_test::kNobody);
    }
    const int status = fileops_test::runAsNobody(dir.path(), [&] {
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        const auto result = engine::copyItems({dir / "volume/src/file.txt"}, dir / "volume/dst", ConflictPolicy::overwrite);
        // The copy succeeds with an undo action, but with no replaced item to restore, and its one
        // error begins with the deletion notice.
        return result.createdOrMovedPairs.size() == 1 && result.undoAction
            && result.undoAction->replacedItems().empty() && result.errors.size() == 1
            && result.errors[0].rfind("file.txt: The replaced item could not be moved to the Trash and was deleted (", 0) == 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.readFile("volume/dst/file.txt"), "new");
    EXPECT_EQ(namesIn(dir / "volume/dst"), std::vector<std::string>{"file.txt"});
}

// A folder copy is built under a hidden ".part" name (a folder cannot be made anonymously). When its
// process is killed, the next transfer into that folder removes it; while the copy lives, no one does.
TEST(FileTransfers, AKilledFolderCopysLeftoverGoesWithTheNextTransfer)
{
    TestDir dir;
    // noClone makes every clone attempt fail, so files are streamed in chunks and the chunk crash
    // point is reached.
    const fileops_test::ScopedClone noClones(&fileops_test::noClone);
    dir.makeFile("src/Photos/a.jpg", bigContent(kMiB));
    dir.makeFile("src/Photos/b.jpg", "b");
    dir.makeFile("src/notes.txt", "notes");
    const std::string destination = dir.makeFolder("dst");
    // Kills the child at the first StreamingCopy.chunk point, while the folder copy is still being
    // built.
    ASSERT_EQ(crash_test::runKilledAt("StreamingCopy.chunk", 1,
                                      [&] { engine::copyItems({dir / "src/Photos"}, destination, ConflictPolicy::keepBoth); }),
              crash_test::ChildEnd::killed);
    const auto left = temporaryItemsIn(destination);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(".Photos.vexotresk-", 0), 0u) << left[0];

    // 99 shows whether the step ran. Midway through the new copy's first chunk the step asks for a
    // cleanup, which must find nothing to remove.
    std::size_t removedMeanwhile = 99;
    {
        crash_test::StepAtPoint midway("StreamingCopy.chunk", 1, [&] {
            removedMeanwhile = engine::copying::removeStaleTemporaryItems(destination);
        });
        const auto result = engine::copyItems({dir / "src/Photos", dir / "src/notes.txt"}, destination,
                                              ConflictPolicy::keepBoth);
        EXPECT_TRUE(result.errors.empty());
    }
    // The killed copy's leftover went before the transfer began; the live copy's own was left alone.
    EXPECT_EQ(removedMeanwhile, 0u);
    // Only the finished items remain, with the big file whole.
    EXPECT_EQ(namesIn(destination), (std::vector<std::string>{"Photos", "notes.txt"}));
    EXPECT_EQ(dir.readFile("dst/Photos/a.jpg"), bigContent(kMiB));
    EXPECT_EQ(dir.readFile("dst/Photos/b.jpg"), "b");
}

// An overwrite killed between sending the old item to the Trash and putting the new one in its place
// leaves the old item recorded in the Trash, never under a hidden name; the next copy completes.
TEST(FileTransfers, AKilledOverwriteLeavesTheOldItemInTheTrash)
{
    TestDir dir;
    const vexo::test::ScopedDataHome dataHome{dir.makeFolder("data")};
    dir.makeFile("src/a.txt", "new");
    dir.makeFile("src/Photos/b.jpg", "new b");
    dir.makeFile("dst/a.txt", "old");
    dir.makeFile("dst/Photos/b.jpg", "old b");
    // Runs once for a file and once for a folder. Each is killed at the first
    // StreamingCopy.oldItemTrashed point, with the old item already in the Trash and the new one
    // not yet in place.
    for (const char* name : {"a.txt", "Photos"}) {
        SCOPED_TRACE(name);
        const std::string source = dir / (std::string("src/") + name);
        ASSERT_EQ(crash_test::runKilledAt("StreamingCopy.oldItemTrashed", 1,
                                          [&] { engine::copyItems({source}, dir / "dst", ConflictPolicy::overwrite); }),
                  crash_test::ChildEnd::killed);
        // A file was written anonymously: nothing hidden. A folder waits complete under its ".part" name.
        EXPECT_EQ(temporaryItemsIn(dir / "dst").size(), std::string(name) == "a.txt" ? 0u : 1u);
        EXPECT_FALSE(dir.exists(std::string("dst/") + name));
        // The home Trash lists the old item by name, and its info records the original path in
        // dst.
        const auto listed = vexo::trash::listHomeTrash();
        ASSERT_TRUE(listed);
        const auto old = std::find_if(listed->begin(), listed->end(),
                                      [&](const vexo::trash::ListedItem& item) { return item.name == name; });
        ASSERT_NE(old, listed->end());
        ASSERT_TRUE(old->info);
        EXPECT_EQ(old->info->originalPath, dir / (std::string("dst/") + name));

        // Copying again completes, and the folder's hidden leftover is gone too.
        EXPECT_TRUE(engine::copyItems({source}, dir / "dst", ConflictPolicy::overwrite).errors.empty());
        EXPECT_EQ(temporaryItemsIn(dir / "dst"), std::vector<std::string>{});
    }
    EXPECT_EQ(namesIn(dir / "dst"), (std::vector<std::string>{"Photos", "a.txt"}));
    EXPECT_EQ(dir.readFile("dst/a.txt"), "new");
    EXPECT_EQ(dir.readFile("dst/Photos/b.jpg"), "new b");
    // The old contents stay in the Trash under their own names.
    EXPECT_EQ(dir.readFile("data/Trash/files/a.txt"), "old");
    EXPECT_EQ(dir.readFile("data/Trash/files/Photos/b.jpg"), "old b");
}
