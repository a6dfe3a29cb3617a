// The suite's telemetry bus: live-status files of seven siblings and one live tile per application in a
// shared folder, the "telemetry updated" and focus-dock hover notifications, and the merged memory summary.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VexoKit/Platform/Date.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKit/System/VexoAskerelLiveStatus.h"
#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoKit/System/VexoSiblingLiveStatus.h"
#include "VexoKit/System/VexoSuiteApp.h"
#include "VexoKit/System/VexoSuiteObserverToken.h"
#include "VexoKit/System/VexoVirtualMemorySummary.h"
#include "VexoKit/Utilities/RawValueEnum.h"

// One application's small display record; a folder holds at most one per application.
struct VexoLiveActivityTile {
    enum class Tone : std::uint8_t { neutral, active, success, warning, danger };

    VexoSuiteApp app = VexoSuiteApp::vexoTresk;
    vexo::Date timestamp;
    std::int32_t senderPID = 0;
    std::string titleEN;
    std::string titleTR;
    std::string primaryMetric;
    std::optional<std::string> secondaryMetric;
    std::optional<double> progress; // 0 ... 1 through the constructor
    std::string symbolName;
    Tone tone = Tone::neutral;
    std::int64_t priority = 0;

    VexoLiveActivityTile() = default;
    // A progress outside 0 ... 1 is clamped (not-a-number gives 0); no symbol name takes the app's own.
    VexoLiveActivityTile(VexoSuiteApp app, vexo::Date timestamp, std::int32_t senderPID, std::string titleEN,
                         std::string titleTR, std::string primaryMetric, std::optional<std::string> secondaryMetric,
                         std::optional<double> progress, std::optional<std::string> symbolName, Tone tone,
                         std::int64_t priority);

    std::string id() const { return VexoSuiteApps::rawValue(app); }
    bool isFresh(vexo::Date now, double maxAgeSeconds) const;

    vexo::json::Value toJson() const;
    // Values kept as read; an unknown app or tone, a missing key or a date with fractional seconds throws
    // vexo::json::TypeError.
    static VexoLiveActivityTile fromJson(const vexo::json::Value& value);
    friend bool operator==(const VexoLiveActivityTile&, const VexoLiveActivityTile&) = default;
};

template <>
struct RawValueTable<VexoLiveActivityTile::Tone> {
    static constexpr std::pair<VexoLiveActivityTile::Tone, std::string_view> entries[] = {
        {VexoLiveActivityTile::Tone::neutral, "neutral"}, {VexoLiveActivityTile::Tone::active, "active"},
        {VexoLiveActivityTile::Tone::success, "success"}, {VexoLiveActivityTile::Tone::warning, "warning"},
        {VexoLiveActivityTile::Tone::danger, "danger"},
    };
};

class VexoSuiteTelemetryBus {
public:
    static constexpr const char* telemetryUpdatedNotification = "com.vexora.suite.telemetryUpdated";
    static constexpr const char* focusDockHoverNotification = "com.vexora.suite.focusDockHover";
    // Status files, tiles and the memory sibling's pool configuration are read up to this size.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;

    // The process-wide bus on the default folder and the program's main executor.
    static VexoSuiteTelemetryBus& shared();

    // A given folder is used as it is; none selects <dataHome>/Vexora/SuiteTelemetry. Creates nothing.
    // Observers' handlers run on `executor` (the program's main executor when none is given).
    explicit VexoSuiteTelemetryBus(const std::optional<std::string>& baseDirectory,
                                   std::shared_ptr<VexoMainExecutor> executor = nullptr);

    const std::string& baseDirectory() const { return baseDirectory_; }

    // Status files "<lower-case raw value>-live.json". Publishing writes atomically (folder 0700) and, when
    // asked, posts telemetryUpdatedNotification, also when the record could not be written.
    void publishVexoAskerelStatus(const VexoAskerelLiveStatus& status, bool notifyPeers) const;
    void publishVexoBrivelStatus(const VexoBrivelLiveStatus& status) const;
    void publishVexoCarnithStatus(const VexoCarnithLiveStatus& status) const;
    void publishVexoQuistelStatus(const VexoQuistelLiveStatus& status, bool notifyPeers) const;
    void publishVexoRandelStatus(const VexoRandelLiveStatus& status, bool notifyPeers) const;
    void publishVexoTulvarStatus(const VexoTulvarLiveStatus& status, bool notifyPeers) const;
    void publishVexoUrvinStatus(const VexoUrvinLiveStatus& status, bool notifyPeers) const;
    // The record when its file decodes, it is within maxAgeSeconds of now (either way) and its writer is
    // alive. Readers never delete.
    std::optional<VexoAskerelLiveStatus> readVexoAskerelStatus(vexo::Date now, double maxAgeSeconds) const;
    std::optional<VexoBrivelLiveStatus> readVexoBrivelStatus(vexo::Date now, double maxAgeSeconds) const;
    std::optional<VexoCarnithLiveStatus> readVexoCarnithStatus(vexo::Date now, double maxAgeSeconds) const;
    std::optional<VexoQuistelLiveStatus> readVexoQuistelStatus(vexo::Date now, double maxAgeSeconds) const;
    std::optional<VexoRandelLiveStatus> readVexoRandelStatus(vexo::Date now, double maxAgeSeconds) const;
    std::optional<VexoTulvarLiveStatus> readVexoTulvarStatus(vexo::Date now, double maxAgeSeconds) const;
    std::optional<VexoUrvinLiveStatus> readVexoUrvinStatus(vexo::Date now, double maxAgeSeconds) const;
    // Deletes the status file of one of the seven; nothing for any other app.
    void clearStatus(VexoSuiteApp app) const;
    static std::optional<std::string> statusFileName(VexoSuiteApp app);
    // Alive when a signal-0 probe succeeds or is refused (another user's process); ids below 1 are dead.
    static bool isPIDAlive(std::int32_t pid);

    // Tiles in "LiveTiles/<lower-case raw value>.json".
    void publishLiveTile(const VexoLiveActivityTile& tile, bool notifyPeers) const;
    void clearLiveTile(VexoSuiteApp app) const;
    // Fresh tiles of live publishers: higher priority first, then newer, then listing order.
    std::vector<VexoLiveActivityTile> readLiveTiles(vexo::Date now, double maxAgeSeconds) const;

    std::unique_ptr<VexoSuiteObserverToken> observeTelemetryUpdates(std::function<void()> handler) const;
    // Posts the hover target as the notification's object ("none" for nothing).
    void postFocusDockHoverTarget(const std::optional<std::string>& target) const;
    // The handler gets "mini" or "studio" for exactly those objects, nothing otherwise.
    std::unique_ptr<VexoSuiteObserverToken>
    observeFocusDockHover(std::function<void(const std::optional<std::string>&)> handler) const;
    // "mini", "studio" or nothing: a target wins when it holds the dragged frame's centre or covers at
    // least 0.22 of the dragged frame's own area; all frames must be wider and taller than 1 point; mini first.
    static std::optional<std::string> detectDockDropTarget(const VexoScreenRect& draggedFrame,
                                                           const std::optional<VexoScreenRect>& miniTarget,
                                                           const std::optional<VexoScreenRect>& studioTarget);

    // The kernel's figures merged with the memory sibling's status when it counts, else with a scan for its
    // mounted sparse disks.
    VexoVirtualMemorySummary readVirtualMemorySummary(vexo::Date now) const;

private:
    std::shared_ptr<VexoMainExecutor> executor() const;
    std::string baseDirectory_;
    std::shared_ptr<VexoMainExecutor> executor_;
};
