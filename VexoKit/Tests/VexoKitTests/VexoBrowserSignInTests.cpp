/*
 * Drives the browser sign-in end to end against a fake gateway, with the test playing the browser
 * over raw loopback sockets. A SignIn object runs startOneClickSignIn on its own thread, with a
 * stop token from its own stop source. It blocks its constructor until the connect URL is
 * announced, then takes the state and loopback port from that URL. Each test then sends crafted
 * requests to that port. It checks the exact reply bytes, the thrown error or returned token, what
 * reached the gateway, and whether the manager saved a token. A fresh fixture is needed per
 * sign-in because each run ends the listener it opened.
 */
#include <arpa/inet.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <future>
#include <map>

#include <gtest/gtest.h>

#include "FakeGateway.h"
#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Cloud/VexoCreditsAccountManager.h"
#include "VexoKit/Cloud/VexoCreditsAccountStore.h"
#include "VexoKit/Cloud/VexoLoopbackSignIn.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKit/Platform/PercentCodec.h"
#include "VexoKit/Platform/UrlOpener.h"

using vexo::test::EnvironmentOverride;
using vexo::test::FakeGateway;
using vexo::test::TestDir;
using Manager = VexoCreditsAccountManager;
using Kind = VexoCreditsError::Kind;
using Clock = std::chrono::steady_clock;

