/*
 * Keeps the account's access token in small JSON files that map "account-token <gateway>" keys to
 * tokens, and makes the gateway's HTTP requests with that token. Each request goes through call,
 * which uses endpoint to refuse unsafe addresses, then send, which adds the headers and stop-token
 * cancellation; checkStatus then maps the status, and decodeReply or replyObject parse the body
 * under a nesting bound. File access is serialized in-process by filesMutex_ and across programs
 * by AccountFileLock, and persistPrivateMap replaces each file through a temporary. Browser
 * sign-in builds a PKCE connect address, waits on a loopback listener, redeems the code and
 * optionally refreshes the shared credits store.
 */
#include "VexoKit/Cloud/VexoCreditsAccountManager.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "VexoKit/Cloud/VexoCreditsAccountStore.h"
#include "VexoKit/Cloud/VexoFeedbackService.h"
#include "VexoKit/Cloud/VexoLoopbackSignIn.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/AtomicFile.h"
#include "VexoKit/Platform/DefaultsStore.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/PercentCodec.h"
#include "VexoKit/Platform/UrlOpener.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/Platform/Uuid.h"
#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoKit/Utilities/VexoAppVersion.h"
#include "VexoKit/Platform/FileSystem.h"

namespace json = vexo::json;

namespace {

// Size cap passed to the account file read; readPrivateMap treats a file the read refuses as
// unreadable.
constexpr std::size_t kMaxAccountFileBytes = 1024 * 1024;
// Nesting bound shared by gateway replies and the account file, checked before either is parsed.
constexpr int kMaxReplyNesting = 64;
constexpr char kAccountFileName[] = "account.json";

std::string stripSlashes(std::string_view text)
{
    const auto first = text.find_first_not_of('/');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of('/');
    return std::string(text.substr(first, last - first + 1));
}

// "account.json" gives ".", "/account.json" gives "/", and "/x/y/account.json" gives "/x/y".
std::string parentFolder(const std::string& file)
{
    const auto slash = file.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : file.substr(0, slash);
}

// A body that is not valid UTF-8 becomes empty, so the text carried by a server error is always
// valid UTF-8.
std::string bodyText(const std::string& body) { return vexo::utf8::isValid(body) ? body : std::string(); }

// The depth check runs before parsing, so an over-deep reply fails as json::TypeError, the same
// error as any other reply that does not decode.
json::Value decodeReply(const std::string& body)
{
    if (json::nestingDepthExceeds(body, kMaxReplyNesting)) {
        throw json::TypeError("The reply nests deeper than allowed.");
    }
    return json::parse(body);
}

// A reply as a JSON object, or nothing when it is not one.
std::optional<json::Value> replyObject(const std::string& body) { return json::tryParseObject(body, kMaxReplyNesting); }

std::optional<std::string> nonEmptyString(const json::Value& object, const char* key)
{
    return json::lenientNonEmptyString(object, key);
}

// Inclusive 2xx range: 200 and 299 succeed, 300 does not.
bool isSuccess(long status) { return status >= 200 && status <= 299; }

// Maps the status of a finished exchange; returns only for 2xx.
void checkStatus(const vexo::http::Response& response, bool authenticated)
{
    // Status 0 means the exchange produced no HTTP response at all.
    if (response.statusCode == 0) {
        throw VexoCreditsError::serverError(0, "No HTTP response");
    }
    // Only authenticated calls turn 401 into unauthorized; sign-in calls report a 401 as a server
    // error carrying the body.
    if (authenticated && response.statusCode == 401) {
        throw VexoCreditsError::unauthorized();
    }
    if (!isSuccess(response.statusCode)) {
        throw VexoCreditsError::serverError(response.statusCode, bodyText(response.body));
    }
}

// Holds an advisory lock on a file beside the account file for one read-modify-write, so two suite
// programs writing at once keep each other's entries. Without a lock file the write goes ahead unlocked.
class AccountFileLock {
public:
    // The lock file sits in the account folder, is opened without following a link, and is created
    // 0600; when open fails fd_ stays -1 and no lock is taken.
    explicit AccountFileLock(const std::string& folder)
    {
        fd_ = ::open((folder + "/.account.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0) {
            // Retries only when a signal interrupts the wait; any other flock failure leaves the
            // write unlocked.
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    // Destruction at the end of the caller's scope is what ends the locked read-modify-write.
    ~AccountFileLock()
    {
        if (fd_ >= 0) {
            ::close(fd_); // releases the lock
        }
    }
    AccountFileLock(const AccountFileLock&) = delete;
    AccountFileLock& operator=(const AccountFileLock&) = delete;

private:
    int fd_ = -1;
};

// True only when the whole buffer was written, which the helper reports as zero.
bool writeAll(int fd, std::string_view bytes) { return vexo::fs::writeAll(fd, bytes) == 0; }

// Guards the hook below; setSharedStoreRefresh writes it and startOneClickSignIn copies it.
std::mutex& sharedStoreRefreshMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Empty until a hook is installed; while empty, startOneClickSignIn falls back to
// postSharedStoreRefresh.
std::function<void(std::stop_token)>& sharedStoreRefresh()
{
    static std::function<void(std::stop_token)> refresh;
    return refresh;
}

// The shared credits store refreshes on the main executor, made there first when nobody made it yet. The
// sign-in does not wait: the main thread may be the one that runs it, or be stalled, and the browser's
// tab has its page already. A sign-in stopped before the job runs refreshes nothing.
void postSharedStoreRefresh(std::stop_token stop)
{
    // The stop token is moved into the job, so it outlives the sign-in call and is checked only
    // when the job actually runs.
    VexoMainExecutor::shared()->post([stop = std::move(stop)] {
        if (!stop.stop_requested()) {
            VexoCreditsAccountStore::shared()->refresh();
        }
    });
}

std::optional<std::string> portalPage(std::string_view portalBase, std::string_view path)
{
    const std::string address = stripSlashes(portalBase) + std::string(path);
    return vexo::http::parseUrl(address) ? std::optional(address) : std::nullopt;
}

// Query values keep the characters a query allows, except those that separate or re-read items.
std::string queryEncoded(std::string_view value) { return vexo::percent::encode(value, "!$'()*,;:@/?"); }

} // namespace

// An explicit account folder wins over the environment, and only with it is a legacy file used at
// all.
VexoCreditsAccountManager::VexoCreditsAccountManager(std::optional<std::string> accountDirectory,
                                                     std::optional<std::string> legacyVexoradinDirectory,
                                                     std::optional<std::string> gatewayURLOverride,
                                                     vexo::http::Client session)
    : gatewayURLOverride_(std::move(gatewayURLOverride)), session_(std::move(session))
{
    if (accountDirectory) {
        primaryAccountFile_ = vexo::paths::join(*accountDirectory, kAccountFileName);
        if (legacyVexoradinDirectory) {
            legacyVexoradinAccountFile_ = vexo::paths::join(*legacyVexoradinDirectory, kAccountFileName);
        }
        return;
    }
    // The legacy variable is consulted only when the main one is unset; a set but blank main
    // variable does not fall back to it.
    const char* chosen = std::getenv(accountDirectoryEnvironmentVariable);
    if (chosen == nullptr) {
        chosen = std::getenv(legacyAccountDirectoryEnvironmentVariable);
    }
    // A blank or whitespace-only folder is ignored and the data folder is used.
    if (chosen != nullptr && !vexo::utf8::trimmed(chosen).empty()) {
        primaryAccountFile_ = vexo::paths::join(chosen, kAccountFileName);
        return;
    }
    // No legacy sibling program exists on this platform: the suite's folder is the only one.
    primaryAccountFile_ = vexo::paths::join(vexo::paths::makerDataFolder(), kAccountFileName);
}

// Built on first use with default arguments, so the environment is read then and the chosen file
// is fixed for the process.
VexoCreditsAccountManager& VexoCreditsAccountManager::shared()
{
    static VexoCreditsAccountManager manager;
    return manager;
}

// The defaults store is read on every call, even when the override or the environment already
// decides.
std::string VexoCreditsAccountManager::resolvedGatewayURL(const std::optional<std::string>& override)
{
    std::optional<std::string> environment;
    if (const char* value = std::getenv(gatewayURLEnvironmentVariable)) {
        environment = value;
    }
    const auto fromDefaults = [] { return vexo::DefaultsStore::standard().string(gatewayURLDefaultsKey); };
    for (const auto& candidate : {override, environment, fromDefaults()}) {
        if (!candidate) {
            continue;
        }
        const std::string value = vexo::utf8::trimmed(*candidate);
        if (!value.empty()) {
            return stripSlashes(value);
        }
    }
    return std::string(defaultGatewayURL);
}

// Joins the application name and short version with "/" and ends with " Linux", both read from the
// main bundle.
std::string VexoCreditsAccountManager::currentAppHeader()
{
    const auto& bundle = vexo::Bundle::main();
    return VexoFeedbackService::resolvedCurrentAppName(bundle, "Vexora") + "/"
        + VexoAppVersion::current(bundle, "1.0.0", "100").shortVersion + " Linux";
}

std::optional<std::string> VexoCreditsAccountManager::topUpURL(std::string_view portalBase, VexoLanguage language)
{
    // Only Turkish gets the Turkish path; every other language gets the English one.
    return portalPage(portalBase, language == VexoLanguage::tr ? "/kredi" : "/en/credits");
}

std::optional<std::string> VexoCreditsAccountManager::budgetsURL(std::string_view portalBase, VexoLanguage language)
{
    return portalPage(portalBase, language == VexoLanguage::tr ? "/kullanim" : "/en/usage");
}

void VexoCreditsAccountManager::setSharedStoreRefresh(std::function<void(std::stop_token)> refresh)
{
    // Held while assigning, so a sign-in copying the hook at the same time never sees a
    // half-replaced function.
    std::lock_guard lock(sharedStoreRefreshMutex());
    sharedStoreRefresh() = std::move(refresh);
}

// MARK: token file

std::string VexoCreditsAccountManager::tokenKey() const
{
    // Keying by the resolved gateway lets tokens for different gateways share one file; changing
    // the gateway's setting changes which token is found.
    return "account-token " + resolvedGatewayURL(gatewayURLOverride_);
}

// A missing, oversized or over-deep file, a non-object document, or any non-string value rejects
// the whole file.
std::optional<VexoCreditsAccountManager::PrivateMap> VexoCreditsAccountManager::readPrivateMap(const std::string& file)
{
    const auto text = vexo::atomicfile::read(file, kMaxAccountFileBytes);
    if (!text || json::nestingDepthExceeds(*text, kMaxReplyNesting)) {
        return std::nullopt;
    }
    const auto document = json::tryParse(*text);
    if (!document || !document->is_object()) {
        return std::nullopt;
    }
    PrivateMap map;
    for (const auto& [key, value] : document->items()) {
        if (!value.is_string()) {
            return std::nullopt;
        }
        map.emplace(key, value.get<std::string>());
    }
    return map;
}

// Every failure returns silently; callers cannot tell whether the file was written.
void VexoCreditsAccountManager::persistPrivateMap(const PrivateMap& map, const std::string& file)
{
    const std::string folder = parentFolder(file);
    // New folders are made 0700, and the chmod below also narrows a folder that already existed.
    if (!vexo::paths::createDirectories(folder, 0700)) {
        return;
    }
    ::chmod(folder.c_str(), 0700);
    std::string encoded;
    try {
        // Serializing throws for text that is not UTF-8; the target file is then left as it was.
        encoded = json::prettyPrinted(json::Value(map));
    } catch (const std::exception&) {
        return; // text that is not UTF-8 cannot be written as JSON
    }
    // The token is never readable by others, not even for a moment: the file is born 0600 and
    // replaces the target (a link there is replaced, not followed).
    const std::string temporary = folder + "/.account." + vexo::uuid::make() + ".tmp";
    // The random name plus O_EXCL makes the open fail rather than reuse an existing file or link.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    ::fchmod(fd, 0600);
    // The data is flushed before the rename, so the target never points at an unflushed file.
    const bool written = writeAll(fd, encoded) && ::fsync(fd) == 0;
    // A failed close, write or rename removes the temporary, so no partial copy stays beside the
    // target.
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return;
    }
    // Flushing the folder makes the rename itself durable.
    if (const int folderFD = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folderFD >= 0) {
        ::fsync(folderFD);
        ::close(folderFD);
    }
}

// The primary file is read before the legacy one and the first non-blank trimmed value wins;
// unreadable files are skipped.
std::optional<std::string> VexoCreditsAccountManager::savedToken() const
{
    const std::string key = tokenKey();
    std::lock_guard lock(filesMutex_);
    for (const auto* file : {&primaryAccountFile_, legacyVexoradinAccountFile_ ? &*legacyVexoradinAccountFile_ : nullptr}) {
        if (file == nullptr) {
            continue;
        }
        const auto map = readPrivateMap(*file);
        if (!map) {
            continue;
        }
        if (const auto it = map->find(key); it != map->end()) {
            std::string token = vexo::utf8::trimmed(it->second);
            if (!token.empty()) {
                return token;
            }
        }
    }
    return std::nullopt;
}

// Writes to every configured file, so the primary and legacy files both carry the token.
void VexoCreditsAccountManager::saveToken(std::string_view token)
{
    const std::string trimmed = vexo::utf8::trimmed(token);
    if (trimmed.empty()) {
        return;
    }
    // A token kept for a gateway it could never be sent to would only wait for a client less careful.
    if (!vexo::http::isSecretSafeAddress(resolvedGatewayURL(gatewayURLOverride_))) {
        throw VexoCreditsError::invalidGatewayURL();
    }
    const std::string key = tokenKey();
    std::lock_guard lock(filesMutex_);
    for (const auto* file : {&primaryAccountFile_, legacyVexoradinAccountFile_ ? &*legacyVexoradinAccountFile_ : nullptr}) {
        // A file whose folder cannot be made is skipped and the loop moves on to the next one.
        if (file == nullptr || !vexo::paths::createDirectories(parentFolder(*file), 0700)) {
            continue;
        }
        // The cross-program lock covers this read, change and write and is released at the end of
        // each pass.
        AccountFileLock fileLock(parentFolder(*file));
        // An unreadable file starts from an empty map, so after this write only the new key
        // remains in it.
        PrivateMap map = readPrivateMap(*file).value_or(PrivateMap{});
        map[key] = trimmed;
        persistPrivateMap(map, *file);
    }
}

void VexoCreditsAccountManager::clearLocalToken()
{
    const std::string key = tokenKey();
    // The key is computed before taking the mutex, since resolving the gateway touches no account
    // file.
    std::lock_guard lock(filesMutex_);
    for (const auto* file : {&primaryAccountFile_, legacyVexoradinAccountFile_ ? &*legacyVexoradinAccountFile_ : nullptr}) {
        // This unlocked read only skips absent or unreadable files; the map is read again under
        // the lock because another program may have changed it meanwhile.
        if (file == nullptr || !readPrivateMap(*file)) {
            continue;
        }
        AccountFileLock fileLock(parentFolder(*file));
        auto map = readPrivateMap(*file);
        // The file is rewritten only when the key was actually present.
        if (map && map->erase(key) > 0) {
            persistPrivateMap(*map, *file);
        }
    }
}

// MARK: gateway requests

std::string VexoCreditsAccountManager::tokenForCall(const std::optional<std::string>& tokenOverride) const
{
    // An override is returned untouched, even empty, and the saved files are not read.
    if (tokenOverride) {
        return *tokenOverride;
    }
    if (auto token = savedToken()) {
        return *token;
    }
    throw VexoCreditsError::notSignedIn();
}

std::optional<std::string> VexoCreditsAccountManager::endpoint(std::string_view path) const
{
    // Both the base and the full address must pass the check; endpoint returns nothing when either
    // fails.
    const std::string base = resolvedGatewayURL(gatewayURLOverride_);
    std::string address = base + std::string(path);
    if (!vexo::http::isSecretSafeAddress(base) || !vexo::http::isSecretSafeAddress(address)) {
        return std::nullopt;
    }
    return address;
}

vexo::http::Response VexoCreditsAccountManager::send(const std::string& url, const Exchange& exchange,
                                                     std::stop_token stop) const
{
    // The timeout is an idle limit, not a bound on the whole exchange.
    vexo::http::Request request;
    request.method = exchange.method;
    request.url = url;
    request.idleTimeout = exchange.timeout;
    if (exchange.jsonBody) {
        request.body = *exchange.jsonBody;
        request.headers.push_back({"Content-Type", "application/json"});
    }
    // Only authenticated calls send the app header; sign-in calls send neither header.
    if (exchange.bearerToken) {
        request.headers.push_back({"Authorization", "Bearer " + *exchange.bearerToken});
        request.headers.push_back({"X-Vexorid-App", currentAppHeader()});
    }
    const auto cancellation = std::make_shared<vexo::http::Cancellation>();
    // The callback lives only during perform; if stop was already requested it runs immediately,
    // so the cancellation is set before the request starts.
    const std::stop_callback onStop(stop, [&cancellation] { cancellation->cancel(); });
    return session_.perform(request, cancellation);
}

vexo::http::Response VexoCreditsAccountManager::call(const Exchange& exchange, std::stop_token stop) const
{
    // Throwing here keeps a token from being sent to an address endpoint rejected.
    const auto url = endpoint(exchange.path);
    if (!url) {
        throw VexoCreditsError::invalidGatewayURL();
    }
    return send(*url, exchange, std::move(stop));
}

VexoDeviceSignInStart VexoCreditsAccountManager::startDeviceSignIn(const std::string& clientName, std::stop_token stop)
{
    // " Linux" is appended to the caller's name: "Notes" is sent as "Notes Linux".
    const json::Value body = {{"client", clientName + " Linux"}};
    const auto response = call({"POST", "/v1/device/code", json::compact(body), std::chrono::seconds(15), std::nullopt},
                               std::move(stop));
    // Unauthenticated, so a 401 surfaces as a server error.
    checkStatus(response, false);
    return VexoDeviceSignInStart::fromJson(decodeReply(response.body));
}

VexoDevicePollResult VexoCreditsAccountManager::pollDeviceSignIn(const std::string& deviceCode, std::stop_token stop)
{
    const json::Value body = {{"device_code", deviceCode}};
    const auto response = call({"POST", "/v1/device/token", json::compact(body), std::chrono::seconds(15), std::nullopt},
                               std::move(stop));
    // checkStatus is not used because error codes arrive in non-2xx bodies and must be read first.
    if (response.statusCode == 0) {
        throw VexoCreditsError::serverError(0, "No HTTP response");
    }
    // A body that is not an object becomes an empty one, so every lookup below misses and the
    // final throw runs.
    const json::Value reply = replyObject(response.body).value_or(json::Value::object());
    // A 2xx reply without access_token falls through to the error-code checks.
    if (isSuccess(response.statusCode)) {
        if (const auto token = nonEmptyString(reply, "access_token")) {
            saveToken(*token);
            return VexoDevicePollResult::approved(*token);
        }
    }
    // For example a 400 with {"error":"slow_down"} returns slowDown; an unlisted code, or none,
    // reaches the throw with the reply's status.
    if (const auto it = reply.find("error"); it != reply.end() && it->is_string()) {
        const auto& code = it->get_ref<const std::string&>();
        if (code == "authorization_pending") {
            return VexoDevicePollResult::pending();
        }
        if (code == "slow_down") {
            return VexoDevicePollResult::slowDown();
        }
        if (code == "access_denied") {
            return VexoDevicePollResult::denied();
        }
        if (code == "expired_token" || code == "invalid_grant") {
            return VexoDevicePollResult::expired();
        }
    }
    throw VexoCreditsError::serverError(response.statusCode, bodyText(response.body));
}

std::string VexoCreditsAccountManager::redeemConnectCode(const std::string& code, const std::string& codeVerifier,
                                                         std::stop_token stop)
{
    const json::Value body = {{"code", code}, {"code_verifier", codeVerifier}};
    const auto response = call(
        {"POST", "/v1/connect/token", json::compact(body), std::chrono::seconds(15), std::nullopt}, std::move(stop));
    checkStatus(response, false);
    // A 2xx reply that is not an object, or lacks a non-empty access_token, throws with that 2xx
    // status.
    if (const auto reply = replyObject(response.body)) {
        if (const auto token = nonEmptyString(*reply, "access_token")) {
            saveToken(*token);
            return *token;
        }
    }
    throw VexoCreditsError::serverError(response.statusCode, bodyText(response.body));
}

VexoCreditAccountProfile VexoCreditsAccountManager::fetchProfile(const std::optional<std::string>& tokenOverride,
                                                                 std::stop_token stop)
{
    const std::string token = tokenForCall(tokenOverride);
    const auto response = call({"GET", "/v1/me", std::nullopt, std::chrono::seconds(12), token}, std::move(stop));
    checkStatus(response, true);
    return VexoCreditAccountProfile::fromJson(decodeReply(response.body));
}

std::optional<VexoAppBudgetStatus> VexoCreditsAccountManager::saveAppBudget(
    const std::string& app, std::optional<double> dailyLimitCredits, std::optional<double> monthlyLimitCredits,
    std::optional<double> lowBalanceThresholdCredits, const std::optional<std::string>& tokenOverride,
    std::stop_token stop)
{
    const std::string token = tokenForCall(tokenOverride);
    const std::string name = vexo::utf8::trimmed(app);
    // The token is resolved first, so a missing sign-in is reported before a blank app name.
    if (name.empty()) {
        throw VexoCreditsError::serverError(400, "Missing app identifier.");
    }
    const auto amount = [](std::optional<double> value) {
        // 12.5 is sent as 12.5, while 0, -5 or an absent value are sent as JSON null.
        return value && *value > 0 ? json::Value(*value) : json::Value(nullptr);
    };
    json::Value body = {
        {"app", name},
        {"daily_limit_credits", amount(dailyLimitCredits)},
        {"monthly_limit_credits", amount(monthlyLimitCredits)},
    };
    // A threshold of zero or less is sent as null; an absent threshold leaves the member out
    // entirely.
    if (lowBalanceThresholdCredits) {
        body["low_balance_threshold_credits"] = amount(lowBalanceThresholdCredits);
    }
    const auto response
        = call({"PUT", "/v1/app-budgets", json::compact(body), std::chrono::seconds(15), token}, std::move(stop));
    checkStatus(response, true);
    const auto reply = replyObject(response.body);
    if (!reply) {
        return std::nullopt;
    }
    // The reply itself is tried first as a cap record; a type error moves on to the nested
    // members.
    try {
        return VexoAppBudgetStatus::fromJson(*reply);
    } catch (const json::TypeError&) {
    }
    // "budget" is checked before "app_budget"; the first member present decides, and one that
    // fails to decode gives nothing.
    for (const char* key : {"budget", "app_budget"}) {
        if (const auto it = reply->find(key); it != reply->end()) {
            try {
                return VexoAppBudgetStatus::fromJson(*it);
            } catch (const json::TypeError&) {
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

void VexoCreditsAccountManager::deleteAppBudget(const std::string& app, const std::optional<std::string>& tokenOverride,
                                                std::stop_token stop)
{
    const std::string token = tokenForCall(tokenOverride);
    const std::string name = vexo::utf8::trimmed(app);
    if (name.empty()) {
        throw VexoCreditsError::serverError(400, "Missing app identifier.");
    }
    // One path segment: everything a path allows except "/" (and "?" and "#", which a path never holds).
    const std::string segment = vexo::percent::encode(name, "!$&'()*+,;=:@");
    const auto response
        = call({"DELETE", "/v1/app-budgets/" + segment, std::nullopt, std::chrono::seconds(15), token}, std::move(stop));
    checkStatus(response, true);
}

VexoGatewayAIModelsResponse VexoCreditsAccountManager::fetchAvailableAIProviders(
    const std::optional<std::string>& tokenOverride, std::stop_token stop)
{
    const std::string token = tokenForCall(tokenOverride);
    const auto response = call({"GET", "/v1/ai/models", std::nullopt, std::chrono::seconds(12), token}, std::move(stop));
    checkStatus(response, true);
    return VexoGatewayAIModelsResponse::fromJson(decodeReply(response.body));
}

void VexoCreditsAccountManager::signOut(std::stop_token stop)
{
    // Without a saved token no request is made, and the local token is cleared regardless.
    if (const auto token = savedToken()) {
        // Uses endpoint and send directly rather than call, so an unsafe gateway skips the request
        // instead of throwing.
        if (const auto url = endpoint("/v1/logout")) {
            try {
                // The reply's status is ignored; only the attempt matters.
                send(*url, {"POST", "/v1/logout", std::nullopt, std::chrono::seconds(8), *token}, std::move(stop));
            } catch (const std::exception&) {
                // The local token goes whatever the gateway says.
            }
        }
    }
    clearLocalToken();
}

// MARK: browser sign-in

std::string VexoCreditsAccountManager::startOneClickSignIn(const std::string& portalBase, double timeoutSeconds,
                                                           bool openBrowser, bool syncSharedStore,
                                                           const ConnectURLCallback& onConnectURLReady,
                                                           std::stop_token stop)
{
    const auto verifier = VexoPKCECrypto::randomBase64URL(32);
    const auto state = VexoPKCECrypto::randomBase64URL(16);
    // Both values must exist before anything is bound or opened.
    if (!verifier || !state) {
        throw VexoCreditsError::signInFailed(vexoText("Could not create a secure random value.",
                                                      "Güvenli rastgele değer oluşturulamadı.",
                                                      VexoLanguages::current()));
    }
    // The challenge is sent in the connect address; the verifier stays local until
    // redeemConnectCode proves possession.
    const std::string challenge = VexoPKCECrypto::sha256Base64URL(*verifier);

    // Closer closes the listener on every exit from here on, exceptions included.
    const auto listener = VexoLoopbackHTTP::bindEphemeralLoopback();
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } listenerCloser{listener.fd};
    VexoLoopbackCancelSignal signal;

    const std::string base = stripSlashes(portalBase);
    const std::string page = base + "/baglan";
    // A query or fragment in the page would break the "?" appended below, so such a portal is
    // refused.
    if (!vexo::http::isSecretSafeAddress(base) || !vexo::http::isSecretSafeAddress(page)
        || page.find_first_of("?#") != std::string::npos) {
        throw VexoCreditsError::invalidGatewayURL();
    }
    const std::string connectURL = page + "?redirect_uri=" + queryEncoded(fmt::format("http://127.0.0.1:{}", listener.port))
        + "&code_challenge=" + queryEncoded(challenge) + "&code_challenge_method=S256&state=" + queryEncoded(*state)
        + "&client=" + queryEncoded(currentAppHeader());
    if (onConnectURLReady) {
        // Runs before the browser opens, so a caller can show the address even when opening it
        // fails.
        onConnectURLReady(connectURL);
    }
    if (openBrowser) {
        vexo::urlopener::open(connectURL);
    }

    VexoLoopbackCallbackHit hit;
    {
        // The stop callback is scoped to the wait; once a hit arrives, stopping cancels only the
        // redeem's HTTP call through stop.
        const std::stop_callback onStop(stop, [&signal] { signal.cancel(); });
        hit = VexoLoopbackHTTP::blockingAcceptLoop(listener.fd, *state, timeoutSeconds, signal);
    }
    // The browser's connection is closed on every exit after the accept, including a rethrow.
    const Closer clientCloser{hit.clientFD};
    const VexoLanguage language = VexoLanguages::current();
    std::string token;
    try {
        token = redeemConnectCode(hit.code, *verifier, stop);
    } catch (...) {
        // The browser tab is told the exchange failed before the error reaches the caller.
        VexoLoopbackHTTP::writeRawResponse(hit.clientFD, VexoLoopbackPages::exchangeFailed(language));
        throw;
    }
    VexoLoopbackHTTP::writeRawResponse(hit.clientFD, VexoLoopbackPages::connected(language));
    if (syncSharedStore) {
        std::function<void(std::stop_token)> refresh;
        {
            // The hook is copied under the lock and called outside it, so a concurrent
            // setSharedStoreRefresh never waits on a running refresh.
            std::lock_guard lock(sharedStoreRefreshMutex());
            refresh = sharedStoreRefresh();
        }
        (refresh ? refresh : postSharedStoreRefresh)(stop);
    }
    return token;
}
