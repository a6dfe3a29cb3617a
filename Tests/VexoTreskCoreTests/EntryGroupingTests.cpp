/*
 * Tests groupEntries, categoryKey and matchesQuickType over FileEntry rows built from short Row
 * descriptions. For each grouping mode it checks the bucket every row lands in, the fixed or
 * first-seen order of the buckets, their titles in the requested language, and that rows keep
 * input order inside a bucket. The date tests pin the process's default ICU time zone through
 * DefaultTimeZone, so day boundaries follow local midnights. They also pass a fixed now, so
 * results don't depend on the clock.
 */
#include "VexoTreskCore/Engine/ExplorerSupportEngine.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include "VexoKit/Platform/Date.h"

namespace {

using ExplorerSupportEngine::groupEntries;
using ExplorerSupportEngine::matchesQuickType;

// Holds only the fields the grouping modes read; entry fills the rest of FileEntry with fixed
// values.
struct Row {
    std::string name;
    std::string extension = "";
    bool folder = false;
    bool package = false;
    std::int64_t size = 0;
    // A folder's size as measured by a scan. When it is unset, a folder has only its sizeBytes.
    std::optional<std::int64_t> measured = std::nullopt;
    std::optional<double> modifiedUnix = std::nullopt;
    GitFileStatus git = GitFileStatus::clean;
};

// Builds a row whose path is under /data/. A modification time, when given, is converted from Unix
// seconds.
FileEntry entry(const Row& row)
{
    return FileEntry(FileEntry::Members{
        .id = std::nullopt,
        .url = "/data/" + row.name,
        .name = row.name,
        .fileExtension = row.extension,
        .isDirectory = row.folder,
        .isPackage = row.package,
        .isSymlink = false,
        .symlinkTarget = std::nullopt,
        .isHidden = false,
        .sizeBytes = row.size,
        .calculatedFolderBytes = row.measured,
        .modifiedAt = row.modifiedUnix ? std::optional<vexo::Date>(vexo::Date::fromUnixSeconds(*row.modifiedUnix))
                                       : std::nullopt,
        .createdAt = std::nullopt,
        .kindDescription = "Document",
        .posixPermissions = 0644,
        .finderTags = {},
        .hasQuarantine = false,
        .gitStatus = row.git,
        .isVirtualArchiveEntry = false,
        .archiveURL = std::nullopt,
        .archiveInnerPath = std::nullopt,
        .contentMatchSnippet = std::nullopt,
    });
}

// The bucket id of each row, in input order, from a grouping of those rows.
std::string bucketOf(const std::vector<FileEntryGroup>& groups, const std::string& name)
{
    for (const FileEntryGroup& group : groups) {
        for (const FileEntry& row : group.entries) {
            if (row.name() == name) {
                return group.id;
            }
        }
    }
    return "<none>";
}

// Pins the process's default time zone for one test.
class DefaultTimeZone {
public:
    // createDefault hands back an owned copy of the current default zone, which is kept to restore
    // later.
    explicit DefaultTimeZone(const char* id)
        : previous_(icu::TimeZone::createDefault())
    {
        // adoptDefault takes ownership of the new zone, so nothing here deletes it.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(id));
    }
    // Hands ownership of the saved zone back to ICU on scope exit.
    ~DefaultTimeZone() { icu::TimeZone::adoptDefault(previous_); }
    // Copying is removed because two copies would each adopt the same saved pointer.
    DefaultTimeZone(const DefaultTimeZone&) = delete;
    DefaultTimeZone& operator=(const DefaultTimeZone&) = delete;

private:
    icu::TimeZone* previous_;
};

// A fixed now, shared by the tests that don't depend on the time zone.
const vexo::Date kNow = vexo::Date::fromUnixSeconds(1'700'000'000);

TEST(EntryGrouping, NoRows)
{
    // Mode none yields a single "all" group with an empty title even with no rows; every other
    // mode yields no groups at all.
    const auto none = groupEntries({}, ExplorerGroupBy::none, VexoLanguage::en, kNow);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].id, "all");
    EXPECT_EQ(none[0].title, "");
    EXPECT_TRUE(none[0].entries.empty());
    for (ExplorerGroupBy mode : {ExplorerGroupBy::kindCategory, ExplorerGroupBy::modifiedDate,
                                 ExplorerGroupBy::sizeBucket, ExplorerGroupBy::gitStatus}) {
        EXPECT_TRUE(groupEntries({}, mode, VexoLanguage::en, kNow).empty()) << rawValue(mode);
    }
}

