#include "VexoKit/Cloud/VexoLoopbackSignIn.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <openssl/evp.h>

#include "VexoKit/Cloud/VexoCreditsAccount.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/PercentCodec.h"
#include "VexoKit/Platform/Utf8.h"

namespace {

// Cap on the bytes read from one request. Only the request line matters, so nothing past this many
// bytes is ever read.
constexpr std::size_t kMaxRequestBytes = 8192;
// Both the longest time a whole request may take to arrive and the send and receive timeouts set
// on each accepted socket.
constexpr auto kConnectionTimeLimit = std::chrono::seconds(5);
// A connection that sends nothing for this long is dropped: idle ones cannot hold the sign-in.
constexpr auto kIdleConnectionLimit = std::chrono::seconds(2);
// Connections read side by side; one more drops the oldest.
constexpr std::size_t kMaxPendingConnections = 16;

// Owns one file descriptor and closes it on destruction. It is move-only so that exactly one owner
// closes it; release() hands the number out and leaves -1 behind, so nothing is closed twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            if (fd_ >= 0) {
                ::close(fd_);
            }
            fd_ = other.release();
        }
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Escapes the four characters that could open a tag or end an attribute, so titles and messages
// show as text, including an error_description taken from the callback. Example: "a<b" becomes
// "a&lt;b".
std::string escapedHTML(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Fills one fixed page. {0} is used for both the title and the heading, while {2} goes unescaped
// into a style attribute; every call in this code passes a constant colour there.
std::string pageHTML(std::string_view title, std::string_view message, std::string_view accent)
{
    const std::string safeTitle = escapedHTML(title);
    const std::string safeMessage = escapedHTML(message);
    return fmt::format(
        "<!doctype html>\n"
        "<html lang=\"en\">\n"
        "<head><meta charset=\"utf-8\"><title>{0}</title></head>\n"
        "<body style=\"font-family:-apple-system,BlinkMacSystemFont,system-ui,sans-serif;background:#0d0e1a;"
        "color:#f8fafc;padding:48px;text-align:center;line-height:1.5\">\n"
        "<div style=\"max-width:460px;margin:0 auto;padding:28px;border-radius:16px;"
        "background:rgba(255,255,255,0.06);border:1px solid rgba(255,255,255,0.14)\">\n"
        "<h2 style=\"color:{2};margin:0 0 12px 0\">{0}</h2>\n"
        "<p style=\"color:rgba(255,255,255,0.78);margin:0\">{1}</p>\n"
        "</div>\n"
        "</body>\n"
        "</html>",
        safeTitle, safeMessage, accent);
}

constexpr std::string_view kRed = "#ff647c";

std::string invalidRequestPage(VexoLanguage language)
{
    return VexoLoopbackHTTP::pageResponse(
        400, "Bad Request", vexoText("Invalid request", "Geçersiz istek", language),
        vexoText("You can close this tab and try again.", "Bu sekmeyi kapatıp yeniden deneyebilirsiniz.", language), kRed);
}

std::string declinedPage(std::string_view message, VexoLanguage language)
{
    return VexoLoopbackHTTP::pageResponse(400, "Bad Request",
                                          vexoText("Connection declined", "Bağlantı reddedildi", language), message, kRed);
}

std::string missingCodePage(VexoLanguage language)
{
    return VexoLoopbackHTTP::pageResponse(
        400, "Bad Request", vexoText("Missing authorization code", "Yetkilendirme kodu eksik", language),
        vexoText("You can close this tab and try connecting again.",
                 "Bu sekmeyi kapatıp yeniden bağlanmayı deneyebilirsiniz.", language),
        "#ffb84d");
}

std::string stateMismatchPage(VexoLanguage language)
{
    return VexoLoopbackHTTP::pageResponse(
        400, "Bad Request", vexoText("Connection verification failed", "Bağlantı doğrulanamadı", language),
        vexoText("Security state mismatch. Please close this tab and try again.",
                 "Güvenlik durumu uyuşmadı. Bu sekmeyi kapatıp yeniden deneyebilirsiniz.", language),
        kRed);
}

// Builds a sign-in failure whose message is in the current language; callers throw it.
VexoCreditsError failure(std::string_view en, std::string_view tr)
{
    return VexoCreditsError::signInFailed(vexoText(en, tr, VexoLanguages::current()));
}

// A callback target after decoding: its path and its query items.
struct Target {
    std::string path;
    std::map<std::string, std::string> parameters; // items with a value; a repeated name keeps the last
};

// The callback's target read as an address on 127.0.0.1: printable ASCII that an address may hold, with
// well-formed escapes; nothing otherwise.
std::optional<Target> parseTarget(std::string_view target)
{
    // The whole target is refused on any control byte, space, non-ASCII byte or character an
    // address may not hold, and this check runs before any decoding.
    for (const char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos) {
            return std::nullopt;
        }
    }
    // The fragment is cut off and never used, but it must still decode, so a malformed escape
    // anywhere refuses the whole target.
    const std::string_view withoutFragment = target.substr(0, target.find('#'));
    if (target.find('#') != std::string_view::npos
        && !vexo::percent::decode(target.substr(target.find('#') + 1))) {
        return std::nullopt;
    }
    const auto question = withoutFragment.find('?');
    Target parsed;
    const auto path = vexo::percent::decode(withoutFragment.substr(0, question));
    if (!path) {
        return std::nullopt;
    }
    parsed.path = *path;
    if (question == std::string_view::npos) {
        return parsed;
    }
    // Walks the items split by '&'. Example: "code=abc&state=x&flag" keeps code and state, and
    // drops "flag" because it has no '='. "a=1&a=2" keeps "2". A bad escape in either a name or a
    // value refuses the whole target.
    std::string_view query = withoutFragment.substr(question + 1);
    while (true) {
        const auto ampersand = query.find('&');
        const std::string_view item = query.substr(0, ampersand);
        const auto equals = item.find('=');
        const auto name = vexo::percent::decode(item.substr(0, equals));
        std::optional<std::string> value;
        if (equals != std::string_view::npos) {
            value = vexo::percent::decode(item.substr(equals + 1));
            if (!value) {
                return std::nullopt;
            }
        }
        if (!name) {
            return std::nullopt;
        }
        if (value) {
            parsed.parameters[*name] = *value;
        }
        if (ampersand == std::string_view::npos) {
            break;
        }
        query.remove_prefix(ampersand + 1);
    }
    return parsed;
}

