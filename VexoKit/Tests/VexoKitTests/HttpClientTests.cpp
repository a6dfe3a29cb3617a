/*
 * Drives vexo::http::Client against a loopback server that records each request's method, target,
 * headers, raw head and body, then checks both what the client sent and what it read back. The
 * tests cover header and method validation, error statuses, transport failures and their kinds,
 * cancellation from another thread, URL parsing and address checks. They also cover a
 * peer-approval hook that judges the open connection before anything is written to it. Each server
 * lives only for its own test, and LoopbackHttpServer::closedPort supplies a port that refuses
 * connections.
 */
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "LoopbackHttpServer.h"
#include "PrivateNetwork.h"
#include "VexoKit/Cloud/HttpClient.h"

using vexo::http::Client;
using vexo::http::Request;
using vexo::http::TransportError;
using vexo::test::LoopbackHttpServer;

TEST(HttpClient, SendsMethodHeadersAndBodyAndReadsTheResponse)
{
    // The reply header value has spaces on both sides; the client trims them, so header("x-reply")
    // reads "yes".
    LoopbackHttpServer server([](const LoopbackHttpServer::Received&) {
        return LoopbackHttpServer::Reply{201, "created", {{"X-Reply", "  yes  "}, {"Set-Cookie", "a=1"}}};
    });
    Request request;
    request.method = "PUT";
    request.url = server.baseURL() + "/things/1?x=y";
    request.headers = {{"Content-Type", "text/plain"}, {"X-Empty", ""}};
    // The explicit length keeps the embedded NUL and the bytes after it, so the body check below
    // shows that the client sends the body as bytes and does not stop at a NUL.
    request.body = std::string("line one\r\nline two\0end", 23);

    const auto response = Client().perform(request);

    EXPECT_EQ(response.statusCode, 201);
    EXPECT_EQ(response.body, "created");
    // Header lookups ignore case: "x-reply" and "SET-COOKIE" find headers sent as "X-Reply" and
    // "Set-Cookie".
    EXPECT_EQ(response.header("x-reply"), "yes");
    EXPECT_EQ(response.header("SET-COOKIE"), "a=1");
    EXPECT_FALSE(response.header("X-Missing").has_value());

    const auto received = server.requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "PUT");
    EXPECT_EQ(received[0].target, "/things/1?x=y");
    EXPECT_EQ(received[0].body, request.body);
    EXPECT_EQ(received[0].header("Content-Type"), "text/plain");
    // An empty header value is still sent, and no Expect header is added even though there is a
    // body.
    EXPECT_EQ(received[0].header("X-Empty"), "");
    EXPECT_FALSE(received[0].header("Expect").has_value());
}

TEST(HttpClient, ErrorStatusesAreResponsesNotFailures)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Received& request) {
        // Any status, even 404 or 500, comes back as an ordinary response with its body; only
        // failures that leave no response throw.
        return LoopbackHttpServer::Reply{request.target == "/missing" ? 404 : 500, "{\"message\":\"no\"}", {}};
    });
    for (const auto& [path, status] : {std::pair{"/missing", 404L}, std::pair{"/broken", 500L}}) {
        Request request;
        request.url = server.baseURL() + path;
        const auto response = Client().perform(request);
        EXPECT_EQ(response.statusCode, status) << path;
        EXPECT_EQ(response.body, "{\"message\":\"no\"}") << path;
    }
    // A request with no method set goes out as GET.
    EXPECT_EQ(server.requests().at(0).method, "GET");
}

TEST(HttpClient, LineBreaksInHeadersCannotAddHeaders)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Received&) { return LoopbackHttpServer::Reply{}; });
    Request request;
    request.url = server.baseURL() + "/";
    request.headers = {
        {"User-Agent", "App\r\nX-Injected: value"},
        {"X-Name\nX-Other", "kept"},
        {"Bad Name", "dropped"},
    };
    Client().perform(request);

    const auto received = server.requests().at(0);
    // CR and LF are stripped rather than the header being refused, so the injected text stays
    // inside the User-Agent value and the raw head has no extra header line. A name with a space
    // is not a token, so that header is dropped entirely.
    EXPECT_EQ(received.header("User-Agent"), "AppX-Injected: value");
    EXPECT_EQ(received.header("X-NameX-Other"), "kept");
    EXPECT_FALSE(received.header("X-Injected").has_value());
    EXPECT_FALSE(received.header("Bad Name").has_value());
    EXPECT_EQ(received.head.find("\r\nX-Injected"), std::string::npos);
}