TEST(EntryGrouping, NoneKeepsEveryRowInOrder)
{
    const std::vector<FileEntry> rows{entry({.name = "b"}), entry({.name = "a", .folder = true})};
    const auto groups = groupEntries(rows, ExplorerGroupBy::none, VexoLanguage::tr, kNow);
    ASSERT_EQ(groups.size(), 1u);
    // The rows come back exactly as given, with the folder not moved ahead.
    EXPECT_EQ(groups[0].entries, rows);
}

TEST(EntryGrouping, SizeBuckets)
{
    struct Case {
        Row row;
        const char* bucket;
    } cases[] = {
        {{.name = "s999999", .size = 999'999}, "small"},
        {{.name = "m1000000", .size = 1'000'000}, "medium"},
        {{.name = "m9999999", .size = 9'999'999}, "medium"},
        {{.name = "l10000000", .size = 10'000'000}, "large"},
        {{.name = "l99999999", .size = 99'999'999}, "large"},
        {{.name = "g100000000", .size = 100'000'000}, "gigantic"},
        {{.name = "zero", .size = 0}, "empty"},
        {{.name = "negative", .size = -5}, "empty"},
        {{.name = "one", .size = 1}, "small"},
        {{.name = "dirZero", .folder = true, .size = 4096, .measured = 0}, "empty"},
        {{.name = "dirUnmeasured", .folder = true, .size = 4096}, "folders"},
        {{.name = "dirMedium", .folder = true, .measured = 5'000'000}, "medium"},
    };
    // Thresholds are decimal: under 1,000,000 is small, up to 9,999,999 is medium, up to
    // 99,999,999 is large, from 100,000,000 is gigantic, and zero or negative is empty. A folder
    // uses its measured size when it has one, so dirZero is empty despite its 4,096 bytes. An
    // unmeasured folder goes to folders whatever its size.
    std::vector<FileEntry> rows;
    for (const Case& c : cases) {
        rows.push_back(entry(c.row));
    }
    const auto groups = groupEntries(rows, ExplorerGroupBy::sizeBucket, VexoLanguage::en, kNow);
    for (const Case& c : cases) {
        EXPECT_EQ(bucketOf(groups, c.row.name), c.bucket) << c.row.name;
    }
    std::vector<std::string> order;
    for (const auto& group : groups) {
        order.push_back(group.id + "|" + group.title);
    }
    // Buckets come in a fixed order, folders first and then from largest to smallest, not in order
    // of first appearance.
    EXPECT_EQ(order, (std::vector<std::string>{"folders|Folders", "gigantic|Huge (> 100 MB)",
                                               "large|Large (10 \u2013 100 MB)", "medium|Medium (1 \u2013 10 MB)",
                                               "small|Small (< 1 MB)", "empty|Empty (0 B)"}));
    // Rows keep their input order inside a group.
    const auto& medium = groups[3].entries;
    // groups[3] is medium only because all six buckets are present here. Its rows are m1000000,
    // m9999999 and dirMedium, in input order.
    ASSERT_EQ(medium.size(), 3u);
    EXPECT_EQ(medium[0].name(), "m1000000");
    EXPECT_EQ(medium[2].name(), "dirMedium");
}

TEST(EntryGrouping, KindCategories)
{
    struct Case {
        Row row;
        const char* bucket;
    } cases[] = {
        {{.name = "a.PNG", .extension = "PNG"}, "images"},
        {{.name = "a.png", .extension = "png"}, "images"},
        {{.name = "Tool.APP", .extension = "APP"}, "other"},
        {{.name = "Tool.app", .extension = "app", .folder = true}, "apps"},
        {{.name = "Setup.dmg", .extension = "dmg"}, "apps"},
        {{.name = "Bundle", .folder = true, .package = true}, "apps"},
        {{.name = "Folder", .folder = true}, "folders"},
        {{.name = "Makefile"}, "other"},
        {{.name = "notes.md", .extension = "md"}, "documents"},
        {{.name = "Dockerfile.dockerfile", .extension = "dockerfile"}, "code"},
        {{.name = "song.FLAC", .extension = "FLAC"}, "media"},
        {{.name = "disk.iso", .extension = "iso"}, "archives"},
        {{.name = "x.unknown", .extension = "unknown"}, "other"},
    };
    // Extensions compare without case, as with PNG and png. The app extension counts as an
    // application only on a folder, while dmg counts on a plain file. A package with no extension
    // is also apps, and a name with no extension falls to other.
    std::vector<FileEntry> rows;
    for (const Case& c : cases) {
        rows.push_back(entry(c.row));
        EXPECT_EQ(ExplorerSupportEngine::categoryKey(rows.back()), c.bucket) << c.row.name;
    }
    const auto groups = groupEntries(rows, ExplorerGroupBy::kindCategory, VexoLanguage::en, kNow);
    std::vector<std::string> order;
    for (const auto& group : groups) {
        order.push_back(group.id);
        // The first row of each group maps back to that group, so categoryKey and the grouping
        // agree.
        EXPECT_EQ(bucketOf(groups, group.entries.front().name()), group.id);
    }
    // Categories come in a fixed order.
    EXPECT_EQ(order, (std::vector<std::string>{"folders", "images", "documents", "code", "media", "archives", "apps",
                                               "other"}));
    EXPECT_EQ(groups[1].title, "Images & Design");
}

TEST(EntryGrouping, TitlesFollowTheLanguageArgument)
{
    // One zero-size txt row with no date, so each mode puts it into one bucket: documents, empty,
    // older and clean.
    const std::vector<FileEntry> rows{entry({.name = "x.txt", .extension = "txt", .size = 0})};
    EXPECT_EQ(groupEntries(rows, ExplorerGroupBy::kindCategory, VexoLanguage::tr, kNow)[0].title, "Belgeler & PDF");
    EXPECT_EQ(groupEntries(rows, ExplorerGroupBy::sizeBucket, VexoLanguage::tr, kNow)[0].title, "Boş (0 B)");
    EXPECT_EQ(groupEntries(rows, ExplorerGroupBy::modifiedDate, VexoLanguage::tr, kNow)[0].title, "Daha Eski");
    EXPECT_EQ(groupEntries(rows, ExplorerGroupBy::gitStatus, VexoLanguage::tr, kNow)[0].title, "Temiz / İşlenmiş");
    EXPECT_EQ(groupEntries(rows, ExplorerGroupBy::gitStatus, VexoLanguage::en, kNow)[0].title, "Clean / Committed");
}

TEST(EntryGrouping, GitGroupsInOrderOfFirstAppearance)
{
    const std::vector<FileEntry> rows{
        entry({.name = "a", .git = GitFileStatus::modified}),
        entry({.name = "b", .git = GitFileStatus::untracked}),
        entry({.name = "c", .git = GitFileStatus::modified}),
        entry({.name = "d", .git = GitFileStatus::conflicted}),
    };
    // Git groups follow first appearance rather than a fixed order, and a later row with the same
    // status joins the existing group.
    const auto groups = groupEntries(rows, ExplorerGroupBy::gitStatus, VexoLanguage::en, kNow);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].id, "M");
    EXPECT_EQ(groups[0].title, "Modified (M)");
    ASSERT_EQ(groups[0].entries.size(), 2u);
    EXPECT_EQ(groups[0].entries[1].name(), "c");
    EXPECT_EQ(groups[1].id, "?");
    EXPECT_EQ(groups[1].title, "Untracked (?)");
    EXPECT_EQ(groups[2].id, "U");
    EXPECT_EQ(groups[2].title, "Conflicted (U)");
}