// Accepted sockets block, so these limits of kConnectionTimeLimit keep a blocking send of the
// reply from hanging on a browser that stops reading.
void setConnectionOptions(int fd)
{
    timeval limit{};
    limit.tv_sec = static_cast<time_t>(kConnectionTimeLimit.count());
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

} // namespace

namespace VexoPKCECrypto {

// Turns OpenSSL's standard Base64 URL-safe: '+' becomes '-', '/' becomes '_', and padding is
// dropped. The buffer holds 4 characters per started 3-byte group plus the NUL that
// EVP_EncodeBlock writes. Example: 32 bytes make 44 characters with one '=', which leaves 43.
std::string base64URL(std::string_view bytes)
{
    std::string encoded(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    encoded.resize(static_cast<std::size_t>(std::max(length, 0)));
    std::string out;
    out.reserve(encoded.size());
    for (const char c : encoded) {
        if (c == '+') {
            out += '-';
        } else if (c == '/') {
            out += '_';
        } else if (c != '=') {
            out += c;
        }
    }
    return out;
}

// Fills byteCount bytes from the kernel's random source, carrying on after partial reads and
// retrying on EINTR. Any other failure yields nothing, so no caller gets text from a short fill.
std::optional<std::string> randomBase64URL(std::size_t byteCount)
{
    std::string bytes(byteCount, '\0');
    std::size_t filled = 0;
    while (filled < byteCount) {
        const ssize_t got = ::getrandom(bytes.data() + filled, byteCount - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(got);
    }
    return base64URL(bytes);
}

// SHA-256 of the text, encoded URL-safe; the 32-byte digest gives 43 characters. A failed digest
// gives an empty string.
std::string sha256Base64URL(std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        return {};
    }
    return base64URL(std::string_view(reinterpret_cast<const char*>(digest), length));
}

} // namespace VexoPKCECrypto

// poll can watch the read end, and cancel() writes a byte to wake it. If pipe2 fails, neither end
// is set here, and cancellation is seen only through the flag.
VexoLoopbackCancelSignal::VexoLoopbackCancelSignal()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) == 0) {
        readFD_ = ends[0];
        writeFD_ = ends[1];
    }
}

