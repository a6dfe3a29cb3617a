#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include <gtest/gtest.h>
#include <httplib.h>

#include "LoopbackHttpServer.h"
#include "TestSupport/RunAsNobody.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Cloud/VexoGantrelBridge.h"
#include "VexoKit/Platform/LoopbackListeners.h"

using vexo::test::TestDir;
namespace json = vexo::json;

namespace {

// Exactly 16 characters, the shortest length DefaultFolderAndTokenRules accepts, so every fixture
// starts with a valid token.
constexpr char kToken[] = "0123456789abcdef"; // 16 characters

// A fake of the browser's API: scripted replies per "METHOD path", every request recorded.
class FakeBrowser {
public:
    // One request as the server thread saw it, copied under the mutex; the headers are kept so
    // tests can check Authorization.
    struct Recorded {
        std::string method;
        std::string path;
        httplib::Headers headers;
        std::string body;
    };
    // The defaults give a 200 with an empty JSON object, so scripts only need to spell out what
    // differs.
    struct Reply {
        int status = 200;
        std::string body = "{}";
    };

    FakeBrowser()
    {
        // Unscripted routes answer 404 with an error body. Because the request is recorded before
        // the lookup, it still shows up in routes(). The lock is released before the response is
        // filled in.
        const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            Reply reply{404, R"({"error":"unknown route"})"};
            {
                std::lock_guard lock(mutex_);
                recorded_.push_back({request.method, request.path, request.headers, request.body});
                if (const auto it = replies_.find(request.method + " " + request.path); it != replies_.end()) {
                    reply = it->second;
                }
            }
            response.status = reply.status;
            response.set_content(reply.body, "application/json");
        };
        // The ".*" pattern matches every path, so this one handler sees all four methods on any
        // route.
        server_.Get(".*", handler);
        server_.Post(".*", handler);
        server_.Put(".*", handler);
        server_.Delete(".*", handler);
        // Binding before the thread starts makes the port known at once, so a fixture can build
        // its bridge right after construction.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() does nothing to a server whose loop has not started yet, and the join would never end.
        while (!server_.is_running()) {
            std::this_thread::yield();
        }
    }
    // Stops, then joins; this is only sound because the constructor waited until the loop was
    // running.
    ~FakeBrowser()
    {
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    // Replaces any earlier reply for the same route, which lets a loop rescript one route on each
    // iteration.
    void script(const std::string& route, Reply reply)
    {
        std::lock_guard lock(mutex_);
        replies_[route] = std::move(reply);
    }
    // Returns a copy taken under the lock, so callers can iterate while the server thread keeps
    // appending.
    std::vector<Recorded> requests() const
    {
        std::lock_guard lock(mutex_);
        return recorded_;
    }
    // Routes in arrival order, compared against the expected call sequences.
    std::vector<std::string> routes() const
    {
        std::vector<std::string> routes;
        for (const auto& request : requests()) {
            routes.push_back(request.method + " " + request.path);
        }
        return routes;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    // Mutable so the const readers can lock it.
    mutable std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::vector<Recorded> recorded_;
};

// Members are built in declaration order: folder, then server, then bridge. The bridge is optional
// so a test can destroy it early with reset(). A null token leaves no token file at all.
struct BridgeFixture {
    TestDir dir;
    FakeBrowser browser;
    std::optional<VexoGantrelBridge> bridge;

    explicit BridgeFixture(const char* token = kToken)
    {
        if (token) {
            dir.makeFile(".vexogantrel/token", token);
        }
        bridge.emplace(browser.port(), dir / ".vexogantrel", vexo::http::Client());
    }
};

// Returns the thrown error for inspection. If the call returns normally, it records a non-fatal
// failure and returns a placeholder with code 0, so the caller's checks fail rather than crash.
// Other exception types propagate.
VexoGantrelBridgeError bridgeErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const VexoGantrelBridgeError& error) {
        return error;
    }
    ADD_FAILURE() << "no VexoGantrelBridgeError";
    return VexoGantrelBridgeError(0, "");
}

} // namespace

