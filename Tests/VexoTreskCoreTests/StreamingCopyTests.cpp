/*
 * Checks the streaming file copy and the copy layer built on it against real folders. Each test
 * fills a temporary TestDir, runs copyRegularFileStreaming, copyItemWhole, placeItem, copyItems or
 * moveItems, and then inspects the names, contents, modes, times and attributes left behind. The
 * streaming copy reports every written chunk through a callback. Several tests use that callback
 * as a hook to list the target folder mid-copy, to cancel the copy, or to stop a forked child that
 * the parent then kills. ScopedClone swaps the clone step for the tests' pretend or refusing
 * version for the length of a scope. Tests that need root, a private mount namespace, /proc or
 * mkfs tools skip themselves when these are absent.
 */
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <cstdint>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "FileOperationsTestSupport.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/System/VexoBinaryLocator.h"
#include "VexoKit/System/VexoProcessRunner.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"
#include "VexoTreskCore/Engine/StreamingCopy.h"

namespace {

namespace engine = FileOperationsEngine;
namespace copying = FileOperationsEngine::copying;
using fileops_test::lstatOf;
using fileops_test::modeOf;
using fileops_test::namesIn;
using fileops_test::temporaryItemsIn;
using vexo::test::TestDir;

// One mebibyte, 1024 * 1024 bytes, used both for chunk sizes and for file sizes.
constexpr std::int64_t kMiB = 1048576;

// Builds size bytes whose pattern also shifts every 4096 bytes, so blocks at different offsets
// differ. For example, byte 1 is 131, while byte 4097 is (536707 + 1) & 0xFF = 132.
std::string patterned(std::int64_t size)
{
    std::string data(static_cast<std::size_t>(size), '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
    }
    return data;
}

// Runs the streaming copy and returns the byte count of each progress callback in call order, so a
// test can compare the chunk split against a literal list.
std::vector<std::int64_t> streamChunks(const std::string& from, const std::string& to, std::int64_t chunkSize,
                                       const TransferCancellationToken* token = nullptr)
{
    std::vector<std::int64_t> chunks;
    engine::copyRegularFileStreaming(from, to, chunkSize, token, [&](std::int64_t bytes) { chunks.push_back(bytes); });
    return chunks;
}

// Compares seconds and nanoseconds exactly, because the copies are expected to keep the nanosecond
// part of the modification time.
bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

} // namespace

// Each case fixes how chunks are cut. An empty file gives no callback at all. A short tail gets
// its own callback, so 3 * 4096 + 1 bytes gives three 4096 chunks and then 1. A chunk size of 1
// over 5000 bytes gives 5000 callbacks.
TEST(StreamingCopy, ChunkCallbacksFollowTheSize)
{
    struct Case {
        std::int64_t size;
        std::int64_t chunkSize;
        std::vector<std::int64_t> chunks;
    } cases[] = {
        {0, 4096, {}},
        {1, 4096, {1}},
        {3 * 4096, 4096, {4096, 4096, 4096}},
        {3 * 4096 + 1, 4096, {4096, 4096, 4096, 1}},
        {3 * kMiB, kMiB, {kMiB, kMiB, kMiB}},
        {5000, 1, std::vector<std::int64_t>(5000, 1)},
    };
    for (const auto& c : cases) {
        TestDir dir;
        const std::string content = patterned(c.size);
        const std::string source = dir.makeFile("source.bin", content, 0640);
        // A nanosecond-precise time, so that the check below shows the copy carries over the
        // fraction too.
        fileops_test::setTime(source, 1700000000, 123456789);
        EXPECT_EQ(streamChunks(source, dir / "copy.bin", c.chunkSize), c.chunks) << c.size;
        EXPECT_TRUE(dir.readFile("copy.bin") == content) << c.size;
        EXPECT_EQ(modeOf(dir / "copy.bin"), 0640u);
        EXPECT_TRUE(sameTime(lstatOf(dir / "copy.bin").st_mtim, timespec{1700000000, 123456789}));
        // Only the source and the copy remain, so no temporary part file was left next to them.
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"copy.bin", "source.bin"}));
    }
}

