/*
 * Stores suite telemetry as small JSON files under one base folder: a status file per sibling, and
 * a tile per app in the LiveTiles subfolder. Publishers encode a record, write it atomically and
 * may post telemetryUpdatedNotification. Readers cap the size and nesting depth of each file,
 * decode it, and drop stale or malformed records instead of failing. Observers register with
 * DistributedNotificationCenter and share an atomic active flag with the stop token they return,
 * so a notification or posted task that arrives after removal does nothing. Dock drop detection is
 * pure rectangle geometry with no shared state.
 */
#include "VexoKit/System/VexoSuiteTelemetryBus.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <dirent.h>
#include <memory>
#include <unistd.h>

#include "VexoKit/Platform/AtomicFile.h"
#include "VexoKit/Platform/DistributedNotificationCenter.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/UntrustedFile.h"
#include "VexoKit/Platform/UserProcesses.h"
#include "VexoKit/System/VexoMemoryProbe.h"
#include "VexoKit/System/VexoSuiteJson.h"

namespace {

// readJson checks this limit on the raw text with nestingDepthExceeds, so a deeply nested file is
// refused before tryParse sees it.
constexpr int kMaxNesting = 64;
constexpr char kTilesFolder[] = "LiveTiles";

void postUpdated() { vexo::DistributedNotificationCenter::shared().post(VexoSuiteTelemetryBus::telemetryUpdatedNotification); }

// JSON has no not-a-number or infinity: a record holding one cannot be encoded.
bool isEncodable(const vexo::json::Value& value)
{
    // Integers are always finite, so only floating values are checked. One NaN anywhere, such as a
    // progress of NaN, makes the whole record unencodable.
    if (value.is_number_float()) {
        return std::isfinite(value.get<double>());
    }
    // Arrays and objects are checked recursively. Iterating an object yields its values, so every
    // nested number is reached.
    if (value.is_structured()) {
        return std::all_of(value.begin(), value.end(), [](const auto& item) { return isEncodable(item); });
    }
    return true;
}

// Encodes and writes atomically; false when the record cannot be encoded (a failed write only leaves the old
// file, which readers cope with).
bool writeRecord(const std::string& folder, const std::string& fileName, const vexo::json::Value& value,
                 vexo::atomicfile::Durability durability = vexo::atomicfile::Durability::synced)
{
    // The record is rejected before the folder is created or anything is written, so the previous
    // file stays as it was.
    if (!isEncodable(value)) {
        return false;
    }
    // Any failure here is not reported directly. It shows up as the write below throwing, and that
    // exception is swallowed.
    vexo::paths::createDirectories(folder, 0700);
    const std::string encoded = vexo::json::compact(value);
    try {
        vexo::atomicfile::write(vexo::paths::join(folder, fileName), encoded, 0600, durability);
    } catch (const std::exception&) {
        // Readers cope with a missing or old file; the writer republishes.
    }
    // True means "encodable", not "written". Callers that notify on true still notify after a
    // failed write.
    return true;
}

std::optional<vexo::json::Value> readJson(const std::string& path)
{
    // readRegularFile is given the kMaxFileBytes limit. The depth check then runs on the raw text
    // so the parser never sees deep nesting.
    const auto text = vexo::untrusted::readRegularFile(path, VexoSuiteTelemetryBus::kMaxFileBytes);
    if (!text || vexo::json::nestingDepthExceeds(*text, kMaxNesting)) {
        return std::nullopt;
    }
    return vexo::json::tryParse(*text);
}

template <typename Record>
void publish(const std::string& folder, VexoSuiteApp app, const Record& record, bool notifyPeers)
{
    // This template is only instantiated by the seven publish methods, and statusFileName names
    // every one of their apps, so the dereference holds.
    const auto name = VexoSuiteTelemetryBus::statusFileName(app);
    std::optional<vexo::json::Value> value;
    // A record whose toJson throws is not written, and the old file stays.
    try {
        value = record.toJson();
    } catch (const std::exception&) {
    }
    if (value) {
        writeRecord(folder, *name, *value);
    }
    // The peers are notified whether or not a new file was written, as the header states.
    if (notifyPeers) {
        postUpdated();
    }
}

template <typename Record>
std::optional<Record> read(const std::string& folder, VexoSuiteApp app, vexo::Date now, double maxAgeSeconds)
{
    // As in publish, the seven read methods only pass apps that have a status file name.
    const auto value = readJson(vexo::paths::join(folder, *VexoSuiteTelemetryBus::statusFileName(app)));
    if (!value) {
        return std::nullopt;
    }
    try {
        // Only TypeError from decoding turns into nullopt. Any other exception type propagates to
        // the caller.
        Record record = Record::fromJson(*value);
        if (!record.isFresh(now, maxAgeSeconds)) {
            return std::nullopt;
        }
        return record;
    } catch (const vexo::json::TypeError&) {
        return std::nullopt;
    }
}

// A frame's centre inside a target, or an overlap of at least 0.22 of the frame's own area.
bool hovers(const VexoScreenRect& dragged, const VexoScreenRect& target)
{
    // This is written as a negated conjunction so a NaN size, which fails every comparison, also
    // returns false.
    if (!(dragged.width > 1 && dragged.height > 1 && target.width > 1 && target.height > 1)) {
        return false;
    }
    const double midX = dragged.x + dragged.width / 2;
    const double midY = dragged.y + dragged.height / 2;
    // The test is half-open: the left and top edges belong to the target, the right and bottom
    // edges do not.
    if (midX >= target.x && midX < target.x + target.width && midY >= target.y && midY < target.y + target.height) {
        return true;
    }
    // These four values bound the intersection of the two rectangles. right <= left or bottom <=
    // top means they do not overlap.
    const double left = std::max(dragged.x, target.x);
    const double right = std::min(dragged.x + dragged.width, target.x + target.width);
    const double top = std::max(dragged.y, target.y);
    const double bottom = std::min(dragged.y + dragged.height, target.y + target.height);
    if (right <= left || bottom <= top) {
        return false;
    }
    // Example: dragged is 100x100 at (0,0); target is 200x200 at (60,-50). The centre (50,50) is
    // left of 60, so that test fails. The overlap is 40 wide (60..100) by 100 tall (0..100),
    // giving 4000/10000 = 0.4, which is at least 0.22, so the result is true.
    return (right - left) * (bottom - top) / (dragged.width * dragged.height) >= 0.22;
}

struct Observer {
    // One flag is shared by the notification callback, every task it posts and the stop token. It
    // is atomic because the token may clear it on another thread.
    std::atomic<bool> active{true};
};

} // namespace

