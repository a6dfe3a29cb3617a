/*
 * Sends one HTTP or HTTPS request through libcurl's easy interface and either collects the whole
 * response or streams it to a receiver. Client::perform and Client::stream both fill a Transfer
 * and hand it to runTransfer, which checks the request, configures a curl handle, and registers
 * onHeader, onBody, onProgress and, when asked, onConnected with that Transfer as their shared
 * context. The callbacks record headers, append or forward body bytes, poll cancellation and vet
 * the peer, setting flags that runTransfer reads after curl_easy_perform to choose which
 * TransportError to throw. The URL helpers parse with curl's URL API and decide origin equality
 * and loopback hosts.
 */
#include "VexoKit/Cloud/HttpClient.h"

#include <arpa/inet.h>
#include <cstring>
#include <mutex>

#include <curl/curl.h>
#include <fmt/format.h>

namespace vexo::http {

namespace {

// curl_global_init must run once before other curl use; call_once lets the first caller on any
// thread do it while the others wait.
void ensureGlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// These deleters let unique_ptr free curl's handles and lists on every exit path, including the
// throws from setOption.
struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    // strchr finds the string's own terminator when c is '\0', so the extra test keeps NUL from
    // counting as a token character.
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

// An empty string is no token, so an empty method or header name is refused.
bool isToken(std::string_view text)
{
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (!isTokenChar(c)) {
            return false;
        }
    }
    return true;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// Example: "  x y\r\n" gives "x y"; input made only of spaces, tabs, CR and LF gives an empty
// view.
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Per-request state shared by runTransfer and curl's callbacks through the context pointer curl
// passes back; it lives on the caller's stack for the whole of curl_easy_perform.
struct Transfer {
    CURL* handle = nullptr;
    Response response;
    // Limit on the collected body; onBody checks it only when no receiver is set.
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    const Cancellation* cancellation = nullptr;
    // Set for a streamed exchange.
    const StreamReceiver* receiver = nullptr;
    // Makes the receiver see status and headers once, whether the first body chunk or the end of
    // the transfer comes first.
    bool headDelivered = false;
    // When set, runTransfer returns quietly instead of reporting curl's write error.
    bool stoppedByReceiver = false;
    const std::function<bool(const ConnectionEnds&)>* approvePeer = nullptr;
    // Lets runTransfer report a refused peer as peerRejected, although curl reports it only as an
    // aborted callback.
    bool peerRejected = false;
};

// Runs as curl's prerequest callback, once a connection exists and before the request is sent; a
// missing address counts as a refusal, and aborting ends the transfer with
// CURLE_ABORTED_BY_CALLBACK.
int onConnected(void* data, char* peerAddress, char* localAddress, int peerPort, int localPort)
{
    auto& transfer = *static_cast<Transfer*>(data);
    if (peerAddress == nullptr || localAddress == nullptr
        || !(*transfer.approvePeer)(ConnectionEnds{localAddress, static_cast<unsigned short>(localPort), peerAddress,
                                                   static_cast<unsigned short>(peerPort)})) {
        transfer.peerRejected = true;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

// Hands the head to the receiver once; false when it wants no more.
bool deliverHead(Transfer& transfer)
{
    if (transfer.headDelivered) {
        return true;
    }
    transfer.headDelivered = true;
    // The status is read from curl here because onHeader keeps only name-value pairs, not the
    // status line.
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &transfer.response.statusCode);
    if (transfer.receiver->onResponse
        && !transfer.receiver->onResponse(transfer.response.statusCode, transfer.response.headers)) {
        transfer.stoppedByReceiver = true;
        return false;
    }
    return true;
}

// Returning fewer bytes than offered, here 0, makes curl stop with a write error. Streaming never
// fills response.body, so maxBytes does not apply to it.
size_t onBody(char* data, size_t size, size_t count, void* context)
{
    auto* transfer = static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    if (transfer->receiver != nullptr) {
        if (!deliverHead(*transfer)) {
            return 0;
        }
        if (transfer->receiver->onData && !transfer->receiver->onData(std::string_view(data, bytes))) {
            transfer->stoppedByReceiver = true;
            return 0;
        }
        return bytes;
    }
    // Example: with maxBytes 1000 and 900 bytes held, a 200-byte chunk makes 1100, over the limit,
    // so none of it is kept and tooLarge is set.
    if (transfer->response.body.size() + bytes > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->response.body.append(data, bytes);
    return bytes;
}

size_t onHeader(char* data, size_t size, size_t count, void* context)
{
    auto* transfer = static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    const std::string_view line(data, bytes);
    if (line.substr(0, 5) == "HTTP/") {
        // Interim (100 Continue) and redirect responses come first; only the last one's headers count.
        transfer->response.headers.clear();
        return bytes;
    }
    // Lines without a colon, such as the blank line ending the head, are skipped, as is one
    // starting with a colon; repeated names are all kept in order.
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0) {
        transfer->response.headers.push_back(
            {std::string(trimmed(line.substr(0, colon))), std::string(trimmed(line.substr(colon + 1)))});
    }
    return bytes;
}

// curl calls this repeatedly during the transfer; a nonzero return aborts it, which kindOf maps to
// cancelled.
int onProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* transfer = static_cast<Transfer*>(context);
    return transfer->cancellation != nullptr && transfer->cancellation->isCancelled() ? 1 : 0;
}

// Codes not listed, such as a write error, become other.
TransportError::Kind kindOf(CURLcode code)
{
    using Kind = TransportError::Kind;
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK: return Kind::cancelled;
    case CURLE_OPERATION_TIMEDOUT: return Kind::timedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return Kind::cannotResolveHost;
    case CURLE_COULDNT_CONNECT: return Kind::cannotConnect;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return Kind::invalidRequest;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return Kind::tlsFailure;
    default: return Kind::other;
    }
}

// curl takes the header's text as one line: "Name: value", or "Name;" for an empty value.
std::optional<std::string> headerLine(const Header& header)
{
    // The name must still be a token after sanitizing, or the header is dropped. Example: {"X-A",
    // " "} gives "X-A;", and {"Bad Name", "v"} gives nothing.
    const std::string name = sanitizedHeaderValue(header.name);
    if (!isToken(name)) {
        return std::nullopt;
    }
    const std::string value(trimmed(sanitizedHeaderValue(header.value)));
    return value.empty() ? name + ";" : name + ": " + value;
}

// Any option curl refuses becomes an invalidRequest error, so a request never runs with a setting
// silently missing.
template <class Value>
void setOption(CURL* handle, CURLoption option, Value value)
{
    if (const CURLcode code = curl_easy_setopt(handle, option, value); code != CURLE_OK) {
        throw TransportError(TransportError::Kind::invalidRequest, curl_easy_strerror(code));
    }
}

} // namespace

