#include "VexoKit/Cloud/VexoGantrelBridge.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <unicode/locid.h>

#include "VexoKit/Platform/LoopbackListeners.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/Utf8.h"

namespace json = vexo::json;

namespace {

constexpr std::size_t kMaxTokenFileBytes = 4096;
// The nesting depth allowed when parsing a reply as a JSON object.
constexpr int kMaxReplyNesting = 64;
constexpr char kAIClient[] = "vexodelmar";


// Only a regular file, and only its first 4 KiB: a FIFO or a device put in its place cannot block or
// flood the reader.
std::optional<std::string> readSmallRegularFile(const std::string& path)
{
    // The path is checked again with fstat after opening, since the file may be swapped between
    // stat and open. O_NONBLOCK keeps a FIFO that appears in that gap from blocking the open.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        char buffer[kMaxTokenFileBytes];
        // Each read asks only for the bytes still allowed, so the total never exceeds 4096.
        while (text.size() < kMaxTokenFileBytes) {
            const ssize_t got = ::read(fd, buffer, kMaxTokenFileBytes - text.size());
            // A read interrupted by a signal is retried; any other error or end of file stops with
            // what was read so far.
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            text.append(buffer, static_cast<std::size_t>(got));
        }
    } else {
        ::close(fd);
        return std::nullopt;
    }
    ::close(fd);
    return text;
}

std::optional<json::Value> jsonObject(const std::string& body) { return json::tryParseObject(body, kMaxReplyNesting); }

std::optional<std::string> nonEmptyText(const json::Value& object, const char* key)
{
    return json::lenientNonEmptyString(object, key);
}

// Zero, negative and NaN values give 1 ms, and large values are capped at 1e9 seconds before
// converting: 2.5 gives 2500 ms.
std::chrono::milliseconds millisecondsOf(double seconds)
{
    if (!(seconds > 0)) {
        return std::chrono::milliseconds(1);
    }
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::min(seconds, 1e9) * 1000.0));
}

} // namespace

VexoGantrelBridge::VexoGantrelBridge(int port, std::optional<std::string> baseDirectory, vexo::http::Client session)
    : port_(port),
      baseDirectory_(baseDirectory ? std::move(*baseDirectory) : vexo::paths::join(vexo::paths::homeDirectory(), ".vexogantrel")),
      session_(std::move(session))
{
}

// stopping_ is set under the mutex so the worker's wait predicate cannot miss it. The worker first
// sends every queued release, so destruction can wait on those HTTP calls.
VexoGantrelBridge::~VexoGantrelBridge()
{
    {
        std::lock_guard lock(releaseMutex_);
        stopping_ = true;
    }
    releaseReady_.notify_all();
    if (releaseWorker_.joinable()) {
        releaseWorker_.join();
    }
}

VexoGantrelBridge& VexoGantrelBridge::shared()
{
    // A function-local static, constructed once on first use, in a thread-safe way.
    static VexoGantrelBridge bridge(defaultPort, std::nullopt, vexo::http::Client());
    return bridge;
}

std::string VexoGantrelBridge::tokenFile() const { return vexo::paths::join(baseDirectory_, "token"); }

// Content that is unreadable, not a regular file, invalid UTF-8 or 15 characters or fewer after
// trimming counts as no token.
std::optional<std::string> VexoGantrelBridge::readToken() const
{
    const auto text = readSmallRegularFile(tokenFile());
    if (!text || !vexo::utf8::isValid(*text)) {
        return std::nullopt;
    }
    std::string token = vexo::utf8::trimmed(*text);
    if (vexo::utf8::characterCount(token) <= 15) {
        return std::nullopt;
    }
    return token;
}