// The target already exists with other content. Each chunk callback records the folder listing and
// what the target reads as at that moment.
TEST(StreamingCopy, WritesOutOfSightWhileTheOldTargetStays)
{
    TestDir dir;
    const std::string source = dir.makeFile("report.pdf", patterned(3 * 4096));
    const std::string target = dir.makeFile("out/report.pdf", "old content");
    std::vector<std::vector<std::string>> seen;
    std::vector<std::string> targetDuringCopy;
    engine::copyRegularFileStreaming(source, target, 4096, nullptr, [&](std::int64_t) {
        seen.push_back(namesIn(dir / "out"));
        targetDuringCopy.push_back(dir.readFile("out/report.pdf"));
    });
    // 3 * 4096 bytes in 4096-byte chunks gives exactly three callbacks.
    ASSERT_EQ(seen.size(), 3u);
    // Where the file system has anonymous files, the copy has no name at all until it is complete.
    const std::regex partName(R"(\.report\.pdf\.vexotresk-[0-9A-F]{6}\.part)");
    for (const auto& names : seen) {
        ASSERT_GE(names.size(), 1u);
        ASSERT_LE(names.size(), 2u);
        // A second name can only be the hidden part file: a dot, the target name, a dash tag of
        // six upper-case hex digits and ".part". The leading dot sorts it ahead of the real name.
        if (names.size() == 2) {
            EXPECT_TRUE(std::regex_match(names[0], partName)) << names[0];
        }
        EXPECT_EQ(names.back(), "report.pdf");
    }
    // Every callback still read the old content, so the target is swapped only after the last
    // chunk.
    EXPECT_EQ(targetDuringCopy, std::vector<std::string>(3, "old content"));
    EXPECT_TRUE(dir.readFile("out/report.pdf") == patterned(3 * 4096));
    EXPECT_EQ(namesIn(dir / "out"), std::vector<std::string>{"report.pdf"});
}

TEST(StreamingCopy, CancellationLeavesNoPartAndTheTargetUnchanged)
{
    TestDir dir;
    const std::string source = dir.makeFile("big.bin", patterned(3 * kMiB));
    const std::string target = dir.makeFile("out/big.bin", "old");

    // Before the call: nothing is read at all.
    TransferCancellationToken early;
    // Cancelling before the call must throw a cancellation without creating a part file.
    early.cancel();
    try {
        streamChunks(source, target, kMiB, &early);
        ADD_FAILURE() << "not cancelled";
    } catch (const FileOperationError& error) {
        EXPECT_TRUE(error.isCancellation());
    }
    EXPECT_EQ(namesIn(dir / "out"), std::vector<std::string>{"big.bin"});
    EXPECT_EQ(dir.readFile("out/big.bin"), "old");

    // In the middle: the chunk under way is finished, the next one is not started.
    TransferCancellationToken token;
    std::vector<std::int64_t> chunks;
    try {
        // The callback cancels after the first 1 MiB chunk. Because the token is checked before
        // the next chunk starts, exactly one chunk of the three is reported.
        engine::copyRegularFileStreaming(source, target, kMiB, &token, [&](std::int64_t bytes) {
            chunks.push_back(bytes);
            token.cancel();
        });
        ADD_FAILURE() << "not cancelled";
    } catch (const FileOperationError& error) {
        EXPECT_TRUE(error.isCancellation());
    }
    EXPECT_EQ(chunks, std::vector<std::int64_t>{kMiB});
    EXPECT_EQ(namesIn(dir / "out"), std::vector<std::string>{"big.bin"});
    EXPECT_EQ(dir.readFile("out/big.bin"), "old");
}

// Failures on either side must throw and leave the out folder empty.
TEST(StreamingCopy, FailuresLeaveNothingBehind)
{
    TestDir dir;
    dir.makeFolder("out");
    try {
        engine::copyRegularFileStreaming(dir / "missing", dir / "out/x", kMiB);
        ADD_FAILURE();
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
        // The message joins the failing step with the system's text for the error code.
        EXPECT_STREQ(error.what(), "open failed: No such file or directory");
    }
    EXPECT_TRUE(namesIn(dir / "out").empty());

    try {
        // A missing destination parent is reported as a FileOperationError, not as the
        // system_error seen for a missing source.
        engine::copyRegularFileStreaming(dir.makeFile("a.txt", "a"), dir / "missing/x", kMiB);
        ADD_FAILURE();
    } catch (const FileOperationError& error) {
        EXPECT_EQ(error, FileOperationError::operationFailed("Cannot create destination file."));
    }

    // A folder is no regular file; a pipe must not hang the copy.
    dir.makeFolder("folder");
    dir.makeFifo("pipe");
    // Both sources must be refused with a system_error. Opening and reading the pipe would
    // otherwise block with no writer.
    EXPECT_THROW(engine::copyRegularFileStreaming(dir / "folder", dir / "out/f", kMiB), std::system_error);
    EXPECT_THROW(engine::copyRegularFileStreaming(dir / "pipe", dir / "out/p", kMiB), std::system_error);
    EXPECT_TRUE(namesIn(dir / "out").empty());
}

