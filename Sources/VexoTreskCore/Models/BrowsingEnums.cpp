/*
 * Supplies the English and Turkish labels, symbol names, pane counts, tag colours and view-preset
 * details for the browsing enumerations, plus the JSON form of SortSpec. Each enumeration has a
 * constexpr table of CaseTexts rows: textsOf scans a table for the row of a value, and labelOf
 * hands that row's two texts to vexoText, so a label is built on every call rather than cached.
 * Tag colours and view presets also have a second table of non-text details, which hexColor,
 * finderTagColorFromTagName, displayMode and gridIconSize scan in the same way. Tag names are
 * matched only after locale-independent ICU lower-casing.
 */
#include "VexoTreskCore/Models/BrowsingEnums.h"

#include <array>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>

#include "VexoKit/Localization/CanonicalText.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/Utf8.h"

namespace {

// Holds one row per enumeration case: the English label, the Turkish label and a symbol name. Rows
// of enumerations that offer no symbolName leave symbol empty.
template <typename E>
struct CaseTexts {
    E value;
    std::string_view en;
    std::string_view tr;
    std::string_view symbol;
};

// This is a linear scan, so the order of rows in a table does not affect lookup.
template <typename E, std::size_t N>
const CaseTexts<E>& textsOf(const std::array<CaseTexts<E>, N>& table, E value)
{
    for (const auto& entry : table) {
        if (entry.value == value) {
            return entry;
        }
    }
    return table.front(); // every case is in its table; unreachable for a valid value
}

// Finds the row for value and lets vexoText pick its English or Turkish text for language; no
// third text is passed.
template <typename E, std::size_t N>
std::string labelOf(const std::array<CaseTexts<E>, N>& table, E value, VexoLanguage language)
{
    const auto& texts = textsOf(table, value);
    return vexoText(texts.en, texts.tr, std::nullopt, language);
}

// Each table lists every case exactly once. A case left out would silently get the front row's
// texts through textsOf's fallback.
constexpr std::array<CaseTexts<PaneLayoutMode>, 4> kPaneLayoutTexts{{
    {PaneLayoutMode::single, "Single Pane", "Tek Panel", "rectangle"},
    {PaneLayoutMode::dualHorizontal, "Dual Horizontal", "Çift Panel (Yan Yana)", "rectangle.split.2x1"},
    {PaneLayoutMode::dualVertical, "Dual Vertical", "Çift Panel (Üst/Alt)", "rectangle.split.1x2"},
    {PaneLayoutMode::quad, "Quad 2\u00D72", "Dörtlü 2\u00D72", "rectangle.split.2x2"},
}};

constexpr std::array<CaseTexts<ViewDisplayMode>, 3> kViewDisplayTexts{{
    {ViewDisplayMode::list, "List", "Liste", "list.bullet"},
    {ViewDisplayMode::grid, "Grid", "Izgara", "square.grid.2x2"},
    {ViewDisplayMode::columns, "Columns", "Sütunlar", "rectangle.split.3x1"},
}};

// Command-Down is Ctrl+Down on Linux, so the label names the key the user actually presses.
constexpr std::array<CaseTexts<EnterKeyBehavior>, 2> kEnterKeyTexts{{
    {EnterKeyBehavior::commanderOpen, "Enter Opens \u00B7 F2 Renames (Commander)",
     "Enter Açar \u00B7 F2 Yeniden Adlandırır (Pro)", {}},
    {EnterKeyBehavior::classicMacRename, "Enter Renames \u00B7 Ctrl+\u2193 Opens (Classic Mac)",
     "Enter Adlandırır \u00B7 Ctrl+\u2193 Açar (Klasik Mac)", {}},
}};

constexpr std::array<CaseTexts<SortField>, 7> kSortFieldTexts{{
    {SortField::name, "Name", "Ad", {}},
    {SortField::size, "Size", "Boyut", {}},
    {SortField::modifiedDate, "Modified", "Değiştirilme", {}},
    {SortField::createdDate, "Created", "Oluşturulma", {}},
    {SortField::kind, "Kind", "Tür", {}},
    {SortField::fileExtension, "Extension", "Uzantı", {}},
    {SortField::gitStatus, "Git Status", "Git Durumu", {}},
}};

constexpr std::array<CaseTexts<FinderTagColor>, 7> kTagColorTexts{{
    {FinderTagColor::red, "Red", "Kırmızı", {}},
    {FinderTagColor::orange, "Orange", "Turuncu", {}},
    {FinderTagColor::yellow, "Yellow", "Sarı", {}},
    {FinderTagColor::green, "Green", "Yeşil", {}},
    {FinderTagColor::blue, "Blue", "Mavi", {}},
    {FinderTagColor::purple, "Purple", "Mor", {}},
    {FinderTagColor::gray, "Gray", "Gri", {}},
}};

// hex is the display colour as 0xRRGGBB. acceptedNames holds the lower-case names that
// finderTagColorFromTagName compares against; only gray fills all three slots, because it also
// accepts the spelling grey.
struct TagColorDetails {
    FinderTagColor color;
    std::uint32_t hex;
    std::array<std::string_view, 3> acceptedNames; // English first, then Turkish; empty slots unused
};

constexpr std::array<TagColorDetails, 7> kTagColorDetails{{
    {FinderTagColor::red, 0xFF5A6E, {"red", "kırmızı", {}}},
    {FinderTagColor::orange, 0xFF9F43, {"orange", "turuncu", {}}},
    {FinderTagColor::yellow, 0xFFD95A, {"yellow", "sarı", {}}},
    {FinderTagColor::green, 0x3EE6A8, {"green", "yeşil", {}}},
    {FinderTagColor::blue, 0x5CC4FF, {"blue", "mavi", {}}},
    {FinderTagColor::purple, 0xB88BFF, {"purple", "mor", {}}},
    {FinderTagColor::gray, 0x9CA7B8, {"gray", "grey", "gri"}},
}};

constexpr std::array<CaseTexts<SmartGroupKind>, 5> kSmartGroupTexts{{
    {SmartGroupKind::recentToday, "Modified Today", "Bugün Değiştirilenler", "clock.arrow.circlepath"},
    {SmartGroupKind::largeFiles, "Large Files (>100 MB)", "Büyük Dosyalar (>100 MB)",
     "externaldrive.badge.exclamationmark"},
    {SmartGroupKind::screenshots, "Screenshots", "Ekran Görüntüleri", "camera.viewfinder"},
    {SmartGroupKind::downloads, "Downloads", "İndirilenler", "arrow.down.circle"},
    {SmartGroupKind::developerRepos, "Git Projects", "Git Projeleri", "chevron.left.forwardslash.chevron.right"},
}};

constexpr std::array<CaseTexts<ExplorerGroupBy>, 5> kGroupByTexts{{
    {ExplorerGroupBy::none, "None", "Yok", {}},
    {ExplorerGroupBy::kindCategory, "Type", "Tür", {}},
    {ExplorerGroupBy::modifiedDate, "Date Modified", "Değiştirilme Tarihi", {}},
    {ExplorerGroupBy::sizeBucket, "Size", "Boyut", {}},
    {ExplorerGroupBy::gitStatus, "Git Status", "Git Durumu", {}},
}};

// Kept apart from kPresetTexts, this holds the display mode and grid icon size that displayMode
// and gridIconSize look up for each preset.
struct PresetDetails {
    ExplorerViewPreset preset;
    ViewDisplayMode displayMode;
    double gridIconSize;
};

constexpr std::array<CaseTexts<ExplorerViewPreset>, 6> kPresetTexts{{
    {ExplorerViewPreset::details, "Details", "Ayrıntılar", "list.bullet.rectangle"},
    {ExplorerViewPreset::compactList, "Compact List", "Sıkı Liste", "list.bullet"},
    {ExplorerViewPreset::mediumIcons, "Medium Icons", "Orta Simgeler", "square.grid.3x3"},
    {ExplorerViewPreset::largeIcons, "Large Icons", "Büyük Simgeler", "square.grid.2x2"},
    {ExplorerViewPreset::extraLargeIcons, "Extra Large Gallery", "Çok Büyük Galeri", "rectangle.grid.2x2"},
    {ExplorerViewPreset::columns, "Columns", "Sütunlar", "rectangle.split.3x1"},
}};

// The list and column presets also carry 76, which is gridIconSize's fallback as well.
constexpr std::array<PresetDetails, 6> kPresetDetails{{
    {ExplorerViewPreset::details, ViewDisplayMode::list, 76.0},
    {ExplorerViewPreset::compactList, ViewDisplayMode::list, 76.0},
    {ExplorerViewPreset::mediumIcons, ViewDisplayMode::grid, 68.0},
    {ExplorerViewPreset::largeIcons, ViewDisplayMode::grid, 96.0},
    {ExplorerViewPreset::extraLargeIcons, ViewDisplayMode::grid, 132.0},
    {ExplorerViewPreset::columns, ViewDisplayMode::columns, 76.0},
}};

constexpr std::array<CaseTexts<QuickTypeFilter>, 7> kTypeFilterTexts{{
    {QuickTypeFilter::all, "All", "Tümü", "square.grid.2x2"},
    {QuickTypeFilter::folders, "Folders", "Klasörler", "folder.fill"},
    {QuickTypeFilter::images, "Images", "Görseller", "photo"},
    {QuickTypeFilter::documents, "Docs", "Belgeler", "doc.text"},
    {QuickTypeFilter::code, "Code", "Kod", "chevron.left.forwardslash.chevron.right"},
    {QuickTypeFilter::media, "Media", "Medya", "play.rectangle"},
    {QuickTypeFilter::archives, "Archives", "Arşivler", "archivebox"},
}};

// Full Unicode lower-casing with the root locale: never the Turkish rules, whatever the process locale.
std::optional<std::string> lowercasedIndependentOfLocale(std::string_view text)
{
    std::string lowered;
    icu::StringByteSink<std::string> sink(&lowered);
    UErrorCode status = U_ZERO_ERROR;
    // The empty locale string selects the root locale, option 0 keeps the default lower-casing,
    // and no edits are recorded. The lowered text is appended to lowered through the sink.
    icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink,
                              nullptr, status);
    // On any ICU failure the partly written string is discarded instead of being returned.
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return lowered;
}

} // namespace