// Names compare without case; when a name repeats, the first value wins.
std::optional<std::string> Response::header(std::string_view name) const
{
    for (const auto& header : headers) {
        if (equalsIgnoringCase(header.name, name)) {
            return header.value;
        }
    }
    return std::nullopt;
}

// Dropping CR, LF and NUL keeps a value from ending its header line early or starting another.
std::string sanitizedHeaderValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c != '\r' && c != '\n' && c != '\0') {
            out += c;
        }
    }
    return out;
}

std::optional<UrlParts> parseUrl(std::string_view url)
{
    // curl reads the URL as a C string, which would stop at an embedded NUL and parse only the
    // text before it, so such input is refused.
    if (url.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    ensureGlobalInit();
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    // CURLU_NON_SUPPORT_SCHEME lets schemes curl cannot fetch still parse, so callers can inspect
    // and reject them themselves.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(), CURLU_NON_SUPPORT_SCHEME)
            != CURLUE_OK) {
        return std::nullopt;
    }
    const auto part = [&](CURLUPart which) -> std::optional<std::string> {
        char* text = nullptr;
        if (curl_url_get(handle.get(), which, &text, 0) != CURLUE_OK || text == nullptr) {
            return std::nullopt;
        }
        std::string result(text);
        curl_free(text);
        return result;
    };
    UrlParts parts;
    auto scheme = part(CURLUPART_SCHEME);
    if (!scheme) {
        return std::nullopt;
    }
    // The scheme is lowercased so comparisons with "http" and "https" need no case folding; host,
    // port, path and query become empty when absent.
    for (char& c : *scheme) {
        c = asciiLower(c);
    }
    parts.scheme = std::move(*scheme);
    parts.host = part(CURLUPART_HOST).value_or("");
    parts.port = part(CURLUPART_PORT).value_or("");
    parts.path = part(CURLUPART_PATH).value_or("");
    parts.query = part(CURLUPART_QUERY).value_or("");
    return parts;
}

bool sameOrigin(std::string_view a, std::string_view b)
{
    const auto first = parseUrl(a);
    const auto second = parseUrl(b);
    if (!first || !second || first->host.empty()) {
        return false;
    }
    const auto lowerHost = [](const std::string& host) {
        std::string lower;
        for (const char c : host) {
            lower += asciiLower(c);
        }
        return lower;
    };
    const auto port = [](const UrlParts& url) -> std::string {
        if (!url.port.empty()) {
            return url.port;
        }
        return url.scheme == "https" ? "443" : url.scheme == "http" ? "80" : "";
    };
    return first->scheme == second->scheme && lowerHost(first->host) == lowerHost(second->host)
        && port(*first) == port(*second);
}