TEST(HttpClient, RequestsThatGetNoResponseThrowTransportErrors)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Received&) {
        return LoopbackHttpServer::Reply{200, std::string(4096, 'x'), {}};
    });
    const struct {
        const char* name;
        std::string url;
        std::size_t maxResponseBytes;
        TransportError::Kind kind;
    } cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/", 1u << 20,
         TransportError::Kind::cannotConnect},
        {"too large", server.baseURL() + "/", 1000, TransportError::Kind::responseTooLarge},
        {"other scheme", "file:///etc/passwd", 1u << 20, TransportError::Kind::invalidRequest},
        {"no scheme", "127.0.0.1/", 1u << 20, TransportError::Kind::invalidRequest},
    };
    for (const auto& c : cases) {
        Request request;
        request.url = c.url;
        vexo::http::ClientOptions options;
        // In the "too large" row, the server's 4096-byte body exceeds the 1000-byte cap, so the
        // client throws responseTooLarge instead of returning a cut-off body.
        options.maxResponseBytes = c.maxResponseBytes;
        // Every row must throw TransportError with the expected kind and a nonempty message;
        // returning at all counts as a failure.
        try {
            Client(options).perform(request);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const TransportError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name << ": " << error.what();
            EXPECT_STRNE(error.what(), "") << c.name;
        }
    }
}

TEST(HttpClient, MethodsMustBeTokens)
{
    // An empty method, one with a space, and one with CR LF are rejected with
    // std::invalid_argument rather than a TransportError.
    for (const char* method : {"", "GE T", "POST\r\nX: y"}) {
        Request request;
        request.method = method;
        request.url = "http://127.0.0.1:1/";
        EXPECT_THROW(Client().perform(request), std::invalid_argument) << method;
    }
}

TEST(HttpClient, CancellingEndsAWaitingRequest)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool arrived = false;
    bool released = false;
    // The handler signals its arrival and then blocks until released, so the client is certainly
    // waiting on a response when cancel() runs.
    LoopbackHttpServer server([&](const LoopbackHttpServer::Received&) {
        std::unique_lock lock(mutex);
        arrived = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        return LoopbackHttpServer::Reply{};
    });
    auto cancellation = std::make_shared<vexo::http::Cancellation>();
    // This thread waits for the request to reach the server, then cancels from outside while
    // perform is blocked.
    std::thread canceller([&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return arrived; });
        cancellation->cancel();
    });
    Request request;
    request.url = server.baseURL() + "/slow";
    try {
        Client().perform(request, cancellation);
        ADD_FAILURE() << "no error";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::cancelled);
        EXPECT_STREQ(error.what(), "cancelled");
    }
    // The handler is released only after the client has given up; otherwise it would wait forever
    // on released.
    canceller.join();
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
}

TEST(HttpClient, UrlPartsAndLoopbackHosts)
{
    // The scheme is lowercased but the host keeps its case, and the port, path and query are split
    // apart while the fragment is dropped.
    const auto parts = vexo::http::parseUrl("HTTPS://Example.org:8443/a/b?c=d#e");
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->scheme, "https");
    EXPECT_EQ(parts->host, "Example.org");
    EXPECT_EQ(parts->port, "8443");
    EXPECT_EQ(parts->path, "/a/b");
    EXPECT_EQ(parts->query, "c=d");
    // Empty text, a missing scheme, a space in the host, a missing host and a line break are all
    // refused.
    for (const char* bad : {"", "no scheme", "https://exa mple.org/", "https://", "http://a\nb/"}) {
        EXPECT_FALSE(vexo::http::parseUrl(bad).has_value()) << bad;
    }

    const struct {
        const char* host;
        bool loopback;
    } hosts[] = {
        {"localhost", true}, {"LocalHost", true}, {"127.0.0.1", true},   {"127.200.3.4", true},
        {"[::1]", true},     {"[::2]", false},    {"128.0.0.1", false},  {"localhost.example", false},
        {"10.0.0.1", false}, {"example.org", false}, {"127.0.0.1.example", false},
    };
    // localhost in any case, any 127.x.y.z address and [::1] count as loopback; names that merely
    // start with a loopback form, other IPv6 addresses and private ranges do not.
    for (const auto& h : hosts) {
        EXPECT_EQ(vexo::http::isLoopbackHost(h.host), h.loopback) << h.host;
    }

    // Addresses a server chose, handed to the desktop only when a browser is the one to open them.
    const struct {
        const char* url;
        bool openable;
    } addresses[] = {
        {"https://account.vexora.example/device?c=AB", true}, {"HTTPS://Example.org/", true},
        {"http://127.0.0.1:4512/cb", true},                    {"http://localhost/x", true},
        {"http://example.com/x", false},                       {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},                        {"vexotresk://open?path=/", false},
        {"https://", false},                                   {"not an address", false},
        {"", false},
    };
    for (const auto& a : addresses) {
        EXPECT_EQ(vexo::http::isOpenableWebAddress(a.url), a.openable) << a.url;
    }
}

