// The browsing core: folder listings as rows, the filter box and sort, folder sizes and smart groups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "VexoKit/Platform/Date.h"
#include "VexoTreskCore/Models/BrowsingEnums.h"
#include "VexoTreskCore/Models/FileEntry.h"
#include "VexoTreskCore/Models/WalkGaps.h"

namespace FastDirectoryEngine {

// ---- Listing (FastDirectoryEngine.cpp)

// The rows of the folder's immediate children, in the order the file system returns them. Children are
// never followed through links; the folder itself may be reached through one. Hidden children (a leading
// "." or a line in the folder's ".hidden") are left out unless `showHidden`. Throws std::system_error
// (errno, the path) when the folder cannot be read; a child that cannot be examined is still listed.
std::vector<FileEntry> listDirectory(const std::string& path, bool showHidden, bool treatPackagesAsFolders);

// ---- Filter and sort (FastDirectoryFilter.cpp)

// The rows that pass the filter box (tokens, or a /regular expression/) and the tag-colour filter, in the
// sort's order (stable; folders first when asked; ties by name, always ascending). Names compare in the
// user's locale with digits by value. An expression that does not compile is searched as a plain token;
// one that runs out of its time limit on a name is given up, and that row and the rest fail it.
std::vector<FileEntry> filterAndSort(std::vector<FileEntry> entries, const std::string& filterQuery,
                                     std::optional<FinderTagColor> tagFilter, const SortSpec& sort);

// The pieces filterAndSort is made of, for callers that filter the same listing many times (a pane's
// filter box): the names' collation keys are made once per listing, a sort's order once per sort, and each
// keystroke only walks that order through a RowFilter. Filtering, then sorting what is kept, gives the same
// rows as walking the whole listing's order and keeping what passes, because the order is stable with the
// input position as its last key.

// The collation keys of every row's name, in row order. Made with the locale of the calling thread's
// default collator; valid for the rows it was made from as long as their names do not change.
class PreparedRows {
public:
    PreparedRows() = default;
    PreparedRows(const PreparedRows&) = delete; // the keys point into this object's own arenas
    PreparedRows& operator=(const PreparedRows&) = delete;
    PreparedRows(PreparedRows&&) = default;
    PreparedRows& operator=(PreparedRows&&) = default;

    std::size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }
    std::string_view nameKey(std::size_t row) const { return keys_[row]; }
    // Bytes held beyond this object itself: the keys and their views.
    std::size_t memoryBytes() const;

private:
    friend PreparedRows prepareRows(const std::vector<FileEntry>& rows);
    std::vector<std::string> arenas_;
    std::vector<std::string_view> keys_;
};

// Large listings are keyed on a few threads.
PreparedRows prepareRows(const std::vector<FileEntry>& rows);

// The positions of `rows` in the sort's order (stable; folders first when asked; ties by name, always
// ascending, then by position). `prepared` holds the rows' name keys, or is empty: then the keys the sort
// needs are made here.
std::vector<std::uint32_t> sortedOrder(const std::vector<FileEntry>& rows, const PreparedRows& prepared,
                                       const SortSpec& sort);

// The filter box's query (trimmed; tokens, or a /regular expression/) and the tag colour, compiled once.
// Rows must be offered in listing order: an expression that runs out of its time limit on one name fails
// that row and every later one.
class RowFilter {
public:
    RowFilter(const std::string& filterQuery, std::optional<FinderTagColor> tagFilter);
    ~RowFilter();
    RowFilter(RowFilter&&) noexcept;
    RowFilter& operator=(RowFilter&&) noexcept;

    // False when neither a query nor a tag is set: every row passes.
    bool isActive() const;
    bool matches(const FileEntry& row);
    // Whether each row passes (1) or not (0), the rows offered in their order. A large listing is split
    // over a few threads unless the query is an expression.
    std::vector<std::uint8_t> matchAll(const std::vector<FileEntry>& rows);

private:
    class Query;
    std::unique_ptr<Query> query_;
    std::optional<FinderTagColor> tagFilter_;
};

// A size text in decimal units ("1.5gb", "500K", "12b", "1e3k", "0.5") as bytes, truncated toward zero;
// nothing when the text is not a size. Values past the 64-bit range are clamped to it; "inf" and "nan" are
// not sizes.
std::optional<std::int64_t> parseSizeToken(const std::string& text);

// ---- Folder sizes (FastDirectoryFolderSizes.cpp)

inline constexpr std::int64_t kFolderSizeEntryCap = 500'000;

// The summed logical sizes of the regular files in the tree (each hard link counted once per link, hidden
// items and packages included). Links are never followed, not even at the root; folders on another file
// system or that are mount points are not entered. Stops after `maxEntries` entries (passing it by at most
// one batch per walking thread: a large tree is shared by a few helper threads). Nothing when `stop` cut the
// walk short: a partial sum is never given as the size. Never throws; what cannot be read adds nothing, and
// is counted in `gaps` when given (with whether the cap left entries unread).
std::optional<std::int64_t> calculateFolderSize(const std::string& path, std::int64_t maxEntries,
                                                std::stop_token stop = {}, WalkGaps* gaps = nullptr);

using FolderMeasuredCallback = std::function<void(const std::string& path, std::int64_t bytes)>;

// Measures folders in waves of at most `maxConcurrent` (at least 1) at once, each with the 500,000-entry
// cap; a wave starts when the previous one has finished. Keys are the paths as given. Results and callbacks
// come on the calling thread, in completion order within a wave. After `stop`, no wave starts and a walk that
// was cut short is neither stored nor reported. `gaps`, when given, sums what the walks could not read.
std::map<std::string, std::int64_t> calculateFolderSizes(const std::vector<std::string>& paths, int maxConcurrent,
                                                         const FolderMeasuredCallback& onFolderMeasured = {},
                                                         std::stop_token stop = {}, WalkGaps* gaps = nullptr);

// ---- Child sizes (FastDirectoryChildSizes.cpp)

// What the size reports need of one child, with the values listDirectory gives its row.
struct ChildSize {
    std::size_t index;     // position among the listed children
    std::string_view name; // valid during the callback only
    bool isDirectory;      // a folder row (by the package rule)
    bool isSymlink;
    std::int64_t sizeBytes; // 0 for folder rows
};
using ChildSizeCallback = std::function<void(const ChildSize&)>;

// The children listDirectory would list, in its order, reduced to what sizes need: no rows, no kinds, tags or
// dates, and a few bytes held per child at a time. Calls `onChild` on the calling thread. Throws as
// listDirectory does.
void forEachChildSize(const std::string& path, bool showHidden, bool treatPackagesAsFolders,
                      const ChildSizeCallback& onChild);

// ---- Smart groups (FastDirectorySmartGroups.cpp)

// The rows of one smart group, gathered from the current user's home and user folders, sorted for the group.
// Never fails: a place that cannot be read adds nothing.
std::vector<FileEntry> loadSmartGroup(SmartGroupKind kind);

// Where the groups look, and the moment of loading; loadSmartGroup(kind) fills them for the current user.
struct SmartGroupPlaces {
    std::string home;
    std::string desktop;
    std::string documents;
    std::string downloads;
    std::string pictures;
    std::string movies;
};
SmartGroupPlaces currentSmartGroupPlaces();
std::vector<FileEntry> loadSmartGroup(SmartGroupKind kind, const SmartGroupPlaces& places, vexo::Date now);

} // namespace FastDirectoryEngine