namespace {

// Splits the part after the first '?' into a name-to-decoded-value map. With no '?', find gives
// npos and npos + 1 wraps to 0, so the whole string is parsed. A repeated name keeps its last
// value, a value that fails to decode becomes "?", and an item without '=' maps to itself (eq + 1
// wraps to 0).
std::map<std::string, std::string> queryItems(const std::string& url)
{
    std::map<std::string, std::string> items;
    std::string_view query = std::string_view(url).substr(url.find('?') + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const auto item = query.substr(0, amp);
        const auto eq = item.find('=');
        items[std::string(item.substr(0, eq))] = vexo::percent::decode(item.substr(eq + 1)).value_or("?");
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    }
    return items;
}

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Plays the browser: sends raw bytes, optionally closes its sending side, and reads the whole reply.
std::string talk(int port, std::string_view bytes, bool finishSending = false)
{
    const int fd = connectTo(port);
    if (fd < 0) {
        return "<no connection>";
    }
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (finishSending) {
        ::shutdown(fd, SHUT_WR);
    }
    std::string reply;
    char buffer[4096];
    ssize_t got;
    // Reads until the server closes (0) or resets (-1), so the result is everything received
    // before either.
    while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
        reply.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return reply;
}

std::string get(int port, const std::string& target)
{
    // Sends a minimal but complete HTTP/1.1 request; the blank line ends the headers.
    return talk(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\n\r\n");
}

std::string declinedPage(const std::string& message)
{
    return VexoLoopbackHTTP::pageResponse(400, "Bad Request", "Connection declined", message, "#ff647c");
}

const std::string kStatePage = VexoLoopbackHTTP::pageResponse(
    400, "Bad Request", "Connection verification failed", "Security state mismatch. Please close this tab and try again.",
    "#ff647c");
const std::string kMissingCodePage = VexoLoopbackHTTP::pageResponse(
    400, "Bad Request", "Missing authorization code", "You can close this tab and try connecting again.", "#ffb84d");
const std::string kInvalidPage = VexoLoopbackHTTP::pageResponse(400, "Bad Request", "Invalid request",
                                                                 "You can close this tab and try again.", "#ff647c");

// One browser sign-in running on its own thread against the fake gateway.
class SignIn {
public:
    SignIn(Manager& manager, double timeoutSeconds, std::string portal = "https://account.vexora.example/",
           bool syncSharedStore = false)
    {
        std::promise<std::string> ready;
        auto url = ready.get_future();
        // The promise is moved into the lambda, which is why it is mutable: set_value is not
        // const. The token comes from stop_, which is declared before result_ and so already
        // exists here.
        result_ = std::async(std::launch::async, [&manager, timeoutSeconds, portal, syncSharedStore,
                                                  token = stop_.get_token(), ready = std::move(ready)]() mutable {
            bool announced = false;
            try {
                // Passes false for the browser flag, so nothing is launched; the announcement
                // callback hands the connect URL back to the constructor instead.
                return manager.startOneClickSignIn(portal, timeoutSeconds, false, syncSharedStore,
                                                   [&](const std::string& address) {
                                                       announced = true;
                                                       ready.set_value(address);
                                                   },
                                                   token);
            } catch (...) {
                // If the call throws before announcing, the empty string unblocks url.get() below,
                // and the exception is kept in result_ for error().
                if (!announced) {
                    ready.set_value("");
                }
                throw;
            }
        });
        // Blocks until the address is announced or the sign-in fails early; on failure connectURL_
        // stays empty and port_ stays 0.
        connectURL_ = url.get();
        if (!connectURL_.empty()) {
            const auto redirect = queryItems(connectURL_).at("redirect_uri");
            port_ = std::stoi(redirect.substr(redirect.rfind(':') + 1));
        }
    }

    const std::string& connectURL() const { return connectURL_; }
    std::string state() const { return queryItems(connectURL_).at("state"); }
    int port() const { return port_; }
    void stop() { stop_.request_stop(); }
    // A future can be read once, so a SignIn supports either token() or error(), not both.
    std::string token() { return result_.get(); }
    bool endsWithin(std::chrono::milliseconds patience) const
    {
        // wait_for does not consume the result, so token() or error() may still follow.
        return result_.wait_for(patience) == std::future_status::ready;
    }
    VexoCreditsError error()
    {
        try {
            // Any exception other than VexoCreditsError passes through to the test.
            result_.get();
        } catch (const VexoCreditsError& error) {
            return error;
        }
        ADD_FAILURE() << "the sign-in did not fail with VexoCreditsError";
        // Returned only so the function has a value after the recorded failure.
        return VexoCreditsError::invalidGatewayURL();
    }

private:
    std::stop_source stop_;
    // From std::async, so destroying a SignIn blocks until its sign-in thread has finished.
    std::future<std::string> result_;
    std::string connectURL_;
    int port_ = 0;
};

struct SignInFixture {
    // Overrides the API URL environment variable with nullptr for the fixture's lifetime, so the
    // manager is built from the gateway URL below.
    EnvironmentOverride api{"VEXORA_API_URL", nullptr};
    TestDir dir;
    FakeGateway gateway;
    // Declared after gateway so gateway.baseURL() is ready when the manager is built.
    Manager manager{dir / "acct", std::nullopt, gateway.baseURL()};

    // Every exchange succeeds with "tok-123" unless a test scripts the endpoint again.
    SignInFixture() { gateway.script("POST /v1/connect/token", {200, R"({"access_token":"tok-123"})"}); }
};

} // namespace

TEST(VexoBrowserSignIn, ConnectsThroughTheLoopbackCallback)
{
    SignInFixture f;
    SignIn signIn(f.manager, 30);
    const std::string& url = signIn.connectURL();
    EXPECT_EQ(url.rfind("https://account.vexora.example/baglan?redirect_uri=", 0), 0u) << url;
    const auto items = queryItems(url);
    EXPECT_EQ(items.at("redirect_uri"), "http://127.0.0.1:" + std::to_string(signIn.port()));
    EXPECT_EQ(items.at("code_challenge_method"), "S256");
    EXPECT_EQ(items.at("client"), Manager::currentAppHeader());
    // 43 characters is the unpadded base64url length of a 32-byte SHA-256 digest.
    EXPECT_EQ(items.at("code_challenge").size(), 43u);
    EXPECT_EQ(items.at("state").size(), 22u);
    // These four checks fix the parameter order in the URL, not just their presence.
    EXPECT_LT(url.find("redirect_uri="), url.find("code_challenge="));
    EXPECT_LT(url.find("code_challenge="), url.find("code_challenge_method="));
    EXPECT_LT(url.find("code_challenge_method="), url.find("state="));
    EXPECT_LT(url.find("state="), url.find("client="));

    // Requests that do not end the wait.
    EXPECT_EQ(get(signIn.port(), "/favicon.ico"), VexoLoopbackHTTP::noContentResponse);
    EXPECT_EQ(get(signIn.port(), "/robots.txt?x=1"), VexoLoopbackHTTP::noContentResponse);
    // A state without a code, a code that fails to decode, a bad target, or bytes that are not a
    // request each get a reply but leave the listener waiting.
    EXPECT_EQ(get(signIn.port(), "/?state=" + signIn.state()), kMissingCodePage);
    EXPECT_EQ(get(signIn.port(), "/?code=%zz&state=" + signIn.state()), kInvalidPage);
    EXPECT_EQ(get(signIn.port(), "/<script>"), kInvalidPage);
    // Unparseable input is closed with no reply at all.
    EXPECT_EQ(talk(signIn.port(), "GARBAGE", true), "");
    EXPECT_EQ(talk(signIn.port(), "\xff\xfe /?code=x HTTP/1.1\r\n\r\n", true), "");

    // The later of two codes counts; "+" stays "+".
    const std::string reply = get(signIn.port(), "/cb?code=first&code=%20a+b%20&state=" + signIn.state() + "&flag");
    EXPECT_EQ(reply, VexoLoopbackPages::connected(VexoLanguage::en));
    EXPECT_EQ(signIn.token(), "tok-123");
    EXPECT_EQ(f.manager.savedToken(), "tok-123");

    const auto requests = f.gateway.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto body = vexo::json::parse(requests[0].body);
    EXPECT_EQ(body.at("code"), "a+b");
    const std::string verifier = body.at("code_verifier").get<std::string>();
    EXPECT_EQ(verifier.size(), 43u);
    // The verifier sent to the gateway must hash to the challenge that was put in the browser URL.
    EXPECT_EQ(VexoPKCECrypto::sha256Base64URL(verifier), items.at("code_challenge"));
    EXPECT_EQ(connectTo(signIn.port()), -1) << "the listener is closed afterwards";
}

TEST(VexoBrowserSignIn, OnlyTheStateItSentEndsTheSignIn)
{
    struct Case {
        const char* name;
        std::string query; // "STATE" stands for the state sent
        std::string page;
        VexoCreditsError error;
    };
    const auto mismatch = VexoCreditsError::signInFailed("OAuth state mismatch during loopback sign-in.");
    // Only a matching state lets a code or an error through. Without it the reply is kStatePage
    // and the error is a state mismatch. With it, error_description, or else the error name,
    // becomes both the page message and the error.
    const Case cases[] = {
        {"code without state", "code=c", kStatePage, mismatch},
        {"code with empty state", "code=c&state=", kStatePage, mismatch},
        {"code with another state", "code=c&state=forged", kStatePage, mismatch},
        {"error without state", "error=access_denied&error_description=Planted", kStatePage, mismatch},
        {"error with another state", "error=x&state=forged", kStatePage, mismatch},
        {"error with empty description", "error=access_denied&error_description=&state=STATE", declinedPage(""),
         VexoCreditsError::signInFailed("")},
        {"error without description", "error=access_denied&state=STATE", declinedPage("access_denied"),
         VexoCreditsError::signInFailed("access_denied")},
        {"description is escaped", "error=x&error_description=%3Cb%3E%26%22hi%22&state=STATE",
         declinedPage("<b>&\"hi\""), VexoCreditsError::signInFailed("<b>&\"hi\"")},
    };
    for (const auto& c : cases) {
        // A fresh fixture per case, because each case ends its sign-in.
        SignInFixture f;
        SignIn signIn(f.manager, 30);
        std::string query = c.query;
        if (const auto at = query.find("STATE"); at != std::string::npos) {
            // Swaps the 5-character "STATE" marker for the state this sign-in sent.
            query.replace(at, 5, signIn.state());
        }
        const std::string reply = get(signIn.port(), "/?" + query);
        EXPECT_EQ(reply, c.page) << c.name;
        EXPECT_EQ(signIn.error(), c.error) << c.name;
        // No refused or declined callback may reach the gateway or save a token.
        EXPECT_TRUE(f.gateway.requests().empty()) << c.name;
        EXPECT_FALSE(f.manager.savedToken()) << c.name;
    }
    // The page escapes the message as HTML even though the error keeps it raw.
    EXPECT_NE(declinedPage("<b>").find("&lt;b&gt;"), std::string::npos);
}

TEST(VexoBrowserSignIn, RequestLinesAreReadWithinTheirBounds)
{
    SignInFixture f;
    SignIn signIn(f.manager, 30);
    // A half request that the browser finishes by closing its side is still read.
    EXPECT_EQ(talk(signIn.port(), "GET /?code=half", true), kStatePage) << "no state: refused";
    EXPECT_EQ(signIn.error().kind(), Kind::signInFailed);

    // A second fixture, because the first sign-in has already failed.
    SignInFixture g;
    SignIn longLine(g.manager, 30);
    // 8192 bytes without a line end: cut there, and the target still taken from them.
    std::string request = "GET /?state=" + longLine.state() + "&code=long&pad=";
    // Pads to 9000 bytes; the state and code lie within the first 8192, so the cut still leaves
    // them readable.
    request.append(9000 - request.size(), 'a');
    // The bytes past the limit stay unread, so the reply may be cut short by a reset: only the outcome counts.
    talk(longLine.port(), request);
    EXPECT_EQ(longLine.token(), "tok-123");
    ASSERT_EQ(g.gateway.requests().size(), 1u);
    EXPECT_EQ(vexo::json::parse(g.gateway.requests()[0].body).at("code"), "long");
}

TEST(VexoBrowserSignIn, TimeOutCancellationAndFailedExchange)
{
    {
        SignInFixture f;
        const auto started = Clock::now();
        // A zero timeout still waits at least a second before timing out, as the check below
        // requires.
        SignIn signIn(f.manager, 0);
        EXPECT_EQ(signIn.error().kind(), Kind::signInTimedOut);
        EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(1000)) << "at least a second";
    }
    {
        SignInFixture f;
        // A 600 s timeout, so only the stop can end this sign-in within the test.
        SignIn signIn(f.manager, 600);
        EXPECT_EQ(get(signIn.port(), "/favicon.ico"), VexoLoopbackHTTP::noContentResponse);
        const auto cancelled = Clock::now();
        signIn.stop();
        EXPECT_EQ(signIn.error().kind(), Kind::signInCancelled);
        // The stop must end the wait within 5 s and close the listener.
        EXPECT_LT(Clock::now() - cancelled, std::chrono::seconds(5)) << "the 60 s poll is woken at once";
        EXPECT_EQ(connectTo(signIn.port()), -1);
    }
    {
        SignInFixture f;
        // Replaces the success script, so the exchange gets a 400 with this body.
        f.gateway.script("POST /v1/connect/token", {400, "expired code"});
        SignIn signIn(f.manager, 30);
        EXPECT_EQ(get(signIn.port(), "/?code=c&state=" + signIn.state()),
                  VexoLoopbackPages::exchangeFailed(VexoLanguage::en));
        // The gateway's status and body come back unchanged in the error.
        EXPECT_EQ(signIn.error(), VexoCreditsError::serverError(400, "expired code"));
        EXPECT_FALSE(f.manager.savedToken());
    }
}