TEST(EntryGrouping, DateBucketsInUTC)
{
    DefaultTimeZone zone("Etc/UTC");
    // 2023-11-14 22:13:20 UTC; today starts at 2023-11-14 00:00 UTC.
    const double startOfToday = 1'699'920'000;
    constexpr double day = 86'400;
    struct Case {
        const char* name;
        std::optional<double> modified;
        const char* bucket;
    } cases[] = {
        {"startOfToday", startOfToday, "today"},
        {"secondBefore", startOfToday - 1, "yesterday"},
        {"future", startOfToday + 10 * day, "today"},
        {"noDate", std::nullopt, "older"},
        {"sixDaysBefore", startOfToday - 6 * day, "week"},
        {"sevenDaysBefore", startOfToday - 7 * day, "week"},
        {"eightDaysBefore", startOfToday - 8 * day, "month"},
        {"thirtyDaysBefore", startOfToday - 30 * day, "month"},
        {"thirtyOneDaysBefore", startOfToday - 30 * day - 1, "older"},
    };
    // From the start of today onward is today, future times included, and the day before is
    // yesterday. Back to 7 days before today's start is week, and back to 30 days is month.
    // Anything earlier, or with no date, is older. sixDaysBefore is made a folder to show that
    // folders are bucketed by date as well.
    std::vector<FileEntry> rows;
    for (const Case& c : cases) {
        rows.push_back(entry({.name = c.name, .folder = std::string(c.name) == "sixDaysBefore", .modifiedUnix = c.modified}));
    }
    const auto groups = groupEntries(rows, ExplorerGroupBy::modifiedDate, VexoLanguage::en, kNow);
    for (const Case& c : cases) {
        EXPECT_EQ(bucketOf(groups, c.name), c.bucket) << c.name;
    }
    std::vector<std::string> titles;
    for (const auto& group : groups) {
        titles.push_back(group.title);
    }
    // Titles come in a fixed order, from newest to oldest.
    EXPECT_EQ(titles, (std::vector<std::string>{"Today", "Yesterday", "Earlier This Week", "Earlier This Month",
                                                "Earlier"}));
}

