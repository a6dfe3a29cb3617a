// Live-status records that six sibling applications publish on the telemetry bus, with their JSON forms and
// the one freshness rule every reader applies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VexoKit/Platform/Date.h"
#include "VexoKit/Platform/Json.h"

// Each record's constructor takes every field in field order and applies the record's clamps; fromJson
// keeps the values as read (the focus timer and the task planner excepted, which default and clamp), and
// throws vexo::json::TypeError for a record that does not decode. Dates are ISO-8601 in whole seconds.

// True when |now - timestamp| <= maxAgeSeconds, senderPID >= 1, and the process exists (a refused signal-0
// probe counts as alive). A record that fails the age test is never probed.
bool vexoLiveStatusIsFresh(vexo::Date timestamp, std::int32_t senderPID, vexo::Date now, double maxAgeSeconds);

// The system monitor's record.
struct VexoBrivelLiveStatus {
    vexo::Date timestamp;
    std::int32_t senderPID = 0;
    double cpuTotalPercent = 0;
    double gpuTotalPercent = 0;
    double memoryUsedPercent = 0;
    std::int64_t swapUsedBytes = 0;
    std::optional<double> cpuTempCelsius;
    std::optional<double> gpuTempCelsius;
    std::optional<double> socTempCelsius;
    std::optional<std::int64_t> fanMaxRPM;
    std::optional<double> systemWatts;
    std::int64_t healthScore = 0;
    std::string thermalState;
    std::optional<std::int64_t> nvmeHealthPercent;

    // The processor's temperature, else the system-on-chip's, else the graphics processor's.
    std::optional<double> headlineTempCelsius() const;
    bool isFresh(vexo::Date now, double maxAgeSeconds) const;

    vexo::json::Value toJson() const;
    static VexoBrivelLiveStatus fromJson(const vexo::json::Value& value);
    friend bool operator==(const VexoBrivelLiveStatus&, const VexoBrivelLiveStatus&) = default;
};

// The process manager's record.
struct VexoCarnithLiveStatus {
    vexo::Date timestamp;
    std::int32_t senderPID = 0;
    std::int64_t totalProcessCount = 0;
    std::int64_t unresponsiveCount = 0;
    std::int64_t problematicCount = 0;
    std::vector<std::string> unresponsiveAppNames;
    std::int64_t memoryLeakCount = 0;
    std::vector<std::int32_t> autoFrozenPIDs;
    std::optional<std::string> activeFocusProfileName;
    std::int64_t reclaimedFocusBytes = 0;
    std::int64_t listeningPortCount = 0;

    bool isFresh(vexo::Date now, double maxAgeSeconds) const;

    vexo::json::Value toJson() const;
    static VexoCarnithLiveStatus fromJson(const vexo::json::Value& value);
    friend bool operator==(const VexoCarnithLiveStatus&, const VexoCarnithLiveStatus&) = default;
};

// One application's channel in the audio mixer.
struct VexoQuistelAudioAppItem {
    std::string id;
    std::string bundleID;
    std::string appName;
    bool isPlayingAudio = false;
    bool isMuted = false;
    double volume = 0;    // 0 ... 2 through the constructor
    float rmsLevel = 0;   // at least 0 through the constructor

    VexoQuistelAudioAppItem() = default;
    VexoQuistelAudioAppItem(std::string id, std::string bundleID, std::string appName, bool isPlayingAudio,
                            bool isMuted, double volume, float rmsLevel);

    vexo::json::Value toJson() const;
    static VexoQuistelAudioAppItem fromJson(const vexo::json::Value& value);
    friend bool operator==(const VexoQuistelAudioAppItem&, const VexoQuistelAudioAppItem&) = default;
};

// The audio mixer's record.
struct VexoQuistelLiveStatus {
    vexo::Date timestamp;
    std::int32_t senderPID = 0;
    double masterVolume = 0; // 0 ... 1 through the constructor
    std::string outputDeviceName;
    std::vector<VexoQuistelAudioAppItem> channels;

    VexoQuistelLiveStatus() = default;
    VexoQuistelLiveStatus(vexo::Date timestamp, std::int32_t senderPID, double masterVolume,
                          std::string outputDeviceName, std::vector<VexoQuistelAudioAppItem> channels);

    // Channels playing and not muted; muted channels, playing or not.
    std::int64_t activePlayingCount() const;
    std::int64_t mutedCount() const;
    bool isFresh(vexo::Date now, double maxAgeSeconds) const;

    vexo::json::Value toJson() const;
    static VexoQuistelLiveStatus fromJson(const vexo::json::Value& value);
    friend bool operator==(const VexoQuistelLiveStatus&, const VexoQuistelLiveStatus&) = default;
};

// The music player's record.
struct VexoRandelLiveStatus {
    vexo::Date timestamp;
    std::int32_t senderPID = 0;
    std::string title;
    std::string artist;
    std::string album;
    std::string qualityBadge;
    bool isPlaying = false;
    double elapsedSeconds = 0;  // at least 0 through the constructor
    double durationSeconds = 0; // at least 0 through the constructor
    double volume = 0;          // 0 ... 1 through the constructor

