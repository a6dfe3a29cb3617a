/*
 * Drives DirectoryDiffEngine against real folders made in a temporary directory. compare walks the
 * left and right roots into a report of items with statuses and per-side gaps, and sync applies
 * such a report in one of four modes, copying, overwriting or moving items to the Trash. The
 * DirectoryDiff fixture gives each test fresh L and R folders and a data home inside the test
 * directory, so trashed items land in data/Trash/files where tests can list them. Tests cover the
 * size, date and hash rules, hidden items and packages, the entry cap, cancellation, linked and
 * unreadable folders, changes made between compare and sync, deep trees, and a sync killed
 * mid-copy.
 */
#include "VexoTreskCore/Engine/DirectoryDiffEngine.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CrashTestSupport.h"
#include "FileOperationsTestSupport.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"

namespace {

using vexo::test::TestDir;
namespace diff = DirectoryDiffEngine;

// Fixed base modification time; cases add seconds to it so the gaps between sides are exact.
constexpr double kTime = 1700000000.0;

using vexo::test::ScopedDataHome;

// Members are built in declaration order, so dir exists before the data home and the two roots are
// made inside it.
class DirectoryDiff : public ::testing::Test {
protected:
    TestDir dir;
    ScopedDataHome dataHome{dir.makeFolder("data")};
    std::string left = dir.makeFolder("L");
    std::string right = dir.makeFolder("R");

