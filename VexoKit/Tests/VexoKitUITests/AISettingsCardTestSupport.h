// The AI settings card's test bench: a real credits store and a real catalog store on one manual executor,
// the catalog served by a loopback fake, and the host's side of the configuration binding and the key.
#pragma once

#include <QAbstractButton>
#include <QLabel>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CreditsViewTestSupport.h"
#include "VexoKit/Cloud/VexoAIModelCatalogStore.h"
#include "VexoKitTests/CatalogFixtures.h"
#include "VexoKitTests/ScriptedServer.h"
#include "VexoKitUI/UI/Internal/VexoAIAllModelsSection.h"
#include "VexoKitUI/UI/VexoAIUnifiedSettingsCard.h"

namespace vexo::test::aicard {

namespace cardCatalog = vexo::test::catalog;
using Card = VexoAIUnifiedSettingsCard;
using vexo::json::Value;

// Accent colour handed to every card that make builds.
inline const QColor kCardAccent(56, 232, 255);
// Width passed to layOut on every layout pass in make and settle.
constexpr int kCardWidth = 560;

// Starts from the shared fixture provider and sets the fields the card reads for an endpoint.
// Deployment is "cloud" unless given.
inline Value cardProvider(const std::string& id, const std::string& format, const std::string& base,
                   const std::string& deployment = "cloud")
{
    Value provider = cardCatalog::provider(id);
    provider["apiFormat"] = format;
    provider["defaultBaseUrl"] = base;
    provider["chatPath"] = "/chat/completions";
    provider["deployment"] = deployment;
    return provider;
}

// Input and output prices are optional: a missing one is left out of pricing, which is how
// Loopback Mini gets an output price only. The tr summary carries a " (tr)" suffix, so a test can
// tell which language was shown. Tool calling is always on.
inline Value cardModel(const std::string& id, const std::string& provider, const std::string& api, const std::string& name,
                const std::string& vendor, std::optional<double> input, std::optional<double> output, bool vision,
                bool reasoning, std::int64_t sortOrder, const std::string& summary)
{
    Value model = cardCatalog::model(id, provider);
    model["apiModelId"] = api;
    model["displayName"] = name;
    model["vendor"] = vendor;
    model["sortOrder"] = sortOrder;
    model["capabilities"]["vision"] = vision;
    model["capabilities"]["reasoning"] = reasoning;
    model["capabilities"]["toolCalling"] = true;
    model["summary"] = {{"tr", summary + " (tr)"}, {"en", summary}};
    Value pricing = {{"currency", "USD"}, {"freeTierAvailable", false}};
    if (input) {
        pricing["inputPer1M"] = *input;
    }
    if (output) {
        pricing["outputPer1M"] = *output;
    }
    model["pricing"] = pricing;
    return model;
}

// A small catalog: OpenAI-compatible providers over https, over plain http to a public host and to this
// machine, one of another format, and a local Ollama model.
inline std::string cardCatalogJson()
{
    // The local model is marked local, has its pricing object removed and gains localSpecs
    // instead.
    Value llama = cardModel("ollama/llama3.2", "ollama", "llama3.2", "Llama 3.2", "Meta", 0.0, 0.0, false, false, 1,
                            "Small local model for quick drafts.");
    llama["deployment"] = "local";
    llama["pricing"] = nullptr;
    llama.erase("pricing");
    llama["localSpecs"] = {{"minRamGb", 1.0}, {"ollamaTag", "llama3.2"}};
    Value document = cardCatalog::document({
        cardModel("openai/gpt-5-mini", "openai", "gpt-5-mini", "GPT-5 mini", "OpenAI", 0.25, 2.0, true, true, 2,
                  "Fast, affordable reasoning for everyday tasks."),
        cardModel("google/gemini-2.5-flash", "google", "gemini-2.5-flash", "Gemini 2.5 Flash", "Google", 0.3, 2.5,
                  true, false, 3, "Quick multimodal answers."),
        cardModel("anthropic/claude-sonnet-4-5", "anthropic", "claude-sonnet-4-5", "Claude Sonnet 4.5", "Anthropic",
                  3.0, 15.0, true, true, 1, "Careful coding and long documents."),
        cardModel("openai/gpt-5", "openai", "gpt-5", "GPT-5", "OpenAI", 5.0, 20.0, true, true, 4,
                  "Most capable general model for complex, multi-step work that needs deep analysis."),
        cardModel("local-lab/mini", "loopback", "mini", "Loopback Mini", "Lab", std::nullopt, 2.0, false, false, 5,
                  "A model on this machine."),
        llama,
    }, "2026.12-test");
    // The provider list is replaced as a whole, so every provider id used by the models above has
    // exactly one entry.
    document["providers"] = Value::array({
        cardProvider("openai", "openai-compatible", "https://api.openai.example/v1/"),
        cardProvider("google", "openai-compatible", "http://models.example/v1"),
        cardProvider("anthropic", "anthropic", "https://api.anthropic.example"),
        cardProvider("loopback", "openai-compatible", "http://127.0.0.1:9/v1"),
        cardProvider("ollama", "ollama", "http://127.0.0.1:11434", "local"),
    });
    return document.dump();
}

// extra is inserted before the closing brace, so it must begin with a comma, as kCardNearCap does.
inline std::string cardProfile(const std::string& extra = {})
{
    return R"({"available_micros":2500000,"held_micros":0,"credit_unit_micros":1000000,)"
           R"("email":"ada@example.org","portal_url":"https://portal.example/")"
        + extra + "}";
}

// A daily budget of 10 with 8.5 spent, near_limit set and one daily warning.
inline const std::string kCardNearCap = R"(,"current_app_budget":{"app":"VexoTresk","daily_limit_credits":10,)"
                                 R"("spent_today_credits":8.5,"monthly_limit_credits":200,"spent_month_credits":36,)"
                                 R"("near_limit":true},"budget_warnings":[{"kind":"daily","severity":"warning",)"
                                 R"("message":"85% of today's cap used."}])";

// Builds on CreditsBench, whose dir, executor, store, pump and runUntil are used here.
struct CardBench : vexo::test::CreditsBench {
    // What the catalog service answers, read by its thread under the lock.
    std::mutex catalogMutex;
    std::string catalogJson = cardCatalogJson();
    // Empty means the catalog service sends no ETag header.
    std::string catalogETag;
    // While held, every answer of the catalog service waits until released.
    std::optional<std::promise<void>> catalogHold;
    // Copied under the lock and waited on outside it, so releaseCatalog can take the lock while an
    // answer is waiting.
    std::shared_future<void> catalogGate;
    vexo::test::ScriptedServer catalogService{[this](const httplib::Request&, httplib::Response& response) {
        std::shared_future<void> gate;
        std::string json;
        std::string etag;
        {
            std::lock_guard lock(catalogMutex);
            gate = catalogGate;
            json = catalogJson;
            etag = catalogETag;
        }
        if (gate.valid()) {
            gate.wait();
        }
        if (!etag.empty()) {
            response.set_header("ETag", etag);
        }
        response.set_content(json, "application/json");
    }};
    // Declared after catalogService, whose address it needs, and before registry, so the variable
    // is already set when the registry and catalog store are built.
    vexo::test::EnvironmentOverride catalogAddress{VexoAIModelRegistry::catalogURLEnvironmentVariable,
                                                   (catalogService.baseURL() + "/models.json").c_str()};
    // The registry keeps its files under dir/AI and runs on the bench's executor, which the
    // catalog store shares.
    std::shared_ptr<VexoAIModelRegistry> registry = std::make_shared<VexoAIModelRegistry>(
        dir / "AI", std::nullopt, vexo::http::Client(), executor);
    std::shared_ptr<VexoAIModelCatalogStore> catalog = std::make_shared<VexoAIModelCatalogStore>(registry, executor);
    VexoAIConfig config = VexoAIConfig::make(VexoAIProvider::vexoraCredits);
    VexoBindingNotifier notifier;
    // Every value the card writes through the binding, in order.
    std::vector<VexoAIConfig> written;
    // The host's side of the key.
    bool hasSavedAPIKey = false;
    std::vector<std::string> savedKeys;
    // Decides what onSave reports back to the card; the key is recorded either way.
    bool saveSucceeds = true;
    Card::SaveAPIKey onSave = [this](const std::string& key) {
        savedKeys.push_back(key);
        return saveSucceeds;
    };
    // Handed to the card by make, so a test sets them before calling it.
    std::function<void()> onClear;
    std::function<void()> onConnect;
    std::unique_ptr<Card> card;

