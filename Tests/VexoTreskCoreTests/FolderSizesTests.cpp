/*
 * Checks the byte totals the directory engine reports for folder trees built on disk. It covers
 * which entries count toward a sum, how an entry cap or a stop request cuts a walk short, and that
 * mounts inside a tree are skipped. It also checks that large trees and batches of folders give
 * the same totals however many walks share threads. Each test builds fixtures in a TestDir and
 * compares calculateFolderSize, or the path-to-bytes map of calculateFolderSizes, against sums
 * worked out from the files it wrote. The batch calls take paths, a concurrency limit, an optional
 * per-folder callback, a stop token and optional gaps.
 */
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"

namespace {

using FastDirectoryEngine::calculateFolderSize;
using FastDirectoryEngine::calculateFolderSizes;
using vexo::test::TestDir;

// The largest int64 as entry cap, so no walk in these tests is cut short by it.
constexpr std::int64_t kNoCap = std::numeric_limits<std::int64_t>::max();

TEST(FolderSizes, WhatTheSumCounts)
{
    TestDir dir;
    // The "plain" folder sums to 1000 + 24 = 1024, so a dot-named file counts like any other.
    dir.makeFile("plain/a.bin", std::string(1000, 'a'));
    dir.makeFile("plain/.hidden", std::string(24, 'h'));
    dir.makeFileOfSize("big.bin", 50'000'000);
    // "linked" holds only symlinks, one to a 50 MB file and one to a folder; its expected 0 means
    // neither target is reached and a link adds no bytes.
    dir.makeSymlink("linked/big-link", dir / "big.bin");
    dir.makeSymlink("linked/folder-link", dir / "plain");
    // A FIFO adds nothing, so "special" sums to 0.
    dir.makeFifo("special/pipe");
    dir.makeFileOfSize("sparse/hole", 7'000'000); // logical size, not what is allocated
    // "deep" sums 5 + 10 = 15 across six levels of nesting.
    dir.makeFile("deep/1/2/3/4/5/leaf", std::string(5, 'x'));
    dir.makeFile("deep/1/mid", std::string(10, 'x'));
    // A folder named like a bundle is walked like any other folder and gives 300.
    dir.makeFolder("Tool.app");
    dir.makeFile("Tool.app/Contents/bin", std::string(300, 'x'));
    dir.makeFile("hard/one", std::string(100, 'x'));
    // Two names for one 100-byte file give 200, so hard links are not merged.
    ASSERT_EQ(link((dir / "hard/one").c_str(), (dir / "hard/two").c_str()), 0);
    // A regular file given as the root measures 0, as does a missing path.
    dir.makeFile("file.txt", std::string(10, 'x'));
    dir.makeSymlink("root-link", dir / "plain");

    // Each case names a path under the fixture and the total the walk must return for it.
    const struct Case {
        const char* path;
        std::int64_t expected;
    } cases[] = {
        {"plain", 1'024},
        {"linked", 0},
        {"special", 0},
        {"sparse", 7'000'000},
        {"deep", 15},
        {"Tool.app", 300},
        {"hard", 200}, // each link counts
        {"missing", 0},
        {"file.txt", 0},
        {"root-link", 0}, // links are not followed, not even at the root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // SCOPED_TRACE tags any failure with the case path.
        EXPECT_EQ(calculateFolderSize(dir / c.path, kNoCap), c.expected);
    }
}

TEST(FolderSizes, EntryCapStopsAfterOneBatch)
{
    TestDir dir;
    dir.makeFile("top.bin", std::string(100, 'x'));
    dir.makeFile("sub/inner.bin", std::string(1000, 'x'));
    WalkGaps capped;
    // With a cap of 1 the root's entries are still read as one batch, so top.bin's 100 bytes count
    // but sub is never entered and inner.bin's 1000 are missing; the gaps must mark the cap and
    // nothing else.
    EXPECT_EQ(calculateFolderSize(dir.path(), 1, {}, &capped), 100);
    EXPECT_EQ(capped, (WalkGaps{0, "", true}));
    // Reaching the cap with the last entry leaves nothing unread.
    WalkGaps whole;
    // The tree holds three entries (top.bin, sub, inner.bin), so a cap of 3 is met by the very
    // last one and the walk is complete with 100 + 1000 = 1100.
    EXPECT_EQ(calculateFolderSize(dir.path(), 3, {}, &whole), 1'100);
    EXPECT_TRUE(whole.isComplete());
    WalkGaps summed;
    // Here 2 is the concurrency limit; measuring the root and its own subfolder in one batch must
    // leave the shared gaps complete.
    calculateFolderSizes({dir.path(), dir / "sub"}, 2, {}, {}, &summed);
    EXPECT_TRUE(summed.isComplete());
}

TEST(FolderSizes, StoppedWalkGivesNoFigure)
{
    TestDir dir;
    dir.makeFile("a/b.bin", std::string(10, 'x'));
    std::stop_source stop;
    stop.request_stop();
    // A token stopped before the call yields nullopt, not a partial sum.
    EXPECT_EQ(calculateFolderSize(dir.path(), kNoCap, stop.get_token()), std::nullopt);
    // Nothing to walk: a missing folder is measured before any stop is seen.
    EXPECT_EQ(calculateFolderSize(dir / "missing", kNoCap, stop.get_token()), 0);
}

// A file system mounted inside the tree adds nothing: another device, or a bind mount of the same one.
TEST(FolderSizes, MountsInsideTheTreeAreNotEntered)
{
    TestDir dir;
    dir.makeFile("tree/own.bin", std::string(10, 'x'));
    dir.makeFolder("tree/tmpfs");
    dir.makeFolder("tree/bound");
    dir.makeFile("elsewhere/outside.bin", std::string(1000, 'x'));
    // Mounting needs privileges, so without them the test is skipped rather than failed.
    if (mount("tmpfs", (dir / "tree/tmpfs").c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "cannot mount here";
    }
    // The bind mount is optional; its result only decides whether it is unmounted, and the 10-byte
    // expectation holds either way.
    const bool bound = mount((dir / "elsewhere").c_str(), (dir / "tree/bound").c_str(), nullptr, MS_BIND, nullptr) == 0;
    // Created after the mount, this file lives on the tmpfs, not on the fixture's file system.
    dir.makeFile("tree/tmpfs/inside.bin", std::string(500, 'x'));

    // Only own.bin counts: neither the 500 bytes on the tmpfs nor the 1000 bytes seen through the
    // bind mount are added.
    EXPECT_EQ(calculateFolderSize(dir / "tree", kNoCap), 10);
    // Started at the mount point itself, the walk measures the mounted file system.
    EXPECT_EQ(calculateFolderSize(dir / "tree/tmpfs", kNoCap), 500);

    if (bound) {
        umount2((dir / "tree/bound").c_str(), MNT_DETACH);
    }
    // Both mounts are detached lazily, so the unmount does not fail while the mount is still busy.
    umount2((dir / "tree/tmpfs").c_str(), MNT_DETACH);
}

// Past a few thousand entries the walk is shared by helper threads; the figure must not change.
TEST(FolderSizes, LargeTreeGivesTheSameSumWithHelpers)
{
    TestDir dir;
    std::int64_t expected = 0;
    // 60 folders of 100 files give 6000 files sized 0 to 5999, so the expected total is 5999 ×
    // 6000 / 2 = 17,997,000.
    for (int folder = 0; folder < 60; ++folder) {
        for (int file = 0; file < 100; ++file) {
            const int size = folder * 100 + file;
            // folder % 6 spreads the 60 e-folders over six d-folders; for example folder 13, file
            // 7 becomes tree/d1/e13/f7 with 1307 bytes.
            dir.makeFileOfSize("tree/d" + std::to_string(folder % 6) + "/e" + std::to_string(folder) + "/f"
                                   + std::to_string(file),
                               size);
            expected += size;
        }
    }
    // Three repeated runs guard against a total that varies with how helper threads split the
    // walk.
    for (int run = 0; run < 3; ++run) {
        EXPECT_EQ(calculateFolderSize(dir / "tree", kNoCap), expected);
    }
    // The tree has 6 + 60 + 6000 = 6066 entries, so a cap of 5000 must still give a figure, just a
    // smaller one.
    const auto capped = calculateFolderSize(dir / "tree", 5000);
    ASSERT_TRUE(capped);
    EXPECT_LT(*capped, expected);
    // Measuring the root beside its own d0 branch must not change the root's total.
    EXPECT_EQ(calculateFolderSizes({dir / "tree", dir / "tree/d0"}, 2).at(dir / "tree"), expected);
}

// The walks of one wave share their threads; a tree far larger than the others must come out the same.
TEST(FolderSizes, OneLargeTreeBesideSmallOnesInAWave)
{
    TestDir dir;
    std::int64_t large = 0;
    std::int64_t firstBranch = 0;
    // 80 folders of 80 files make the large tree; firstBranch sums only folders 0, 4, 8 … 76,
    // which land under d0.
    for (int folder = 0; folder < 80; ++folder) {
        for (int file = 0; file < 80; ++file) {
            const int size = folder + file;
            dir.makeFileOfSize("large/d" + std::to_string(folder % 4) + "/e" + std::to_string(folder) + "/f"
                                   + std::to_string(file),
                               size);
            large += size;
            firstBranch += folder % 4 == 0 ? size : 0;
        }
    }
    dir.makeFileOfSize("small1/a", 10);
    dir.makeFileOfSize("small2/b/c", 20);
    // The list mixes two small trees, the large one, a branch nested in it and a missing path.
    const std::vector<std::string> paths = {dir / "small1", dir / "large", dir / "small2", dir / "large/d0",
                                            dir / "missing"};
    // Every concurrency limit from serial to eight must give identical results.
    for (const int maxConcurrent : {1, 2, 4, 8}) {
        SCOPED_TRACE(maxConcurrent);
        const auto sizes = calculateFolderSizes(paths, maxConcurrent);
        // All five paths are keys, and the missing one maps to 0.
        EXPECT_EQ(sizes, (std::map<std::string, std::int64_t>{{dir / "small1", 10},
                                                               {dir / "large", large},
                                                               {dir / "small2", 20},
                                                               {dir / "large/d0", firstBranch},
                                                               {dir / "missing", 0}}));
    }
}

TEST(FolderSizes, BatchMeasuresEveryFolderAndReportsEachOccurrence)
{
    TestDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 9; ++i) {
        const std::string name = "f" + std::to_string(i);
        // Folder fi holds one file of i + 1 bytes, so f0 has 1 byte and f8 has 9.
        dir.makeFile(name + "/data", std::string(static_cast<std::size_t>(i + 1), 'x'));
        paths.push_back(dir / name);
    }
    paths.push_back(dir / "f0"); // given twice: one key, two reports
    paths.push_back(dir / "missing");

    // Zero and negative limits are included and must still measure every folder.
    for (const int maxConcurrent : {4, 1, 0, -3, 32}) {
        SCOPED_TRACE(maxConcurrent);
        std::vector<std::pair<std::string, std::int64_t>> reported;
        const auto sizes = calculateFolderSizes(paths, maxConcurrent, [&](const std::string& path, std::int64_t bytes) {
            reported.emplace_back(path, bytes);
        });
        // 11 paths give 10 keys: the duplicate f0 collapses into one entry and the missing path is
        // a key with 0.
        ASSERT_EQ(sizes.size(), 10u);
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(sizes.at(dir / ("f" + std::to_string(i))), i + 1);
        }
        EXPECT_EQ(sizes.at(dir / "missing"), 0);
        // The callback runs once per given path, duplicates included, so 11 times.
        EXPECT_EQ(reported.size(), paths.size());
        EXPECT_EQ(std::count(reported.begin(), reported.end(), std::make_pair(dir / "f0", std::int64_t{1})), 2);
    }
    // An empty path list gives an empty map.
    EXPECT_TRUE(calculateFolderSizes({}, 4).empty());
}

TEST(FolderSizes, StopLeavesLaterWavesOut)
{
    TestDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 9; ++i) {
        // Each of the nine folders holds one 1-byte file.
        paths.push_back(dir.makeFolder("f" + std::to_string(i)));
        dir.makeFile("f" + std::to_string(i) + "/data", "x");
    }
    const struct Case {
        int maxConcurrent;
        std::size_t waveSize;
    } cases[] = {{4, 4}, {0, 1}, {-3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxConcurrent);
        std::stop_source stop;
        std::vector<std::string> reported;
        const auto sizes = calculateFolderSizes(
            paths, c.maxConcurrent,
            [&](const std::string& path, std::int64_t) {
                reported.push_back(path);
                // The first report requests a stop, so no later wave may start.
                stop.request_stop();
            },
            stop.get_token());
        // Folders of the running wave either finished (and count) or were cut short (and are absent).
        ASSERT_GE(sizes.size(), 1u);
        EXPECT_LE(sizes.size(), c.waveSize);
        // Only finished folders are reported and kept, so the callback count equals the map size.
        EXPECT_EQ(reported.size(), sizes.size());
        for (const auto& [path, bytes] : sizes) {
            const auto position = std::find(paths.begin(), paths.end(), path) - paths.begin();
            // Every kept folder comes from the first wave's positions in the list.
            EXPECT_LT(static_cast<std::size_t>(position), c.waveSize);
            EXPECT_EQ(bytes, 1);
        }
    }
    std::stop_source stopped;
    stopped.request_stop();
    // A stop requested before the call leaves the map empty.
    EXPECT_TRUE(calculateFolderSizes(paths, 4, {}, stopped.get_token()).empty());
}

} // namespace
