/*
 * Tests the whole unified AI settings card on CardBench. They cover how showing and hiding the
 * card drives an account refresh and then a catalog refresh, and how the all-models list filters
 * by search text and category chip while its title counts every row. Other tests cover how the
 * credits part follows signing in and out, how a row chosen in the list or a quick-pick tile is
 * written to the configuration, how local model servers become rows, and how the card follows the
 * application language. Tests reach parts by object name, pump the event loop with runUntil or
 * settle before reading widgets, and compare full renders with stored goldens.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include <algorithm>

#include "AISettingsCardTestSupport.h"
#include "CreditsViewTestSupport.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKit/Cloud/VexoAIModelCatalogStore.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKitTests/CatalogFixtures.h"
#include "VexoKitTests/PrivateNetwork.h"
#include "VexoKitTests/ScriptedServer.h"
#include "VexoKitUI/UI/Internal/VexoAIAllModelsSection.h"
#include "VexoKitUI/UI/Internal/VexoAICreditsSection.h"
#include "VexoKitUI/UI/Internal/VexoAIModelListModel.h"
#include "VexoKitUI/UI/Internal/VexoAIModelSelection.h"
#include "VexoKitUI/UI/Internal/VexoAIQuickPickTile.h"
#include "VexoKitUI/UI/Internal/VexoAIQuickPicksSection.h"
#include "VexoKitUI/UI/Internal/VexoAISettingsCardParts.h"
#include "VexoKitUI/UI/Internal/VexoAIUnifiedSettingsUIState.h"
#include "VexoKitUI/UI/Internal/VexoAppBudgetEditorBlock.h"
#include "VexoKitUI/UI/Internal/VexoCreditsAuthBlock.h"
#include "VexoKitUI/UI/Internal/VexoUnifiedCatalogBuilder.h"
#include "VexoKitUI/UI/VexoAIUnifiedSettingsCard.h"

namespace {

using namespace vexo::test::aicard;

// Passed to matchesGolden and used as the folder for images saved for viewing.
const QString kCardGoldens = VEXO_GOLDEN_DIR;
const QString kCardOutput = VEXO_TEST_OUTPUT_DIR;

// Showing the card first refreshes the account and then syncs the catalog; nothing is fetched
// before show().
TEST(VexoAIUnifiedSettingsCard, ShowingRefreshesTheAccountThenTheCatalog)
{
    CardBench bench;
    bench.make();
    // Before anything is fetched: the kit's fallback catalog, which holds at least the managed rows.
    EXPECT_GE(bench.card->rows().size(), 3u);
    EXPECT_TRUE(bench.catalogService.requests().empty());
    bench.card->show();
    // Waits until the catalog service has been asked and the sync is over; settle() then lets the
    // card rebuild its rows.
    ASSERT_TRUE(bench.runUntil([&] { return !bench.catalogService.requests().empty() && !*bench.catalog->isSyncing; }));
    bench.settle();
    EXPECT_EQ(bench.catalog->document->catalogVersion, "2026.12-test");
    // The managed rows and the six catalog models (and whatever local server answers on this machine).
    const auto rows = bench.card->rows();
    // At least nine rows: three managed ones and six from the catalog, plus any local server that
    // happens to answer on the machine.
    ASSERT_GE(rows.size(), 9u);
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const auto& row) { return row.id == "openai/gpt-5"; }));
    // The title counts whatever rows exist, so it is built from the actual size.
    EXPECT_EQ(bench.title(), QString("Browse & search all models (%1 models)").arg(rows.size()));
    // The account was asked first: without a saved token it is simply not connected.
    EXPECT_TRUE(bench.store->lastSyncedAt->has_value());
    EXPECT_FALSE(bench.card->creditsSection()->showsConnectedForm());
    // Hiding the card stops its appearance work before the bench is torn down.
    bench.card->hide();
}

// With a saved token the account refresh really reaches the gateway; because the card is hidden
// before that answer is handled, the catalog sync never starts.
TEST(VexoAIUnifiedSettingsCard, HidingStopsTheAppearanceBeforeTheCatalog)
{
    CardBench bench;
    bench.manager->saveToken("vxo_test");
    // The account answers only after the card has gone: the catalog is never asked.
    bench.gateway.script("GET /v1/me", {200, cardProfile()});
    bench.make();
    bench.card->show();
    bench.card->hide();
    // Waits for the account refresh to finish, then pumps once more so any follow-up that would
    // start the catalog sync has had its chance.
    ASSERT_TRUE(bench.runUntil([&] { return !*bench.store->isRefreshing; }));
    bench.pump();
    EXPECT_FALSE(*bench.catalog->isSyncing);
    EXPECT_TRUE(bench.catalogService.requests().empty());
}

// A stop request on the token ends a running refresh with its completion called, no document
// change and no request sent; a token already stopped ends the refresh before it begins.
TEST(VexoAIUnifiedSettingsCard, ACatalogRefreshStoppedEarlyAppliesNothingFurther)
{
    CardBench bench;
    const std::string before = bench.catalog->document->catalogVersion;
    std::stop_source source;
    bool done = false;
    bench.catalog->refresh(true, true, source.get_token(), [&] { done = true; });
    // isSyncing is set as soon as refresh() is called, before any network work.
    EXPECT_TRUE(*bench.catalog->isSyncing);
    source.request_stop();
    ASSERT_TRUE(bench.runUntil([&] { return done; }));
    EXPECT_FALSE(*bench.catalog->isSyncing);
    EXPECT_EQ(bench.catalog->document->catalogVersion, before);
    EXPECT_TRUE(bench.catalogService.requests().empty());

    // Stopped before it starts: nothing at all.
    bool second = false;
    // The token is already stopped, so the completion has run by the time refresh() returns and
    // syncing is never marked.
    bench.catalog->refresh(true, true, source.get_token(), [&] { second = true; });
    EXPECT_TRUE(second);
    EXPECT_FALSE(*bench.catalog->isSyncing);

    // Not stopped: the whole refresh.
    ASSERT_TRUE(bench.syncCatalog());
    EXPECT_EQ(bench.catalog->document->catalogVersion, "2026.12-test");
}

// Filters narrow the list, but the title keeps counting all nine rows.
TEST(VexoAIUnifiedSettingsCard, TheTitleCountsEveryRowWhileFiltering)
{
    CardBench bench;
    ASSERT_TRUE(bench.syncCatalog());
    bench.make();
    bench.click("disclosureHeader");
    ASSERT_TRUE(bench.card->uiState().showAllModels());
    auto* field = bench.list().searchField();
    field->setFocus();
    // Matching ignores case: the uppercase query still finds one row.
    QTest::keyClicks(field, "GEMINI");
    bench.settle();
    EXPECT_EQ(bench.list().listModel()->rowCount(), 1);
    EXPECT_EQ(bench.title(), "Browse & search all models (9 models)");
    EXPECT_TRUE(bench.shown("clearSearch"));
    // The field keeps what was typed and where the cursor stood.
    EXPECT_EQ(field->text(), "GEMINI");
    // The cursor stands after the sixth typed character, at the end of the text.
    EXPECT_EQ(field->cursorPosition(), 6);

    // Adding the local chip to the search leaves no rows, so the list is hidden and the empty text
    // is shown in its place.
    bench.click("chip-local");
    EXPECT_EQ(bench.list().listModel()->rowCount(), 0);
    EXPECT_TRUE(bench.shown("emptyText"));
    EXPECT_FALSE(bench.shown("modelList"));
    EXPECT_EQ(bench.part<QLabel>("emptyText")->text(), "No models match this filter.");

    // Clearing the search keeps the chip, so one local catalog row remains.
    bench.click("clearSearch");
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(bench.shown("clearSearch"));
    EXPECT_EQ(bench.list().listModel()->rowCount(), 1); // the local catalog model
    EXPECT_EQ(bench.title(), "Browse & search all models (9 models)");
    // The list's height stays between the section's minimum and maximum constants, whatever the
    // row count.
    const int height = bench.list().list()->height();
    EXPECT_GE(height, VexoAIAllModelsSection::kMinimumListHeight);
    EXPECT_LE(height, VexoAIAllModelsSection::kMaximumListHeight);
}

// Search text and chip live in uiState, so closing the disclosure neither resets them nor stops
// the filtering.
TEST(VexoAIUnifiedSettingsCard, SearchAndChipSurviveAClosedDisclosure)
{
    CardBench bench;
    ASSERT_TRUE(bench.syncCatalog());
    bench.make(VexoLanguage::tr);
    EXPECT_EQ(bench.title(), "Tüm modelleri gör ve ara (9 model)");
    EXPECT_FALSE(bench.shown("searchField"));
    bench.click("disclosureHeader");
    QTest::keyClicks(bench.list().searchField(), "gpt");
    bench.click("chip-reasoning");
    // "gpt" together with the reasoning chip leaves two rows.
    EXPECT_EQ(bench.list().listModel()->rowCount(), 2);
    bench.click("disclosureHeader");
    EXPECT_FALSE(bench.card->uiState().showAllModels());
    EXPECT_FALSE(bench.shown("searchField"));
    // Filtered while closed as well.
    EXPECT_EQ(bench.list().listModel()->rowCount(), 2);
    bench.click("disclosureHeader");
    EXPECT_EQ(bench.list().searchField()->text(), "gpt");
    EXPECT_EQ(bench.card->uiState().selectedCategory(), VexoAIModelFilterCategory::reasoning);
    EXPECT_EQ(bench.part<QAbstractButton>("chip-reasoning")->text(), "Akıl Yürütme");
    EXPECT_EQ(bench.list().listModel()->rowCount(), 2);
}

// The budget editor's open state is kept in uiState across sign-out and sign-in, while the editor
// widget exists only while signed in and open.
TEST(VexoAIUnifiedSettingsCard, TheEditorDisclosureSurvivesSigningOutAndIn)
{
    CardBench bench;
    ASSERT_TRUE(bench.signIn(cardProfile()));
    bench.make();
    ASSERT_TRUE(bench.card->creditsSection()->showsConnectedForm());
    // No budget and no warning: no summary, the disclosure row follows the balance.
    EXPECT_FALSE(bench.shown("budgetSummary"));
    EXPECT_FALSE(bench.shown("summaryDivider"));
    EXPECT_FALSE(bench.part<VexoAppBudgetEditorBlock>("budgetEditor"));
    bench.click("budgetEditorToggle");
    EXPECT_TRUE(bench.part<VexoAppBudgetEditorBlock>("budgetEditor"));

    // The logout answer is scripted so that sign-out completes against the test gateway.
    bench.gateway.script("POST /v1/logout", {200, "{}"});
    bench.click("signOut");
    ASSERT_TRUE(bench.runUntil([&] { return !*bench.store->isSignedIn; }));
    bench.settle();
    EXPECT_FALSE(bench.card->creditsSection()->showsConnectedForm());
    EXPECT_FALSE(bench.part<VexoAppBudgetEditorBlock>("budgetEditor"));
    EXPECT_TRUE(bench.shown("pitch"));
    EXPECT_TRUE(bench.shown("notConnectedBadge"));
    EXPECT_FALSE(bench.shown("refreshButton"));
    EXPECT_TRUE(bench.card->findChild<VexoCreditsAuthBlock*>("authBlock"));

    // Signing in again with a profile near its cap brings back the editor, since showBudgetEditor
    // stayed true, and shows the summary.
    ASSERT_TRUE(bench.signIn(cardProfile(kCardNearCap)));
    bench.settle();
    EXPECT_TRUE(bench.card->uiState().showBudgetEditor());
    EXPECT_TRUE(bench.part<VexoAppBudgetEditorBlock>("budgetEditor"));
    EXPECT_TRUE(bench.shown("budgetSummary"));
    EXPECT_EQ(bench.part<QLabel>("balance")->text(), "2.5 cr");
    EXPECT_EQ(bench.part<QLabel>("dollars")->text(), "≈ $2.50");
    // Closing the toggle removes the editor widget, not only its visibility.
    bench.click("budgetEditorToggle");
    EXPECT_FALSE(bench.part<VexoAppBudgetEditorBlock>("budgetEditor"));
}

// Signed in but with no profile yet: a refresh button instead of the not-connected badge, the
// pitch, and a muted health dot.
TEST(VexoAIUnifiedSettingsCard, SignedInWithoutAProfileShowsRefreshAndThePitch)
{
    CardBench bench;
    bench.store->isSignedIn = true;
    bench.make();
    EXPECT_TRUE(bench.shown("refreshButton"));
    EXPECT_FALSE(bench.shown("notConnectedBadge"));
    EXPECT_TRUE(bench.shown("pitch"));
    EXPECT_EQ(bench.card->findChild<VexoColorDot*>("healthDot")->color(), VexoGlassTokens::textMuted());
    // An empty error string counts as no error and keeps the error row hidden; any non-empty text
    // shows it.
    bench.store->lastError = std::string();
    bench.settle();
    EXPECT_FALSE(bench.shown("errorRow"));
    bench.store->lastError = std::string("Gateway unreachable");
    bench.settle();
    EXPECT_TRUE(bench.shown("errorRow"));
}

// Picking a row in the list updates the active pill and the quick-pick tiles' selection in one
// settle.
TEST(VexoAIUnifiedSettingsCard, ARowChosenInTheListIsMarkedAtOnceInTilesAndPill)
{
    CardBench bench;
    ASSERT_TRUE(bench.syncCatalog());
    bench.make();
    EXPECT_EQ(bench.part<QLabel>("activeModelPill")->text(), "Active: Vexora Auto (Smart Cost Router)");
    const auto tiles = bench.card->quickPicksSection()->tiles();
    // Four quick-pick tiles; the first is selected by default and the fourth carries the offline
    // badge.
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_TRUE(tiles[0]->content().selected);
    EXPECT_EQ(tiles[3]->content().badge, "Offline");

    bench.click("disclosureHeader");
    QTest::keyClicks(bench.list().searchField(), "sonnet");
    bench.settle();
    ASSERT_EQ(bench.list().listModel()->rowCount(), 1);
    QListView* view = bench.list().list();
    // The click is aimed at the centre of the single remaining row, inside the view's viewport.
    const QRect rect = view->visualRect(bench.list().listModel()->index(0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    bench.settle();
    ASSERT_EQ(bench.written.size(), 1u);
    // Under the credits provider a catalog row keeps it and is named by its id.
    EXPECT_EQ(bench.config.provider, VexoAIProvider::vexoraCredits);
    EXPECT_EQ(bench.config.model, "anthropic/claude-sonnet-4-5");
    EXPECT_EQ(bench.part<QLabel>("activeModelPill")->text(), "Active: Claude Sonnet 4.5");
    const auto marked = bench.card->quickPicksSection()->tiles();
    EXPECT_FALSE(marked[0]->content().selected);
    EXPECT_TRUE(marked[2]->content().selected);
    EXPECT_EQ(marked[2]->findChild<QLabel*>("tileBadge")->text(), "✓ Selected");

    // A tile under the own-key provider: the catalog's own https address and the API name.
    bench.config = {VexoAIProvider::openAI, "x", "x"};
    bench.notifier.notify();
    bench.settle();
    // The second tile's row is written with the API model name and the catalog provider's https
    // address, with the chat path appended.
    marked[1]->click();
    bench.settle();
    EXPECT_EQ(bench.config.model, "gpt-5-mini");
    EXPECT_EQ(bench.config.endpointURL, "https://api.openai.example/v1/chat/completions");
}

// Runs in a private network namespace so that scripted servers can take the fixed ports that local
// discovery probes; status 77 means no namespace could be had, and the test is skipped.
TEST(VexoAIUnifiedSettingsCard, LocalServersOnTheirFixedPortsBecomeRowsAndChoices)
{
    std::string failure;
    const int status = vexo::test::runInPrivateNetwork(
        [] {
            std::string problems;
            // Each failed check adds a line to problems, which is returned and reported through
            // failure.
            const auto check = [&](bool ok, const std::string& what) {
                if (!ok) {
                    problems += what + "\n";
                }
            };
            vexo::test::TestDir dir;
            auto executor = std::make_shared<VexoManualExecutor>();
            const std::string json = cardCatalogJson();
            // Serves the catalog JSON for every path asked.
            vexo::test::ScriptedServer service([&](const httplib::Request&, httplib::Response& response) {
                response.set_content(json, "application/json");
            });
            // Answers /api/tags with two installed models and anything else with an empty object.
            vexo::test::ScriptedServer ollama(
                [](const httplib::Request& request, httplib::Response& response) {
                    response.set_content(request.path == "/api/tags"
                                             ? R"({"models":[{"name":"llama3.2","size":2019393189},{"name":"qwen3:8b","size":5}]})"
                                             : "{}",
                                         "application/json");
                },
                11434);
            // Answers /v1/models with one model, which becomes the "lmstudio/phi-4" row.
            vexo::test::ScriptedServer studio(
                [](const httplib::Request& request, httplib::Response& response) {
                    response.set_content(request.path == "/v1/models" ? R"({"data":[{"id":"phi-4"}]})" : "{}",
                                         "application/json");
                },
                1234);
            // A catalog registry writing under the test directory and reading from the scripted
            // service, driven by the manual executor.
            auto registry = std::make_shared<VexoAIModelRegistry>(dir / "AI", service.baseURL() + "/m.json",
                                                                  vexo::http::Client(), executor);
            auto store = std::make_shared<VexoAIModelCatalogStore>(registry, executor);
            bool done = false;
            store->refresh(false, true, [&] { done = true; });
            // Runs queued work and waits up to 100 ms per round, for at most 200 rounds, so a
            // stuck refresh fails after about 20 seconds instead of hanging.
            for (int round = 0; round < 200 && !done; ++round) {
                executor->runUntilIdle();
                if (!done) {
                    executor->waitAndRun(std::chrono::milliseconds(100));
                }
            }
            check(done, "the refresh did not end");
            const auto rows = VexoUnifiedCatalogBuilder::buildRows(*store->document, *store->discoveredLocalModels,
                                                                   VexoLanguage::en, 16);
            std::vector<std::string> ids;
            for (const auto& row : rows) {
                // Each row is written as id@sortPriority so that both order and band are checked
                // in one comparison.
                ids.push_back(row.id + "@" + std::to_string(row.sortPriority));
            }
            // Managed rows take 0 to 2, local rows 11 to 21 and catalog rows 101 and up.
            const std::vector<std::string> expected{
                "vexora/vexora-auto@0", "vexora/vexora-agent-pro@1", "vexora/vexora-doc-fast@2",
                "ollama/qwen3:8b@11", "lmstudio/phi-4@12", "ollama/llama3.2@21",
                "anthropic/claude-sonnet-4-5@101", "openai/gpt-5-mini@102", "google/gemini-2.5-flash@103",
                "openai/gpt-5@104", "local-lab/mini@105"};
            check(ids == expected, "rows in their bands");
            const auto picks = VexoAIModelSelection::quickPicks(rows);
            // The local quick pick must be the installed Ollama model.
            check(picks.local && picks.local->id == "ollama/qwen3:8b", "the installed local pick");
            const VexoAIConfig current = VexoAIConfig::make(VexoAIProvider::openAI);
            const auto studioRow = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.id == "lmstudio/phi-4"; });
            // Under an own-key configuration, the discovered lmstudio row keeps the own-key
            // provider but points at the local server's port and uses its bare model name.
            const auto chosen = VexoAIModelSelection::configForSelection(*studioRow, current, *store->document);
            check(chosen.provider == VexoAIProvider::openAI
                      && chosen.endpointURL == "http://127.0.0.1:1234/v1/chat/completions" && chosen.model == "phi-4",
                  "the LM Studio row goes to LM Studio: " + chosen.endpointURL);
            const auto llama = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.id == "ollama/llama3.2"; });
            // The size comes from the tags answer.
            check(llama->isInstalledLocally && llama->localSizeBytes == 2019393189, "llama is installed");
            const auto ollamaChoice = VexoAIModelSelection::configForSelection(*llama, current, *store->document);
            check(ollamaChoice.provider == VexoAIProvider::ollamaLocal && ollamaChoice.model == "llama3.2",
                  "the Ollama row goes to Ollama");
            return problems;
        },
        failure);
    // Any other non-zero status is a failure, and failure carries the collected problems.
    if (status == 77) {
        GTEST_SKIP() << "no private network namespace can be had here";
    }
    EXPECT_EQ(status, 0) << failure;
}

// Built without a fixed language, the card follows the application's current language and marks
// discovered models as installed.
TEST(VexoAIUnifiedSettingsCard, FollowsTheApplicationLanguageAndMarksInstalledModels)
{
    CardBench bench;
    ASSERT_TRUE(bench.syncCatalog());
    // Starts from English so that the later switch to Turkish is a real change.
    VexoLanguages::setCurrent(VexoLanguage::en);
    bench.pump();
    bench.catalog->discoveredLocalModels = std::vector<VexoAIDiscoveredLocalModel>{
        {"ollama/qwen3:8b", "ollama", "qwen3:8b", "qwen3:8b (Ollama)", 5'200'000'000, std::nullopt}};
    // nullopt leaves the card on the application language.
    bench.make(std::nullopt);
    bench.card->uiState().setShowAllModels(true);
    bench.card->uiState().setSelectedCategory(VexoAIModelFilterCategory::installed);
    bench.settle();
    EXPECT_EQ(bench.list().listModel()->rowCount(), 1);
    EXPECT_EQ(bench.card->quickPicksSection()->tiles()[3]->content().badge, "Ready on this computer");
    VexoLanguages::setCurrent(VexoLanguage::tr);
    bench.settle();
    // Ten models: the nine of the synced catalog plus the discovered one.
    EXPECT_EQ(bench.title(), "Tüm modelleri gör ve ara (10 model)");
    EXPECT_EQ(bench.card->quickPicksSection()->tiles()[3]->content().badge, "Bu Bilgisayarda Hazır");
    EXPECT_EQ(bench.card->rows()[3].summaryText, "Bu bilgisayarda yerel olarak kurulu (ollama). %100 çevrimdışı.");
    // For a person to look at: an installed row with its badge and size.
    const QImage image = vexo::test::renderCredits(*bench.card, kCardWidth);
    // Saved for a person to look at and not compared with anything.
    image.save(kCardOutput + "/ai-card-installed-tr.png");
    // Restores English so that later tests in the process start from it.
    VexoLanguages::setCurrent(VexoLanguage::en);
    bench.pump();
}

// Each case renders the whole card signed out, signed in with a summary, or with the list open and
// filtered, in both languages, and compares it with a golden of the same name.
TEST(VexoAIUnifiedSettingsCard, Goldens)
{
    const struct {
        const char* name;
        std::optional<std::string> profile;
        VexoLanguage language;
        bool listOpen;
    } cases[] = {
        {"ai-card-signed-out", std::nullopt, VexoLanguage::en, false},
        {"ai-card-signed-in-summary", cardProfile(kCardNearCap), VexoLanguage::en, false},
        {"ai-card-list-filtered", cardProfile(), VexoLanguage::en, true},
        {"ai-card-signed-out-tr", std::nullopt, VexoLanguage::tr, false},
        {"ai-card-signed-in-summary-tr", cardProfile(kCardNearCap), VexoLanguage::tr, false},
        {"ai-card-list-filtered-tr", cardProfile(), VexoLanguage::tr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CardBench bench;
        ASSERT_TRUE(bench.syncCatalog());
        if (c.profile) {
            ASSERT_TRUE(bench.signIn(*c.profile));
        }
        bench.make(c.language);
        // The filter and the selected model are set through uiState and config before the render,
        // so the open list shows the filtered rows and the selection.
        if (c.listOpen) {
            bench.card->uiState().setShowAllModels(true);
            bench.card->uiState().setSelectedCategory(VexoAIModelFilterCategory::cloud);
            bench.card->uiState().setSearchQuery("gpt");
            bench.config.model = "openai/gpt-5-mini";
            bench.settle();
        }
        const QImage image = vexo::test::renderCredits(*bench.card, kCardWidth);
        EXPECT_TRUE(vexo::test::matchesGolden(image, kCardGoldens, c.name, kCardOutput));
    }
}

} // namespace