    // diff::compare takes hidden before byHash; this wrapper swaps them so tests pass byHash
    // first.
    DirectoryDiffReport compare(bool byHash = false, bool hidden = false, std::int64_t limit = diff::kDefaultMaxEntriesPerSide)
    {
        return diff::compare(left, right, hidden, byHash, limit);
    }
};

// Maps each relative path to its status; std::map sorts by path, so comparing with an expected map
// ignores report order.
std::map<std::string, DiffItemStatus> statuses(const DirectoryDiffReport& report)
{
    std::map<std::string, DiffItemStatus> result;
    for (const auto& item : report.items) {
        result.emplace(item.relativePath(), item.status());
    }
    return result;
}

bool exists(const std::string& path)
{
    struct stat info{};
    // lstat looks at a symlink itself, so a link counts as existing even when its target is gone.
    return ::lstat(path.c_str(), &info) == 0;
}

TEST_F(DirectoryDiff, EmptyMissingAndSelfComparisons)
{
    EXPECT_TRUE(compare().items.empty());
    // Two missing roots give an empty item list rather than a failure.
    EXPECT_TRUE(diff::compare(dir / "nope1", dir / "nope2", false, false, 10).items.empty());

    dir.makeFile("L/a.txt", "a");
    dir.makeFile("L/sub/b.txt", "bb");
    dir.makeSymlink("L/link", "a.txt");
    // Comparing a folder with itself yields a.txt, link, sub and sub/b.txt, four items, all
    // identical with or without hashing; the link is one item and is not followed.
    for (bool byHash : {false, true}) {
        const auto report = diff::compare(left, left, false, byHash, 100);
        EXPECT_EQ(report.items.size(), 4u);
        EXPECT_EQ(report.identicalCount(), 4) << byHash;
        EXPECT_EQ(report.comparedByHash, byHash);
    }

    // Against a missing right root every left item is onlyLeft, yet the report is incomplete: the
    // right side records the root's error text and is listed among unreadable paths, while the
    // left side has no gaps.
    const auto oneSided = diff::compare(left, dir / "missing", false, false, 100);
    EXPECT_EQ(oneSided.onlyLeftCount(), 4);
    EXPECT_EQ(oneSided.rightRoot, dir / "missing");
    EXPECT_FALSE(oneSided.isComplete());
    EXPECT_EQ(oneSided.rightGaps.rootError, "No such file or directory");
    EXPECT_TRUE(oneSided.leftGaps.isComplete());
    EXPECT_EQ(oneSided.unreadablePaths(), std::vector<std::string>{dir / "missing"});
}

TEST_F(DirectoryDiff, SizeAndTimeRules)
{
    // Traced from the cases: same-size files 2 s apart are identical without hashing, but 2.5 s
    // apart the newer side wins; files of other sizes 1.5 s apart pick the newer side, while 0.5 s
    // apart they are differentContent. With hashing, same-size pairs are judged by their bytes, so
    // equal bytes are identical even a day apart and other bytes differ.
    struct Case {
        std::string name;
        std::string leftContent;
        std::string rightContent;
        double leftTime;
        double rightTime;
        DiffItemStatus withoutHash;
        DiffItemStatus withHash;
    } cases[] = {
        {"two-seconds", "same", "same", kTime, kTime + 2.0, DiffItemStatus::identical, DiffItemStatus::identical},
        {"two-and-a-half-right", "same", "same", kTime, kTime + 2.5, DiffItemStatus::newerRight,
         DiffItemStatus::identical},
        {"two-and-a-half-left", "same", "same", kTime + 2.5, kTime, DiffItemStatus::newerLeft,
         DiffItemStatus::identical},
        {"other-size-1.5", "a", "bb", kTime + 1.5, kTime, DiffItemStatus::newerLeft, DiffItemStatus::newerLeft},
        {"other-size-close", "a", "bb", kTime + 0.5, kTime, DiffItemStatus::differentContent,
         DiffItemStatus::differentContent},
        {"same-size-other-bytes", "abc", "xyz", kTime, kTime, DiffItemStatus::identical,
         DiffItemStatus::differentContent},
        {"same-bytes-a-day-apart", "abc", "abc", kTime, kTime + 86400, DiffItemStatus::newerRight,
         DiffItemStatus::identical},
    };
    for (const auto& c : cases) {
        dir.makeFile("L/" + c.name, c.leftContent);
        dir.makeFile("R/" + c.name, c.rightContent);
        dir.setTimes("L/" + c.name, c.leftTime);
        dir.setTimes("R/" + c.name, c.rightTime);
    }
    // Each compare covers every case at once, one file per case in each root.
    const auto plain = statuses(compare(false));
    const auto hashed = statuses(compare(true));
    for (const auto& c : cases) {
        EXPECT_EQ(plain.at(c.name), c.withoutHash) << c.name;
        EXPECT_EQ(hashed.at(c.name), c.withHash) << c.name << " (hash)";
    }
}

TEST_F(DirectoryDiff, FoldersFilesAndItemFields)
{
    dir.makeFolder("L/both/inner");
    dir.makeFolder("R/both");
    dir.makeFile("R/both/other.txt", "x");
    dir.makeFolder("L/kind");
    dir.makeFile("R/kind", "file");
    dir.makeFile("L/only.txt", "12345");
    dir.setTimes("L/only.txt", kTime);

    const auto report = compare();
    // A folder on both sides is identical whatever it holds, its children being items of their
    // own; a folder on one side facing a file on the other is differentContent.
    EXPECT_EQ(statuses(report), (std::map<std::string, DiffItemStatus>{
                                    {"both", DiffItemStatus::identical},
                                    {"both/inner", DiffItemStatus::onlyLeft},
                                    {"both/other.txt", DiffItemStatus::onlyRight},
                                    {"kind", DiffItemStatus::differentContent},
                                    {"only.txt", DiffItemStatus::onlyLeft},
                                }));
    std::vector<std::string> order;
    for (const auto& item : report.items) {
        order.push_back(item.relativePath());
    }
    // Pre-order with names in byte order: a folder comes before its children, and "kind" follows
    // "both/other.txt".
    EXPECT_EQ(order, (std::vector<std::string>{"both", "both/inner", "both/other.txt", "kind", "only.txt"}));

    const auto& only = report.items.back();
    EXPECT_EQ(only.leftURL(), dir / "L/only.txt");
    EXPECT_EQ(only.rightURL(), std::nullopt);
    EXPECT_EQ(only.leftSize(), 5);
    EXPECT_EQ(only.rightSize(), std::nullopt);
    ASSERT_TRUE(only.leftModified());
    EXPECT_DOUBLE_EQ(only.leftModified()->unixSeconds(), kTime);
    EXPECT_TRUE(report.items[3].isDirectory()); // the left side's kind
    // The right side's size is still reported, the four bytes of the file "file".
    EXPECT_EQ(report.items[3].rightSize(), 4);
}

TEST_F(DirectoryDiff, HashingComparesOnlyRegularFilesAndLinkTexts)
{
    // Pairs whose digest cannot be computed are judged by date, never called identical; FIFOs must not block.
    dir.makeFifo("L/fifo");
    dir.makeFifo("R/fifo");
    dir.makeSymlink("L/same-link", "target-a");
    dir.makeSymlink("R/same-link", "target-a");
    dir.makeSymlink("L/other-link", "target-a");
    dir.makeSymlink("R/other-link", "target-b");
    dir.makeSymlink("L/mixed", "abc");
    dir.makeFile("R/mixed", "abc");
    for (const auto* name : {"fifo", "same-link", "other-link", "mixed"}) {
        dir.setTimes(std::string("L/") + name, kTime);
        dir.setTimes(std::string("R/") + name, kTime);
    }
    // Equal link texts match; different texts, a link facing a file whose bytes equal its text,
    // and two FIFOs all come out differentContent.
    EXPECT_EQ(statuses(compare(true)), (std::map<std::string, DiffItemStatus>{
                                           {"fifo", DiffItemStatus::differentContent},
                                           {"mixed", DiffItemStatus::differentContent},
                                           {"other-link", DiffItemStatus::differentContent},
                                           {"same-link", DiffItemStatus::identical},
                                       }));
}

TEST_F(DirectoryDiff, HiddenItemsPackagesAndTheEntryLimit)
{
    dir.makeFile("L/.secret", "s");
    dir.makeFile("L/.cache/inside", "c");
    dir.makeFile("L/listed", "l");
    dir.makeFile("L/.hidden", "listed\n");
    dir.makeFile("L/Tool.app/Contents/Info.plist", "p");
    dir.makeFile("L/visible", "v");

    // Without hidden items, dot-names and all below them are left out, and so is "listed", named
    // in the left folder's .hidden file; Tool.app is one item whose contents are never entered.
    EXPECT_EQ(statuses(compare(false, false)), (std::map<std::string, DiffItemStatus>{
                                                   {"Tool.app", DiffItemStatus::onlyLeft},
                                                   {"visible", DiffItemStatus::onlyLeft},
                                               }));
    const auto all = statuses(compare(false, true));
    // With hidden items on: .cache, .cache/inside, .hidden, .secret, Tool.app, listed and visible,
    // seven in all.
    EXPECT_EQ(all.size(), 7u);
    EXPECT_TRUE(all.contains(".cache/inside"));
    EXPECT_FALSE(all.contains("Tool.app/Contents"));

    // Pre-order, names in byte order: ".cache", ".cache/inside", ".hidden" are the first three.
    dir.makeFile("R/listed", "l");
    // With a cap of three per side the left stops after those three, so "listed", now also on the
    // right, shows as onlyRight because its left twin lies beyond the cut.
    const auto cut = statuses(compare(false, true, 3));
    EXPECT_EQ(cut, (std::map<std::string, DiffItemStatus>{
                       {".cache", DiffItemStatus::onlyLeft},
                       {".cache/inside", DiffItemStatus::onlyLeft},
                       {".hidden", DiffItemStatus::onlyLeft},
                       {"listed", DiffItemStatus::onlyRight},
                   }));
    const auto cutReport = compare(false, true, 3);
    // The cap is recorded only on the side that hit it; the right, holding one entry, did not.
    EXPECT_TRUE(cutReport.leftGaps.reachedEntryCap);
    EXPECT_FALSE(cutReport.rightGaps.reachedEntryCap);
    EXPECT_FALSE(cutReport.isComplete());
    EXPECT_TRUE(compare(false, true).isComplete());
}

TEST_F(DirectoryDiff, CancelledBeforeStartGivesNoItems)
{
    dir.makeFile("L/a", "a");
    std::stop_source source;
    source.request_stop();
    // A token stopped before the call gives no items, and the report is marked incomplete.
    const auto report = diff::compare(left, right, false, false, 100, source.get_token());
    EXPECT_TRUE(report.items.empty());
    EXPECT_FALSE(report.isComplete());
}

TEST(DirectoryDiffHash, DigestsOfRegularFilesOnly)
{
    TestDir dir;
    dir.makeFile("abc", "abc");
    dir.makeFile("empty");
    dir.makeFifo("fifo");
    dir.makeSymlink("link", "abc");
    dir.makeFileOfSize("big", 600000);
    struct Case {
        std::string name;
        std::optional<std::string> expected;
    } cases[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"empty", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"fifo", std::nullopt},
        {"link", std::nullopt},
        {"missing", std::nullopt},
    };
    for (const auto& c : cases) {
        // Only regular files get a 64-character lowercase hex digest; a FIFO, a symlink to a
        // regular file and a missing path all give nullopt.
        EXPECT_EQ(diff::sha256Hex(dir / c.name), c.expected) << c.name;
    }
    // Spans several chunks.
    EXPECT_EQ(diff::sha256Hex(dir / "big")->size(), 64u);
}