    // Opens the gate first so a held answer can finish. The card then goes before the stores and
    // the server it uses are destroyed.
    ~CardBench()
    {
        releaseCatalog();
        card.reset();
    }

    // Takes effect for the next request the service answers.
    void serveCatalog(std::string json, std::string etag = {})
    {
        std::lock_guard lock(catalogMutex);
        catalogJson = std::move(json);
        catalogETag = std::move(etag);
    }
    // From now on, every answer waits until releaseCatalog.
    void holdCatalog()
    {
        std::lock_guard lock(catalogMutex);
        catalogHold.emplace();
        catalogGate = catalogHold->get_future().share();
    }
    // Does nothing harmful when nothing is held, and clears the gate so later answers come at
    // once.
    void releaseCatalog()
    {
        std::lock_guard lock(catalogMutex);
        if (catalogHold) {
            catalogHold->set_value();
            catalogHold.reset();
        }
        catalogGate = {};
    }

    Card& make(std::optional<VexoLanguage> language = VexoLanguage::en)
    {
        // The setter records the value, stores it and notifies, as a host would; the getter always
        // reads the current config.
        VexoBinding<VexoAIConfig> binding(
            [this] { return config; },
            [this](VexoAIConfig value) {
                written.push_back(value);
                config = std::move(value);
                notifier.notify();
            },
            &notifier);
        // Replaces any earlier card and uses hasSavedAPIKey and the callbacks as they are at this
        // moment.
        card = std::make_unique<Card>(binding, hasSavedAPIKey, onSave, onClear, onConnect, kCardAccent, language, store,
                                      catalog);
        vexo::test::layOut(*card, kCardWidth);
        settle();
        return *card;
    }

