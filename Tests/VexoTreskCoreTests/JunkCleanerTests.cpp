/*
 * Tests engine::cleanMacOSJunk, which walks a folder tree and removes ".DS_Store" files and "._"
 * files that begin with the AppleDouble bytes. It returns a report of removed paths, reclaimed
 * bytes and errors. Each test builds a tree in a TestDir, runs the walk as a dry run or a real
 * run, and then checks both the report and what is left on disk. The tests cover name matching,
 * parity between dry and real runs, walk order, which folders are not entered, roots that are not
 * folders, permission errors, and a folder swapped for a link during the walk.
 */
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "FileOperationsTestSupport.h"
#include "TestSupport/TestDir.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

namespace {

namespace engine = FileOperationsEngine;
using vexo::test::TestDir;

// The first bytes of a real AppleDouble file.
const std::string kAppleDouble = std::string("\x00\x05\x16\x07\x00\x02\x00\x00", 8) + "Mac OS X        ";

// Uses lstat, not stat, so a symlink counts as present in its own right even when its target is
// gone.
bool exists(const std::string& path)
{
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0;
}

// The order of entries inside one folder is not fixed, so reports are compared as sorted copies;
// the vector is taken by value, leaving the caller's untouched.
std::vector<std::string> sorted(std::vector<std::string> paths)
{
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

TEST(JunkCleaner, RemovesOnlyJunkFiles)
{
    // The cases show the matching rules: names are case-sensitive (".ds_store" is kept) and need
    // the leading dot. A bare "._" is kept even with the magic, and a "._" file holding only part
    // of the AppleDouble bytes is kept.
    struct Case {
        const char* name;
        std::string content;
        bool junk;
    } cases[] = {
        {".DS_Store", "Bud1 ds store", true},
        {"._notes.txt", kAppleDouble, true},
        {"._", kAppleDouble, false},
        // On Linux "._" names are ordinary names: without the AppleDouble magic the file is the user's.
        {"._draft.md", "my own notes", false},
        {"._tiny", std::string("\x00\x05\x16", 3), false},
        {".ds_store", "x", false},
        {"DS_Store", "x", false},
        {"notes.txt", "x", false},
    };
    // The same cases run twice: a dry run must report exactly the paths and bytes of a real run
    // while leaving every file in place.
    for (const bool dryRun : {true, false}) {
        TestDir dir;
        std::vector<std::string> expected;
        std::int64_t expectedBytes = 0;
        for (const auto& c : cases) {
            const std::string path = dir.makeFile(std::string("sub/") + c.name, c.content);
            if (c.junk) {
                expected.push_back(path);
                // reclaimedBytes is the sum of the removed contents: "Bud1 ds store" is 13 bytes
                // and kAppleDouble is 24, so 37 is expected here.
                expectedBytes += static_cast<std::int64_t>(c.content.size());
            }
        }
        const auto report = engine::cleanMacOSJunk(dir.path(), dryRun);
        EXPECT_EQ(sorted(report.removedPaths), sorted(expected));
        EXPECT_EQ(report.reclaimedBytes, expectedBytes);
        EXPECT_TRUE(report.errors.empty());
        for (const auto& c : cases) {
            // A file must survive when this is a dry run or when it is not junk.
            EXPECT_EQ(exists(dir / (std::string("sub/") + c.name)), dryRun || !c.junk) << c.name << dryRun;
        }
    }
}

TEST(JunkCleaner, ADryRunListsExactlyWhatARealRunRemoves)
{
    TestDir dir;
    dir.makeFile(".DS_Store", "12345");
    dir.makeFile("a/._photo.jpg", kAppleDouble);
    dir.makeFile("a/._mine.txt", "mine");
    dir.makeFile("a/b/.DS_Store", "1");
    // The .DS_Store inside a package folder is neither reported nor removed.
    dir.makeFile("Viewer.app/.DS_Store", "in a package");
    // A link named .DS_Store is not junk itself, and its target is only reached through its real
    // folder.
    dir.makeSymlink("a/.DS_Store", dir / "a/b/.DS_Store");
    const auto dry = engine::cleanMacOSJunk(dir.path(), true);
    EXPECT_TRUE(exists(dir / ".DS_Store"));
    EXPECT_TRUE(exists(dir / "a/b/.DS_Store"));
    const auto real = engine::cleanMacOSJunk(dir.path(), false);
    // The whole reports are compared, so paths, byte counts and errors must all match between the
    // dry and real runs.
    EXPECT_EQ(dry, real);
    EXPECT_EQ(sorted(real.removedPaths), sorted({dir / ".DS_Store", dir / "a/._photo.jpg", dir / "a/b/.DS_Store"}));
    // 5 bytes for the root file, 24 for the AppleDouble file and 1 for a/b: 30 in total.
    EXPECT_EQ(real.reclaimedBytes, 5 + static_cast<std::int64_t>(kAppleDouble.size()) + 1);
    // A second real run finds nothing, which shows the first run left no junk behind.
    EXPECT_EQ(engine::cleanMacOSJunk(dir.path(), false).removedPaths, std::vector<std::string>{});
}

TEST(JunkCleaner, EachFolderIsFinishedBeforeTheNextIsEntered)
{
    TestDir dir;
    dir.makeFile("a/b/.DS_Store", "3");
    dir.makeFile("a/.DS_Store", "2");
    dir.makeFile(".DS_Store", "1");
    dir.makeFile("a/._x", kAppleDouble);
    const auto report = engine::cleanMacOSJunk(dir.path(), false);
    // Expected order: the root's own file, then a's two files in either order, then a/b's file.
    ASSERT_EQ(report.removedPaths.size(), 4u);
    EXPECT_EQ(report.removedPaths[0], dir / ".DS_Store");
    EXPECT_EQ(sorted({report.removedPaths[1], report.removedPaths[2]}), sorted({dir / "a/.DS_Store", dir / "a/._x"}));
    EXPECT_EQ(report.removedPaths[3], dir / "a/b/.DS_Store");
}

TEST(JunkCleaner, PackagesLinksAndOtherVolumesAreNotEntered)
{
    TestDir dir;
    TestDir outside;
    outside.makeFile(".DS_Store", "outside");
    // Package suffixes are matched regardless of case, as ".Bundle" and ".FRAMEWORK" show.
    for (const char* package : {"Viewer.app", "Tools.Bundle", "Media.FRAMEWORK"}) {
        dir.makeFile(std::string(package) + "/Contents/.DS_Store", "p");
    }
    dir.makeSymlink("linked", outside.path());
    const std::string volume = dir.makeFolder("volume");
    // Mounting can fail without privilege, so checks on the second volume run only when the mount
    // took.
    auto mount = fileops_test::ScopedMount::tmpfs(volume);
    if (mount.mounted()) {
        dir.makeFile("volume/.DS_Store", "on another volume");
    }
    const auto report = engine::cleanMacOSJunk(dir.path(), false);
    EXPECT_TRUE(report.removedPaths.empty()) << report.removedPaths[0];
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(outside.readFile(".DS_Store"), "outside");
    EXPECT_TRUE(exists(dir / "Tools.Bundle/Contents/.DS_Store"));
    if (mount.mounted()) {
        EXPECT_TRUE(exists(dir / "volume/.DS_Store"));
        // A bind mount of the tree shares its device number and is another mount all the same.
        auto bind = fileops_test::ScopedMount::bind(dir / "Viewer.app", dir.makeFolder("view"));
        ASSERT_TRUE(bind.mounted());
        // Even with the same device number, the bind-mounted view must not be entered.
        EXPECT_TRUE(engine::cleanMacOSJunk(dir.path(), true).removedPaths.empty());
    }

    // The root itself is walked whatever its name.
    const auto package = engine::cleanMacOSJunk(dir / "Viewer.app", false);
    EXPECT_EQ(package.removedPaths, std::vector<std::string>{dir / "Viewer.app/Contents/.DS_Store"});
}

TEST(JunkCleaner, RootsThatAreNoFolders)
{
    TestDir dir;
    const auto missing = engine::cleanMacOSJunk(dir / "missing", false);
    // A missing root gives no removals, no bytes and exactly one "Cannot access <path>" error.
    EXPECT_EQ(missing, (JunkCleanReport{{}, 0, {"Cannot access " + dir / "missing"}}));

    const std::string file = dir.makeFile(".DS_Store", "x");
    // A root that is a file gives an empty report and survives, even when it is named .DS_Store.
    EXPECT_EQ(engine::cleanMacOSJunk(file, false), (JunkCleanReport{{}, 0, {}}));
    EXPECT_TRUE(exists(file));
}

TEST(JunkCleaner, AFileThatCannotBeRemovedIsAnErrorNotARemoval)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to drop to another user";
    }
    TestDir dir;
    dir.makeFile("locked/.DS_Store", "x");
    dir.makeFile("open/.DS_Store", "y");
    ::chown((dir / "open").c_str(), fileops_test::kNobody, fileops_test::kNobody);
    const std::string root = dir.path();
    // The lambda's verdict comes back through status, and 0 is expected when every check held.
    const int status = fileops_test::runAsNobody(root, [&] {
        const auto report = engine::cleanMacOSJunk(root, false);
        return report.removedPaths == std::vector<std::string>{root + "/open/.DS_Store"} && report.reclaimedBytes == 1
            && report.errors == std::vector<std::string>{root + "/locked/.DS_Store: Permission denied"};
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(exists(dir / "locked/.DS_Store"));
    EXPECT_FALSE(exists(dir / "open/.DS_Store"));
}

// Another process swaps a folder of the tree for a link to a folder outside while the walks run: the
// outside junk must survive every walk.
TEST(JunkCleaner, AFolderSwappedForALinkDuringTheWalkIsNotFollowed)
{
    TestDir dir;
    const std::string outsideJunk = dir.makeFile("outside/.DS_Store", "outside");
    dir.makeFolder("tree/sub");
    dir.makeSymlink("tree/swap", dir / "outside");
    const std::string sub = dir / "tree/sub";
    const std::string swap = dir / "tree/swap";
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        // RENAME_EXCHANGE swaps the real folder and the link in one step, so the walk can meet
        // either one at either moment.
        while (!stop) {
            ::renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE);
        }
    });
    // Up to 400 walks; the loop stops early once the outside junk is gone, and the final check
    // then fails.
    for (int walk = 0; walk < 400 && exists(outsideJunk); ++walk) {
        engine::cleanMacOSJunk(dir / "tree", false);
    }
    // The swapper must be told to stop before join, or join would never return.
    stop = true;
    swapper.join();
    EXPECT_TRUE(exists(outsideJunk));
}
