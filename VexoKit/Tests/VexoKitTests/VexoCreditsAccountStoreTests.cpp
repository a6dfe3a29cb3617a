/*
 * Tests VexoCreditsAccountStore, the observable account state above VexoCreditsAccountManager, and
 * the observable-property and main-executor helpers it uses. The store runs on a
 * VexoManualExecutor: main-thread work runs only when a test calls runUntilIdle, waitAndRun or
 * advance. Timers follow a virtual clock, so device-sign-in poll spacing is measured in whole
 * seconds without real waiting. Requests go to FakeGateway, which answers from scripted replies
 * and records each request so tests can count them. StoreFixture builds all of these for one test
 * and records the addresses the store asks to open.
 */
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeGateway.h"
#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Cloud/VexoCreditsAccountStore.h"
#include "VexoKit/Cloud/VexoFeedbackService.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Platform/Bundle.h"
#include "VexoKit/Platform/UrlOpener.h"
#include "VexoKit/System/VexoMainTasks.h"

using vexo::test::EnvironmentOverride;
using vexo::test::FakeGateway;
using vexo::test::TestDir;
using Manager = VexoCreditsAccountManager;
using Store = VexoCreditsAccountStore;
using Health = VexoCreditsHealthStatus;
using namespace std::chrono_literals;

namespace {

// Five million micros available, and one provider, so a complete refresh leaves exactly one active
// provider.
constexpr char kProfile[] = R"({"available_micros":5000000,"balance_micros":5000000,"portal_url":"https://portal.example"})";
constexpr char kProviders[] = R"({"credit_unit_micros":1000,"providers":[{"id":"p","name":"P","description":"","status":"ok","price_multiplier":1,"hold_usd":0,"models":[]}],"aliases":[]})";

// Builds the device-code start reply. expiresIn and interval are the seconds the store turns into
// its deadline and poll wait, and complete is the address it tries to open first.
std::string deviceStart(int expiresIn, int interval, const std::string& complete = "https://portal.example/device?c=U")
{
    return R"({"device_code":"dev","user_code":"U","verification_uri":"https://portal.example/device","verification_uri_complete":")"
        + complete + R"(","expires_in":)" + std::to_string(expiresIn) + R"(,"interval":)" + std::to_string(interval) + "}";
}

// Replies the tests use as "keep waiting" and "poll less often" answers to a device token poll.
const FakeGateway::Reply kPending{400, R"({"error":"authorization_pending"})"};
const FakeGateway::Reply kSlowDown{400, R"({"error":"slow_down"})"};

// A store on the manual executor, its manager on a temporary account folder talking to the fake gateway,
// and the desktop's URL opener replaced by a list.
struct StoreFixture {
    EnvironmentOverride api{"VEXORA_API_URL", nullptr};
    TestDir dir;
    FakeGateway gateway;
    // Members initialize in declaration order. The gateway must exist before the manager reads its
    // baseURL, and the manager and executor before the store; reordering them would pass
    // unconstructed objects.
    std::shared_ptr<Manager> manager = std::make_shared<Manager>(dir / "acct", std::nullopt, gateway.baseURL());
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    std::shared_ptr<Store> store = std::make_shared<Store>(manager, executor);
    std::mutex openedMutex;
    std::vector<std::string> openedList;

    StoreFixture()
    {
        // The launcher may run on a worker thread, hence the mutex. The empty posted task only
        // wakes a waitAndRun that is blocked on the main thread.
        vexo::urlopener::setLauncher([this](const std::string& url) {
            {
                std::lock_guard lock(openedMutex);
                openedList.push_back(url);
            }
            // Addresses can be opened on a worker; this wakes a test waiting on the main thread.
            executor->post([] {});
        });
    }
    // Resets the launcher so later code cannot call into this destroyed fixture's lambda.
    ~StoreFixture() { vexo::urlopener::setLauncher({}); }

    std::vector<std::string> opened()
    {
        std::lock_guard lock(openedMutex);
        return openedList;
    }

    // Runs the main thread, waiting for workers to report, until the condition holds.
    bool runUntil(const std::function<bool()>& condition)
    {
        // At most 200 rounds. Each round first drains ready tasks and checks the condition, then
        // waits up to 10 s for new work. If nothing arrives it stops after one last check, so a
        // stalled store fails the test instead of hanging.
        for (int round = 0; round < 200; ++round) {
            executor->runUntilIdle();
            if (condition()) {
                return true;
            }
            if (!executor->waitAndRun(10s)) {
                return condition();
            }
        }
        return condition();
    }

    void refresh()
    {
        bool done = false;
        // The completion runs on the executor, so done only turns true while runUntil drains it.
        store->refresh([&] { done = true; });
        ASSERT_TRUE(runUntil([&] { return done; }));
    }

