/*
 * Tests the catalog value types. Decoding is strict: one missing or wrongly typed required key
 * anywhere makes the whole document fail with TypeError, while optional keys may be absent or null
 * and unknown keys are ignored. The tests also cover writing back in a fixed key order, sync-meta
 * text coding, language fallback for texts and lists, the RAM-fit thresholds, the free-pricing
 * rule, the case rules of lookups and filters, equality agreeing with hashing, and the shipped
 * fallback document.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

#include "CatalogFixtures.h"
#include "VexoKit/Cloud/VexoAIModelCatalog.h"
#include "VexoKit/Cloud/VexoAIModelRegistry.h"

namespace catalog = vexo::test::catalog;
using vexo::json::Value;

namespace {

VexoAIModelSpec modelFrom(const Value& json) { return VexoAIModelSpec::fromJson(json); }

// Builds model "m" from the fixture with the given deployment; a localSpecs object is set only
// when one is passed, otherwise the fixture's JSON is left as it is.
VexoAIModelSpec localModel(std::optional<Value> localSpecs, const std::string& deployment = "local")
{
    auto json = catalog::model("m");
    json["deployment"] = deployment;
    if (localSpecs) {
        json["localSpecs"] = *localSpecs;
    }
    return modelFrom(json);
}

} // namespace

TEST(VexoAIModelCatalog, OneBadKeyAnywhereFailsTheWholeDocument)
{
    struct Case {
        const char* what;
        std::function<void(Value&)> change;
    };
    // Each case breaks exactly one thing in an otherwise valid two-model document; a nested break,
    // or one in the second model, must fail the whole parse just the same.
    const Case cases[] = {
        {"document without ttlSeconds", [](Value& d) { d.erase("ttlSeconds"); }},
        {"document with a text schemaVersion", [](Value& d) { d["schemaVersion"] = "1"; }},
        {"document with models as an object", [](Value& d) { d["models"] = Value::object(); }},
        {"document with a fractional ttl", [](Value& d) { d["ttlSeconds"] = 1.5; }},
        {"provider without apiKeyPrefix", [](Value& d) { d["providers"][0].erase("apiKeyPrefix"); }},
        {"provider with a null name", [](Value& d) { d["providers"][0]["name"] = nullptr; }},
        {"provider description without en", [](Value& d) { d["providers"][0]["description"].erase("en"); }},
        {"model without tags", [](Value& d) { d["models"][0].erase("tags"); }},
        {"model with a text contextWindow", [](Value& d) { d["models"][0]["contextWindow"] = "8192"; }},
        {"model with a Boolean temperature", [](Value& d) { d["models"][0]["defaultTemperature"] = true; }},
        {"model with an empty pricing object", [](Value& d) { d["models"][0]["pricing"] = Value::object(); }},
        {"model capabilities without audioOutput", [](Value& d) { d["models"][0]["capabilities"].erase("audioOutput"); }},
        {"model alias that is a number", [](Value& d) { d["models"][0]["aliases"] = Value::array({1}); }},
        {"model strengths with a text list", [](Value& d) { d["models"][0]["strengths"]["tr"] = "a"; }},
        {"local specs with a text minRamGb", [](Value& d) { d["models"][0]["localSpecs"] = {{"minRamGb", "8"}}; }},
        {"performance without speedTier", [](Value& d) { d["models"][0]["performance"] = {{"qualityScore", 3}}; }},
        {"second model broken", [](Value& d) { d["models"][1].erase("summary"); }},
    };
    // The untouched document must decode, so any throw below comes from the single change under
    // test.
    const Value valid = catalog::document({catalog::model("a"), catalog::model("b")});
    EXPECT_NO_THROW(VexoAIModelCatalogDocument::fromJson(valid));
    for (const auto& c : cases) {
        Value changed = valid;
        c.change(changed);
        EXPECT_THROW(VexoAIModelCatalogDocument::fromJson(changed), vexo::json::TypeError) << c.what;
    }
    // One hundred nested empty arrays are not a document and must fail with TypeError, not with
    // another exception.
    EXPECT_THROW(VexoAIModelCatalogDocument::decode(std::string(100, '[') + std::string(100, ']')), vexo::json::TypeError);
}

TEST(VexoAIModelCatalog, OptionalKeysAbsentOrNullAndUnknownKeysIgnored)
{
    Value json = catalog::model("m");
    // The first two keys are set to null, localSpecs to an empty object, and an unknown nested key
    // is added.
    json["pricing"] = nullptr;
    json["license"] = nullptr;
    json["localSpecs"] = Value::object();
    json["somethingNew"] = {{"nested", true}};
    const auto model = modelFrom(json);
    EXPECT_FALSE(model.pricing);
    EXPECT_FALSE(model.license);
    ASSERT_TRUE(model.localSpecs);
    // An empty localSpecs object decodes to specs that are present with every field at its
    // default, not to absent specs.
    EXPECT_EQ(*model.localSpecs, VexoAILocalModelSpecs{});

    // Written back: table order, absent optionals left out, an empty local-specs object kept.
    const auto written = model.toJson();
    EXPECT_FALSE(written.contains("pricing"));
    EXPECT_FALSE(written.contains("license"));
    EXPECT_FALSE(written.contains("somethingNew"));
    EXPECT_EQ(written["localSpecs"], VexoOrderedJson::object());
    EXPECT_EQ(written.begin().key(), "id");
    // Writing to text and reading back gives an equal model.
    EXPECT_EQ(VexoAIModelSpec::fromJson(Value::parse(written.dump())), model);

    const auto document = VexoAIModelCatalogDocument::fromJson(catalog::document({json}));
    // Whole documents also survive encoding and decoding unchanged.
    EXPECT_EQ(VexoAIModelCatalogDocument::decode(document.toJson().dump()), document);
}

TEST(VexoAIModelCatalog, SyncMetaCoding)
{
    VexoAIModelSyncMeta meta;
    meta.sourceUrl = "https://c.example/models.json";
    meta.lastCheckedAt = "2026-12-01T00:00:00Z";
    meta.origin = VexoAICatalogOrigin::localCache;
    const std::string encoded = meta.encoded();
    // An unset etag is left out of the text entirely.
    EXPECT_EQ(encoded.find("etag"), std::string::npos);
    // The text is pretty-printed with two-space indentation, and the keys come in alphabetical
    // order.
    EXPECT_EQ(encoded, "{\n  \"lastCheckedAt\": \"2026-12-01T00:00:00Z\",\n  \"origin\": \"localCache\",\n"
                       "  \"sourceUrl\": \"https://c.example/models.json\"\n}");
    EXPECT_EQ(VexoAIModelSyncMeta::decode(encoded), meta);

    // The bad inputs are an unknown origin name, a numeric origin, a missing sourceUrl and a
    // numeric etag.
    for (const char* bad : {R"({"sourceUrl":"u","origin":"cache"})", R"({"sourceUrl":"u","origin":1})",
                            R"({"origin":"remote"})", R"({"sourceUrl":"u","origin":"remote","etag":5})"}) {
        EXPECT_THROW(VexoAIModelSyncMeta::decode(bad), vexo::json::TypeError) << bad;
    }
    EXPECT_EQ(VexoAICatalogOrigins::fromRawValue("bundled"), VexoAICatalogOrigin::bundled);
    // Raw values are case-sensitive: "Tight" is not recognised, but "tight" is.
    EXPECT_EQ(VexoAIRamFits::fromRawValue("Tight"), std::nullopt);
    EXPECT_EQ(VexoAIRamFits::fromRawValue("tight"), VexoAIRamFit::tight);
}

TEST(VexoAIModelCatalog, ResolvesTextsByLanguage)
{
    // The first field holds the Turkish text and the second the English text. A Turkish lookup
    // takes the Turkish text, and any other language takes the English text; either falls back to
    // the other when its own is empty.
    const VexoAILocalizedText noTurkish{"", "english"};
    const VexoAILocalizedText noEnglish{"türkçe", ""};
    EXPECT_EQ(noTurkish.resolved(VexoLanguage::tr), "english");
    EXPECT_EQ(noEnglish.resolved(VexoLanguage::de), "türkçe");
    EXPECT_EQ(noEnglish.resolved(VexoLanguage::tr), "türkçe");
    EXPECT_EQ((VexoAILocalizedText{"t", "e"}.resolved(VexoLanguage::de)), "e");
    // Only an empty string counts as missing, so a single space is kept.
    EXPECT_EQ((VexoAILocalizedText{" ", "e"}.resolved(VexoLanguage::tr)), " ");
    EXPECT_EQ((VexoAILocalizedList{{}, {"e"}}.resolved(VexoLanguage::tr)), std::vector<std::string>{"e"});
    // A list falls back only when it has no items; a list holding one empty string is kept.
    EXPECT_EQ((VexoAILocalizedList{{""}, {"e"}}.resolved(VexoLanguage::tr)), std::vector<std::string>{""});
}

TEST(VexoAIModelCatalog, RamFitAtTheThresholds)
{
    const Value both = {{"minRamGb", 8}, {"recommendedRamGb", 16}};
    struct Case {
        VexoAIModelSpec model;
        double host;
        VexoAIRamFit fit;
    };
    // With a minimum of 8 and a recommendation of 16: 16.0 is comfortable, 15.9 and 8.0 are tight,
    // and 7.9 exceeds. NaN fails every comparison, so it exceeds too.
    const Case cases[] = {
        {localModel(both), 16.0, VexoAIRamFit::comfortable},
        {localModel(both), 15.9, VexoAIRamFit::tight},
        {localModel(both), 8.0, VexoAIRamFit::tight},
        {localModel(both), 7.9, VexoAIRamFit::exceeds},
        {localModel(both), std::nan(""), VexoAIRamFit::exceeds},
        // Only a recommendation below the default minimum: the recommendation is tested first.
        {localModel(Value{{"recommendedRamGb", 6}}), 7.0, VexoAIRamFit::comfortable},
        {localModel(Value{{"recommendedRamGb", 6}}), 5.0, VexoAIRamFit::exceeds},
        // Empty specs: 8 and 12.
        {localModel(Value::object()), 12.0, VexoAIRamFit::comfortable},
        {localModel(Value::object()), 11.9, VexoAIRamFit::tight},
        {localModel(std::nullopt, "LOCAL"), 64.0, VexoAIRamFit::cloud},
        {localModel(both, " local"), 64.0, VexoAIRamFit::cloud},
        {localModel(both, "cloud"), 64.0, VexoAIRamFit::cloud},
    };
    for (const auto& c : cases) {
        // The host amount and the deployment are printed with any mismatch, to tell the cases
        // apart.
        EXPECT_EQ(c.model.ramFit(c.host), c.fit) << c.host << " " << c.model.deployment;
    }
    // isLocal ignores letter case, whereas the " local" case above shows that a leading space
    // makes ramFit report cloud even when specs are present.
    EXPECT_TRUE(localModel(std::nullopt, "LoCaL").isLocal());
}

TEST(VexoAIModelCatalog, FreeMeansBothMainPricesAbsentOrZero)
{
    // The input price is zero and the output price is absent, so the pricing is free whatever the
    // four other prices are.
    VexoAIModelPricing pricing{"USD", 0.0, std::nullopt, 5.0, 5.0, 5.0, 5.0, false};
    EXPECT_TRUE(pricing.isFree());
    pricing.outputPer1M = 0.5;
    // A free tier flag does not make the pricing free once output costs something.
    pricing.freeTierAvailable = true;
    EXPECT_FALSE(pricing.isFree());
    // With every price absent the pricing counts as free.
    EXPECT_TRUE((VexoAIModelPricing{"USD", {}, {}, {}, {}, {}, {}, false}.isFree()));
}

TEST(VexoAIModelCatalog, LooksUpProvidersAndModels)
{
    auto providerJson = catalog::provider("OpenAI");
    Value doc = catalog::document({catalog::model("first", "p", {"shared-name"}), catalog::model("shared-name", "p"),
                                   catalog::model("Straße", "p"), catalog::model("IQ", "p")});
    doc["providers"].push_back(providerJson);
    const auto document = VexoAIModelCatalogDocument::fromJson(doc);

    // Provider lookup ignores letter case but does not trim, so " openai" finds nothing.
    EXPECT_EQ(document.provider("openai")->id, "OpenAI");
    EXPECT_FALSE(document.provider(" openai"));
    EXPECT_FALSE(document.provider("nobody"));

    // Model lookup trims surrounding whitespace and lowercases before comparing.
    EXPECT_EQ(document.model(" \n FIRST\t")->id, "first");
    EXPECT_EQ(document.model("first-API")->id, "first");
    // An alias of an earlier model wins over a later model's id.
    EXPECT_EQ(document.model("shared-name")->id, "first");
    EXPECT_EQ(document.model("STRASSE"), std::nullopt); // lower-casing, not folding
    EXPECT_EQ(document.model("straße")->id, "Straße");
    // An em space, a line separator and a no-break space are trimmed too, not only ASCII
    // whitespace.
    EXPECT_EQ(document.model("\u2003\u2028iq\u00a0")->id, "IQ");
    // Blank or empty input finds no model.
    EXPECT_FALSE(document.model(" \n "));
    EXPECT_FALSE(document.model(""));
}

TEST(VexoAIModelCatalog, FiltersWithTheirCaseRules)
{
    auto tools = catalog::model("tools", "Local-P");
    tools["deployment"] = "Local";
    tools["capabilities"]["toolCalling"] = true;
    tools["recommendedFor"] = Value::array({"Coding"});
    auto vision = catalog::model("vision", "other");
    vision["capabilities"]["vision"] = true;
    vision["recommendedFor"] = Value::array({"coding"});
    const auto document = VexoAIModelCatalogDocument::fromJson(catalog::document({tools, vision}));

    const auto ids = [](const std::vector<VexoAIModelSpec>& models) {
        std::vector<std::string> out;
        for (const auto& m : models) {
            out.push_back(m.id);
        }
        return out;
    };
    using Ids = std::vector<std::string>;
    // Empty filters keep every model, in document order.
    EXPECT_EQ(ids(document.filteredModels({}, {}, {}, false, false)), (Ids{"tools", "vision"}));
    // The provider filter ignores letter case: "local-p" matches "Local-P".
    EXPECT_EQ(ids(document.filteredModels("local-p", {}, {}, false, false)), Ids{"tools"});
    // An empty provider string means no provider filter, and the deployment filter ignores case,
    // so "LOCAL" matches "Local".
    EXPECT_EQ(ids(document.filteredModels("", "LOCAL", "", false, false)), Ids{"tools"});
    // The recommendedFor filter is case-sensitive: "coding" matches vision's entry but not tools'
    // "Coding".
    EXPECT_EQ(ids(document.filteredModels({}, {}, "coding", false, false)), Ids{"vision"});
    EXPECT_EQ(ids(document.filteredModels({}, {}, {}, true, false)), Ids{"tools"});
    // With both flags set, only a model meeting both conditions would remain, and neither does.
    EXPECT_EQ(ids(document.filteredModels({}, {}, {}, true, true)), Ids{});
}

TEST(VexoAIModelCatalog, EqualRecordsHashAlike)
{
    auto a = modelFrom(catalog::model("m"));
    auto b = a;
    // 0.0 and -0.0 compare equal, so their hashes must agree as well.
    a.defaultTemperature = 0.0;
    b.defaultTemperature = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<VexoAIModelSpec>{}(a), std::hash<VexoAIModelSpec>{}(b));

    VexoAILocalModelSpecs absent;
    VexoAILocalModelSpecs zero;
    zero.minRamGb = 0.0;
    // An absent minRamGb differs from an explicit zero, both in equality and in hash.
    EXPECT_NE(absent, zero);
    EXPECT_NE(std::hash<VexoAILocalModelSpecs>{}(absent), std::hash<VexoAILocalModelSpecs>{}(zero));

    auto renamed = VexoAIProviderSpec::fromJson(catalog::provider("p"));
    auto original = renamed;
    renamed.name = "Other";
    EXPECT_NE(renamed, original); // same id, still unequal
    // The set ends with two entries: the duplicate original merges, while the renamed copy with
    // the same id stays separate.
    std::unordered_set<VexoAIProviderSpec> set{original, renamed, original};
    EXPECT_EQ(set.size(), 2u);
}

TEST(VexoAIModelCatalog, ShippedFallbackHoldsTheThreeProviders)
{
    const auto document = VexoAIModelRegistry::loadBundledFallback();
    // A version other than "fallback" shows the shipped resource was read, not the built-in
    // document used when the resource is missing.
    EXPECT_NE(document.catalogVersion, "fallback");
    ASSERT_FALSE(document.models.empty());
    for (const char* id : {"ollama", "openai", "vexora"}) {
        EXPECT_TRUE(document.provider(id)) << id;
    }
    EXPECT_EQ(document.model("llama3.2")->providerId, "ollama");
    // The shipped ollama provider counts as local.
    EXPECT_TRUE(document.provider("ollama")->isLocal());
    EXPECT_EQ(document.model("gpt-4o-mini")->providerId, "openai");
    EXPECT_EQ(document.model("vexora-auto")->providerId, "vexora");
}
