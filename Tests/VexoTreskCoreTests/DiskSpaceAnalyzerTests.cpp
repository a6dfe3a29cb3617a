/*
 * Exercises DiskSpaceAnalyzer::analyze, which sizes each immediate child of a folder and returns a
 * DiskUsageReport with rows ranked by bytes and then by name, each row's share of the total, the
 * total, a cancelled flag and a duration. The tests also cover hidden entries, links, .app
 * packages, a stop token requested before the call, a progress callback for each measured folder,
 * and a limit on the number of rows kept. expectItems compares every field of every row in order
 * against a list of expected values.
 */
#include "VexoTreskCore/Engine/DiskSpaceAnalyzer.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VexoTreskCore/Engine/StandardCollation.h"

#include "TestSupport/TestDir.h"

namespace {

using vexo::test::TestDir;

// isDirectory defaults to false, so only folder rows need to spell it out.
struct Expected {
    std::string name;
    std::int64_t bytes;
    double share;
    bool isDirectory = false;
};

// The size is asserted first so the indexed loop stays in range. Every row's url is the root
// joined with its name, and its id equals its url.
void expectItems(const DiskUsageReport& report, const TestDir& dir, const std::vector<Expected>& expected)
{
    ASSERT_EQ(report.items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const auto& item = report.items[i];
        EXPECT_EQ(item.name, expected[i].name);
        EXPECT_EQ(item.bytes, expected[i].bytes);
        EXPECT_DOUBLE_EQ(item.shareFraction, expected[i].share);
        EXPECT_EQ(item.isDirectory, expected[i].isDirectory);
        EXPECT_EQ(item.url, dir / expected[i].name);
        EXPECT_EQ(item.id, item.url);
    }
}

TEST(DiskSpaceAnalyzer, EmptyAndUnreadableFolders)
{
    TestDir dir;
    dir.makeFolder("empty");
    // The trailing "/." is dropped from rootURL.
    const auto empty = DiskSpaceAnalyzer::analyze(dir / "empty/.", false, 4);
    EXPECT_EQ(empty.rootURL, dir / "empty");
    EXPECT_TRUE(empty.items.empty());
    EXPECT_EQ(empty.totalBytes, 0);
    EXPECT_FALSE(empty.cancelled);

    // A missing folder gives an empty report rather than an error.
    const auto missing = DiskSpaceAnalyzer::analyze(dir / "missing", false, 4);
    EXPECT_TRUE(missing.items.empty());
    EXPECT_EQ(missing.totalBytes, 0);
    EXPECT_GE(missing.durationSeconds, 0.0);
}

TEST(DiskSpaceAnalyzer, OneEmptyFileHasNoShare)
{
    TestDir dir;
    dir.makeFile("zero");
    const auto report = DiskSpaceAnalyzer::analyze(dir.path(), false, 4);
    // A total of zero gives a share of 0 instead of a division by zero.
    expectItems(report, dir, {{"zero", 0, 0.0}});
}

TEST(DiskSpaceAnalyzer, RanksBySizeThenName)
{
    TestDir dir;
    dir.makeFile("b", std::string(1000, 'x'));
    dir.makeFile("a", std::string(1000, 'x'));
    dir.makeFile("sub/inner/deep", std::string(1500, 'x'));
    dir.makeFile("sub/top", std::string(500, 'x'));
    const auto report = DiskSpaceAnalyzer::analyze(dir.path(), false, 4);
    EXPECT_EQ(report.totalBytes, 4000);
    // sub holds 1500 + 500 = 2000 of 4000 bytes, a share of 0.5. a and b tie at 1000 bytes and are
    // ordered by name.
    expectItems(report, dir, {{"sub", 2000, 0.5, true}, {"a", 1000, 0.25}, {"b", 1000, 0.25}});
    const double sum = std::accumulate(report.items.begin(), report.items.end(), 0.0,
                                       [](double total, const auto& item) { return total + item.shareFraction; });
    EXPECT_DOUBLE_EQ(sum, 1.0);
}

TEST(DiskSpaceAnalyzer, HiddenChildren)
{
    TestDir dir;
    dir.makeFile("shown", std::string(100, 'x'));
    dir.makeFile(".cache/blob", std::string(300, 'x'));
    const auto without = DiskSpaceAnalyzer::analyze(dir.path(), false, 4);
    // Without hidden entries, .cache is neither listed nor counted, so shown is 100 of 100 bytes.
    // With them, .cache is 300 of 400, or 0.75.
    expectItems(without, dir, {{"shown", 100, 1.0}});
    const auto with = DiskSpaceAnalyzer::analyze(dir.path(), true, 4);
    expectItems(with, dir, {{".cache", 300, 0.75, true}, {"shown", 100, 0.25}});
}

TEST(DiskSpaceAnalyzer, LinksAndPackagesAreNotMeasured)
{
    TestDir dir;
    dir.makeFile("target/big", std::string(5000, 'x'));
    dir.makeSymlink("shortcut", "target");
    dir.makeFile("Tool.app/Contents/bin", std::string(7000, 'x'));
    const auto report = DiskSpaceAnalyzer::analyze(dir.path(), false, 1);
    // The link counts with its own row's size (the length of the text it stores), the package with none.
    expectItems(report, dir,
                {{"target", 5000, 5000.0 / 5006, true}, {"shortcut", 6, 6.0 / 5006}, {"Tool.app", 0, 0.0}});
}

TEST(DiskSpaceAnalyzer, StopMarksTheReportIncomplete)
{
    TestDir dir;
    dir.makeFile("one/x", std::string(10, 'x'));
    dir.makeFile("file", std::string(20, 'x'));
    std::stop_source stop;
    stop.request_stop();
    // Stop is requested before the call: the file still gets its size, the folder stays at 0, so
    // the file's share is 20 of 20.
    const auto report = DiskSpaceAnalyzer::analyze(dir.path(), false, 4, {}, stop.get_token());
    EXPECT_TRUE(report.cancelled);
    expectItems(report, dir, {{"file", 20, 1.0}, {"one", 0, 0.0, true}});

    TestDir flat;
    flat.makeFile("file", "x");
    // A folder with no subfolders still reports not cancelled, even with stop already requested.
    EXPECT_FALSE(DiskSpaceAnalyzer::analyze(flat.path(), false, 4, {}, stop.get_token()).cancelled);
}

TEST(DiskSpaceAnalyzer, ReportsEachFolderAsItIsMeasured)
{
    TestDir dir;
    dir.makeFile("one/x", std::string(10, 'x'));
    dir.makeFile("two/y", std::string(20, 'x'));
    std::vector<std::pair<std::string, std::int64_t>> seen;
    DiskSpaceAnalyzer::analyze(dir.path(), false, 4,
                               [&](const std::string& path, std::int64_t bytes) { seen.emplace_back(path, bytes); });
    // Sorted before comparing because the order of the progress calls is not fixed.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::int64_t>>{{dir / "one", 10}, {dir / "two", 20}}));
}

TEST(DiskSpaceAnalyzer, KeptItemsAreTheFirstOfTheFullRanking)
{
    TestDir dir;
    // Many equal sizes, so the names decide (in the browser's order: "File 9" before "file 10"), across more
    // children than a short report keeps at once.
    for (int i = 0; i < 300; ++i) {
        // Odd indexes get "File " and even ones "file ". Sizes repeat every seven files (0 to 60),
        // so many rows tie and the name order decides.
        const std::string name = (i % 2 ? "File " : "file ") + std::to_string(i);
        dir.makeFileOfSize(name, (i % 7) * 10);
    }
    dir.makeFileOfSize("folder/a", 60);
    dir.makeFileOfSize("other/b", 30);
    const auto full = DiskSpaceAnalyzer::analyze(dir.path(), false, 4);
    ASSERT_EQ(full.items.size(), 302u);
    std::vector<std::pair<std::int64_t, std::string>> expected;
    for (const FileEntry& row : FastDirectoryEngine::listDirectory(dir.path(), false, false)) {
        // Folders get their known contents (60 and 30 bytes); files get the size from the listing.
        expected.emplace_back(row.isDirectory() ? (row.name() == "folder" ? 60 : 30) : row.sizeBytes(), row.name());
    }
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        // The expected ranking: larger bytes first, ties broken by StandardCollation.
        return a.first != b.first ? a.first > b.first : StandardCollation::compare(a.second, b.second) < 0;
    });
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(std::pair(full.items[i].bytes, full.items[i].name), expected[i]) << i;
    }
    // Limits below, inside and above the 302 rows. Each must keep the first min(limit, 302) rows
    // of the full ranking, while the total stays that of every child.
    for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{25}, std::size_t{200}, std::size_t{1000}}) {
        SCOPED_TRACE(limit);
        const auto kept = DiskSpaceAnalyzer::analyze(dir.path(), false, 4, {}, {}, limit);
        EXPECT_EQ(kept.totalBytes, full.totalBytes);
        const std::size_t count = std::min(limit, full.items.size());
        EXPECT_EQ(kept.items, std::vector<DiskUsageBreakdownItem>(full.items.begin(),
                                                                  full.items.begin() + static_cast<long>(count)));
    }
}

} // namespace