// With no folder given, the bridge resolves to $HOME/.vexogantrel, and defaultPort is 47891. The
// cases show that surrounding blanks and line breaks are trimmed and that at least 16 characters
// are required, counted as characters rather than bytes. The "ç…ğ" token is 32 bytes and accepted,
// while 15 ASCII characters are rejected, as is invalid UTF-8.
TEST(VexoGantrelBridge, DefaultFolderAndTokenRules)
{
    TestDir dir;
    const VexoGantrelBridge byDefault(VexoGantrelBridge::defaultPort, std::nullopt, vexo::http::Client());
    EXPECT_EQ(byDefault.baseDirectory(), std::string(std::getenv("HOME")) + "/.vexogantrel");
    EXPECT_EQ(byDefault.tokenFile(), std::string(std::getenv("HOME")) + "/.vexogantrel/token");
    EXPECT_EQ(byDefault.port(), 47891);

    const VexoGantrelBridge bridge(1, dir / "g", vexo::http::Client());
    const struct {
        const char* name;
        std::optional<std::string> contents;
        std::optional<std::string> token;
    } cases[] = {
        {"missing", std::nullopt, std::nullopt},
        {"15 characters", "0123456789abcde", std::nullopt},
        {"16 characters", "0123456789abcdef", "0123456789abcdef"},
        {"trailing line break", "0123456789abcdef\n", "0123456789abcdef"},
        {"blanks around", "  \t0123456789abcdefXYZ \r\n", "0123456789abcdefXYZ"},
        {"15 after trimming", " 0123456789abcde \n", std::nullopt},
        {"16 letters of two bytes", "ççççççççççççççğğ", "ççççççççççççççğğ"},
        {"not UTF-8", "0123456789abcdef\xff", std::nullopt},
    };
    for (const auto& c : cases) {
        // Clearing the folder between cases ensures the "missing" case truly has no file.
        std::filesystem::remove_all(dir / "g");
        if (c.contents) {
            dir.makeFile("g/token", *c.contents);
        }
        EXPECT_EQ(bridge.readToken(), c.token) << c.name;
    }
    // Only a regular file, and only its first 4 KiB.
    std::filesystem::remove_all(dir / "g");
    // A FIFO yields nullopt and returns at once, so the reader must not block opening or reading
    // it.
    dir.makeFifo("g/token");
    EXPECT_EQ(bridge.readToken(), std::nullopt) << "a FIFO never blocks the read";
    std::filesystem::remove_all(dir / "g");
    // A link to a character device is rejected even though it would supply endless data.
    dir.makeSymlink("g/token", "/dev/zero");
    EXPECT_EQ(bridge.readToken(), std::nullopt);
    std::filesystem::remove_all(dir / "g");
    // An oversized file is truncated to its first 4096 bytes, not rejected.
    dir.makeFile("g/token", std::string(5000, 'k'));
    EXPECT_EQ(bridge.readToken(), std::string(4096, 'k'));
    std::filesystem::remove_all(dir / "g");
    dir.makeFile("real-token", "0123456789abcdef");
    // The regular-file check follows the link, so a symlink to a regular file is accepted.
    dir.makeSymlink("g/token", dir / "real-token");
    EXPECT_EQ(bridge.readToken(), "0123456789abcdef") << "a link to a regular file is read";
}

// The fixture writes no token, showing the probe needs none. Only a 200 whose body is a JSON
// object with "ok" exactly true counts as healthy. "version" is kept only when it is a string. 201
// and 204 count as unhealthy, as does a non-object body.
TEST(VexoGantrelBridge, HealthAnswers)
{
    BridgeFixture f(nullptr);
    const struct {
        int status;
        const char* body;
        VexoGantrelHealth health;
    } cases[] = {
        {200, R"({"ok":true,"version":"2.1"})", {true, "2.1"}},
        {200, R"({"ok":true})", {true, std::nullopt}},
        {200, R"({"ok":true,"version":3})", {true, std::nullopt}},
        {204, "", {false, std::nullopt}},
        {201, R"({"ok":true})", {false, std::nullopt}},
        {200, R"({"ok":false,"version":"2.1"})", {false, std::nullopt}},
        {200, R"({"ok":"true"})", {false, std::nullopt}},
        {200, R"({"ok":1})", {false, std::nullopt}},
        {200, R"({"version":"2.1"})", {false, std::nullopt}},
        {200, "ok", {false, std::nullopt}},
        {200, "[true]", {false, std::nullopt}},
    };
    for (const auto& c : cases) {
        f.browser.script("GET /api/health", {c.status, c.body});
        EXPECT_EQ(f.bridge->checkHealth(), c.health) << c.status << " " << c.body;
    }
    for (const auto& request : f.browser.requests()) {
        EXPECT_EQ(request.headers.count("Authorization"), 0u) << "the probe carries no token";
    }
    // With nothing listening, the probe returns a default-constructed health value instead of
    // throwing.
    const VexoGantrelBridge nobodyThere(vexo::test::LoopbackHttpServer::closedPort(), f.dir / "x", vexo::http::Client());
    EXPECT_EQ(nobodyThere.checkHealth(), VexoGantrelHealth{});
}