// Runs as nobody, because root would ignore the 0555 mode of the locked folder. The lambda yields
// true only for the expected error.
TEST(StreamingCopy, CannotCreateInAReadOnlyFolder)
{
    TestDir dir;
    const std::string source = dir.makeFile("a.txt", "a", 0644);
    const std::string folder = dir.makeFolder("locked", 0555);
    const int status = fileops_test::runAsNobody(dir.path(), [&] {
        try {
            engine::copyRegularFileStreaming(source, folder + "/a.txt", kMiB);
        } catch (const FileOperationError& error) {
            return error == FileOperationError::operationFailed("Cannot create destination file.");
        }
        return false;
    });
    EXPECT_EQ(status, 0);
}

// Set-user-ID and set-group-ID survive only when the source belongs to the copying user. The
// sticky bit always stays. For example, 06750 owned by nobody is copied as 0750, and 01700 stays
// 01700.
TEST(StreamingCopy, ModeBitsAndOwnership)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the source another owner";
    }
    struct Case {
        unsigned mode;
        unsigned owner;
        unsigned expected;
    } cases[] = {
        {0755, 0, 0755},
        {04755, 0, 04755},  // same owner: set-user-ID stays
        {06755, 0, 06755},
        {01755, 0, 01755},
        {04755, fileops_test::kNobody, 0755}, // another owner: a copy owned by us must not run as us
        {06750, fileops_test::kNobody, 0750},
        {01700, fileops_test::kNobody, 01700},
    };
    for (const auto& c : cases) {
        TestDir dir;
        const std::string source = dir.makeFile("tool", "#!/bin/sh\n");
        ASSERT_EQ(::chown(source.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(source.c_str(), c.mode), 0);
        engine::copyRegularFileStreaming(source, dir / "copy", kMiB);
        EXPECT_EQ(modeOf(dir / "copy"), c.expected) << std::oct << c.mode << " owner " << std::dec << c.owner;
        // The copy belongs to the user who made it, never to the source's owner.
        EXPECT_EQ(lstatOf(dir / "copy").st_uid, 0u);
    }
}

// A symlink source is followed: the copy is a regular file with the real file's 0600 mode and
// time, not a link.
TEST(StreamingCopy, ThroughALinkTakesTheFilesModeNotTheLinks)
{
    TestDir dir;
    dir.makeFile("real.txt", "content", 0600);
    fileops_test::setTime(dir / "real.txt", 1600000000, 5);
    const std::string link = dir.makeSymlink("link.txt", "real.txt");
    engine::copyRegularFileStreaming(link, dir / "copy.txt", kMiB);
    EXPECT_FALSE(S_ISLNK(lstatOf(dir / "copy.txt").st_mode));
    EXPECT_EQ(modeOf(dir / "copy.txt"), 0600u);
    EXPECT_TRUE(sameTime(lstatOf(dir / "copy.txt").st_mtim, timespec{1600000000, 5}));
}

// An existing folder at the target path survives through both chunks and is replaced by the file
// only at the end.
TEST(StreamingCopy, ReplacesAFolderOnlyOnceTheCopyIsComplete)
{
    TestDir dir;
    const std::string source = dir.makeFile("a.bin", patterned(2 * 4096));
    dir.makeFile("out/a.bin/inner.txt", "old");
    std::vector<bool> oldFolderThere;
    engine::copyRegularFileStreaming(source, dir / "out/a.bin", 4096, nullptr,
                                     [&](std::int64_t) { oldFolderThere.push_back(dir.exists("out/a.bin/inner.txt")); });
    EXPECT_EQ(oldFolderThere, (std::vector<bool>{true, true}));
    EXPECT_TRUE(S_ISREG(lstatOf(dir / "out/a.bin").st_mode));
    EXPECT_EQ(namesIn(dir / "out"), std::vector<std::string>{"a.bin"});
}