TEST_F(DirectoryDiff, SyncModesFollowTheTable)
{
    // One item of each status; each mode runs on a fresh copy of the same layout.
    struct Case {
        DirectorySyncMode mode;
        // Content of each file afterwards on the left and right ("" = missing).
        std::map<std::string, std::pair<std::string, std::string>> expected;
        // Traced for leftToRight: onlyL is copied (1), newL and diff overwrite the right (2), and
        // newR, newer on the right, stays. mirrorLeftToRight also overwrites newR (3) and trashes
        // onlyR (1). twoWayNewest copies both one-sided items and carries each newer file to the
        // other side, leaving the diff pair as it is.
        std::int64_t copied;
        std::int64_t updated;
        std::int64_t trashed;
    } cases[] = {
        {DirectorySyncMode::leftToRight,
         {{"onlyL", {"L", "L"}}, {"onlyR", {"", "R"}}, {"newL", {"L2", "L2"}}, {"newR", {"L1", "R22"}},
          {"diff", {"Lx", "Lx"}}, {"same", {"S", "S"}}},
         1, 2, 0},
        {DirectorySyncMode::rightToLeft,
         {{"onlyL", {"L", ""}}, {"onlyR", {"R", "R"}}, {"newL", {"L2", "R1"}}, {"newR", {"R22", "R22"}},
          {"diff", {"Rx", "Rx"}}, {"same", {"S", "S"}}},
         1, 2, 0},
        {DirectorySyncMode::twoWayNewest,
         {{"onlyL", {"L", "L"}}, {"onlyR", {"R", "R"}}, {"newL", {"L2", "L2"}}, {"newR", {"R22", "R22"}},
          {"diff", {"Lx", "Rx"}}, {"same", {"S", "S"}}},
         2, 2, 0},
        {DirectorySyncMode::mirrorLeftToRight,
         {{"onlyL", {"L", "L"}}, {"onlyR", {"", ""}}, {"newL", {"L2", "L2"}}, {"newR", {"L1", "L1"}},
          {"diff", {"Lx", "Lx"}}, {"same", {"S", "S"}}},
         1, 3, 1},
    };
    int round = 0;
    for (const auto& c : cases) {
        // Each round gets its own L<n> and R<n> folders so no mode sees another's results.
        const std::string l = dir.makeFolder("L" + std::to_string(round));
        const std::string r = dir.makeFolder("R" + std::to_string(round));
        const auto put = [&](const std::string& side, const std::string& name, const std::string& content, double t) {
            const std::string relative = side + std::to_string(round) + "/" + name;
            dir.makeFile(relative, content);
            dir.setTimes(relative, t);
        };
        put("L", "onlyL", "L", kTime);
        put("R", "onlyR", "R", kTime);
        put("L", "newL", "L2", kTime + 100);
        put("R", "newL", "R1", kTime);
        put("L", "newR", "L1", kTime);
        put("R", "newR", "R22", kTime + 100);
        put("L", "diff", "Lx", kTime);
        // Equal sizes 0.5 s apart with other bytes: the hashed compare below makes this
        // differentContent.
        put("R", "diff", "Rx", kTime + 0.5);
        put("L", "same", "S", kTime);
        put("R", "same", "S", kTime);
        ++round;

        const auto report = diff::compare(l, r, false, true, 100);
        const auto result = diff::sync(report, c.mode);

        EXPECT_TRUE(result.errors.empty()) << rawValue(c.mode) << ": " << result.errors.front();
        EXPECT_EQ(result.copiedCount, c.copied) << rawValue(c.mode);
        EXPECT_EQ(result.updatedCount, c.updated) << rawValue(c.mode);
        EXPECT_EQ(result.trashedCount, c.trashed) << rawValue(c.mode);
        for (const auto& [name, contents] : c.expected) {
            // A missing file reads as "", matching the table's mark for absent; readFile takes a
            // path relative to the test directory, so the root's prefix is cut off.
            const auto read = [&](const std::string& root) { return exists(root + "/" + name) ? dir.readFile(root.substr(dir.path().size() + 1) + "/" + name) : std::string(); };
            EXPECT_EQ(read(l), contents.first) << rawValue(c.mode) << " left " << name;
            EXPECT_EQ(read(r), contents.second) << rawValue(c.mode) << " right " << name;
        }
    }
}