TEST(VexoBrowserSignIn, PagesCountBytesAndFollowTheLanguage)
{
    // The language is set before the sign-in and put back right after the reply, so later tests
    // see English pages.
    VexoLanguages::setCurrent(VexoLanguage::tr);
    SignInFixture f;
    SignIn signIn(f.manager, 30);
    const std::string reply = get(signIn.port(), "/?code=c&state=" + signIn.state());
    VexoLanguages::setCurrent(VexoLanguage::en);
    EXPECT_EQ(signIn.token(), "tok-123");

    const std::string page = reply.substr(reply.find("\r\n\r\n") + 4);
    EXPECT_NE(page.find("<title>✓ Vexora Hesabı Bağlandı</title>"), std::string::npos);
    // Content-Length must equal the body's byte count.
    EXPECT_EQ(reply.substr(0, reply.find("\r\n\r\n") + 4),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(page.size())
                  + "\r\nConnection: close\r\n\r\n");
    // Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. The body
    // holding more bytes than characters shows the length counts bytes.
    const auto characters = std::count_if(page.begin(), page.end(), [](char c) { return (c & 0xC0) != 0x80; });
    EXPECT_GT(page.size(), static_cast<std::size_t>(characters));
    EXPECT_EQ(page,
              "<!doctype html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>✓ Vexora Hesabı Bağlandı</title></head>\n"
              "<body style=\"font-family:-apple-system,BlinkMacSystemFont,system-ui,sans-serif;background:#0d0e1a;"
              "color:#f8fafc;padding:48px;text-align:center;line-height:1.5\">\n"
              "<div style=\"max-width:460px;margin:0 auto;padding:28px;border-radius:16px;"
              "background:rgba(255,255,255,0.06);border:1px solid rgba(255,255,255,0.14)\">\n"
              "<h2 style=\"color:#3ee6a8;margin:0 0 12px 0\">✓ Vexora Hesabı Bağlandı</h2>\n"
              "<p style=\"color:rgba(255,255,255,0.78);margin:0\">Ortak kredileriniz tüm Vexora uygulamalarında kullanıma "
              "hazır. Bu tarayıcı sekmesini kapatabilirsiniz.</p>\n</div>\n</body>\n</html>");
}