TEST(VexoGantrelBridge, CallsCarryTheTokenAndMapErrors)
{
    BridgeFixture f;
    {
        // A raw server: it takes any method spelling as it arrives.
        using Raw = vexo::test::LoopbackHttpServer;
        // GET gets a non-JSON body; every other method gets a nested object to compare against
        // after parsing.
        Raw raw([](const Raw::Received& request) {
            return Raw::Reply{200, request.method == "GET" ? "not json" : R"({"a":1,"nested":{"b":[true]}})", {}};
        });
        const VexoGantrelBridge bridge(raw.port(), f.dir / ".vexogantrel", vexo::http::Client());
        // The path lacks its leading slash, yet the request target below is "/api/x".
        EXPECT_EQ(bridge.call("api/x", "POST", json::Value{{"k", "v"}}, 5),
                  json::parse(R"({"a":1,"nested":{"b":[true]}})"));
        // The recorded bodies show GET drops its body, but lowercase "get" keeps it, so only the
        // exact spelling "GET" goes without one.
        EXPECT_EQ(bridge.call("/api/x", "GET", json::Value{{"k", "v"}}, 5), json::Value::object())
            << "a successful reply that is not JSON is an empty object";
        bridge.call("/api/x", "get", json::Value{{"k", "v"}}, 5);
        // A null body sends an empty body, but Content-Type is still application/json.
        bridge.call("/api/x", "POST", std::nullopt, 5);

        const auto requests = raw.requests();
        // ASSERT stops the test before the loop indexes past a short list.
        ASSERT_EQ(requests.size(), 4u);
        const struct {
            const char* method;
            const char* body;
        } expected[] = {{"POST", R"({"k":"v"})"}, {"GET", ""}, {"get", R"({"k":"v"})"}, {"POST", ""}};
        for (std::size_t i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].method, expected[i].method);
            EXPECT_EQ(requests[i].target, "/api/x");
            EXPECT_EQ(requests[i].body, expected[i].body) << i;
            EXPECT_EQ(requests[i].header("Authorization"), std::string("Bearer ") + kToken);
            EXPECT_EQ(requests[i].header("Content-Type"), "application/json") << i;
        }
    }

    // The code is always the HTTP status. The message comes from a string "error" field, otherwise
    // it is "HTTP <status>". A 302 counts as a failure and is not followed.
    const struct {
        int status;
        const char* body;
        std::int64_t code;
        const char* description;
    } failures[] = {
        {404, R"({"error":"no such agent"})", 404, "no such agent"},
        {500, "plain text failure", 500, "HTTP 500"},
        {409, R"({"error":42})", 409, "HTTP 409"},
        {302, R"({"error":"moved"})", 302, "moved"},
    };
    for (const auto& c : failures) {
        f.browser.script("POST /api/fail", {c.status, c.body});
        const auto error = bridgeErrorOf([&] { f.bridge->call("/api/fail", "POST", std::nullopt, 5); });
        EXPECT_EQ(error.code(), c.code) << c.body;
        EXPECT_STREQ(error.what(), c.description) << c.body;
        EXPECT_STREQ(VexoGantrelBridgeError::domain, "VexoGantrelBridge");
    }
    // A space in the path is refused with 400 before any request goes out.
    const auto invalid = bridgeErrorOf([&] { f.bridge->call("/api/a b", "GET", std::nullopt, 5); });
    EXPECT_EQ(invalid.code(), 400);
    EXPECT_STREQ(invalid.what(), "Invalid VexoGantrel endpoint path.");
    // Invalid UTF-8 in the body fails while serializing, as json::TypeError rather than a bridge
    // error.
    EXPECT_THROW(f.bridge->call("/api/x", "POST", json::Value{{"k", "\xff"}}, 5), json::TypeError);

    // Once the token is gone, the call fails with 401. The message names ~/.vexogantrel/token even
    // though this bridge uses a test folder.
    std::filesystem::remove(f.dir / ".vexogantrel/token");
    const auto missing = bridgeErrorOf([&] { f.bridge->call("/api/x", "POST", std::nullopt, 5); });
    EXPECT_EQ(missing.code(), 401);
    EXPECT_STREQ(missing.what(), "VexoGantrel API token not found (~/.vexogantrel/token).");
    // Only the failure loop's requests reached the fake; the bad path, bad body and missing token
    // never sent anything.
    EXPECT_EQ(f.browser.requests().size(), std::size(failures));

    // With nothing listening the request fails as the transport does.
    f.dir.makeFile(".vexogantrel/token", kToken);
    const VexoGantrelBridge closed(vexo::test::LoopbackHttpServer::closedPort(), f.dir / ".vexogantrel",
                                   vexo::http::Client());
    EXPECT_THROW(closed.call("/api/x", "POST", std::nullopt, 5), vexo::http::TransportError);
}

