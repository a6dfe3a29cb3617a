/*
 * Serves the AI model catalog from a lock-guarded in-memory pair, which is filled on first use
 * from two cache files or the bundled resource and replaced only by syncIfNeeded after a
 * successful fetch. syncIfNeeded starts from loadCurrent and uses lastCheckedAt and the document's
 * time-to-live to decide whether to ask. On a 304 or a new document it writes the cache files
 * through persistAtomic before updating memory. discoverLocalModels also reads loadCurrent, so
 * each model it finds can be matched to a catalog entry. The mutex is held only around reads and
 * writes of the pair, never during file or network work.
 */
#include "VexoKit/Cloud/VexoAIModelRegistry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "VexoKit/Platform/AtomicFile.h"
#include "VexoKit/Platform/BuildInfo.h"
#include "VexoKit/Platform/DefaultsStore.h"
#include "VexoKit/Platform/Iso8601.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/Platform/Uuid.h"

namespace json = vexo::json;
namespace http = vexo::http;

namespace {

constexpr char kModelsFile[] = "models.json";
constexpr char kMetaFile[] = "sync-meta.json";
constexpr std::chrono::seconds kCatalogIdleLimit{8};
constexpr std::chrono::milliseconds kDiscoveryLimit{1400};
// Floor for the recheck interval: a document whose ttlSeconds is smaller, or zero, is still asked
// for at most once per five minutes.
constexpr double kMinimumRecheckSeconds = 300;
// Size caps on file reads and response bodies; they can lower the session's own maxResponseBytes
// but never raise it.
constexpr std::size_t kMaxCatalogBytes = 32u * 1024u * 1024u;
constexpr std::size_t kMaxLocalListBytes = 8u * 1024u * 1024u;

std::string joined(const std::string& folder, std::string_view name)
{
    return (std::filesystem::path(folder) / std::string(name)).string();
}

// Trimmed and not blank.
std::optional<std::string> usable(const std::optional<std::string>& candidate)
{
    if (!candidate) {
        return std::nullopt;
    }
    std::string trimmed = vexo::utf8::trimmed(*candidate);
    return trimmed.empty() ? std::nullopt : std::optional(std::move(trimmed));
}

std::string withoutSlashesAtEnds(std::string_view text)
{
    while (!text.empty() && text.front() == '/') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == '/') {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// The member as an array whose elements are all objects.
const json::Value* objectArray(const json::Value& object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) {
        return nullptr;
    }
    for (const auto& element : *it) {
        if (!element.is_object()) {
            return nullptr;
        }
    }
    return &*it;
}

std::optional<std::string> nonEmptyString(const json::Value& object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

// A JSON number as whole bytes (a fraction cut off); nothing past the 64-bit range.
std::optional<std::int64_t> byteCount(const json::Value& object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) {
        return std::nullopt;
    }
    if (it->is_number_integer()) {
        // Unsigned values above INT64_MAX would wrap to negative in get<int64_t>, so they are
        // dropped.
        if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
            return std::nullopt;
        }
        return it->get<std::int64_t>();
    }
    // Fractions are cut toward zero, so 1.9e9 becomes 1900000000; the accepted range is [-2^63,
    // 2^63), which is the int64 range.
    const double value = std::trunc(it->get<double>());
    if (!std::isfinite(value) || value >= 9.2233720368547758e18 || value < -9.2233720368547758e18) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

std::optional<json::Value> parseObject(const std::string& body)
{
    // Depth is checked on the raw text before parsing, so input nested deeper than 64 levels is
    // refused before any tree is built.
    if (json::nestingDepthExceeds(body, 64)) {
        return std::nullopt;
    }
    auto value = json::tryParse(body);
    if (!value || !value->is_object()) {
        return std::nullopt;
    }
    return value;
}

// Used only when the resource copy cannot be read or decoded. It has no models, carries a
// 21600-second (six-hour) time-to-live and is stamped with the current time.
VexoAIModelCatalogDocument emptyFallback(const std::string& updatedAt)
{
    VexoAIModelCatalogDocument document;
    document.schemaVersion = 1;
    document.catalogVersion = "fallback";
    document.updatedAt = updatedAt;
    document.ttlSeconds = 21600;
    document.source = VexoAIModelRegistry::defaultCatalogURL;
    return document;
}

} // namespace

// Only stores the arguments; the default cache folder is the maker data folder plus AI. A null
// clock is resolved again on each use.
VexoAIModelRegistry::VexoAIModelRegistry(std::optional<std::string> cacheDirectory,
                                         std::optional<std::string> remoteURLOverride, http::Client session,
                                         std::shared_ptr<VexoMainExecutor> clock)
    : cacheDirectory_(cacheDirectory ? std::move(*cacheDirectory) : joined(vexo::paths::makerDataFolder(), "AI")),
      remoteURLOverride_(std::move(remoteURLOverride)), session_(std::move(session)), clock_(std::move(clock))
{
}

