/*
 * Exercises the own-key section of the unified AI settings card through OwnKeyBench, which builds
 * a card with that section expanded and reaches its key field, labels and model rows by object
 * name. Each test changes state by typing, by setting uiState directly or by clicking a part, and
 * calls settle() before reading any widget, because the card shows a state change only after the
 * event loop has run. The bench's save and clear callbacks record what the card hands to the host,
 * and its written and config members show whether a provider change was written back. Later cases
 * check the rule that refuses, with a warning line, a model row that would send a saved key to a
 * service other than the one it was saved for. The last test compares rendered images of the
 * section with stored goldens.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "AISettingsCardTestSupport.h"
#include "VexoKit/Cloud/VexoCreditsAccount.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/UI/Internal/VexoAIOwnKeySection.h"
#include "VexoKitUI/UI/Internal/VexoAIProviderTile.h"
#include "VexoKitUI/UI/Internal/VexoAISettingsCardParts.h"
#include "VexoKitUI/UI/Internal/VexoAIUnifiedSettingsUIState.h"

namespace {

using namespace vexo::test::aicard;

// Both directories come from build definitions and are handed to matchesGolden together with each
// case name.
const QString kOwnKeyGoldens = VEXO_GOLDEN_DIR;
const QString kOwnKeyOutput = VEXO_TEST_OUTPUT_DIR;
// The own-key configuration used before a row is applied in the refusal cases; the key's own
// service row resolves to this same address, so applying that row leaves the endpoint unchanged.
const std::string kOpenAIEndpoint = "https://api.openai.com/v1/chat/completions";

// Feedback tone shows only as the WindowText colour of a label, so the tests compare that colour
// with the success, danger and warning tokens.
QColor ownKeyTextColor(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }

// One OpenAI-compatible service elsewhere than the own-key default, and the default's own host.
std::string ownKeyCatalogJson()
{
    // Two models on two different hosts: "other/model-x" sits on a service other than the own-key
    // default, while "openai/gpt-5-mini" sits on the default's own host, which is what the refusal
    // rule compares against.
    Value document = cardCatalog::document({
        cardModel("other/model-x", "other", "model-x", "Model X", "Other", 1.0, 2.0, false, false, 1, "Elsewhere."),
        cardModel("openai/gpt-5-mini", "openai", "gpt-5-mini", "GPT-5 mini", "OpenAI", 0.25, 2.0, true, true, 2,
                  "Fast."),
    }, "2026.12-keys");
    document["providers"] = Value::array({
        cardProvider("other", "openai-compatible", "https://api.other.example/v1"),
        cardProvider("openai", "openai-compatible", "https://api.openai.com/v1"),
    });
    // The JSON text is what serveCatalog hands out and syncCatalog loads.
    return document.dump();
}

// A model discovered on the local machine; adding it to the catalog store gives the card an
// "lmstudio/phi-4" row and makes discovered models non-empty.
const VexoAIDiscoveredLocalModel kStudioModel{"lmstudio/phi-4", "lmstudio", "phi-4", "phi-4 (LM Studio)",
                                              std::nullopt, std::nullopt};

// Adds own-key helpers to CardBench; every accessor assumes make() or open() has already built the
// card.
struct OwnKeyBench : CardBench {
    // The own-key provider is the default here so that the key block is visible without a tile
    // click.
    OwnKeyBench() { config = VexoAIConfig::make(VexoAIProvider::openAI); }

    // The card is built first and the section opened through uiState afterwards; settle() must run
    // before the returned card's widgets reflect the open state.
    Card& open(std::optional<VexoLanguage> language = VexoLanguage::en)
    {
        make(language);
        card->uiState().setShowOwnKeySection(true);
        settle();
        return *card;
    }
    // Dereferences without a check, so it is valid only after the card exists.
    VexoAIOwnKeySection& section() const { return *card->ownKeyAndProviderDisclosure(); }
    QLineEdit& field() const { return *section().keyField(); }
    // Returns null when no QLabel of that object name exists, which the tests use as well as
    // visibility.
    QLabel* label(const char* name) const { return part<QLabel>(name); }
    // Looks the row up by id in the card's current list; nullopt when the id is absent, so callers
    // ASSERT on the result before using it.
    std::optional<VexoUnifiedModelRowItem> row(const std::string& id) const
    {
        for (const auto& row : card->rows()) {
            if (row.id == id) {
                return row;
            }
        }
        return std::nullopt;
    }
};

// The section is closed by default and opens only through its disclosure header, which flips
// showOwnKeySection in uiState.
TEST(VexoAIOwnKeySection, StartsClosedAndOpensThroughItsHeader)
{
    OwnKeyBench bench;
    bench.make();
    // With the section closed, neither the key field nor the provider tiles are visible.
    EXPECT_FALSE(bench.card->uiState().showOwnKeySection());
    EXPECT_FALSE(bench.shown("apiKeyField"));
    EXPECT_FALSE(bench.shown("providerTile-openAI"));
    auto* header = bench.section().disclosure()->header();
    EXPECT_EQ(bench.section().disclosure()->title(), "Use my own API key / provider (Optional)");
    // The click alone updates uiState; the widgets follow only after settle().
    header->click();
    bench.settle();
    EXPECT_TRUE(bench.card->uiState().showOwnKeySection());
    EXPECT_TRUE(bench.shown("apiKeyField"));
    EXPECT_EQ(bench.label("providerHint")->text(),
              "Choose whether to use Vexora Credits, your own API key, or local Ollama.");
}

// A typed key is stored raw in uiState, trimmed only when saved, and the field is emptied once the
// host accepts it.
TEST(VexoAIOwnKeySection, TheKeyIsTrimmedHandedOverAndTheFieldEmptied)
{
    OwnKeyBench bench;
    bench.open();
    QLineEdit& field = bench.field();
    // Masked, kept out of input-method learning, and never copied or cut back out.
    EXPECT_EQ(field.echoMode(), QLineEdit::Password);
    // The sensitive-data hint asks input methods not to learn or predict what is typed.
    EXPECT_TRUE(field.inputMethodHints() & Qt::ImhSensitiveData);
    EXPECT_EQ(field.placeholderText(), "sk-…");
    // Save stays disabled while the field is empty.
    EXPECT_FALSE(bench.part<QAbstractButton>("saveKey")->isEnabled());

    field.setFocus();
    // Leading spaces are typed so the test can show that uiState keeps the text untrimmed until it
    // is saved.
    QTest::keyClicks(&field, "  sk-test-123");
    bench.settle();
    EXPECT_EQ(bench.card->uiState().apiKeyInput(), "  sk-test-123");
    // In Password echo mode QLineEdit performs no copy, so the clipboard must not end up holding
    // the typed key.
    field.selectAll();
    field.copy();
    EXPECT_NE(QApplication::clipboard()->text(), "  sk-test-123");
    // A pasted line break after the key.
    bench.card->uiState().setApiKeyInput("  sk-test-123\n\t ");
    bench.settle();
    EXPECT_TRUE(bench.part<QAbstractButton>("saveKey")->isEnabled());
    bench.click("saveKey");
    // savedKeys holds each key handed to the save callback, in order.
    ASSERT_EQ(bench.savedKeys, std::vector<std::string>{"sk-test-123"});
    EXPECT_EQ(field.text(), "");
    EXPECT_EQ(bench.card->uiState().apiKeyInput(), "");
    ASSERT_TRUE(bench.shown("keyFeedback"));
    EXPECT_EQ(bench.label("keyFeedback")->text(), "API key saved.");
    // A successful save shows its confirmation in the success colour, while the notice line stays
    // hidden.
    EXPECT_EQ(ownKeyTextColor(bench.label("keyFeedback")), VexoGlassTokens::success());
    EXPECT_FALSE(bench.shown("keyNotice"));
    // The card changed nothing of the configuration.
    EXPECT_TRUE(bench.written.empty());
}

// Input made only of spaces, tabs and line breaks trims to empty, so Save stays disabled and even
// a direct saveKey() call reaches no callback.
TEST(VexoAIOwnKeySection, BlanksOnlyKeepSaveDisabledAndAreIgnored)
{
    OwnKeyBench bench;
    bench.open(VexoLanguage::tr);
    bench.card->uiState().setApiKeyInput(" \n\t  ");
    bench.settle();
    EXPECT_FALSE(bench.part<QAbstractButton>("saveKey")->isEnabled());
    // Called directly to get past the disabled button; the section still sends nothing and sets no
    // feedback.
    bench.section().saveKey();
    bench.settle();
    EXPECT_TRUE(bench.savedKeys.empty());
    EXPECT_FALSE(bench.card->uiState().apiKeyFeedback());
    // The Turkish build labels the button in Turkish.
    EXPECT_EQ(bench.part<QAbstractButton>("saveKey")->text(), "Kaydet");
}

// When the save callback returns false the key is still handed over once, the field keeps it for
// another try, and a danger-coloured message says the save failed.
TEST(VexoAIOwnKeySection, AFailedSaveKeepsTheKeyAndSaysSo)
{
    OwnKeyBench bench;
    bench.saveSucceeds = false;
    bench.open(VexoLanguage::tr);
    bench.card->uiState().setApiKeyInput("sk-kept");
    bench.settle();
    bench.click("saveKey");
    EXPECT_EQ(bench.savedKeys, std::vector<std::string>{"sk-kept"});
    EXPECT_EQ(bench.field().text(), "sk-kept");
    EXPECT_EQ(bench.label("keyFeedback")->text(), "API anahtarı kaydedilemedi.");
    EXPECT_EQ(ownKeyTextColor(bench.label("keyFeedback")), VexoGlassTokens::danger());
    EXPECT_TRUE(bench.part<QAbstractButton>("saveKey")->isEnabled());
}

// The clear button needs both a saved key and a clear callback; the saved badge and placeholder
// follow only the saved flag.
TEST(VexoAIOwnKeySection, SavedKeyLabelPlaceholderAndClearFollowTheHost)
{
    const struct {
        const char* name;
        bool saved;
        bool clearCallback;
        bool clearShown;
    } cases[] = {
        {"no key, a clear callback", false, true, false},
        {"a key, no clear callback", true, false, false},
        {"a key and a clear callback", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnKeyBench bench;
        bench.hasSavedAPIKey = c.saved;
        int cleared = 0;
        if (c.clearCallback) {
            // The lambda captures cleared by reference; it stays valid because bench and cleared
            // share one loop iteration.
            bench.onClear = [&] { ++cleared; };
        }
        bench.open();
        EXPECT_EQ(bench.shown("clearKey"), c.clearShown);
        EXPECT_EQ(bench.shown("savedBadge"), c.saved);
        EXPECT_EQ(bench.field().placeholderText(),
                  c.saved ? "Saved in the keyring — enter a new key to replace…" : "sk-…");
        EXPECT_EQ(bench.label("keyTitle")->text(), "API Key (Secret Service keyring)");
        if (c.clearShown) {
            // Half-typed text lets the test show that clearing also empties the field.
            bench.card->uiState().setApiKeyInput("half typed");
            bench.click("clearKey");
            EXPECT_EQ(cleared, 1);
            EXPECT_EQ(bench.field().text(), "");
            EXPECT_EQ(bench.label("keyFeedback")->text(), "API key removed.");
            // Until the host says otherwise, the key still counts as saved.
            EXPECT_TRUE(bench.shown("savedBadge"));
            // Once the host reports no saved key, the badge and clear button go and the
            // placeholder returns to the empty-key text, while the removal message stays.
            bench.card->setHasSavedAPIKey(false);
            bench.settle();
            EXPECT_FALSE(bench.shown("savedBadge"));
            EXPECT_FALSE(bench.shown("clearKey"));
            EXPECT_EQ(bench.field().placeholderText(), "sk-…");
            EXPECT_EQ(bench.label("keyFeedback")->text(), "API key removed.");
        }
    }
}

// Host values changed after the card is built update labels and buttons in place, without losing
// typed text or resetting open sections.
TEST(VexoAIOwnKeySection, NewHostValuesKeepTheTypedKeyAndOpenSections)
{
    OwnKeyBench bench;
    bench.open(VexoLanguage::tr);
    bench.card->uiState().setShowAdvancedSettings(true);
    bench.card->uiState().setApiKeyInput("sk-typing");
    bench.settle();
    int connected = 0;
    bench.card->setHasSavedAPIKey(true);
    // An empty callback is enough to show the clear button, because its presence, not its effect,
    // is what counts.
    bench.card->setOnClearAPIKey([] {});
    // Setting a connect callback adds the connect button to the section header.
    bench.card->setOnConnectVexoAlbrin([&] { ++connected; });
    bench.settle();
    EXPECT_EQ(bench.field().text(), "sk-typing");
    EXPECT_TRUE(bench.card->uiState().showOwnKeySection());
    EXPECT_TRUE(bench.card->uiState().showAdvancedSettings());
    EXPECT_EQ(bench.field().placeholderText(), "Anahtarlıkta kayıtlı — değiştirmek için yeni anahtar girin…");
    EXPECT_EQ(bench.label("keyTitle")->text(), "API Anahtarı (Secret Service anahtarlığı)");
    EXPECT_EQ(bench.label("savedText")->text(), "Güvenle kayıtlı");
    EXPECT_TRUE(bench.shown("clearKey"));
    ASSERT_TRUE(bench.shown("connectVexoAlbrin"));
    EXPECT_EQ(bench.part<QAbstractButton>("connectVexoAlbrin")->text(), "VexoAlbrin Bağla");
    bench.click("connectVexoAlbrin");
    EXPECT_EQ(connected, 1);
    // A new save callback is the one that runs.
    std::vector<std::string> second;
    // Replacing the save callback makes later saves reach only the new one; the bench's own list
    // stays empty.
    bench.card->setOnSaveAPIKey([&](const std::string& key) {
        second.push_back(key);
        return true;
    });
    bench.click("saveKey");
    EXPECT_TRUE(bench.savedKeys.empty());
    EXPECT_EQ(second, std::vector<std::string>{"sk-typing"});
}

// Without a connect callback, the header row shows only the provider hint.
TEST(VexoAIOwnKeySection, WithoutAConnectCallbackTheHeaderHoldsOnlyTheText)
{
    OwnKeyBench bench;
    bench.open();
    EXPECT_TRUE(bench.shown("providerHint"));
    EXPECT_FALSE(bench.shown("connectVexoAlbrin"));
}

// Clicking a provider tile writes that provider's default endpoint and model and picks the
// matching list filter; the block column names the lower part that tile shows.
TEST(VexoAIOwnKeySection, TilesWriteTheProviderDefaultsAndChooseTheListFilter)
{
    const struct {
        VexoAIProvider provider;
        bool discovered;
        VexoAIModelFilterCategory category;
        const char* block; // the lower block shown, or none
    } cases[] = {
        {VexoAIProvider::openAI, false, VexoAIModelFilterCategory::cloud, "keyBlock"},
        {VexoAIProvider::vexoraCredits, false, VexoAIModelFilterCategory::vexora, "creditsHint"},
        {VexoAIProvider::ollamaLocal, false, VexoAIModelFilterCategory::local, nullptr},
        {VexoAIProvider::ollamaLocal, true, VexoAIModelFilterCategory::installed, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(VexoAIProviders::rawValue(c.provider) + (c.discovered ? " with local models" : ""));
        OwnKeyBench bench;
        // Whatever the user had set is replaced, also on the tile already selected.
        bench.config = {c.provider, "http://typed.example/x", "typed-model"};
        if (c.discovered) {
            // With discovered local models, the local tile chooses the installed filter instead of
            // the local one.
            bench.catalog->discoveredLocalModels = std::vector<VexoAIDiscoveredLocalModel>{kStudioModel};
        }
        bench.open();
        // A confirmation set before the click must be gone afterwards, because a tile click clears
        // key feedback.
        bench.card->uiState().setApiKeyFeedback(QString("API key saved."));
        bench.settle();
        ASSERT_TRUE(bench.card->providerTile(c.provider)->isSelected());
        bench.card->providerTile(c.provider)->click();
        bench.settle();
        // Each click writes the configuration exactly once.
        ASSERT_EQ(bench.written.size(), 1u);
        EXPECT_EQ(bench.config.provider, c.provider);
        EXPECT_EQ(bench.config.endpointURL, VexoAIProviders::defaultEndpoint(c.provider));
        EXPECT_EQ(bench.config.model, VexoAIProviders::defaultModel(c.provider));
        EXPECT_EQ(bench.card->uiState().selectedCategory(), c.category);
        EXPECT_FALSE(bench.card->uiState().apiKeyFeedback());
        EXPECT_FALSE(bench.shown("keyFeedback"));
        // keyBlock brings keyDivider with it. For openAI, keyBlock and keyDivider are expected and
        // creditsHint is not; for vexoraCredits only creditsHint is; for ollamaLocal nothing is,
        // since block is null.
        for (const char* block : {"keyBlock", "keyDivider", "creditsHint"}) {
            const bool expected = c.block && (std::string(block) == c.block
                                              || (std::string(c.block) == "keyBlock" && std::string(block) == "keyDivider"));
            EXPECT_EQ(bench.shown(block), expected) << block;
        }
        // Only the clicked tile is marked selected and shows its check; isVisibleTo(card) is used
        // because the card is never shown on screen.
        for (auto provider : VexoAIProviders::allCases()) {
            EXPECT_EQ(bench.card->providerTile(provider)->isSelected(), provider == c.provider);
            EXPECT_EQ(bench.card->providerTile(provider)->findChild<QLabel*>("tileCheck")->isVisibleTo(bench.card.get()),
                      provider == c.provider);
        }
    }
}

// Tile titles follow the language, and the credits tile's subtitle is always the portal host.
TEST(VexoAIOwnKeySection, TileTextsInBothLanguages)
{
    for (const auto language : {VexoLanguage::en, VexoLanguage::tr}) {
        OwnKeyBench bench;
        bench.open(language);
        const bool en = language == VexoLanguage::en;
        const auto* credits = bench.card->providerTile(VexoAIProvider::vexoraCredits);
        const auto* own = bench.card->providerTile(VexoAIProvider::openAI);
        const auto* local = bench.card->providerTile(VexoAIProvider::ollamaLocal);
        EXPECT_EQ(credits->title(), en ? "Vexora Credits" : "Vexora Kredisi");
        EXPECT_EQ(credits->subtitle(), VexoCreditsHosts::portalHost);
        EXPECT_EQ(own->title(), en ? "Own API Key" : "Kendi Anahtarım");
        EXPECT_EQ(own->subtitle(), en ? "OpenAI / Compatible" : "OpenAI / Uyumlu");
        EXPECT_EQ(local->title(), en ? "Local Ollama" : "Yerel Ollama");
        EXPECT_EQ(local->subtitle(), en ? "Free · Offline" : "Ücretsiz · Çevrimdışı");
        // The three tiles share the row's width.
        EXPECT_LE(std::abs(credits->width() - own->width()), 1);
        EXPECT_LE(std::abs(own->width() - local->width()), 1);
        EXPECT_GT(credits->width(), 100);
    }
}

// A save confirmation that the host's provider change hides stays set in uiState and returns with
// the own-key provider.
TEST(VexoAIOwnKeySection, TheConfirmationStaysSetWhileHiddenUnderAnotherProvider)
{
    OwnKeyBench bench;
    bench.open();
    bench.card->uiState().setApiKeyInput("sk-x");
    bench.settle();
    bench.click("saveKey");
    ASSERT_TRUE(bench.shown("keyFeedback"));
    // The host moves to the credits provider on its side: the line hides but stays set.
    bench.setConfig(VexoAIConfig::make(VexoAIProvider::vexoraCredits));
    EXPECT_FALSE(bench.shown("keyFeedback"));
    EXPECT_FALSE(bench.shown("keyNotice"));
    EXPECT_EQ(bench.card->uiState().apiKeyFeedback(), QString("API key saved."));
    bench.setConfig(VexoAIConfig::make(VexoAIProvider::openAI));
    EXPECT_TRUE(bench.shown("keyFeedback"));
}

// Under the credits provider the hint's symbol and text change when the account signs in.
TEST(VexoAIOwnKeySection, TheCreditsHintFollowsTheAccount)
{
    OwnKeyBench bench;
    bench.config = VexoAIConfig::make(VexoAIProvider::vexoraCredits);
    bench.open();
    ASSERT_TRUE(bench.shown("creditsHint"));
    auto* symbol = bench.label("creditsHintSymbol");
    EXPECT_EQ(symbol->property("symbol").toString(), "info.circle");
    EXPECT_EQ(bench.label("creditsHintText")->text(), "Sign in to Vexora above — no separate API key needed.");
    // The symbol in the accent colour: its middle column holds the accent somewhere.
    const QImage picture = symbol->pixmap().toImage();
    bool accentFound = false;
    for (int y = 0; y < picture.height(); ++y) {
        const QColor pixel = picture.pixelColor(picture.width() / 2, y);
        accentFound = accentFound || (pixel.alpha() > 200 && pixel.rgb() == kCardAccent.rgb());
    }
    EXPECT_TRUE(accentFound);

    // Signing in is enough for the hint to switch; the card is not rebuilt.
    ASSERT_TRUE(bench.signIn(cardProfile()));
    bench.settle();
    EXPECT_EQ(symbol->property("symbol").toString(), "checkmark.seal.fill");
    EXPECT_EQ(bench.label("creditsHintText")->text(), "Connected automatically with your Vexora account.");
}

// The rule that keeps a saved key on its service, case by case.
TEST(VexoAIOwnKeySection, ASavedKeyStaysOnTheServiceItWasSavedFor)
{
    // When a case is not refused, a null endpointAfter means the credits provider must stay in
    // place rather than switching to the own-key provider.
    const struct {
        const char* name;
        bool saved;
        VexoAIConfig before;
        const char* rowId;
        bool refused;
        const char* endpointAfter; // when applied
        VexoLanguage language;
    } cases[] = {
        {"another service's row", true, {VexoAIProvider::openAI, kOpenAIEndpoint, "gpt-4o-mini"}, "other/model-x", true,
         nullptr, VexoLanguage::en},
        {"the same row with no saved key", false, {VexoAIProvider::openAI, kOpenAIEndpoint, "gpt-4o-mini"},
         "other/model-x", false, "https://api.other.example/v1/chat/completions", VexoLanguage::en},
        {"a local LM Studio row", true, {VexoAIProvider::openAI, kOpenAIEndpoint, "gpt-4o-mini"}, "lmstudio/phi-4",
         false, "http://127.0.0.1:1234/v1/chat/completions", VexoLanguage::en},
        {"a cloud row under Ollama", true, VexoAIConfig::make(VexoAIProvider::ollamaLocal), "other/model-x", true,
         nullptr, VexoLanguage::tr},
        {"the public service under Ollama", true, VexoAIConfig::make(VexoAIProvider::ollamaLocal),
         "openai/gpt-5-mini", true, nullptr, VexoLanguage::en},
        {"a row on the key's own service", true, {VexoAIProvider::openAI, kOpenAIEndpoint, "gpt-4o-mini"},
         "openai/gpt-5-mini", false, "https://api.openai.com/v1/chat/completions", VexoLanguage::en},
        {"a cloud row under credits keeps credits", true, VexoAIConfig::make(VexoAIProvider::vexoraCredits),
         "other/model-x", false, nullptr, VexoLanguage::en},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnKeyBench bench;
        // The catalog is served and synced before the card is made; the local model is added
        // afterwards so the "lmstudio/phi-4" row exists too.
        bench.serveCatalog(ownKeyCatalogJson());
        ASSERT_TRUE(bench.syncCatalog());
        bench.catalog->discoveredLocalModels = std::vector<VexoAIDiscoveredLocalModel>{kStudioModel};
        bench.hasSavedAPIKey = c.saved;
        bench.config = c.before;
        // Built with make() rather than open(), so the section starts closed and a refusal has to
        // open it.
        bench.make(c.language);
        const auto row = bench.row(c.rowId);
        ASSERT_TRUE(row);
        // Applying the row goes through the same selection path as a click in the list.
        bench.card->applyModelSelection(*row);
        bench.settle();
        // A refused row writes nothing, leaves the configuration equal to before, opens the
        // section and sets the warning tone.
        if (c.refused) {
            EXPECT_TRUE(bench.written.empty());
            EXPECT_EQ(bench.config, c.before);
            EXPECT_TRUE(bench.card->uiState().showOwnKeySection());
            EXPECT_EQ(bench.card->uiState().apiKeyFeedbackTone(), VexoAIKeyFeedbackTone::warning);
            // The warning appears in keyFeedback under the own-key provider, where the key block
            // is shown, and in keyNotice otherwise; the other line stays hidden.
            const bool ownKey = c.before.provider == VexoAIProvider::openAI;
            const char* line = ownKey ? "keyFeedback" : "keyNotice";
            ASSERT_TRUE(bench.shown(line));
            EXPECT_FALSE(bench.shown(ownKey ? "keyNotice" : "keyFeedback"));
            EXPECT_EQ(ownKeyTextColor(bench.label(line)), VexoGlassTokens::warning());
            // Only two row ids are refused in the table: "other/model-x" names api.other.example,
            // and "openai/gpt-5-mini" names api.openai.com.
            const std::string host = std::string(c.rowId) == "other/model-x" ? "api.other.example" : "api.openai.com";
            const QString name = QString::fromStdString(row->displayName);
            const QString expected = c.language == VexoLanguage::en
                ? QString("“%1” runs on %2. Your saved API key is only sent to the service it was saved for: clear "
                          "it and save a key for %2 to use this model.")
                : QString("“%1” %2 üzerinde çalışır. Kayıtlı API anahtarınız yalnızca kaydedildiği servise "
                          "gönderilir: bu modeli kullanmak için anahtarı temizleyip %2 için yeni bir anahtar kaydedin.");
            // %1 takes the row's display name and %2 the host, which appears twice in each text.
            EXPECT_EQ(bench.label(line)->text(), expected.arg(name, QString::fromStdString(host)));
        } else {
            // An accepted row writes once and clears any key feedback.
            ASSERT_EQ(bench.written.size(), 1u);
            if (c.endpointAfter) {
                EXPECT_EQ(bench.config.provider, VexoAIProvider::openAI);
                EXPECT_EQ(bench.config.endpointURL, c.endpointAfter);
            } else {
                EXPECT_EQ(bench.config.provider, VexoAIProvider::vexoraCredits);
            }
            EXPECT_FALSE(bench.card->uiState().apiKeyFeedback());
        }
    }
}

// An accepted row clears the warning left by a refused one, but a save confirmation is not a
// warning and survives later rows.
TEST(VexoAIOwnKeySection, ARowThatIsAppliedClearsTheNoticeOfOneThatWasNot)
{
    OwnKeyBench bench;
    bench.serveCatalog(ownKeyCatalogJson());
    ASSERT_TRUE(bench.syncCatalog());
    bench.hasSavedAPIKey = true;
    bench.make();
    // Dereferenced without a check, because the served catalog is known to hold this row.
    bench.card->applyModelSelection(*bench.row("other/model-x"));
    bench.settle();
    ASSERT_TRUE(bench.shown("keyFeedback"));
    bench.card->applyModelSelection(*bench.row("openai/gpt-5-mini"));
    bench.settle();
    EXPECT_EQ(bench.config.model, "gpt-5-mini");
    EXPECT_FALSE(bench.card->uiState().apiKeyFeedback());
    EXPECT_FALSE(bench.shown("keyFeedback"));
    // A confirmation of a save is not a notice: a later row leaves it.
    bench.card->uiState().setApiKeyFeedback(QString("API key saved."));
    bench.card->applyModelSelection(*bench.row("openai/gpt-5-mini"));
    bench.settle();
    EXPECT_EQ(bench.card->uiState().apiKeyFeedback(), QString("API key saved."));
}

// Each scene is rendered in both languages and compared with a stored golden image of the same
// name.
TEST(VexoAIOwnKeySection, Goldens)
{
    enum class Scene { noKey, savedKey, refusedRow };
    const struct {
        const char* name;
        Scene scene;
        VexoLanguage language;
    } cases[] = {
        {"ai-own-key-no-key", Scene::noKey, VexoLanguage::en},
        {"ai-own-key-saved", Scene::savedKey, VexoLanguage::en},
        {"ai-own-key-refused-row", Scene::refusedRow, VexoLanguage::en},
        {"ai-own-key-no-key-tr", Scene::noKey, VexoLanguage::tr},
        {"ai-own-key-saved-tr", Scene::savedKey, VexoLanguage::tr},
        {"ai-own-key-refused-row-tr", Scene::refusedRow, VexoLanguage::tr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnKeyBench bench;
        bench.serveCatalog(ownKeyCatalogJson());
        ASSERT_TRUE(bench.syncCatalog());
        // Only the no-key scene starts without a saved key.
        bench.hasSavedAPIKey = c.scene != Scene::noKey;
        // Both callbacks are set so that the clear and connect buttons appear in every image.
        bench.onClear = [] {};
        bench.onConnect = [] {};
        bench.open(c.language);
        switch (c.scene) {
        case Scene::noKey:
            bench.card->uiState().setApiKeyInput("sk-abcdef");
            break;
        case Scene::savedKey:
            bench.card->uiState().setApiKeyInput("sk-abcdef");
            // Saving through the section leaves the scene with the confirmation line and an
            // emptied field.
            bench.section().saveKey();
            break;
        case Scene::refusedRow:
            // Under the bench's default own-key provider, with a saved key, this row on another
            // host is refused and shows the warning in keyFeedback.
            bench.card->applyModelSelection(*bench.row("other/model-x"));
            break;
        }
        bench.settle();
        auto& section = *bench.card->ownKeyAndProviderDisclosure();
        // Only the section is rendered, over the credits background, and the image must span the
        // full card width.
        const QImage image = vexo::test::renderOver(section, vexo::test::creditsGround());
        EXPECT_EQ(image.width(), kCardWidth);
        EXPECT_TRUE(vexo::test::matchesGolden(image, kOwnKeyGoldens, c.name, kOwnKeyOutput));
    }
}

} // namespace
