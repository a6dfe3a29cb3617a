// Small, fast helpers behind the file panes: grouping rows into titled sections, kind categories and quick
// type filters, subfolder lists, path completion, open-with lists, rename selection, glob tests and grid moves.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/Platform/Date.h"
#include "VexoTreskCore/Models/BrowsingEnums.h"
#include "VexoTreskCore/Models/FileEntry.h"
#include "VexoTreskCore/Models/OpenWithAppInfo.h"

namespace ExplorerSupportEngine {

// ---- Grouping and kind categories (EntryGrouping.cpp)

// The sections of a grouped listing. Rows keep their given order inside a section. `none` gives exactly one
// section "all" with an empty title; the kind, date and size modes give their non-empty buckets in a fixed
// order; the Git mode gives its buckets in the order their first rows appear. Titles are in `language`. The
// date mode counts calendar days in the process's default time zone, so its boundaries are local midnights.
std::vector<FileEntryGroup> groupEntries(const std::vector<FileEntry>& entries, ExplorerGroupBy by,
                                         VexoLanguage language, vexo::Date now);

// "folders", "images", "documents", "code", "media", "archives", "apps" or "other".
std::string_view categoryKey(const FileEntry& entry);

bool matchesQuickType(const FileEntry& entry, QuickTypeFilter filter);

// ---- Explorer helpers (ExplorerSupportEngine.cpp)

enum class GridMoveDirection : std::uint8_t { left, right, up, down, home, end };

// A span of text counted in UTF-16 code units, as text fields count them.
struct TextRange {
    std::int64_t location = 0;
    std::int64_t length = 0;

    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The subfolders of one folder level, in file-name order (digits by value), at most `limit`. Links and
// packages are not subfolders; hidden ones (a leading "." or a line in ".hidden") only with `showHidden`.
// An unreadable folder or a file gives nothing.
std::vector<std::string> listSubfolders(const std::string& path, bool showHidden, std::int64_t limit);

// Folders completing a typed path ("~" expanded; the last component is a prefix matched without regard to
// case). Only the first 120 subfolders of the parent are considered. A prefix starting with "." shows hidden ones.
std::vector<std::string> pathAutocompleteSuggestions(const std::string& text, bool showHidden, std::int64_t limit);

// A name search below `root` through the recursive search, with a scan cap of 2,000,000 entries and depth 24.
std::vector<FileEntry> searchSubfolders(const std::string& root, const std::string& query, bool showHidden,
                                        bool includeUserLibrary, bool includeCachesAndNoise,
                                        std::int64_t maxResults);

// Applications (desktop entries) that can open the file, from its MIME type and the types it derives from,
// honouring mimeapps.list: the first `limit` distinct ones in the desktop's order (at least one), sorted by name.
std::vector<OpenWithAppInfo> registeredAppsForOpening(const std::string& path, std::int64_t limit);

// The part of a name the rename field selects first: the name without its last extension; the whole name
// for a folder, a name without extension or a dot-file such as ".bashrc".
TextRange stemSelectionRange(std::string_view name, bool isDirectory);

// Whether the name matches one of the globs in `pattern` (separated by ",", ";" or blanks). "*" is any run,
// "?" one character, everything else itself; letter case is ignored.
bool matchesGlobPattern(std::string_view name, std::string_view pattern);

// The same test with the globs compiled once, for matching many names. Used by one thread at a time.
class GlobPatternMatcher {
public:
    explicit GlobPatternMatcher(std::string_view pattern);
    ~GlobPatternMatcher();
    GlobPatternMatcher(GlobPatternMatcher&&) noexcept;
    GlobPatternMatcher& operator=(GlobPatternMatcher&&) noexcept;

    bool matches(std::string_view name);

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

// The grid index after a key press; nothing when there are no items.
std::optional<std::int64_t> nextGridIndex(std::optional<std::int64_t> current, std::int64_t count,
                                          std::int64_t columns, GridMoveDirection direction);

} // namespace ExplorerSupportEngine