TEST_F(DirectoryDiff, SelectionFoldersAndTheMirrorTrash)
{
    dir.makeFile("L/same", "S");
    dir.makeFile("R/same", "S");
    dir.makeFile("L/new/deep/file.txt", "f");
    dir.makeFile("R/gone/a", "a");
    dir.makeFile("R/gone/b", "b");
    dir.makeFile("L/Tool.app/Contents/Info.plist", "p");
    // Hashed compare: "same" is identical, new and its children onlyLeft, gone and its children
    // onlyRight, Tool.app onlyLeft as one item.
    auto report = compare(true);

    // A selection naming an identical item still leaves it alone; an empty selection does nothing.
    EXPECT_EQ(diff::sync(report, DirectorySyncMode::leftToRight, std::set<std::string>{"same"}),
              (DirectorySyncResult{0, 0, 0, {}}));
    EXPECT_EQ(diff::sync(report, DirectorySyncMode::leftToRight, std::set<std::string>{}),
              (DirectorySyncResult{0, 0, 0, {}}));

    const auto result = diff::sync(report, DirectorySyncMode::mirrorLeftToRight);
    EXPECT_TRUE(result.errors.empty());
    // new, new/deep, new/deep/file.txt and the package as an empty folder.
    EXPECT_EQ(result.copiedCount, 4);
    // Only "gone" is counted as trashed; its two files go with it and are not counted again.
    EXPECT_EQ(result.trashedCount, 1);
    EXPECT_EQ(dir.readFile("R/new/deep/file.txt"), "f");
    EXPECT_TRUE(exists(dir / "R/Tool.app"));
    EXPECT_FALSE(exists(dir / "R/Tool.app/Contents"));
    EXPECT_FALSE(exists(dir / "R/gone"));
    // The Trash lives under the fixture's data home, where the trashed folder keeps its name.
    EXPECT_EQ(fileops_test::namesIn(dir / "data/Trash/files"), (std::vector<std::string>{"gone"}));
}