TEST(VexoBrowserSignIn, IdleConnectionsNeitherHoldTheListenerNorOutliveTheirShortDeadline)
{
    SignInFixture f;
    // Three seconds: one at a time, the first idle connection alone would have used most of it.
    SignIn signIn(f.manager, 3);
    // Twenty connections that send nothing are opened first; the real request must still be
    // answered within the 3 s timeout.
    std::vector<int> idle;
    for (int index = 0; index < 20; ++index) {
        idle.push_back(connectTo(signIn.port()));
        ASSERT_GE(idle.back(), 0);
    }
    const std::string reply = get(signIn.port(), "/?code=c&state=" + signIn.state());
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK", 0), 0u) << reply.substr(0, 80);
    EXPECT_EQ(signIn.token(), "tok-123");
    for (const int fd : idle) {
        ::close(fd);
    }

    // While the sign-in waits, a connection that sends nothing is closed after its short deadline.
    SignIn waiting(f.manager, 30);
    const int silent = connectTo(waiting.port());
    ASSERT_GE(silent, 0);
    char byte = 0;
    // A read of 0 means the server closed this silent connection without sending anything.
    EXPECT_EQ(::recv(silent, &byte, 1, 0), 0) << "closed without a reply";
    ::close(silent);
    get(waiting.port(), "/?code=c&state=" + waiting.state());
    EXPECT_EQ(waiting.token(), "tok-123");
}

