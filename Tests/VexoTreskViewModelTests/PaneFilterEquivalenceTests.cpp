// The pane's keystroke path (name keys once, a cached order, the filter walked over it) against the
// engine's filter-then-sort on the same rows.
#include "VexoTreskApp/ViewModels/Pane/VisibleEntries.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "VexoTreskCore/Engine/ExplorerSupportEngine.h"
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

using namespace vexo::viewmodel;

namespace {

// Builds one pseudo-random row from the caller's generator, so a seed fixes the whole listing; the
// pools mix case variants, numbered stems and non-ASCII letters, and small value ranges make equal
// names, sizes and dates common, so tie order is exercised.
FileEntry randomRow(std::mt19937& random, std::size_t index)
{
    static const std::vector<std::string> stems = {"alpha", "Alpha", "report 2", "report 10", "Ärger", "zeta",
                                                   "İstanbul", "photo", "a", "Notes", "notes", "b-roll", "x"};
    static const std::vector<std::string> extensions = {"", "txt", "TXT", "jpg", "png", "swift", "zip", "md"};
    static const std::vector<std::string> kinds = {"Folder", "Plain Text", "JPEG image", "Archive", "Document"};
    static const std::vector<std::vector<std::string>> tags = {{}, {}, {"Red"}, {"Blue", "work"}, {"kırmızı"}, {"Red", "Green"}};
    // Picks an element by generator value modulo pool size; the returned reference points into the
    // static pools.
    auto pick = [&](const auto& pool) -> const auto& { return pool[random() % pool.size()]; };

    // About one row in four is a folder; folders get no extension and a size of 0.
    const bool folder = random() % 4 == 0;
    std::string name = pick(stems);
    if (random() % 3 == 0) {
        // One name in three gets a number from 0 to 11 appended, e.g. "alpha 7".
        name += " " + std::to_string(random() % 12);
    }
    const std::string extension = folder ? "" : pick(extensions);
    if (!extension.empty()) {
        name += "." + extension;
    }
    std::optional<std::int64_t> measured;
    if (folder && random() % 2 == 0) {
        // Half the folders get a measured size among 0, 700, 1400 and 2100; the rest stay
        // unmeasured.
        measured = static_cast<std::int64_t>(random() % 4) * 700;
    }
    std::optional<vexo::Date> modified;
    if (random() % 5 != 0) {
        // Four rows in five get one of six modified dates from 0 to 5000, so many dates tie; the
        // created date is either that same value or absent.
        modified = vexo::Date{static_cast<double>(random() % 6) * 1000.0};
    }
    return FileEntry(FileEntry::Members{
        .id = std::nullopt,
        .url = "/data/" + std::to_string(index) + "/" + name, // names repeat, ids do not
        .name = name,
        .fileExtension = extension,
        .isDirectory = folder,
        .isPackage = false,
        .isSymlink = false,
        .symlinkTarget = std::nullopt,
        .isHidden = false,
        .sizeBytes = folder ? 0 : static_cast<std::int64_t>(random() % 5) * 400,
        .calculatedFolderBytes = measured,
        .modifiedAt = modified,
        .createdAt = random() % 2 == 0 ? modified : std::nullopt,
        .kindDescription = folder ? "Folder" : pick(kinds),
        .posixPermissions = 0644,
        .finderTags = pick(tags),
        .hasQuarantine = false,
        .gitStatus = static_cast<GitFileStatus>(random() % 8),
        .isVirtualArchiveEntry = false,
        .archiveURL = std::nullopt,
        .archiveInnerPath = std::nullopt,
        .contentMatchSnippet = std::nullopt,
    });
}

// Reduces rows to their ids, so one comparison checks both which rows pass and their order.
std::vector<std::string> ids(const std::vector<FileEntry>& rows)
{
    std::vector<std::string> out;
    for (const FileEntry& row : rows) {
        out.push_back(row.id());
    }
    return out;
}

} // namespace

// For four seeds and every sort field, direction and folders-first choice, one cached order is
// filtered by keptInOrder for each query, tag colour and quick type, and must yield the same ids
// as filterAndSort followed by matchesQuickType.
TEST(PaneFilterEquivalence, CachedOrderThroughTheFilterEqualsFilterThenSort)
{
    // Queries cover empty and blank text, case differences, ext:, tag:, git:, type: and is:
    // tokens, size bounds, a kind description, regexes including one with an unbalanced bracket,
    // and combined terms.
    const std::vector<std::string> queries = {"",         "  ",      "a",         "REPORT",   "report 1", "ext:txt",
                                              "ext:.jpg", "tag:re",  "tag:work",  "git:dirty", "type:dir", "is:file",
                                              ">500",     "<1k",     "jpeg image", "/^a.*\\.txt$/", "/[/", "/é|İ/",
                                              "notes ext:md", "x"};
    const std::vector<std::optional<FinderTagColor>> colours = {std::nullopt, FinderTagColor::red,
                                                                FinderTagColor::blue};
    const std::vector<QuickTypeFilter> types = {QuickTypeFilter::all, QuickTypeFilter::folders,
                                                QuickTypeFilter::images};
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::mt19937 random(seed);
        std::vector<FileEntry> rows;
        // random() % 250 gives 0 to 249, so each listing has 50 to 299 rows.
        const std::size_t count = 50 + random() % 250;
        for (std::size_t i = 0; i < count; ++i) {
            rows.push_back(randomRow(random, i));
        }
        const FastDirectoryEngine::PreparedRows prepared = FastDirectoryEngine::prepareRows(rows);
        for (int field = 0; field <= static_cast<int>(SortField::gitStatus); ++field) {
            for (const bool ascending : {true, false}) {
                for (const bool foldersFirst : {true, false}) {
                    const SortSpec sort(static_cast<SortField>(field), ascending, foldersFirst);
                    // Sorted once per SortSpec and reused for every query, colour and quick type
                    // below.
                    const std::vector<std::uint32_t> order = FastDirectoryEngine::sortedOrder(rows, prepared, sort);
                    for (const std::string& query : queries) {
                        for (const auto& colour : colours) {
                            // This path applies query and colour only; the quick type is applied
                            // to its sorted output afterwards.
                            const std::vector<FileEntry> engine = FastDirectoryEngine::filterAndSort(rows, query, colour, sort);
                            for (const QuickTypeFilter type : types) {
                                std::vector<std::string> expected;
                                for (const FileEntry& row : engine) {
                                    if (ExplorerSupportEngine::matchesQuickType(row, type)) {
                                        expected.push_back(row.id());
                                    }
                                }
                                FastDirectoryEngine::RowFilter filter(query, colour);
                                // The view shares the rows and holds only the indexes that passed,
                                // in the cached order.
                                const VisibleEntries view(std::make_shared<const EntryRows>(rows),
                                                          keptInOrder(rows, order, filter, type));
                                ASSERT_EQ(ids(view.copyRows()), expected)
                                    << "seed " << seed << " sort " << rawValue(sort.field) << (ascending ? " up" : " down")
                                    << (foldersFirst ? " folders first" : "") << " query '" << query << "'";
                            }
                        }
                    }
                }
            }
        }
    }
}