bool isLoopbackHost(std::string_view host)
{
    std::string lower;
    for (const char c : host) {
        lower += asciiLower(c);
    }
    if (lower == "localhost" || lower == "localhost.") {
        return true;
    }
    if (lower.size() > 2 && lower.front() == '[' && lower.back() == ']') {
        in6_addr address{};
        return inet_pton(AF_INET6, lower.substr(1, lower.size() - 2).c_str(), &address) == 1
            && std::memcmp(&address, &in6addr_loopback, sizeof address) == 0;
    }
    in_addr address{};
    return inet_pton(AF_INET, lower.c_str(), &address) == 1
        && (ntohl(address.s_addr) >> 24) == 127;
}

bool isOpenableWebAddress(std::string_view url)
{
    const auto parts = parseUrl(url);
    if (!parts || parts->host.empty()) {
        return false;
    }
    return parts->scheme == "https" || (parts->scheme == "http" && isLoopbackHost(parts->host));
}

bool isSecretSafeAddress(std::string_view url)
{
    const auto parts = parseUrl(url);
    if (!parts || parts->host.empty()) {
        return false;
    }
    return parts->scheme == "https" || (parts->scheme == "http" && isLoopbackHost(parts->host));
}

namespace {

void runTransfer(const ClientOptions& options, const Request& request, Transfer& transfer,
                 const std::shared_ptr<Cancellation>& cancellation)
{
    // The method goes into the request line as written, so anything but a token is rejected before
    // curl sees it.
    if (!isToken(request.method)) {
        throw std::invalid_argument("Not an HTTP method: " + request.method);
    }
    const auto url = parseUrl(request.url);
    if (!url || (url->scheme != "http" && url->scheme != "https")) {
        throw TransportError(TransportError::Kind::invalidRequest, "Not an http or https address: " + request.url);
    }
    ensureGlobalInit();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        throw TransportError(TransportError::Kind::other, "Could not start a transfer.");
    }
    CURL* handle = easy.get();