// MARK: tile

VexoLiveActivityTile::VexoLiveActivityTile(VexoSuiteApp app, vexo::Date timestamp, std::int32_t senderPID,
                                           std::string titleEN, std::string titleTR, std::string primaryMetric,
                                           std::optional<std::string> secondaryMetric, std::optional<double> progress,
                                           std::optional<std::string> symbolName, Tone tone, std::int64_t priority)
    : app(app)
    , timestamp(timestamp)
    , senderPID(senderPID)
    , titleEN(std::move(titleEN))
    , titleTR(std::move(titleTR))
    , primaryMetric(std::move(primaryMetric))
    , secondaryMetric(std::move(secondaryMetric))
    , symbolName(symbolName ? std::move(*symbolName) : VexoSuiteApps::symbolName(app))
    , tone(tone)
    , priority(priority)
{
    // The value is clamped only when given: 1.7 becomes 1.0, -0.3 becomes 0.0, and NaN fails "> 0"
    // and becomes 0.0. An absent progress stays absent.
    if (progress) {
        this->progress = *progress > 0 ? std::min(*progress, 1.0) : 0.0;
    }
}

bool VexoLiveActivityTile::isFresh(vexo::Date now, double maxAgeSeconds) const
{
    return vexoLiveStatusIsFresh(timestamp, senderPID, now, maxAgeSeconds);
}

