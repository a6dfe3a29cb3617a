// The reports of sizes, space, props, diff, clean-dsstore, ls-archive and volumes, on fixtures made here
// and checked against the system's own tools where the definitions match.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "CLITestSupport.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/System/VexoBinaryLocator.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

namespace {

using cli_test::lines;
using cli_test::runCLI;
using vexo::test::TestDir;

// Formats bytes the way the tool does and pads the text with spaces to 10 characters. resize also
// cuts longer text to 10.
std::string sizeColumn(std::int64_t bytes)
{
    std::string text = VexoByteFormatter::format(bytes);
    text.resize(10, ' ');
    return text;
}

// Output of a system tool run on the fixture, or nothing when the tool is not installed.
std::optional<std::string> toolOutput(const std::string& tool, const std::vector<std::string>& arguments)
{
    // When the tool cannot be found, nullopt is returned and the caller decides whether to skip or
    // fail.
    const auto path = VexoBinaryLocator::locate(tool);
    if (!path) {
        return std::nullopt;
    }
    // Runs the system tool with the test's own working folder and environment. A non-zero exit is
    // reported but the output is still returned.
    const auto result = VexoProcessRunner::run(*path, arguments, std::nullopt, std::nullopt, true);
    EXPECT_EQ(result.exitCode, 0) << tool << ": " << result.stderrData;
    return result.stdoutData;
}

// 40 entries are listed (38 files, "big" and "empty"), but only 30 rows are printed.
TEST(CLIFolderReports, SizesRanksThirtyRowsLargestFirst)
{
    TestDir dir;
    // 38 files, 7 of them of equal size, and two folders measured by their contents.
    for (int i = 0; i < 38; ++i) {
        dir.makeFileOfSize("file" + std::to_string(i), i < 7 ? 5000 : 100 + i);
    }
    dir.makeFileOfSize("big/inner/deep", 9000);
    dir.makeFileOfSize("big/other", 1000);
    dir.makeFolder("empty");

    const auto run = runCLI({"sizes", dir.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = lines(run.out);
    ASSERT_EQ(rows.size(), 30u);
    // "big" counts its nested contents: 9000 + 1000 = 10000 bytes, the largest entry.
    EXPECT_EQ(rows[0], sizeColumn(10000) + " [DIR] big");

    // Equal sizes keep the order of the listing.
    std::vector<std::string> tied;
    for (const FileEntry& entry : FastDirectoryEngine::listDirectory(dir.path(), false, false)) {
        if (entry.sizeBytes() == 5000) {
            tied.push_back(sizeColumn(5000) + "       " + entry.name());
        }
    }
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 1, rows.begin() + 8), tied);
    // After the seven ties come file37 (137 B) down to file16 (116 B), which makes rows 8 to 29.
    // file7 to file15 (107 to 115 B) and "empty" are cut.
    EXPECT_EQ(rows[8], sizeColumn(137) + "       file37");
    EXPECT_EQ(rows[29], sizeColumn(116) + "       file16"); // "empty" (0 B) and the smallest files are cut

    // A folder with no entries prints nothing and still succeeds.
    const auto empty = runCLI({"sizes", dir / "empty"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
}

TEST(CLIFolderReports, SizesAmongManyEqualSizesKeepTheListingOrder)
{
    TestDir dir;
    // Sizes 0, 100, 200, 300 and 400 repeat, 80 files each. With the 400-byte folder there are 81
    // entries tied at the top, so the first 30 rows are decided only by listing order.
    for (int i = 0; i < 400; ++i) {
        dir.makeFileOfSize("f" + std::to_string(i), (i % 5) * 100);
    }
    dir.makeFileOfSize("folder/inner", 400);
    struct Row {
        std::int64_t bytes;
        std::string line;
    };
    std::vector<Row> expected;
    for (const FileEntry& entry : FastDirectoryEngine::listDirectory(dir.path(), false, false)) {
        const std::int64_t bytes = entry.isDirectory() ? 400 : entry.sizeBytes();
        expected.push_back({bytes, sizeColumn(bytes) + (entry.isDirectory() ? " [DIR] " : "       ") + entry.name()});
    }
    // A stable sort keeps listing order among equal sizes, which is the order the tool is expected
    // to print.
    std::stable_sort(expected.begin(), expected.end(), [](const Row& a, const Row& b) { return a.bytes > b.bytes; });
    std::vector<std::string> first30;
    for (std::size_t i = 0; i < 30; ++i) {
        first30.push_back(expected[i].line);
    }

    const auto run = runCLI({"sizes", dir.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lines(run.out), first30);
}

TEST(CLIFolderReports, SizesAgreeWithTheSumOfFileSizes)
{
    TestDir dir;
    for (int folder = 0; folder < 4; ++folder) {
        for (int file = 0; file < 25; ++file) {
            // Folder f's 25 files total 25000·f + 37·300 + 25 bytes. For example, f0 comes to
            // 11125.
            dir.makeFileOfSize("tree/f" + std::to_string(folder) + "/sub/x" + std::to_string(file),
                               folder * 1000 + file * 37 + 1);
        }
    }
    const auto run = runCLI({"sizes", dir / "tree"});
    ASSERT_EQ(run.status, 0) << run.err;
    // GNU find's own sum of the regular files' sizes, per folder (du also counts the folders themselves).
    for (int folder = 0; folder < 4; ++folder) {
        const std::string name = "f" + std::to_string(folder);
        const auto sizes = toolOutput("find", {dir / "tree/" + name, "-type", "f", "-printf", "%s\n"});
        // Fails rather than skips when find is not installed.
        ASSERT_TRUE(sizes);
        std::int64_t total = 0;
        for (const std::string& line : lines(*sizes)) {
            total += std::stoll(line);
        }
        EXPECT_NE(run.out.find(sizeColumn(total) + " [DIR] " + name + "\n"), std::string::npos) << run.out;
    }
}

TEST(CLIFolderReports, SpaceShowsSharesOfTheTotal)
{
    TestDir dir;
    dir.makeFileOfSize("half", 2000);
    dir.makeFileOfSize("folder/quarter", 1000);
    dir.makeFileOfSize("tiny/bit", 1);
    dir.makeFileOfSize("tiny/more", 999);
    dir.makeFileOfSize(".hidden", 4000);
    // "du" is accepted as a word for the space report, with the header "Disk Usage:". Hidden
    // entries are left out without -a.
    auto run = runCLI({"du", dir.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    auto rows = lines(run.out);
    ASSERT_EQ(rows.size(), 4u) << run.out;
    // Visible total: 2000 + 1000 + 1000 = 4000 bytes, shown as "4.0 KB". The header ends with the
    // run time in seconds.
    EXPECT_TRUE(std::regex_match(rows[0], std::regex("Disk Usage: " + dir.path() + " \u2014 Total 4\\.0 KB \\(\\d+\\.\\d\\ds\\)")))
        << rows[0];
    EXPECT_EQ(rows[1], "   50.0%  " + sizeColumn(2000) + "       half");
    EXPECT_EQ(rows[2], "   25.0%  " + sizeColumn(1000) + " [DIR] folder");
    EXPECT_EQ(rows[3], "   25.0%  " + sizeColumn(1000) + " [DIR] tiny");

    // With -a the hidden 4000 bytes join the total, making 8000, so .hidden takes 50.0% and the
    // rows grow to header plus four entries.
    run = runCLI({"space", dir.path(), "-a"});
    rows = lines(run.out);
    ASSERT_EQ(rows.size(), 5u) << run.out;
    EXPECT_EQ(rows[1], "   50.0%  " + sizeColumn(4000) + "       .hidden");
}

TEST(CLIFolderReports, SpacePrintsAtMostTwentyFiveItemsWithSmallShares)
{
    TestDir dir;
    // Total = 249900 + 1100 + 29·100 = 253900. small10 gets 1100/253900 and each other small file
    // gets 100/253900, printed to one decimal.
    dir.makeFileOfSize("large", 249900);
    for (int i = 0; i < 30; ++i) {
        dir.makeFileOfSize("small" + std::to_string(i + 10), 100 + (i == 0 ? 1000 : 0)); // 0.44% and 0.04%
    }
    const auto run = runCLI({"space", dir.path()});
    const auto rows = lines(run.out);
    // 31 entries, but only the header and 25 item rows are printed.
    ASSERT_EQ(rows.size(), 26u);
    EXPECT_EQ(rows[2], "    0.4%  " + sizeColumn(1100) + "       small10");
    EXPECT_EQ(rows[3], "    0.0%  " + sizeColumn(100) + "       small11");
}

// "user:group" of what this process creates.
std::string owner()
{
    const passwd* user = ::getpwuid(::geteuid());
    const group* group = ::getgrgid(::getegid());
    // A user or group with no name gives an empty part, not a failure.
    return std::string(user ? user->pw_name : "") + ":" + (group ? group->gr_name : "");
}

TEST(CLIFolderReports, PropsOfAFileAndOfAFolder)
{
    TestDir dir;
    // The file's mode is set to 0644 explicitly, so the POSIX line can be compared exactly.
    const std::string file = dir.makeFile("notes.txt", "hello\n", 0644);
    dir.makeFile("tree/a.txt", "aaaa");
    dir.makeFile("tree/sub/b.txt", "bb");
    auto run = runCLI({"props", file});
    ASSERT_EQ(run.status, 0);
    auto rows = lines(run.out);
    ASSERT_EQ(rows.size(), 6u) << run.out;
    EXPECT_EQ(rows[0], "Name:       notes.txt");
    EXPECT_EQ(rows[1], "Path:       " + file);
    EXPECT_TRUE(std::regex_match(rows[2], std::regex("Type:       .+ \\(.+\\)"))) << rows[2];
    EXPECT_EQ(rows[3], "POSIX:      644 (" + owner() + ")");
    EXPECT_EQ(rows[4], "Flags:      Locked=false Hidden=false Quarantine=false");
    // "hello\n" is 6 bytes.
    EXPECT_TRUE(rows[5].starts_with("Size:       6 B (")) << rows[5];

    ::chmod((dir / "tree").c_str(), 0750);
    // "info" is accepted as a word for the props report. For a folder it adds a Contains line,
    // making 7 rows.
    run = runCLI({"info", dir / "tree"});
    rows = lines(run.out);
    ASSERT_EQ(rows.size(), 7u) << run.out;
    EXPECT_EQ(rows[3], "POSIX:      750 (" + owner() + ")");
    EXPECT_EQ(rows[5], "Contains:   2 Files, 1 Folders");
    // The folder's size is its files' bytes: "aaaa" (4) + "bb" (2) = 6.
    EXPECT_TRUE(rows[6].starts_with("Size:       6 B (")) << rows[6];
    EXPECT_TRUE(rows[6].ends_with(" on disk)")) << rows[6];
}

TEST(CLIFolderReports, DiffListsWhatIsNotIdentical)
{
    TestDir dir;
    for (const char* side : {"L", "R"}) {
        dir.makeFile(std::string(side) + "/same.txt", "same");
        // Both sides get the same content and the same modification time, so the pair counts as
        // identical.
        dir.setTimes(std::string(side) + "/same.txt", 1'700'000'000);
    }
    auto run = runCLI({"diff", dir / "L", dir / "R"});
    ASSERT_EQ(run.status, 0);
    auto rows = lines(run.out);
    ASSERT_EQ(rows.size(), 2u) << run.out;
    EXPECT_TRUE(std::regex_match(rows[0], std::regex("Diff " + dir / "L" + " <-> " + dir / "R" + " \\(\\d+\\.\\d\\ds\\)")));
    EXPECT_EQ(rows[1], "  Only Left: 0 | Only Right: 0 | Changed: 0 | Identical: 1");

    dir.makeFile("L/only-left.txt", "x");
    dir.makeFile("R/extra/inner.txt", "y");
    dir.makeFile("L/same.txt", "SAME"); // equal size, content and time differ
    // Resetting the time keeps size and time equal to the right side. Without --hash the pair
    // still counts as identical.
    dir.setTimes("L/same.txt", 1'700'000'000);
    run = runCLI({"diff", "L", "R"}, dir.path());
    rows = lines(run.out);
    ASSERT_GE(rows.size(), 2u);
    // Only Right counts both the folder "extra" and the file inside it.
    EXPECT_EQ(rows[1], "  Only Left: 1 | Only Right: 2 | Changed: 0 | Identical: 1");
    const std::set<std::string> items(rows.begin() + 2, rows.end());
    EXPECT_EQ(items, (std::set<std::string>{"  [onlyLeft] only-left.txt", "  [onlyRight] extra",
                                             "  [onlyRight] extra/inner.txt"}));

    run = runCLI({"diff", "L", "R", "--hash"}, dir.path());
    rows = lines(run.out);
    ASSERT_GE(rows.size(), 2u);
    // With --hash the differing bytes are found, so the pair moves from identical to changed.
    EXPECT_EQ(rows[1], "  Only Left: 1 | Only Right: 2 | Changed: 1 | Identical: 0");
    EXPECT_NE(run.out.find("  [differentContent] same.txt\n"), std::string::npos) << run.out;
}

TEST(CLIFolderReports, CleanDsStoreCountsAndOnlyDeletesWhenAsked)
{
    TestDir dir;
    dir.makeFileOfSize(".DS_Store", 6148);
    dir.makeFileOfSize("sub/.DS_Store", 6148);
    dir.makeFile("sub/keep.txt", "k");
    auto run = runCLI({"clean-dsstore", dir.path(), "--dry-run"});
    EXPECT_EQ(run.status, 0);
    // Two files of 6148 bytes make 12296 bytes, shown as "12.3 KB". The dry run reports the same
    // count as the real run.
    EXPECT_EQ(run.out, "[DRY-RUN] Found/cleaned 2 .DS_Store / ._* file(s) (12.3 KB)\n");
    EXPECT_TRUE(dir.exists(".DS_Store") && dir.exists("sub/.DS_Store"));

    run = runCLI({"clean-dsstore", dir.path()});
    EXPECT_EQ(run.out, "Found/cleaned 2 .DS_Store / ._* file(s) (12.3 KB)\n");
    EXPECT_FALSE(dir.exists(".DS_Store") || dir.exists("sub/.DS_Store"));
    // Only the clutter files are removed, and other files in the same folders stay.
    EXPECT_TRUE(dir.exists("sub/keep.txt"));
}

TEST(CLIFolderReports, ListArchiveMatchesTheArchiveToolsListing)
{
    TestDir dir;
    dir.makeFile("src/docs/readme.txt", "read me\n");
    dir.makeFileOfSize("src/docs/data.bin", 123456);
    dir.makeFolder("src/empty");
    const auto zip = VexoBinaryLocator::locate("zip");
    if (!zip) {
        GTEST_SKIP() << "zip is not installed";
    }
    // zip runs inside src, so entries are stored as docs/... and empty/ with no src prefix.
    ASSERT_EQ(VexoProcessRunner::run(*zip, {"-qr", dir / "a.zip", "docs", "empty"}, dir / "src").exitCode, 0);

    const auto run = runCLI({"ls-archive", dir / "a.zip"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto listing = toolOutput("unzip", {"-Z1", dir / "a.zip"});
    ASSERT_TRUE(listing);
    std::vector<std::string> expected;
    for (std::string name : lines(*listing)) {
        // unzip -Z1 marks folders with a trailing '/'. The tool prints them without it, under a
        // "[DIR]" tag padded to the size column.
        if (name.ends_with('/')) {
            name.pop_back();
            expected.push_back("[DIR]      " + name);
        } else if (name.ends_with("readme.txt")) {
            // "read me\n" is 8 bytes.
            expected.push_back(sizeColumn(8) + " " + name);
        } else {
            expected.push_back(sizeColumn(123456) + " " + name);
        }
    }
    EXPECT_EQ(lines(run.out), expected);

    const std::string empty = dir.makeFile("empty.tar");
    const auto tar = VexoBinaryLocator::locate("tar");
    ASSERT_TRUE(tar);
    // Builds an archive with no members by reading an empty list of names. Listing it succeeds and
    // prints nothing.
    ASSERT_EQ(VexoProcessRunner::run(*tar, {"-cf", empty, "--files-from", "/dev/null"}).exitCode, 0);
    const auto none = runCLI({"ls-archive", empty});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, "");
}

TEST(CLIFolderReports, VolumesStartWithTheRootVolume)
{
    const auto run = runCLI({"volumes"});
    ASSERT_EQ(run.status, 0);
    const auto rows = lines(run.out);
    ASSERT_FALSE(rows.empty());
    // A 22-character name column and a 10-character column, then free and total space as number
    // and unit, then the mount point in parentheses.
    const std::regex row(R"(.{22} .{10} Free: \S+ \S+ / \S+ \S+ \((/.*)\))");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(rows[0], match, row)) << rows[0];
    // The first row is the volume mounted at "/".
    EXPECT_EQ(match[1], "/");
    for (const std::string& line : rows) {
        EXPECT_TRUE(std::regex_match(line, row)) << line;
    }
}

} // namespace