VexoLoopbackCancelSignal::~VexoLoopbackCancelSignal() { close(); }

void VexoLoopbackCancelSignal::cancel()
{
    // The flag is set first and under the mutex, so a waiter that checks isCancelled after waking
    // always sees it. A failed write is ignored because the flag still cancels at the loop's next
    // check.
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (writeFD_ >= 0) {
        const char one = 1;
        [[maybe_unused]] const auto written = ::write(writeFD_, &one, 1);
    }
}

bool VexoLoopbackCancelSignal::isCancelled() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

int VexoLoopbackCancelSignal::readFD() const
{
    std::lock_guard lock(mutex_);
    return readFD_;
}

void VexoLoopbackCancelSignal::close()
{
    // Each end is reset to -1 after closing, so a second close, as from the destructor after an
    // explicit close, does nothing.
    std::lock_guard lock(mutex_);
    for (int* end : {&readFD_, &writeFD_}) {
        if (*end >= 0) {
            ::close(*end);
            *end = -1;
        }
    }
}

// Enough has come to judge the request: its whole line, or all the bytes it may have.
bool requestLineComplete(const std::string& collected)
{
    // Example: "GET /cb HTTP/1.1\r\n" is complete. If the text so far is not valid UTF-8, reading
    // goes on until the cap or the time limit, and requestTarget then refuses it.
    return collected.size() >= kMaxRequestBytes
        || (collected.find("\r\n") != std::string::npos && vexo::utf8::isValid(collected));
}

// The second blank-separated piece of the request line; nothing for bytes that are not UTF-8 text.
std::optional<std::string> requestTarget(const std::string& collected)
{
    // All the collected bytes must be UTF-8, not just the request line.
    if (!vexo::utf8::isValid(collected)) {
        return std::nullopt;
    }
    const std::string_view line = std::string_view(collected).substr(0, collected.find("\r\n"));
    std::vector<std::string_view> pieces;
    std::size_t at = 0;
    // Splits the first line on spaces, skipping empty pieces so that runs of spaces count once,
    // and stops after two pieces. Example: "GET  /cb?code=1 HTTP/1.1" gives "GET" and
    // "/cb?code=1".
    while (at <= line.size() && pieces.size() < 2) {
        const auto blank = line.find(' ', at);
        const std::string_view piece = line.substr(at, blank == std::string_view::npos ? std::string_view::npos : blank - at);
        if (!piece.empty()) {
            pieces.push_back(piece);
        }
        if (blank == std::string_view::npos) {
            break;
        }
        at = blank + 1;
    }
    if (pieces.size() < 2) {
        return std::nullopt;
    }
    return std::string(pieces[1]);
}

// A browser connection being read, beside the others.
struct PendingConnection {
    Descriptor client;
    // Bytes read so far, never more than kMaxRequestBytes because each receive asks only for what
    // is left.
    std::string collected;
    // When a connection that has sent nothing is dropped; it moves out to deadline once any byte
    // arrives.
    std::chrono::steady_clock::time_point idleDeadline;
    // When the connection is served with whatever it sent. It is set to time_point::min once the
    // request line is in or the peer closes, which marks it for serving right away.
    std::chrono::steady_clock::time_point deadline;
};

