/*
 * Tests the wallet popover through PopoverBench, which extends the credits bench with a recording
 * URL launcher and helpers that find named child widgets. Each test signs in with a profile where
 * needed, builds the popover on the bench's store and pumps. It then reads labels, visibility,
 * enabled states and opened URLs. The cases cover amount texts, the switch between disconnected
 * and connected forms, optional rows, portal pages per language, refresh controls, the error row,
 * language following, refreshing a stale account and golden renders.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CreditsViewTestSupport.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Platform/UrlOpener.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/UI/Internal/VexoAppBudgetEditorBlock.h"
#include "VexoKitUI/UI/Internal/VexoCreditsAuthBlock.h"
#include "VexoKitUI/UI/Internal/VexoCreditsViewParts.h"
#include "VexoKitUI/UI/VexoCreditsWalletPopover.h"

namespace {

using Popover = VexoCreditsWalletPopover;

const QString kPopoverGoldens = VEXO_GOLDEN_DIR;
const QString kPopoverOutput = VEXO_TEST_OUTPUT_DIR;
const QColor kPopoverAccent(56, 232, 255);

// Builds a connected profile of 2.5 credits with 0.25 held, an e-mail and a portal URL ending in a
// slash. A non-empty extra must start with a comma, since it is spliced in just before the closing
// brace.
std::string popoverProfile(const std::string& extra = {})
{
    return R"({"available_micros":2500000,"held_micros":250000,"credit_unit_micros":1000000,)"
           R"("email":"ada@example.org","portal_url":"https://portal.example/")"
        + extra + "}";
}

// Holds the popover under test and the list of URLs the launcher received. The mutex lets opened()
// copy the list while the launcher may be appending.
struct PopoverBench : vexo::test::CreditsBench {
    std::unique_ptr<Popover> popover;
    std::mutex openedMutex;
    std::vector<std::string> openedList;

    PopoverBench()
    {
        // Replaces the URL launcher so that clicks record URLs instead of opening them.
        vexo::urlopener::setLauncher([this](const std::string& url) {
            std::lock_guard lock(openedMutex);
            openedList.push_back(url);
        });
    }
    ~PopoverBench()
    {
        // The popover is destroyed before the launcher is reset to empty and before the base bench
        // and its store go.
        popover.reset();
        vexo::urlopener::setLauncher({});
    }
    std::vector<std::string> opened()
    {
        std::lock_guard lock(openedMutex);
        return openedList;
    }
    // fitToContent and a pump give the popover its final size and synced content before a test
    // inspects it.
    Popover& make(std::optional<VexoLanguage> language = VexoLanguage::en)
    {
        popover = std::make_unique<Popover>(store, kPopoverAccent, language);
        popover->fitToContent();
        pump();
        return *popover;
    }
    template <class T = QWidget>
    T* part(const char* name) const
    {
        return popover->findChild<T*>(name);
    }
    // isVisibleTo the popover reports whether the part would show when the popover does, so it
    // works while the popover is never put on screen. A missing part counts as not shown.
    bool shown(const char* name) const
    {
        auto* widget = part(name);
        return widget && widget->isVisibleTo(popover.get());
    }
    QString label(const char* name) const { return part<QLabel>(name)->text(); }
    // ASSERT_TRUE in this void helper ends only the helper when the button is missing, and the
    // streamed name tells which button it was.
    void click(const char* name)
    {
        auto* button = part<QAbstractButton>(name);
        ASSERT_TRUE(button) << name;
        button->click();
        pump();
    }
};

TEST(VexoCreditsWalletPopover, AmountTexts)
{
    // The balance divides available micros by the credit unit and uses the language's marks, with
    // kr in Turkish. A unit of 0 shows the raw micros, as a unit of 1 would, and a negative
    // balance shows 0. The dollar text always divides micros by 1,000,000 with two decimals, no
    // grouping and no regard to the unit, so 1,234,500,000 gives $1234.50. Held text is empty for
    // zero held and otherwise follows the unit rule, so 250,000 at 1,000,000 gives 0.25.
    const struct {
        std::int64_t available, held, unit;
        VexoLanguage language;
        const char* balance;
        const char* dollars;
        const char* heldText;
    } cases[] = {
        {2'500'000, 0, 1'000'000, VexoLanguage::en, "2.5 cr", "≈ $2.50", ""},
        {2'500'000, 0, 1'000'000, VexoLanguage::tr, "2,5 kr", "≈ $2.50", ""},
        {2'500'000, 0, 0, VexoLanguage::en, "2,500,000 cr", "≈ $2.50", ""},
        {2'500'000, 0, 1, VexoLanguage::en, "2,500,000 cr", "≈ $2.50", ""},
        {-5'000'000, 0, 1'000'000, VexoLanguage::en, "0 cr", "≈ $0.00", ""},
        {1'234'500'000, 1, 1, VexoLanguage::en, "1,234,500,000 cr", "≈ $1234.50", "· Held: 1"},
        {0, 250'000, 1'000'000, VexoLanguage::en, "0 cr", "≈ $0.00", "· Held: 0.25"},
        {0, 250'000, 1'000'000, VexoLanguage::tr, "0 kr", "≈ $0.00", "· Bloke: 0,25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.balance);
        VexoCreditAccountProfile profile;
        profile.availableMicros = c.available;
        profile.heldMicros = c.held;
        profile.creditUnitMicros = c.unit;
        EXPECT_EQ(Popover::balanceText(profile, c.language), c.balance);
        EXPECT_EQ(Popover::dollarText(profile), c.dollars);
        EXPECT_EQ(Popover::heldText(profile, c.language), c.heldText);
    }
}

TEST(VexoCreditsWalletPopover, DisconnectedUntilSignedInWithAProfile)
{
    // A signed-in store with no profile gets the same disconnected form as a signed-out one. That
    // form has the invitation, sign-in block, top-up and portal buttons, but no balance, sign-out
    // or budget editor, and it is 352 wide.
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn);
        PopoverBench bench;
        bench.store->isSignedIn = signedIn;
        bench.make();
        EXPECT_FALSE(bench.popover->showsConnectedForm());
        EXPECT_TRUE(bench.shown("invitation"));
        EXPECT_TRUE(bench.popover->findChild<VexoCreditsAuthBlock*>("authBlock"));
        EXPECT_TRUE(bench.shown("topUp"));
        EXPECT_TRUE(bench.shown("managePortal"));
        EXPECT_FALSE(bench.shown("balanceCard"));
        EXPECT_FALSE(bench.shown("signOut"));
        EXPECT_FALSE(bench.popover->findChild<VexoAppBudgetEditorBlock*>("budgetEditor"));
        EXPECT_TRUE(bench.shown("refreshIcon"));
        EXPECT_EQ(bench.label("title"), "Vexora Credits");
        EXPECT_EQ(bench.popover->width(), 352);
    }
}

TEST(VexoCreditsWalletPopover, ConnectedFormFollowsTheStoreAndSigningOutRecreatesTheBlocks)
{
    PopoverBench bench;
    ASSERT_TRUE(bench.signIn(popoverProfile()));
    bench.make();
    ASSERT_TRUE(bench.popover->showsConnectedForm());
    EXPECT_EQ(bench.label("balance"), "2.5 cr");
    EXPECT_EQ(bench.label("dollars"), "≈ $2.50");
    EXPECT_EQ(bench.part<VexoElidedLabel>("email")->text(), "ada@example.org");
    EXPECT_EQ(bench.label("held"), "· Held: 0.25");
    EXPECT_TRUE(bench.shown("signOut"));
    EXPECT_TRUE(bench.popover->findChild<VexoAppBudgetEditorBlock*>("budgetEditor"));
    // QPointer nulls itself when the block is deleted, which later shows whether signing out
    // destroyed it.
    const QPointer<QWidget> firstAuth = bench.popover->findChild<VexoCreditsAuthBlock*>("authBlock");

    // A live balance changes the texts in place.
    bench.store->applyLiveBillingBalance(std::nullopt, 7.0);
    bench.pump();
    EXPECT_EQ(bench.label("balance"), "7 cr");
    // Comparing with the pointer saved earlier shows the connected form was updated, not rebuilt.
    EXPECT_EQ(bench.popover->findChild<VexoCreditsAuthBlock*>("authBlock"), firstAuth.data());

    // The logout request is scripted to succeed with an empty JSON body so signing out completes.
    // runUntil waits for the store to report signed out.
    bench.gateway.script("POST /v1/logout", {200, "{}"});
    bench.click("signOut");
    ASSERT_TRUE(bench.runUntil([&] { return !*bench.store->isSignedIn; }));
    bench.pump();
    EXPECT_FALSE(bench.popover->showsConnectedForm());
    EXPECT_TRUE(bench.shown("invitation"));
    // The other form has a sign-in block (and state) of its own: the first one is gone.
    EXPECT_FALSE(firstAuth);
    EXPECT_TRUE(bench.popover->findChild<VexoCreditsAuthBlock*>("authBlock"));
    EXPECT_FALSE(bench.popover->findChild<VexoAppBudgetEditorBlock*>("budgetEditor"));
}

TEST(VexoCreditsWalletPopover, EmailAndHeldOnlyWhenThere)
{
    // An empty or null e-mail hides the e-mail row, and zero held hides the held row. Markup in an
    // e-mail is shown as literal text.
    const struct {
        const char* extra;
        bool email;
        bool held;
    } cases[] = {
        {R"("available_micros":1,"held_micros":0,"email":"")", false, false},
        {R"("available_micros":1,"held_micros":1,"email":null)", false, true},
        {R"("available_micros":1,"held_micros":0,"email":"<b>x</b>")", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        PopoverBench bench;
        // These profiles are built directly rather than through popoverProfile, so they carry only
        // the fields each case gives.
        ASSERT_TRUE(bench.signIn(std::string("{") + c.extra + "}"));
        bench.make();
        EXPECT_EQ(bench.shown("email"), c.email);
        EXPECT_EQ(bench.shown("held"), c.held);
        if (c.email) {
            EXPECT_EQ(bench.part<VexoElidedLabel>("email")->text(), "<b>x</b>");
        }
    }
}

TEST(VexoCreditsWalletPopover, PagesInTheLanguageWithoutADoubledSlash)
{
    // The profile's portal URL ends with a slash, and each page path is joined to it without
    // doubling that slash. English pages sit under an en prefix; Turkish pages use their own
    // paths.
    const struct {
        VexoLanguage language;
        const char* topUp;
        const char* usage;
    } cases[] = {
        {VexoLanguage::en, "https://portal.example/en/credits", "https://portal.example/en/usage"},
        {VexoLanguage::tr, "https://portal.example/kredi", "https://portal.example/kullanim"},
    };
    for (const auto& c : cases) {
        PopoverBench bench;
        ASSERT_TRUE(bench.signIn(popoverProfile()));
        bench.make(c.language);
        // Both buttons open through the recording launcher, so opened() lists the top-up page
        // first and the usage page second.
        bench.click("topUp");
        bench.click("managePortal");
        EXPECT_EQ(bench.opened(), (std::vector<std::string>{c.topUp, c.usage}));
    }
}

TEST(VexoCreditsWalletPopover, RefreshingDisablesBothRefreshControlsOnly)
{
    PopoverBench bench;
    ASSERT_TRUE(bench.signIn(popoverProfile()));
    bench.make();
    // Setting isRefreshing on the store is enough to show the spinner. While it shows, only the
    // refresh icon and the refresh button are disabled; top-up and sign-out stay enabled.
    bench.store->isRefreshing = true;
    bench.pump();
    EXPECT_TRUE(bench.shown("refreshSpinner"));
    EXPECT_FALSE(bench.part<QAbstractButton>("refreshIcon")->isEnabled());
    EXPECT_FALSE(bench.part<QAbstractButton>("refreshButton")->isEnabled());
    EXPECT_TRUE(bench.part<QAbstractButton>("topUp")->isEnabled());
    EXPECT_TRUE(bench.part<QAbstractButton>("signOut")->isEnabled());
    bench.store->isRefreshing = false;
    bench.pump();
    EXPECT_FALSE(bench.shown("refreshSpinner"));
    EXPECT_TRUE(bench.part<QAbstractButton>("refreshIcon")->isEnabled());
}

TEST(VexoCreditsWalletPopover, TheErrorRowShowsAnyTextButAnEmptyOne)
{
    for (const bool connected : {false, true}) {
        PopoverBench bench;
        if (connected) {
            ASSERT_TRUE(bench.signIn(popoverProfile()));
        }
        bench.make();
        // An empty error string counts as no error. Any other text, even padded with spaces and
        // holding markup, is shown unchanged as plain text, in both forms.
        bench.store->lastError = std::string();
        bench.pump();
        EXPECT_FALSE(bench.shown("errorRow"));
        bench.store->lastError = std::string("  <i>Gateway</i> unreachable  ");
        bench.pump();
        EXPECT_TRUE(bench.shown("errorRow"));
        EXPECT_EQ(bench.label("errorText"), "  <i>Gateway</i> unreachable  ");
        EXPECT_EQ(bench.part<QLabel>("errorText")->textFormat(), Qt::PlainText);
    }
}

TEST(VexoCreditsWalletPopover, FollowsTheApplicationLanguageUnlessGivenOne)
{
    PopoverBench bench;
    // English is set before the popovers are built and restored at the end, so the global language
    // does not leak between tests.
    VexoLanguages::setCurrent(VexoLanguage::en);
    bench.pump();
    ASSERT_TRUE(bench.signIn(popoverProfile()));
    Popover following(bench.store, kPopoverAccent, std::nullopt);
    Popover english(bench.store, kPopoverAccent, VexoLanguage::en);
    bench.pump();
    auto* editorBefore = following.findChild<VexoAppBudgetEditorBlock*>("budgetEditor");
    VexoLanguages::setCurrent(VexoLanguage::tr);
    bench.pump();
    EXPECT_EQ(following.findChild<QLabel*>("title")->text(), "Vexora Kredisi");
    EXPECT_EQ(following.findChild<QLabel*>("balance")->text(), "2,5 kr");
    EXPECT_EQ(following.findChild<QAbstractButton*>("topUp")->text(), "Kredi Yükle ↗");
    EXPECT_EQ(following.findChild<VexoAppBudgetEditorBlock*>("budgetEditor")->language(), VexoLanguage::tr);
    // A language change rebuilds the budget editor in the new language instead of updating the old
    // one, so its pointer differs. The popover given English is untouched.
    EXPECT_NE(following.findChild<VexoAppBudgetEditorBlock*>("budgetEditor"), editorBefore);
    EXPECT_EQ(english.findChild<QLabel*>("title")->text(), "Vexora Credits");
    VexoLanguages::setCurrent(VexoLanguage::en);
    bench.pump();
}

TEST(VexoCreditsWalletPopover, ShowingRefreshesAStaleAccount)
{
    PopoverBench bench;
    ASSERT_TRUE(bench.signIn(popoverProfile()));
    bench.make();
    // Counting earlier /v1/me requests isolates the fetches triggered by showing the popover.
    const auto fetched = bench.requestsTo("GET", "/v1/me").size();
    bench.popover->show();
    bench.pump();
    // Fresh: nothing asked.
    EXPECT_EQ(bench.requestsTo("GET", "/v1/me").size(), fetched);
    bench.popover->hide();
    // Moving the manual clock 301 seconds makes the account stale, so the next show starts exactly
    // one refresh. runUntil waits until that refresh finishes.
    bench.executor->advance(std::chrono::seconds(301));
    bench.popover->show();
    ASSERT_TRUE(bench.runUntil([&] { return !*bench.store->isRefreshing; }));
    EXPECT_EQ(bench.requestsTo("GET", "/v1/me").size(), fetched + 1);
}

TEST(VexoCreditsWalletPopover, Goldens)
{
    // Both fragments start with a comma so popoverProfile can splice them in. One puts today's
    // spending near the daily cap with a warning; the other puts it past the cap with a critical
    // warning.
    const std::string nearCap = R"(,"current_app_budget":{"app":"VexoTresk","daily_limit_credits":10,)"
                                R"("spent_today_credits":8.5,"monthly_limit_credits":200,"spent_month_credits":36,)"
                                R"("near_limit":true},"budget_warnings":[{"kind":"daily","severity":"warning",)"
                                R"("message":"85% of today's cap used."}])";
    const std::string critical = R"(,"current_app_budget":{"app":"VexoTresk","daily_limit_credits":10,)"
                                 R"("spent_today_credits":10.2,"exceeded":true},"budget_warnings":[{"kind":"daily",)"
                                 R"("severity":"critical","message":"VexoTresk reached its daily cap."}])";
    const struct {
        const char* name;
        std::optional<std::string> profile;
        VexoLanguage language;
        const char* error;
    } cases[] = {
        {"popover-disconnected", std::nullopt, VexoLanguage::en, nullptr},
        {"popover-healthy", popoverProfile(), VexoLanguage::en, nullptr},
        {"popover-warning-summary", popoverProfile(nearCap), VexoLanguage::en, nullptr},
        {"popover-critical-error", popoverProfile(critical), VexoLanguage::en, "The account service did not answer."},
        {"popover-turkish", popoverProfile(nearCap), VexoLanguage::tr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PopoverBench bench;
        if (c.profile) {
            ASSERT_TRUE(bench.signIn(*c.profile));
        }
        if (c.error) {
            bench.store->lastError = std::string(c.error);
        }
        // syncNow reads the store at once and fitToContent sizes the popover. renderWidget then
        // draws it on its own before the comparison with the named golden image.
        Popover popover(bench.store, kPopoverAccent, c.language);
        popover.syncNow();
        popover.fitToContent();
        const QImage image = vexo::test::renderWidget(popover);
        EXPECT_TRUE(vexo::test::matchesGolden(image, kPopoverGoldens, c.name, kPopoverOutput));
    }
}

} // namespace