    std::size_t count(const std::string& target)
    {
        std::size_t n = 0;
        for (const auto& request : gateway.requests()) {
            n += request.target == target ? 1 : 0;
        }
        return n;
    }

    // Starts a device sign-in and runs it to its first wait.
    void startDevice(const std::string& startReply)
    {
        gateway.script("POST /v1/device/code", {201, startReply});
        store->startDeviceSignIn();
        // Stops as soon as the pending device info appears or signing in has ended. A failed start
        // returns at once instead of running out the rounds.
        ASSERT_TRUE(runUntil([&] { return store->pendingDeviceSignIn->has_value() || !*store->isSigningIn; }));
    }

    // Moves virtual time a second at a time; a wait that ends sends a poll, and its reply is handled (the
    // next wait is set, or the task ended) before time moves on. Returns the seconds (from the call) at
    // which polls went out.
    std::vector<int> polledAt(int seconds)
    {
        // After each virtual second, runUntil waits until the store has either ended or armed its
        // next timer, which means any poll's reply has been handled. Only then does time move
        // again. A second is recorded when the token endpoint count rose; with a 3 s wait and 10
        // seconds the result is {3, 6, 9}.
        std::vector<int> times;
        for (int second = 1; second <= seconds && *store->isSigningIn; ++second) {
            const auto before = count("/v1/device/token");
            executor->advance(1s);
            runUntil([&] { return !*store->isSigningIn || executor->nextTimerDue().has_value(); });
            if (count("/v1/device/token") > before) {
                times.push_back(second);
            }
        }
        return times;
    }
};

// Turns absolute times into differences, counting the first from 0: {3, 6, 9} becomes {3, 3, 3}.
std::vector<int> gaps(const std::vector<int>& times)
{
    std::vector<int> result;
    int last = 0;
    for (const int time : times) {
        result.push_back(time - last);
        last = time;
    }
    return result;
}

std::string appName() { return VexoFeedbackService::resolvedCurrentAppName(vexo::Bundle::main(), "Vexora"); }

} // namespace

// The subscriber reads the old value 1 while 2 is assigned, so the announcement comes before the
// change. Assigning the same 2 again still announces, which adds the second entry. After
// unsubscribing, further assignments call nothing.
TEST(VexoObservableProperty, AnnouncesEveryAssignmentBeforeTheValueChanges)
{
    VexoObjectWillChange owner;
    VexoObservableProperty<int> value(owner, 1);
    std::vector<int> seen;
    const auto subscription = owner.subscribe([&] { seen.push_back(*value); });
    value = 2;
    value = 2;
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    owner.unsubscribe(subscription);
    value = 3;
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(*value, 3);
}

// Two virtual seconds are not enough and three end the sleep with false. A stop ends the second
// sleep with true once the executor runs. Advancing past its original hour then calls nothing
// more, so each sleep reports exactly once.
TEST(VexoMainTasks, SleepEndsOnTheVirtualClockOrAtOnceWhenStopped)
{
    auto executor = std::make_shared<VexoManualExecutor>();
    std::vector<bool> ended;
    vexo::sleepOnMain(executor, 3s, {}, [&](bool stopped) { ended.push_back(stopped); });
    executor->advance(2s);
    EXPECT_TRUE(ended.empty());
    executor->advance(1s);
    EXPECT_EQ(ended, (std::vector<bool>{false}));

    std::stop_source stop;
    vexo::sleepOnMain(executor, 1h, stop.get_token(), [&](bool stopped) { ended.push_back(stopped); });
    stop.request_stop();
    executor->runUntilIdle();
    EXPECT_EQ(ended, (std::vector<bool>{false, true}));
    executor->advance(2h);
    EXPECT_EQ(ended.size(), 2u);
}

