/*
 * Checks FastDirectoryEngine::filterAndSort and parseSizeToken on rows built in memory, with no
 * file system involved. row turns a short RowSpec into a full FileEntry with fixed defaults, and
 * sampleRows gives one mixed folder for the query tables to filter. The tables cover prefixed
 * tokens, size comparisons, slash-delimited expressions and plain words, and then the order for
 * each sort field, direction and folders-first setting, including ties and absent values. Two
 * large tests compare the engine's large-input sort paths with a std::stable_sort built from the
 * plain rule.
 */
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VexoTreskCore/Engine/StandardCollation.h"

namespace {

using FastDirectoryEngine::filterAndSort;
using FastDirectoryEngine::parseSizeToken;

// Holds only the fields the tests vary. row gives every other FileEntry member a fixed value.
struct RowSpec {
    std::string name;
    bool folder = false;
    std::int64_t size = 0;
    std::optional<std::int64_t> measured = std::nullopt;
    std::string kind = "Document";
    std::vector<std::string> tags = {};
    GitFileStatus git = GitFileStatus::clean;
    std::optional<double> modified = std::nullopt;
    std::string extension = "\x01"; // derived from the name unless given
    std::string url = {};          // "/data/<name>" unless given
};

FileEntry row(const RowSpec& spec)
{
    std::string extension = spec.extension;
    // The \x01 marker means no extension was given, which lets a test pass an empty extension
    // explicitly.
    if (extension == "\x01") {
        const auto dot = spec.name.rfind('.');
        // Folders, names without a dot, and names whose only dot is the first character get no
        // extension. Otherwise the text after the last dot is kept as written: photo.PNG would
        // give PNG, which is why that sample passes png.
        extension = (spec.folder || dot == std::string::npos || dot == 0) ? "" : spec.name.substr(dot + 1);
    }
    return FileEntry(FileEntry::Members{
        .id = std::nullopt,
        .url = spec.url.empty() ? "/data/" + spec.name : spec.url,
        .name = spec.name,
        .fileExtension = extension,
        .isDirectory = spec.folder,
        .isPackage = false,
        .isSymlink = false,
        .symlinkTarget = std::nullopt,
        .isHidden = false,
        .sizeBytes = spec.size,
        .calculatedFolderBytes = spec.measured,
        .modifiedAt = spec.modified ? std::optional<vexo::Date>(vexo::Date{*spec.modified}) : std::nullopt,
        .createdAt = std::nullopt,
        .kindDescription = spec.kind,
        .posixPermissions = 0644,
        .finderTags = spec.tags,
        .hasQuarantine = false,
        .gitStatus = spec.git,
        .isVirtualArchiveEntry = false,
        .archiveURL = std::nullopt,
        .archiveInnerPath = std::nullopt,
        .contentMatchSnippet = std::nullopt,
    });
}

std::vector<std::string> names(const std::vector<FileEntry>& rows)
{
    std::vector<std::string> result;
    for (const auto& entry : rows) {
        result.push_back(entry.name());
    }
    return result;
}

// A mixed folder: every query below picks from it; the sort is by name so results read in a fixed order.
std::vector<FileEntry> sampleRows()
{
    // Some names are picked to test the parsing: notes>abc.txt for a token starting with >, report
    // with kind x/[/y for an expression that does not compile, and link with a non-ASCII tag for
    // colour matching.
    return {
        row({.name = "photo.PNG", .size = 2'000, .kind = "PNG image", .extension = "png"}),
        row({.name = "IMG_0042.jpg", .size = 12'000'000, .kind = "JPEG image", .tags = {"Important", "Reddish"}}),
        row({.name = "my IMG_7.jpg", .size = 999, .kind = "JPEG image", .git = GitFileStatus::modified}),
        row({.name = "Makefile", .size = 1'000, .git = GitFileStatus::ignored}),
        row({.name = "report 2024.pdf", .size = 10'000'000, .kind = "PDF document", .tags = {"Work"},
             .git = GitFileStatus::untracked}),
        row({.name = "notes>abc.txt", .size = 0, .kind = "Plain text"}),
        row({.name = "Big", .folder = true, .measured = 20'000'000, .kind = "Folder"}),
        row({.name = "Small", .folder = true, .measured = 500, .kind = "Folder"}),
        row({.name = "Unmeasured", .folder = true, .kind = "Folder"}),
        row({.name = "link", .kind = "Alias / Symlink", .tags = {"kırmızı"}}),
        row({.name = "report", .kind = "x/[/y"}),
    };
}

TEST(FastDirectoryFilter, QueryTable)
{
    // The table fixes these rules. Queries are case-insensitive. An empty ext: keeps rows without
    // an extension, and an empty tag: keeps tagged rows. git:dirty and git:changed mean modified
    // or untracked. A size comparison uses a folder's measured size and drops unmeasured folders,
    // while >abc is not a size and is searched as text. Plain words must all match, in names or
    // kinds, and only runs of spaces split them.
    const struct Case {
        const char* query;
        std::vector<std::string> expected; // by name ascending
    } cases[] = {
        {"", {"Big", "IMG_0042.jpg", "link", "Makefile", "my IMG_7.jpg", "notes>abc.txt", "photo.PNG", "report",
              "report 2024.pdf", "Small", "Unmeasured"}},
        {" \t\n ", {"Big", "IMG_0042.jpg", "link", "Makefile", "my IMG_7.jpg", "notes>abc.txt", "photo.PNG", "report",
                    "report 2024.pdf", "Small", "Unmeasured"}},
        {"ext:.PNG", {"photo.PNG"}},
        {"ext:png.", {"photo.PNG"}},
        {"ext:", {"Big", "link", "Makefile", "report", "Small", "Unmeasured"}},
        {"tag:imp", {"IMG_0042.jpg"}},
        {"tag:red", {"IMG_0042.jpg"}},  // tag names, not colours
        {"tag:", {"IMG_0042.jpg", "link", "report 2024.pdf"}},
        {"git:dirty", {"my IMG_7.jpg", "report 2024.pdf"}},
        {"GIT:CHANGED", {"my IMG_7.jpg", "report 2024.pdf"}},
        {"type:dir", {"Big", "Small", "Unmeasured"}},
        {"is:folder", {"Big", "Small", "Unmeasured"}},
        {"type:file is:file", {"IMG_0042.jpg", "link", "Makefile", "my IMG_7.jpg", "notes>abc.txt", "photo.PNG",
                               "report", "report 2024.pdf"}},
        {">10mb", {"Big", "IMG_0042.jpg"}},
        {"<1k", {"link", "my IMG_7.jpg", "notes>abc.txt", "report", "Small"}},
        {">abc", {"notes>abc.txt"}},
        {"/^IMG_\\d+/", {"IMG_0042.jpg"}},
        {"/^img_\\d+/", {"IMG_0042.jpg"}},
        {"/image/", {}}, // an expression looks at names only
        {"/[/", {"report"}}, // does not compile: searched as text, in kinds too
        {"/", {"link", "report"}}, // a lone slash is a token
        {"//x", {}},
        {"report pdf", {"report 2024.pdf"}},
        {"REPORT    2024", {"report 2024.pdf"}},
        {"jpeg image", {"IMG_0042.jpg", "my IMG_7.jpg"}},
        {"report\t2024", {}}, // a tab does not split
        {"folder", {"Big", "Small", "Unmeasured"}},
    };
    // Each query gets a fresh sampleRows. The sort is by name ascending, without folders first,
    // which gives the listed order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(names(filterAndSort(sampleRows(), c.query, std::nullopt, SortSpec(SortField::name, true, false))),
                  c.expected);
    }
}

TEST(FastDirectoryFilter, TagColourFilter)
{
    const struct Case {
        FinderTagColor color;
        const char* query;
        std::vector<std::string> expected;
    } cases[] = {
        {FinderTagColor::red, "", {"link"}}, // "kırmızı" is red; "Reddish" is no colour
        {FinderTagColor::red, "IMG", {}},
        {FinderTagColor::blue, "", {}},
    };
    // A tag's colour is recognised across languages, but a tag that only begins with a colour word
    // is not. The colour filter and the query must both match, so red with IMG keeps nothing:
    // IMG_0042.jpg has Reddish but no red tag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(names(filterAndSort(sampleRows(), c.query, c.color, SortSpec(SortField::name, true, false))),
                  c.expected);
    }
}

TEST(FastDirectoryFilter, RunawayExpressionDoesNotHang)
{
    std::vector<FileEntry> rows{row({.name = std::string(60, 'a') + "b"}), row({.name = "aaa"})};
    // Catastrophic backtracking on the first name; the time limit stops it and the row fails.
    const auto kept = filterAndSort(rows, "/(a+)+$/", std::nullopt, SortSpec(SortField::name, true, false));
    // aaa may match or may also time out. The test only requires the runaway name to be dropped
    // and the call to return.
    for (const auto& entry : kept) {
        EXPECT_NE(entry.name(), rows[0].name());
    }
}

TEST(FastDirectoryFilter, SortTable)
{
    // Seconds from a fixed base plus n days, so larger n means later.
    const auto day = [](double n) { return 700'000'000.0 + n * 86'400; };
    const std::vector<FileEntry> rows{
        row({.name = "Folder 10", .folder = true, .modified = day(1)}),
        row({.name = "Folder 9", .folder = true, .measured = 10, .modified = day(3)}),
        row({.name = "b.txt", .size = 10, .kind = "Text", .git = GitFileStatus::clean, .modified = day(2)}),
        row({.name = "a.txt", .size = 10, .kind = "Text", .git = GitFileStatus::conflicted}),
        row({.name = "empty.bin", .size = 0, .kind = "Binary", .git = GitFileStatus::modified, .modified = day(2)}),
        row({.name = "file 2.md", .size = 7, .kind = "markdown", .git = GitFileStatus::untracked, .modified = day(5)}),
    };
    // With folders first off, folders mix with files on the field. An unmeasured folder sorts
    // below an empty file. Ties fall back to name ascending in either direction. The git order
    // runs conflicted, modified, untracked, then clean.
    const struct Case {
        const char* what;
        SortSpec sort;
        std::vector<std::string> expected;
    } cases[] = {
        {"name ascending, numbers by value", SortSpec(SortField::name, true, false),
         {"a.txt", "b.txt", "empty.bin", "file 2.md", "Folder 9", "Folder 10"}},
        {"name descending, folders first", SortSpec(SortField::name, false, true),
         {"Folder 10", "Folder 9", "file 2.md", "empty.bin", "b.txt", "a.txt"}},
        {"size ascending: unmeasured folder before empty file", SortSpec(SortField::size, true, false),
         {"Folder 10", "empty.bin", "file 2.md", "a.txt", "b.txt", "Folder 9"}},
        {"size descending: ties by name ascending", SortSpec(SortField::size, false, false),
         {"a.txt", "b.txt", "Folder 9", "file 2.md", "empty.bin", "Folder 10"}},
        {"modified descending: absent date last, ties by name", SortSpec(SortField::modifiedDate, false, false),
         {"file 2.md", "Folder 9", "b.txt", "empty.bin", "Folder 10", "a.txt"}},
        {"created ascending: all absent, so by name", SortSpec(SortField::createdDate, true, false),
         {"a.txt", "b.txt", "empty.bin", "file 2.md", "Folder 9", "Folder 10"}},
        {"kind ascending", SortSpec(SortField::kind, true, true),
         {"Folder 9", "Folder 10", "empty.bin", "file 2.md", "a.txt", "b.txt"}},
        {"extension descending", SortSpec(SortField::fileExtension, false, false),
         {"a.txt", "b.txt", "file 2.md", "empty.bin", "Folder 9", "Folder 10"}},
        {"git status ascending", SortSpec(SortField::gitStatus, true, false),
         {"a.txt", "empty.bin", "file 2.md", "b.txt", "Folder 9", "Folder 10"}},
    };
    // The empty query keeps every row, so only the sort is tested.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(names(filterAndSort(rows, "", std::nullopt, c.sort)), c.expected);
    }
}

TEST(FastDirectoryFilter, EqualRowsKeepTheirOrder)
{
    std::vector<FileEntry> rows;
    for (const char* url : {"/x/3", "/x/1", "/y/2"}) {
        rows.push_back(row({.name = "same", .size = 5, .url = url}));
    }
    // With every key equal, the input order is kept in both directions, so descending is not a
    // reversed ascending sort.
    for (const bool ascending : {true, false}) {
        const auto sorted = filterAndSort(rows, "", std::nullopt, SortSpec(SortField::size, ascending, true));
        ASSERT_EQ(sorted.size(), 3u);
        EXPECT_EQ(sorted[0].url(), "/x/3");
        EXPECT_EQ(sorted[1].url(), "/x/1");
        EXPECT_EQ(sorted[2].url(), "/y/2");
    }
}

// Large inputs take the parallel, key-prefix path; it must give the plain rule's order: folders first, the
// field, then the name ascending, then the input order. Names share long prefixes and repeat.
TEST(FastDirectoryFilter, LargeSortsFollowThePlainRule)
{
    std::vector<FileEntry> rows;
    std::uint32_t seed = 12345;
    // A fixed-seed pseudo-random sequence, so every run builds the same rows. The comma expression
    // updates seed and then yields (seed >> 8) % 1000.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1000; };
    // Two kinds differ only in letter case, so the collation decides whether they tie.
    const char* const kinds[] = {"PNG image", "png Image", "Folder", "Document", "Plain text"};
    for (int i = 0; i < 9000; ++i) {
        const auto n = next();
        // Names share a long prefix, repeat because n % 700 has only 700 values, and about a third
        // end in a non-ASCII letter.
        rows.push_back(row({.name = "A very long shared beginning of a name " + std::to_string(n % 700)
                                + (n % 3 == 0 ? " Ä" : ""),
                            .folder = n % 11 == 0,
                            .size = static_cast<std::int64_t>(next() % 50),
                            .measured = std::nullopt,
                            .kind = kinds[next() % 5],
                            .extension = ""}));
    }
    for (const SortField field : {SortField::name, SortField::kind, SortField::size}) {
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(rawValue(field) + (ascending ? " ascending" : " descending"));
            std::vector<std::size_t> expected(rows.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                expected[i] = i;
            }
            // Returns -1, 0 or 1, matching the sign convention of StandardCollation::compare.
            auto fieldOrder = [&](const FileEntry& a, const FileEntry& b) {
                switch (field) {
                case SortField::kind: return StandardCollation::compare(a.kindDescription(), b.kindDescription());
                case SortField::size:
                    return a.effectiveSizeBytes() < b.effectiveSizeBytes()
                        ? -1
                        : (a.effectiveSizeBytes() > b.effectiveSizeBytes() ? 1 : 0);
                default: return StandardCollation::compare(a.name(), b.name());
                }
            };
            // The plain rule: folders first, then the field in the chosen direction, then name
            // ascending, with stable_sort keeping input order for full ties.
            std::stable_sort(expected.begin(), expected.end(), [&](std::size_t l, std::size_t r) {
                const FileEntry& a = rows[l];
                const FileEntry& b = rows[r];
                if (a.isDirectory() != b.isDirectory()) {
                    return a.isDirectory();
                }
                if (const int order = fieldOrder(a, b); order != 0) {
                    return ascending ? order < 0 : order > 0;
                }
                return StandardCollation::compare(a.name(), b.name()) < 0;
            });
            // Folders first is on here, as in the rule above.
            const auto sorted = filterAndSort(rows, "", std::nullopt, SortSpec(field, ascending, true));
            ASSERT_EQ(sorted.size(), rows.size());
            std::size_t mismatches = 0;
            for (std::size_t i = 0; i < sorted.size(); ++i) {
                // Compares whole rows, so any row out of place counts as one mismatch.
                mismatches += sorted[i] == rows[expected[i]] ? 0 : 1;
            }
            EXPECT_EQ(mismatches, 0u);
        }
    }
}