TEST(VexoBrowserSignIn, TheSharedStoreIsRefreshedEvenWhenMadeAfterTheSignInStarted)
{
    // A manual executor stands in as main executor, so its posted jobs run only when the test runs
    // them.
    auto executor = std::make_shared<VexoManualExecutor>();
    VexoMainExecutor::install(executor);
    SignInFixture f;
    // The last argument asks for the shared store to be synced after sign-in.
    SignIn signIn(f.manager, 30, "https://account.vexora.example/", true);
    get(signIn.port(), "/?code=c&state=" + signIn.state());
    // The main thread runs nothing meanwhile: the sign-in does not wait for it.
    EXPECT_EQ(signIn.token(), "tok-123");
    // At least one job was posted while the main thread ran nothing.
    EXPECT_GE(executor->runUntilIdle(), 1);
    const auto store = VexoCreditsAccountStore::shared();
    EXPECT_TRUE(*store->isRefreshing) << "the posted job made the store and started its refresh";
    // The refresh ends on the store's executor: this one when the job made the store (as in a process of
    // this test alone), else the one of whichever test made it first.
    for (int wait = 0; wait < 100 && *store->isRefreshing; ++wait) {
        executor->waitAndRun(std::chrono::milliseconds(50));
    }
    // The sync time is only checked when the refresh ended on this executor.
    if (!*store->isRefreshing) {
        EXPECT_TRUE(store->lastSyncedAt->has_value());
    }
    // Uninstalls the executor so later tests do not post to it.
    VexoMainExecutor::install(nullptr);
}

TEST(VexoBrowserSignIn, AStalledMainThreadNeverHoldsTheSignInAndAStopCancelsTheRefresh)
{
    auto stalled = std::make_shared<VexoManualExecutor>();
    VexoMainExecutor::install(stalled);
    // The store is made and snapshotted before the sign-in, so any change below would come from
    // this sign-in's refresh.
    const auto store = VexoCreditsAccountStore::shared(); // made before the sign-in this time
    const auto syncedBefore = *store->lastSyncedAt;
    const bool refreshingBefore = *store->isRefreshing;
    SignInFixture f;
    SignIn signIn(f.manager, 30, "https://account.vexora.example/", true);
    get(signIn.port(), "/?code=c&state=" + signIn.state());
    // The sign-in must end even though no posted job has run yet.
    ASSERT_TRUE(signIn.endsWithin(std::chrono::seconds(10)));
    EXPECT_EQ(signIn.token(), "tok-123");
    signIn.stop();
    // The stop comes before the jobs run, so the refresh they start must leave the store as it
    // was.
    stalled->runUntilIdle();
    EXPECT_EQ(*store->isRefreshing, refreshingBefore);
    EXPECT_EQ(*store->lastSyncedAt, syncedBefore);
    VexoMainExecutor::install(nullptr);
}

