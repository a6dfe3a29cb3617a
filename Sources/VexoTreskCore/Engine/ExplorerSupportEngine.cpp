// The explorer helpers: subfolder lists, path completion, the subfolder search, open-with lists, rename
// selection, glob tests and grid moves.
#include "VexoTreskCore/Engine/ExplorerSupportEngine.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "VexoKit/Platform/DesktopApplications.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoKit/System/VexoPermissionCenter.h"
#include "VexoTreskCore/Engine/CaseMapping.h"
#include "VexoTreskCore/Engine/RecursiveSearchEngine.h"
#include "VexoTreskCore/Engine/StandardCollation.h"

namespace ExplorerSupportEngine {

namespace {

// Path completion never looks past this many subfolders of the parent, however large it is.
constexpr std::int64_t kCompletionScanLimit = 120;

// The root folder gets no second slash: joinPath("/", "usr") gives "/usr", while joinPath("/home",
// "a") gives "/home/a".
std::string joinPath(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// UTF-16 code units of UTF-8 bytes; a byte that starts no valid sequence counts as one unit (as U+FFFD would).
std::int64_t utf16Length(std::string_view text)
{
    // A character outside the Basic Multilingual Plane, such as U+1F600, is four UTF-8 bytes and
    // counts as 2 units here, because it needs a surrogate pair.
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    return unicode.length();
}

// Takes the vector by value so callers can move it in. A limit of 0 or less gives an empty vector.
// Five items with a limit of 3 keep the first three.
template <typename T>
std::vector<T> firstItems(std::vector<T> items, std::int64_t limit)
{
    if (limit <= 0) {
        return {};
    }
    if (static_cast<std::int64_t>(items.size()) > limit) {
        items.resize(static_cast<std::size_t>(limit));
    }
    return items;
}

} // namespace

// Reads one folder level, drops hidden entries, non-folders and packages, sorts the rest by
// collation key, then joins each name to `path` until `limit` is reached.
std::vector<std::string> listSubfolders(const std::string& path, bool showHidden, std::int64_t limit)
{
    vexo::assertNotOnMainThread("ExplorerSupportEngine::listSubfolders");
    if (limit <= 0) {
        return {};
    }
    // Each name's sort key is computed once and kept beside it, so the sort does not rebuild keys
    // on every comparison.
    struct Child {
        std::string name;
        std::string key;
    };
    std::vector<Child> children;
    try {
        vexo::fs::UniqueFd folder = vexo::fs::openDirectory(path);
        // The hidden-names list is read only when hidden entries are filtered out. With showHidden
        // the set stays empty.
        const std::unordered_set<std::string> hiddenList =
            showHidden ? std::unordered_set<std::string>{} : vexo::fs::hiddenNamesAt(folder.get());
        vexo::fs::DirectoryReader reader(folder.get());
        vexo::fs::DirectoryEntry entry;
        while (reader.next(entry)) {
            if (!showHidden && (entry.name.front() == '.' || hiddenList.count(entry.name) != 0)) {
                continue;
            }
            bool isDirectory = entry.type == vexo::fs::EntryType::directory;
            // Some file systems record no type in the folder entry, so a stat relative to the open
            // folder decides. A failed stat counts as not a folder.
            if (entry.type == vexo::fs::EntryType::unknown) {
                const auto stat = vexo::fs::statAt(folder.get(), entry.name.c_str());
                isDirectory = stat && stat->isDirectory();
            }
            // A link to a folder is no subfolder: the tree shows what is stored here.
            if (!isDirectory || vexo::fs::isPackageExtension(vexo::pathtext::pathExtension(entry.name))) {
                continue;
            }
            children.push_back({entry.name, StandardCollation::sortKey(entry.name)});
        }
    } catch (const std::system_error&) {
        return {};
    }
    // Sorting happens before the limit, so the limit keeps the first names in collation order, not
    // the first ones read. Children read as b, a, c with a limit of 2 give a, b. The stable sort
    // keeps reading order for equal keys.
    std::stable_sort(children.begin(), children.end(), [](const Child& a, const Child& b) { return a.key < b.key; });
    std::vector<std::string> result;
    for (const Child& child : children) {
        if (static_cast<std::int64_t>(result.size()) >= limit) {
            break;
        }
        result.push_back(joinPath(path, child.name));
    }
    return result;
}

// Splits the typed text into a parent folder and a lowercased name prefix, lists the parent's
// subfolders and keeps those whose last component starts with the prefix.
std::vector<std::string> pathAutocompleteSuggestions(const std::string& text, bool showHidden, std::int64_t limit)
{
    vexo::assertNotOnMainThread("ExplorerSupportEngine::pathAutocompleteSuggestions");
    const std::string trimmed = vexo::utf8::trimmed(text);
    if (trimmed.empty()) {
        return {};
    }
    // With home at /home/u, "~/Doc" becomes "/home/u/Doc", which gives parent "/home/u" and prefix
    // "doc".
    const std::string expanded = vexo::standardpath::expandingTilde(trimmed);
    std::string parent;
    std::string prefix;
    // "~/" expands to the home folder without its slash, yet asks for its subfolders.
    if (expanded.back() == '/' || trimmed.back() == '/') {
        parent = expanded;
    } else {
        parent = vexo::pathtext::deletingLastPathComponent(expanded);
        prefix = CaseMapping::lowercased(vexo::pathtext::lastPathComponent(expanded));
    }
    // An empty parent is taken as the root folder.
    if (parent.empty()) {
        parent = "/";
    }
    // Trailing slashes are trimmed: "/usr//" becomes "/usr". For "///", find_last_not_of returns
    // npos, and npos + 1 wraps to 0. The erase then empties the string, and the next check
    // restores "/".
    if (parent.size() > 1 && parent.back() == '/') {
        parent.erase(parent.find_last_not_of('/') + 1);
        if (parent.empty()) {
            parent = "/";
        }
    }
    // A prefix such as ".co" turns on hidden entries so that ".config" can be offered.
    const bool includeHidden = showHidden || (!prefix.empty() && prefix.front() == '.');
    // The 120-entry cap applies before the prefix filter. A match that sorts after the 120th
    // subfolder is therefore never suggested.
    std::vector<std::string> candidates = listSubfolders(parent, includeHidden, kCompletionScanLimit);
    if (!prefix.empty()) {
        std::erase_if(candidates, [&](const std::string& candidate) {
            return !CaseMapping::lowercased(vexo::pathtext::lastPathComponent(candidate)).starts_with(prefix);
        });
    }
    // The caller's limit is applied last, to the entries that survived the filter.
    return firstItems(std::move(candidates), limit);
}

// Wraps the recursive search with fixed scan bounds. Full-disk access is checked against the home
// folder on every call.
std::vector<FileEntry> searchSubfolders(const std::string& root, const std::string& query, bool showHidden,
                                        bool includeUserLibrary, bool includeCachesAndNoise,
                                        std::int64_t maxResults)
{
    vexo::assertNotOnMainThread("ExplorerSupportEngine::searchSubfolders");
    const std::string home = vexo::paths::homeDirectory();
    const bool fullDiskAccess = VexoPermissionCenter::isFullDiskAccessGranted(home, true);
    // maxResults is clamped to at least 1, so 0 or a negative value still asks for one match.
    const RecursiveSearchOptions options(showHidden, includeUserLibrary, includeCachesAndNoise,
                                         /*descendIntoPackages=*/false, fullDiskAccess, std::max<std::int64_t>(maxResults, 1),
                                         /*maxScannedEntries=*/2'000'000, /*maxDepth=*/24, home);
    return RecursiveSearchEngine::searchSync(root, query, options).matches;
}

// Collects distinct applications in the desktop's order up to the limit, then orders them by the
// collation key of their display names.
std::vector<OpenWithAppInfo> registeredAppsForOpening(const std::string& path, std::int64_t limit)
{
    vexo::assertNotOnMainThread("ExplorerSupportEngine::registeredAppsForOpening");
    struct Named {
        OpenWithAppInfo info;
        std::string key;
    };
    std::vector<Named> apps;
    std::unordered_set<std::string> seen;
    for (const vexo::desktop::DesktopApplication& app : vexo::desktop::applicationsForFile(path)) {
        // Duplicates are detected by desktop file path, so two entries with the same display name
        // but different files both stay. A duplicate also does not count toward the limit.
        if (seen.insert(app.desktopFilePath).second) {
            apps.push_back({OpenWithAppInfo(app.displayName, app.desktopFilePath),
                            StandardCollation::sortKey(app.displayName)});
        }
        // Checked after the first application, so even a limit of 0 offers one.
        if (static_cast<std::int64_t>(apps.size()) >= limit) {
            break;
        }
    }
    // The sort comes after the cut, so the limit keeps the desktop's first choices and only then
    // orders them. Desktop order B, A, C with a limit of 2 gives A, B.
    std::stable_sort(apps.begin(), apps.end(), [](const Named& a, const Named& b) { return a.key < b.key; });
    std::vector<OpenWithAppInfo> result;
    result.reserve(apps.size());
    for (Named& app : apps) {
        result.push_back(std::move(app.info));
    }
    return result;
}

// Lengths are in UTF-16 units. For "report.tar.gz", whole is 13 and the extension "gz" is 2, so
// the range is {0, 10}, which selects "report.tar". "café.txt" gives {0, 4}.
TextRange stemSelectionRange(std::string_view name, bool isDirectory)
{
    const std::int64_t whole = utf16Length(name);
    if (isDirectory) {
        return {0, whole};
    }
    // A dot-file such as ".bashrc" has no extension here, so it is selected whole.
    const std::string extension = vexo::pathtext::pathExtension(name);
    if (extension.empty()) {
        return {0, whole};
    }
    // The clamp to 0 keeps the length from going negative.
    return {0, std::max<std::int64_t>(0, whole - utf16Length(extension) - 1)};
}

// Holds one compiled matcher per glob piece, kept behind a pointer so the header needs no ICU
// types.
struct GlobPatternMatcher::Compiled {
    std::vector<std::unique_ptr<icu::RegexMatcher>> matchers;
};

// Splits the pattern on ",", ";" and spaces into trimmed, non-empty pieces and compiles each piece
// into a case-insensitive regex. "*.jpg, *.png" gives two pieces. An empty or blank pattern gives
// no matchers, and then matches() is always false.
GlobPatternMatcher::GlobPatternMatcher(std::string_view pattern) : compiled_(std::make_unique<Compiled>())
{
    std::vector<std::string> pieces;
    std::string current;
    const auto flush = [&] {
        std::string piece = vexo::utf8::trimmed(current);
        if (!piece.empty()) {
            pieces.push_back(std::move(piece));
        }
        current.clear();
    };
    // Splitting byte by byte is sound, because the three separators are ASCII and never appear
    // inside a multi-byte UTF-8 sequence.
    for (char c : pattern) {
        if (c == ',' || c == ';' || c == ' ') {
            flush();
        } else {
            current.push_back(c);
        }
    }
    flush();
    for (const std::string& piece : pieces) {
        // Every character but the two wildcards is taken literally, written as a code-point escape.
        const icu::UnicodeString glob = icu::UnicodeString::fromUTF8(piece);
        icu::UnicodeString expression;
        // The loop steps by code point, so a surrogate pair becomes one escape rather than two.
        for (int32_t i = 0; i < glob.length();) {
            const UChar32 c = glob.char32At(i);
            i += U16_LENGTH(c);
            if (c == '*') {
                expression.append(u".*");
            } else if (c == '?') {
                expression.append(u".");
            } else {
                // The doubled braces are literal in fmt. "." becomes "\x{2E}", so "*.jpg" compiles
                // to ".*\x{2E}\x{6A}\x{70}\x{67}", and regex metacharacters in a name pattern lose
                // their meaning.
                const std::string escape = fmt::format("\\x{{{:X}}}", static_cast<std::uint32_t>(c));
                expression.append(icu::UnicodeString::fromUTF8(escape));
            }
        }
        UErrorCode status = U_ZERO_ERROR;
        auto matcher = std::make_unique<icu::RegexMatcher>(expression, UREGEX_CASE_INSENSITIVE, status);
        // A piece that fails to compile is dropped, and the other pieces still match.
        if (U_SUCCESS(status)) {
            compiled_->matchers.push_back(std::move(matcher));
        }
    }
}

GlobPatternMatcher::~GlobPatternMatcher() = default;
GlobPatternMatcher::GlobPatternMatcher(GlobPatternMatcher&&) noexcept = default;
GlobPatternMatcher& GlobPatternMatcher::operator=(GlobPatternMatcher&&) noexcept = default;

// Returns true at the first glob that matches the whole name. The method is not const because each
// matcher keeps the state of its last input.
bool GlobPatternMatcher::matches(std::string_view name)
{
    if (compiled_->matchers.empty()) {
        return false;
    }
    const icu::UnicodeString subject =
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    for (const auto& matcher : compiled_->matchers) {
        UErrorCode status = U_ZERO_ERROR;
        // The reset points the matcher at this name and clears its position from the previous
        // call.
        matcher->reset(subject);
        // The whole name must match; a final line break is not let through as "$" would.
        if (matcher->matches(status) && U_SUCCESS(status)) {
            return true;
        }
    }
    return false;
}

// Compiles the pattern on every call. For many names, a single GlobPatternMatcher avoids
// recompiling.
bool matchesGlobPattern(std::string_view name, std::string_view pattern)
{
    return GlobPatternMatcher(pattern).matches(name);
}

// With 10 items and 4 columns: up from 5 gives 1, up from 2 gives 0, down from 5 gives 9, and down
// from 6 is clamped to 9. A missing or out-of-range current index goes to the last item for `end`
// and to 0 otherwise. A column count below 1 is treated as 1.
std::optional<std::int64_t> nextGridIndex(std::optional<std::int64_t> current, std::int64_t count,
                                          std::int64_t columns, GridMoveDirection direction)
{
    if (count < 1) {
        return std::nullopt;
    }
    const std::int64_t last = count - 1;
    if (!current || *current < 0 || *current > last) {
        return direction == GridMoveDirection::end ? last : 0;
    }
    const std::int64_t step = std::max<std::int64_t>(columns, 1);
    const std::int64_t index = *current;
    switch (direction) {
    case GridMoveDirection::left:
        return std::max<std::int64_t>(index - 1, 0);
    case GridMoveDirection::right:
        return std::min(index + 1, last);
    case GridMoveDirection::up:
        return index >= step ? index - step : 0;
    case GridMoveDirection::down:
        // Comparing against last - step, rather than index + step, keeps the sum from overflowing.
        // A move down from a row with no full row beneath it lands on the last item.
        return index <= last - step ? index + step : last;
    case GridMoveDirection::home:
        return 0;
    case GridMoveDirection::end:
        return last;
    }
    // This is reached only if `direction` holds none of the listed values.
    return std::nullopt;
}

} // namespace ExplorerSupportEngine