// From the cases: a failed provider list still leaves the account signed in, with no providers and
// no error. A 401 or 500 on /v1/me signs out with an error and no sync time. With no token there
// is no error and a sync time is set.
TEST(VexoCreditsAccountStore, RefreshOutcomes)
{
    struct Case {
        const char* name;
        bool token;
        FakeGateway::Reply me;
        FakeGateway::Reply models;
        bool signedIn;
        bool hasError;
        std::size_t providers;
    };
    const std::vector<Case> cases = {
        {"no token", false, {200, kProfile}, {200, kProviders}, false, false, 0},
        {"success", true, {200, kProfile}, {200, kProviders}, true, false, 1},
        {"provider failure is silent", true, {200, kProfile}, {500, "{}"}, true, false, 0},
        {"unauthorized", true, {401, "{}"}, {200, kProviders}, false, true, 0},
        {"server error", true, {500, R"({"error":"down"})"}, {200, kProviders}, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        if (c.token) {
            f.manager->saveToken("tok");
        }
        f.gateway.script("GET /v1/me", c.me);
        f.gateway.script("GET /v1/ai/models", c.models);
        f.refresh();
        EXPECT_EQ(*f.store->isSignedIn, c.signedIn);
        EXPECT_EQ(f.store->profile->has_value(), c.signedIn);
        EXPECT_EQ(f.store->lastError->has_value(), c.hasError);
        EXPECT_EQ(f.store->activeAIProviders->size(), c.providers);
        EXPECT_FALSE(*f.store->isRefreshing);
        // lastSyncedAt is set exactly when no error was recorded, including in the no-token case.
        EXPECT_EQ(f.store->lastSyncedAt->has_value(), !c.hasError);
        // The store never clears the token on its own, not even after a 401.
        EXPECT_EQ(f.manager->savedToken().has_value(), c.token);
    }
}

// The first refresh stores the unauthorized text. The second round then starts a refresh and calls
// refresh again while the first is in flight.
TEST(VexoCreditsAccountStore, UnauthorizedShowsItsTextAndASecondRefreshReturnsAtOnce)
{
    StoreFixture f;
    f.manager->saveToken("tok");
    f.gateway.script("GET /v1/me", {401, "{}"});
    f.refresh();
    EXPECT_EQ(f.store->lastError->value_or(""), VexoCreditsError::unauthorized().errorDescription());

    f.gateway.script("GET /v1/me", {200, kProfile});
    bool first = false;
    bool second = false;
    f.store->refresh([&] { first = true; });
    EXPECT_TRUE(*f.store->isRefreshing);
    // The overlapping call completes synchronously and sends no request; only the first refresh
    // waits for its reply. /v1/me is therefore asked twice in all: once for the 401 and once for
    // this round.
    f.store->refresh([&] { second = true; });
    EXPECT_TRUE(second);
    EXPECT_FALSE(first);
    ASSERT_TRUE(f.runUntil([&] { return first; }));
    EXPECT_EQ(f.count("/v1/me"), 2u);
}

// Right after a refresh, a 300 s limit skips the request. With the token cleared, the store signs
// out without asking the gateway. After 301 virtual seconds with a token again, it refreshes,
// making only the second /v1/me request.
TEST(VexoCreditsAccountStore, RefreshIfStaleChecksAgeThenTokenPresence)
{
    StoreFixture f;
    f.manager->saveToken("tok");
    f.gateway.script("GET /v1/me", {200, kProfile});
    f.refresh();
    ASSERT_TRUE(*f.store->isSignedIn);

    bool done = false;
    f.store->refreshIfStale(300, [&] { done = true; });
    ASSERT_TRUE(f.runUntil([&] { return done; }));
    EXPECT_EQ(f.count("/v1/me"), 1u);

    f.manager->clearLocalToken();
    done = false;
    f.store->refreshIfStale(300, [&] { done = true; });
    ASSERT_TRUE(f.runUntil([&] { return done; }));
    EXPECT_FALSE(*f.store->isSignedIn);

    f.manager->saveToken("tok");
    f.executor->advance(301s);
    done = false;
    f.store->refreshIfStale(300, [&] { done = true; });
    ASSERT_TRUE(f.runUntil([&] { return done; }));
    EXPECT_TRUE(*f.store->isSignedIn);
    EXPECT_EQ(f.count("/v1/me"), 2u);
}

TEST(VexoCreditsAccountStore, AStoppedRefreshIfStaleLeavesTheAccountAsItWas)
{
    StoreFixture f;
    f.manager->saveToken("tok");
    f.gateway.script("GET /v1/me", {200, kProfile});
    f.refresh();
    ASSERT_TRUE(*f.store->isSignedIn);
    // Sets an error so the test can show that a stopped refresh leaves it unchanged as well.
    f.store->lastError = std::string("earlier failure");
    f.executor->advance(301s);

    // Stopped while the profile request waits at the server.
    std::mutex gateMutex;
    std::condition_variable gateOpened;
    bool gateOpen = false;
    bool requestArrived = false;
    // The hook blocks the reply to the held request until the test opens the gate, and reports
    // when it arrived. The stop is then requested while the profile request is truly in flight.
    f.gateway.holdReplies([&] {
        std::unique_lock lock(gateMutex);
        requestArrived = true;
        gateOpened.notify_all();
        gateOpened.wait(lock, [&] { return gateOpen; });
    });
    std::stop_source stop;
    bool done = false;
    f.store->refreshIfStale(300, stop.get_token(), [&] { done = true; });
    ASSERT_TRUE(f.runUntil([&] {
        std::lock_guard lock(gateMutex);
        return requestArrived;
    }));
    // The completion must run after the stop without waiting for the held reply.
    stop.request_stop();
    ASSERT_TRUE(f.runUntil([&] { return done; }));
    {
        std::lock_guard lock(gateMutex);
        gateOpen = true;
    }
    // The gate opens only after completion, so the reply arrives late and must change nothing.
    gateOpened.notify_all();
    f.gateway.holdReplies({});
    EXPECT_FALSE(*f.store->isRefreshing);
    EXPECT_TRUE(*f.store->isSignedIn);
    EXPECT_TRUE(f.store->profile->has_value());
    EXPECT_EQ(f.store->lastError->value_or(""), "earlier failure");

    // Already stopped: nothing is asked at all.
    const auto before = f.count("/v1/me");
    done = false;
    f.store->refreshIfStale(300, stop.get_token(), [&] { done = true; });
    // done is set synchronously, before any executor work runs.
    EXPECT_TRUE(done);
    EXPECT_EQ(f.count("/v1/me"), before);

    // Not stopped: it refreshes as before.
    std::stop_source running;
    done = false;
    f.store->refreshIfStale(300, running.get_token(), [&] { done = true; });
    ASSERT_TRUE(f.runUntil([&] { return done; }));
    // A completed refresh clears the earlier error.
    EXPECT_FALSE(f.store->lastError->has_value());
    EXPECT_EQ(f.count("/v1/me"), before + 1);
}

// Without a profile, a profile is built only from a usable amount: finite dollars first, otherwise
// credits at 1000 micros each (2500 credits make 2,500,000 micros). Dollars win when both are
// given, so 2.5 with 99 credits gives 2,500,000. A negative value clamps to 0, and 1e300 dollars
// does not fit 64-bit micros and is ignored. The low flag is true for 1.5 and 0 dollars and false
// for 2.5.
TEST(VexoCreditsAccountStore, LiveBalanceWithoutAProfile)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::optional<double> usd;
        std::optional<double> credits;
        bool applied;
        std::int64_t micros;
        bool low;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, false, 0, false},
        {inf, nan, false, 0, false},
        {1.5, std::nullopt, true, 1'500'000, true},
        {2.5, 99.0, true, 2'500'000, false},
        {std::nullopt, 2500.0, true, 2'500'000, false},
        {nan, 2500.0, true, 2'500'000, false},
        {-3.0, std::nullopt, true, 0, true},
        {1e300, std::nullopt, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.usd.value_or(-1) << " / " << c.credits.value_or(-1));
        StoreFixture f;
        // The error is set beforehand to show that applying a balance never touches it.
        f.store->lastError = std::string("kept");
        f.store->applyLiveBillingBalance(c.usd, c.credits);
        EXPECT_EQ(*f.store->isSignedIn, c.applied);
        EXPECT_EQ(f.store->lastSyncedAt->has_value(), c.applied);
        EXPECT_EQ(f.store->lastError->value_or(""), "kept");
        EXPECT_FALSE(*f.store->isRefreshing);
        if (c.applied) {
            const auto& profile = **f.store->profile;
            EXPECT_EQ(profile.availableMicros, c.micros);
            EXPECT_EQ(profile.balanceMicros, c.micros);
            EXPECT_EQ(profile.heldMicros, 0);
            EXPECT_EQ(profile.creditUnitMicros, 1000);
            EXPECT_EQ(profile.lowBalance, c.low);
            EXPECT_EQ(profile.portalUrl, Manager::defaultPortalURL);
        }
    }
}