TEST_F(DirectoryDiff, OverwriteReplacesFolderByFileAndKeepsNoTemporaries)
{
    dir.makeFile("L/item", "file");
    dir.makeFile("R/item/child", "c");
    const auto report = compare();
    // The right folder "item" is replaced whole by the left file, counted as one update.
    const auto result = diff::sync(report, DirectorySyncMode::leftToRight);
    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(result.updatedCount, 1);
    EXPECT_EQ(dir.readFile("R/item"), "file");
    // No temporary names are left in the right root once the replacement is in place.
    EXPECT_TRUE(fileops_test::temporaryItemsIn(right).empty());
}

TEST_F(DirectoryDiff, SyncNeverWritesOrTrashesThroughALinkedFolder)
{
    const std::string outside = dir.makeFolder("outside");
    dir.makeFile("outside/victim", "keep");
    dir.makeFile("L/sub/file.txt", "new");
    // R/sub links to a folder outside the right root, so copying sub/file.txt would write into it.
    dir.makeSymlink("R/sub", outside);

    const auto report = compare();
    const auto copied = diff::sync(report, DirectorySyncMode::leftToRight);
    EXPECT_EQ(copied.copiedCount, 0);
    ASSERT_EQ(copied.errors.size(), 1u);
    // The refusal is the single error, and it begins with the item's file name.
    EXPECT_EQ(copied.errors[0].rfind("file.txt: ", 0), 0u) << copied.errors[0];
    // The outside folder still holds only the victim.
    EXPECT_EQ(fileops_test::namesIn(outside), (std::vector<std::string>{"victim"}));

    // A report that names a path below the link, as a stale or edited one could, with the victim's real
    // size and time so that only the link stands in the way.
    struct stat victim{};
    ASSERT_EQ(::stat((dir / "outside/victim").c_str(), &victim), 0);
    const auto victimTime = vexo::Date::fromTimespec(victim.st_mtim.tv_sec, victim.st_mtim.tv_nsec);
    const DirectoryDiffReport crafted{
        .leftRoot = left,
        .rightRoot = right,
        .items = {DirectoryDiffItem("sub/victim", false, std::nullopt, dir / "R/sub/victim", std::nullopt, 4,
                                    std::nullopt, victimTime, DiffItemStatus::onlyRight),
                  DirectoryDiffItem("../outside/victim", false, std::nullopt, dir / "outside/victim", std::nullopt, 4,
                                    std::nullopt, victimTime, DiffItemStatus::onlyRight)},
        .durationSeconds = 0,
        .comparedByHash = false,
    };
    // Both items are onlyRight, which a mirror would trash; one reaches the victim through the
    // link, the other climbs out of the root with "..".
    const auto trashed = diff::sync(crafted, DirectorySyncMode::mirrorLeftToRight);
    EXPECT_EQ(trashed.trashedCount, 0);
    // Each item yields its own error and nothing is trashed; the first error begins with its
    // relative path "sub/victim".
    ASSERT_EQ(trashed.errors.size(), 2u);
    EXPECT_EQ(trashed.errors[0].rfind("sub/victim: ", 0), 0u) << trashed.errors[0];
    EXPECT_EQ(dir.readFile("outside/victim"), "keep");
}

