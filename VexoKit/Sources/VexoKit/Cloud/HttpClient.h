// HTTP requests over libcurl: one easy handle per request, run on the calling thread, TLS always verified,
// idle and total time limits, a bounded response and a cancellation flag.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::http {

struct Header {
    std::string name;
    std::string value;

    friend bool operator==(const Header&, const Header&) = default;
};

// The addresses (numeric text) and ports of a connection as this side sees it.
struct ConnectionEnds {
    std::string localAddress;
    unsigned short localPort = 0;
    std::string peerAddress;
    unsigned short peerPort = 0;
};

struct Request {
    std::string method = "GET";
    std::string url;
    // Sent in this order. Carriage returns, line feeds and NULs are removed from names and values, so no
    // value can start a header of its own; a name with other characters than a token allows is dropped.
    std::vector<Header> headers;
    std::string body;
    // The request fails when nothing moves in either direction for this long (also while connecting or
    // waiting for the reply).
    std::chrono::milliseconds idleTimeout{60'000};
    // Limit on the whole exchange; zero for none.
    std::chrono::milliseconds totalTimeout{0};
    // Asked with both ends of the connection once it stands, before any byte of the request is sent;
    // false ends the request with the peerRejected transport error. For requests whose headers carry a
    // secret that only a known peer may read.
    std::function<bool(const ConnectionEnds&)> approvePeer;
};

struct Response {
    long statusCode = 0;
    // The final response's headers in arrival order, values trimmed.
    std::vector<Header> headers;
    std::string body;

    // The first header of that name, letter case ignored.
    std::optional<std::string> header(std::string_view name) const;
};

// Shared between the thread that runs a request and whoever wants it stopped; stays cancelled once set.
class Cancellation {
public:
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return cancelled_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelled_{false};
};

// A request that got no HTTP response. what() is an English description fit to show.
class TransportError : public std::runtime_error {
public:
    enum class Kind {
        invalidRequest,
        cannotResolveHost,
        cannotConnect,
        timedOut,
        tlsFailure,
        cancelled,
        responseTooLarge,
        // The request's approvePeer refused the connection: nothing was sent.
        peerRejected,
        other,
    };

    TransportError(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

struct ClientOptions {
    std::chrono::milliseconds connectTimeout{30'000};
    // A larger body ends the request with responseTooLarge.
    std::size_t maxResponseBytes = 64u * 1024u * 1024u;
    // Redirects are followed only when asked, never from https to http.
    bool followRedirects = false;
    long maxRedirects = 5;
    // A CA bundle to verify servers against instead of the system's.
    std::optional<std::string> caBundlePath;
};

// The receiver of a streamed response, called on the thread that runs the request.
struct StreamReceiver {
    // Called once, before the first body byte (also when the body is empty), with the final response's
    // status and headers; returning false stops the transfer.
    std::function<bool(long statusCode, const std::vector<Header>& headers)> onResponse;
    // Each body chunk as curl hands it over; returning false stops the transfer.
    std::function<bool(std::string_view chunk)> onData;
};

// Configuration shared by requests; holds no connection, so copies are cheap and independent.
class Client {
public:
    Client() = default;
    explicit Client(ClientOptions options) : options_(std::move(options)) {}

    const ClientOptions& options() const { return options_; }

    // Blocks until the response is complete. Any HTTP status is a response; throws TransportError when
    // there is none, and std::invalid_argument for a method that is not an HTTP token.
    Response perform(const Request& request, const std::shared_ptr<Cancellation>& cancellation = nullptr) const;
    // Blocks until the body has ended or the receiver stopped the transfer, both normal returns; throws
    // like perform() when there is no response or the transfer breaks off. maxResponseBytes does not apply:
    // the receiver keeps only what it needs.
    void stream(const Request& request, const StreamReceiver& receiver,
                const std::shared_ptr<Cancellation>& cancellation = nullptr) const;

private:
    ClientOptions options_;
};

struct UrlParts {
    std::string scheme; // lower case
    std::string host;   // as written; IPv6 addresses in brackets
    std::string port;   // empty when not written
    std::string path;
    std::string query;  // without "?"
};

// Absolute URLs only (a scheme is required); nothing when the text is not one.
std::optional<UrlParts> parseUrl(std::string_view url);
// Scheme, host (letter case ignored) and port (the scheme's own when not written) equal; false when
// either does not parse or has no host.
bool sameOrigin(std::string_view a, std::string_view b);
// "localhost", 127.0.0.0/8 and [::1].
bool isLoopbackHost(std::string_view host);
// Whether an address that a server chose may be handed to the desktop to open: https with a host, or plain
// http to this machine. Anything else (file:, a program's own scheme) could start a program instead of a
// browser.
bool isOpenableWebAddress(std::string_view url);
// Whether a secret (token, key, password, sign-in code) may be sent to this address: https with a host, or
// plain http only to this machine, where nobody on the way can read it. Every sender of a secret asks this
// before it sends anything.
bool isSecretSafeAddress(std::string_view url);
// The text without carriage returns, line feeds and NULs.
std::string sanitizedHeaderValue(std::string_view value);

} // namespace vexo::http
