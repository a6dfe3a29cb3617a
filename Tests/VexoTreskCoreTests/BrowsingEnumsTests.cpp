/*
 * Checks the raw strings, JSON forms, strict parsing, derived numbers and English and Turkish
 * labels of the browsing enumerations, along with GitFileStatus rank ordering and SortSpec
 * decoding. Each enumeration runs through the same helpers. rawValuesInOrder walks allCases<E>()
 * to fix the order. expectExactRawValues pins the spelling, round-trips each value through
 * fromRawValue and JSON, and rejects near misses. expectComposedLabels requires every label in
 * both languages to be non-empty and already in canonical composed form.
 */
#include "VexoTreskCore/Models/BrowsingEnums.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VexoKit/Localization/CanonicalText.h"
#include "VexoKit/Localization/VexoText.h"

namespace {

using vexo::json::Value;

// Maps allCases<E>() through rawValue, so the result's order is exactly the order allCases yields;
// comparing it to a written list pins both spelling and sequence.
template <typename E>
std::vector<std::string> rawValuesInOrder()
{
    std::vector<std::string> raws;
    for (const E value : allCases<E>()) {
        raws.push_back(rawValue(value));
    }
    return raws;
}

// Asserts the whole list first, so a missing or reordered case stops the check before the
// per-value loop. It then round-trips each value through fromRawValue, rawValue and JSON, and
// requires four near misses to fail both fromRawValue and enumFromJson.
template <typename E>
void expectExactRawValues(const std::vector<std::string>& expected)
{
    // The raw values reach the state file and URLs: their spelling and order are the contract.
    ASSERT_EQ(rawValuesInOrder<E>(), expected);
    for (const auto& raw : expected) {
        const auto parsed = fromRawValue<E>(raw);
        ASSERT_TRUE(parsed.has_value()) << raw;
        EXPECT_EQ(rawValue(*parsed), raw);
        EXPECT_EQ(enumFromJson<E>(enumToJson(*parsed)), *parsed) << raw;
        // An empty raw value has no first character to flip, so only its round trips are checked.
        if (raw.empty()) {
            continue;
        }
        std::string flipped = raw;
        // Moves a lower-case ASCII first letter to upper case (minus 32) and anything else up by
        // 32: "single" becomes "Single" and "Red" becomes "red". Either way the string differs in
        // case only, and that alone must make parsing fail.
        flipped[0] = static_cast<char>(flipped[0] >= 'a' && flipped[0] <= 'z' ? flipped[0] - 32 : flipped[0] + 32);
        for (const std::string& nearMiss : {flipped, " " + raw, raw + " ", raw + "\n"}) {
            EXPECT_FALSE(fromRawValue<E>(nearMiss).has_value()) << "\"" << nearMiss << "\"";
            EXPECT_THROW(enumFromJson<E>(Value(nearMiss)), vexo::json::TypeError) << nearMiss;
        }
    }
}

TEST(BrowsingEnums, RawValuesAreExactAndInDeclarationOrder)
{
    expectExactRawValues<PaneLayoutMode>({"single", "dualHorizontal", "dualVertical", "quad"});
    expectExactRawValues<ViewDisplayMode>({"list", "grid", "columns"});
    expectExactRawValues<EnterKeyBehavior>({"commanderOpen", "classicMacRename"});
    expectExactRawValues<SortField>(
        {"name", "size", "modifiedDate", "createdDate", "kind", "fileExtension", "gitStatus"});
    expectExactRawValues<FinderTagColor>({"Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Gray"});
    expectExactRawValues<SmartGroupKind>({"recentToday", "largeFiles", "screenshots", "downloads", "developerRepos"});
    expectExactRawValues<ExplorerGroupBy>({"none", "kindCategory", "modifiedDate", "sizeBucket", "gitStatus"});
    expectExactRawValues<ExplorerViewPreset>(
        {"details", "compactList", "mediumIcons", "largeIcons", "extraLargeIcons", "columns"});
    expectExactRawValues<QuickTypeFilter>({"all", "folders", "images", "documents", "code", "media", "archives"});

    // id() gives the raw value, and fromRawValue matches it case-sensitively: "red" is not
    // FinderTagColor::red there, even though finderTagColorFromTagName accepts it.
    EXPECT_EQ(id(FinderTagColor::red), "Red");
    EXPECT_FALSE(fromRawValue<FinderTagColor>("red").has_value());
    EXPECT_EQ(id(PaneLayoutMode::dualVertical), "dualVertical");
}

// A value decodes only from a JSON string spelled exactly like a raw value. A wrong case, an empty
// string, a number, a bool, null, an array holding the right string and an object keyed by it all
// throw TypeError.
TEST(BrowsingEnums, JsonFormIsTheRawValueStringAndNothingElse)
{
    EXPECT_EQ(enumToJson(EnterKeyBehavior::classicMacRename).dump(), "\"classicMacRename\"");
    EXPECT_EQ(enumFromJson<ViewDisplayMode>(Value("grid")), ViewDisplayMode::grid);
    for (const Value& wrong : {Value("Grid"), Value(""), Value(1), Value(true), Value(nullptr), Value::array({"grid"}),
                               Value::object({{"grid", true}})}) {
        EXPECT_THROW(enumFromJson<ViewDisplayMode>(wrong), vexo::json::TypeError) << wrong.dump();
    }
}

// Tag names are trimmed of ASCII and Unicode blanks, lower-cased without a locale and matched
// whole against the raw value, English, "grey" and Turkish names. Prefixes, longer words, foreign
// names and invalid UTF-8 give nullopt.
TEST(FinderTagColor, FromTagNameTrimsLowercasesWithoutLocaleAndMatchesWholeNames)
{
    const struct {
        std::string name;
        std::optional<FinderTagColor> expected;
    } cases[] = {
        {"red", FinderTagColor::red},
        {"Red", FinderTagColor::red}, // the system tags' own names are the raw values
        {"RED", FinderTagColor::red},
        {" \tGrey\n", FinderTagColor::gray},
        {"grey", FinderTagColor::gray},
        {"Gray", FinderTagColor::gray},
        {"Gri", FinderTagColor::gray},
        {"Kırmızı", FinderTagColor::red},
        {"turuncu", FinderTagColor::orange},
        {"Sarı", FinderTagColor::yellow},
        {"Mavi", FinderTagColor::blue},
        {"MOR", FinderTagColor::purple},
        {"Yes\u0327il", FinderTagColor::green},   // decomposed ş is the same text
        {"\u00A0Yeşil\u2028", FinderTagColor::green}, // Unicode blanks and line separators trim too
        // Capital I lower-cases to the dotted i, never to ı, so Turkish words in capitals miss.
        {"KIRMIZI", std::nullopt},
        {"SARI", std::nullopt},
        {"", std::nullopt},
        {"  \n", std::nullopt},
        {"Rot", std::nullopt},
        {"Red Alert", std::nullopt},
        {"re", std::nullopt},
        {"Reds", std::nullopt},
        {"r\xC3""ed", std::nullopt},
        {"\xFFred", std::nullopt},
    };
    // Each row prints the input in quotes so leading and trailing blanks show in a failure.
    for (const auto& c : cases) {
        EXPECT_EQ(finderTagColorFromTagName(c.name), c.expected) << "\"" << c.name << "\"";
    }
    // Every colour's raw value and both of its localized names map back to it.
    for (const FinderTagColor color : allCases<FinderTagColor>()) {
        EXPECT_EQ(finderTagColorFromTagName(rawValue(color)), color);
        EXPECT_EQ(finderTagColorFromTagName(localizedName(color, VexoLanguage::en)), color);
        EXPECT_EQ(finderTagColorFromTagName(localizedName(color, VexoLanguage::tr)), color);
        // Shifting right by 24 leaves zero only if the colour fits in three bytes, so no colour
        // carries a value in the top byte.
        EXPECT_EQ(hexColor(color) >> 24, 0u) << rawValue(color);
    }
}

// Maps single status letters and the empty string for clean; doubled, lower-case, padded or
// two-letter forms are rejected. It also checks that the declared order of the eight cases is
// their sort rank.
TEST(GitFileStatus, RawLettersAndOrderingByRank)
{
    const struct {
        std::string raw;
        std::optional<GitFileStatus> expected;
    } cases[] = {
        {"", GitFileStatus::clean},   {"?", GitFileStatus::untracked}, {"!", GitFileStatus::ignored},
        {"U", GitFileStatus::conflicted}, {"M", GitFileStatus::modified}, {"??", std::nullopt},
        {"!!", std::nullopt},          {"m", std::nullopt},              {" M", std::nullopt},
        {"MM", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromRawValue<GitFileStatus>(c.raw), c.expected) << "\"" << c.raw << "\"";
    }
    // Clean is the one status whose JSON form is the empty string, and it must decode back from
    // it.
    EXPECT_EQ(enumToJson(GitFileStatus::clean), Value(""));
    EXPECT_EQ(enumFromJson<GitFileStatus>(Value("")), GitFileStatus::clean);

    // byRank comes from allCases, so these checks require that allCases order equals sortRank, and
    // that every comparison operator follows sortRank for all 64 ordered pairs.
    const std::vector<GitFileStatus> byRank = allCases<GitFileStatus>();
    ASSERT_EQ(byRank.size(), 8u);
    for (std::size_t i = 0; i < byRank.size(); ++i) {
        EXPECT_EQ(sortRank(byRank[i]), static_cast<int>(i));
        for (std::size_t j = 0; j < byRank.size(); ++j) {
            EXPECT_EQ(byRank[i] < byRank[j], i < j);
            EXPECT_EQ(byRank[i] <= byRank[j], i <= j);
            EXPECT_EQ(byRank[i] > byRank[j], i > j);
            EXPECT_EQ(byRank[i] >= byRank[j], i >= j);
        }
    }
    EXPECT_EQ(byRank.front(), GitFileStatus::conflicted);
    EXPECT_EQ(byRank.back(), GitFileStatus::clean);

    std::vector<GitFileStatus> rows = {GitFileStatus::clean, GitFileStatus::modified, GitFileStatus::conflicted};
    // std::sort uses operator<, so rank order puts conflicted rows ahead of modified, and clean
    // last.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<GitFileStatus>{GitFileStatus::conflicted, GitFileStatus::modified, GitFileStatus::clean}));
}

// Both dual layouts count two panes. List-style presets and the columns preset report a grid icon
// size of 76, and only the three icon presets change it (68, 96, 132).
TEST(BrowsingEnums, DerivedNumbersOfLayoutsAndPresets)
{
    const struct {
        PaneLayoutMode mode;
        int panes;
    } layouts[] = {
        {PaneLayoutMode::single, 1},
        {PaneLayoutMode::dualHorizontal, 2},
        {PaneLayoutMode::dualVertical, 2},
        {PaneLayoutMode::quad, 4},
    };
    for (const auto& c : layouts) {
        EXPECT_EQ(paneCount(c.mode), c.panes) << rawValue(c.mode);
    }

    const struct {
        ExplorerViewPreset preset;
        ViewDisplayMode mode;
        double iconSize;
    } presets[] = {
        {ExplorerViewPreset::details, ViewDisplayMode::list, 76.0},
        {ExplorerViewPreset::compactList, ViewDisplayMode::list, 76.0},
        {ExplorerViewPreset::mediumIcons, ViewDisplayMode::grid, 68.0},
        {ExplorerViewPreset::largeIcons, ViewDisplayMode::grid, 96.0},
        {ExplorerViewPreset::extraLargeIcons, ViewDisplayMode::grid, 132.0},
        {ExplorerViewPreset::columns, ViewDisplayMode::columns, 76.0},
    };
    for (const auto& c : presets) {
        EXPECT_EQ(displayMode(c.preset), c.mode) << rawValue(c.preset);
        EXPECT_EQ(gridIconSize(c.preset), c.iconSize) << rawValue(c.preset);
    }
}

// fromJson needs all three keys with exact types. The field must be a raw value and both flags
// must be JSON booleans, so 0, "false" and null fail. Extra keys such as "x" are ignored, and any
// non-object input throws TypeError.
TEST(SortSpec, JsonRoundTripAndStrictDecoding)
{
    const SortSpec spec(SortField::modifiedDate, false, true);
    const Value json = spec.toJson();
    EXPECT_EQ(json, Value::parse(R"({"field": "modifiedDate", "ascending": false, "foldersFirst": true})"));
    EXPECT_EQ(SortSpec::fromJson(json), spec);
    EXPECT_EQ(SortSpec::fromJson(Value::parse(R"({"field": "size", "ascending": true, "foldersFirst": false, "x": 1})")),
              SortSpec(SortField::size, true, false));

    const char* failing[] = {
        R"({"field": "size", "ascending": false})",
        R"({"field": "size", "foldersFirst": false})",
        R"({"ascending": false, "foldersFirst": false})",
        R"({"field": "Size", "ascending": false, "foldersFirst": false})",
        R"({"field": 1, "ascending": false, "foldersFirst": false})",
        R"({"field": "size", "ascending": 0, "foldersFirst": false})",
        R"({"field": "size", "ascending": "false", "foldersFirst": false})",
        R"({"field": "size", "ascending": false, "foldersFirst": null})",
        R"(["size", false, false])",
        R"("size")",
        "null",
    };
    for (const char* text : failing) {
        EXPECT_THROW(SortSpec::fromJson(Value::parse(text)), vexo::json::TypeError) << text;
    }

    // Changing one flag must make the specs compare unequal, so equality covers ascending and not
    // only the field.
    SortSpec changed = spec;
    changed.ascending = true;
    EXPECT_NE(changed, spec);
}

TEST(BrowsingEnums, LabelsInEnglishAndTurkish)
{
    const struct {
        std::string english;
        std::string turkish;
        // Captureless lambdas convert to this plain function pointer, letting labels of different
        // enumerations share one table.
        std::string (*labelIn)(VexoLanguage);
    } cases[] = {
        {"Quad 2\u00D72", "Dörtlü 2\u00D72", [](VexoLanguage l) { return label(PaneLayoutMode::quad, l); }},
        {"Dual Vertical", "Çift Panel (Üst/Alt)", [](VexoLanguage l) { return label(PaneLayoutMode::dualVertical, l); }},
        {"Grid", "Izgara", [](VexoLanguage l) { return label(ViewDisplayMode::grid, l); }},
        {"Enter Opens \u00B7 F2 Renames (Commander)", "Enter Açar \u00B7 F2 Yeniden Adlandırır (Pro)",
         [](VexoLanguage l) { return label(EnterKeyBehavior::commanderOpen, l); }},
        {"Enter Renames \u00B7 Ctrl+\u2193 Opens (Classic Mac)", "Enter Adlandırır \u00B7 Ctrl+\u2193 Açar (Klasik Mac)",
         [](VexoLanguage l) { return label(EnterKeyBehavior::classicMacRename, l); }},
        {"Extension", "Uzantı", [](VexoLanguage l) { return label(SortField::fileExtension, l); }},
        {"Modified", "Değiştirilme", [](VexoLanguage l) { return label(SortField::modifiedDate, l); }},
        {"Gray", "Gri", [](VexoLanguage l) { return localizedName(FinderTagColor::gray, l); }},
        {"Downloads", "İndirilenler", [](VexoLanguage l) { return title(SmartGroupKind::downloads, l); }},
        {"Large Files (>100 MB)", "Büyük Dosyalar (>100 MB)",
         [](VexoLanguage l) { return title(SmartGroupKind::largeFiles, l); }},
        {"Type", "Tür", [](VexoLanguage l) { return label(ExplorerGroupBy::kindCategory, l); }},
        {"Extra Large Gallery", "Çok Büyük Galeri", [](VexoLanguage l) { return label(ExplorerViewPreset::extraLargeIcons, l); }},
        {"Docs", "Belgeler", [](VexoLanguage l) { return label(QuickTypeFilter::documents, l); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.labelIn(VexoLanguage::en), c.english);
        EXPECT_EQ(c.labelIn(VexoLanguage::tr), c.turkish);
        // Other languages are looked up by the English text.
        EXPECT_EQ(c.labelIn(VexoLanguage::de), vexoText(c.english, c.turkish, std::nullopt, VexoLanguage::de));
    }
}

// For every case of E and both supported languages, the label must be non-empty and equal to its
// canonicalKey.
template <typename E, typename LabelOf>
void expectComposedLabels(LabelOf labelOf)
{
    for (const E value : allCases<E>()) {
        for (const VexoLanguage language : {VexoLanguage::en, VexoLanguage::tr}) {
            const std::string text = labelOf(value, language);
            EXPECT_FALSE(text.empty()) << rawValue(value);
            // Packs are keyed by composed text; a decomposed label would never be translated.
            EXPECT_EQ(vexo::localization::canonicalKey(text), text) << rawValue(value);
        }
    }
}

// FinderTagColor and SmartGroupKind have no label(); their localizedName and title are checked in
// the same way.
TEST(BrowsingEnums, EveryLabelIsPresentAndInComposedForm)
{
    const auto labelOf = [](auto value, VexoLanguage language) { return label(value, language); };
    expectComposedLabels<PaneLayoutMode>(labelOf);
    expectComposedLabels<ViewDisplayMode>(labelOf);
    expectComposedLabels<EnterKeyBehavior>(labelOf);
    expectComposedLabels<SortField>(labelOf);
    expectComposedLabels<ExplorerGroupBy>(labelOf);
    expectComposedLabels<ExplorerViewPreset>(labelOf);
    expectComposedLabels<QuickTypeFilter>(labelOf);
    expectComposedLabels<FinderTagColor>([](FinderTagColor c, VexoLanguage l) { return localizedName(c, l); });
    expectComposedLabels<SmartGroupKind>([](SmartGroupKind k, VexoLanguage l) { return title(k, l); });
}

} // namespace
