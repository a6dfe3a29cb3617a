/*
 * Tests loadSmartGroup, which builds the FileEntry rows of one smart group from a set of home
 * places and a given now. Each test lays out files under a temporary home, with times set relative
 * to the fixed kNow, and checks which rows come back and in what order. names() also asserts that
 * every row has a clean git status and no calculated folder size.
 */
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/Date.h"

namespace {

using FastDirectoryEngine::loadSmartGroup;
using FastDirectoryEngine::SmartGroupPlaces;
using vexo::test::TestDir;

// Each place is a subfolder of the temporary home, and the movies place is the Videos folder.
SmartGroupPlaces placesIn(const TestDir& home)
{
    return SmartGroupPlaces{.home = home.path(),
                            .desktop = home / "Desktop",
                            .documents = home / "Documents",
                            .downloads = home / "Downloads",
                            .pictures = home / "Pictures",
                            .movies = home / "Videos"};
}

std::vector<std::string> names(const std::vector<FileEntry>& rows)
{
    std::vector<std::string> result;
    for (const auto& row : rows) {
        result.push_back(row.name());
        EXPECT_EQ(row.gitStatus(), GitFileStatus::clean);
        EXPECT_EQ(row.calculatedFolderBytes(), std::nullopt);
    }
    return result;
}

// A fixed now keeps every age independent of the real clock.
const vexo::Date kNow = vexo::Date::fromUnixSeconds(1'750'000'000);

// Creates a one-byte file timed hoursAgo hours before kNow. For example, 25 gives kNow minus
// 90,000 seconds.
void makeAged(const TestDir& home, const std::string& path, double hoursAgo)
{
    home.makeFile(path, "x");
    home.setTimes(path, kNow.unixSeconds() - hoursAgo * 3600);
}

// The group covers the 24 hours before kNow, not the calendar day, across Desktop, Documents and
// Downloads. 23h is in and 25h is out. Hidden files and Pictures are left out, folders count, and
// rows come newest first.
TEST(SmartGroups, RecentTodayIsTheLastDayNotTheCalendarDay)
{
    TestDir home;
    makeAged(home, "Desktop/23h.txt", 23);
    makeAged(home, "Desktop/25h.txt", 25);
    makeAged(home, "Documents/1h.txt", 1);
    makeAged(home, "Downloads/2h.txt", 2);
    makeAged(home, "Downloads/.hidden-1h", 1);
    makeAged(home, "Pictures/1h.png", 1); // not a place of this group
    home.makeFolder("Documents/fresh-folder");
    home.setTimes("Documents/fresh-folder", kNow.unixSeconds() - 60);

    EXPECT_EQ(names(loadSmartGroup(SmartGroupKind::recentToday, placesIn(home), kNow)),
              (std::vector<std::string>{"fresh-folder", "1h.txt", "2h.txt", "23h.txt"}));
}

// Ages rise by one hour per case, so the expected names are already in newest-first order. png,
// webp and jpg under the listed names on Desktop or Pictures are kept. jpeg, heic, an ordinary
// name and Documents are dropped.
TEST(SmartGroups, Screenshots)
{
    TestDir home;
    const struct {
        const char* path;
        bool kept;
    } cases[] = {
        {"Desktop/Screenshot 2025-01-02 at 10.00.00.png", true},
        {"Pictures/Ekran Resmi 2025-01-02.png", true},
        {"Pictures/screen shot 1.webp", true},
        {"Desktop/VexoIsmer 3.jpg", true},
        {"Desktop/Screenshot.jpeg", false},
        {"Desktop/screenshot.heic", false},
        {"Desktop/holiday.png", false},
        {"Documents/Screenshot 2.png", false},
    };
    std::vector<std::string> expected;
    double age = 1;
    for (const auto& c : cases) {
        makeAged(home, c.path, age++);
        if (c.kept) {
            expected.push_back(std::string(c.path).substr(std::string(c.path).find('/') + 1));
        }
    }
    EXPECT_EQ(names(loadSmartGroup(SmartGroupKind::screenshots, placesIn(home), kNow)), expected);
}

// The group reads only Downloads, with no age limit and newest first. It drops hidden files and
// keeps folders. A home with no Downloads folder gives no rows.
TEST(SmartGroups, Downloads)
{
    TestDir home;
    makeAged(home, "Downloads/old.zip", 100);
    makeAged(home, "Downloads/new.iso", 1);
    makeAged(home, "Downloads/.partial", 0);
    home.makeFolder("Downloads/unpacked");
    home.setTimes("Downloads/unpacked", kNow.unixSeconds() - 50 * 3600);
    EXPECT_EQ(names(loadSmartGroup(SmartGroupKind::downloads, placesIn(home), kNow)),
              (std::vector<std::string>{"new.iso", "unpacked", "old.zip"}));
    TestDir empty;
    EXPECT_TRUE(loadSmartGroup(SmartGroupKind::downloads, placesIn(empty), kNow).empty());
}

// The threshold is inclusive at 100,000,000 bytes. Nested folders are searched, but hidden
// folders, packages, Pictures and the symlink give no rows. Rows come largest first.
TEST(SmartGroups, LargeFiles)
{
    TestDir home;
    home.makeFileOfSize("Downloads/just-under.bin", 99'999'999);
    home.makeFileOfSize("Downloads/at-threshold.iso", 100'000'000);
    home.makeFileOfSize("Desktop/deep/er/movie.MKV", 300'000'000);
    home.makeFileOfSize("Videos/clip", 200'000'000);
    home.makeFileOfSize("Documents/.cache/hidden.bin", 500'000'000);
    home.makeFileOfSize("Documents/Tool.app/Contents/huge.bin", 500'000'000);
    home.makeFileOfSize("Pictures/raw.bin", 500'000'000); // not a place of this group
    home.makeSymlink("Documents/link-to-big", home / "Desktop/deep/er/movie.MKV");

    const auto rows = loadSmartGroup(SmartGroupKind::largeFiles, placesIn(home), kNow);
    EXPECT_EQ(names(rows), (std::vector<std::string>{"movie.MKV", "clip", "at-threshold.iso"}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].sizeBytes(), 300'000'000);
    EXPECT_EQ(rows[0].fileExtension(), "mkv");
    EXPECT_EQ(rows[0].url(), home / "Desktop/deep/er/movie.MKV");
    EXPECT_EQ(rows[0].posixPermissions(), 0644);
    // No creation time is expected on these rows.
    EXPECT_EQ(rows[0].createdAt(), std::nullopt);
    EXPECT_EQ(rows[1].kindDescription(), ""); // no extension, no type
}

// Once 250 rows are reached in Downloads, Desktop's later.bin is never read, even though it is the
// largest file. The cap therefore applies while reading, not after sorting everything. The rows
// kept are still in descending size.
TEST(SmartGroups, LargeFilesStopAt250Rows)
{
    TestDir home;
    for (int i = 0; i < 300; ++i) {
        home.makeFileOfSize("Downloads/big-" + std::to_string(i), 100'000'000 + i);
    }
    home.makeFileOfSize("Desktop/later.bin", 900'000'000);
    const auto rows = loadSmartGroup(SmartGroupKind::largeFiles, placesIn(home), kNow);
    EXPECT_EQ(rows.size(), 250u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_GE(rows[i - 1].sizeBytes(), rows[i].sizeBytes());
    }
    for (const auto& row : rows) {
        EXPECT_NE(row.name(), "later.bin");
    }
}

// A project is a folder holding a .git folder or a .git file, found at most two levels below a
// known folder under home. Projects/a/b/c is too deep, and develop-not-a-place is not searched.
// Rows come newest first by the project folder's own time.
TEST(SmartGroups, GitProjects)
{
    TestDir home;
    const auto project = [&](const std::string& path, double hoursAgo, bool gitFile = false) {
        if (gitFile) {
            home.makeFile(path + "/.git", "gitdir: /elsewhere");
        } else {
            home.makeFolder(path + "/.git");
        }
        // The time is set after .git is made, so creating .git cannot change the project folder's
        // time afterwards.
        home.setTimes(path, kNow.unixSeconds() - hoursAgo * 3600);
    };
    project("Projects/app", 5);
    project("Projects/group/nested", 1);
    project("Projects/a/b/c", 1); // three levels down: not found
    project("Code/worktree", 2, true);
    project("Workspace/.secret", 1); // hidden folders are never examined
    project("Developer/Thing.app", 1); // nor packages
    project("develop-not-a-place/x", 1);
    home.makeFile("Projects/readme.txt", "not a folder");

    EXPECT_EQ(names(loadSmartGroup(SmartGroupKind::developerRepos, placesIn(home), kNow)),
              (std::vector<std::string>{"nested", "worktree", "app"}));
}

} // namespace