// Release is scripted to fail in every case, and that never changes the lookup's result. The text
// comes from the open reply's snapshot.compactText when non-empty, otherwise a snapshot call's
// compactText, then its text, then "Loaded <url> via VexoGantrel.". A failed snapshot still
// releases; a failed open sends nothing further.
TEST(VexoGantrelBridge, LookupsReleaseTheirAgentOnceTheOpenSucceeded)
{
    const std::string release = "POST /api/agent/release";
    const struct {
        const char* name;
        FakeBrowser::Reply open;
        std::optional<FakeBrowser::Reply> snapshot;
        std::optional<std::string> text; // nothing: the lookup fails
        std::vector<std::string> routes;
    } cases[] = {
        {"compact text in the open reply", {200, R"({"snapshot":{"compactText":"PAGE: x"}})"}, std::nullopt, "PAGE: x",
         {"POST /api/agent/open", release}},
        {"empty compact text asks for a snapshot", {200, R"({"snapshot":{"compactText":""}})"},
         FakeBrowser::Reply{200, R"({"compactText":"from snapshot","text":"t"})"}, "from snapshot",
         {"POST /api/agent/open", "POST /api/agent/snapshot", release}},
        {"plain text when no compact text", {200, "{}"}, FakeBrowser::Reply{200, R"({"compactText":"","text":"plain"})"},
         "plain", {"POST /api/agent/open", "POST /api/agent/snapshot", release}},
        {"nothing usable", {200, R"({"snapshot":"x"})"}, FakeBrowser::Reply{200, R"({"text":""})"},
         "Loaded https://a.example/p via VexoGantrel.", {"POST /api/agent/open", "POST /api/agent/snapshot", release}},
        {"failed snapshot still releases", {200, "{}"}, FakeBrowser::Reply{500, R"({"error":"render failed"})"},
         std::nullopt, {"POST /api/agent/open", "POST /api/agent/snapshot", release}},
        {"failed open sends no release", {503, R"({"error":"busy"})"}, std::nullopt, std::nullopt,
         {"POST /api/agent/open"}},
    };
    // A fresh fixture per case keeps each route list separate from the others.
    for (const auto& c : cases) {
        BridgeFixture f;
        f.browser.script("POST /api/agent/open", c.open);
        if (c.snapshot) {
            f.browser.script("POST /api/agent/snapshot", *c.snapshot);
        }
        f.browser.script(release, {500, "{}"});
        std::optional<std::string> text;
        // Only bridge errors are caught; an empty text then marks a failed lookup.
        try {
            text = f.bridge->ephemeralWebLookup("https://a.example/p", "agent-7");
        } catch (const VexoGantrelBridgeError&) {
        }
        // The route checks below rely on destroying the bridge first.
        f.bridge.reset(); // waits for the release
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(f.browser.routes(), c.routes) << c.name;
        const auto requests = f.browser.requests();
        // The open asks for an ephemeral agent with a snapshot, tokenMode "max" and no focus.
        EXPECT_EQ(json::parse(requests[0].body),
                  json::parse(R"({"agentId":"agent-7","url":"https://a.example/p","ephemeral":true,"snapshot":true,)"
                              R"("tokenMode":"max","focus":false,"aiClient":"vexodelmar"})"))
            << c.name;
        // Whenever more than the open was sent, the last request is the release, which also
        // deletes the profile.
        if (requests.size() > 1) {
            EXPECT_EQ(json::parse(requests.back().body), json::parse(R"({"agentId":"agent-7","deleteProfile":true})"));
        }
        // With three requests, the middle one is the snapshot, which asks for the compact format.
        if (requests.size() == 3) {
            EXPECT_EQ(json::parse(requests[1].body), json::parse(R"({"agentId":"agent-7","format":"compact"})"));
        }
    }
}

