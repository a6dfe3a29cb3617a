/*
 * Drives VexoCreditsAccountManager against a scripted FakeGateway and a LoopbackHttpServer. The
 * tests check each call's method, path, headers and body, how the token is chosen and stored, how
 * statuses and replies become results or VexoCreditsError values, which gateway addresses may be
 * contacted, and cancellation. Each test builds a manager over its own TestDir and unsets
 * VEXORA_API_URL for its duration. Replies are scripted per "METHOD path" route before a call, and
 * the gateway's request log is read afterwards and compared in call order.
 */
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "FakeGateway.h"
#include "LoopbackHttpServer.h"
#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Cloud/VexoCreditsAccountManager.h"
#include "VexoKit/Platform/Json.h"

using vexo::test::EnvironmentOverride;
using vexo::test::FakeGateway;
using vexo::test::TestDir;
using Manager = VexoCreditsAccountManager;
using Kind = VexoCreditsError::Kind;
namespace json = vexo::json;

namespace {

// Budget reply body; its daily_limit_credits of 20 is what the first saveAppBudget call reads
// back, whatever limits that call sent.
constexpr char kBudget[] = R"({"app":"VexoTresk","daily_limit_credits":20})";

// A manager on its own folder talking to the fake gateway.
struct GatewayFixture {
    // Members are initialised in declaration order, so dir and gateway exist before manager's
    // initialiser uses them, and manager is destroyed first.
    EnvironmentOverride api{"VEXORA_API_URL", nullptr};
    TestDir dir;
    FakeGateway gateway;
    Manager manager{dir / "acct", std::nullopt, gateway.baseURL()};
};

// Returns the VexoCreditsError that call throws. If call returns normally, a non-fatal failure is
// recorded and signInCancelled() is returned only so that a value exists. Exceptions of other
// types propagate out of the test.
template <class Call>
VexoCreditsError creditsErrorOf(Call&& call)
{
    try {
        call();
    } catch (const VexoCreditsError& error) {
        return error;
    }
    ADD_FAILURE() << "no VexoCreditsError";
    return VexoCreditsError::signInCancelled();
}

} // namespace

