/*
 * Checks the recursive file count, folder count, logical bytes and allocated bytes that
 * computeFolderStats returns, and the gaps a capped walk records. Fixtures are built in a TestDir,
 * and allocated bytes are compared against block counts from lstat. One test mounts a tmpfs inside
 * a forked child with its own mount namespace.
 */
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"
#include "VexoTreskCore/Engine/FileInspectorEngine.h"

namespace {

using FileInspectorEngine::computeFolderStats;

// The result expected for anything that is not a readable folder with content.
constexpr FolderRecursiveStats kZeros{0, 0, 0, 0};

// Allocated size comes from st_blocks in 512-byte units; lstat measures a symlink itself, not its
// target.
std::int64_t allocated(const std::string& path)
{
    struct stat info{};
    ::lstat(path.c_str(), &info);
    return static_cast<std::int64_t>(info.st_blocks) * 512;
}

TEST(FileInspectorFolderStats, CountsEverythingBelowWithoutFollowingLinks)
{
    vexo::test::TestDir dir;
    const std::vector<std::string> files{dir.makeFile("tree/a.txt", std::string(100, 'a')),
                                         dir.makeFile("tree/.hidden", std::string(5000, 'h')),
                                         dir.makeFile("tree/App.app/Contents/bin", std::string(10, 'b')),
                                         dir.makeFile("tree/sub/deeper/c", "c"),
                                         dir.makeSymlink("tree/outside", dir / "elsewhere"),
                                         dir.makeFifo("tree/pipe")};
    dir.makeFile("elsewhere/big", std::string(100000, 'x'));
    std::int64_t allocatedBytes = 0;
    for (const auto& file : files) {
        allocatedBytes += allocated(file);
    }
    // A symlink's logical size is taken as the length of its target path string.
    const std::int64_t linkSize = static_cast<std::int64_t>((dir / "elsewhere").size());
    // Six files (two regular, one bundle binary, a nested file, the symlink, the FIFO) and four
    // folders (App.app, Contents, sub, deeper); the 100000-byte file behind the link is not
    // counted.
    EXPECT_EQ(computeFolderStats(dir / "tree", FileInspectorEngine::kFolderStatsEntryCap),
              (FolderRecursiveStats{6, 4, 100 + 5000 + 10 + 1 + linkSize, allocatedBytes}));
}

TEST(FileInspectorFolderStats, ZerosForWhatIsNoReadableFolder)
{
    vexo::test::TestDir dir;
    dir.makeFile("plain", "x");
    dir.makeFolder("empty");
    for (const char* item : {"plain", "empty", "missing"}) {
        // A plain file, an empty folder and a missing path all give four zeros.
        EXPECT_EQ(computeFolderStats(dir / item, 400000), kZeros) << item;
    }
}

TEST(FileInspectorFolderStats, EntryCap)
{
    vexo::test::TestDir dir;
    for (int i = 0; i < 10; ++i) {
        dir.makeFile("tree/sub/f" + std::to_string(i), "x");
    }
    // A walk the cap cut short says so.
    WalkGaps capped;
    capped.reachedCap = true;
    const FolderRecursiveStats cappedZeros{0, 0, 0, 0, capped};
    // A cap of zero or below counts nothing but still marks the cap as reached.
    EXPECT_EQ(computeFolderStats(dir / "tree", 0), cappedZeros);
    EXPECT_EQ(computeFolderStats(dir / "tree", -5), cappedZeros);
    const auto one = computeFolderStats(dir / "tree", 1);
    // Cap 1 admits exactly one entry, file or folder.
    EXPECT_EQ(one.fileCount + one.folderCount, 1);
    EXPECT_TRUE(one.gaps.reachedCap);
    const auto five = computeFolderStats(dir / "tree", 5);
    // Cap 5 gives sub plus four 1-byte files: 4 files, 1 folder, 4 bytes.
    EXPECT_EQ(five, (FolderRecursiveStats{4, 1, 4, five.allocatedBytes, capped}));
    // The tree has 11 entries, so cap 11 reads them all and the gaps are complete.
    const auto all = computeFolderStats(dir / "tree", 11);
    EXPECT_EQ(all.fileCount, 10);
    EXPECT_TRUE(all.gaps.isComplete());
}

TEST(FileInspectorFolderStats, MountedFileSystemCountsAsOneFolder)
{
    vexo::test::TestDir dir;
    dir.makeFile("tree/a", "aa");
    const std::string mountPoint = dir.makeFolder("tree/mnt");
    // This file is hidden once the tmpfs is mounted over its folder.
    dir.makeFile("tree/mnt/under-the-mount", "hidden by the mount");
    // In a child with a mount namespace of its own, so the mount is seen by nobody else.
    const pid_t child = ::fork();
    if (child == 0) {
        // Exit code 77 marks that the private mount could not be set up, which the parent turns
        // into a skip.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0) {
            ::_exit(77);
        }
        ::close(::open((mountPoint + "/inside").c_str(), O_CREAT | O_WRONLY, 0644));
        // Only "a" (2 bytes) and the mount-point folder count; neither the hidden file nor the
        // file on the tmpfs is included.
        const auto stats = computeFolderStats(dir / "tree", 400000);
        ::_exit(stats.fileCount == 1 && stats.folderCount == 1 && stats.logicalBytes == 2 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no private mounts here";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