vexo::json::Value VexoLiveActivityTile::toJson() const
{
    // Optional fields are added below only when set, so an absent value is left out of the JSON
    // instead of being written as null.
    vexo::json::Value object{{"app", VexoSuiteApps::toJson(app)},
                             {"timestamp", vexo::suitejson::dateValue(timestamp)},
                             {"senderPID", senderPID},
                             {"titleEN", titleEN},
                             {"titleTR", titleTR},
                             {"primaryMetric", primaryMetric},
                             {"symbolName", symbolName},
                             {"tone", enumToJson(tone)},
                             {"priority", priority}};
    if (secondaryMetric) {
        object["secondaryMetric"] = *secondaryMetric;
    }
    if (progress) {
        object["progress"] = *progress;
    }
    return object;
}

VexoLiveActivityTile VexoLiveActivityTile::fromJson(const vexo::json::Value& value)
{
    if (!value.is_object()) {
        throw vexo::json::TypeError("tile: expected an object");
    }
    // This lookup serves the app and tone keys, which are decoded through their own enum
    // converters instead of the vexo::json require helpers.
    const auto member = [&](const char* key) -> const vexo::json::Value& {
        const auto it = value.find(key);
        if (it == value.end()) {
            throw vexo::json::TypeError(std::string(key) + ": missing");
        }
        return *it;
    };
    VexoLiveActivityTile tile;
    tile.app = VexoSuiteApps::fromJson(member("app"), "app");
    tile.timestamp = vexo::suitejson::requireDate(value, "timestamp");
    tile.senderPID = vexo::suitejson::requireInt32(value, "senderPID");
    tile.titleEN = vexo::json::requireString(value, "titleEN");
    tile.titleTR = vexo::json::requireString(value, "titleTR");
    tile.primaryMetric = vexo::json::requireString(value, "primaryMetric");
    tile.secondaryMetric = vexo::json::optionalString(value, "secondaryMetric");
    // Unlike the constructor, decoding does not clamp, so a file may yield a progress outside 0
    // ... 1.
    tile.progress = vexo::json::optionalDouble(value, "progress");
    tile.symbolName = vexo::json::requireString(value, "symbolName");
    tile.tone = enumFromJson<Tone>(member("tone"), "tone");
    tile.priority = vexo::json::requireInt(value, "priority");
    return tile;
}

// MARK: bus

VexoSuiteTelemetryBus& VexoSuiteTelemetryBus::shared()
{
    // The bus is allocated once and never deleted, so the returned reference stays valid until the
    // process exits.
    static auto* bus = new VexoSuiteTelemetryBus(std::nullopt);
    return *bus;
}

// With no folder given, the bus uses makerDataFolder()/SuiteTelemetry. Nothing is created until
// the first write.
VexoSuiteTelemetryBus::VexoSuiteTelemetryBus(const std::optional<std::string>& baseDirectory,
                                             std::shared_ptr<VexoMainExecutor> executor)
    : baseDirectory_(baseDirectory ? *baseDirectory
                                   : vexo::paths::join(vexo::paths::makerDataFolder(), "SuiteTelemetry"))
    , executor_(std::move(executor))
{
}

std::shared_ptr<VexoMainExecutor> VexoSuiteTelemetryBus::executor() const
{
    // The executor is resolved at each call, so a bus built without one uses whatever
    // VexoMainExecutor::shared() returns when an observer is added.
    return executor_ ? executor_ : VexoMainExecutor::shared();
}