TEST(VexoCreditsGateway, EachCallSendsItsMethodPathHeadersAndBody)
{
    GatewayFixture f;
    // Calls without an override send this token until redeemConnectCode replaces it.
    f.manager.saveToken("saved-token");
    f.gateway.script("GET /v1/me", {200, R"({"available_micros":5})"});
    f.gateway.script("PUT /v1/app-budgets", {200, kBudget});
    // The script key holds the raw name, but the expected target below is a%20b%2Fc, so the space
    // and slash go out escaped in the path.
    f.gateway.script("DELETE /v1/app-budgets/a b/c", {204, ""});
    f.gateway.script("GET /v1/ai/models", {200, R"({"credit_unit_micros":1000,"providers":[],"aliases":[]})"});
    f.gateway.script("POST /v1/device/code", {201, R"({"device_code":"d","user_code":"U","verification_uri":"https://v","verification_uri_complete":"https://v/U","expires_in":900,"interval":5})"});
    // A 400 carrying authorization_pending is how a pending poll is answered; it is not an error.
    f.gateway.script("POST /v1/device/token", {400, R"({"error":"authorization_pending"})"});
    // The token comes back padded with spaces. redeemConnectCode returns it as received, but the
    // saved copy is trimmed to "fresh".
    f.gateway.script("POST /v1/connect/token", {200, R"({"access_token":" fresh "})"});

    EXPECT_EQ(f.manager.fetchProfile().availableMicros, 5);
    // The app name is trimmed before sending. Daily 0 goes out as null, monthly 50 goes out as
    // 50.0, and the absent threshold key is left out of the body altogether.
    EXPECT_EQ(f.manager.saveAppBudget(" VexoTresk\n", 0, 50, std::nullopt)->dailyLimitCredits, 20);
    // A threshold argument is present here, so its key is sent even though 0.0 becomes null. Daily
    // -1 and the missing monthly limit also go out as null.
    f.manager.saveAppBudget("VexoTresk", -1, std::nullopt, 0.0);
    // Positive limits pass through as numbers: 5, 7 and 3.0 arrive as 5.0, 7.0 and 3.0.
    f.manager.saveAppBudget("VexoTresk", 5, 7, 3.0);
    f.manager.deleteAppBudget("a b/c");
    EXPECT_TRUE(f.manager.fetchAvailableAIProviders().providers.empty());
    EXPECT_EQ(f.manager.startDeviceSignIn("VexoTresk").expiresIn, 900);
    EXPECT_EQ(f.manager.pollDeviceSignIn("dev-code"), VexoDevicePollResult::pending());
    EXPECT_EQ(f.manager.redeemConnectCode("the-code", "the-verifier"), " fresh ");
    EXPECT_EQ(f.manager.savedToken(), "fresh");
    // signOut posts /v1/logout with the current token before clearing it, even though no reply is
    // scripted for that route.
    f.manager.signOut();
    EXPECT_FALSE(f.manager.savedToken());

    struct Expected {
        const char* method;
        const char* target;
        const char* body; // nullptr: no body and no Content-Type
        const char* token; // nullptr: no authentication headers
    };
    // One entry per request, in call order. The three sign-in routes carry neither Authorization
    // nor X-Vexorid-App, while every other call carries both. startDeviceSignIn sends the given
    // name followed by " Linux" as the client.
    const Expected expected[] = {
        {"GET", "/v1/me", nullptr, "saved-token"},
        {"PUT", "/v1/app-budgets", R"({"app":"VexoTresk","daily_limit_credits":null,"monthly_limit_credits":50.0})", "saved-token"},
        {"PUT", "/v1/app-budgets",
         R"({"app":"VexoTresk","daily_limit_credits":null,"low_balance_threshold_credits":null,"monthly_limit_credits":null})",
         "saved-token"},
        {"PUT", "/v1/app-budgets",
         R"({"app":"VexoTresk","daily_limit_credits":5.0,"low_balance_threshold_credits":3.0,"monthly_limit_credits":7.0})",
         "saved-token"},
        {"DELETE", "/v1/app-budgets/a%20b%2Fc", nullptr, "saved-token"},
        {"GET", "/v1/ai/models", nullptr, "saved-token"},
        {"POST", "/v1/device/code", R"({"client":"VexoTresk Linux"})", nullptr},
        {"POST", "/v1/device/token", R"({"device_code":"dev-code"})", nullptr},
        {"POST", "/v1/connect/token", R"({"code":"the-code","code_verifier":"the-verifier"})", nullptr},
        {"POST", "/v1/logout", nullptr, "fresh"},
    };
    const auto requests = f.gateway.requests();
    // Asserted, not expected, so the indexed loop never reads past either array.
    ASSERT_EQ(requests.size(), std::size(expected));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const auto& request = requests[i];
        const auto& want = expected[i];
        SCOPED_TRACE(std::string(want.method) + " " + want.target);
        EXPECT_EQ(request.method, want.method);
        EXPECT_EQ(request.target, want.target);
        if (want.body) {
            // Bodies are compared as parsed JSON, so member order and spacing on the wire do not
            // matter.
            EXPECT_EQ(json::parse(request.body), json::parse(want.body));
            EXPECT_EQ(request.header("Content-Type"), "application/json");
        } else {
            EXPECT_EQ(request.body, "");
            EXPECT_FALSE(request.header("Content-Type"));
        }
        if (want.token) {
            EXPECT_EQ(request.header("Authorization"), std::string("Bearer ") + want.token);
            EXPECT_EQ(request.header("X-Vexorid-App"), Manager::currentAppHeader());
        } else {
            EXPECT_FALSE(request.header("Authorization"));
            EXPECT_FALSE(request.header("X-Vexorid-App"));
        }
    }
}

TEST(VexoCreditsGateway, TokenOverridesAndMissingTokens)
{
    GatewayFixture f;
    f.gateway.script("GET /v1/me", {200, "{}"});
    // Without a saved token or an override, calls fail with notSignedIn before anything is sent.
    // The token check comes first, so a blank app name without a token still reports notSignedIn.
    EXPECT_EQ(creditsErrorOf([&] { f.manager.fetchProfile(); }).kind(), Kind::notSignedIn);
    EXPECT_EQ(creditsErrorOf([&] { f.manager.saveAppBudget("  ", 1, 1, std::nullopt); }).kind(), Kind::notSignedIn);
    // Once a token override is given, a blank app name is refused locally with the same
    // serverError a 400 would produce.
    EXPECT_EQ(creditsErrorOf([&] { f.manager.saveAppBudget(" \n", 1, 1, std::nullopt, "t"); }),
              VexoCreditsError::serverError(400, "Missing app identifier."));
    EXPECT_EQ(creditsErrorOf([&] { f.manager.deleteAppBudget("", "t"); }),
              VexoCreditsError::serverError(400, "Missing app identifier."));
    EXPECT_TRUE(f.gateway.requests().empty());

    f.manager.saveToken("saved");
    // An empty override is used instead of the saved token, which leaves an Authorization header
    // of just "Bearer".
    f.manager.fetchProfile(std::string());
    f.manager.fetchProfile(std::string("given"));
    const auto requests = f.gateway.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer") << "an empty override is used as it is";
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer given");
}

TEST(VexoCreditsGateway, StatusMapping)
{
    GatewayFixture f;
    f.manager.saveToken("t");
    struct Case {
        const char* route;
        int status;
        const char* body;
        std::function<void(Manager&)> call;
        VexoCreditsError expected;
    };
    const auto profile = [](Manager& m) { m.fetchProfile(); };
    const auto redeem = [](Manager& m) { m.redeemConnectCode("c", "v"); };
    const auto start = [](Manager& m) { m.startDeviceSignIn("X"); };
    const auto remove = [](Manager& m) { m.deleteAppBudget("X"); };
    // A 401 maps to unauthorized only on the authenticated routes; on connect-token and
    // device-code it stays a plain serverError. A non-2xx body becomes the error text, and the raw
    // bytes in the 500 case come back as empty text. A 2xx connect-token reply without a non-empty
    // access_token string is also a serverError with status 200 and the raw body.
    const Case cases[] = {
        {"GET /v1/me", 401, "expired", profile, VexoCreditsError::unauthorized()},
        {"GET /v1/me", 503, "down", profile, VexoCreditsError::serverError(503, "down")},
        {"GET /v1/me", 302, "elsewhere", profile, VexoCreditsError::serverError(302, "elsewhere")},
        {"GET /v1/me", 500, "\xff\xfe", profile, VexoCreditsError::serverError(500, "")},
        {"POST /v1/connect/token", 401, "no", redeem, VexoCreditsError::serverError(401, "no")},
        {"POST /v1/connect/token", 200, R"({"access_token":""})", redeem,
         VexoCreditsError::serverError(200, R"({"access_token":""})")},
        {"POST /v1/connect/token", 200, "[1]", redeem, VexoCreditsError::serverError(200, "[1]")},
        {"POST /v1/device/code", 401, "no", start, VexoCreditsError::serverError(401, "no")},
        {"DELETE /v1/app-budgets/X", 401, "", remove, VexoCreditsError::unauthorized()},
        {"DELETE /v1/app-budgets/X", 404, "gone", remove, VexoCreditsError::serverError(404, "gone")},
    };
    for (const auto& c : cases) {
        // Re-scripting a route replaces its earlier reply, so each case sees only its own status
        // and body.
        f.gateway.script(c.route, {c.status, c.body});
        EXPECT_EQ(creditsErrorOf([&] { c.call(f.manager); }), c.expected) << c.route << " " << c.status;
    }
    EXPECT_EQ(f.manager.savedToken(), "t") << "a 401 does not clear the token";

    // Successful statuses with a body that does not decode fail with the decoder's error.
    f.gateway.script("GET /v1/me", {200, R"({"email":1})"});
    // A 2xx body of the wrong shape throws the JSON library's TypeError rather than a
    // VexoCreditsError. Here email is a number; below, non-JSON text and 100000 unmatched brackets
    // end the same way.
    EXPECT_THROW(f.manager.fetchProfile(), json::TypeError);
    f.gateway.script("GET /v1/ai/models", {200, "not json"});
    EXPECT_THROW(f.manager.fetchAvailableAIProviders(), json::TypeError);
    f.gateway.script("POST /v1/device/code", {200, std::string(100000, '[')});
    EXPECT_THROW(f.manager.startDeviceSignIn("X"), json::TypeError);
    // A delete succeeds on any 2xx and ignores its body.
    f.gateway.script("DELETE /v1/app-budgets/X", {200, "anything"});
    EXPECT_NO_THROW(f.manager.deleteAppBudget("X"));
}

TEST(VexoCreditsGateway, CapRepliesAreReadFirstMatchWins)
{
    GatewayFixture f;
    f.manager.saveToken("t");
    // A budget member wins over app_budget. A budget member that is not an object yields nothing
    // instead of falling through to app_budget. Replies without an app, a top-level array, or an
    // empty body yield nullopt rather than throwing.
    const struct {
        const char* body;
        std::optional<std::string> app;
    } cases[] = {
        {R"({"app":"whole"})", "whole"},
        {R"({"app_budget":{"app":"inner"}})", "inner"},
        {R"({"budget":{"app":"budget"},"app_budget":{"app":"app_budget"}})", "budget"},
        {R"({"budget":5,"app_budget":{"app":"app_budget"}})", std::nullopt},
        {R"({"ok":true})", std::nullopt},
        {R"([{"app":"x"}])", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        f.gateway.script("PUT /v1/app-budgets", {200, c.body});
        const auto budget = f.manager.saveAppBudget("VexoTresk", 1, 1, std::nullopt);
        // Only the app member is compared, with a missing budget mapped to nullopt so both
        // outcomes fit one expectation.
        EXPECT_EQ(budget ? std::optional(budget->app) : std::nullopt, c.app) << c.body;
    }
}

TEST(VexoCreditsGateway, DeviceTokenPolls)
{
    GatewayFixture f;
    using R = VexoDevicePollResult;
    struct Case {
        int status;
        const char* body;
        std::optional<R> result; // nothing: serverError with this status and body
    };
    // Error codes are read on both 200 and 400 and matched case-sensitively; expired_token and
    // invalid_grant both mean expired. An access_token on a 400 does not approve. A non-object
    // body, a non-string error or an unknown code becomes a serverError with the status and raw
    // body, and a 401 is no exception.
    const Case cases[] = {
        {200, R"({"access_token":"","error":"slow_down"})", R::slowDown()},
        {400, R"({"error":"authorization_pending"})", R::pending()},
        {400, R"({"error":"access_denied"})", R::denied()},
        {400, R"({"error":"expired_token"})", R::expired()},
        {400, R"({"error":"invalid_grant"})", R::expired()},
        {400, R"({"error":"AUTHORIZATION_PENDING"})", std::nullopt},
        {400, R"({"access_token":"not-approved"})", std::nullopt},
        {200, R"(["authorization_pending"])", std::nullopt},
        {200, R"({"error":7})", std::nullopt},
        {401, "", std::nullopt},
    };
    for (const auto& c : cases) {
        f.gateway.script("POST /v1/device/token", {c.status, c.body});
        if (c.result) {
            EXPECT_EQ(f.manager.pollDeviceSignIn("d"), *c.result) << c.body;
        } else {
            EXPECT_EQ(creditsErrorOf([&] { f.manager.pollDeviceSignIn("d"); }),
                      VexoCreditsError::serverError(c.status, c.body))
                << c.body;
        }
    }
    EXPECT_FALSE(f.manager.savedToken()) << "no poll above approved";

    // A whitespace-only token is still reported as approved and returned untrimmed, but it is not
    // saved.
    f.gateway.script("POST /v1/device/token", {200, R"({"access_token":"   "})"});
    EXPECT_EQ(f.manager.pollDeviceSignIn("d"), R::approved("   "));
    EXPECT_FALSE(f.manager.savedToken()) << "a blank token is never saved";
    // An access_token wins over an error member. The result keeps the newline, while the saved
    // token is trimmed.
    f.gateway.script("POST /v1/device/token", {200, R"({"access_token":"granted\n","error":"slow_down"})"});
    EXPECT_EQ(f.manager.pollDeviceSignIn("d"), R::approved("granted\n"));
    EXPECT_EQ(f.manager.savedToken(), "granted");
}

TEST(VexoCreditsGateway, OnlyHttpsOrLoopbackGatewaysReceiveAnything)
{
    EnvironmentOverride api("VEXORA_API_URL", nullptr);
    TestDir dir;
    // Answers every request with 200 {}, so any request that got through would show up in its log.
    vexo::test::LoopbackHttpServer anyHost([](const auto&) { return vexo::test::LoopbackHttpServer::Reply{200, "{}", {}}; });
    const std::string port = std::to_string(anyHost.port());
    // Every one of these would reach the listener if the address were used.
    const std::string refused[] = {
        "ftp://127.0.0.1:" + port,
        "http://127.0.0.1.nip.example:" + port,
        "http://[::ffff:127.0.0.1]:" + port,
        "http:///v1",
        "not a url",
    };
    for (const auto& base : refused) {
        // Every manager shares the same folder, and the token file is rewritten by hand for each
        // base.
        Manager manager(dir / "acct", std::nullopt, base);
        // No token is saved for such a gateway; one left there by an older program is never sent.
        EXPECT_EQ(creditsErrorOf([&] { manager.saveToken("secret"); }).kind(), Kind::invalidGatewayURL) << base;
        // Stores the token under "account-token " plus the resolved gateway address, which is the
        // key savedToken reads back, as the next assertion shows.
        dir.makeFile("acct/account.json",
                     json::Value{{"account-token " + Manager::resolvedGatewayURL(base), "secret"}}.dump());
        // Asserted so that each call below has a token it could send.
        ASSERT_EQ(manager.savedToken(), "secret");
        for (const auto& call : std::vector<std::function<void()>>{
                 [&] { manager.fetchProfile(); },
                 [&] { manager.startDeviceSignIn("X"); },
                 [&] { manager.pollDeviceSignIn("d"); },
                 [&] { manager.redeemConnectCode("c", "v"); },
                 [&] { manager.saveAppBudget("A", 1, 1, 1.0); },
                 [&] { manager.deleteAppBudget("A"); },
                 [&] { manager.fetchAvailableAIProviders(); },
             }) {
            // Every network call is refused with invalidGatewayURL before the address is
            // contacted.
            EXPECT_EQ(creditsErrorOf(call).kind(), Kind::invalidGatewayURL) << base;
        }
        // signOut still clears the stored token for a refused address.
        manager.signOut();
        EXPECT_FALSE(manager.savedToken()) << base;
    }
    // No refused address reached the listener.
    EXPECT_TRUE(anyHost.requests().empty());

    // Plain http to localhost by name, with a trailing slash, is accepted and reaches the
    // listener.
    Manager loopbackByName(dir / "acct", std::nullopt, "http://localhost:" + port + "/");
    EXPECT_NO_THROW(loopbackByName.fetchProfile(std::string("t")));
    EXPECT_EQ(anyHost.requests().size(), 1u);
}

TEST(VexoCreditsGateway, SignOutClearsTheTokenWhateverHappens)
{
    EnvironmentOverride api("VEXORA_API_URL", nullptr);
    TestDir dir;
    {
        // Points at closedPort(), so the logout request cannot be answered; signOut must clear the
        // token anyway.
        Manager unreachable(dir / "a", std::nullopt,
                            "http://127.0.0.1:" + std::to_string(vexo::test::LoopbackHttpServer::closedPort()));
        unreachable.saveToken("t");
        unreachable.signOut();
        EXPECT_FALSE(unreachable.savedToken());
    }
    {
        FakeGateway gateway;
        // A failing logout reply does not keep the token either.
        gateway.script("POST /v1/logout", {500, "broken"});
        Manager manager(dir / "b", std::nullopt, gateway.baseURL());
        manager.saveToken("t");
        manager.signOut();
        EXPECT_FALSE(manager.savedToken());
        manager.signOut(); // no token: nothing is sent
        // Only the first signOut sent a request.
        EXPECT_EQ(gateway.requests().size(), 1u);
    }
}

TEST(VexoCreditsGateway, StoppingACallCancelsTheRequestInFlight)
{
    GatewayFixture f;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    // Every gateway reply blocks until release is set, which keeps the request in flight.
    f.gateway.holdReplies([&] {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
    });
    std::stop_source stop;
    // Runs on another thread because fetchProfile blocks until a reply arrives or the stop is
    // requested.
    auto call = std::async(std::launch::async, [&] { f.manager.fetchProfile(std::string("t"), stop.get_token()); });
    // Waits until the gateway has logged the request, so the stop lands while the request is in
    // flight rather than before it is sent.
    while (f.gateway.requests().empty()) {
        std::this_thread::yield();
    }
    stop.request_stop();
    try {
        call.get();
        ADD_FAILURE() << "the call returned";
    } catch (const vexo::http::TransportError& error) {
        EXPECT_EQ(error.kind(), vexo::http::TransportError::Kind::cancelled);
    }
    {
        // Releases the held reply afterwards so the gateway's handler can return before the
        // fixture is destroyed.
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
}