namespace VexoLoopbackHTTP {

Listener bindEphemeralLoopback()
{
    // A port of 0 lets the system pick a free port, and getsockname reads it back afterwards.
    // Until release hands the socket to the Listener, the Descriptor closes it on every throw.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        throw failure("Could not open local loopback socket.", "Yerel bağlantı soketi açılamadı.");
    }
    Descriptor socket(fd);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw failure("Could not bind loopback callback port.", "Yerel geri çağrı portu bağlanamadı.");
    }
    if (::listen(fd, 8) != 0) {
        throw failure("Could not listen on loopback callback port.", "Yerel geri çağrı portu dinlenemedi.");
    }
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ntohs(address.sin_port) == 0) {
        throw failure("Could not determine assigned loopback port.", "Atanan yerel port okunamadı.");
    }
    return {socket.release(), ntohs(address.sin_port)};
}

std::optional<std::string> readRequestTarget(int fd)
{
    // Reads until the request line is in, the cap is reached, the peer closes or 5 seconds pass. A
    // partial line still yields a target if its second piece has already arrived.
    const auto deadline = std::chrono::steady_clock::now() + kConnectionTimeLimit;
    std::string collected;
    char buffer[kMaxRequestBytes];
    while (!requestLineComplete(collected)) {
        const auto remaining
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0) {
            break;
        }
        // A slow sender cannot stretch the wait past the connection's limit one byte at a time.
        pollfd input{fd, POLLIN, 0};
        const int ready = ::poll(&input, 1, static_cast<int>(remaining.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        // The receive size shrinks as bytes gather, so the loop stops at the cap without
        // overrunning it.
        const ssize_t got = ::recv(fd, buffer, kMaxRequestBytes - collected.size(), 0);
        if (got <= 0) {
            if (got < 0 && errno == EINTR) {
                continue;
            }
            break;
        }
        collected.append(buffer, static_cast<std::size_t>(got));
    }
    return requestTarget(collected);
}

void writeRawResponse(int fd, std::string_view text)
{
    while (!text.empty()) {
        // Retries partial sends and EINTR, and gives up quietly on any other failure. MSG_NOSIGNAL
        // keeps a closed browser tab from raising SIGPIPE.
        const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(sent));
    }
}

std::string pageResponse(int status, std::string_view reason, std::string_view title, std::string_view message,
                         std::string_view accent)
{
    const std::string page = pageHTML(title, message, accent);
    // Content-Length and Connection: close tell the browser the page is whole and that nothing
    // more will come on this socket.
    return fmt::format("HTTP/1.1 {} {}\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: {}\r\n"
                       "Connection: close\r\n\r\n{}",
                       status, reason, page.size(), page);
}