    VexoRandelLiveStatus() = default;
    VexoRandelLiveStatus(vexo::Date timestamp, std::int32_t senderPID, std::string title, std::string artist,
                         std::string album, std::string qualityBadge, bool isPlaying, double elapsedSeconds,
                         double durationSeconds, double volume);

    // elapsed / duration within 0 ... 1; 0 for a track without a duration.
    double progress() const;
    bool isFresh(vexo::Date now, double maxAgeSeconds) const;

    vexo::json::Value toJson() const;
    static VexoRandelLiveStatus fromJson(const vexo::json::Value& value);
    friend bool operator==(const VexoRandelLiveStatus&, const VexoRandelLiveStatus&) = default;
};

// The focus timer's record. Decoding needs only the timestamp and the sender; the rest defaults and clamps.
struct VexoTulvarLiveStatus {
    vexo::Date timestamp;
    std::int32_t senderPID = 0;
    bool isRunning = false;
    bool isBreak = false;
    std::string sessionModeRaw = "pomodoro25";
    std::int64_t remainingSeconds = 1500;
    std::int64_t totalSeconds = 1500;
    std::string currentIntention;
    std::optional<std::string> activeTaskID;
    std::optional<std::string> activeTaskTitle;
    std::optional<std::string> activeProjectName;
    bool isShieldActive = false;
    std::int64_t lockedAppsCount = 0;
    std::int64_t blockedDomainsCount = 0;
    bool isStrictMode = false;
    bool isAmbientPlaying = false;
    std::int64_t focusScorePercent = 0;
    std::int64_t completedSessionsToday = 0;
    std::int64_t currentStreakDays = 0;
    double todayProductiveSeconds = 0;
    bool isDockedInsideVexoUrvin = false;

    VexoTulvarLiveStatus() = default;
    VexoTulvarLiveStatus(vexo::Date timestamp, std::int32_t senderPID, bool isRunning, bool isBreak,
                         std::string sessionModeRaw, std::int64_t remainingSeconds, std::int64_t totalSeconds,
                         std::string currentIntention, std::optional<std::string> activeTaskID,
                         std::optional<std::string> activeTaskTitle, std::optional<std::string> activeProjectName,
                         bool isShieldActive, std::int64_t lockedAppsCount, std::int64_t blockedDomainsCount,
                         bool isStrictMode, bool isAmbientPlaying, std::int64_t focusScorePercent,
                         std::int64_t completedSessionsToday, std::int64_t currentStreakDays,
                         double todayProductiveSeconds, bool isDockedInsideVexoUrvin);

    // 1 - remaining / max(total, 1), within 0 ... 1.
    double progress() const;
    bool isFresh(vexo::Date now, double maxAgeSeconds) const;

    vexo::json::Value toJson() const;
    static VexoTulvarLiveStatus fromJson(const vexo::json::Value& value);
    friend bool operator==(const VexoTulvarLiveStatus&, const VexoTulvarLiveStatus&) = default;
};

// A window frame in screen points.
struct VexoScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;  // at least 0 through the constructor (not-a-number gives 0)
    double height = 0; // likewise

    VexoScreenRect() = default;
    VexoScreenRect(double x, double y, double width, double height);

    vexo::json::Value toJson() const;
    static VexoScreenRect fromJson(const vexo::json::Value& value);
    friend bool operator==(const VexoScreenRect&, const VexoScreenRect&) = default;
};

// The task planner's record. Decoding needs only the timestamp and the sender; the rest defaults and clamps.
struct VexoUrvinLiveStatus {
    vexo::Date timestamp;
    std::int32_t senderPID = 0;
    std::int64_t openTodayCount = 0;
    std::int64_t completedTodayCount = 0;
    std::int64_t overdueCount = 0;
    std::int64_t inProgressCount = 0;
    std::int64_t plannedMinutesToday = 0;
    std::int64_t dailyCapacityMinutes = 360;
    std::optional<std::string> nextBestTaskID;
    std::optional<std::string> nextBestTaskTitle;
    std::int64_t nextBestTaskMinutes = 25;
    std::optional<VexoScreenRect> miniPanelFrame;
    std::optional<VexoScreenRect> studioWindowFrame;
    bool isFocusDockedInside = false;

    VexoUrvinLiveStatus() = default;
    VexoUrvinLiveStatus(vexo::Date timestamp, std::int32_t senderPID, std::int64_t openTodayCount,
                        std::int64_t completedTodayCount, std::int64_t overdueCount, std::int64_t inProgressCount,
                        std::int64_t plannedMinutesToday, std::int64_t dailyCapacityMinutes,
                        std::optional<std::string> nextBestTaskID, std::optional<std::string> nextBestTaskTitle,
                        std::int64_t nextBestTaskMinutes, std::optional<VexoScreenRect> miniPanelFrame,
                        std::optional<VexoScreenRect> studioWindowFrame, bool isFocusDockedInside);

    bool isFresh(vexo::Date now, double maxAgeSeconds) const;

    vexo::json::Value toJson() const;
    static VexoUrvinLiveStatus fromJson(const vexo::json::Value& value);
    friend bool operator==(const VexoUrvinLiveStatus&, const VexoUrvinLiveStatus&) = default;
};