VexoGantrelHealth VexoGantrelBridge::checkHealth() const
{
    vexo::http::Request request;
    request.url = fmt::format("http://127.0.0.1:{}/api/health", port_);
    // Both limits are 1.5 s, so a hung listener cannot stall the check.
    request.idleTimeout = std::chrono::milliseconds(1500);
    request.totalTimeout = std::chrono::milliseconds(1500);
    vexo::http::Response response;
    try {
        response = session_.perform(request);
    } catch (const std::exception&) {
        return {};
    }
    if (response.statusCode != 200) {
        return {};
    }
    const auto reply = jsonObject(response.body);
    if (!reply) {
        return {};
    }
    const auto ok = reply->find("ok");
    // A transport error, any status but 200, a body that is not an object, or an "ok" that is not
    // true all give the default-constructed health. "version" is optional.
    if (ok == reply->end() || !ok->is_boolean() || !ok->get<bool>()) {
        return {};
    }
    VexoGantrelHealth health{true, std::nullopt};
    if (const auto version = reply->find("version"); version != reply->end() && version->is_string()) {
        health.version = version->get<std::string>();
    }
    return health;
}

json::Value VexoGantrelBridge::call(std::string path, const std::string& method,
                                    const std::optional<json::Value>& body, double timeoutSeconds) const
{
    // Anyone on this machine can take the port while the browser is not running; the token goes only to
    // a listener of our own user.
    for (const uid_t owner : vexo::loopback::listenerOwners(static_cast<std::uint16_t>(port_))) {
        // Every current listener on the port must belong to this user. An empty list passes this
        // check.
        if (owner != ::geteuid()) {
            throw VexoGantrelBridgeError(403, "VexoGantrel API listener belongs to another user.");
        }
    }
    const auto token = readToken();
    if (!token) {
        throw VexoGantrelBridgeError(401, "VexoGantrel API token not found (~/.vexogantrel/token).");
    }
    // A missing leading slash is added: "api/x" becomes "/api/x".
    if (path.empty() || path.front() != '/') {
        path.insert(path.begin(), '/');
    }
    const std::string url = fmt::format("http://127.0.0.1:{}{}", port_, path);
    const auto parts = vexo::http::parseUrl(url);
    // Parsing the joined text again ensures the path cannot change the host or port that the token
    // is sent to.
    if (!parts || parts->host != "127.0.0.1" || parts->port != std::to_string(port_)
        || !vexo::http::isSecretSafeAddress(url)) {
        throw VexoGantrelBridgeError(400, "Invalid VexoGantrel endpoint path.");
    }
    vexo::http::Request request;
    request.method = method;
    request.url = url;
    request.idleTimeout = millisecondsOf(timeoutSeconds);
    request.headers = {{"Authorization", "Bearer " + *token}, {"Content-Type", "application/json"}};
    // The port may change hands between the look above and the connection: the token goes only once the
    // connected socket's other end is known to be ours.
    bool foreignPeer = false;
    // The callback captures foreignPeer by reference, which is safe only because perform runs
    // within this call. An owner that cannot be found counts as foreign.
    request.approvePeer = [&foreignPeer](const vexo::http::ConnectionEnds& ends) {
        const auto owner
            = vexo::loopback::connectionPeerOwner(ends.localAddress, ends.localPort, ends.peerAddress, ends.peerPort);
        foreignPeer = !owner || *owner != ::geteuid();
        return !foreignPeer;
    };
    // A body is sent only for methods other than GET. Serialization errors are rethrown as
    // json::TypeError.
    if (body && method != "GET") {
        try {
            request.body = body->dump();
        } catch (const json::Value::exception& error) {
            throw json::TypeError(error.what());
        }
    }
    vexo::http::Response response;
    try {
        response = session_.perform(request);
    } catch (const vexo::http::TransportError&) {
        // A transport failure after the peer was refused becomes a 403; any other transport error
        // passes through unchanged.
        if (foreignPeer) {
            throw VexoGantrelBridgeError(403, "VexoGantrel API listener belongs to another user.");
        }
        throw;
    }
    if (response.statusCode == 0) {
        throw VexoGantrelBridgeError(502, "No HTTP response from VexoGantrel.");
    }
    // A reply that is not a JSON object becomes an empty object, so a 2xx with a non-JSON body
    // returns {}.
    json::Value reply = jsonObject(response.body).value_or(json::Value::object());
    if (response.statusCode < 200 || response.statusCode > 299) {
        const auto error = reply.find("error");
        // The reply's "error" string is used when present, otherwise e.g. "HTTP 404".
        throw VexoGantrelBridgeError(response.statusCode, error != reply.end() && error->is_string()
                                                              ? error->get<std::string>()
                                                              : fmt::format("HTTP {}", response.statusCode));
    }
    return reply;
}