    bool syncCatalog()
    {
        bool done = false;
        // Reports completion through the flag; the result is what runUntil gives for it.
        catalog->refresh(false, false, [&] { done = true; });
        return runUntil([&] { return done; });
    }

    void settle()
    {
        // Runs pending work and lets the card read the binding before the layout passes.
        pump();
        card->syncNow();
        // A hidden window hears of its children's new sizes one level per turn of the event loop.
        for (int round = 0; round < 6; ++round) {
            // A widget never shown gets no resize event: its layout places the children again only when told.
            card->layout()->invalidate();
            vexo::test::layOut(*card, kCardWidth);
            pump();
        }
    }

    template <class T = QWidget>
    T* part(const char* name) const
    {
        // Null when no child has that object name and type.
        return card->findChild<T*>(name);
    }
    bool shown(const char* name) const
    {
        auto* widget = part(name);
        // Visibility relative to the card, so it works while the card's window is never shown.
        return widget && widget->isVisibleTo(card.get());
    }
    void click(const char* name)
    {
        auto* button = part<QAbstractButton>(name);
        // A failing ASSERT here ends only this helper, not the calling test.
        ASSERT_TRUE(button) << name;
        button->click();
        settle();
    }
    VexoAIAllModelsSection& list() const { return *card->allModelsSection(); }
    QString title() const { return part<QLabel>("disclosureTitle")->text(); }
    // The configuration as the host would change it on its side.
    void setConfig(const VexoAIConfig& value)
    {
        config = value;
        notifier.notify();
        settle();
    }
};

} // namespace vexo::test::aicard