VexoLoopbackCallbackHit blockingAcceptLoop(int listenFD, const std::string& expectedState, double timeoutSeconds,
                                           VexoLoopbackCancelSignal& cancelSignal)
{
    using Clock = std::chrono::steady_clock;
    // At least a second; a year at most keeps the arithmetic in range.
    const double seconds = timeoutSeconds >= 1.0 ? std::min(timeoutSeconds, 3.2e7) : 1.0;
    // Example: 0.5 becomes 1 second and 120 stays 120; a NaN fails the >= test and also becomes 1.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // The language is read once, so every page in this sign-in uses the same one.
    const VexoLanguage language = VexoLanguages::current();
    if (cancelSignal.isCancelled()) {
        throw VexoCreditsError::signInCancelled();
    }
    // Sends the mismatch page to that client and returns the error for the caller to throw, which
    // ends the whole wait.
    const auto stateMismatch = [&](int client) {
        writeRawResponse(client, stateMismatchPage(language));
        return failure("OAuth state mismatch during loopback sign-in.", "Geri çağrı güvenlik doğrulaması başarısız oldu.");
    };
    // Answers one request read whole (or as far as it came); a hit when it is the callback.
    const auto serve = [&](PendingConnection& connection) -> std::optional<VexoLoopbackCallbackHit> {
        const int client = connection.client.get();
        const auto target = requestTarget(connection.collected);
        // Without a readable target nothing is sent; the caller erases the connection, which
        // closes it.
        if (!target) {
            return std::nullopt;
        }
        const auto parsed = parseTarget(*target);
        if (!parsed) {
            writeRawResponse(client, invalidRequestPage(language));
            return std::nullopt;
        }
        // Requests a browser makes on its own get an empty reply and do not end the sign-in.
        if (parsed->path == "/favicon.ico" || parsed->path == "/robots.txt") {
            writeRawResponse(client, noContentResponse);
            return std::nullopt;
        }
        const auto parameter = [&](const char* name) -> std::optional<std::string> {
            const auto it = parsed->parameters.find(name);
            return it == parsed->parameters.end() ? std::nullopt : std::optional(it->second);
        };
        // Only the browser that this sign-in sent away may end it: anything without the state it carried
        // is refused, error reports included.
        const std::string state = vexo::utf8::trimmed(parameter("state").value_or(""));
        const bool stateMatches = !state.empty() && state == expectedState;
        // An error report with the right state ends the sign-in, showing the provider's
        // description or, failing that, the bare error value.
        if (const auto error = parameter("error"); error && !error->empty()) {
            if (!stateMatches) {
                throw stateMismatch(client);
            }
            const std::string message = parameter("error_description").value_or(*error);
            writeRawResponse(client, declinedPage(message, language));
            throw VexoCreditsError::signInFailed(message);
        }
        const std::string code = vexo::utf8::trimmed(parameter("code").value_or(""));
        // A request with no code neither ends nor fails the sign-in: the page is shown and waiting
        // goes on. Because this check comes before the state check, a stray request with neither
        // code nor state gets this page, not a mismatch.
        if (code.empty()) {
            writeRawResponse(client, missingCodePage(language));
            return std::nullopt;
        }
        if (!stateMatches) {
            throw stateMismatch(client);
        }
        // The socket leaves its Descriptor, so erasing the entry will not close it; the caller
        // answers the browser after the code exchange and then owns closing it.
        return VexoLoopbackCallbackHit{code, connection.client.release()};
    };

    // Connections are read side by side, so ones that send nothing cannot keep the browser's waiting.
    std::vector<PendingConnection> pending;
    char buffer[kMaxRequestBytes];
    while (true) {
        const auto now = Clock::now();
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (remaining.count() <= 0) {
            throw VexoCreditsError::signInTimedOut();
        }
        // The wait ends at the earliest of the overall deadline and every pending connection's
        // idle and full limits, so each connection is served or dropped on time.
        auto nextWake = deadline;
        for (const auto& connection : pending) {
            nextWake = std::min({nextWake, connection.idleDeadline, connection.deadline});
        }
        const int wakeFD = cancelSignal.readFD();
        std::vector<pollfd> watched{{listenFD, POLLIN, 0}, {wakeFD, POLLIN, 0}};
        for (const auto& connection : pending) {
            watched.push_back({connection.client.get(), POLLIN, 0});
        }
        const auto untilWake = std::chrono::duration_cast<std::chrono::milliseconds>(nextWake - now).count();
        // Example: a connection due in 30 ms still waits 100 ms, and a far deadline is rechecked
        // at least every 60 seconds.
        const int waitMs = static_cast<int>(std::clamp<std::int64_t>(untilWake, 100, 60'000));
        // Without a wake pipe its slot is skipped: poll ignores negative descriptors.
        const int ready = ::poll(watched.data(), watched.size(), waitMs);
        if (ready < 0 && errno != EINTR) {
            throw VexoCreditsError::signInFailed(fmt::format("Loopback poll error ({}).", errno));
        }
        // watched[0] is the listener and watched[1] the wake pipe; connections follow from index 2
        // in the order of pending.
        const bool woken = ready > 0 && wakeFD >= 0 && (watched[1].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
        if (cancelSignal.isCancelled() || woken) {
            throw VexoCreditsError::signInCancelled();
        }
        if (ready > 0) {
            // Read what came, oldest connection first; answer each as soon as its request line is there.
            for (std::size_t index = 0; index < pending.size(); ++index) {
                auto& connection = pending[index];
                // The offset of 2 holds because pending does not change between building watched
                // and this loop, and the accept below adds only after it.
                if ((watched[index + 2].revents & (POLLIN | POLLERR | POLLHUP)) == 0) {
                    continue;
                }
                const ssize_t got = ::recv(connection.client.get(), buffer,
                                           kMaxRequestBytes - connection.collected.size(), MSG_DONTWAIT);
                // An interrupted read or one that would block leaves the connection waiting for
                // the next poll.
                if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
                    continue;
                }
                if (got > 0) {
                    connection.collected.append(buffer, static_cast<std::size_t>(got));
                    // Once a byte arrives, the earlier idle limit no longer applies.
                    connection.idleDeadline = connection.deadline;
                }
                // A peer that closed or failed is served with whatever it sent.
                if (got <= 0 || requestLineComplete(connection.collected)) {
                    connection.deadline = Clock::time_point::min(); // done: served below
                }
            }
            if ((watched[0].revents & POLLIN) != 0) {
                const int accepted = ::accept4(listenFD, nullptr, nullptr, SOCK_CLOEXEC);
                if (accepted < 0) {
                    // A peer that gave up between poll and accept is no reason to fail the sign-in.
                    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED) {
                        throw VexoCreditsError::signInFailed(fmt::format("Loopback accept error ({}).", errno));
                    }
                } else {
                    setConnectionOptions(accepted);
                    // At 16 pending connections the oldest is erased and its socket closed, so a
                    // flood of silent connections cannot shut out the browser's own.
                    if (pending.size() >= kMaxPendingConnections) {
                        pending.erase(pending.begin());
                    }
                    const auto acceptedAt = Clock::now();
                    // Example: a connection accepted at time t must start sending by t+2s and is
                    // served by t+5s at the latest.
                    pending.push_back({Descriptor(accepted), {}, acceptedAt + kIdleConnectionLimit,
                                       acceptedAt + kConnectionTimeLimit});
                }
            }
        }
        // Serve what is complete or out of time (a request cut short is read as far as it came); drop
        // connections that sent nothing in time.
        const auto checked = Clock::now();
        for (auto it = pending.begin(); it != pending.end();) {
            // A finished connection is served once and then erased, which closes it after its page
            // went out; an idle one is closed without a reply.
            const bool finished = it->deadline <= checked;
            const bool idle = it->collected.empty() && it->idleDeadline <= checked;
            if (!finished && !idle) {
                ++it;
                continue;
            }
            if (finished) {
                // A hit returns at once, and the other pending sockets close as the vector is
                // destroyed. A throw from serve also ends the wait here.
                if (auto hit = serve(*it)) {
                    return *hit;
                }
            }
            it = pending.erase(it);
        }
        // Checked again so that a cancel that came during serving is not held back until the next
        // poll.
        if (cancelSignal.isCancelled()) {
            throw VexoCreditsError::signInCancelled();
        }
    }
}

} // namespace VexoLoopbackHTTP

namespace VexoLoopbackPages {

std::string connected(VexoLanguage language)
{
    // A 200 response in the given language, set apart from the failure pages by its green accent.
    return VexoLoopbackHTTP::pageResponse(
        200, "OK", vexoText("✓ Vexora Account Connected", "✓ Vexora Hesabı Bağlandı", language),
        vexoText("Your shared credits are ready across all Vexora apps. You can close this browser tab.",
                 "Ortak kredileriniz tüm Vexora uygulamalarında kullanıma hazır. Bu tarayıcı sekmesini kapatabilirsiniz.",
                 language),
        "#3ee6a8");
}

std::string exchangeFailed(VexoLanguage language)
{
    // A 400 response that sends the user back to the app to connect again.
    return VexoLoopbackHTTP::pageResponse(
        400, "Bad Request",
        vexoText("Connection code expired or invalid", "Bağlantı kodu geçersiz veya süresi doldu", language),
        vexoText("Please return to your Vexora app and click Connect again.",
                 "Lütfen Vexora uygulamanıza dönüp yeniden Bağlan düğmesine tıklayın.", language),
        kRed);
}

} // namespace VexoLoopbackPages