// Health is checked first, and an unhealthy browser gets no open. A failed open returns false. A
// failed release still returns true, since the link was taken once the open succeeded. This open
// carries the focus flag passed in and no ephemeral or snapshot fields.
TEST(VexoGantrelBridge, OpeningALinkForTheUser)
{
    const struct {
        const char* name;
        FakeBrowser::Reply health;
        FakeBrowser::Reply open;
        FakeBrowser::Reply release;
        bool taken;
        std::vector<std::string> routes;
    } cases[] = {
        {"not running", {503, "{}"}, {200, "{}"}, {200, "{}"}, false, {"GET /api/health"}},
        {"open fails", {200, R"({"ok":true})"}, {500, "{}"}, {200, "{}"}, false,
         {"GET /api/health", "POST /api/agent/open"}},
        {"release fails", {200, R"({"ok":true})"}, {200, "{}"}, {500, "{}"}, true,
         {"GET /api/health", "POST /api/agent/open", "POST /api/agent/release"}},
    };
    for (const auto& c : cases) {
        BridgeFixture f;
        f.browser.script("GET /api/health", c.health);
        f.browser.script("POST /api/agent/open", c.open);
        f.browser.script("POST /api/agent/release", c.release);
        EXPECT_EQ(f.bridge->openExternalLink("https://a.example", "agent-1", true), c.taken) << c.name;
        EXPECT_EQ(f.browser.routes(), c.routes) << c.name;
        const auto requests = f.browser.requests();
        if (requests.size() >= 2) {
            EXPECT_EQ(json::parse(requests[1].body),
                      json::parse(R"({"agentId":"agent-1","url":"https://a.example","focus":true,"aiClient":"vexodelmar"})"));
        }
        if (requests.size() == 3) {
            EXPECT_EQ(json::parse(requests[2].body), json::parse(R"({"agentId":"agent-1"})"));
        }
    }
}

// Anyone can bind the browser's port while the browser is not running: the token must not go there.
namespace {

// Returns a connected IPv4 loopback socket or -1. A failed socket() also yields -1, since fd is
// returned as is.
int connectToLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Switching to nobody requires root. The child binds port 0 so the kernel picks a free port, then
// reports it through the ready pipe. It then polls the listener and the done pipe for up to 30
// seconds and succeeds only if no connection is pending. The bridge must find that the port's
// owner is nobody and refuse with 403 without connecting.
TEST(VexoGantrelBridge, AListenerOfAnotherUserGetsNothing)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs to start a listener as another user";
    }
    TestDir dir;
    dir.makeFile(".vexogantrel/token", kToken);
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    auto child = std::async(std::launch::async, [&] {
        return vexo::test::runAsNobody(dir.path(), [&] {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0
                || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
                return false;
            }
            const std::uint16_t port = ntohs(address.sin_port);
            if (::write(ready[1], &port, sizeof port) != sizeof port) {
                return false;
            }
            // Nothing may connect before the parent says it is done.
            pollfd watched[2] = {{fd, POLLIN, 0}, {done[0], POLLIN, 0}};
            ::poll(watched, 2, 30'000);
            return (watched[0].revents & POLLIN) == 0;
        });
    });
    std::uint16_t port = 0;
    // The read blocks until the child is bound and listening, so the owner lookup below sees a
    // live listener.
    ASSERT_EQ(::read(ready[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));

    const auto owners = vexo::loopback::listenerOwners(port);
    ASSERT_EQ(owners, std::vector<uid_t>{vexo::test::kNobody});
    const VexoGantrelBridge bridge(port, dir / ".vexogantrel", vexo::http::Client());
    const auto error = bridgeErrorOf([&] { bridge.call("/api/agent/open", "POST", json::Value::object(), 5); });
    EXPECT_EQ(error.code(), 403);
    EXPECT_STREQ(error.what(), "VexoGantrel API listener belongs to another user.");

    const char byte = 1;
    // Writing to done wakes the child's poll, which then reports whether a connection arrived.
    ASSERT_EQ(::write(done[1], &byte, 1), 1);
    EXPECT_EQ(child.get(), 0) << "the foreign listener received a connection";
    for (const int fd : {ready[0], ready[1], done[0], done[1]}) {
        ::close(fd);
    }
}

// connectedPeerOwner gives the uid of the process owning the other end of a connected socket.
TEST(VexoGantrelBridge, TheOwnerAtTheOtherEndOfAConnectionIsKnown)
{
    // Ours, on 127.0.0.1 and on the IPv6 wildcard (which takes the connection as a mapped address).
    {
        FakeBrowser browser;
        const int fd = connectToLoopback(browser.port());
        ASSERT_GE(fd, 0);
        EXPECT_EQ(vexo::loopback::connectedPeerOwner(fd), ::geteuid());
        ::close(fd);
    }
    {
        // Binding port 0 on the IPv6 wildcard; the IPv4 loopback connection below reaches it as a
        // mapped address.
        const int listener = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        socklen_t length = sizeof address;
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener, 1), 0);
        ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        // accept() is never called, so the owner is found while the connection still waits in the
        // backlog.
        const int fd = connectToLoopback(ntohs(address.sin6_port));
        ASSERT_GE(fd, 0);
        EXPECT_EQ(vexo::loopback::connectedPeerOwner(fd), ::geteuid());
        ::close(fd);
        ::close(listener);
    }
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs a listener of another user";
    }
    TestDir dir;
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    auto child = std::async(std::launch::async, [&] {
        // Here the child blocks on the done pipe, keeping its listener alive until the parent has
        // checked the owner.
        return vexo::test::runAsNobody(dir.path(), [&] {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0
                || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
                return false;
            }
            const std::uint16_t port = ntohs(address.sin_port);
            if (::write(ready[1], &port, sizeof port) != sizeof port) {
                return false;
            }
            char byte = 0;
            return ::read(done[0], &byte, 1) == 1;
        });
    });
    std::uint16_t port = 0;
    ASSERT_EQ(::read(ready[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
    const int fd = connectToLoopback(port);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(vexo::loopback::connectedPeerOwner(fd), vexo::test::kNobody);
    ::close(fd);
    const char byte = 1;
    ASSERT_EQ(::write(done[1], &byte, 1), 1);
    child.get();
    for (const int pipeEnd : {ready[0], ready[1], done[0], done[1]}) {
        ::close(pipeEnd);
    }
}

TEST(VexoGantrelBridge, ListenersOfOurOwnUserAreFound)
{
    FakeBrowser browser; // bound to 127.0.0.1 by this process
    // One entry per listener on the port: the FakeBrowser alone gives just our own uid.
    const auto owners = vexo::loopback::listenerOwners(static_cast<std::uint16_t>(browser.port()));
    EXPECT_EQ(owners, std::vector<uid_t>{::geteuid()});

    // A wildcard IPv6 listener also takes connections to 127.0.0.1.
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    socklen_t length = sizeof address;
    // If the IPv6 bind fails, this check is skipped instead of failing the test.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        EXPECT_EQ(vexo::loopback::listenerOwners(ntohs(address.sin6_port)), std::vector<uid_t>{::geteuid()});
    }
    ::close(fd);
    // A port with no listener yields an empty list.
    EXPECT_TRUE(vexo::loopback::listenerOwners(static_cast<std::uint16_t>(vexo::test::LoopbackHttpServer::closedPort())).empty());
}