std::optional<std::string> VexoSuiteTelemetryBus::statusFileName(VexoSuiteApp app)
{
    // Only these seven apps get a status file. Every other app gets nullopt, which clearStatus
    // treats as nothing to delete.
    switch (app) {
    case VexoSuiteApp::vexoAskerel:
    case VexoSuiteApp::vexoBrivel:
    case VexoSuiteApp::vexoCarnith:
    case VexoSuiteApp::vexoQuistel:
    case VexoSuiteApp::vexoRandel:
    case VexoSuiteApp::vexoTulvar:
    case VexoSuiteApp::vexoUrvin:
        return vexo::pathtext::asciiLowercased(VexoSuiteApps::rawValue(app)) + "-live.json";
    default:
        return std::nullopt;
    }
}

void VexoSuiteTelemetryBus::publishVexoAskerelStatus(const VexoAskerelLiveStatus& status, bool notifyPeers) const
{
    publish(baseDirectory_, VexoSuiteApp::vexoAskerel, status, notifyPeers);
}
// The Brivel and Carnith publishers pass false, so they never post telemetryUpdatedNotification.
void VexoSuiteTelemetryBus::publishVexoBrivelStatus(const VexoBrivelLiveStatus& status) const
{
    publish(baseDirectory_, VexoSuiteApp::vexoBrivel, status, false);
}
void VexoSuiteTelemetryBus::publishVexoCarnithStatus(const VexoCarnithLiveStatus& status) const
{
    publish(baseDirectory_, VexoSuiteApp::vexoCarnith, status, false);
}
void VexoSuiteTelemetryBus::publishVexoQuistelStatus(const VexoQuistelLiveStatus& status, bool notifyPeers) const
{
    publish(baseDirectory_, VexoSuiteApp::vexoQuistel, status, notifyPeers);
}
void VexoSuiteTelemetryBus::publishVexoRandelStatus(const VexoRandelLiveStatus& status, bool notifyPeers) const
{
    publish(baseDirectory_, VexoSuiteApp::vexoRandel, status, notifyPeers);
}
void VexoSuiteTelemetryBus::publishVexoTulvarStatus(const VexoTulvarLiveStatus& status, bool notifyPeers) const
{
    publish(baseDirectory_, VexoSuiteApp::vexoTulvar, status, notifyPeers);
}
void VexoSuiteTelemetryBus::publishVexoUrvinStatus(const VexoUrvinLiveStatus& status, bool notifyPeers) const
{
    publish(baseDirectory_, VexoSuiteApp::vexoUrvin, status, notifyPeers);
}

std::optional<VexoAskerelLiveStatus> VexoSuiteTelemetryBus::readVexoAskerelStatus(vexo::Date now, double maxAge) const
{
    return read<VexoAskerelLiveStatus>(baseDirectory_, VexoSuiteApp::vexoAskerel, now, maxAge);
}
std::optional<VexoBrivelLiveStatus> VexoSuiteTelemetryBus::readVexoBrivelStatus(vexo::Date now, double maxAge) const
{
    return read<VexoBrivelLiveStatus>(baseDirectory_, VexoSuiteApp::vexoBrivel, now, maxAge);
}
std::optional<VexoCarnithLiveStatus> VexoSuiteTelemetryBus::readVexoCarnithStatus(vexo::Date now, double maxAge) const
{
    return read<VexoCarnithLiveStatus>(baseDirectory_, VexoSuiteApp::vexoCarnith, now, maxAge);
}
std::optional<VexoQuistelLiveStatus> VexoSuiteTelemetryBus::readVexoQuistelStatus(vexo::Date now, double maxAge) const
{
    return read<VexoQuistelLiveStatus>(baseDirectory_, VexoSuiteApp::vexoQuistel, now, maxAge);
}
std::optional<VexoRandelLiveStatus> VexoSuiteTelemetryBus::readVexoRandelStatus(vexo::Date now, double maxAge) const
{
    return read<VexoRandelLiveStatus>(baseDirectory_, VexoSuiteApp::vexoRandel, now, maxAge);
}
std::optional<VexoTulvarLiveStatus> VexoSuiteTelemetryBus::readVexoTulvarStatus(vexo::Date now, double maxAge) const
{
    return read<VexoTulvarLiveStatus>(baseDirectory_, VexoSuiteApp::vexoTulvar, now, maxAge);
}
std::optional<VexoUrvinLiveStatus> VexoSuiteTelemetryBus::readVexoUrvinStatus(vexo::Date now, double maxAge) const
{
    return read<VexoUrvinLiveStatus>(baseDirectory_, VexoSuiteApp::vexoUrvin, now, maxAge);
}