// The copy must read until end of file rather than stop at the size stat reports.
TEST(StreamingCopy, ReadsFilesWhoseSizeSaysNothing)
{
    // Files of /proc report a size of 0 and yet have content: the copy must read to the real end.
    TestDir dir;
    // Skips unless /proc/self/status is readable and really reports size 0.
    if (::access("/proc/self/status", R_OK) != 0 || lstatOf("/proc/self/status").st_size != 0) {
        GTEST_SKIP() << "no /proc with its empty sizes";
    }
    engine::copyRegularFileStreaming("/proc/self/status", dir / "status", kMiB);
    EXPECT_NE(dir.readFile("status").find("Name:"), std::string::npos);
}

// Builds a tree with files, an empty file, relative, absolute and dangling links, a fifo and a
// read-only folder, then copies it whole.
TEST(CopyLayer, WholeTreeKeepsLinksModesTimesAndAttributes)
{
    TestDir dir;
    dir.makeFile("src/a.txt", "alpha", 0640);
    dir.makeFile("src/sub/b.bin", patterned(70000), 0600);
    dir.makeFile("src/sub/empty", "", 0644);
    dir.makeSymlink("src/rel", "sub/b.bin");
    dir.makeSymlink("src/abs", dir / "outside.txt");
    dir.makeSymlink("src/dangling", "nowhere");
    dir.makeFifo("src/pipe");
    dir.makeFolder("src/readonly", 0755);
    dir.makeFile("src/readonly/kept.txt", "kept");
    ::chmod((dir / "src/readonly").c_str(), 0555);
    // Extended attributes are checked only when the test folder's file system accepted both.
    const bool haveXattrs = dir.setXattr("src/a.txt", "user.xdg.tags", "Red") && dir.setXattr("src/sub", "user.note", "n");
    fileops_test::setTime(dir / "src/a.txt", 1500000000, 111);
    // The time set here is the link's own, checked later with lstat.
    fileops_test::setTime(dir / "src/rel", 1500000001, 222);
    fileops_test::setTime(dir / "src/sub", 1500000002, 333);
    // The root folder's time is set last. The expected dst time means folder times are applied
    // after their children are written.
    fileops_test::setTime(dir / "src", 1500000003, 444);

    copying::CloneMemo memo;
    const auto outcome = copying::copyItemWhole(dir / "src", dir / "dst", copying::Placement::keepExisting, memo);
    EXPECT_FALSE(outcome.wasCloned());
    // Three counts a.txt, b.bin and kept.txt. The empty file is left out of the expected count, as
    // in the clone test below.
    EXPECT_EQ(outcome.copiedFiles, 3);

    EXPECT_EQ(namesIn(dir / "dst"),
              (std::vector<std::string>{"a.txt", "abs", "dangling", "pipe", "readonly", "rel", "sub"}));
    EXPECT_EQ(dir.readFile("dst/a.txt"), "alpha");
    EXPECT_TRUE(dir.readFile("dst/sub/b.bin") == patterned(70000));
    EXPECT_EQ(dir.readFile("dst/readonly/kept.txt"), "kept");
    EXPECT_EQ(vexo::fs::readLink(dir / "dst/rel"), "sub/b.bin");
    // An absolute link target is copied verbatim, not rewritten to point into dst.
    EXPECT_EQ(vexo::fs::readLink(dir / "dst/abs"), dir / "outside.txt");
    EXPECT_EQ(vexo::fs::readLink(dir / "dst/dangling"), "nowhere");
    EXPECT_TRUE(S_ISFIFO(lstatOf(dir / "dst/pipe").st_mode));

    struct ModeCase {
        const char* path;
        unsigned mode;
    } modes[] = {{"dst/a.txt", 0640}, {"dst/sub/b.bin", 0600}, {"dst/sub/empty", 0644}, {"dst/readonly", 0555}};
    for (const auto& c : modes) {
        EXPECT_EQ(modeOf(dir / c.path), c.mode) << c.path;
    }
    struct TimeCase {
        const char* path;
        timespec time;
    } times[] = {{"dst/a.txt", {1500000000, 111}},
                 {"dst/rel", {1500000001, 222}},
                 {"dst/sub", {1500000002, 333}},
                 {"dst", {1500000003, 444}}};
    for (const auto& c : times) {
        EXPECT_TRUE(sameTime(lstatOf(dir / c.path).st_mtim, c.time)) << c.path;
    }
    if (haveXattrs) {
        EXPECT_EQ(vexo::fs::getXattr(dir / "dst/a.txt", "user.xdg.tags"), "Red");
        EXPECT_EQ(vexo::fs::getXattr(dir / "dst/sub", "user.note"), "n");
    }
    // No temporary part or old items remain anywhere under the test folder.
    EXPECT_TRUE(temporaryItemsIn(dir.path()).empty());
}