// Enough rows for the order to be sorted in parts on several threads and merged: with most rows tied on the
// field and many on the name too, the merged order must be the one a single thread's stable sort gives.
TEST(FastDirectoryFilter, AnOrderMergedFromThreadsIsTheSingleThreadSort)
{
    std::vector<FileEntry> rows;
    std::uint32_t seed = 777;
    // The same fixed-seed sequence with a different seed and range, so the 70,000 rows repeat
    // across runs.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 100'000; };
    for (int i = 0; i < 70'000; ++i) {
        const auto n = next();
        rows.push_back(row({.name = "Shared part " + std::to_string(n % 300) + (n % 7 == 0 ? " é" : ""),
                            .folder = n % 13 == 0,
                            .size = static_cast<std::int64_t>(next() % 4),
                            .url = "/data/" + std::to_string(i)}));
    }
    // Each sort key is built once per row, and the expected order compares the keys as strings.
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (const FileEntry& entry : rows) {
        keys.push_back(StandardCollation::sortKey(entry.name()));
    }
    for (const SortField field : {SortField::size, SortField::name}) {
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(rawValue(field) + (ascending ? " ascending" : " descending"));
            std::vector<std::size_t> expected(rows.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                expected[i] = i;
            }
            std::stable_sort(expected.begin(), expected.end(), [&](std::size_t l, std::size_t r) {
                if (rows[l].isDirectory() != rows[r].isDirectory()) {
                    return rows[l].isDirectory();
                }
                // The size decides first when the sizes differ, in the chosen direction.
                if (field == SortField::size && rows[l].effectiveSizeBytes() != rows[r].effectiveSizeBytes()) {
                    return ascending == (rows[l].effectiveSizeBytes() < rows[r].effectiveSizeBytes());
                }
                // For a name sort the keys decide in the chosen direction.
                if (field == SortField::name && keys[l] != keys[r]) {
                    return ascending == (keys[l] < keys[r]);
                }
                // A size sort breaks ties by name key ascending. Equal keys return false, so
                // stable_sort keeps input order.
                return field == SortField::size && keys[l] < keys[r];
            });
            // sortedOrder returns row indices rather than rows, so its result is compared with
            // expected index by index.
            const auto order = FastDirectoryEngine::sortedOrder(rows, FastDirectoryEngine::prepareRows(rows),
                                                                SortSpec(field, ascending, true));
            ASSERT_EQ(order.size(), rows.size());
            std::size_t mismatches = 0;
            for (std::size_t i = 0; i < order.size(); ++i) {
                mismatches += order[i] == expected[i] ? 0 : 1;
            }
            EXPECT_EQ(mismatches, 0u);
        }
    }
}