TEST(VexoBrowserSignIn, BrowserOpeningStoreRefreshAndRefusedPortals)
{
    SignInFixture f;
    std::promise<std::string> opened;
    // Captures the URL that would be opened in the browser.
    vexo::urlopener::setLauncher([&opened](const std::string& url) { opened.set_value(url); });
    std::promise<void> refreshed;
    // Replaces the shared-store refresh with a hook that only records it ran.
    Manager::setSharedStoreRefresh([&refreshed](std::stop_token) { refreshed.set_value(); });
    std::string announced;
    auto run = std::async(std::launch::async, [&] {
        // Passes true for opening the browser and for syncing the store; the portal is plain http,
        // accepted because it is this machine.
        return f.manager.startOneClickSignIn("http://localhost:9/", 30, true, true,
                                             [&](const std::string& url) { announced = url; });
    });
    const std::string url = opened.get_future().get();
    // Clears the launcher before more calls can reach it.
    vexo::urlopener::setLauncher({});
    const auto items = queryItems(url);
    const int port = std::stoi(items.at("redirect_uri").substr(items.at("redirect_uri").rfind(':') + 1));
    EXPECT_EQ(url.rfind("http://localhost:9/baglan?", 0), 0u);
    get(port, "/?code=c&state=" + items.at("state"));
    EXPECT_EQ(run.get(), "tok-123");
    EXPECT_EQ(announced, url);
    // The refresh must have run by the time the sign-in returned.
    EXPECT_EQ(refreshed.get_future().wait_for(std::chrono::seconds(0)), std::future_status::ready);
    Manager::setSharedStoreRefresh({});

    // The connect page carries the code challenge and state: only https or this machine.
    for (const char* portal : {"http://account.vexora.example", "ftp://127.0.0.1", "", "https://"}) {
        bool called = false;
        const auto error = [&] {
            try {
                f.manager.startOneClickSignIn(portal, 30, false, false, [&](const std::string&) { called = true; });
            } catch (const VexoCreditsError& e) {
                return e;
            }
            // Any other result gives a kind that fails the check below.
            return VexoCreditsError::signInCancelled();
        }();
        EXPECT_EQ(error.kind(), Kind::invalidGatewayURL) << portal;
        EXPECT_FALSE(called) << portal;
    }
}

// getrandom fails in a child whose system-call filter refuses it: the sign-in stops rather than
// falling back to a predictable generator.
TEST(VexoBrowserSignIn, NoSecureRandomnessNoSignIn)
{
    // The filter goes on a forked child, so the test process itself keeps getrandom.
    const pid_t child = ::fork();
    if (child == 0) {
        // Loads the system-call number. If it is getrandom, the next statement fails the call with
        // ENOSYS; otherwise the jump skips to allowing it.
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        // PR_SET_NO_NEW_PRIVS lets an unprivileged process install the filter. Exit code 2 means
        // the filter could not be set up.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
            ::_exit(2);
        }
        // The folder and the gateway port are never reached, because the sign-in should fail
        // before any network or file use.
        Manager manager("/nonexistent-account-folder", std::nullopt, "http://127.0.0.1:9");
        bool announced = false;
        try {
            manager.startOneClickSignIn("https://account.vexora.example", 1, false, false,
                                        [&](const std::string&) { announced = true; });
        } catch (const VexoCreditsError& error) {
            ::_exit(error == VexoCreditsError::signInFailed("Could not create a secure random value.") && !announced ? 0 : 3);
        } catch (...) {
        }
        ::_exit(4);
    }
    // Exit 4, for no error or a different exception, fails the check below like 3 does.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // Code 2 means the kernel refused the filter, so the test cannot run here.
    if (WEXITSTATUS(status) == 2) {
        GTEST_SKIP() << "no system-call filter here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