std::string label(PaneLayoutMode mode, VexoLanguage language) { return labelOf(kPaneLayoutTexts, mode, language); }
std::string_view symbolName(PaneLayoutMode mode) { return textsOf(kPaneLayoutTexts, mode).symbol; }

int paneCount(PaneLayoutMode mode)
{
    // Every case returns inside the switch. The trailing return only answers a value outside the
    // enumeration, such as one cast from a stray byte.
    switch (mode) {
    case PaneLayoutMode::single:
        return 1;
    case PaneLayoutMode::dualHorizontal:
    case PaneLayoutMode::dualVertical:
        return 2;
    case PaneLayoutMode::quad:
        return 4;
    }
    return 1;
}

std::string label(ViewDisplayMode mode, VexoLanguage language) { return labelOf(kViewDisplayTexts, mode, language); }
std::string_view symbolName(ViewDisplayMode mode) { return textsOf(kViewDisplayTexts, mode).symbol; }

std::string label(EnterKeyBehavior behavior, VexoLanguage language)
{
    return labelOf(kEnterKeyTexts, behavior, language);
}

std::string label(SortField field, VexoLanguage language) { return labelOf(kSortFieldTexts, field, language); }

vexo::json::Value SortSpec::toJson() const
{
    // The field is written as its raw value (SortField::modifiedDate becomes "modifiedDate"), so
    // fromJson can read it back with fromRawValue.
    return vexo::json::Value{{"field", rawValue(field)}, {"ascending", ascending}, {"foldersFirst", foldersFirst}};
}