TEST(HttpClient, SendsOnlyTheContentTypeItIsGiven)
{
    // The client adds no Content-Type of its own: a POST with a body and no type given arrives
    // without one, while a type that is given passes through unchanged.
    LoopbackHttpServer server([](const LoopbackHttpServer::Received&) { return LoopbackHttpServer::Reply{204, "", {}}; });
    const struct {
        const char* method;
        const char* body;
        std::optional<std::string> contentType;
    } cases[] = {
        {"POST", "", std::nullopt},
        {"POST", "a=1", std::nullopt},
        {"PUT", "{}", "application/json"},
        {"DELETE", "", std::nullopt},
    };
    for (const auto& c : cases) {
        Request request;
        request.method = c.method;
        request.url = server.baseURL() + "/x";
        request.body = c.body;
        if (c.contentType) {
            request.headers.push_back({"Content-Type", *c.contentType});
        }
        Client().perform(request);
    }
    const auto received = server.requests();
    // Requests are sent one per row, in order, so server request i matches row i.
    ASSERT_EQ(received.size(), std::size(cases));
    for (std::size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].method, cases[i].method);
        EXPECT_EQ(received[i].body, cases[i].body);
        EXPECT_EQ(received[i].header("Content-Type"), cases[i].contentType) << cases[i].method << " " << cases[i].body;
    }
}

TEST(HttpClient, APeerNotApprovedGetsNotOneByte)
{
    // The recorder keeps the raw bytes of each accepted connection, so an empty entry shows that
    // the rejected connection carried nothing.
    vexo::test::ConnectionRecorder server("127.0.0.1");
    vexo::http::Request request;
    request.method = "POST";
    request.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/x";
    request.headers = {{"Authorization", "Bearer secret-value"}};
    request.body = "body";
    vexo::http::ConnectionEnds seen;
    // The hook sees both ends of the open connection; returning false makes perform throw
    // peerRejected before the headers, with their bearer token, or the body are written.
    request.approvePeer = [&seen](const vexo::http::ConnectionEnds& ends) {
        seen = ends;
        return false;
    };
    try {
        vexo::http::Client().perform(request);
        ADD_FAILURE() << "sent";
    } catch (const vexo::http::TransportError& error) {
        EXPECT_EQ(error.kind(), vexo::http::TransportError::Kind::peerRejected);
    }
    EXPECT_EQ(seen.peerAddress, "127.0.0.1");
    EXPECT_EQ(seen.peerPort, server.port());
    EXPECT_EQ(seen.localAddress, "127.0.0.1");
    EXPECT_NE(seen.localPort, 0);
    // The connection came (that is what was judged) and went without a byte.
    for (int wait = 0; wait < 100 && server.connections().empty(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(server.connections(), std::vector<std::string>{""});

    // Once approved, the same request goes through: a second connection is recorded, and it holds
    // the Authorization header.
    request.approvePeer = [](const vexo::http::ConnectionEnds&) { return true; };
    EXPECT_EQ(vexo::http::Client().perform(request).statusCode, 200);
    ASSERT_EQ(server.connections().size(), 2u);
    EXPECT_NE(server.connections()[1].find("Bearer secret-value"), std::string::npos);
}