    transfer.handle = handle;
    transfer.maxBytes = options.maxResponseBytes;
    transfer.cancellation = cancellation.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};

    setOption(handle, CURLOPT_URL, request.url.c_str());
    setOption(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // A transfer that starts on https may be redirected only to https; one on http may also move
    // to https.
    setOption(handle, CURLOPT_REDIR_PROTOCOLS_STR, url->scheme == "https" ? "https" : "http,https");
    setOption(handle, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
    setOption(handle, CURLOPT_MAXREDIRS, options.maxRedirects);
    // Keeps curl from using signals for its timeouts, which matters when transfers run on several
    // threads.
    setOption(handle, CURLOPT_NOSIGNAL, 1L);
    setOption(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options.caBundlePath) {
        setOption(handle, CURLOPT_CAINFO, options.caBundlePath->c_str());
    }
    if (isLoopbackHost(url->host)) {
        // Traffic to this machine never goes through a proxy.
        setOption(handle, CURLOPT_NOPROXY, "*");
    }
    // An empty string asks curl to offer every encoding it supports and decode the body before
    // onBody sees it.
    setOption(handle, CURLOPT_ACCEPT_ENCODING, "");
    setOption(handle, CURLOPT_ERRORBUFFER, errorBuffer);

    // Example: connectTimeout 10 s and idleTimeout 3 s give 3000 ms; 0 is raised to 1 ms because
    // curl reads 0 as its default.
    const long connectMs = static_cast<long>(std::min(options.connectTimeout, request.idleTimeout).count());
    setOption(handle, CURLOPT_CONNECTTIMEOUT_MS, connectMs > 0 ? connectMs : 1L);
    // Idle milliseconds round up to whole seconds: 1500 gives 2, and 0 is raised to 1. Under 1
    // byte per second for that long ends the transfer as a timeout.
    const long idleSeconds = static_cast<long>((request.idleTimeout.count() + 999) / 1000);
    setOption(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    setOption(handle, CURLOPT_LOW_SPEED_TIME, idleSeconds > 0 ? idleSeconds : 1L);
    setOption(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeout.count()));

    setOption(handle, CURLOPT_WRITEFUNCTION, &onBody);
    setOption(handle, CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    setOption(handle, CURLOPT_HEADERFUNCTION, &onHeader);
    setOption(handle, CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
    setOption(handle, CURLOPT_XFERINFOFUNCTION, &onProgress);
    setOption(handle, CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
    // Progress callbacks run only with NOPROGRESS off, which is what lets onProgress poll the
    // cancellation.
    setOption(handle, CURLOPT_NOPROGRESS, 0L);
    if (request.approvePeer) {
        transfer.approvePeer = &request.approvePeer;
        setOption(handle, CURLOPT_PREREQFUNCTION, &onConnected);
        setOption(handle, CURLOPT_PREREQDATA, static_cast<void*>(&transfer));
    }

    // Any other method sends the body when it has one or is POST, and is named explicitly unless
    // it is POST: PUT with a body gets POSTFIELDS plus CUSTOMREQUEST, DELETE without one gets only
    // the custom method.
    if (request.method == "GET" && request.body.empty()) {
        setOption(handle, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        setOption(handle, CURLOPT_NOBODY, 1L);
    } else {
        if (request.method == "POST" || !request.body.empty()) {
            setOption(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            // curl keeps only this pointer, so request.body must stay unchanged until
            // curl_easy_perform returns.
            setOption(handle, CURLOPT_POSTFIELDS, request.body.data());
        }
        if (request.method != "POST") {
            setOption(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
    }

    std::unique_ptr<curl_slist, ListDeleter> headerList;
    const auto appendHeader = [&](const std::string& line) {
        curl_slist* grown = curl_slist_append(headerList.get(), line.c_str());
        if (grown == nullptr) {
            throw TransportError(TransportError::Kind::other, "Out of memory for request headers.");
        }
        // For a non-empty list grown is the same head as before, so the old pointer is released
        // first; resetting without that would free the list just appended to.
        headerList.release();
        headerList.reset(grown);
    };
    bool hasExpect = false;
    bool hasContentType = false;
    // Names are checked after the same sanitizing headerLine applies; headers that fail the token
    // check are neither sent nor counted.
    for (const auto& header : request.headers) {
        if (auto line = headerLine(header)) {
            const std::string name = sanitizedHeaderValue(header.name);
            hasExpect = hasExpect || equalsIgnoringCase(name, "Expect");
            hasContentType = hasContentType || equalsIgnoringCase(name, "Content-Type");
            appendHeader(*line);
        }
    }
    if (!hasExpect) {
        // Waiting for "100 Continue" only delays a body the server reads anyway.
        appendHeader("Expect:");
    }
    if (!hasContentType) {
        // curl labels every POST as a form; a request sends only the type its caller names.
        appendHeader("Content-Type:");
    }
    setOption(handle, CURLOPT_HTTPHEADER, headerList.get());

    const CURLcode code = curl_easy_perform(handle);
    // A receiver that stopped the exchange is no error, so curl's write failure is ignored.
    if (transfer.stoppedByReceiver) {
        return;
    }
    if (code != CURLE_OK) {
        // Rejected peers and oversized bodies are checked before kindOf because curl reports them
        // only as an aborted callback and a write error.
        if (transfer.peerRejected) {
            throw TransportError(TransportError::Kind::peerRejected, "The server's connection was not approved.");
        }
        if (transfer.tooLarge) {
            throw TransportError(TransportError::Kind::responseTooLarge,
                                 fmt::format("The response is larger than {} bytes.", options.maxResponseBytes));
        }
        const auto kind = kindOf(code);
        if (kind == TransportError::Kind::cancelled) {
            throw TransportError(kind, "cancelled");
        }
        if (kind == TransportError::Kind::timedOut) {
            throw TransportError(kind, "The request timed out.");
        }
        // curl's error buffer usually says more than the generic text for the code, so it is
        // preferred when filled.
        std::string detail = errorBuffer[0] != '\0' ? std::string(errorBuffer) : curl_easy_strerror(code);
        if (kind == TransportError::Kind::cannotConnect) {
            // The wording callers and their advice look for, whatever curl's own words are.
            detail = "Could not connect to the server. " + detail;
        }
        throw TransportError(kind, detail);
    }
    if (transfer.receiver != nullptr) {
        // A response without a body never reached onBody, so the receiver gets its status and
        // headers here; if already delivered, this does nothing.
        deliverHead(transfer);
    } else {
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &transfer.response.statusCode);
    }
}

} // namespace

Response Client::perform(const Request& request, const std::shared_ptr<Cancellation>& cancellation) const
{
    Transfer transfer;
    runTransfer(options_, request, transfer, cancellation);
    return std::move(transfer.response);
}

// The receiver is borrowed for this call only; body bytes go to it instead of a collected
// response.
void Client::stream(const Request& request, const StreamReceiver& receiver,
                    const std::shared_ptr<Cancellation>& cancellation) const
{
    Transfer transfer;
    transfer.receiver = &receiver;
    runTransfer(options_, request, transfer, cancellation);
}

} // namespace vexo::http
