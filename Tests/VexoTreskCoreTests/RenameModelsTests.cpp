/*
 * Tests the rename models: the case-mode enum's raw names, order, JSON form and labels, the rename
 * rule's JSON encoding and strict decoding, and the preview row's change check and identity.
 * startingRule is a baseline; each decoding failure case alters or removes one key of its JSON, so
 * that key alone explains the failure.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LabelOverrides.h"
#include "VexoKit/Platform/Json.h"
#include "VexoTreskCore/Models/RenameModels.h"

namespace {

namespace json = vexo::json;

BatchRenameRule startingRule()
{
    // The fields are positional, in the same order as the round-trip test's rule: empty texts,
    // template "{name}_{n}", case unchanged, counter values 1, 1 and 3.
    return BatchRenameRule{"", "", false, false, "", "", "{name}_{n}", false, BatchRenameCaseMode::unchanged, 1, 1, 3,
                           false, ""};
}

json::Value startingRuleJson() { return startingRule().toJson(); }

} // namespace

TEST(BatchRenameCaseMode, RawValuesAndOrder)
{
    const std::vector<BatchRenameCaseMode> expected{
        BatchRenameCaseMode::unchanged, BatchRenameCaseMode::lowercase, BatchRenameCaseMode::uppercase,
        BatchRenameCaseMode::titleCase, BatchRenameCaseMode::snakeCase, BatchRenameCaseMode::kebabCase,
        BatchRenameCaseMode::camelCase, BatchRenameCaseMode::asciiSlug};
    // allCases lists the modes in this fixed order, and each mode's id equals its raw value.
    EXPECT_EQ(allCases<BatchRenameCaseMode>(), expected);
    for (BatchRenameCaseMode mode : expected) {
        EXPECT_EQ(id(mode), rawValue(mode));
        EXPECT_EQ(enumFromJson<BatchRenameCaseMode>(enumToJson(mode)), mode);
    }
    // Raw names must match exactly: another letter case, surrounding spaces, a prefix or an empty
    // string are all rejected. The JSON decoder throws where fromRawValue returns empty.
    for (const char* wrong : {"TitleCase", "titlecase", "SNAKECASE", " camelCase", "camelCase ", "ascii Slug",
                              "ascii", ""}) {
        EXPECT_FALSE(fromRawValue<BatchRenameCaseMode>(wrong).has_value()) << wrong;
        EXPECT_THROW(enumFromJson<BatchRenameCaseMode>(json::Value(wrong)), json::TypeError) << wrong;
    }
    EXPECT_THROW(enumFromJson<BatchRenameCaseMode>(json::Value(3)), json::TypeError);
}

TEST(BatchRenameCaseMode, ConventionNamesAreNeverTranslated)
{
    // Turkish translates the descriptive labels but keeps "snake_case" and the slug name
    // unchanged.
    EXPECT_EQ(label(BatchRenameCaseMode::unchanged, VexoLanguage::tr), "Harf Büyüklüğünü Koru");
    EXPECT_EQ(label(BatchRenameCaseMode::uppercase, VexoLanguage::tr), "BÜYÜK HARF");
    EXPECT_EQ(label(BatchRenameCaseMode::snakeCase, VexoLanguage::tr), "snake_case");
    EXPECT_EQ(label(BatchRenameCaseMode::asciiSlug, VexoLanguage::tr), "ASCII Slug (TR→EN)");

    // Overrides are keyed by English label. Those for snake_case, kebab-case and camelCase are
    // ignored, while "Keep Case" and the slug label are replaced.
    LabelOverrides overrides({{"snake_case", "schlangen_fall"},
                              {"kebab-case", "spiess-fall"},
                              {"camelCase", "kamelFall"},
                              {"Keep Case", "Schreibung behalten"},
                              {"ASCII Slug (TR→EN)", "ASCII-Kürzel"}});
    struct Case {
        BatchRenameCaseMode mode;
        const char* german;
    };
    const Case cases[] = {
        {BatchRenameCaseMode::snakeCase, "snake_case"},
        {BatchRenameCaseMode::kebabCase, "kebab-case"},
        {BatchRenameCaseMode::camelCase, "camelCase"},
        {BatchRenameCaseMode::unchanged, "Schreibung behalten"},
        {BatchRenameCaseMode::asciiSlug, "ASCII-Kürzel"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(label(c.mode, VexoLanguage::de), c.german) << rawValue(c.mode);
    }
}

TEST(BatchRenameRule, JsonRoundTripWritesEveryKey)
{
    const BatchRenameRule rule{"(\\d+)",        "#$1",  true, true, "pre-", "-post", "{parent}-{n}", true,
                               BatchRenameCaseMode::asciiSlug, -5, 10, 8, true, " .md "};
    const json::Value encoded = rule.toJson();
    // One key per field, 14 in all. Flags are written as JSON Booleans and the case mode as its
    // raw name.
    EXPECT_EQ(encoded.size(), 14u);
    EXPECT_EQ(encoded.at("caseMode"), "asciiSlug");
    EXPECT_EQ(encoded.at("counterStart"), -5);
    EXPECT_TRUE(encoded.at("useRegex").is_boolean());
    EXPECT_EQ(BatchRenameRule::fromJson(json::parse(json::compact(encoded))), rule);

    const json::Value empty = startingRuleJson();
    EXPECT_EQ(empty.at("findText"), "");
    EXPECT_EQ(empty.at("newExtension"), "");
    EXPECT_EQ(BatchRenameRule::fromJson(empty), startingRule());

    BatchRenameRule extremes = startingRule();
    extremes.counterStart = INT64_MIN;
    extremes.counterStep = INT64_MAX;
    // The signed 64-bit extremes survive a round trip through compact JSON text.
    EXPECT_EQ(BatchRenameRule::fromJson(json::parse(json::compact(extremes.toJson()))), extremes);

    // Texts are kept as bytes.
    BatchRenameRule bytes = startingRule();
    bytes.findText = "caf\xE9";
    EXPECT_EQ(BatchRenameRule::fromJson(bytes.toJson()).findText, "caf\xE9");
}

TEST(BatchRenameRule, DecodingIsStrict)
{
    struct Case {
        const char* what;
        const char* key;
        json::Value replacement; // a discarded value removes the key
    };
    // A discarded value marks a key to erase rather than to replace.
    const json::Value removed = json::Value(json::Value::value_t::discarded);
    const Case failures[] = {
        {"missing newExtension", "newExtension", removed},
        {"missing caseMode", "caseMode", removed},
        {"missing findText", "findText", removed},
        {"null counterStep", "counterStep", nullptr},
        {"null prefix", "prefix", nullptr},
        {"text as number", "suffix", 1},
        {"flag as number", "useRegex", 1},
        {"flag as text", "caseSensitive", "true"},
        {"counter as text", "counterStart", "1"},
        {"counter as Boolean", "counterPadding", true},
        {"counter with fraction", "counterStep", 1.5},
        {"counter beyond 64 bits", "counterStart", json::parse("9223372036854775808")},
        {"counter far beyond 64 bits", "counterStart", json::parse("1e30")},
        {"case mode prefix", "caseMode", "ascii"},
        {"case mode in other letter case", "caseMode", "AsciiSlug"},
        {"case mode as number", "caseMode", 7},
        {"texts as array", "templatePattern", json::Value::array({"{name}"})},
    };
    for (const Case& c : failures) {
        json::Value object = startingRuleJson();
        if (c.replacement.is_discarded()) {
            object.erase(c.key);
        } else {
            object[c.key] = c.replacement;
        }
        EXPECT_THROW(BatchRenameRule::fromJson(object), json::TypeError) << c.what;
    }
    // A top-level value that is not an object is rejected.
    for (const char* notAnObject : {"[]", "null", "\"rule\"", "3"}) {
        EXPECT_THROW(BatchRenameRule::fromJson(json::parse(notAnObject)), json::TypeError) << notAnObject;
    }

    json::Value extra = startingRuleJson();
    // Unknown keys such as "version" are ignored, while known keys are still read.
    extra["version"] = 2;
    extra["caseMode"] = "asciiSlug";
    BatchRenameRule expected = startingRule();
    expected.caseMode = BatchRenameCaseMode::asciiSlug;
    EXPECT_EQ(BatchRenameRule::fromJson(extra), expected);
}

TEST(BatchRenamePreviewItem, ChangedComparesCanonically)
{
    struct Case {
        const char* what;
        std::string original;
        std::string proposed;
        bool changed;
    };
    // Canonically equal UTF-8 forms count as unchanged. A change of letter case counts as a
    // change. Invalid UTF-8 is compared byte by byte.
    const Case cases[] = {
        {"same", "photo.jpg", "photo.jpg", false},
        {"composed vs decomposed", "caf\xC3\xA9.txt", "cafe\xCC\x81.txt", false},
        {"decomposed vs composed", "I\xCC\x87zmir", "\xC4\xB0zmir", false},
        {"letter case only", "Photo.jpg", "photo.jpg", true},
        {"extension", "photo.jpg", "photo.jpeg", true},
        {"invalid UTF-8 same bytes", "caf\xE9", "caf\xE9", false},
        {"invalid UTF-8 other bytes", "caf\xE9", "caf\xE8", true},
        {"empty proposed", "a", "", true},
    };
    for (const Case& c : cases) {
        const BatchRenamePreviewItem row("/d/" + c.original, c.original, c.proposed, false, std::nullopt);
        EXPECT_EQ(row.isChanged(), c.changed) << c.what;
    }
}

TEST(BatchRenamePreviewItem, IdentityIsThePath)
{
    const std::string url = "/photos/IMG\xFF.jpg";
    const BatchRenamePreviewItem first(url, "IMG\xFF.jpg", "a.jpg", false, std::nullopt);
    const BatchRenamePreviewItem second(url, "IMG\xFF.jpg", "b.jpg", true, "A file named \"b.jpg\" already exists.");
    // The id is the url, but equality compares every field, so two rows with the same id can still
    // differ.
    EXPECT_EQ(first.id(), url);
    EXPECT_EQ(first.id(), second.id());
    EXPECT_NE(first, second);
    EXPECT_EQ(first, BatchRenamePreviewItem(url, "IMG\xFF.jpg", "a.jpg", false, std::nullopt));
    EXPECT_EQ(second.conflictReason(), "A file named \"b.jpg\" already exists.");
    // A trailing slash is removed from the id.
    EXPECT_EQ(BatchRenamePreviewItem("/photos/", "photos", "p", false, std::nullopt).id(), "/photos");
}