TEST(FastDirectoryFilter, ParseSizeToken)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    // Units are decimal (k is 1000), case-insensitive and may end in b. Fractions are dropped, so
    // 0.5 gives 0 and .5k gives 500. Exponents, hex and one sign are accepted, and surrounding
    // whitespace is trimmed. Results past the int64 range clamp to its limits. Inner spaces,
    // commas, inf, nan, doubled signs, a lone unit or a unit in front give nullopt.
    const struct Case {
        const char* text;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"1.5gb", 1'500'000'000}, {"2g", 2'000'000'000}, {"500K", 500'000}, {"3kb", 3'000},
        {"10mb", 10'000'000},     {"7M", 7'000'000},     {"12b", 12},       {"1e3k", 1'000'000},
        {"0.5", 0},               {"42", 42},            {" 10MB\n", 10'000'000}, {".5k", 500},
        {"-5k", -5'000},          {"+2k", 2'000},        {"0x10", 16},      {"1e30gb", kMax},
        {"-1e30", std::numeric_limits<std::int64_t>::min()},
        {"b", std::nullopt},      {"mb", std::nullopt},  {"abc", std::nullopt}, {"", std::nullopt},
        {"10 mb", std::nullopt},  {"+-2", std::nullopt}, {"--2", std::nullopt}, {"1e", std::nullopt},
        {"inf", std::nullopt},    {"nank", std::nullopt}, {"1,5mb", std::nullopt}, {"k10", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each text is parsed on its own, with nothing carried between cases.
        EXPECT_EQ(parseSizeToken(c.text), c.expected);
    }
}

} // namespace