// With a profile present, the result must equal what profile.updatingBalance makes of the same two
// amounts, and the account counts as signed in.
TEST(VexoCreditsAccountStore, LiveBalanceUpdatesAnExistingProfile)
{
    StoreFixture f;
    VexoCreditAccountProfile profile;
    profile.availableMicros = 9'000'000;
    profile.balanceMicros = 10'000'000;
    profile.heldMicros = 1'000'000;
    profile.portalUrl = "https://portal.example";
    f.store->profile = profile;
    f.store->applyLiveBillingBalance(3.0, 7.0);
    EXPECT_EQ(**f.store->profile, profile.updatingBalance(3.0, 7.0));
    EXPECT_TRUE(*f.store->isSignedIn);
}

// Even with a profile present, an amount beyond 64-bit micros changes nothing: the profile stays
// as it was and the account is not marked signed in or synced.
TEST(VexoCreditsAccountStore, ALiveBalanceBeyondSixtyFourBitsIsIgnoredWithAProfileToo)
{
    struct Case {
        std::optional<double> usd;
        std::optional<double> credits;
    };
    // 2^63 micros and more, in dollars or in credits of the profile's own unit.
    const Case cases[] = {{1e300, std::nullopt}, {9.3e12, std::nullopt}, {std::nullopt, 1e17}, {std::nullopt, 1e300}};
    for (const auto& c : cases) {
        StoreFixture f;
        VexoCreditAccountProfile profile;
        profile.availableMicros = 9'000'000;
        profile.balanceMicros = 9'000'000;
        profile.creditUnitMicros = 1'000'000;
        profile.portalUrl = "https://portal.example";
        f.store->profile = profile;
        f.store->applyLiveBillingBalance(c.usd, c.credits);
        EXPECT_EQ(**f.store->profile, profile) << c.usd.value_or(-1) << " / " << c.credits.value_or(-1);
        EXPECT_FALSE(*f.store->isSignedIn);
        EXPECT_FALSE(f.store->lastSyncedAt->has_value());
    }
    // Just below the bound still counts.
    StoreFixture f;
    f.store->profile = VexoCreditAccountProfile{};
    // 9.2e12 dollars × 1,000,000 is 9.2e18 micros, just under 2^63 ≈ 9.223e18. The case 9.3e12
    // above lies just over it.
    f.store->applyLiveBillingBalance(9.2e12, std::nullopt);
    EXPECT_EQ((*f.store->profile)->availableMicros, static_cast<std::int64_t>(std::round(9.2e12 * 1'000'000.0)));
}

