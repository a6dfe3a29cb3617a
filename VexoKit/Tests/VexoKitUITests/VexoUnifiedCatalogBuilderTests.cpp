/*
 * Tests how the unified model catalog is assembled and filtered. The filter categories map to raw
 * strings and localized titles. VexoUnifiedCatalogBuilder::buildRows always starts with three
 * built-in Vexora rows and then merges catalog specs with discovered local models. It drops
 * duplicates compared without regard to case, marks installed specs, and sorts rows by priority
 * bands and then by name. Each row carries a RAM fit against the host memory passed in.
 * VexoUnifiedModelRowItem::matches filters a row by category first and then by a trimmed search
 * query compared without regard to case.
 */
#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <string>
#include <vector>

#include "VexoKitUI/UI/Internal/VexoAIModelFilterCategory.h"
#include "VexoKitUI/UI/Internal/VexoUnifiedCatalogBuilder.h"
#include "VexoKitUI/UI/Internal/VexoUnifiedModelRowItem.h"

namespace {

using Rows = std::vector<VexoUnifiedModelRowItem>;
using Category = VexoAIModelFilterCategory;

// Prices are per million tokens in USD; either side may be left empty.
VexoAIModelPricing builderPricing(std::optional<double> input, std::optional<double> output)
{
    VexoAIModelPricing pricing;
    pricing.currency = "USD";
    pricing.inputPer1M = input;
    pricing.outputPer1M = output;
    return pricing;
}

// Family, vendor, tags and summary are derived from the id, so a test can tell which spec a row's
// fields came from. The summary pair holds the Turkish text first and the English text second.
VexoAIModelSpec builderSpec(const std::string& id, const std::string& provider, const std::string& api,
                            const std::string& name, std::int64_t sortOrder = 0, const std::string& deployment = "cloud")
{
    VexoAIModelSpec spec;
    spec.id = id;
    spec.providerId = provider;
    spec.apiModelId = api;
    spec.displayName = name;
    spec.family = "fam-" + id;
    spec.vendor = "Vendor " + provider;
    spec.deployment = deployment;
    spec.contextWindow = 8192;
    spec.sortOrder = sortOrder;
    spec.tags = {"tag-" + id};
    spec.summary = {"Türkçe " + id, "English " + id};
    return spec;
}

VexoAIDiscoveredLocalModel discovered(const std::string& provider, const std::string& api,
                                      std::optional<VexoAIModelSpec> match = std::nullopt,
                                      std::optional<std::int64_t> size = std::nullopt)
{
    // The discovered id is provider/api and the display name is "api (provider)"; match links the
    // model to a catalog spec.
    return {provider + "/" + api, provider, api, api + " (" + provider + ")", size, std::move(match)};
}

VexoAIModelCatalogDocument builderDocument(std::vector<VexoAIModelSpec> models)
{
    VexoAIModelCatalogDocument document;
    document.catalogVersion = "test";
    document.models = std::move(models);
    return document;
}

std::vector<std::string> idsOf(const Rows& rows)
{
    std::vector<std::string> ids;
    for (const auto& row : rows) {
        ids.push_back(row.id);
    }
    return ids;
}

// The pointer refers into rows and is valid only while that vector lives.
const VexoUnifiedModelRowItem* rowWithId(const Rows& rows, const std::string& id)
{
    for (const auto& row : rows) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

// Host RAM defaults to 16 GB so RAM fits are fixed for the test.
Rows buildEnglish(const VexoAIModelCatalogDocument& document, const std::vector<VexoAIDiscoveredLocalModel>& local = {},
                  double hostRam = 16)
{
    return VexoUnifiedCatalogBuilder::buildRows(document, local, VexoLanguage::en, hostRam);
}

TEST(VexoAIModelFilterCategory, RawValuesTitlesAndOrder)
{
    const struct {
        Category category;
        const char* raw;
        const char* en;
        const char* tr;
    } cases[] = {
        {Category::all, "all", "All", "Tümü"},
        {Category::vexora, "vexora", "Vexora", "Vexora"},
        {Category::cloud, "cloud", "Cloud", "Bulut"},
        {Category::local, "local", "Local", "Yerel"},
        {Category::installed, "installed", "Installed", "Yüklü"},
        {Category::reasoning, "reasoning", "Reasoning", "Akıl Yürütme"},
        {Category::vision, "vision", "Vision", "Görsel"},
    };
    std::vector<Category> order;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        order.push_back(c.category);
        EXPECT_EQ(VexoAIModelFilterCategories::rawValue(c.category), c.raw);
        EXPECT_EQ(VexoAIModelFilterCategories::id(c.category), c.raw);
        // fromRawValue accepts exactly the raw string.
        EXPECT_EQ(VexoAIModelFilterCategories::fromRawValue(c.raw), c.category);
        EXPECT_EQ(VexoAIModelFilterCategories::title(c.category, VexoLanguage::en), c.en);
        EXPECT_EQ(VexoAIModelFilterCategories::title(c.category, VexoLanguage::tr), c.tr);
    }
    EXPECT_EQ(VexoAIModelFilterCategories::allCases(), order);
    // An untranslated language still gets a title.
    EXPECT_EQ(VexoAIModelFilterCategories::title(Category::vexora, VexoLanguage::de), "Vexora");
    // Parsing is exact: other letter case, padding, empty and unknown strings all give no
    // category.
    for (const char* wrong : {"All", "VISION", "", " all", "none"}) {
        EXPECT_FALSE(VexoAIModelFilterCategories::fromRawValue(wrong)) << wrong;
    }
}

TEST(VexoUnifiedCatalogBuilder, AnEmptyCatalogGivesTheThreeManagedRows)
{
    const Rows rows = buildEnglish(builderDocument({}));
    ASSERT_EQ(idsOf(rows), (std::vector<std::string>{"vexora/vexora-auto", "vexora/vexora-agent-pro", "vexora/vexora-doc-fast"}));
    const struct {
        const char* name;
        std::int64_t context;
        bool vision, reasoning, isAuto;
        std::int64_t priority;
    } expected[] = {
        {"Vexora Auto (Smart Cost Router)", 200000, true, true, true, 0},
        {"Vexora Agent Pro", 200000, true, true, false, 1},
        {"Vexora Doc Fast", 128000, true, false, false, 2},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(rows[i].displayName, expected[i].name);
        // Each managed api id is its id without the "vexora/" prefix.
        EXPECT_EQ(rows[i].apiModelId, rows[i].id.substr(7));
        EXPECT_EQ(rows[i].providerId, "vexora");
        EXPECT_EQ(rows[i].vendor, "Vexora");
        EXPECT_EQ(rows[i].contextWindow, expected[i].context);
        EXPECT_EQ(rows[i].supportsVision, expected[i].vision);
        EXPECT_EQ(rows[i].supportsReasoning, expected[i].reasoning);
        EXPECT_EQ(rows[i].isManagedAutoRouter, expected[i].isAuto);
        EXPECT_EQ(rows[i].sortPriority, expected[i].priority);
        EXPECT_TRUE(rows[i].isVexoraManaged);
        EXPECT_TRUE(rows[i].supportsTools);
        EXPECT_FALSE(rows[i].pricing);
        EXPECT_FALSE(rows[i].isLocal || rows[i].isInstalledLocally);
        EXPECT_EQ(rows[i].ramFit, VexoAIRamFit::cloud);
        // Managed rows are cloud rows: no price, no local figures.
        EXPECT_FALSE(rows[i].ollamaTag || rows[i].minRamGb || rows[i].localSizeBytes);
    }
    EXPECT_EQ(rows[0].tags, (std::vector<std::string>{"vexora", "auto", "router", "smart", "credits", "recommended"}));
    EXPECT_EQ(rows[0].summaryText,
              "Automatically routes each prompt to the best price/quality model on your shared Vexora Credits.");

    const Rows turkish = VexoUnifiedCatalogBuilder::buildRows(builderDocument({}), {}, VexoLanguage::tr, 16);
    EXPECT_EQ(turkish[0].displayName, "Vexora Auto (Akıllı Maliyet Yönlendirici)");
    EXPECT_EQ(turkish[1].displayName, "Vexora Agent Pro");
    EXPECT_EQ(turkish[2].summaryText,
              "Özetleme, çeviri, e-posta taslakları ve belge iş akışları için çok hızlı ve ekonomik yönetilen model.");
}

TEST(VexoUnifiedCatalogBuilder, ACatalogEntryOfAManagedModelLendsItsFiguresButNeverTheRoutersPrice)
{
    // The provider is upper-case here, yet the spec still attaches to the built-in Auto row.
    auto autoSpec = builderSpec("vexora/vexora-auto", "VEXORA", "vexora-auto", "Catalog Auto");
    autoSpec.contextWindow = 50000;
    autoSpec.capabilities.vision = false;
    autoSpec.capabilities.reasoning = true;
    autoSpec.capabilities.toolCalling = false;
    autoSpec.pricing = builderPricing(1.0, 2.0);
    auto proSpec = builderSpec("vexora/pro", "vexora", "vexora-agent-pro", "Catalog Pro");
    proSpec.aliases = {"VEXORA-AGENT-PRO"};
    proSpec.pricing = builderPricing(3.0, 6.0);
    const Rows rows = buildEnglish(builderDocument({autoSpec, proSpec}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].contextWindow, 50000);
    EXPECT_FALSE(rows[0].supportsVision);
    EXPECT_FALSE(rows[0].supportsTools);
    EXPECT_FALSE(rows[0].pricing);
    // The catalog supplies context, vision and tool support to the Auto row, while its price and
    // display name stay built-in.
    EXPECT_EQ(rows[0].displayName, "Vexora Auto (Smart Cost Router)");
    // The Agent Pro row does take its catalog price, but keeps its built-in summary.
    EXPECT_EQ(rows[1].pricing, proSpec.pricing);
    EXPECT_EQ(rows[1].summaryText,
              "High-capability managed model for complex reasoning, coding, and multi-step agent tasks.");
}

TEST(VexoUnifiedCatalogBuilder, DuplicatesAndLocalModelsMerge)
{
    // A local spec with sortOrder 5; discovered models that carry it as their match mark it
    // installed.
    auto matched = builderSpec("ollama/qwen3:8b", "ollama", "qwen3:8b", "Qwen 3", 5, "local");
    auto tagged = builderSpec("ollama/gemma", "ollama", "gemma3-12b", "Gemma", 7, "local");
    // The Ollama tag differs in letter case from the discovered name below, so matching by tag
    // ignores case.
    tagged.localSpecs = VexoAILocalModelSpecs{};
    tagged.localSpecs->ollamaTag = "Gemma3:12B";
    tagged.localSpecs->minRamGb = 8;
    const struct {
        const char* name;
        std::vector<VexoAIModelSpec> models;
        std::vector<VexoAIDiscoveredLocalModel> local;
        std::vector<std::string> ids;
        // Worked priorities from these cases: managed rows 0 to 2; discovered local rows without a
        // matched spec get 10 plus their index in the discovered list; installed specs 20 plus
        // sortOrder; cloud specs 100 plus sortOrder; local specs not installed 200 plus sortOrder.
        std::vector<std::int64_t> priorities;
    } cases[] = {
        {"the first of two specs differing in letter case wins",
         {builderSpec("p/first", "OpenAI", "GPT-X", "First"), builderSpec("p/second", "openai", "gpt-x", "Second")},
         {},
         {"vexora/vexora-auto", "vexora/vexora-agent-pro", "vexora/vexora-doc-fast", "p/first"},
         {0, 1, 2, 100}},
        {"an unmatched local model takes the place of the catalog spec with its provider and name",
         {builderSpec("ollama/llama3.2", "ollama", "llama3.2", "Llama 3.2", 0, "local")},
         {discovered("ollama", "llama3.2")},
         {"vexora/vexora-auto", "vexora/vexora-agent-pro", "vexora/vexora-doc-fast", "ollama/llama3.2"},
         {0, 1, 2, 10}},
        {"a matched local model marks its spec installed; so does one named by the spec's Ollama tag",
         {matched, tagged, builderSpec("ollama/absent", "ollama", "absent", "Absent", 1, "local")},
         {discovered("ollama", "qwen3:8b", matched, 5'000'000'000), discovered("ollama", "gemma3:12b")},
         {"vexora/vexora-auto", "vexora/vexora-agent-pro", "vexora/vexora-doc-fast", "ollama/gemma3:12b",
          "ollama/qwen3:8b", "ollama/gemma", "ollama/absent"},
         {0, 1, 2, 11, 25, 27, 201}},
        {"the third discovered model gets 12 although the first two made no row",
         {matched},
         {discovered("ollama", "qwen3:8b", matched), discovered("ollama", "QWEN3:8B", matched),
          discovered("lmstudio", "phi-4")},
         {"vexora/vexora-auto", "vexora/vexora-agent-pro", "vexora/vexora-doc-fast", "lmstudio/phi-4",
          "ollama/qwen3:8b"},
         {0, 1, 2, 12, 25}},
        {"a repeated local model makes one row",
         {},
         {discovered("ollama", "mistral"), discovered("OLLAMA", "Mistral")},
         {"vexora/vexora-auto", "vexora/vexora-agent-pro", "vexora/vexora-doc-fast", "ollama/mistral"},
         {0, 1, 2, 10}},
        {"bands: cloud from 100, local not installed from 200, a large sortOrder moves a row down",
         {builderSpec("l/one", "ollama", "one", "One", 0, "LOCAL"), builderSpec("c/late", "p", "late", "Late", 150),
          builderSpec("c/early", "p", "early", "Early", 3)},
         {},
         {"vexora/vexora-auto", "vexora/vexora-agent-pro", "vexora/vexora-doc-fast", "c/early", "l/one", "c/late"},
         {0, 1, 2, 103, 200, 250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same three managed rows; only the catalog and discovered lists
        // change.
        const Rows rows = buildEnglish(builderDocument(c.models), c.local);
        EXPECT_EQ(idsOf(rows), c.ids);
        std::vector<std::int64_t> priorities;
        for (const auto& row : rows) {
            priorities.push_back(row.sortPriority);
        }
        EXPECT_EQ(priorities, c.priorities);
    }

    const Rows rows = buildEnglish(builderDocument({matched, tagged}),
                                   {discovered("ollama", "qwen3:8b", matched, 5'000'000'000), discovered("lmstudio", "phi-4", std::nullopt, 7)});
    const auto* qwen = rowWithId(rows, "ollama/qwen3:8b");
    ASSERT_TRUE(qwen);
    EXPECT_TRUE(qwen->isInstalledLocally);
    // The size comes from the discovered model, and the tags are the spec's tags followed by its
    // family.
    EXPECT_EQ(qwen->localSizeBytes, 5'000'000'000);
    EXPECT_EQ(qwen->summaryText, "English ollama/qwen3:8b");
    EXPECT_EQ(qwen->tags, (std::vector<std::string>{"tag-ollama/qwen3:8b", "fam-ollama/qwen3:8b"}));
    const auto* gemma = rowWithId(rows, "ollama/gemma");
    ASSERT_TRUE(gemma);
    // No gemma3:12b was discovered in this build, so the tagged spec is not installed here.
    EXPECT_FALSE(gemma->isInstalledLocally);
    EXPECT_EQ(gemma->ollamaTag, "Gemma3:12B");
    EXPECT_EQ(gemma->minRamGb, 8);
    const auto* phi = rowWithId(rows, "lmstudio/phi-4");
    ASSERT_TRUE(phi);
    // A discovered model with no spec builds its row from the provider alone: vendor name, local
    // and installed flags, tool support, no context window and tags of local, installed and the
    // provider.
    EXPECT_EQ(phi->vendor, "LM Studio");
    EXPECT_FALSE(phi->ollamaTag);
    EXPECT_EQ(phi->localSizeBytes, 7);
    // With no minimum RAM known, the 16 GB host counts as comfortable.
    EXPECT_EQ(phi->ramFit, VexoAIRamFit::comfortable);
    EXPECT_TRUE(phi->isLocal && phi->isInstalledLocally && phi->supportsTools);
    EXPECT_EQ(phi->contextWindow, 0);
    EXPECT_EQ(phi->tags, (std::vector<std::string>{"local", "installed", "lmstudio"}));
    EXPECT_EQ(phi->summaryText, "Installed locally on this computer (lmstudio). 100% offline.");

    const Rows turkish = VexoUnifiedCatalogBuilder::buildRows(builderDocument({}), {discovered("ollama", "x")},
                                                              VexoLanguage::tr, 16);
    EXPECT_EQ(turkish[3].summaryText, "Bu bilgisayarda yerel olarak kurulu (ollama). %100 çevrimdışı.");
    EXPECT_EQ(turkish[3].vendor, "Ollama");
    // For an Ollama model with no spec, the API name serves as its Ollama tag.
    EXPECT_EQ(turkish[3].ollamaTag, "x");
}

TEST(VexoUnifiedCatalogBuilder, EqualPrioritiesSortByNameIgnoringCaseAndKeepTies)
{
    // All four specs are cloud with sortOrder 0 and share priority 100, so only the name decides
    // their order.
    const Rows rows = buildEnglish(builderDocument({builderSpec("b", "p", "b", "Beta"), builderSpec("a", "p", "a", "alpha"),
                                                    builderSpec("c1", "p", "c1", "Gamma"), builderSpec("c2", "q", "c2", "GAMMA")}));
    const std::vector<std::string> ids = idsOf(rows);
    // "alpha" sorts before "Beta" ignoring case; Gamma and GAMMA compare equal and keep catalog
    // order.
    EXPECT_EQ(std::vector<std::string>(ids.begin() + 3, ids.end()), (std::vector<std::string>{"a", "b", "c1", "c2"}));
}

TEST(VexoUnifiedCatalogBuilder, TheMemoryFitFollowsTheHostGivenToTheBuild)
{
    auto local = builderSpec("l", "ollama", "l", "Local", 0, "local");
    local.localSpecs = VexoAILocalModelSpecs{};
    local.localSpecs->minRamGb = 8;
    const struct {
        double host;
        VexoAIRamFit fit;
    } cases[] = {{16, VexoAIRamFit::comfortable}, {12, VexoAIRamFit::comfortable}, {10, VexoAIRamFit::tight},
                 {8, VexoAIRamFit::tight}, {4, VexoAIRamFit::exceeds}};
    for (const auto& c : cases) {
        EXPECT_EQ(buildEnglish(builderDocument({local}), {}, c.host).back().ramFit, c.fit) << c.host;
    }
    // Reads the memory of the machine running the test, so only a positive value is checked.
    EXPECT_GT(VexoUnifiedCatalogBuilder::hostMemoryGB(), 0.0);
}

TEST(VexoUnifiedModelRowItem, MatchesTheChipFirstThenTheQuery)
{
    VexoUnifiedModelRowItem cloud;
    // The id is never searched: "secret" below must not match even though the id contains it.
    cloud.id = "secret-id";
    cloud.apiModelId = "gemini-2.5-flash";
    cloud.displayName = "Fast One";
    cloud.vendor = "Google";
    cloud.providerId = "google";
    cloud.summaryText = "Quick answers";
    cloud.tags = {"cheap", "Daily"};
    cloud.supportsVision = true;
    VexoUnifiedModelRowItem local = cloud;
    local.isLocal = true;
    local.isInstalledLocally = true;
    const struct {
        const VexoUnifiedModelRowItem* row;
        Category category;
        const char* query;
        bool matches;
    } cases[] = {
        {&cloud, Category::all, " GEMINI\n", true},
        {&cloud, Category::all, "   ", true},
        {&cloud, Category::all, "", true},
        {&cloud, Category::cloud, "fast one", true},
        {&cloud, Category::all, "GOOGLE", true},
        {&cloud, Category::all, "answers", true},
        {&cloud, Category::all, "CHEAP", true},
        {&cloud, Category::all, "DAILY", true},
        {&cloud, Category::all, "secret", false},
        {&cloud, Category::all, "claude", false},
        {&cloud, Category::vision, "", true},
        {&cloud, Category::reasoning, "", false},
        {&cloud, Category::vexora, "", false},
        {&cloud, Category::local, "gemini", false},
        {&cloud, Category::installed, "", false},
        {&local, Category::cloud, "gemini", false},
        {&local, Category::local, "gemini", true},
        {&local, Category::installed, " Flash ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(VexoAIModelFilterCategories::rawValue(c.category)) + " [" + c.query + "]");
        EXPECT_EQ(c.row->matches(c.category, c.query), c.matches);
    }

    // The user's locale takes no part: under Turkish rules "GEMINI" would lower-case to "gemını".
    UErrorCode status = U_ZERO_ERROR;
    // The default ICU locale is saved so it can be restored for later tests.
    const icu::Locale previous = icu::Locale::getDefault();
    icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
    EXPECT_TRUE(cloud.matches(Category::all, "GEMINI"));
    icu::Locale::setDefault(previous, status);
}

} // namespace