// What the comparison could not see must never read as absent: a mirror run on such a report would put
// the other side's files in the Trash.
TEST_F(DirectoryDiff, MirrorTrashesNothingOnTheWordOfAnIncompleteScan)
{
    dir.makeFile("R/a.txt", "a");
    dir.makeFile("R/sub/b.txt", "b");

    struct Case {
        const char* name;
        std::string leftRoot;
        std::string rootError;
    } cases[] = {
        {"missing left root", dir / "no-such-folder", "No such file or directory"},
        {"left root is a file", dir.makeFile("plain.txt", "x"), "Not a directory"},
    };
    for (const auto& c : cases) {
        const auto report = diff::compare(c.leftRoot, right, false, false, 100);
        EXPECT_EQ(report.leftGaps.rootError, c.rootError) << c.name;
        // a.txt, sub and sub/b.txt all look onlyRight, three items.
        EXPECT_EQ(report.onlyRightCount(), 3) << c.name;
        const auto result = diff::sync(report, DirectorySyncMode::mirrorLeftToRight);
        ASSERT_EQ(result.errors.size(), 1u) << c.name;
        // A root error on the source side stops the sync before any item, with one message naming
        // the root and its error text, so the three items stay.
        EXPECT_EQ(result.errors[0], "Cannot synchronise: " + c.leftRoot + " could not be read (" + c.rootError + ").");
        EXPECT_EQ(result.trashedCount, 0) << c.name;
        EXPECT_EQ(dir.readFile("R/sub/b.txt"), "b") << c.name;
    }

    // A side cut at the entry cap: what lies beyond the cut shows as one-sided, and is left alone.
    for (const char* name : {"1", "2", "3", "4", "5", "6"}) {
        dir.makeFile(std::string("L/") + name, name);
        dir.makeFile(std::string("R/") + name, name);
    }
    dir.makeFile("L/0", "0");
    // In byte order the left reads 0, 1, 2 and the right 1, 2, 3, so "3" looks onlyRight only
    // because its left copy lies beyond the cut.
    const auto cut = compare(false, false, 3);
    EXPECT_TRUE(cut.leftGaps.reachedEntryCap);
    EXPECT_GT(cut.onlyRightCount(), 0);
    const auto result = diff::sync(cut, DirectorySyncMode::mirrorLeftToRight);
    // The mirror trashes nothing and reports errors instead.
    EXPECT_EQ(result.trashedCount, 0);
    EXPECT_FALSE(result.errors.empty());
    for (const char* name : {"3", "4", "5", "6", "a.txt", "sub/b.txt"}) {
        EXPECT_TRUE(dir.exists(std::string("R/") + name)) << name;
    }
}