// Set-id bits survive only where owner and group match the copying user. The shared folder is
// owned by root but grouped to nobody, so its 02775 becomes 0775.
TEST(CopyLayer, WholeTreeDropsSetIdBitsOfOtherOwners)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the source another owner";
    }
    TestDir dir;
    const std::string own = dir.makeFile("src/own", "x");
    const std::string theirs = dir.makeFile("src/theirs", "x");
    const std::string shared = dir.makeFolder("src/shared");
    ::chmod(own.c_str(), 04755);
    ::chown(theirs.c_str(), fileops_test::kNobody, fileops_test::kNobody);
    ::chmod(theirs.c_str(), 06755);
    ::chown(shared.c_str(), 0, fileops_test::kNobody);
    ::chmod(shared.c_str(), 02775);
    copying::CloneMemo memo;
    copying::copyItemWhole(dir / "src", dir / "dst", copying::Placement::keepExisting, memo);
    EXPECT_EQ(modeOf(dir / "dst/own"), 04755u);
    EXPECT_EQ(modeOf(dir / "dst/theirs"), 0755u);
    EXPECT_EQ(modeOf(dir / "dst/shared"), 0775u);
}

// As nobody, src/z/secret.txt (0600, owned by root) cannot be read. The copy fails with EACCES
// after a.txt may already be written, and out must still end up empty.
TEST(CopyLayer, AFailedTreeCopyLeavesNothing)
{
    TestDir dir;
    dir.makeFile("src/a.txt", "a");
    dir.makeFile("src/z/secret.txt", "s", 0600);
    dir.makeFolder("out", 0777);
    ::chmod((dir / "src").c_str(), 0755);
    const int status = fileops_test::runAsNobody(dir.path(), [&] {
        copying::CloneMemo memo;
        try {
            copying::copyItemWhole(dir / "src", dir / "out/src", copying::Placement::keepExisting, memo);
        } catch (const std::system_error& error) {
            return error.code().value() == EACCES;
        }
        return false;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(namesIn(dir / "out").empty());
}

// replaceExisting must take the target's place whatever kinds the new and old items are, and must
// leave only the name target behind.
TEST(CopyLayer, PlaceItemReplacesWhateverKindIsThere)
{
    struct Case {
        const char* name;
        bool newIsFolder;
        bool oldIsFolder;
    } cases[] = {
        {"file over file", false, false},
        {"file over folder", false, true},
        {"folder over file", true, false},
        {"folder over folder", true, true},
    };
    for (const auto& c : cases) {
        TestDir dir;
        if (c.newIsFolder) {
            dir.makeFile("new/content.txt", "new");
        } else {
            dir.makeFile("new", "new");
        }
        if (c.oldIsFolder) {
            dir.makeFile("target/old/deep.txt", "old");
        } else {
            dir.makeFile("target", "old");
        }
        copying::placeItem(dir / "new", dir / "target", copying::Placement::replaceExisting);
        EXPECT_EQ(dir.readFile(c.newIsFolder ? "target/content.txt" : "target"), "new") << c.name;
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"target"}) << c.name;
    }

    TestDir dir;
    dir.makeFile("new", "new");
    dir.makeFile("target", "old");
    try {
        // keepExisting refuses an occupied name with EEXIST and leaves the old file untouched.
        copying::placeItem(dir / "new", dir / "target", copying::Placement::keepExisting);
        ADD_FAILURE();
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), EEXIST);
    }
    EXPECT_EQ(dir.readFile("target"), "old");
}

TEST(CopyLayer, PlaceItemPutsTheOldFolderBackWhenTheNewCannotGo)
{
    TestDir dir;
    dir.makeFile("target/old.txt", "old");
    // The new item is missing: the second rename fails after the old one was moved aside.
    EXPECT_THROW(copying::placeItem(dir / "missing", dir / "target", copying::Placement::replaceExisting),
                 std::system_error);
    // The old folder moved aside is put back under its own name, with no leftover temporary name.
    EXPECT_EQ(dir.readFile("target/old.txt"), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"target"});
}

