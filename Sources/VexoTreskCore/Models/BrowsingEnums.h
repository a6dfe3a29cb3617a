// The choices with which a pane browses and shows a folder: layout, display mode, keys, sorting, tag
// colours, Git states, smart groups, grouping, view presets and type filters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKit/Utilities/RawValueEnum.h"

// Every enumeration here takes its raw value, exact lookup, case list and JSON form from RawValueEnum.h
// (rawValue, fromRawValue<E>, allCases<E>, enumToJson, enumFromJson<E>). Labels are looked up on each call.

enum class PaneLayoutMode : std::uint8_t { single, dualHorizontal, dualVertical, quad };

template <>
struct RawValueTable<PaneLayoutMode> {
    static constexpr std::pair<PaneLayoutMode, std::string_view> entries[] = {
        {PaneLayoutMode::single, "single"},
        {PaneLayoutMode::dualHorizontal, "dualHorizontal"},
        {PaneLayoutMode::dualVertical, "dualVertical"},
        {PaneLayoutMode::quad, "quad"},
    };
};

inline std::string id(PaneLayoutMode mode) { return rawValue(mode); }
std::string label(PaneLayoutMode mode, VexoLanguage language);
std::string_view symbolName(PaneLayoutMode mode);
int paneCount(PaneLayoutMode mode);

enum class ViewDisplayMode : std::uint8_t { list, grid, columns };

template <>
struct RawValueTable<ViewDisplayMode> {
    static constexpr std::pair<ViewDisplayMode, std::string_view> entries[] = {
        {ViewDisplayMode::list, "list"},
        {ViewDisplayMode::grid, "grid"},
        {ViewDisplayMode::columns, "columns"},
    };
};

inline std::string id(ViewDisplayMode mode) { return rawValue(mode); }
std::string label(ViewDisplayMode mode, VexoLanguage language);
std::string_view symbolName(ViewDisplayMode mode);

enum class EnterKeyBehavior : std::uint8_t { commanderOpen, classicMacRename };

template <>
struct RawValueTable<EnterKeyBehavior> {
    static constexpr std::pair<EnterKeyBehavior, std::string_view> entries[] = {
        {EnterKeyBehavior::commanderOpen, "commanderOpen"},
        {EnterKeyBehavior::classicMacRename, "classicMacRename"},
    };
};

inline std::string id(EnterKeyBehavior behavior) { return rawValue(behavior); }
std::string label(EnterKeyBehavior behavior, VexoLanguage language);

enum class SortField : std::uint8_t { name, size, modifiedDate, createdDate, kind, fileExtension, gitStatus };

template <>
struct RawValueTable<SortField> {
    static constexpr std::pair<SortField, std::string_view> entries[] = {
        {SortField::name, "name"},
        {SortField::size, "size"},
        {SortField::modifiedDate, "modifiedDate"},
        {SortField::createdDate, "createdDate"},
        {SortField::kind, "kind"},
        {SortField::fileExtension, "fileExtension"},
        {SortField::gitStatus, "gitStatus"},
    };
};

inline std::string id(SortField field) { return rawValue(field); }
std::string label(SortField field, VexoLanguage language);

// A pane's complete sort. No defaults: whoever makes one chooses the starting sort.
struct SortSpec {
    SortSpec(SortField field, bool ascending, bool foldersFirst)
        : field(field), ascending(ascending), foldersFirst(foldersFirst)
    {
    }

    SortField field;
    bool ascending;
    bool foldersFirst;

    // {"ascending": Boolean, "field": raw value, "foldersFirst": Boolean}.
    vexo::json::Value toJson() const;
    // All three keys are required with their exact types; other keys are ignored. Throws vexo::json::TypeError.
    static SortSpec fromJson(const vexo::json::Value& value);

    friend bool operator==(const SortSpec&, const SortSpec&) = default;
};

// The colour tags of file tags. The raw values are the tags' own names, capitalised.
enum class FinderTagColor : std::uint8_t { red, orange, yellow, green, blue, purple, gray };

template <>
struct RawValueTable<FinderTagColor> {
    static constexpr std::pair<FinderTagColor, std::string_view> entries[] = {
        {FinderTagColor::red, "Red"},
        {FinderTagColor::orange, "Orange"},
        {FinderTagColor::yellow, "Yellow"},
        {FinderTagColor::green, "Green"},
        {FinderTagColor::blue, "Blue"},
        {FinderTagColor::purple, "Purple"},
        {FinderTagColor::gray, "Gray"},
    };
};

inline std::string id(FinderTagColor color) { return rawValue(color); }
std::string localizedName(FinderTagColor color, VexoLanguage language);
// The display colour as 0xRRGGBB.
std::uint32_t hexColor(FinderTagColor color);
// The colour of a tag name in English or Turkish: trimmed, lower-cased without regard to the locale
// (so "KIRMIZI" is no colour: its capital I becomes a dotted i) and compared canonically; nothing else is tried.
std::optional<FinderTagColor> finderTagColorFromTagName(std::string_view name);