SortSpec SortSpec::fromJson(const vexo::json::Value& value)
{
    // This check comes first, so a non-object gets a message naming its actual JSON type rather
    // than failing on a key lookup.
    if (!value.is_object()) {
        throw vexo::json::TypeError(std::string("SortSpec: expected an object, found ") + value.type_name());
    }
    const auto field = vexo::json::requireString(value, "field");
    // The match against the raw values is exact: "Name" or "NAME" is rejected, and only "name"
    // gives SortField::name.
    const auto parsed = fromRawValue<SortField>(field);
    if (!parsed) {
        throw vexo::json::TypeError("field: unknown value \"" + field + "\"");
    }
    return SortSpec(*parsed, vexo::json::requireBool(value, "ascending"), vexo::json::requireBool(value, "foldersFirst"));
}

std::string localizedName(FinderTagColor color, VexoLanguage language)
{
    return labelOf(kTagColorTexts, color, language);
}

std::uint32_t hexColor(FinderTagColor color)
{
    // Returns 0 only for a value outside kTagColorDetails, since each of the seven cases has a
    // row.
    for (const auto& details : kTagColorDetails) {
        if (details.color == color) {
            return details.hex;
        }
    }
    return 0;
}

std::optional<FinderTagColor> finderTagColorFromTagName(std::string_view name)
{
    // Tag names come from extended attributes as bytes; what is not UTF-8 names no colour.
    if (!vexo::utf8::isValid(name)) {
        return std::nullopt;
    }
    const auto lowered = lowercasedIndependentOfLocale(vexo::utf8::trimmed(name));
    // A name that is blank after trimming, or that ICU could not lower-case, names no colour.
    if (!lowered || lowered->empty()) {
        return std::nullopt;
    }
    // The lowered name goes through canonicalKey before it is compared with the accepted names.
    const std::string key = vexo::localization::canonicalKey(*lowered);
    for (const auto& details : kTagColorDetails) {
        for (const auto accepted : details.acceptedNames) {
            // Empty padding slots are skipped, so they never take part in a match.
            if (!accepted.empty() && accepted == key) {
                return details.color;
            }
        }
    }
    return std::nullopt;
}