std::shared_ptr<VexoAIModelRegistry> VexoAIModelRegistry::shared()
{
    static const auto registry = std::make_shared<VexoAIModelRegistry>();
    return registry;
}

std::string VexoAIModelRegistry::modelsFileURL() const { return joined(cacheDirectory_, kModelsFile); }
std::string VexoAIModelRegistry::metaFileURL() const { return joined(cacheDirectory_, kMetaFile); }

std::optional<VexoAIModelCatalogDocument> VexoAIModelRegistry::inMemoryDocument() const
{
    std::lock_guard lock(mutex_);
    return inMemoryDocument_;
}

std::optional<VexoAIModelSyncMeta> VexoAIModelRegistry::inMemoryMeta() const
{
    std::lock_guard lock(mutex_);
    return inMemoryMeta_;
}

std::string VexoAIModelRegistry::resolvedCatalogURL(const std::optional<std::string>& override)
{
    // The argument wins over the environment, which wins over the defaults store. Each candidate
    // is trimmed and skipped when blank, so a whitespace-only variable falls through to the next
    // one.
    if (auto chosen = usable(override)) {
        return *chosen;
    }
    if (const char* environment = std::getenv(catalogURLEnvironmentVariable)) {
        if (auto chosen = usable(std::string(environment))) {
            return *chosen;
        }
    }
    if (auto chosen = usable(vexo::DefaultsStore::standard().string(catalogURLDefaultsKey))) {
        return *chosen;
    }
    return defaultCatalogURL;
}

VexoAIModelCatalogDocument VexoAIModelRegistry::loadBundledFallback()
{
    const std::string path = joined(vexo::buildinfo::resourcesDirectory(), fallbackResourceName);
    if (const auto bytes = vexo::atomicfile::read(path, kMaxCatalogBytes)) {
        try {
            return VexoAIModelCatalogDocument::decode(*bytes);
        } catch (const std::exception&) {
        }
    }
    return emptyFallback(vexo::iso8601::format(vexo::Date::now()));
}

std::string VexoAIModelRegistry::timestamp() const
{
    const auto clock = clock_ ? clock_ : VexoMainExecutor::shared();
    return vexo::iso8601::format(clock->currentDate());
}

VexoAIModelRegistry::Current VexoAIModelRegistry::loadFromDisk() const
{
    std::optional<VexoAIModelSyncMeta> storedMeta;
    if (const auto bytes = vexo::atomicfile::read(metaFileURL(), kMaxCatalogBytes)) {
        try {
            storedMeta = VexoAIModelSyncMeta::decode(*bytes);
        } catch (const std::exception&) {
        }
    }
    std::optional<VexoAIModelCatalogDocument> cached;
    if (const auto bytes = vexo::atomicfile::read(modelsFileURL(), kMaxCatalogBytes)) {
        try {
            cached = VexoAIModelCatalogDocument::decode(*bytes);
        } catch (const std::exception&) {
        }
    }
    const auto freshMeta = [&](const VexoAIModelCatalogDocument& document, VexoAICatalogOrigin origin) {
        VexoAIModelSyncMeta meta;
        // A made-up record takes the address resolved now and has no etag or times, so the next
        // sync asks without a condition.
        meta.sourceUrl = resolvedCatalogURL(remoteURLOverride_);
        meta.catalogVersion = document.catalogVersion;
        meta.origin = origin;
        return meta;
    };
    // A cached document with no models counts as unusable, the same as a missing one. A stored
    // meta is reused as it is; otherwise a localCache record is built.
    if (cached && !cached->models.empty()) {
        auto meta = storedMeta ? *storedMeta : freshMeta(*cached, VexoAICatalogOrigin::localCache);
        return {std::move(*cached), std::move(meta)};
    }
    // A stored meta describes a cache we do not use: its tag and times would only hold the next fetch back.
    auto fallback = loadBundledFallback();
    auto meta = freshMeta(fallback, VexoAICatalogOrigin::bundled);
    return {std::move(fallback), std::move(meta)};
}