// The folders change between the comparison and the sync: what was edited or created since is never
// overwritten or trashed; what is as the comparison saw it syncs as before.
TEST_F(DirectoryDiff, SyncSkipsWhatChangedSinceTheComparison)
{
    // English is set so the error texts below match; later steps switch to Turkish and back.
    VexoLanguages::setCurrent(VexoLanguage::en);
    const auto put = [&](const std::string& relative, const std::string& content, double time) {
        dir.makeFile(relative, content);
        dir.setTimes(relative, time);
    };
    put("L/untouched.txt", "new left", kTime + 100);
    put("R/untouched.txt", "old right", kTime);
    put("L/edited-dest.txt", "new left", kTime + 100);
    put("R/edited-dest.txt", "old right", kTime);
    put("L/touched-dest.txt", "new left", kTime + 100);
    put("R/touched-dest.txt", "old", kTime);
    put("L/edited-source.txt", "new left", kTime + 100);
    put("R/edited-source.txt", "old right", kTime);
    put("L/removed-source.txt", "new left", kTime + 100);
    put("L/appeared-dest.txt", "only left", kTime);
    put("L/folder/inside.txt", "inside", kTime);
    put("L/grown/first.txt", "first", kTime);
    put("R/extra.txt", "extra", kTime);
    put("R/extra-edited.txt", "extra", kTime);
    dir.makeFolder("R/gone");
    put("R/gone/a.txt", "a", kTime);
    // The report is taken here; every change below comes after it.
    const auto report = compare();

    put("R/edited-dest.txt", "user's edit", kTime + 200);
    put("R/touched-dest.txt", "old", kTime + 1); // same size, another time
    put("L/edited-source.txt", "newer left still", kTime + 300);
    ::unlink((dir / "L/removed-source.txt").c_str());
    put("R/appeared-dest.txt", "made since", kTime);
    put("R/extra-edited.txt", "extra, edited", kTime + 50);
    put("L/grown/second.txt", "second", kTime); // a new folder's time changed: making it overwrites nothing

    const auto result = diff::sync(report, DirectorySyncMode::mirrorLeftToRight);
    // Each changed item is skipped with its own error, listed in the report's path order rather
    // than the order the changes were made.
    EXPECT_EQ(result.errors, (std::vector<std::string>{"appeared-dest.txt: changed since the comparison",
                                                       "edited-dest.txt: changed since the comparison",
                                                       "edited-source.txt: changed since the comparison",
                                                       "extra-edited.txt: changed since the comparison",
                                                       "removed-source.txt: changed since the comparison",
                                                       "touched-dest.txt: changed since the comparison"}));
    // untouched.txt updated; folder, folder/inside.txt, grown and grown/first.txt copied (second.txt was
    // not compared); extra.txt and gone (with gone/a.txt, which then needs nothing more) trashed.
    EXPECT_EQ(result.updatedCount, 1);
    EXPECT_EQ(result.copiedCount, 4);
    EXPECT_EQ(result.trashedCount, 2);
    const std::pair<const char*, const char*> afterwards[] = {
        {"R/untouched.txt", "new left"},          {"R/edited-dest.txt", "user's edit"},
        {"R/touched-dest.txt", "old"},            {"R/edited-source.txt", "old right"},
        {"L/edited-source.txt", "newer left still"}, {"R/appeared-dest.txt", "made since"},
        {"R/extra-edited.txt", "extra, edited"},  {"R/folder/inside.txt", "inside"},
        {"R/grown/first.txt", "first"},
    };
    for (const auto& [path, content] : afterwards) {
        EXPECT_EQ(dir.readFile(path), content) << path;
    }
    // The source file is gone, so nothing is copied in its place.
    EXPECT_FALSE(dir.exists("R/removed-source.txt"));
    EXPECT_FALSE(dir.exists("R/extra.txt"));
    EXPECT_FALSE(dir.exists("R/gone"));
    // second.txt appeared after the comparison, so it is not in the report and is not copied.
    EXPECT_FALSE(dir.exists("R/grown/second.txt"));

    // The same report again: the item it updated has changed since, by the sync itself.
    VexoLanguages::setCurrent(VexoLanguage::tr);
    // Only untouched.txt is selected; its error text is now Turkish because the current language
    // changed.
    const auto turkish = diff::sync(report, DirectorySyncMode::leftToRight, std::set<std::string>{"untouched.txt"});
    EXPECT_EQ(turkish.errors, (std::vector<std::string>{"untouched.txt: karşılaştırmadan sonra değişti"}));
    EXPECT_EQ(turkish.updatedCount, 0);
    // English is restored for tests that follow.
    VexoLanguages::setCurrent(VexoLanguage::en);
}