std::string title(SmartGroupKind kind, VexoLanguage language) { return labelOf(kSmartGroupTexts, kind, language); }
std::string_view symbolName(SmartGroupKind kind) { return textsOf(kSmartGroupTexts, kind).symbol; }

std::string label(ExplorerGroupBy groupBy, VexoLanguage language) { return labelOf(kGroupByTexts, groupBy, language); }

std::string label(ExplorerViewPreset preset, VexoLanguage language) { return labelOf(kPresetTexts, preset, language); }
std::string_view symbolName(ExplorerViewPreset preset) { return textsOf(kPresetTexts, preset).symbol; }

ViewDisplayMode displayMode(ExplorerViewPreset preset)
{
    // Falls back to list for a value outside kPresetDetails.
    for (const auto& details : kPresetDetails) {
        if (details.preset == preset) {
            return details.displayMode;
        }
    }
    return ViewDisplayMode::list;
}

double gridIconSize(ExplorerViewPreset preset)
{
    // Falls back to 76, the size the list and column presets use, for a value outside
    // kPresetDetails.
    for (const auto& details : kPresetDetails) {
        if (details.preset == preset) {
            return details.gridIconSize;
        }
    }
    return 76.0;
}

std::string label(QuickTypeFilter filter, VexoLanguage language) { return labelOf(kTypeFilterTexts, filter, language); }
std::string_view symbolName(QuickTypeFilter filter) { return textsOf(kTypeFilterTexts, filter).symbol; }