// With the pretend clone, the whole tree is reported as cloned. clonedFiles is 2 for a.txt and
// sub/b.txt, with the empty file left out.
TEST(CopyLayer, CloneSeamMarksWholeTreesAsCloned)
{
    TestDir dir;
    dir.makeFile("src/a.txt", "alpha");
    dir.makeFile("src/sub/b.txt", "beta");
    dir.makeFile("src/empty", "");
    {
        fileops_test::ScopedClone clone(&fileops_test::pretendClone);
        copying::CloneMemo memo;
        const auto outcome = copying::copyItemWhole(dir / "src", dir / "cloned", copying::Placement::keepExisting, memo);
        EXPECT_TRUE(outcome.wasCloned());
        EXPECT_EQ(outcome.clonedFiles, 2);
        EXPECT_EQ(dir.readFile("cloned/sub/b.txt"), "beta");
    }
    {
        // Without clones on a device pair, the memo asks once for the whole tree.
        for (int i = 0; i < 20; ++i) {
            dir.makeFile("src/many/f" + std::to_string(i), "x");
        }
        fileops_test::ScopedClone clone(&fileops_test::noClone);
        copying::CloneMemo memo;
        const auto outcome = copying::copyItemWhole(dir / "src", dir / "copied", copying::Placement::keepExisting, memo);
        EXPECT_FALSE(outcome.wasCloned());
        // 22 is a.txt, sub/b.txt and the twenty files in many, again without the empty file.
        EXPECT_EQ(outcome.copiedFiles, 22);
        // After the first refusal the memo remembers the device pair, so 23 files cause a single
        // clone attempt.
        EXPECT_EQ(fileops_test::cloneCalls.load(), 1);
        EXPECT_EQ(dir.readFile("copied/many/f7"), "x");
    }
}

// A real reflink on a small btrfs or XFS image, where the tools and a loop device are at hand.
TEST(CopyLayer, ReflinkOnALoopImage)
{
    // Needs root and a private mount namespace, so that mounting a loop image does not reach the
    // rest of the system.
    if (::geteuid() != 0 || !fileops_test::privateMountNamespace()) {
        GTEST_SKIP() << "needs root and a private mount namespace";
    }
    TestDir dir;
    struct Tool {
        const char* mkfs;
        std::int64_t imageSize;
        std::vector<std::string> arguments;
    } tools[] = {
        {"mkfs.btrfs", 160 * kMiB, {"-q", "-f"}},
        {"mkfs.xfs", 320 * kMiB, {"-q", "-f", "-m", "reflink=1"}},
    };
    const std::string image = dir / "fs.img";
    const std::string mountPoint = dir.makeFolder("mnt");
    bool mounted = false;
    // Tries btrfs first and then XFS. The image is recreated for each try, and the first file
    // system that both formats and mounts is used.
    for (const auto& tool : tools) {
        const auto mkfs = VexoBinaryLocator::locate(tool.mkfs, vexo::Bundle::main(), {"/sbin", "/usr/sbin"});
        const auto mountTool = VexoBinaryLocator::locate("mount", vexo::Bundle::main(), {"/sbin", "/usr/sbin"});
        if (!mkfs || !mountTool) {
            continue;
        }
        ::unlink(image.c_str());
        dir.makeFileOfSize("fs.img", tool.imageSize);
        auto arguments = tool.arguments;
        arguments.push_back(image);
        if (VexoProcessRunner::run(*mkfs, arguments).exitCode != 0) {
            continue;
        }
        if (VexoProcessRunner::run(*mountTool, {"-o", "loop", image, mountPoint}).exitCode == 0) {
            mounted = true;
            break;
        }
    }
    if (!mounted) {
        GTEST_SKIP() << "no mkfs.btrfs or mkfs.xfs, or no loop device";
    }
    // Detaches the mount when the test leaves this scope, including through a failed assertion.
    struct Unmount {
        std::string where;
        ~Unmount() { ::umount2(where.c_str(), MNT_DETACH); }
    } unmount{mountPoint};

    const std::string content = patterned(3 * kMiB);
    dir.makeFile("mnt/src/big.bin", content);
    dir.makeFile("mnt/tree/a.bin", content);
    std::vector<TransferProgressUpdate> reports;
    const auto result = engine::copyItems({dir / "mnt/src/big.bin", dir / "mnt/tree"}, dir.makeFolder("mnt/dst"),
                                          ConflictPolicy::keepBoth, nullptr,
                                          [&](const TransferProgressUpdate& update) { reports.push_back(update); });
    EXPECT_TRUE(result.errors.empty());
    // A real reflink must be recorded in the result's clone flag.
    EXPECT_TRUE(result.usedAPFSClone);
    // Two reports before the items and the final one: a clone makes no chunk reports.
    EXPECT_EQ(reports.size(), 3u);
    EXPECT_TRUE(dir.readFile("mnt/dst/big.bin") == content);
    EXPECT_TRUE(dir.readFile("mnt/dst/tree/a.bin") == content);
}