TEST_F(DirectoryDiff, AnUnreadableFolderIsAGapAndIsLeftAlone)
{
    // Read by an unprivileged user: the left "private" folder cannot be listed, so its right twin's
    // contents look one-sided; the right-only "extra.txt" outside the gap is still mirrored away.
    dir.makeFile("L/private/kept.txt", "k");
    dir.makeFile("R/private/kept.txt", "k");
    dir.makeFile("R/private/only-right.txt", "r");
    dir.makeFile("R/extra.txt", "e");
    const std::string nobodyData = dir.makeFolder("nobody-data");
    // Everything the child must read, write or trash is handed to nobody, while L/private keeps
    // its owner at mode 0700 so nobody cannot list it.
    for (const char* path : {"R", "R/private", "R/private/kept.txt", "R/private/only-right.txt", "R/extra.txt", "nobody-data"}) {
        ::chown((dir / path).c_str(), fileops_test::kNobody, fileops_test::kNobody);
    }
    ::chmod((dir / "L/private").c_str(), 0700);
    // The test expects status 0 on success and treats 100 as unable to drop privileges.
    const int status = fileops_test::runAsNobody(dir.path(), [&] {
        ::setenv("XDG_DATA_HOME", nobodyData.c_str(), 1);
        const auto report = compare();
        if (report.isComplete() || report.leftGaps.unreadableFolders != std::vector<std::string>{"private"}
            || report.unreadablePaths() != std::vector<std::string>{left + "/private"}) {
            return false;
        }
        const auto result = diff::sync(report, DirectorySyncMode::mirrorLeftToRight);
        // extra.txt is trashed; the two files under private that only look right-sided each give
        // an error instead.
        return result.trashedCount == 1 && result.errors.size() == 2;
    });
    if (status == 100) {
        GTEST_SKIP() << "cannot drop privileges";
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(dir.exists("R/private/kept.txt"));
    EXPECT_TRUE(dir.exists("R/private/only-right.txt"));
    EXPECT_FALSE(dir.exists("R/extra.txt"));
}

// A descriptor per level would run out at the usual limit of 1024 open files long before the bottom.
TEST_F(DirectoryDiff, DeepTreesAreReadWholeWithFewDescriptors)
{
    // 1500 levels is more than the 1024 descriptors allowed below.
    constexpr int kLevels = 1500;
    {
        // Built with openat one level at a time, closing each parent, so at most two descriptors
        // are open at once.
        int fd = ::open(left.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < kLevels && fd >= 0; ++level) {
            ::mkdirat(fd, "d", 0755);
            const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
        }
        ASSERT_GE(fd, 0);
        const int file = ::openat(fd, "bottom.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_EQ(::write(file, "deep", 4), 4);
        ::close(file);
        ::close(fd);
    }
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &previous), 0);
    rlimit lowered = previous;
    // Lowered to at most 1024 and never raised; setrlimit restores the old limit after the loop.
    lowered.rlim_cur = std::min<rlim_t>(previous.rlim_cur, 1024);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    for (bool byHash : {false, true}) {
        const auto report = diff::compare(left, left, false, byHash, diff::kDefaultMaxEntriesPerSide);
        EXPECT_TRUE(report.isComplete()) << byHash;
        // 1500 folders plus bottom.txt give 1501 items, all identical since a folder is compared
        // with itself.
        EXPECT_EQ(report.items.size(), static_cast<std::size_t>(kLevels + 1)) << byHash;
        EXPECT_EQ(report.identicalCount(), kLevels + 1) << byHash;
    }
    ::setrlimit(RLIMIT_NOFILE, &previous);
}

} // namespace

// A mirror sync killed while it copies or puts a copy in place leaves no partial file in the user's
// folder: the old file stays whole beside nothing, and the next sync finishes the work.
TEST_F(DirectoryDiff, AKilledSyncLeavesNoPartialCopy)
{
    // Just over 3 MiB so the copy runs through several chunks and a second chunk passage exists.
    const std::string newContent(3 * 1048576 + 17, 'n');
    const struct {
        const char* point;
        int passage;
    } killPoints[] = {{"StreamingCopy.chunk", 1}, {"StreamingCopy.chunk", 2}, {"StreamingCopy.place", 1},
                      {"StreamingCopy.place", 2}};
    for (const auto& kill : killPoints) {
        SCOPED_TRACE(std::string(kill.point) + " " + std::to_string(kill.passage));
        // A fresh TestDir for each kill, since the killed child leaves its work half done.
        const TestDir sides;
        const std::string l = sides.makeFolder("L");
        const std::string r = sides.makeFolder("R");
        sides.makeFile("L/big.bin", newContent);
        sides.makeFile("L/new.txt", "new");
        sides.makeFile("R/big.bin", "old");
        // The right file is older and smaller, so the mirror overwrites it with the left one.
        sides.setTimes("R/big.bin", kTime);
        sides.makeFile("R/gone.txt", "gone");
        const auto report = diff::compare(l, r, false, false, 100);
        // The child must die by SIGKILL at the point; an operation that ended before reaching it
        // fails here.
        ASSERT_EQ(crash_test::runKilledAt(kill.point, kill.passage,
                                          [&] { diff::sync(report, DirectorySyncMode::mirrorLeftToRight); }),
                  crash_test::ChildEnd::killed);
        EXPECT_EQ(fileops_test::temporaryItemsIn(r), std::vector<std::string>{});
        const std::string big = sides.readFile("R/big.bin");
        // The destination holds the whole old file or the whole new one, never a part.
        EXPECT_TRUE(big == "old" || big == newContent) << big.size();

        // A fresh compare and mirror then finishes: gone.txt is trashed and big.bin and new.txt
        // are in place.
        const auto again = diff::sync(diff::compare(l, r, false, false, 100), DirectorySyncMode::mirrorLeftToRight);
        EXPECT_TRUE(again.errors.empty()) << again.errors.front();
        EXPECT_EQ(fileops_test::namesIn(r), (std::vector<std::string>{"big.bin", "new.txt"}));
        EXPECT_EQ(sides.readFile("R/big.bin"), newContent);
        EXPECT_EQ(sides.readFile("R/new.txt"), "new");
    }
}