TEST(EntryGrouping, DateBoundariesStayOnLocalMidnightsAcrossDaylightSaving)
{
    // The zone stays set through groupEntries, which reads the process default when it finds local
    // midnights.
    DefaultTimeZone zone("America/New_York");
    // Clocks went forward on 2026-03-08 at 02:00. Now: 2026-03-09 12:00 EDT (16:00Z).
    const vexo::Date now = vexo::Date::fromUnixSeconds(1'773'072'000);
    struct Case {
        const char* name;
        double modifiedUnix;
        const char* bucket;
    } cases[] = {
        {"todayMidnightEDT", 1'773'028'800, "today"},             // 2026-03-09 00:00 EDT = 04:00Z
        {"justBeforeToday", 1'773'028'799, "yesterday"},          // 23:59:59 on the 23-hour day
        {"yesterdayMidnightEST", 1'772'946'000, "yesterday"},     // 2026-03-08 00:00 EST = 05:00Z
        {"lateOnTheSeventh", 1'772'944'200, "week"},              // 2026-03-07 23:30 EST: 24 h back would say yesterday
        {"weekBoundary", 1'772'427'600, "week"},                  // 2026-03-02 00:00 EST
        {"beforeWeekBoundary", 1'772'425'800, "month"},           // 2026-03-01 23:30 EST: 7 × 24 h would say week
        {"monthBoundary", 1'770'440'400, "month"},                // 2026-02-07 00:00 EST
        {"beforeMonthBoundary", 1'770'440'399, "older"},
    };
    std::vector<FileEntry> rows;
    for (const Case& c : cases) {
        rows.push_back(entry({.name = c.name, .modifiedUnix = c.modifiedUnix}));
    }
    // Each cut-off counts calendar days back from local midnight, so the 23-hour day moves the UTC
    // instants of the earlier boundaries by an hour.
    const auto groups = groupEntries(rows, ExplorerGroupBy::modifiedDate, VexoLanguage::en, now);
    for (const Case& c : cases) {
        EXPECT_EQ(bucketOf(groups, c.name), c.bucket) << c.name;
    }
}

TEST(EntryGrouping, QuickTypeFilters)
{
    // A package folder with an app extension still counts as a folder for the folders filter.
    const FileEntry packageFolder = entry({.name = "Tool.app", .extension = "app", .folder = true, .package = true});
    // A folder with an image-like name but an empty extension matches folders only, never images.
    const FileEntry folder = entry({.name = "Photos.png", .folder = true});
    const FileEntry image = entry({.name = "a.JPG", .extension = "JPG"});
    const FileEntry archive = entry({.name = "a.tgz", .extension = "tgz"});
    struct Case {
        const FileEntry* row;
        QuickTypeFilter filter;
        bool matches;
    } cases[] = {
        {&packageFolder, QuickTypeFilter::folders, true},
        {&folder, QuickTypeFilter::folders, true},
        {&image, QuickTypeFilter::folders, false},
        {&folder, QuickTypeFilter::images, false},
        {&image, QuickTypeFilter::images, true},
        {&image, QuickTypeFilter::all, true},
        {&archive, QuickTypeFilter::archives, true},
        {&archive, QuickTypeFilter::media, false},
        {&packageFolder, QuickTypeFilter::all, true},
    };
    for (const Case& c : cases) {
        // The all filter matches every row.
        EXPECT_EQ(matchesQuickType(*c.row, c.filter), c.matches) << c.row->name() << " " << rawValue(c.filter);
    }
}

} // namespace