// Names of 1, 232, 233 and 255 bytes, plus 254- and 255-byte names of two-byte characters, sit
// around the point where a leading dot and a suffix overflow the 255-byte component limit.
TEST(CopyLayer, TemporaryNamesFitBesideTheLongestNames)
{
    TestDir dir;
    std::string accents;
    for (int i = 0; i < 127; ++i) {
        accents += "\xC3\xA9"; // é, two bytes
    }
    const std::string names[] = {"a", std::string(232, 'n'), std::string(233, 'n'), std::string(255, 'n'), accents + "x",
                                 accents};
    for (const auto& name : names) {
        for (const char* suffix : {".part", ".old"}) {
            const std::string temporary = copying::temporarySiblingPath(dir / name, suffix);
            const std::string component = temporary.substr(temporary.rfind('/') + 1);
            EXPECT_EQ(temporary.substr(0, temporary.rfind('/')), dir.path());
            EXPECT_LE(component.size(), 255u) << name.size();
            EXPECT_EQ(component.front(), '.');
            EXPECT_TRUE(component.ends_with(suffix));
            // Shortening must not cut a two-byte character in half, or the component would not be
            // valid UTF-8.
            EXPECT_TRUE(vexo::utf8::isValid(component)) << name.size();
            // A second call for the same name must give a different temporary name.
            EXPECT_NE(copying::temporarySiblingPath(dir / name, suffix), temporary);
        }
    }
}

// Across file systems every item is written under a temporary name first: the longest names must
// still go, for files and folders, new and replacing.
TEST(CopyLayer, LongestNamesCopyAndMoveAcrossFileSystems)
{
    TestDir dir;
    // The tmpfs mount puts the target on another file system, so items cannot simply be renamed
    // there.
    const auto mount = fileops_test::ScopedMount::tmpfs(dir.makeFolder("volume"));
    if (!mount.mounted()) {
        GTEST_SKIP() << "needs root and a private mount namespace";
    }
    const fileops_test::ScopedClone noClones(&fileops_test::noClone);
    const std::string file(255, 'f');
    const std::string folder(250, 'd');
    for (const ConflictPolicy policy : {ConflictPolicy::keepBoth, ConflictPolicy::overwrite}) {
        for (const bool move : {false, true}) {
            dir.makeFile("src/" + file, "file bytes");
            dir.makeFile("src/" + folder + "/inner.txt", "inner");
            const std::vector<std::string> sources{dir / ("src/" + file), dir / ("src/" + folder)};
            const auto result = move ? engine::moveItems(sources, dir / "volume", policy)
                                     : engine::copyItems(sources, dir / "volume", policy);
            EXPECT_EQ(result.errors, std::vector<std::string>{}) << move;
            EXPECT_EQ(dir.readFile("volume/" + file), "file bytes");
            EXPECT_EQ(dir.readFile("volume/" + folder + "/inner.txt"), "inner");
            EXPECT_EQ(temporaryItemsIn(dir / "volume"), std::vector<std::string>{});
            // The source is removed each round so it can be rebuilt. keepBoth copies are deleted
            // too, or the next round would add a second name beside them, while overwrite rounds
            // replace theirs.
            engine::permanentlyDeleteItems({dir / "src"});
            if (policy == ConflictPolicy::keepBoth) {
                engine::permanentlyDeleteItems({dir / ("volume/" + file), dir / ("volume/" + folder)});
            }
        }
    }
}