void VexoSuiteTelemetryBus::clearStatus(VexoSuiteApp app) const
{
    // The result of unlink is ignored, so clearing a file that does not exist is harmless.
    if (const auto name = statusFileName(app)) {
        ::unlink(vexo::paths::join(baseDirectory_, *name).c_str());
    }
}

bool VexoSuiteTelemetryBus::isPIDAlive(std::int32_t pid) { return vexo::processes::isAlive(pid); }

void VexoSuiteTelemetryBus::publishLiveTile(const VexoLiveActivityTile& tile, bool notifyPeers) const
{
    const std::string folder = vexo::paths::join(baseDirectory_, kTilesFolder);
    // Tile files use "<lower-case raw value>.json" with no "-live" suffix, inside the LiveTiles
    // subfolder.
    const std::string name = vexo::pathtext::asciiLowercased(VexoSuiteApps::rawValue(tile.app)) + ".json";
    // A tile is display-only and republished often: the rename keeps readers safe, a sync would only cost.
    if (writeRecord(folder, name, tile.toJson(), vexo::atomicfile::Durability::displayOnly) && notifyPeers) {
        postUpdated();
    }
}

// This builds the same path as publishLiveTile and ignores any unlink failure.
void VexoSuiteTelemetryBus::clearLiveTile(VexoSuiteApp app) const
{
    ::unlink(vexo::paths::join(baseDirectory_, std::string(kTilesFolder) + "/"
                                                   + vexo::pathtext::asciiLowercased(VexoSuiteApps::rawValue(app)) + ".json")
                 .c_str());
}

std::vector<VexoLiveActivityTile> VexoSuiteTelemetryBus::readLiveTiles(vexo::Date now, double maxAgeSeconds) const
{
    const std::string folder = vexo::paths::join(baseDirectory_, kTilesFolder);
    // The unique_ptr pairs opendir with closedir, so the directory is closed on every return path.
    std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), &::closedir);
    if (!directory) {
        return {};
    }
    std::vector<std::string> names;
    // All names are collected first, and the files are read after the listing is complete.
    while (const dirent* entry = ::readdir(directory.get())) {
        names.emplace_back(entry->d_name);
    }
    std::vector<VexoLiveActivityTile> tiles;
    for (const auto& name : names) {
        const auto dot = name.rfind('.');
        // Hidden names (which include "." and ".."), names without a dot, and other extensions are
        // skipped. The extension is compared in lower case, so "x.JSON" is read.
        if (name.empty() || name[0] == '.' || dot == std::string::npos || vexo::pathtext::asciiLowercased(name.substr(dot + 1)) != "json") {
            continue;
        }
        const auto value = readJson(vexo::paths::join(folder, name));
        if (!value) {
            continue;
        }
        // An undecodable or stale tile is dropped on its own, so one bad file does not hide the
        // others.
        try {
            auto tile = VexoLiveActivityTile::fromJson(*value);
            if (tile.isFresh(now, maxAgeSeconds)) {
                tiles.push_back(std::move(tile));
            }
        } catch (const vexo::json::TypeError&) {
        }
    }
    // Example: priority 5 from 10:00 comes before priority 3 from 10:05. At equal priority the
    // newer tile comes first. Exact ties keep readdir order because the sort is stable.
    std::stable_sort(tiles.begin(), tiles.end(), [](const auto& a, const auto& b) {
        if (a.priority != b.priority) {
            return a.priority > b.priority;
        }
        return a.timestamp > b.timestamp;
    });
    return tiles;
}