// Sorting with empty PreparedRows must give the same permutation as with prepared keys for every
// field; direction alternates with field parity and folders come first.
TEST(PaneFilterEquivalence, AnOrderMadeWithoutPreparedKeysIsTheSame)
{
    std::mt19937 random(7);
    std::vector<FileEntry> rows;
    for (std::size_t i = 0; i < 300; ++i) {
        rows.push_back(randomRow(random, i));
    }
    const FastDirectoryEngine::PreparedRows prepared = FastDirectoryEngine::prepareRows(rows);
    for (int field = 0; field <= static_cast<int>(SortField::gitStatus); ++field) {
        const SortSpec sort(static_cast<SortField>(field), field % 2 == 0, true);
        EXPECT_EQ(FastDirectoryEngine::sortedOrder(rows, prepared, sort),
                  FastDirectoryEngine::sortedOrder(rows, FastDirectoryEngine::PreparedRows{}, sort))
            << rawValue(sort.field);
    }
}

// Seventy thousand rows make a large listing; each order built from prepared keys is compared with
// the one built without them.
TEST(PaneFilterEquivalence, LargeListingsSortedOnSeveralThreadsKeepTheOrder)
{
    std::mt19937 random(11);
    std::vector<FileEntry> rows;
    for (std::size_t i = 0; i < 70'000; ++i) {
        rows.push_back(randomRow(random, i));
    }
    const FastDirectoryEngine::PreparedRows prepared = FastDirectoryEngine::prepareRows(rows);
    // Sizes and dates sort on one thread when no keys are given: the split sort must agree with it.
    for (const SortField field : {SortField::size, SortField::modifiedDate, SortField::createdDate}) {
        for (const bool ascending : {true, false}) {
            const SortSpec sort(field, ascending, true);
            EXPECT_EQ(FastDirectoryEngine::sortedOrder(rows, prepared, sort),
                      FastDirectoryEngine::sortedOrder(rows, FastDirectoryEngine::PreparedRows{}, sort))
                << rawValue(field);
        }
    }
    // By name: every neighbour in key order, equal names in listing order.
    const std::vector<std::uint32_t> order
        = FastDirectoryEngine::sortedOrder(rows, prepared, SortSpec(SortField::name, true, false));
    ASSERT_EQ(order.size(), rows.size());
    // seen proves the order is a permutation: no index repeats, and with the size equal to
    // rows.size() none is missing.
    std::vector<bool> seen(rows.size(), false);
    for (std::size_t i = 0; i < order.size(); ++i) {
        ASSERT_FALSE(seen[order[i]]);
        seen[order[i]] = true;
        if (i == 0) {
            continue;
        }
        const std::string_view before = prepared.nameKey(order[i - 1]);
        const std::string_view after = prepared.nameKey(order[i]);
        // Either keys strictly increase, or they are equal and the lower row index comes first,
        // which shows ties keep listing order.
        ASSERT_TRUE(before < after || (before == after && order[i - 1] < order[i])) << "at " << i;
    }
}

// matchAll over the whole listing must flag exactly the rows that matches accepts one at a time,
// as 1 or 0 in listing order.
TEST(PaneFilterEquivalence, LargeListingsFilteredOnSeveralThreadsPassTheSameRows)
{
    std::mt19937 random(13);
    std::vector<FileEntry> rows;
    for (std::size_t i = 0; i < 70'000; ++i) {
        rows.push_back(randomRow(random, i));
    }
    // "git:dirty >500" combines two conditions in one query.
    for (const std::string query : {"a", "REPORT 1", "tag:re", "git:dirty >500", "type:dir", "/^a.*\\.txt$/", ""}) {
        for (const auto colour : {std::optional<FinderTagColor>(), std::optional(FinderTagColor::red)}) {
            FastDirectoryEngine::RowFilter oneByOne(query, colour);
            std::vector<std::uint8_t> expected;
            for (const FileEntry& row : rows) {
                expected.push_back(oneByOne.matches(row) ? 1 : 0);
            }
            FastDirectoryEngine::RowFilter all(query, colour);
            EXPECT_EQ(all.matchAll(rows), expected) << "query '" << query << "'";
        }
    }
}