// Git's one-letter status codes. Declared in rank order, so the built-in comparison of two statuses
// is the comparison of their sortRank: conflicts first, unchanged files last.
enum class GitFileStatus : std::uint8_t {
    conflicted = 0,
    modified = 1,
    added = 2,
    renamed = 3,
    deleted = 4,
    untracked = 5,
    ignored = 6,
    clean = 7,
};

template <>
struct RawValueTable<GitFileStatus> {
    static constexpr std::pair<GitFileStatus, std::string_view> entries[] = {
        {GitFileStatus::conflicted, "U"},
        {GitFileStatus::modified, "M"},
        {GitFileStatus::added, "A"},
        {GitFileStatus::renamed, "R"},
        {GitFileStatus::deleted, "D"},
        {GitFileStatus::untracked, "?"},
        {GitFileStatus::ignored, "!"},
        {GitFileStatus::clean, ""},
    };
};

inline int sortRank(GitFileStatus status) { return static_cast<int>(status); }

enum class SmartGroupKind : std::uint8_t { recentToday, largeFiles, screenshots, downloads, developerRepos };

template <>
struct RawValueTable<SmartGroupKind> {
    static constexpr std::pair<SmartGroupKind, std::string_view> entries[] = {
        {SmartGroupKind::recentToday, "recentToday"},
        {SmartGroupKind::largeFiles, "largeFiles"},
        {SmartGroupKind::screenshots, "screenshots"},
        {SmartGroupKind::downloads, "downloads"},
        {SmartGroupKind::developerRepos, "developerRepos"},
    };
};

inline std::string id(SmartGroupKind kind) { return rawValue(kind); }
std::string title(SmartGroupKind kind, VexoLanguage language);
std::string_view symbolName(SmartGroupKind kind);

enum class ExplorerGroupBy : std::uint8_t { none, kindCategory, modifiedDate, sizeBucket, gitStatus };

template <>
struct RawValueTable<ExplorerGroupBy> {
    static constexpr std::pair<ExplorerGroupBy, std::string_view> entries[] = {
        {ExplorerGroupBy::none, "none"},
        {ExplorerGroupBy::kindCategory, "kindCategory"},
        {ExplorerGroupBy::modifiedDate, "modifiedDate"},
        {ExplorerGroupBy::sizeBucket, "sizeBucket"},
        {ExplorerGroupBy::gitStatus, "gitStatus"},
    };
};

inline std::string id(ExplorerGroupBy groupBy) { return rawValue(groupBy); }
std::string label(ExplorerGroupBy groupBy, VexoLanguage language);

// The ribbon's view presets; not stored anywhere, so no JSON form is used.
enum class ExplorerViewPreset : std::uint8_t { details, compactList, mediumIcons, largeIcons, extraLargeIcons, columns };

template <>
struct RawValueTable<ExplorerViewPreset> {
    static constexpr std::pair<ExplorerViewPreset, std::string_view> entries[] = {
        {ExplorerViewPreset::details, "details"},
        {ExplorerViewPreset::compactList, "compactList"},
        {ExplorerViewPreset::mediumIcons, "mediumIcons"},
        {ExplorerViewPreset::largeIcons, "largeIcons"},
        {ExplorerViewPreset::extraLargeIcons, "extraLargeIcons"},
        {ExplorerViewPreset::columns, "columns"},
    };
};

inline std::string id(ExplorerViewPreset preset) { return rawValue(preset); }
std::string label(ExplorerViewPreset preset, VexoLanguage language);
std::string_view symbolName(ExplorerViewPreset preset);
ViewDisplayMode displayMode(ExplorerViewPreset preset);
// Icon size in points; only the three icon presets differ from 76.
double gridIconSize(ExplorerViewPreset preset);

enum class QuickTypeFilter : std::uint8_t { all, folders, images, documents, code, media, archives };

template <>
struct RawValueTable<QuickTypeFilter> {
    static constexpr std::pair<QuickTypeFilter, std::string_view> entries[] = {
        {QuickTypeFilter::all, "all"},
        {QuickTypeFilter::folders, "folders"},
        {QuickTypeFilter::images, "images"},
        {QuickTypeFilter::documents, "documents"},
        {QuickTypeFilter::code, "code"},
        {QuickTypeFilter::media, "media"},
        {QuickTypeFilter::archives, "archives"},
    };
};

inline std::string id(QuickTypeFilter filter) { return rawValue(filter); }
std::string label(QuickTypeFilter filter, VexoLanguage language);
std::string_view symbolName(QuickTypeFilter filter);
