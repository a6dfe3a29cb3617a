/*
 * Google Test cases pin down how the Vexora credit records decode from JSON, fill in defaults and
 * reject wrong types, and how derived values such as credit counts, budget ratios and warning ids
 * are computed. Each test builds records from inline JSON text or by hand and compares fields or
 * helper results case by case, tagging each failure with the input it used. Later tests cover
 * profile balance updates from dollar or credit amounts and the English and Turkish error texts.
 * The tests share no state; each builds its own records.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "VexoKit/Cloud/VexoCreditsAccount.h"
#include "VexoKit/Cloud/VexoCreditsAccountManager.h"

namespace json = vexo::json;

namespace {

// Parses the text and decodes a profile in one step, so a parse error or a decode TypeError
// surfaces from the same call.
VexoCreditAccountProfile profileFrom(const char* text) { return VexoCreditAccountProfile::fromJson(json::parse(text)); }

} // namespace

TEST(VexoCreditsRecords, EmptyObjectIsAProfileWithEveryDefault)
{
    const auto profile = profileFrom("{}");
    // Optional identity fields stay unset rather than becoming empty strings when their members
    // are absent.
    EXPECT_FALSE(profile.userId || profile.email || profile.name);
    EXPECT_EQ(profile.balanceMicros, 0);
    EXPECT_EQ(profile.heldMicros, 0);
    EXPECT_EQ(profile.availableMicros, 0);
    // The credit unit defaults to 1000 micros, which every credit conversion below relies on.
    EXPECT_EQ(profile.creditUnitMicros, 1000);
    EXPECT_FALSE(profile.lowBalance);
    // The empty profile takes the manager's default portal address, and the next line fixes that
    // address's exact text.
    EXPECT_EQ(profile.portalUrl, VexoCreditsAccountManager::defaultPortalURL);
    EXPECT_EQ(profile.portalUrl, "https://account.vexora.example");
    // Every optional budget-related member stays empty when absent, not an empty list or a zero.
    EXPECT_FALSE(profile.lowBalanceThresholdCredits || profile.appBudgets || profile.currentAppBudget
                 || profile.budgetWarnings);
}

TEST(VexoCreditsRecords, ProfileDefaultsSettleInOrder)
{
    // Each row gives the expected balance, unit, available credits and portal for one input.
    struct Case {
        const char* json;
        std::int64_t balance;
        std::int64_t unit;
        double creditsAvailable;
        std::string portal;
    };
    // A missing or null balance is held plus available, so 5 + 7 = 12. A unit of zero, a negative
    // unit or a null unit falls back to 1 or 1000, and credits are available divided by the unit:
    // 7/1000 = 0.007 and 3000/250 = 12. An empty portal_url is kept as given. The last row's held
    // plus available would exceed int64, so the balance saturates at the maximum.
    const Case cases[] = {
        {R"({"held_micros":5,"available_micros":7})", 12, 1000, 0.007, "https://account.vexora.example"},
        {R"({"held_micros":5,"available_micros":7,"balance_micros":null})", 12, 1000, 0.007,
         "https://account.vexora.example"},
        {R"({"held_micros":5,"available_micros":7,"balance_micros":3})", 3, 1000, 0.007, "https://account.vexora.example"},
        {R"({"available_micros":7,"credit_unit_micros":0})", 7, 1, 7, "https://account.vexora.example"},
        {R"({"available_micros":7,"credit_unit_micros":-20})", 7, 1, 7, "https://account.vexora.example"},
        {R"({"available_micros":7,"credit_unit_micros":null})", 7, 1000, 0.007, "https://account.vexora.example"},
        {R"({"available_micros":3000,"credit_unit_micros":250,"portal_url":""})", 3000, 250, 12, ""},
        {R"({"held_micros":9223372036854775807,"available_micros":1})", std::numeric_limits<std::int64_t>::max(), 1000,
         0.001, "https://account.vexora.example"},
    };
    for (const auto& c : cases) {
        const auto profile = profileFrom(c.json);
        EXPECT_EQ(profile.balanceMicros, c.balance) << c.json;
        EXPECT_EQ(profile.creditUnitMicros, c.unit) << c.json;
        EXPECT_DOUBLE_EQ(profile.creditsAvailable(), c.creditsAvailable) << c.json;
        EXPECT_EQ(profile.portalUrl, c.portal) << c.json;
    }
}

TEST(VexoCreditsRecords, AFullProfileDecodesItsNestedRecords)
{
    // The unknown member is ignored instead of failing the decode.
    const auto profile = profileFrom(R"({
        "user_id":"u1","email":"a@b.example","name":"Ada","held_micros":2000,"available_micros":5000000,
        "low_balance":true,"low_balance_threshold_credits":10.5,
        "app_budgets":[{"app":"VexoTresk","daily_limit_credits":20,"spent_today_credits":5}],
        "current_app_budget":{"app":"VexoTresk","monthly_ratio":0.25},
        "budget_warnings":[{"kind":"cap","severity":"warning","message":"Near"}],
        "unknown_member":[1,2,3]})");
    EXPECT_EQ(profile.userId, "u1");
    EXPECT_EQ(profile.name, "Ada");
    EXPECT_TRUE(profile.lowBalance);
    EXPECT_EQ(profile.lowBalanceThresholdCredits, 10.5);
    // 2000 held micros at 1000 micros a credit give 2 credits. availableUSD divides by a million,
    // so 5,000,000 micros give 5 dollars.
    EXPECT_DOUBLE_EQ(profile.creditsHeld(), 2);
    EXPECT_DOUBLE_EQ(profile.availableUSD(), 5);
    ASSERT_TRUE(profile.appBudgets && profile.appBudgets->size() == 1);
    // No daily ratio is sent, so it is computed as spent over limit: 5 / 20 = 0.25.
    EXPECT_EQ(profile.appBudgets->at(0).effectiveDailyRatio(), 0.25);
    // This ratio comes straight from the monthly_ratio member.
    EXPECT_EQ(profile.currentAppBudget->effectiveMonthlyRatio(), 0.25);
    // The id joins kind, severity, app and message with '|', and the missing app becomes an empty
    // field.
    EXPECT_EQ(profile.budgetWarnings->at(0).id(), "cap|warning||Near");
}

TEST(VexoCreditsRecords, AWrongTypeAnywhereFailsTheWholeRecord)
{
    // Each input breaks one rule: the top level is not an object, a scalar has the wrong type, a
    // list or nested object is malformed, or a required app or message is missing. One bad element
    // in a list fails the whole profile.
    const char* badProfiles[] = {
        R"([])",
        R"({"email":5})",
        R"({"balance_micros":1.5})",
        R"({"low_balance":"yes"})",
        R"({"portal_url":false})",
        R"({"app_budgets":{}})",
        R"({"app_budgets":[{"app":"A"},{"app":1}]})",
        R"({"app_budgets":[{"daily_limit_credits":3}]})",
        R"({"current_app_budget":[]})",
        R"({"current_app_budget":{"app":"A","near_limit":1}})",
        R"({"budget_warnings":[{"kind":"k","severity":"s"}]})",
        R"({"budget_warnings":[{"kind":"k","severity":"s","message":"m","app":7}]})",
    };
    for (const char* text : badProfiles) {
        EXPECT_THROW(profileFrom(text), json::TypeError) << text;
    }
    // A complete provider row that decodes, used to check that the surrounding models response is
    // accepted.
    const char* provider = R"({"id":"p","name":"P","description":"d","status":"up","price_multiplier":1,"hold_usd":0.5,"models":["m"]})";
    const auto models = VexoGatewayAIModelsResponse::fromJson(
        json::parse(std::string(R"({"credit_unit_micros":1000,"aliases":["fast"],"providers":[)") + provider + "]}"));
    EXPECT_EQ(models.providers.at(0).holdUSD, 0.5);
    EXPECT_EQ(models.aliases, std::vector<std::string>{"fast"});
    // credit_unit_micros is required here and may not be null, unlike in a profile. Aliases must
    // be strings, and a provider without hold_usd fails.
    const char* badModels[] = {
        R"({"aliases":[],"providers":[]})",
        R"({"credit_unit_micros":null,"aliases":[],"providers":[]})",
        R"({"credit_unit_micros":1000,"aliases":[1],"providers":[]})",
        R"({"credit_unit_micros":1000,"aliases":[],"providers":[{"id":"p","name":"P","description":"d","status":"up","price_multiplier":1,"models":[]}]})",
    };
    for (const char* text : badModels) {
        EXPECT_THROW(VexoGatewayAIModelsResponse::fromJson(json::parse(text)), json::TypeError) << text;
    }
    const auto start = VexoDeviceSignInStart::fromJson(json::parse(
        R"({"device_code":"d","user_code":"U-1","verification_uri":"https://v","verification_uri_complete":"https://v?c","expires_in":600,"interval":5})"));
    EXPECT_EQ(start.interval, 5);
    // interval is required, so leaving it out fails the sign-in start record.
    EXPECT_THROW(VexoDeviceSignInStart::fromJson(json::parse(
                     R"({"device_code":"d","user_code":"U-1","verification_uri":"https://v","verification_uri_complete":"https://v?c","expires_in":600})")),
                 json::TypeError);
}

TEST(VexoCreditsRecords, BudgetRatiosAndLimits)
{
    // A budget with only an app decodes with zero spending, no flags, no ratios and no limits, and
    // its id is the app name alone.
    const auto only = VexoAppBudgetStatus::fromJson(json::parse(R"({"app":"A"})"));
    EXPECT_EQ(only.spentTodayCredits, 0);
    EXPECT_EQ(only.spentMonthCredits, 0);
    EXPECT_FALSE(only.nearLimit || only.exceeded || only.hasAnyLimit());
    EXPECT_FALSE(only.effectiveDailyRatio() || only.effectiveMonthlyRatio());
    EXPECT_EQ(only.id(), "A");

    struct Case {
        const char* json;
        std::optional<double> daily;
        std::optional<double> monthly;
        bool anyLimit;
    };
    // A limit of zero or below counts as no limit and yields no computed ratio. A sent daily_ratio
    // is used even without a limit, but it does not make hasAnyLimit true. Spending over the limit
    // gives a ratio above 1: 3 / 2 = 1.5. A null monthly_ratio is computed instead: 25 / 100 =
    // 0.25.
    const Case cases[] = {
        {R"({"app":"A","daily_limit_credits":0,"spent_today_credits":3})", std::nullopt, std::nullopt, false},
        {R"({"app":"A","daily_ratio":0.4})", 0.4, std::nullopt, false},
        {R"({"app":"A","daily_limit_credits":2,"spent_today_credits":3})", 1.5, std::nullopt, true},
        {R"({"app":"A","monthly_limit_credits":-1,"spent_month_credits":3})", std::nullopt, std::nullopt, false},
        {R"({"app":"A","monthly_limit_credits":100,"spent_month_credits":25,"monthly_ratio":null})", std::nullopt, 0.25,
         true},
    };
    for (const auto& c : cases) {
        const auto budget = VexoAppBudgetStatus::fromJson(json::parse(c.json));
        EXPECT_EQ(budget.effectiveDailyRatio(), c.daily) << c.json;
        EXPECT_EQ(budget.effectiveMonthlyRatio(), c.monthly) << c.json;
        EXPECT_EQ(budget.hasAnyLimit(), c.anyLimit) << c.json;
    }
}

TEST(VexoCreditsRecords, WarningSeverityAndIdentity)
{
    const struct {
        const char* severity;
        bool critical;
    } cases[] = {{"critical", true}, {"CRITICAL", true}, {"Critical", true}, {"critical ", false}, {"warning", false}};
    for (const auto& c : cases) {
        const VexoBudgetWarning warning{"cap", c.severity, std::nullopt, "m"};
        EXPECT_EQ(warning.isCritical(), c.critical) << '"' << c.severity << '"';
    }
    EXPECT_EQ((VexoBudgetWarning{"k", "s", std::nullopt, "m"}.id()), "k|s||m");
    EXPECT_EQ((VexoBudgetWarning{"k", "s", "VexoTresk", "m"}.id()), "k|s|VexoTresk|m");
}

TEST(VexoCreditsRecords, UpdatingBalance)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // With one micro per credit, credit amounts map directly onto micros, and the threshold of 1
    // sets the low-balance boundary.
    VexoCreditAccountProfile perMicro;
    perMicro.creditUnitMicros = 1;
    perMicro.heldMicros = 4;
    perMicro.lowBalanceThresholdCredits = 1;
    VexoCreditAccountProfile standard; // 1000 micros a credit, no threshold
    standard.heldMicros = 10;

    struct Case {
        const char* name;
        const VexoCreditAccountProfile& profile;
        std::optional<double> usd;
        std::optional<double> credits;
        std::int64_t available;
        bool low;
    };
    // A NaN dollar amount falls back to credits, and 2.5 micros round to 3. A negative dollar
    // amount clamps to zero and is low. When both are usable, dollars win: 0.000002 dollars are 2
    // micros. At 1000 micros a credit with no threshold, the low flag flips between 1,999,000 and
    // 2,000,000 available micros. Huge dollar amounts saturate at the int64 maximum.
    const Case cases[] = {
        {"credits when dollars are NaN, halves away from zero", perMicro, nan, 2.5, 3, false},
        {"negative dollars become zero and low", perMicro, -4.0, 9.0, 0, true},
        {"dollars win over credits", perMicro, 0.000002, 100.0, 2, false},
        {"1999 credits are low", standard, std::nullopt, 1999.0, 1'999'000, true},
        {"2000 credits are not", standard, std::nullopt, 2000.0, 2'000'000, false},
        {"dollars far out of range saturate", standard, 1e30, std::nullopt, std::numeric_limits<std::int64_t>::max(),
         false},
    };
    for (const auto& c : cases) {
        const auto updated = c.profile.updatingBalance(c.usd, c.credits);
        EXPECT_EQ(updated.availableMicros, c.available) << c.name;
        EXPECT_EQ(updated.lowBalance, c.low) << c.name;
        // The new balance is available plus the unchanged held amount, except when available has
        // already saturated. In that case the balance stays at the maximum.
        const std::int64_t balance = c.available == std::numeric_limits<std::int64_t>::max()
            ? c.available
            : c.available + c.profile.heldMicros;
        EXPECT_EQ(updated.balanceMicros, balance) << c.name;
        EXPECT_EQ(updated.heldMicros, c.profile.heldMicros) << c.name;
    }
    // When neither amount is usable, because it is absent or not finite, updatingBalance returns a
    // profile equal to the original.
    for (const auto& [usd, credits] : {std::pair<std::optional<double>, std::optional<double>>{std::nullopt, std::nullopt},
                                       {nan, inf}, {-inf, std::nullopt}}) {
        EXPECT_EQ(standard.updatingBalance(usd, credits), standard);
    }
}

TEST(VexoCreditsRecords, ErrorTextsInBothLanguagesNameTheAccountSite)
{
    using E = VexoCreditsError;
    struct Case {
        E error;
        const char* en;
        const char* tr;
    };
    // The texts with only a code or a message pass through unchanged in both languages. The
    // account-site texts embed the portal host without its scheme.
    const Case cases[] = {
        {E::insufficientCredits(12),
         "Insufficient Vexora Credits. Top up at account.vexora.example or switch to your own API key / local Ollama.",
         "Vexora Krediniz yetersiz. account.vexora.example üzerinden kredi yükleyebilir veya kendi API anahtarınıza / "
         "yerel Ollama'ya geçebilirsiniz."},
        {E::serverError(503, "busy"), "HTTP 503: busy", "HTTP 503: busy"},
        {E::signInFailed("as given"), "as given", "as given"},
        {E::invalidGatewayURL(), "Invalid Vexora API gateway URL.", "Geçersiz Vexora API geçit adresi."},
        {E::notSignedIn(), "Connect your account.vexora.example account first to use Vexora Credits.",
         "Vexora Kredisi kullanmak için önce account.vexora.example hesabınızı bağlayın."},
        {E::unauthorized(), "Your Vexora session expired. Please reconnect your account.vexora.example account.",
         "Vexora oturumunuzun süresi doldu. Lütfen account.vexora.example hesabınızı yeniden bağlayın."},
        {E::signInTimedOut(), "Browser sign-in timed out. Please try connecting again.",
         "Tarayıcı bağlantısı zaman aşımına uğradı. Lütfen yeniden bağlanmayı deneyin."},
        {E::signInCancelled(), "Sign-in was cancelled.", "Hesap bağlantısı iptal edildi."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.description(VexoLanguage::en), c.en);
        EXPECT_EQ(c.error.description(VexoLanguage::tr), c.tr);
        // what() always returns the English text.
        EXPECT_STREQ(c.error.what(), c.en);
    }
    // Errors compare equal only when both the status code and the message match.
    EXPECT_EQ(E::serverError(503, "x"), E::serverError(503, "x"));
    EXPECT_FALSE(E::serverError(503, "x") == E::serverError(502, "x"));
}
