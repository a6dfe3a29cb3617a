/*
 * Exercises the AI settings card's advanced section, the disclosure holding the catalog status
 * line, the Update Model List button and the manual endpoint and model fields. AdvancedBench
 * builds on the shared card bench with an OpenAI configuration, opens the disclosure through the
 * card's UI state and reads the status text and button state. The tests check that opening fetches
 * nothing, how the status line is worded, that each keystroke writes the field's value, that
 * placeholders follow the provider, that the button forces an unconditional refresh and stays busy
 * during one already running, and the section's rendered look against stored images.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <string>

#include "AISettingsCardTestSupport.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/UI/Internal/VexoAIAdvancedSection.h"
#include "VexoKitUI/UI/Internal/VexoAISettingsCardParts.h"
#include "VexoKitUI/UI/Internal/VexoAIUnifiedSettingsUIState.h"

namespace {

using namespace vexo::test::aicard;

// Compile-time folders handed to matchesGolden as the reference folder and the output folder.
const QString kAdvancedGoldens = VEXO_GOLDEN_DIR;
const QString kAdvancedOutput = VEXO_TEST_OUTPUT_DIR;

// Starts from the OpenAI configuration, so before any edit the fields show its endpoint and
// gpt-4o-mini.
struct AdvancedBench : CardBench {
    AdvancedBench() { config = VexoAIConfig::make(VexoAIProvider::openAI); }

    // Builds the card in the given language, then sets the UI state's advanced flag and settles,
    // so the section is open and laid out when the card is returned.
    Card& open(std::optional<VexoLanguage> language = VexoLanguage::en)
    {
        make(language);
        card->uiState().setShowAdvancedSettings(true);
        settle();
        return *card;
    }
    VexoAIAdvancedSection& section() const { return *card->advancedSettingsDisclosure(); }
    QString status() const { return section().statusLabel()->text(); }
    // Busy needs both a disabled button and a visible spinner, and buttonIdle needs the reverse of
    // both, so a mixed state counts as neither.
    bool buttonBusy() const
    {
        return !section().updateButton()->isEnabled() && shown("updateSpinner");
    }
    bool buttonIdle() const { return section().updateButton()->isEnabled() && !shown("updateSpinner"); }
};

// The catalog of the card's bench under a new version with one model more.
std::string advancedNextCatalogJson()
{
    // Version and model count both change (nine rows become ten), so the refresh test can tell the
    // new catalog from the old by either.
    Value document = vexo::json::parse(cardCatalogJson());
    document["catalogVersion"] = "2026.12-next";
    document["models"].push_back(cardModel("openai/gpt-5-nano", "openai", "gpt-5-nano", "GPT-5 nano", "OpenAI", 0.05,
                                           0.4, false, false, 6, "Smallest."));
    return document.dump();
}

TEST(VexoAIAdvancedSection, ClosedItShowsOnlyItsHeaderAndOpeningFetchesNothing)
{
    AdvancedBench bench;
    // The catalog is synced before the card exists, so the request count taken next excludes that
    // sync.
    ASSERT_TRUE(bench.syncCatalog());
    const auto before = bench.catalogService.requests().size();
    bench.make();
    EXPECT_EQ(bench.section().disclosure()->title(), "Advanced settings (Catalog sync & manual endpoint)");
    for (const char* name : {"catalogStatus", "updateModelList", "endpointField", "modelField", "overrideCaption"}) {
        EXPECT_FALSE(bench.shown(name)) << name;
    }
    // Opening through the header click must also flip the UI state's flag, not only show the
    // parts.
    bench.section().disclosure()->header()->click();
    bench.settle();
    EXPECT_TRUE(bench.card->uiState().showAdvancedSettings());
    EXPECT_TRUE(bench.shown("endpointField"));
    EXPECT_EQ(bench.status(), "2026.12-test · 9 models · 0 local installed");
    EXPECT_EQ(bench.section().endpointField()->text(), "https://api.openai.com/v1/chat/completions");
    EXPECT_EQ(bench.section().modelField()->text(), "gpt-4o-mini");
    EXPECT_EQ(bench.part<QLabel>("overrideCaption")->text(), "Manual Endpoint & Model Override");
    EXPECT_EQ(bench.part<QLabel>("endpointLabel")->text(), "Endpoint");
    EXPECT_EQ(bench.part<QLabel>("modelLabel")->text(), "Model ID");
    EXPECT_EQ(bench.section().updateButton()->text(), "Update Model List");
    EXPECT_TRUE(bench.buttonIdle());
    // Events are pumped before counting so that a request queued by the opening would have
    // arrived; written staying empty means opening stores no configuration.
    bench.pump();
    EXPECT_EQ(bench.catalogService.requests().size(), before);
    EXPECT_TRUE(bench.written.empty());
}

// statusText works on a bare State with no card. The cases show counts printed as plain digits
// (12345 without separators), the plural word kept for a count of one, and an empty version
// leaving the separator at the start.
TEST(VexoAIAdvancedSection, TheStatusLineNamesTheVersionAndCountsAsPlainNumbers)
{
    using State = VexoAIAdvancedSection::State;
    const struct {
        const char* version;
        std::size_t rows;
        std::size_t local;
        VexoLanguage language;
        const char* expected;
    } cases[] = {
        {"V", 42, 3, VexoLanguage::en, "V · 42 models · 3 local installed"},
        {"V", 42, 3, VexoLanguage::tr, "V · 42 model · 3 yerel yüklü"},
        {"2026.12", 1, 0, VexoLanguage::en, "2026.12 · 1 models · 0 local installed"},
        {"2026.12", 1, 0, VexoLanguage::tr, "2026.12 · 1 model · 0 yerel yüklü"},
        {"", 12345, 2, VexoLanguage::en, " · 12345 models · 2 local installed"},
    };
    for (const auto& c : cases) {
        State state;
        state.catalogVersion = c.version;
        state.rowCount = c.rows;
        state.localModelCount = c.local;
        state.language = c.language;
        EXPECT_EQ(VexoAIAdvancedSection::statusText(state), QString::fromUtf8(c.expected));
    }
}

TEST(VexoAIAdvancedSection, TheFieldsStoreExactlyWhatIsTyped)
{
    AdvancedBench bench;
    // Opened in Turkish so the labels' translations are checked alongside the editing.
    bench.open(VexoLanguage::tr);
    EXPECT_EQ(bench.part<QLabel>("endpointLabel")->text(), "Uç Nokta");
    EXPECT_EQ(bench.part<QLabel>("modelLabel")->text(), "Model Kimliği");
    QLineEdit* endpoint = bench.section().endpointField();
    EXPECT_EQ(endpoint->font().family(), vexoMonospacedFont(12).family());
    endpoint->setFocus();
    endpoint->selectAll();
    QTest::keyClick(endpoint, Qt::Key_Backspace);
    bench.settle();
    // Clearing the field writes a record with an empty endpoint while provider and model stay, and
    // the placeholder then shows the provider's default address.
    ASSERT_FALSE(bench.written.empty());
    EXPECT_EQ(bench.config.endpointURL, "");
    EXPECT_EQ(bench.config.provider, VexoAIProvider::openAI);
    EXPECT_EQ(bench.config.model, "gpt-4o-mini");
    EXPECT_EQ(endpoint->placeholderText(), "https://api.openai.com/v1/chat/completions");

    QTest::keyClicks(endpoint, "  http://box.lan:8080/v1 ");
    bench.settle();
    // One whole record per keystroke, the spaces kept and no syntax checked.
    EXPECT_EQ(bench.written.size(), 1u + std::string("  http://box.lan:8080/v1 ").size());
    EXPECT_EQ(bench.config.endpointURL, "  http://box.lan:8080/v1 ");
    EXPECT_EQ(endpoint->text(), "  http://box.lan:8080/v1 ");
    EXPECT_EQ(endpoint->cursorPosition(), endpoint->text().size());
    // The cursor stays where the user put it while typing in the middle.
    endpoint->setCursorPosition(2);
    QTest::keyClicks(endpoint, "x");
    bench.settle();
    EXPECT_EQ(bench.config.endpointURL, "  xhttp://box.lan:8080/v1 ");
    EXPECT_EQ(endpoint->cursorPosition(), 3);

    // The model field is edited after the endpoint, and the endpoint keeps its earlier edit, so
    // each field writes only its own value.
    QLineEdit* model = bench.section().modelField();
    model->setFocus();
    model->selectAll();
    QTest::keyClick(model, Qt::Key_Delete);
    bench.settle();
    EXPECT_EQ(bench.config.model, "");
    EXPECT_EQ(model->placeholderText(), "gpt-4o-mini");
    QTest::keyClicks(model, " my-model ");
    bench.settle();
    EXPECT_EQ(bench.config.model, " my-model ");
    EXPECT_EQ(bench.config.endpointURL, "  xhttp://box.lan:8080/v1 ");
}

TEST(VexoAIAdvancedSection, PlaceholdersFollowTheProviderAndTypedValuesStay)
{
    AdvancedBench bench;
    bench.open();
    const struct {
        VexoAIProvider provider;
        const char* model;
    } cases[] = {
        {VexoAIProvider::ollamaLocal, "llama3.2"},
        {VexoAIProvider::vexoraCredits, "vexora-auto"},
        {VexoAIProvider::openAI, "gpt-4o-mini"},
    };
    for (const auto& c : cases) {
        // setConfig replaces the configuration from outside; the typed texts must stay in the
        // fields and, as the check after the loop shows, nothing is written.
        bench.setConfig({c.provider, "typed-endpoint", "typed-model"});
        EXPECT_EQ(bench.section().endpointField()->placeholderText(),
                  QString::fromStdString(VexoAIProviders::defaultEndpoint(c.provider)));
        EXPECT_EQ(bench.section().modelField()->placeholderText(), c.model);
        EXPECT_EQ(bench.section().endpointField()->text(), "typed-endpoint");
        EXPECT_EQ(bench.section().modelField()->text(), "typed-model");
    }
    EXPECT_TRUE(bench.written.empty());
    // A tile is a choice of its own: it writes the provider's defaults, which the fields then show.
    bench.card->uiState().setShowOwnKeySection(true);
    bench.settle();
    bench.click("providerTile-ollamaLocal");
    EXPECT_EQ(bench.section().endpointField()->text(), "http://127.0.0.1:11434/api/chat");
    EXPECT_EQ(bench.section().modelField()->text(), "llama3.2");
    EXPECT_EQ(bench.section().modelField()->placeholderText(), "llama3.2");
}

TEST(VexoAIAdvancedSection, TheUpdateButtonForcesARefreshAndShowsTheNewCatalog)
{
    AdvancedBench bench;
    // Serving with an entity tag makes the stored catalog carry one, so a missing If-None-Match
    // header later shows the tag was left out.
    bench.serveCatalog(cardCatalogJson(), "\"catalog-1\"");
    ASSERT_TRUE(bench.syncCatalog());
    // The catalog in use has an entity tag: an ordinary sync would send it.
    ASSERT_TRUE(bench.catalog->meta->etag.has_value());
    EXPECT_EQ(*bench.catalog->meta->etag, "\"catalog-1\"");
    bench.open();
    EXPECT_EQ(bench.status(), "2026.12-test · 9 models · 0 local installed");

    bench.serveCatalog(advancedNextCatalogJson(), "\"catalog-2\"");
    // While held, the response to the next request waits until releaseCatalog, so the busy state
    // during the sync can be observed.
    bench.holdCatalog();
    const auto before = bench.catalogService.requests().size();
    bench.click("updateModelList");
    ASSERT_TRUE(bench.runUntil([&] { return bench.catalogService.requests().size() > before; }));
    bench.settle();
    EXPECT_TRUE(*bench.catalog->isSyncing);
    EXPECT_TRUE(bench.buttonBusy());
    bench.releaseCatalog();
    ASSERT_TRUE(bench.runUntil([&] { return !*bench.catalog->isSyncing; }));
    bench.settle();
    EXPECT_TRUE(bench.buttonIdle());
    const auto requests = bench.catalogService.requests();
    ASSERT_EQ(requests.size(), before + 1);
    // No If-None-Match header means the tag catalog-1 was not sent, so the server cannot answer
    // not-modified and the new catalog arrives.
    EXPECT_FALSE(requests.back().header("If-None-Match").has_value());
    EXPECT_EQ(bench.catalog->document->catalogVersion, "2026.12-next");
    // Ten rows now, and whatever local server this machine runs.
    EXPECT_EQ(bench.card->rows().size(), 10u + bench.catalog->discoveredLocalModels->size());
    EXPECT_EQ(bench.status(), QString("2026.12-next · %1 models · %2 local installed")
                                  .arg(bench.card->rows().size())
                                  .arg(bench.catalog->discoveredLocalModels->size()));
}

TEST(VexoAIAdvancedSection, TheRefreshOnAppearanceKeepsTheButtonBusy)
{
    AdvancedBench bench;
    // The hold comes before opening, so the refresh started when the card is shown stays in
    // flight.
    bench.holdCatalog();
    bench.open();
    // Opening alone leaves the button idle; the refresh begins only once the card is shown.
    EXPECT_TRUE(bench.buttonIdle());
    bench.card->show();
    ASSERT_TRUE(bench.runUntil([&] { return !bench.catalogService.requests().empty(); }));
    bench.settle();
    EXPECT_TRUE(*bench.catalog->isSyncing);
    EXPECT_TRUE(bench.buttonBusy());
    // A press meanwhile asks for nothing more.
    bench.section().updateButton()->click();
    bench.pump();
    EXPECT_EQ(bench.catalogService.requests().size(), 1u);
    bench.releaseCatalog();
    ASSERT_TRUE(bench.runUntil([&] { return !*bench.catalog->isSyncing; }));
    bench.settle();
    EXPECT_TRUE(bench.buttonIdle());
    EXPECT_EQ(bench.catalog->document->catalogVersion, "2026.12-test");
    bench.card->hide();
}

TEST(VexoAIAdvancedSection, Goldens)
{
    const struct {
        const char* name;
        VexoLanguage language;
    } cases[] = {
        {"ai-advanced-open", VexoLanguage::en},
        {"ai-advanced-open-tr", VexoLanguage::tr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdvancedBench bench;
        ASSERT_TRUE(bench.syncCatalog());
        // Set after the sync and before opening, so the card is built with an empty endpoint and
        // the endpoint field shows its placeholder in the image.
        bench.config = {VexoAIProvider::openAI, "", "gpt-5-mini"};
        bench.open(c.language);
        // Only the advanced section is rendered, over the credits ground, so the golden leaves out
        // the rest of the card.
        const QImage image = vexo::test::renderOver(*bench.card->advancedSettingsDisclosure(), vexo::test::creditsGround());
        EXPECT_TRUE(vexo::test::matchesGolden(image, kAdvancedGoldens, c.name, kAdvancedOutput));
    }
}

} // namespace