std::string VexoGantrelBridge::ephemeralWebLookup(const std::string& url, const std::string& agentId)
{
    const json::Value open = call("/api/agent/open", "POST",
                                  json::Value{{"agentId", agentId},
                                              {"url", url},
                                              {"ephemeral", true},
                                              {"snapshot", true},
                                              {"tokenMode", "max"},
                                              {"focus", false},
                                              {"aiClient", kAIClient}},
                                  30);
    // However the lookup ends from here on, the agent and its profile are let go.
    struct ReleaseOnExit {
        VexoGantrelBridge& bridge;
        const std::string& agentId;
        // The guard exists only after open succeeds, so a failed open queues no release.
        // startRelease only queues the release; it does not wait for it.
        ~ReleaseOnExit() { bridge.startRelease(agentId); }
    } release{*this, agentId};

    // The snapshot returned by open is used first; a second request is made only when it has no
    // compactText.
    if (const auto snapshot = open.find("snapshot"); snapshot != open.end() && snapshot->is_object()) {
        if (auto text = nonEmptyText(*snapshot, "compactText")) {
            return *text;
        }
    }
    const json::Value snapshot
        = call("/api/agent/snapshot", "POST", json::Value{{"agentId", agentId}, {"format", "compact"}}, 30);
    if (auto text = nonEmptyText(snapshot, "compactText")) {
        return *text;
    }
    if (auto text = nonEmptyText(snapshot, "text")) {
        return *text;
    }
    // If neither snapshot has text, a short confirmation is returned instead.
    return "Loaded " + url + " via VexoGantrel.";
}

bool VexoGantrelBridge::openExternalLink(const std::string& url, const std::string& agentId, bool bringToFront) const
{
    // A quick health check first avoids the longer open timeout when nothing is running.
    if (!checkHealth().running) {
        return false;
    }
    try {
        call("/api/agent/open", "POST",
             json::Value{{"agentId", agentId}, {"url", url}, {"focus", bringToFront}, {"aiClient", kAIClient}}, 8);
    } catch (const std::exception&) {
        return false;
    }
    try {
        // This release runs synchronously and keeps the profile, unlike the queued releases.
        call("/api/agent/release", "POST", json::Value{{"agentId", agentId}}, 4);
    } catch (const std::exception&) {
        // The link is open; a release that fails changes nothing for the user.
    }
    return true;
}

void VexoGantrelBridge::startRelease(const std::string& agentId)
{
    std::lock_guard lock(releaseMutex_);
    pendingReleases_.push_back(agentId);
    // The worker starts with the first release and lives until the destructor joins it.
    if (!releaseWorker_.joinable()) {
        releaseWorker_ = std::thread([this] { runReleases(); });
    }
    releaseReady_.notify_one();
}

void VexoGantrelBridge::runReleases()
{
    std::unique_lock lock(releaseMutex_);
    while (true) {
        // Waking with an empty queue happens only when stopping_ is set, so the worker returns
        // only after the queue is drained.
        releaseReady_.wait(lock, [this] { return stopping_ || !pendingReleases_.empty(); });
        if (pendingReleases_.empty()) {
            return; // stopping, and nothing left to send
        }
        const std::string agentId = std::move(pendingReleases_.front());
        pendingReleases_.pop_front();
        // The lock is released during the network call so startRelease can keep queueing; each
        // queued release also deletes the agent's profile.
        lock.unlock();
        try {
            call("/api/agent/release", "POST", json::Value{{"agentId", agentId}, {"deleteProfile", true}}, 30);
        } catch (const std::exception&) {
            // The outcome of a release is not reported.
        }
        lock.lock();
    }
}