std::unique_ptr<VexoSuiteObserverToken> VexoSuiteTelemetryBus::observeTelemetryUpdates(std::function<void()> handler) const
{
    auto observer = std::make_shared<Observer>();
    // The handler is moved into a shared_ptr, so every posted task shares one instance instead of
    // copying the function.
    auto shared = std::make_shared<std::function<void()>>(std::move(handler));
    const auto token = vexo::DistributedNotificationCenter::shared().addObserver(
        telemetryUpdatedNotification, [observer, shared, executor = executor()](const std::optional<std::string>&) {
            // The flag is checked here to skip posting after removal, and again in the task,
            // because removal can happen between the post and the run.
            if (observer->active) {
                executor->post([observer, shared] {
                    if (observer->active) {
                        (*shared)();
                    }
                });
            }
        });
    // The stop function clears the flag before removing the observer, so a callback already
    // running posts nothing that later calls the handler.
    return std::make_unique<VexoSuiteStopToken>([observer, token] {
        observer->active = false;
        vexo::DistributedNotificationCenter::shared().removeObserver(token);
    });
}

void VexoSuiteTelemetryBus::postFocusDockHoverTarget(const std::optional<std::string>& target) const
{
    // A nullopt target is sent as "none", which observers map back to nullopt.
    vexo::DistributedNotificationCenter::shared().post(focusDockHoverNotification, target.value_or("none"));
}

std::unique_ptr<VexoSuiteObserverToken>
VexoSuiteTelemetryBus::observeFocusDockHover(std::function<void(const std::optional<std::string>&)> handler) const
{
    auto observer = std::make_shared<Observer>();
    auto shared = std::make_shared<std::function<void(const std::optional<std::string>&)>>(std::move(handler));
    const auto token = vexo::DistributedNotificationCenter::shared().addObserver(
        focusDockHoverNotification, [observer, shared, executor = executor()](const std::optional<std::string>& object) {
            if (!observer->active) {
                return;
            }
            // Any object other than exactly "mini" or "studio", including "none" or a missing
            // object, reaches the handler as nullopt.
            const std::optional<std::string> target
                = object && (*object == "mini" || *object == "studio") ? object : std::nullopt;
            executor->post([observer, shared, target] {
                if (observer->active) {
                    (*shared)(target);
                }
            });
        });
    return std::make_unique<VexoSuiteStopToken>([observer, token] {
        observer->active = false;
        vexo::DistributedNotificationCenter::shared().removeObserver(token);
    });
}

std::optional<std::string> VexoSuiteTelemetryBus::detectDockDropTarget(const VexoScreenRect& draggedFrame,
                                                                       const std::optional<VexoScreenRect>& miniTarget,
                                                                       const std::optional<VexoScreenRect>& studioTarget)
{
    // Mini is tested first, so it wins when the frame hovers both targets.
    if (miniTarget && hovers(draggedFrame, *miniTarget)) {
        return "mini";
    }
    if (studioTarget && hovers(draggedFrame, *studioTarget)) {
        return "studio";
    }
    return std::nullopt;
}

VexoVirtualMemorySummary VexoSuiteTelemetryBus::readVirtualMemorySummary(vexo::Date now) const
{
    const VexoKernelMemory kernel = VexoMemoryProbe::readKernelMemoryAndSwap();
    // The memory sibling's status is read with its own kVexoAskerelStatusWindowSeconds window, not
    // a caller-given age.
    const auto status = readVexoAskerelStatus(now, kVexoAskerelStatusWindowSeconds);
    // The sparse-disk scan is passed as a lambda, so it runs only if vexoMergeMemorySummary calls
    // it.
    return vexoMergeMemorySummary(kernel, status, [] {
        return VexoMemoryProbe::detectMountedVexoAskerelSparseDisks(VexoMemoryProbe::systemSparseDiskSources());
    });
}