// A sparse file keeps its holes: copied into a file system smaller than its length, and still small.
TEST(StreamingCopy, SparseFilesStaySparse)
{
    // A 200m tmpfs is smaller than the 1 GiB file, so a copy that filled the holes would run out
    // of space.
    TestDir dir;
    const auto mount = fileops_test::ScopedMount::tmpfs(dir.makeFolder("small"), "200m");
    if (!mount.mounted()) {
        GTEST_SKIP() << "needs root and a private mount namespace";
    }
    constexpr std::int64_t kGiB = 1024 * kMiB;
    const std::string source = dir.makeFileOfSize("sparse.img", kGiB);
    {
        const vexo::fs::UniqueFd fd(::open(source.c_str(), O_WRONLY | O_CLOEXEC));
        ASSERT_EQ(::pwrite(fd.get(), "head", 4, 0), 4);
        // Data sits at the start, at 512 MiB + 3 and at the end, and everything between stays a
        // hole.
        ASSERT_EQ(::pwrite(fd.get(), "middle", 6, 512 * kMiB + 3), 6);
        ASSERT_EQ(::pwrite(fd.get(), "tail", 4, kGiB - 4), 4);
    }
    const auto sourceBlocks = lstatOf(source).st_blocks;
    // Below 16 MiB of allocated blocks shows the source really is sparse. Without this, the test
    // would prove nothing.
    ASSERT_LT(sourceBlocks * 512, 16 * kMiB) << "the test folder's file system keeps no holes";

    for (const bool viaBatch : {false, true}) {
        const std::string target = dir / "small/sparse.img";
        std::int64_t counted = 0;
        if (viaBatch) {
            const fileops_test::ScopedClone noClones(&fileops_test::noClone);
            const auto result = engine::copyItems({source}, dir / "small", ConflictPolicy::overwrite, nullptr,
                                                  [&](const TransferProgressUpdate& update) { counted = update.completedBytes; });
            ASSERT_EQ(result.errors, std::vector<std::string>{});
        } else {
            engine::copyRegularFileStreaming(source, target, kMiB, nullptr, [&](std::int64_t bytes) { counted += bytes; });
        }
        const auto copy = lstatOf(target);
        EXPECT_EQ(copy.st_size, kGiB);
        // Both paths count the full 1 GiB of logical length, holes included.
        EXPECT_EQ(counted, kGiB) << "progress counts the logical length";
        // 64 blocks of 512 bytes, that is 32 KiB, is the slack allowed beyond the source's own
        // allocation.
        EXPECT_LE(copy.st_blocks, sourceBlocks + 64) << "holes were filled";
        const vexo::fs::UniqueFd fd(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
        char buffer[6] = {};
        ASSERT_EQ(::pread(fd.get(), buffer, 4, 0), 4);
        EXPECT_EQ(std::string(buffer, 4), "head");
        ASSERT_EQ(::pread(fd.get(), buffer, 6, 512 * kMiB + 3), 6);
        EXPECT_EQ(std::string(buffer, 6), "middle");
        // Reading from 512 MiB gives three zero bytes of hole, then the start of "middle".
        ASSERT_EQ(::pread(fd.get(), buffer, 6, 512 * kMiB), 6);
        EXPECT_EQ(std::string(buffer, 6), std::string("\0\0\0mid", 6));
        ASSERT_EQ(::pread(fd.get(), buffer, 4, kGiB - 4), 4);
        EXPECT_EQ(std::string(buffer, 4), "tail");
    }
}

// A copy whose process is killed halfway leaves nothing in the target folder, where the file system has
// anonymous files (ext4, tmpfs, btrfs, XFS).
TEST(StreamingCopy, AKilledCopyLeavesNothingBehind)
{
    // Each target folder is copied into by a forked child. The parent kills the child midway and
    // expects the folder to stay empty, because the unfinished copy never had a name.
    TestDir dir;
    const std::string source = dir.makeFile("big.bin", patterned(8 * kMiB));
    const auto mount = fileops_test::ScopedMount::tmpfs(dir.makeFolder("tmpfs-target"));
    std::vector<std::string> targets{dir.makeFolder("disk-target")};
    if (mount.mounted()) {
        targets.push_back(dir / "tmpfs-target");
    }
    for (const auto& folder : targets) {
        // The pipe lets the child tell the parent when it is halfway, so the kill is not a guess
        // about timing.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            try {
                engine::copyRegularFileStreaming(source, folder + "/big.bin", kMiB, nullptr, [&](std::int64_t) {
                    // Halfway through: tell the parent, then wait to be killed.
                    static int chunks = 0;
                    // Chunk 4 of 8 is halfway. The static counter starts at 0 in each child, since
                    // the parent never runs this callback before forking.
                    if (++chunks == 4) {
                        (void)::write(ready[1], "x", 1);
                        for (;;) {
                            ::pause();
                        }
                    }
                });
            } catch (...) {
            }
            ::_exit(1);
        }
        ::close(ready[1]);
        char byte = 0;
        // Blocks until the child has written four chunks and paused.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << folder;
        ::close(ready[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child must have died from the signal and not have finished the copy.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{}) << folder;
    }
}