VexoAIModelRegistry::Current VexoAIModelRegistry::loadCurrent()
{
    {
        std::lock_guard lock(mutex_);
        // Fast path: the shown code sets both halves but never clears them, so once they are
        // filled later calls skip the disk.
        if (inMemoryDocument_ && inMemoryMeta_) {
            return {*inMemoryDocument_, *inMemoryMeta_};
        }
    }
    // The disk is read without the lock, so two first calls may both read it; whichever stores its
    // result first wins, and both return that pair.
    Current loaded = loadFromDisk();
    std::lock_guard lock(mutex_);
    // Another call may have filled the pair meanwhile; the first one stays.
    if (!(inMemoryDocument_ && inMemoryMeta_)) {
        inMemoryDocument_ = loaded.document;
        inMemoryMeta_ = loaded.meta;
    }
    return {*inMemoryDocument_, *inMemoryMeta_};
}

VexoAIModelRegistry::SyncResult VexoAIModelRegistry::syncIfNeeded(bool force)
{
    const Current current = loadCurrent();
    const std::string address = resolvedCatalogURL(remoteURLOverride_);
    const auto unchanged = [&] { return SyncResult{current.document, current.meta, false}; };

    // This check is skipped when the sync is forced or nothing was ever checked, and an unparsable
    // lastCheckedAt also falls through to a fetch. With ttlSeconds 21600, a check made 3600 s ago
    // returns the pair unchanged. With ttlSeconds 60 the 300 s floor applies, so a check made 400
    // s ago fetches.
    if (!force && current.meta.lastCheckedAt) {
        if (const auto checked = vexo::iso8601::parse(*current.meta.lastCheckedAt)) {
            const auto clock = clock_ ? clock_ : VexoMainExecutor::shared();
            const double threshold = current.document.ttlSeconds > kMinimumRecheckSeconds
                ? static_cast<double>(current.document.ttlSeconds)
                : kMinimumRecheckSeconds;
            if (clock->currentDate().timeIntervalSince(*checked) < threshold) {
                return unchanged();
            }
        }
    }
    // Addresses that isSecretSafeAddress refuses are never requested; the current pair is returned
    // as it is.
    if (!http::isSecretSafeAddress(address)) {
        return unchanged();
    }

    http::Request request;
    request.url = address;
    request.idleTimeout = kCatalogIdleLimit;
    request.headers = {{"Accept", "application/json"}, {"User-Agent", "VexoKit-AICatalog/1.0"}};
    // A forced sync leaves out If-None-Match, so it does not invite a 304 answer.
    if (!force && current.meta.etag && !current.meta.etag->empty()) {
        request.headers.push_back({"If-None-Match", *current.meta.etag});
    }
    const std::string stamp = timestamp();

    http::Response response;
    try {
        auto options = session_.options();
        // The size cap is applied to a copy of the session's options; session_ itself is not
        // changed.
        options.maxResponseBytes = std::min(options.maxResponseBytes, kMaxCatalogBytes);
        response = http::Client(options).perform(request);
    } catch (const std::exception&) {
        return unchanged();
    }

    // On 304 the cached document stays. Only the check time and the address are updated, persisted
    // and put in memory, which restarts the recheck interval.
    if (response.statusCode == 304) {
        VexoAIModelSyncMeta meta = current.meta;
        meta.lastCheckedAt = stamp;
        meta.sourceUrl = address;
        persistMeta(meta);
        std::lock_guard lock(mutex_);
        inMemoryMeta_ = meta;
        return {current.document, meta, false};
    }
    // Other statuses outside 2xx, like the transport errors above, leave both disk and memory
    // untouched.
    if (response.statusCode < 200 || response.statusCode > 299) {
        return unchanged();
    }
    VexoAIModelCatalogDocument document;
    try {
        document = VexoAIModelCatalogDocument::decode(response.body);
    } catch (const std::exception&) {
        return unchanged();
    }
    // A decodable document with no models is rejected, matching the cache rule in loadFromDisk, so
    // an empty catalog never replaces one that has models.
    if (document.models.empty()) {
        return unchanged();
    }
    VexoAIModelSyncMeta meta;
    meta.etag = response.header("ETag");
    if (!meta.etag) {
        meta.etag = current.meta.etag;
    }
    meta.lastSyncedAt = stamp;
    meta.lastCheckedAt = stamp;
    meta.sourceUrl = address;
    meta.catalogVersion = document.catalogVersion;
    meta.origin = VexoAICatalogOrigin::remote;

    // The raw body is written rather than a re-encoding, so the cache decodes exactly as the
    // response did. The models file is written first, then the meta; memory is updated after both
    // writes whether or not they succeeded.
    persistAtomic(response.body, modelsFileURL());
    persistMeta(meta);
    std::lock_guard lock(mutex_);
    inMemoryDocument_ = document;
    inMemoryMeta_ = meta;
    return {std::move(document), std::move(meta), true};
}