// The cases fix the order. Signed out is disconnected. Zero available, an exceeded budget or a
// "CRITICAL" warning is critical. 8 of 10 daily credits, a 0.8 monthly ratio, a low balance or any
// other warning is a warning; otherwise healthy. A daily limit of 0 is ignored, so 8 spent against
// it stays healthy.
TEST(VexoCreditsAccountStore, HealthStatusRulesInOrder)
{
    const auto budget = [](auto change) {
        VexoAppBudgetStatus status;
        status.app = "App";
        change(status);
        return status;
    };
    const auto warning = [](std::string severity) { return VexoBudgetWarning{"k", std::move(severity), std::nullopt, "m"}; };
    struct Case {
        const char* name;
        bool signedIn;
        std::function<void(VexoCreditAccountProfile&)> shape;
        Health expected;
    };
    const std::vector<Case> cases = {
        {"signed out", false, [](auto&) {}, Health::disconnected},
        {"available 0", true, [](auto& p) { p.availableMicros = 0; }, Health::critical},
        {"exceeded budget", true,
         [&](auto& p) { p.currentAppBudget = budget([](auto& b) { b.exceeded = true; }); }, Health::critical},
        {"CRITICAL warning", true, [&](auto& p) { p.budgetWarnings = std::vector{warning("CRITICAL")}; },
         Health::critical},
        {"8 of 10 daily credits", true,
         [&](auto& p) {
             p.currentAppBudget = budget([](auto& b) {
                 b.dailyLimitCredits = 10;
                 b.spentTodayCredits = 8;
             });
         },
         Health::warning},
        {"daily limit 0 ignored", true,
         [&](auto& p) {
             p.currentAppBudget = budget([](auto& b) {
                 b.dailyLimitCredits = 0;
                 b.spentTodayCredits = 8;
             });
         },
         Health::healthy},
        {"monthly ratio", true,
         [&](auto& p) { p.currentAppBudget = budget([](auto& b) { b.monthlyRatio = 0.8; }); }, Health::warning},
        {"low balance without budget", true, [](auto& p) { p.lowBalance = true; }, Health::warning},
        {"any warning", true, [&](auto& p) { p.budgetWarnings = std::vector{warning("info")}; }, Health::warning},
        {"healthy", true, [](auto&) {}, Health::healthy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        VexoCreditAccountProfile profile;
        // Every profile starts with 5,000,000 available, so only the case's own change decides the
        // status.
        profile.availableMicros = 5'000'000;
        c.shape(profile);
        f.store->profile = profile;
        f.store->isSignedIn = c.signedIn;
        EXPECT_EQ(f.store->healthStatus(), c.expected);
        // hasWarningOrAlert must agree with the status: true exactly for warning and critical.
        EXPECT_EQ(f.store->hasWarningOrAlert(), c.expected == Health::warning || c.expected == Health::critical);
    }
}

// The profile's currentAppBudget is used when present, even though its app field is empty. Without
// it, the appBudgets entry named after the current app is used, and without a profile there is
// none.
TEST(VexoCreditsAccountStore, CurrentBudgetPrefersTheProfilesEvenWithAnEmptyApp)
{
    StoreFixture f;
    VexoCreditAccountProfile profile;
    VexoAppBudgetStatus listed;
    listed.app = appName();
    profile.appBudgets = std::vector{listed};
    f.store->profile = profile;
    EXPECT_EQ(f.store->currentAppBudget()->app, appName());

    VexoAppBudgetStatus current;
    current.dailyLimitCredits = 4;
    // A profile is assigned as a whole, so the changed copy must be stored again before the store
    // sees it.
    profile.currentAppBudget = current;
    f.store->profile = profile;
    EXPECT_EQ(f.store->currentAppBudget(), current);
    EXPECT_EQ(f.store->currentAppName(), appName());

    f.store->profile = std::nullopt;
    EXPECT_FALSE(f.store->currentAppBudget());
}

// The hook runs before each reply. It records whether /v1/me had already been requested, which
// shows the profile refresh happens before the save reports success.
TEST(VexoCreditsAccountStore, SavingACapGuardsReentryFallsBackToTheAppNameAndRefreshesWhileSaving)
{
    StoreFixture f;
    f.manager->saveToken("tok");
    f.gateway.script("PUT /v1/app-budgets", {200, R"({"app":"x"})"});
    f.gateway.script("GET /v1/me", {200, kProfile});
    bool savingDuringRefresh = false;
    f.gateway.holdReplies([&] {
        if (f.count("/v1/me") > 0) {
            savingDuringRefresh = true;
        }
    });
    std::optional<bool> first;
    std::optional<bool> second;
    f.store->lastError = std::string("old");
    f.store->saveAppBudget(std::string(" \n "), 5.0, std::nullopt, std::nullopt, [&](bool ok) { first = ok; });
    // The second save arrives while the first is running. It fails synchronously and leaves
    // lastError as it was.
    f.store->saveAppBudget(std::string("Other"), 1.0, std::nullopt, std::nullopt, [&](bool ok) { second = ok; });
    EXPECT_EQ(second, false);
    EXPECT_EQ(f.store->lastError->value_or(""), "old");
    ASSERT_TRUE(f.runUntil([&] { return first.has_value(); }));
    f.gateway.holdReplies({});
    EXPECT_TRUE(*first);
    EXPECT_TRUE(savingDuringRefresh);
    EXPECT_FALSE(*f.store->isSavingBudget);
    EXPECT_TRUE(*f.store->isSignedIn);
    const auto requests = f.gateway.requests();
    ASSERT_FALSE(requests.empty());
    // The first save passed a blank name, and its request body carries the current app name
    // instead.
    EXPECT_NE(requests.front().body.find("\"app\":\"" + appName() + "\""), std::string::npos) << requests.front().body;

    // With no name given, the delete targets the current app's path. A 500 reports false, sets
    // lastError and still clears the saving flag.
    f.gateway.script("DELETE /v1/app-budgets/" + appName(), {500, R"({"error":"no"})"});
    std::optional<bool> deleted;
    f.store->deleteAppBudget(std::nullopt, [&](bool ok) { deleted = ok; });
    ASSERT_TRUE(f.runUntil([&] { return deleted.has_value(); }));
    EXPECT_FALSE(*deleted);
    EXPECT_TRUE(f.store->lastError->has_value());
    EXPECT_FALSE(*f.store->isSavingBudget);
}

TEST(VexoCreditsAccountStore, ManualTokenAndSignOut)
{
    StoreFixture f;
    std::optional<bool> result;
    // A blank token fails synchronously with the empty-token text in the current language.
    f.store->saveManualToken(" \t\n", [&](bool ok) { result = ok; });
    EXPECT_EQ(result, false);
    EXPECT_EQ(f.store->lastError->value_or(""), VexoCreditsStoreTexts::emptyManualToken(VexoLanguages::current()));

    f.gateway.script("GET /v1/me", {200, kProfile});
    result.reset();
    // A padded token is trimmed before saving, then checked with a /v1/me refresh that must
    // succeed.
    f.store->saveManualToken("  vxo_abc \n", [&](bool ok) { result = ok; });
    ASSERT_TRUE(f.runUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_EQ(f.manager->savedToken().value_or(""), "vxo_abc");
    EXPECT_FALSE(f.store->lastError->has_value());

    f.gateway.script("POST /v1/logout", {200, "{}"});
    bool out = false;
    // Signing out posts /v1/logout, then clears the profile, the signed-in state and the saved
    // token.
    f.store->signOut([&] { out = true; });
    ASSERT_TRUE(f.runUntil([&] { return out; }));
    EXPECT_FALSE(*f.store->isSignedIn);
    EXPECT_FALSE(f.store->profile->has_value());
    EXPECT_FALSE(f.manager->savedToken());
}

// Fixed English and Turkish texts, which the device sign-in tests also expect as their errors.
TEST(VexoCreditsAccountStore, StoreTextsInBothLanguages)
{
    EXPECT_EQ(VexoCreditsStoreTexts::emptyManualToken(VexoLanguage::en), "Please paste a valid Vexora token.");
    EXPECT_EQ(VexoCreditsStoreTexts::emptyManualToken(VexoLanguage::tr), "Lütfen geçerli bir Vexora jetonu yapıştırın.");
    EXPECT_EQ(VexoCreditsStoreTexts::deviceDenied(VexoLanguage::en), "Device connection was denied.");
    EXPECT_EQ(VexoCreditsStoreTexts::deviceDenied(VexoLanguage::tr), "Cihaz bağlantısı reddedildi.");
    EXPECT_EQ(VexoCreditsStoreTexts::deviceExpired(VexoLanguage::en), "Device approval code expired.");
    EXPECT_EQ(VexoCreditsStoreTexts::deviceExpired(VexoLanguage::tr), "Onay kodunun süresi doldu.");
}

// Without a profile, the top-up page opens under the default portal.
TEST(VexoCreditsAccountStore, PagesOpenOnlyWebAddressesFromTheProfile)
{
    StoreFixture f;
    f.store->openTopUpPage(VexoLanguage::en);
    ASSERT_EQ(f.opened().size(), 1u);
    EXPECT_EQ(f.opened().front().rfind(std::string(Manager::defaultPortalURL), 0), 0u);

    VexoCreditAccountProfile profile;
    // A profile whose portal is a file: URL opens nothing for either page, so the count stays 1.
    profile.portalUrl = "file:///usr/bin";
    f.store->profile = profile;
    f.store->openTopUpPage(VexoLanguage::en);
    f.store->openBudgetsPage(VexoLanguage::tr);
    EXPECT_EQ(f.opened().size(), 1u);
}

// The cases expect the server interval raised to at least 3 s and capped at 20 s after slow_down.
// Each slow_down adds 3 s: 3, 6, … 18, then 20 and 20. With interval 25, the first wait stays 25 s
// and one slow_down brings it to 20. Cancelling afterwards must leave no error.
TEST(VexoCreditsAccountStore, DevicePollsAfterEachWaitWithTheFloorAndSlowDownSteps)
{
    struct Case {
        const char* name;
        int interval;
        std::vector<FakeGateway::Reply> replies;
        int seconds;
        std::vector<int> expectedGaps;
    };
    const std::vector<Case> cases = {
        {"interval 1 becomes 3", 1, {}, 10, {3, 3, 3}},
        {"slow-down steps", 1, std::vector(8, kSlowDown), 103, {3, 6, 9, 12, 15, 18, 20, 20}},
        {"interval 25 becomes 20", 25, {kSlowDown}, 45, {25, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        // Each case expects the sequenced replies to answer the first polls in order, with
        // kPending answering every later one.
        f.gateway.script("POST /v1/device/token", kPending);
        f.gateway.scriptSequence("POST /v1/device/token", c.replies);
        f.startDevice(deviceStart(900, c.interval));
        EXPECT_EQ(f.opened(), (std::vector<std::string>{"https://portal.example/device?c=U"}));
        EXPECT_EQ(gaps(f.polledAt(c.seconds)), c.expectedGaps);
        EXPECT_TRUE(*f.store->isSigningIn);
        // A cancelled device sign-in ends quietly; the drained executor runs its ending and it
        // records no error.
        f.store->cancelPendingSignIn();
        f.executor->runUntilIdle();
        EXPECT_FALSE(f.store->lastError->has_value());
    }
}

// In each case the first poll gets kPending and the second gets the case's reply, so polls go out
// at 3 and 6. Denied and expired replies end with the matching localized text; an approved token
// signs in through /v1/me. A complete address that is not an address or is not https falls back to
// the plain verification address.
TEST(VexoCreditsAccountStore, DeviceSignInEndings)
{
    struct Case {
        const char* name;
        int expiresIn;
        std::string complete;
        FakeGateway::Reply last;
        std::optional<std::string> error;
        bool signedIn;
        std::size_t opened;
    };
    const auto language = VexoLanguages::current();
    const std::vector<Case> cases = {
        {"denied", 900, "https://portal.example/device?c=U", {400, R"({"error":"access_denied"})"},
         VexoCreditsStoreTexts::deviceDenied(language), false, 1},
        {"expired", 900, "not an address", {400, R"({"error":"expired_token"})"},
         VexoCreditsStoreTexts::deviceExpired(language), false, 1},
        {"approved", 900, "file:///bin/sh", {200, R"({"access_token":"tok"})"}, std::nullopt, true, 1},
        // 30 s counts as 60: polls at 3 … 60, the last one at the deadline, then the expired text.
        {"deadline floor", 30, "https://portal.example/device?c=U", kPending, VexoCreditsStoreTexts::deviceExpired(language),
         false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        f.gateway.script("GET /v1/me", {200, kProfile});
        f.gateway.script("POST /v1/device/token", c.last);
        // Scripted after the default reply, this single pending answer is expected first, so the
        // case's reply comes on the second poll.
        f.gateway.scriptSequence("POST /v1/device/token", {kPending});
        f.startDevice(deviceStart(c.expiresIn, 1, c.complete));
        const auto times = f.polledAt(120);
        ASSERT_TRUE(f.runUntil([&] { return !*f.store->isSigningIn; }));
        EXPECT_EQ(*f.store->lastError, c.error);
        EXPECT_EQ(*f.store->isSignedIn, c.signedIn);
        EXPECT_FALSE(f.store->pendingDeviceSignIn->has_value());
        EXPECT_FALSE(f.store->activeSignInTask());
        // The server's https fallback address is opened when the complete one is unusable or unsafe.
        ASSERT_EQ(f.opened().size(), c.opened);
        EXPECT_EQ(f.opened().front().rfind("https://portal.example/device", 0), 0u);
        if (c.expiresIn == 30) {
            EXPECT_EQ(times.size(), 20u);
            EXPECT_EQ(times.back(), 60);
        } else {
            EXPECT_EQ(times, (std::vector<int>{3, 6}));
        }
    }
}

// Starting sets isSigningIn synchronously. The connect address is published under the default
// portal's "/baglan?" path and opened once.
TEST(VexoCreditsAccountStore, BrowserSignInPublishesItsAddressAndEndsQuietlyWhenCancelled)
{
    StoreFixture f;
    f.store->startOneClickSignIn();
    EXPECT_TRUE(*f.store->isSigningIn);
    ASSERT_TRUE(f.runUntil([&] { return f.store->pendingConnectURL->has_value() && !f.opened().empty(); }));
    EXPECT_EQ(f.store->pendingConnectURL->value().rfind(std::string(Manager::defaultPortalURL) + "/baglan?", 0), 0u);
    ASSERT_EQ(f.opened().size(), 1u);

    f.store->cancelPendingSignIn();
    EXPECT_FALSE(*f.store->isSigningIn);
    EXPECT_FALSE(f.store->pendingConnectURL->has_value());
    // Lets the cancelled task run its ending. It must neither set an error nor turn signing in
    // back on.
    f.executor->waitAndRun(10s);
    EXPECT_FALSE(f.store->lastError->has_value());
    EXPECT_FALSE(*f.store->isSigningIn);
}

TEST(VexoCreditsAccountStore, BrowserSignInTimesOut)
{
    StoreFixture f;
    // A 0.2 s limit makes the browser sign-in end by itself. It reports the timed-out text and
    // clears the connect address and the active task.
    f.store->browserSignInTimeoutSeconds = 0.2;
    f.store->startOneClickSignIn();
    ASSERT_TRUE(f.runUntil([&] { return !*f.store->isSigningIn; }));
    EXPECT_EQ(f.store->lastError->value_or(""), VexoCreditsError::signInTimedOut().errorDescription());
    EXPECT_FALSE(f.store->pendingConnectURL->has_value());
    EXPECT_FALSE(f.store->activeSignInTask());
}

// A browser sign-in is running when a device one starts over it. The older task's late ending must
// not clear the newer task's state or set an error.
TEST(VexoCreditsAccountStore, ADeviceSignInStartedOverABrowserOneKeepsItsOwnState)
{
    StoreFixture f;
    f.store->startOneClickSignIn();
    ASSERT_TRUE(f.runUntil([&] { return f.store->pendingConnectURL->has_value(); }));
    // Holding a copy lets the test see when the store releases the task: its use count drops to 1.
    const auto browserTask = f.store->activeSignInTask();

    f.gateway.script("POST /v1/device/token", kPending);
    f.startDevice(deviceStart(900, 5));
    // The browser task ends (signInCancelled) after the device one began; it must leave it alone.
    ASSERT_TRUE(f.runUntil([&] { return browserTask.use_count() == 1; }));
    // Drains whatever the ended browser task posted before the state is checked.
    f.executor->runUntilIdle();
    EXPECT_TRUE(*f.store->isSigningIn);
    EXPECT_TRUE(f.store->pendingDeviceSignIn->has_value());
    EXPECT_FALSE(f.store->pendingConnectURL->has_value());
    EXPECT_FALSE(f.store->lastError->has_value());
    EXPECT_NE(f.store->activeSignInTask(), nullptr);
    f.store->cancelPendingSignIn();
    f.executor->runUntilIdle();
}
