/*
 * Tests the recursive file search end to end on temporary folder trees, and drives its
 * breadth-first work queue by hand. The helpers build options from a small set of defaults and
 * point the home folder at "home" inside the test tree. They reduce result rows to paths relative
 * to the tree, so results can be compared as sets no matter how parallel walkers order them. The
 * search tests cover empty input, root normalization, the depth, match and scan limits,
 * cancellation, progress snapshots, the hidden, library, noise and package switches, the fields of
 * each row, size and tag terms, links, and the synchronous variant. The queue tests inject a clock
 * so that progress timing can be pinned exactly, and check hand-out order, limits, duplicate
 * matches and long queues.
 */
#include "VexoTreskCore/Engine/RecursiveSearchEngine.h"

#include <algorithm>
#include <atomic>
#include <fmt/format.h>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"

namespace {

using RecursiveSearchEngine::searchSync;
using vexo::test::TestDir;

// Each search test overrides only the field it exercises with a designated initializer, for
// example {.maxResults = 500}, and takes these defaults for the rest.
struct OptionValues {
    bool hidden = false;
    bool library = false;
    bool noise = false;
    bool packages = false;
    std::int64_t maxResults = 10'000;
    std::int64_t maxScanned = 10'000'000;
    std::int64_t maxDepth = 64;
};

// The fifth constructor argument is always true here. Home is placed at dir/"home", so the library
// test can build "home/Library" inside the temporary tree.
RecursiveSearchOptions options(const TestDir& dir, OptionValues values = {})
{
    return RecursiveSearchOptions(values.hidden, values.library, values.noise, values.packages, true, values.maxResults,
                                  values.maxScanned, values.maxDepth, dir / "home");
}

// Each row's url must begin with the tree path plus "/"; that prefix is then cut off. Because a
// set drops duplicates, callers compare its size with the row count to catch a path returned
// twice.
std::set<std::string> relativePaths(const TestDir& dir, const std::vector<FileEntry>& rows)
{
    std::set<std::string> paths;
    for (const auto& row : rows) {
        EXPECT_TRUE(row.url().starts_with(dir.path() + "/")) << row.url();
        paths.insert(row.url().substr(dir.path().size() + 1));
    }
    return paths;
}

std::set<std::string> find(const TestDir& dir, const std::string& query, OptionValues values = {})
{
    const auto outcome = RecursiveSearchEngine::search({dir.path()}, query, options(dir, values));
    const auto paths = relativePaths(dir, outcome.matches);
    EXPECT_EQ(paths.size(), outcome.matches.size()) << "a path was returned twice";
    return paths;
}

// Throws instead of returning end(), so a missing row fails the test cleanly rather than
// dereferencing an invalid iterator.
const FileEntry& row(const std::vector<FileEntry>& rows, const std::string& name)
{
    auto it = std::find_if(rows.begin(), rows.end(), [&](const FileEntry& entry) { return entry.name() == name; });
    if (it == rows.end()) {
        throw std::runtime_error("no row " + name);
    }
    return *it;
}

// `folders` folders of `files` files each, every file named hit-<folder>-<file>.txt.
void makeWideTree(const TestDir& dir, int folders, int files)
{
    // For example, makeWideTree(dir, 2, 3) makes six files: d0/hit-0-0.txt to d0/hit-0-2.txt and
    // d1/hit-1-0.txt to d1/hit-1-2.txt.
    for (int folder = 0; folder < folders; ++folder) {
        for (int file = 0; file < files; ++file) {
            dir.makeFile(fmt::format("d{}/hit-{}-{}.txt", folder, folder, file));
        }
    }
}

TEST(RecursiveSearchOptions, InitializerClampsLimits)
{
    // The constructor raises values that are too low: maxResults 0 becomes 1, a scan limit of 10
    // becomes 1000, and depth 0 becomes 1.
    RecursiveSearchOptions clamped(false, false, false, false, true, 0, 10, 0, "/home/u");
    EXPECT_EQ(clamped.maxResults, 1);
    EXPECT_EQ(clamped.maxScannedEntries, 1000);
    EXPECT_EQ(clamped.maxDepth, 1);
    // Only the constructor clamps. A later direct assignment keeps 0 as it is.
    clamped.maxResults = 0;
    EXPECT_EQ(clamped.maxResults, 0);
    EXPECT_EQ(RecursiveSearchOptions(true, true, true, true, false, 5, 2000, 3, "/h"),
              RecursiveSearchOptions(true, true, true, true, false, 5, 2000, 3, "/h"));
}

TEST(RecursiveSearch, NothingToSearchGivesTheEmptyOutcome)
{
    TestDir dir;
    dir.makeFile("match.txt");
    // None of these cases gives a folder to walk: the query is empty or only whitespace, or the
    // root is absent, missing or a file. The progress callback must stay silent, and every
    // counter, including the duration, must be exactly zero.
    const struct Case {
        const char* label;
        std::vector<std::string> roots;
        std::string query;
    } cases[] = {
        {"empty query", {dir.path()}, ""},
        {"blank query", {dir.path()}, " \n\t "},
        {"no roots", {}, "match"},
        {"missing root", {dir / "missing"}, "match"},
        {"file root", {dir / "match.txt"}, "match"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        bool called = false;
        const auto outcome = RecursiveSearchEngine::search(c.roots, c.query, options(dir),
                                                           [&](const RecursiveSearchProgress&) { called = true; });
        EXPECT_FALSE(called);
        EXPECT_TRUE(outcome.matches.empty());
        EXPECT_EQ(outcome.scannedEntries, 0);
        EXPECT_EQ(outcome.scannedDirectories, 0);
        EXPECT_EQ(outcome.durationSeconds, 0);
        EXPECT_FALSE(outcome.reachedMatchLimit || outcome.reachedScanLimit || outcome.wasCancelled);
    }
}

TEST(RecursiveSearch, FindsAcrossTheTree)
{
    TestDir dir;
    dir.makeFile("Report.pdf");
    dir.makeFile("a/b/c/old-report.txt");
    dir.makeFolder("a/reports");
    dir.makeFile("a/unrelated.txt");
    const auto outcome = RecursiveSearchEngine::search({dir.path()}, "report", options(dir));
    EXPECT_EQ(relativePaths(dir, outcome.matches),
              (std::set<std::string>{"Report.pdf", "a/b/c/old-report.txt", "a/reports"}));
    EXPECT_EQ(outcome.scannedDirectories, 5); // root, a, a/b, a/b/c, a/reports
    // Seven entries: the root lists Report.pdf and a; a lists b, reports and unrelated.txt; a/b
    // lists c; a/b/c lists old-report.txt. That gives 2 + 3 + 1 + 1. The empty a/reports adds
    // none.
    EXPECT_EQ(outcome.scannedEntries, 7);
    EXPECT_FALSE(outcome.reachedMatchLimit || outcome.reachedScanLimit || outcome.wasCancelled);
    EXPECT_GE(outcome.durationSeconds, 0);
}

TEST(RecursiveSearch, SameRootGivenTwiceIsSearchedOnce)
{
    TestDir dir;
    dir.makeFile("sub/x-match.txt");
    dir.makeFile("y-match.txt");
    const auto once = RecursiveSearchEngine::search({dir.path()}, "match", options(dir));
    // A trailing slash and "./sub/.." normalize to the same root, so the walk and its counters
    // match a single root exactly.
    const auto repeated = RecursiveSearchEngine::search({dir.path(), dir.path() + "/", dir.path() + "/./sub/.."},
                                                        "match", options(dir));
    EXPECT_EQ(relativePaths(dir, repeated.matches), relativePaths(dir, once.matches));
    EXPECT_EQ(repeated.scannedDirectories, once.scannedDirectories);
    EXPECT_EQ(repeated.scannedEntries, once.scannedEntries);

    // A nested root is read again, but each match is returned once.
    const auto nested = RecursiveSearchEngine::search({dir.path(), dir / "sub"}, "match", options(dir));
    EXPECT_EQ(nested.matches.size(), 2u);
    // sub is listed a second time as its own root, which adds one directory. Its match is still
    // returned only once, giving 2 in total.
    EXPECT_EQ(nested.scannedDirectories, once.scannedDirectories + 1);
}

TEST(RecursiveSearch, NormalizesAndDeduplicatesRoots)
{
    EXPECT_EQ(RecursiveSearchEngine::normalizePath("/a/./b/../c/"), "/a/c");
    EXPECT_EQ(RecursiveSearchEngine::normalizePath("/"), "/");
    EXPECT_EQ(RecursiveSearchEngine::normalizePath("~/x"), RecursiveSearchEngine::normalizePath("~") + "/x");
    // Only exact duplicates after normalization are dropped, and the first occurrence keeps its
    // place. "/a" stays even though it contains "/a/b".
    EXPECT_EQ(RecursiveSearchEngine::deduplicatedRoots({"/a/b", "/c", "/a/b/", "/a/./b", "/a"}),
              (std::vector<std::string>{"/a/b", "/c", "/a"}));
}

TEST(RecursiveSearch, DepthLimit)
{
    TestDir dir;
    dir.makeFile("hit0");
    dir.makeFile("l1/hit1");
    dir.makeFile("l1/l2/hit2");
    dir.makeFile("l1/l2/l3/hit3");
    const struct Case {
        std::int64_t depth;
        std::set<std::string> expected;
    } cases[] = {
        {1, {"hit0", "l1", "l1/hit1", "l1/l2"}},
        {2, {"hit0", "l1", "l1/hit1", "l1/l2", "l1/l2/hit2", "l1/l2/l3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        // The slashes make the query a regular expression. With depth 1, the root and l1 are read.
        // l1/l2 is reported as an entry of l1, but its own contents, such as hit2, are not
        // reached.
        auto found = find(dir, "/^(hit|l)\\d/", {.maxDepth = c.depth});
        EXPECT_EQ(found, c.expected);
    }
}

TEST(RecursiveSearch, StopsAtTheMatchLimit)
{
    TestDir dir;
    makeWideTree(dir, 30, 25); // 750 matching files
    const auto outcome = RecursiveSearchEngine::search({dir.path()}, "hit", options(dir, {.maxResults = 500}));
    // 750 candidates are cut to exactly 500. The set size confirms that none of the 500 is a
    // duplicate.
    EXPECT_EQ(outcome.matches.size(), 500u);
    EXPECT_EQ(relativePaths(dir, outcome.matches).size(), 500u);
    EXPECT_TRUE(outcome.reachedMatchLimit);
    EXPECT_FALSE(outcome.wasCancelled);
}

TEST(RecursiveSearch, MatchLimitInOneFolderFullOfMatches)
{
    TestDir dir;
    for (int i = 0; i < 5000; ++i) {
        dir.makeFile("hit-" + std::to_string(i));
    }
    const auto outcome = RecursiveSearchEngine::search({dir.path()}, "hit", options(dir, {.maxResults = 500}));
    EXPECT_EQ(relativePaths(dir, outcome.matches).size(), 500u);
    EXPECT_TRUE(outcome.reachedMatchLimit);
    // Only 500 rows are kept, but all 5000 entries are counted.
    EXPECT_EQ(outcome.scannedEntries, 5000); // the folder is still read to its end
}

TEST(RecursiveSearch, StopsHandingOutFoldersAtTheScanLimit)
{
    TestDir dir;
    // 40 folders of 100 files each gives 4000 files under a scan limit of 1000, so the limit must
    // end the walk early.
    makeWideTree(dir, 40, 100);
    const auto outcome
        = RecursiveSearchEngine::search({dir.path()}, "nothing-matches", options(dir, {.maxScanned = 1000}));
    EXPECT_TRUE(outcome.reachedScanLimit);
    EXPECT_GE(outcome.scannedEntries, 1000);
    // 41 is the root plus all 40 subfolders, so reading fewer shows that the walk stopped early.
    EXPECT_LT(outcome.scannedDirectories, 41); // folders being read when it was reached were finished, no others
    EXPECT_FALSE(outcome.reachedMatchLimit);
}

TEST(RecursiveSearch, CancellingReturnsWhatWasFound)
{
    TestDir dir;
    // Other walkers go on until they look at the token, and a loaded machine can hold back the one that
    // asked for the stop: the tree is wide enough that they cannot finish it in that gap.
    makeWideTree(dir, 2000, 2);
    std::stop_source stopper;
    // Atomic because the callback can run on walker threads while the test reads the value later.
    std::atomic<std::size_t> seenAtStop = 0;
    const auto outcome = RecursiveSearchEngine::search(
        {dir.path()}, "hit", options(dir),
        [&](const RecursiveSearchProgress& progress) {
            // A heartbeat before the first match (a slow listing of the wide root) is no place to stop.
            if (!progress.matches.empty() && !stopper.stop_requested()) {
                seenAtStop = progress.matches.size();
                stopper.request_stop();
            }
        },
        stopper.get_token());
    EXPECT_TRUE(outcome.wasCancelled);
    // Matches found before and after the stop request are all kept. The upper bound of 4000 is the
    // total 2000 × 2 hits in the tree.
    EXPECT_GE(outcome.matches.size(), seenAtStop.load());
    EXPECT_GT(outcome.matches.size(), 0u);
    EXPECT_LT(outcome.matches.size(), 4000u);

    std::stop_source early;
    early.request_stop();
    // With the token already stopped, no folder is read at all.
    const auto never = RecursiveSearchEngine::search({dir.path()}, "hit", options(dir), {}, early.get_token());
    EXPECT_TRUE(never.wasCancelled);
    EXPECT_TRUE(never.matches.empty());
}

TEST(RecursiveSearch, ProgressSnapshotsCarryEveryMatchSoFar)
{
    TestDir dir;
    makeWideTree(dir, 20, 3);
    // The callback may be called from several walker threads, so the mutex guards counts.
    std::mutex mutex;
    std::vector<std::size_t> counts;
    const auto outcome = RecursiveSearchEngine::search({dir.path()}, "hit", options(dir),
                                                       [&](const RecursiveSearchProgress& progress) {
                                                           const std::lock_guard lock(mutex);
                                                           counts.push_back(progress.matches.size());
                                                           EXPECT_GT(progress.scannedDirectories, 0);
                                                       });
    ASSERT_FALSE(counts.empty()); // the first folder that adds matches is reported at once
    // Each snapshot holds the matches so far, so none can exceed the final 20 × 3 = 60.
    EXPECT_LE(*std::max_element(counts.begin(), counts.end()), outcome.matches.size());
    EXPECT_EQ(outcome.matches.size(), 60u);
}

TEST(RecursiveSearch, HiddenEntries)
{
    TestDir dir;
    dir.makeFile(".zshrc");
    dir.makeFile(".config/app/zshrc-copy");
    dir.makeFile("listed-zshrc");
    dir.makeFile("secret/zshrc-inside");
    // The .hidden file lists names, so listed-zshrc and the secret folder are treated as hidden
    // even though neither begins with a dot.
    dir.makeFile(".hidden", "listed-zshrc\nsecret\n");
    dir.makeFile("zshrc.bak");

    // By default the search skips dot-entries, everything under .config, and the names listed in
    // .hidden.
    EXPECT_EQ(find(dir, "zshrc"), (std::set<std::string>{"zshrc.bak"}));
    // Naming a dot-file shows hidden entries for this search.
    EXPECT_EQ(find(dir, ".zshrc"), (std::set<std::string>{".zshrc"}));
    EXPECT_EQ(find(dir, "zshrc", {.hidden = true}),
              (std::set<std::string>{".zshrc", ".config/app/zshrc-copy", "listed-zshrc", "secret/zshrc-inside",
                                     "zshrc.bak"}));
}

TEST(RecursiveSearch, UserLibraryFollowsItsSwitch)
{
    TestDir dir;
    dir.makeFile("home/Library/Prefs/match.plist");
    dir.makeFile("home/.hidden", "Library\n");
    // The match ignores letter case, so "library" matches Library. With the switch off, the folder
    // itself is a match but its contents are not searched. The switch lets the walk enter it even
    // though home/.hidden lists it.
    EXPECT_EQ(find(dir, "/^(match|library)/"), (std::set<std::string>{"home/Library"}));
    EXPECT_EQ(find(dir, "/^(match|library)/", {.library = true}),
              (std::set<std::string>{"home/Library", "home/Library/Prefs/match.plist"}));
}

TEST(RecursiveSearch, NoiseFoldersArePruned)
{
    TestDir dir;
    dir.makeFile("proj/node_modules/lib/target.js");
    dir.makeFile("proj/Node_Modules/target.js");
    dir.makeFile("proj/.git/target");
    dir.makeFile("proj/src/target.c");
    // node_modules is pruned whatever its letter case, including Node_Modules. Showing hidden
    // entries still leaves .git pruned, so only the noise switch reveals all four files.
    EXPECT_EQ(find(dir, "target"), (std::set<std::string>{"proj/src/target.c"}));
    EXPECT_EQ(find(dir, "target", {.hidden = true}), (std::set<std::string>{"proj/src/target.c"}));
    EXPECT_EQ(find(dir, "target", {.hidden = true, .noise = true}),
              (std::set<std::string>{"proj/src/target.c", "proj/node_modules/lib/target.js",
                                     "proj/Node_Modules/target.js", "proj/.git/target"}));
}

TEST(RecursiveSearch, PackagesAreOneItemUnlessDescended)
{
    TestDir dir;
    dir.makeFile("Tool.app/Contents/Info.plist");
    // Without the package switch, Tool.app counts as a file and is never entered. With the switch
    // it counts as a folder and its contents are searched.
    EXPECT_EQ(find(dir, "type:file"), (std::set<std::string>{"Tool.app"}));
    EXPECT_EQ(find(dir, "type:dir"), (std::set<std::string>{}));
    EXPECT_EQ(find(dir, "type:dir", {.packages = true}), (std::set<std::string>{"Tool.app", "Tool.app/Contents"}));
    EXPECT_EQ(find(dir, "type:file", {.packages = true}), (std::set<std::string>{"Tool.app/Contents/Info.plist"}));

    for (const bool packages : {false, true}) {
        const auto outcome = RecursiveSearchEngine::search({dir.path()}, "tool", options(dir, {.packages = packages}));
        const FileEntry& tool = row(outcome.matches, "Tool.app");
        // In both modes the row itself reports a package, not a directory, and a size of 0.
        EXPECT_TRUE(tool.isPackage());
        EXPECT_FALSE(tool.isDirectory());
        EXPECT_EQ(tool.sizeBytes(), 0);
    }
}

TEST(RecursiveSearch, MatchRows)
{
    TestDir dir;
    dir.makeFile("Match Report.PDF", std::string(1234, 'x'));
    dir.setTimes("Match Report.PDF", 1'600'000'000);
    dir.makeFolder("match-folder");
    dir.makeFile("target.txt");
    dir.makeSymlink("match-link", "target.txt");
    dir.makeFolder("loop");
    dir.makeSymlink("loop/match-dirlink", "..");
    // Setting an extended attribute can fail on file systems without user attributes, so the tag
    // check below runs only when it worked.
    const bool tagged = dir.setXattr("Match Report.PDF", "user.xdg.tags", "Work,Urgent");

    const auto outcome = RecursiveSearchEngine::search({dir.path()}, "match", options(dir));
    // The four matches are the PDF, match-folder, match-link and loop/match-dirlink. The link to
    // ".." is not followed, so the loop cannot produce repeated rows.
    ASSERT_EQ(outcome.matches.size(), 4u);

    const FileEntry& file = row(outcome.matches, "Match Report.PDF");
    EXPECT_EQ(file.id(), dir / "Match Report.PDF");
    EXPECT_EQ(file.url(), dir / "Match Report.PDF");
    // The extension is lowercased from ".PDF".
    EXPECT_EQ(file.fileExtension(), "pdf");
    EXPECT_FALSE(file.isDirectory() || file.isPackage() || file.isSymlink() || file.isHidden());
    EXPECT_EQ(file.sizeBytes(), 1234);
    EXPECT_EQ(file.modifiedAt(), vexo::Date::fromUnixSeconds(1'600'000'000));
    EXPECT_FALSE(file.kindDescription().empty());
    EXPECT_EQ(file.posixPermissions(), 0644);
    if (tagged) {
        EXPECT_EQ(file.finderTags(), (std::vector<std::string>{"Work", "Urgent"}));
    }
    EXPECT_FALSE(file.calculatedFolderBytes() || file.symlinkTarget() || file.contentMatchSnippet());
    EXPECT_FALSE(file.hasQuarantine() || file.isVirtualArchiveEntry());
    EXPECT_EQ(file.gitStatus(), GitFileStatus::clean);

    const FileEntry& folder = row(outcome.matches, "match-folder");
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_EQ(folder.sizeBytes(), 0);
    EXPECT_EQ(folder.fileExtension(), "");
    EXPECT_EQ(folder.kindDescription(), "Folder");

    for (const char* name : {"match-link", "match-dirlink"}) {
        const FileEntry& link = row(outcome.matches, name);
        EXPECT_TRUE(link.isSymlink());
        // A link to a folder is still reported as a link, not as a directory.
        EXPECT_FALSE(link.isDirectory());
        EXPECT_EQ(link.kindDescription(), "Alias / Symlink");
    }
}

TEST(RecursiveSearch, SizeTermsTestFilesOnly)
{
    TestDir dir;
    dir.makeFile("big.bin", std::string(2000, 'x'));
    dir.makeFile("sub/exact.bin", std::string(1000, 'x'));
    dir.makeFile("small.bin", "x");
    dir.makeFile("Big.app/Contents/data.bin", std::string(3000, 'x'));
    dir.makeFolder("big-folder");
    // exact.bin, at exactly 1000 bytes, matches neither ">1k" nor "<1k". So both comparisons are
    // strict and 1k means 1000 bytes. Folders and packages are never size-tested: big-folder and
    // Big.app, which holds 3000 bytes, are not matched.
    EXPECT_EQ(find(dir, ">1k"), (std::set<std::string>{"big.bin"}));
    // Even when packages are entered, data.bin does not match "big", because the text term tests
    // the entry's name.
    EXPECT_EQ(find(dir, "big >1k", {.packages = true}), (std::set<std::string>{"big.bin"}));
    EXPECT_EQ(find(dir, "<1k .bin"), (std::set<std::string>{"small.bin"}));

    const auto outcome = RecursiveSearchEngine::search({dir.path()}, "big >1k", options(dir));
    ASSERT_EQ(outcome.matches.size(), 1u);
    EXPECT_EQ(outcome.matches.front().sizeBytes(), 2000);
    // A match from a size term also carries its modification time.
    EXPECT_TRUE(outcome.matches.front().modifiedAt().has_value());
}

TEST(RecursiveSearch, TagTermsReadTheMatchesTags)
{
    TestDir dir;
    dir.makeFile("report-a.txt");
    dir.makeFile("report-b.txt");
    dir.makeFile("report-c.txt");
    if (!dir.setXattr("report-a.txt", "user.xdg.tags", "Bored")
        || !dir.setXattr("report-b.txt", "user.xdg.tags", "Blue")) {
        GTEST_SKIP() << "no user extended attributes here";
    }
    // Tag terms match a substring without regard to letter case: "red" matches "Bored", and "b"
    // matches both Bored and Blue. The untagged report-c.txt never matches.
    EXPECT_EQ(find(dir, "report tag:red"), (std::set<std::string>{"report-a.txt"}));
    EXPECT_EQ(find(dir, "tag:b"), (std::set<std::string>{"report-a.txt", "report-b.txt"}));
}

TEST(RecursiveSearch, LinksAreNeverFollowed)
{
    TestDir dir;
    dir.makeFile("real/inside-target.txt");
    dir.makeSymlink("alias", "real");
    // The alias link is not walked into, so the file is found only through its real folder.
    EXPECT_EQ(find(dir, "inside-target"), (std::set<std::string>{"real/inside-target.txt"}));
    // A root that is itself a link is opened without following it, so it yields nothing.
    EXPECT_TRUE(RecursiveSearchEngine::search({dir / "alias"}, "inside", options(dir)).matches.empty());
}

TEST(RecursiveSearch, SearchSyncGivesTheSameOutcome)
{
    TestDir dir;
    makeWideTree(dir, 5, 4);
    // Both variants must skip this hidden file in the same way.
    dir.makeFile("d1/.hidden-hit");
    const auto async = RecursiveSearchEngine::search({dir.path()}, "hit", options(dir));
    // searchSync takes a single root but must give the same matches and counters as the parallel
    // search.
    const auto sync = searchSync(dir.path(), "hit", options(dir));
    EXPECT_EQ(relativePaths(dir, sync.matches), relativePaths(dir, async.matches));
    EXPECT_EQ(sync.scannedEntries, async.scannedEntries);
    EXPECT_EQ(sync.scannedDirectories, async.scannedDirectories);
    EXPECT_EQ(sync.reachedMatchLimit, async.reachedMatchLimit);
    EXPECT_EQ(sync.wasCancelled, async.wasCancelled);
}

// ---- The work queue, driven by hand

FileEntry matchRow(const std::string& path)
{
    // A minimal row where only url, name and fixed fields are set. The queue tests below rely on
    // the url to tell matches apart.
    return FileEntry(FileEntry::Members{.id = std::nullopt,
                                        .url = path,
                                        .name = path,
                                        .fileExtension = "",
                                        .isDirectory = false,
                                        .isPackage = false,
                                        .isSymlink = false,
                                        .symlinkTarget = std::nullopt,
                                        .isHidden = false,
                                        .sizeBytes = 0,
                                        .calculatedFolderBytes = std::nullopt,
                                        .modifiedAt = std::nullopt,
                                        .createdAt = std::nullopt,
                                        .kindDescription = "Document",
                                        .posixPermissions = 0644,
                                        .finderTags = {},
                                        .hasQuarantine = false,
                                        .gitStatus = GitFileStatus::clean,
                                        .isVirtualArchiveEntry = false,
                                        .archiveURL = std::nullopt,
                                        .archiveInnerPath = std::nullopt,
                                        .contentMatchSnippet = std::nullopt});
}

BFSWorkQueue::Item item(const std::string& path) { return {path, "/r", std::nullopt, 1}; }

TEST(BFSWorkQueue, ProgressCadence)
{
    double now = 0;
    std::vector<BFSWorkQueue::Item> items;
    for (int i = 0; i < 8; ++i) {
        items.push_back(item("/r/" + std::to_string(i)));
    }
    // The clock is injected, so each step sets now before finishing a folder, and the cadence
    // depends on those values alone.
    BFSWorkQueue queue(items, 100, 1'000'000, true, [&] { return now; });
    const struct Step {
        double at;
        bool addsMatch;
        bool emits;
    } steps[] = {
        {0.01, true, true},                         // the first matches at once
        {0.05, true, false},                        // new matches within 0.08 s wait
        {0.10, true, true},   {0.25, false, false}, // no match and under 0.2 s
        {0.31, false, true},                        // heartbeat
        {0.32, false, false},
    };
    std::size_t matches = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        ASSERT_TRUE(queue.pop());
        now = step.at;
        std::vector<FileEntry> found;
        if (step.addsMatch) {
            found.push_back(matchRow("/r/m" + std::to_string(matches++)));
        }
        // The arguments are the subfolders to queue, the deferred folders, the new matches and the
        // number of entries read. The first match emits at once. Later matches emit once 0.08 s
        // have passed since the last emit, for example 0.10 − 0.01. With no new matches, a
        // heartbeat emits after more than 0.2 s, for example 0.31 − 0.10.
        const auto progress = queue.finishDirectory({}, {}, std::move(found), 3);
        EXPECT_EQ(progress.has_value(), step.emits);
        if (progress) {
            EXPECT_EQ(progress->matches.size(), matches);
        }
    }

    double later = 0;
    BFSWorkQueue quiet({item("/r/a"), item("/r/b")}, 100, 1'000'000, true, [&] { return later; });
    ASSERT_TRUE(quiet.pop());
    later = 0.19;
    // At 0.19 s nothing has been emitted yet and the heartbeat interval has not passed.
    EXPECT_FALSE(quiet.finishDirectory({}, {}, {}, 1));
    ASSERT_TRUE(quiet.pop());
    later = 0.21; // counted from the queue's creation
    const auto heartbeat = quiet.finishDirectory({}, {}, {}, 1);
    ASSERT_TRUE(heartbeat);
    EXPECT_EQ(heartbeat->scannedDirectories, 2);
    // Two folders with one entry each give 2 and 2.
    EXPECT_EQ(heartbeat->scannedEntries, 2);
}

TEST(BFSWorkQueue, DeferredFoldersWaitForTheNormalQueue)
{
    BFSWorkQueue queue({item("/r")}, 100, 1'000'000);
    ASSERT_EQ(queue.pop()->path, "/r");
    // /r/heavy is deferred. It waits until every normal item is done, including /r/a/x, which was
    // queued later.
    queue.finishDirectory({item("/r/a"), item("/r/b")}, {item("/r/heavy")}, {}, 3);
    EXPECT_EQ(queue.pop()->path, "/r/a");
    queue.finishDirectory({item("/r/a/x")}, {}, {}, 1);
    EXPECT_EQ(queue.pop()->path, "/r/b");
    queue.finishDirectory({}, {}, {}, 0);
    EXPECT_EQ(queue.pop()->path, "/r/a/x");
    queue.finishDirectory({}, {}, {}, 0);
    EXPECT_EQ(queue.pop()->path, "/r/heavy");
    queue.finishDirectory({}, {}, {}, 0);
    EXPECT_FALSE(queue.pop()); // exhausted with no active worker
}

TEST(BFSWorkQueue, LimitsAndDuplicates)
{
    // With a match limit of 2, the repeated /r/x counts once. The second folder adds /r/y, reaches
    // the limit and drops /r/z. scannedEntries is 2 + 2.
    BFSWorkQueue queue({item("/r")}, 2, 1'000'000);
    ASSERT_TRUE(queue.pop());
    queue.finishDirectory({item("/r/a")}, {}, {matchRow("/r/x"), matchRow("/r/x")}, 2);
    ASSERT_TRUE(queue.pop());
    queue.finishDirectory({item("/r/a/b")}, {}, {matchRow("/r/y"), matchRow("/r/z")}, 2);
    EXPECT_FALSE(queue.pop()); // match limit: folders are no longer handed out
    const auto snapshot = queue.finalSnapshot();
    ASSERT_EQ(snapshot.matches.size(), 2u);
    EXPECT_EQ(snapshot.matches[0].url(), "/r/x");
    EXPECT_EQ(snapshot.matches[1].url(), "/r/y");
    EXPECT_TRUE(snapshot.reachedMatchLimit);
    EXPECT_FALSE(snapshot.reachedScanLimit);
    EXPECT_EQ(snapshot.scannedEntries, 4);

    BFSWorkQueue scanning({item("/r")}, 100, 1000);
    ASSERT_TRUE(scanning.pop());
    // A single folder reporting 1500 entries passes the limit of 1000, so the queued /r/a is never
    // handed out.
    scanning.finishDirectory({item("/r/a")}, {}, {}, 1500);
    EXPECT_FALSE(scanning.pop());
    EXPECT_TRUE(scanning.finalSnapshot().reachedScanLimit);

    BFSWorkQueue cancelled({item("/r"), item("/s")}, 100, 1'000'000);
    // Cancelling before any pop leaves both root items unreturned.
    cancelled.cancel();
    EXPECT_FALSE(cancelled.pop());
    EXPECT_TRUE(cancelled.finalSnapshot().cancelled);
}

TEST(BFSWorkQueue, LongQueuesKeepEveryItemInOrder)
{
    std::vector<BFSWorkQueue::Item> items;
    for (int i = 0; i < 6000; ++i) {
        items.push_back(item(std::to_string(i)));
    }
    BFSWorkQueue queue(items, 100, 1'000'000'000);
    // Each of the first 3000 pops queues one more item, 6000 to 8999. All 9000 must come out in
    // FIFO order while the queue grows.
    for (int i = 0; i < 6000; ++i) {
        const auto next = queue.pop();
        ASSERT_TRUE(next);
        ASSERT_EQ(next->path, std::to_string(i));
        std::vector<BFSWorkQueue::Item> more;
        if (i < 3000) {
            more.push_back(item(std::to_string(6000 + i)));
        }
        queue.finishDirectory(std::move(more), {}, {}, 0);
    }
    for (int i = 6000; i < 9000; ++i) {
        ASSERT_EQ(queue.pop()->path, std::to_string(i));
        queue.finishDirectory({}, {}, {}, 0);
    }
    EXPECT_FALSE(queue.pop());
}

} // namespace