void VexoAIModelRegistry::persistMeta(const VexoAIModelSyncMeta& meta) const
{
    std::string encoded;
    try {
        encoded = meta.encoded();
    } catch (const std::exception&) {
        return;
    }
    persistAtomic(encoded, metaFileURL());
}

void VexoAIModelRegistry::persistAtomic(std::string_view data, const std::string& target) const
{
    std::error_code error;
    // The folder is created on demand; a failure here or at any later step makes the write a
    // silent no-op and leaves the old file.
    std::filesystem::create_directories(cacheDirectory_, error);
    if (error) {
        return;
    }
    // A hidden temp file with a unique name in the same folder keeps the rename on one filesystem,
    // and concurrent writers use different names. O_EXCL and O_NOFOLLOW refuse an existing name or
    // a link.
    const std::string temporary = joined(
        cacheDirectory_, "." + std::filesystem::path(target).filename().string() + "." + vexo::uuid::make() + ".tmp");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        return;
    }
    bool written = true;
    // Loops over short writes and retries on EINTR; a zero or failed write marks the data as
    // incomplete.
    for (std::size_t done = 0; done < data.size();) {
        const ssize_t count = ::write(fd, data.data() + done, data.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            written = false;
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    // fsync and close run even after a failed write, so the descriptor is always released; any
    // failure prevents the rename.
    written = ::fsync(fd) == 0 && written;
    written = ::close(fd) == 0 && written;
    // rename replaces the target in one step; a failed step leaves the target as it was and no stray file.
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return;
    }
    // Syncing the folder makes the rename itself durable. A failure here is ignored because the
    // file is already in place.
    if (const int folder = ::open(cacheDirectory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

std::optional<http::Response> VexoAIModelRegistry::fetchLocalList(const std::string& baseURL,
                                                                  std::string_view path) const
{
    const std::string address = withoutSlashesAtEnds(baseURL) + std::string(path);
    if (!http::parseUrl(address)) {
        return std::nullopt;
    }
    http::Request request;
    request.url = address;
    // Both limits are 1400 ms, which bounds each server's call even when a server accepts the
    // connection and then stalls.
    request.idleTimeout = kDiscoveryLimit;
    request.totalTimeout = kDiscoveryLimit;
    try {
        auto options = session_.options();
        options.maxResponseBytes = std::min(options.maxResponseBytes, kMaxLocalListBytes);
        auto response = http::Client(options).perform(request);
        if (response.statusCode < 200 || response.statusCode > 299) {
            return std::nullopt;
        }
        return response;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<VexoAIDiscoveredLocalModel> VexoAIModelRegistry::discoverLocalModels(const std::string& ollamaBaseURL,
                                                                                 const std::string& lmStudioBaseURL)
{
    const VexoAIModelCatalogDocument catalog = loadCurrent().document;
    std::vector<VexoAIDiscoveredLocalModel> found;
    const auto add = [&](std::string providerId, const std::string& name, std::string suffix,
                         std::optional<std::int64_t> sizeBytes) {
        VexoAIDiscoveredLocalModel model;
        // Ids take the form provider/name. The catalog lookup tries that full id first, then the
        // bare name. A match supplies the display name; otherwise the name gets the suffix, so an
        // unmatched "m1" with suffix " (X)" shows as "m1 (X)".
        model.id = providerId + "/" + name;
        model.catalogMatch = catalog.model(model.id);
        if (!model.catalogMatch) {
            model.catalogMatch = catalog.model(name);
        }
        model.providerId = std::move(providerId);
        model.apiModelId = name;
        model.displayName = model.catalogMatch ? model.catalogMatch->displayName : name + suffix;
        model.sizeBytes = sizeBytes;
        found.push_back(std::move(model));
    };

    // The first server's /api/tags list is read from its models array of objects, using name and
    // size; entries without a non-empty name are skipped.
    if (const auto response = fetchLocalList(ollamaBaseURL, "/api/tags")) {
        if (const auto object = parseObject(response->body)) {
            if (const auto* models = objectArray(*object, "models")) {
                for (const auto& entry : *models) {
                    if (const auto name = nonEmptyString(entry, "name")) {
                        add("ollama", *name, " (Ollama)", byteCount(entry, "size"));
                    }
                }
            }
        }
    }
    // The second server's /models list comes from its data array and uses each id, with no size.
    // If either server fails, only the other's models are returned.
    if (const auto response = fetchLocalList(lmStudioBaseURL, "/models")) {
        if (const auto object = parseObject(response->body)) {
            if (const auto* models = objectArray(*object, "data")) {
                for (const auto& entry : *models) {
                    if (const auto id = nonEmptyString(entry, "id")) {
                        add("lmstudio", *id, " (LM Studio)", std::nullopt);
                    }
                }
            }
        }
    }
    return found;
}
