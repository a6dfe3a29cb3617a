/*
 * Checks how catalog rows map to and from the AI configuration and how a row's chips read. Small
 * builders create rows, providers and pricing with only the fields a case needs, and each test
 * walks a table of cases. isRowSelected and currentModelName match a configured model to a row;
 * configForSelection turns a chosen row into provider, endpoint and model; foreignKeyHost reports
 * when an own key would go to another origin; quickPicks chooses the shortcut rows; and the row
 * texts give price, memory and capability chips in English and Turkish.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport/EnvironmentOverride.h"
#include "VexoKitUI/UI/Internal/VexoAIModelRowTexts.h"
#include "VexoKitUI/UI/Internal/VexoAIModelSelection.h"
#include "VexoKitUI/UI/Internal/VexoUnifiedCatalogBuilder.h"

namespace {

using Row = VexoUnifiedModelRowItem;
using Tint = VexoAIModelRowTexts::Tint;

// Leaving a price as nullopt keeps it apart from 0.0, which the price tier cases rely on.
VexoAIModelPricing selectionPricing(std::optional<double> input, std::optional<double> output)
{
    VexoAIModelPricing pricing;
    pricing.currency = "USD";
    pricing.inputPer1M = input;
    pricing.outputPer1M = output;
    return pricing;
}

// The display name is "Name of " plus the id, so it differs from every model string the tests
// type.
Row selectionRow(const std::string& id, const std::string& api, const std::string& provider, bool local = false,
                 std::optional<std::string> tag = std::nullopt)
{
    Row row;
    row.id = id;
    row.apiModelId = api;
    row.displayName = "Name of " + id;
    row.providerId = provider;
    row.isLocal = local;
    row.ollamaTag = std::move(tag);
    return row;
}

// chatPath defaults to /chat/completions; cases override it where the expected endpoint ends in
// another path.
VexoAIProviderSpec selectionProvider(const std::string& id, const std::string& format, const std::string& base,
                                     const std::string& chatPath = "/chat/completions")
{
    VexoAIProviderSpec provider;
    provider.id = id;
    provider.apiFormat = format;
    provider.defaultBaseUrl = base;
    provider.chatPath = chatPath;
    return provider;
}

// Matching ignores letter case and surrounding whitespace, tabs and newlines included, and
// compares against the full id, the API name or the Ollama tag; a prefix such as gemma, a longer
// name such as vexora-auto-2 and an empty model do not match.
TEST(VexoAIModelSelection, ARowIsSelectedByItsNameIdOrOllamaTag)
{
    const Row managed = selectionRow("vexora/vexora-auto", "vexora-auto", "vexora");
    const Row tagged = selectionRow("ollama/gemma", "gemma3-12b", "ollama", true, "Gemma3:12B");
    const struct {
        const Row* row;
        const char* model;
        bool selected;
    } cases[] = {
        {&managed, " VEXORA-AUTO ", true},
        {&managed, "vexora/vexora-auto", true},
        {&managed, "\tVexora/Vexora-Auto\n", true},
        {&managed, "vexora-auto-2", false},
        {&managed, "", false},
        {&tagged, "gemma3:12b", true},
        {&tagged, "GEMMA3-12B", true},
        {&tagged, "gemma", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row->id) + " [" + c.model + "]");
        // The provider plays no part.
        for (const auto provider : VexoAIProviders::allCases()) {
            // Every provider is tried with the same model, showing the result depends on the model
            // string alone; the endpoint x plays no part either.
            EXPECT_EQ(VexoAIModelSelection::isRowSelected(*c.row, {provider, "x", c.model}), c.selected);
        }
    }
}

TEST(VexoAIModelSelection, ChoosingARowWritesTheWholeConfiguration)
{
    // The override lasts for the test's scope; with it the credits endpoint becomes the gateway
    // plus v1/ai/chat/completions, the gateway's trailing slash not doubled.
    vexo::test::EnvironmentOverride gateway("VEXORA_API_URL", "https://gateway.example/");
    const std::string credits = "https://gateway.example/v1/ai/chat/completions";
    const std::string openAI = VexoAIProviders::defaultEndpoint(VexoAIProvider::openAI);
    // rfind with position 0 is a starts-with test: the public OpenAI default must be HTTPS.
    ASSERT_EQ(openAI.rfind("https://", 0), 0u);
    VexoAIModelCatalogDocument document;
    document.providers = {
        selectionProvider("OpenAI", "openai-compatible", "https://api.example/v1/"),
        selectionProvider("anthropic", "anthropic", "https://anthropic.example", "/v1/messages"),
        selectionProvider("plainhttp", "openai-compatible", "http://models.example/v1"),
        selectionProvider("loopback", "openai-compatible", "http://127.0.0.1:9/v1"),
        selectionProvider("lmstudio", "openai-compatible", "//http://127.0.0.1:1234/v1/"),
        selectionProvider("lanstudio", "openai-compatible", "http://studio.lan:1234/v1", "/chat"),
        selectionProvider("homestudio", "openai-compatible", "http://localhost:4321/v1/", "/chat"),
    };
    // The current configurations differ in provider so the cases show what depends on it: among
    // these cases only a cloud row under the credits provider keeps the current provider.
    const VexoAIConfig underOpenAI{VexoAIProvider::openAI, "https://old.example/chat", "old"};
    const VexoAIConfig underCredits{VexoAIProvider::vexoraCredits, "https://old.example/chat", "old"};
    const VexoAIConfig underOllama{VexoAIProvider::ollamaLocal, "http://127.0.0.1:11434/api/chat", "old"};
    Row managed = selectionRow("vexora/vexora-agent-pro", "vexora-agent-pro", "vexora");
    // Marking the row managed is what sends it to the credits gateway even though the current
    // provider is Ollama.
    managed.isVexoraManaged = true;
    const struct {
        const char* name;
        Row row;
        VexoAIConfig current;
        VexoAIConfig expected;
    } cases[] = {
        {"a managed row goes to the gateway", managed, underOllama,
         {VexoAIProvider::vexoraCredits, credits, "vexora-agent-pro"}},
        {"an Ollama row sends its tag", selectionRow("ollama/gemma", "gemma3-12b", "OLLAMA", true, "gemma3:12b"),
         underCredits, {VexoAIProvider::ollamaLocal, "http://127.0.0.1:11434/api/chat", "gemma3:12b"}},
        {"an Ollama row without a tag sends its API name", selectionRow("ollama/x", "x:latest", "ollama", true),
         underOpenAI, {VexoAIProvider::ollamaLocal, "http://127.0.0.1:11434/api/chat", "x:latest"}},
        {"a local row gets one slash between base and path", selectionRow("lmstudio/phi", "phi-4", "lmstudio", true),
         underCredits, {VexoAIProvider::openAI, "http://127.0.0.1:1234/v1/chat/completions", "phi-4"}},
        {"a local row without a catalog provider goes to LM Studio", selectionRow("x/phi", "phi-4", "nowhere", true),
         underOpenAI, {VexoAIProvider::openAI, "http://127.0.0.1:1234/v1/chat/completions", "phi-4"}},
        {"a local row whose base is plain http to another machine goes to LM Studio",
         selectionRow("lan/phi", "phi-4", "lanstudio", true), underOpenAI,
         {VexoAIProvider::openAI, "http://127.0.0.1:1234/v1/chat/completions", "phi-4"}},
        {"a local row on localhost keeps its base", selectionRow("home/phi", "phi-4", "homestudio", true), underOpenAI,
         {VexoAIProvider::openAI, "http://localhost:4321/v1/chat", "phi-4"}},
        {"a cloud row under the credits provider keeps it and sends its id",
         selectionRow("openai/gpt-5", "gpt-5", "openai"), underCredits, {VexoAIProvider::vexoraCredits, credits, "openai/gpt-5"}},
        {"a cloud row of a compatible provider uses the catalog's address", selectionRow("openai/gpt-5", "gpt-5", "openai"),
         underOllama, {VexoAIProvider::openAI, "https://api.example/v1/chat/completions", "gpt-5"}},
        {"a cloud row of another format gets the public endpoint",
         selectionRow("anthropic/claude", "claude-sonnet", "anthropic"), underOpenAI,
         {VexoAIProvider::openAI, openAI, "claude-sonnet"}},
        {"a cloud row without a catalog provider gets the public endpoint", selectionRow("z/m", "m", "missing"),
         underOpenAI, {VexoAIProvider::openAI, openAI, "m"}},
        {"a cloud row on plain http to another host gets the public endpoint",
         selectionRow("plain/m", "m", "plainhttp"), underOpenAI, {VexoAIProvider::openAI, openAI, "m"}},
        {"a cloud row on plain http to this machine keeps its address", selectionRow("loop/m", "m", "loopback"),
         underOpenAI, {VexoAIProvider::openAI, "http://127.0.0.1:9/v1/chat/completions", "m"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three fields are compared separately so a failure names the one that differs.
        const VexoAIConfig chosen = VexoAIModelSelection::configForSelection(c.row, c.current, document);
        EXPECT_EQ(chosen.provider, c.expected.provider);
        EXPECT_EQ(chosen.endpointURL, c.expected.endpointURL);
        EXPECT_EQ(chosen.model, c.expected.model);
    }
}

// foreignKeyHost compares the chosen own-key endpoint with the current one by origin: another
// path, host letter case and a written port 443 do not count, while another host, port or scheme
// does and yields the chosen host. Loopback hosts and a chosen provider other than the own key
// yield nothing; a current endpoint under another provider, or one that is no address, counts as
// another origin.
TEST(VexoAIModelSelection, AnOwnKeyStaysOnItsOrigin)
{
    const VexoAIProvider own = VexoAIProvider::openAI;
    const struct {
        const char* name;
        VexoAIConfig chosen;
        VexoAIConfig current;
        std::optional<std::string> host;
    } cases[] = {
        {"same origin, other path", {own, "https://api.example/v2/chat", "m"}, {own, "https://api.example/v1/x", "m"},
         std::nullopt},
        {"host letter case", {own, "https://API.example/v1", "m"}, {own, "https://api.example/v1", "m"}, std::nullopt},
        {"written default port", {own, "https://api.example:443/v1", "m"}, {own, "https://api.example/v1", "m"},
         std::nullopt},
        {"another host", {own, "https://other.example/v1", "m"}, {own, "https://api.example/v1", "m"},
         std::string("other.example")},
        {"another port", {own, "https://api.example:8443/v1", "m"}, {own, "https://api.example/v1", "m"},
         std::string("api.example")},
        {"plain http to the same host", {own, "http://api.example/v1", "m"}, {own, "https://api.example/v1", "m"},
         std::string("api.example")},
        {"a key typed under another provider", {own, "https://api.example/v1", "m"},
         {VexoAIProvider::ollamaLocal, "https://api.example/v1", "m"}, std::string("api.example")},
        {"an endpoint that is no address", {own, "https://api.example/v1", "m"}, {own, "api.example", "m"},
         std::string("api.example")},
        {"loopback by name", {own, "http://localhost:1234/v1", "m"}, {own, "https://api.example/v1", "m"}, std::nullopt},
        {"loopback by address", {own, "http://127.0.0.1:1234/v1", "m"}, {VexoAIProvider::vexoraCredits, "x", "m"},
         std::nullopt},
        {"loopback IPv6", {own, "http://[::1]:8080/v1", "m"}, {own, "https://api.example/v1", "m"}, std::nullopt},
        {"no own key involved", {VexoAIProvider::vexoraCredits, "https://gateway.example/v1", "m"},
         {own, "https://api.example/v1", "m"}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VexoAIModelSelection::foreignKeyHost(c.chosen, c.current), c.host) << c.name;
    }
}

TEST(VexoAIModelSelection, QuickPicksAndTheActiveName)
{
    VexoAIModelCatalogDocument empty;
    // An empty catalog still yields the managed rows, and among them only the automatic pick is
    // found.
    const auto managedOnly = VexoUnifiedCatalogBuilder::buildRows(empty, {}, VexoLanguage::en, 16);
    const auto picks = VexoAIModelSelection::quickPicks(managedOnly);
    ASSERT_TRUE(picks.automatic);
    EXPECT_EQ(picks.automatic->id, "vexora/vexora-auto");
    EXPECT_FALSE(picks.fast || picks.capable || picks.local);

    const struct {
        const char* model;
        const char* name;
    } names[] = {
        {"vexora-auto", "Vexora Auto (Smart Cost Router)"},
        {" VEXORA-AUTO ", "Vexora Auto (Smart Cost Router)"},
        {"", "Vexora Auto"},
        {"  my-model ", "  my-model "},
    };
    // The configured model is matched to a row ignoring case and spaces; an empty model reads
    // Vexora Auto, and an unmatched one is returned verbatim with its spaces.
    for (const auto& c : names) {
        EXPECT_EQ(VexoAIModelSelection::currentModelName(managedOnly, {VexoAIProvider::openAI, "", c.model}), c.name)
            << c.model;
    }

    Row gpt5mini = selectionRow("openai/gpt-5-mini", "gpt-5-mini", "openai");
    Row flash = selectionRow("google/gemini-2.5-flash", "gemini-2.5-flash", "google");
    Row gemini = selectionRow("google/gemini-2.5-pro", "GEMINI-2.5-PRO", "google");
    Row llama = selectionRow("ollama/llama3.2", "llama3.2", "ollama", true);
    Row installed = selectionRow("lmstudio/phi-4", "phi-4", "lmstudio", true);
    installed.isInstalledLocally = true;
    // With no managed router the automatic pick falls back to gpt-5-mini, which is also the fast
    // pick; capable is gemini-2.5-pro and local is llama3.2.
    const std::vector<Row> offline{flash, gpt5mini, gemini, llama};
    const auto offlinePicks = VexoAIModelSelection::quickPicks(offline);
    EXPECT_EQ(offlinePicks.automatic->id, "openai/gpt-5-mini");
    EXPECT_EQ(offlinePicks.fast->id, "openai/gpt-5-mini");
    EXPECT_EQ(offlinePicks.capable->id, "google/gemini-2.5-pro");
    EXPECT_EQ(offlinePicks.local->id, "ollama/llama3.2");
    // An installed local row wins the local pick over llama3.2 listed before it; without
    // gpt-5-mini or a router there is no automatic pick, and fast falls to gemini-2.5-flash.
    const std::vector<Row> ready{llama, installed, flash};
    const auto readyPicks = VexoAIModelSelection::quickPicks(ready);
    EXPECT_EQ(readyPicks.local->id, "lmstudio/phi-4");
    EXPECT_FALSE(readyPicks.automatic);
    EXPECT_EQ(readyPicks.fast->id, "google/gemini-2.5-flash");
}

TEST(VexoAIModelRowTexts, PriceTiers)
{
    const auto priced = [](std::optional<double> input, std::optional<double> output) {
        Row row;
        row.pricing = selectionPricing(input, output);
        return row;
    };
    Row localRouter;
    localRouter.isLocal = true;
    localRouter.isManagedAutoRouter = true;
    Row router;
    router.isManagedAutoRouter = true;
    router.pricing = selectionPricing(9.0, 9.0);
    const struct {
        const char* name;
        Row row;
        const char* en;
        const char* tr;
    } cases[] = {
        {"local router", localRouter, "Free · Local", "Ücretsiz · Yerel"},
        {"router", router, "Smart · Economical", "Akıllı · Ekonomik"},
        {"no pricing", Row{}, "Credits / API", "Kredi / Anahtar"},
        {"zero and zero", priced(0.0, 0.0), "Free", "Ücretsiz"},
        {"both absent", priced(std::nullopt, std::nullopt), "Free", "Ücretsiz"},
        {"input absent, output 2", priced(std::nullopt, 2.0), "Very Economical", "Çok Ekonomik"},
        {"input 0, output 2", priced(0.0, 2.0), "Very Economical", "Çok Ekonomik"},
        {"0.35", priced(0.35, 1.0), "Very Economical", "Çok Ekonomik"},
        {"0.36", priced(0.36, 1.0), "Economical", "Ekonomik"},
        {"1.25", priced(1.25, 1.0), "Economical", "Ekonomik"},
        {"4", priced(4.0, 1.0), "Standard", "Standart"},
        {"4.01", priced(4.01, 1.0), "Premium", "Üst Düzey"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VexoAIModelRowTexts::priceTier(c.row, VexoLanguage::en), c.en);
        EXPECT_EQ(VexoAIModelRowTexts::priceTier(c.row, VexoLanguage::tr), c.tr);
        // In every case here the chip's tint follows only whether the row is local.
        EXPECT_EQ(VexoAIModelRowTexts::priceChip(c.row, VexoLanguage::en).tint,
                  c.row.isLocal ? Tint::success : Tint::textSecondary);
    }
}

TEST(VexoAIModelRowTexts, MemoryAndCapabilityChips)
{
    // minRamGb is rounded to the nearest whole number, halves up (7.5 and 8.4 read 8+, 0.5 reads
    // 1+), and the RAM fit picks the tint. A zero minimum falls back to the download size:
    // 4,831,838,208 bytes over 1024³ is 4.5 GB. No minimum with size zero, or a huge or infinite
    // minimum, gives no chip.
    const auto memory = [](std::optional<double> minRam, VexoAIRamFit fit, std::optional<std::int64_t> size) {
        Row row;
        row.minRamGb = minRam;
        row.ramFit = fit;
        row.localSizeBytes = size;
        return VexoAIModelRowTexts::memoryChip(row);
    };
    using Chip = VexoAIModelRowTexts::Chip;
    EXPECT_EQ(memory(7.5, VexoAIRamFit::comfortable, std::nullopt), (Chip{"8+ GB RAM", Tint::success}));
    // With a positive minimum the RAM text is shown instead of the 5-byte size.
    EXPECT_EQ(memory(8.4, VexoAIRamFit::tight, 5), (Chip{"8+ GB RAM", Tint::warning}));
    EXPECT_EQ(memory(0.5, VexoAIRamFit::exceeds, std::nullopt), (Chip{"1+ GB RAM", Tint::danger}));
    EXPECT_EQ(memory(16, VexoAIRamFit::cloud, std::nullopt), (Chip{"16+ GB RAM", Tint::textSecondary}));
    EXPECT_EQ(memory(0, VexoAIRamFit::comfortable, 4'831'838'208), (Chip{"4.5 GB", Tint::success}));
    EXPECT_EQ(memory(std::nullopt, VexoAIRamFit::comfortable, 0), std::nullopt);
    EXPECT_EQ(memory(1e300, VexoAIRamFit::comfortable, 5), std::nullopt);
    EXPECT_EQ(memory(9223372036854775807.0, VexoAIRamFit::comfortable, 5), std::nullopt);
    EXPECT_EQ(memory(std::numeric_limits<double>::infinity(), VexoAIRamFit::comfortable, 5), std::nullopt);

    // Reasoning alone takes the accent tint and the deep-thinking text, vision alone stays
    // secondary, and neither gives no chip.
    const auto capability = [](bool vision, bool reasoning, VexoLanguage language) {
        Row row;
        row.supportsVision = vision;
        row.supportsReasoning = reasoning;
        return VexoAIModelRowTexts::capabilityChip(row, language);
    };
    EXPECT_EQ(capability(true, true, VexoLanguage::en), (Chip{"Vision & Deep Thinking", Tint::accent}));
    EXPECT_EQ(capability(false, true, VexoLanguage::tr), (Chip{"Derin Düşünme", Tint::accent}));
    EXPECT_EQ(capability(true, false, VexoLanguage::en), (Chip{"Vision", Tint::textSecondary}));
    EXPECT_EQ(capability(true, false, VexoLanguage::tr), (Chip{"Görsel", Tint::textSecondary}));
    EXPECT_EQ(capability(false, false, VexoLanguage::en), std::nullopt);
}

} // namespace
