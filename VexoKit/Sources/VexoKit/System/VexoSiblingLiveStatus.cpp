/*
 * Holds the live-status records that sibling apps publish, grouped below as system monitor,
 * process manager, audio mixer, music player, focus timer and task planner, each able to write
 * itself to a JSON object and read itself back. Every status carries a timestamp and sender PID,
 * and its isFresh hands both to vexoLiveStatusIsFresh, which wants a recent timestamp and a live
 * sender process. Constructors clamp numbers into ranges. The focus-timer and task-planner
 * decoders go through their constructors and fill missing keys with defaults, so they are clamped
 * too. The other decoders assign fields straight onto a default-built value, so their numbers stay
 * as sent.
 */
#include "VexoKit/System/VexoSiblingLiveStatus.h"

#include <algorithm>
#include <cmath>

#include "VexoKit/Platform/UserProcesses.h"
#include "VexoKit/System/VexoSuiteJson.h"

using vexo::json::Value;
namespace json = vexo::json;
namespace suitejson = vexo::suitejson;

namespace {

// Comparisons written so that not-a-number takes the lower bound.
double atLeast(double value, double lower) { return value >= lower ? value : lower; }
// Integers have no not-a-number, so plain std::max is enough here; atLeast(-3, 0) gives 0 and
// atLeast(7, 0) gives 7.
std::int64_t atLeast(std::int64_t value, std::int64_t lower) { return std::max(value, lower); }

// Works for any optional-like value that tests as a bool and dereferences. An empty value leaves
// the key out of the object entirely instead of writing null, so output from toJson has only the
// keys that hold something.
void putOptional(Value& object, const char* key, const auto& value)
{
    if (value) {
        object[key] = *value;
    }
}

// Builds the vector one element at a time in array order, converting each with json::asString
// under the same key; an empty array gives an empty vector.
std::vector<std::string> requireStrings(const Value& object, std::string_view key)
{
    std::vector<std::string> result;
    for (const auto& item : json::requireArray(object, key)) {
        result.push_back(json::asString(item, key));
    }
    return result;
}

// Same shape as requireStrings, but each element goes through suitejson::asInt32, so the elements
// end up as 32-bit values like senderPID.
std::vector<std::int32_t> requireInt32s(const Value& object, std::string_view key)
{
    std::vector<std::int32_t> result;
    for (const auto& item : json::requireArray(object, key)) {
        result.push_back(suitejson::asInt32(item, key));
    }
    return result;
}

// A missing key and an explicit JSON null both give nothing. Any other value goes to
// VexoScreenRect::fromJson, which calls requireObjectValue, so a number or string here throws
// TypeError and does not read as absent. The rect is built by fromJson and not by the constructor,
// so a negative width stays as sent.
std::optional<VexoScreenRect> optionalRect(const Value& object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    return VexoScreenRect::fromJson(*it);
}

// Each fromJson calls this first, so a non-object input fails with this one message before any
// field is looked up.
void requireObjectValue(const Value& value)
{
    if (!value.is_object()) {
        throw json::TypeError("live status: expected an object");
    }
}

} // namespace

// Shared by every status type's isFresh. A status counts as fresh only if its timestamp is within
// maxAgeSeconds of now, its PID is positive, and the process is reported alive, and the checks run
// in that order.
bool vexoLiveStatusIsFresh(vexo::Date timestamp, std::int32_t senderPID, vexo::Date now, double maxAgeSeconds)
{
    // The absolute value makes a timestamp in the future count the same as one in the past: a
    // timestamp 3 s ahead of now has age 3, just like one 3 s behind.
    const double age = std::fabs(now.timeIntervalSince(timestamp));
    // Written as a negated <= so that a not-a-number age or limit fails the test. With
    // maxAgeSeconds 5, an age of 6 returns false. PIDs 0 and below are turned away here without
    // asking the process table.
    if (!(age <= maxAgeSeconds) || senderPID < 1) {
        return false;
    }
    // Reached only for a recent timestamp and a PID of 1 or more; the answer then rests entirely
    // on vexo::processes::isAlive.
    return vexo::processes::isAlive(senderPID);
}

// MARK: system monitor

std::optional<double> VexoBrivelLiveStatus::headlineTempCelsius() const
{
    // The first engaged reading wins, in the order CPU, SoC, GPU. Engaged means present, so a CPU
    // reading of 0.0 is still chosen over a SoC reading. With all three empty the GPU's empty
    // optional is returned.
    if (cpuTempCelsius) {
        return cpuTempCelsius;
    }
    if (socTempCelsius) {
        return socTempCelsius;
    }
    return gpuTempCelsius;
}

// Only delegates, as every isFresh below does; the status types differ in their payload, not in
// how freshness is judged.
bool VexoBrivelLiveStatus::isFresh(vexo::Date now, double maxAgeSeconds) const
{
    return vexoLiveStatusIsFresh(timestamp, senderPID, now, maxAgeSeconds);
}

// Required fields are always written. The temperatures, fan speed, wattage and drive health appear
// only when present, through putOptional. The timestamp is written with suitejson::dateValue, the
// form suitejson::requireDate reads back.
Value VexoBrivelLiveStatus::toJson() const
{
    Value object = Value::object();
    object["timestamp"] = suitejson::dateValue(timestamp);
    object["senderPID"] = senderPID;
    object["cpuTotalPercent"] = cpuTotalPercent;
    object["gpuTotalPercent"] = gpuTotalPercent;
    object["memoryUsedPercent"] = memoryUsedPercent;
    object["swapUsedBytes"] = swapUsedBytes;
    putOptional(object, "cpuTempCelsius", cpuTempCelsius);
    putOptional(object, "gpuTempCelsius", gpuTempCelsius);
    putOptional(object, "socTempCelsius", socTempCelsius);
    putOptional(object, "fanMaxRPM", fanMaxRPM);
    putOptional(object, "systemWatts", systemWatts);
    object["healthScore"] = healthScore;
    object["thermalState"] = thermalState;
    putOptional(object, "nvmeHealthPercent", nvmeHealthPercent);
    return object;
}

// Fills a default-constructed status field by field: required keys through require*, optional ones
// through optional*. Key order in the object does not matter.
VexoBrivelLiveStatus VexoBrivelLiveStatus::fromJson(const Value& value)
{
    requireObjectValue(value);
    VexoBrivelLiveStatus status;
    status.timestamp = suitejson::requireDate(value, "timestamp");
    status.senderPID = suitejson::requireInt32(value, "senderPID");
    status.cpuTotalPercent = json::requireDouble(value, "cpuTotalPercent");
    status.gpuTotalPercent = json::requireDouble(value, "gpuTotalPercent");
    status.memoryUsedPercent = json::requireDouble(value, "memoryUsedPercent");
    status.swapUsedBytes = json::requireInt(value, "swapUsedBytes");
    status.cpuTempCelsius = json::optionalDouble(value, "cpuTempCelsius");
    status.gpuTempCelsius = json::optionalDouble(value, "gpuTempCelsius");
    status.socTempCelsius = json::optionalDouble(value, "socTempCelsius");
    status.fanMaxRPM = json::optionalInt(value, "fanMaxRPM");
    status.systemWatts = json::optionalDouble(value, "systemWatts");
    status.healthScore = json::requireInt(value, "healthScore");
    status.thermalState = json::requireString(value, "thermalState");
    status.nvmeHealthPercent = json::optionalInt(value, "nvmeHealthPercent");
    return status;
}

// MARK: process manager

bool VexoCarnithLiveStatus::isFresh(vexo::Date now, double maxAgeSeconds) const
{
    return vexoLiveStatusIsFresh(timestamp, senderPID, now, maxAgeSeconds);
}

// The name list and the frozen-PID list go straight into the JSON object as arrays. The focus
// profile name is left out when there is none.
Value VexoCarnithLiveStatus::toJson() const
{
    Value object = Value::object();
    object["timestamp"] = suitejson::dateValue(timestamp);
    object["senderPID"] = senderPID;
    object["totalProcessCount"] = totalProcessCount;
    object["unresponsiveCount"] = unresponsiveCount;
    object["problematicCount"] = problematicCount;
    object["unresponsiveAppNames"] = unresponsiveAppNames;
    object["memoryLeakCount"] = memoryLeakCount;
    object["autoFrozenPIDs"] = autoFrozenPIDs;
    putOptional(object, "activeFocusProfileName", activeFocusProfileName);
    object["reclaimedFocusBytes"] = reclaimedFocusBytes;
    object["listeningPortCount"] = listeningPortCount;
    return object;
}

// The two lists are read element by element through the local helpers, so the names must be
// strings and the PIDs must be 32-bit integers.
VexoCarnithLiveStatus VexoCarnithLiveStatus::fromJson(const Value& value)
{
    requireObjectValue(value);
    VexoCarnithLiveStatus status;
    status.timestamp = suitejson::requireDate(value, "timestamp");
    status.senderPID = suitejson::requireInt32(value, "senderPID");
    status.totalProcessCount = json::requireInt(value, "totalProcessCount");
    status.unresponsiveCount = json::requireInt(value, "unresponsiveCount");
    status.problematicCount = json::requireInt(value, "problematicCount");
    status.unresponsiveAppNames = requireStrings(value, "unresponsiveAppNames");
    status.memoryLeakCount = json::requireInt(value, "memoryLeakCount");
    status.autoFrozenPIDs = requireInt32s(value, "autoFrozenPIDs");
    status.activeFocusProfileName = json::optionalString(value, "activeFocusProfileName");
    status.reclaimedFocusBytes = json::requireInt(value, "reclaimedFocusBytes");
    status.listeningPortCount = json::requireInt(value, "listeningPortCount");
    return status;
}

// MARK: audio mixer

VexoQuistelAudioAppItem::VexoQuistelAudioAppItem(std::string id, std::string bundleID, std::string appName,
                                                 bool isPlayingAudio, bool isMuted, double volume, float rmsLevel)
    : id(std::move(id))
    , bundleID(std::move(bundleID))
    , appName(std::move(appName))
    , isPlayingAudio(isPlayingAudio)
    , isMuted(isMuted)
    , volume(atLeast(std::min(volume, 2.0), 0.0))
    , rmsLevel(rmsLevel < 0 ? 0.0f : rmsLevel)
{
}

// All seven keys are always written, with volume and rmsLevel as they are stored on the item.
Value VexoQuistelAudioAppItem::toJson() const
{
    return Value{{"id", id},
                 {"bundleID", bundleID},
                 {"appName", appName},
                 {"isPlayingAudio", isPlayingAudio},
                 {"isMuted", isMuted},
                 {"volume", volume},
                 {"rmsLevel", rmsLevel}};
}

// Skips the constructor, so a volume outside 0 to 2 or a negative rmsLevel is kept as sent.
// rmsLevel is read as a double and narrowed to float.
VexoQuistelAudioAppItem VexoQuistelAudioAppItem::fromJson(const Value& value)
{
    requireObjectValue(value);
    VexoQuistelAudioAppItem item;
    item.id = json::requireString(value, "id");
    item.bundleID = json::requireString(value, "bundleID");
    item.appName = json::requireString(value, "appName");
    item.isPlayingAudio = json::requireBool(value, "isPlayingAudio");
    item.isMuted = json::requireBool(value, "isMuted");
    item.volume = json::requireDouble(value, "volume");
    item.rmsLevel = static_cast<float>(json::requireDouble(value, "rmsLevel"));
    return item;
}

// masterVolume is capped at 1 first and then raised to 0: 1.4 gives 1.0 and -0.2 gives 0.0. A
// not-a-number passes through std::min, because the comparison fails, and atLeast then turns it
// into 0.0.
VexoQuistelLiveStatus::VexoQuistelLiveStatus(vexo::Date timestamp, std::int32_t senderPID, double masterVolume,
                                             std::string outputDeviceName,
                                             std::vector<VexoQuistelAudioAppItem> channels)
    : timestamp(timestamp)
    , senderPID(senderPID)
    , masterVolume(atLeast(std::min(masterVolume, 1.0), 0.0))
    , outputDeviceName(std::move(outputDeviceName))
    , channels(std::move(channels))
{
}

// A channel counts only if it is playing and not muted. A muted channel that is playing counts in
// mutedCount instead. For channels {playing, playing+muted, idle+muted} this gives 1, and
// mutedCount gives 2.
std::int64_t VexoQuistelLiveStatus::activePlayingCount() const
{
    return std::count_if(channels.begin(), channels.end(),
                         [](const auto& channel) { return channel.isPlayingAudio && !channel.isMuted; });
}

// Counts every muted channel, whether or not it is playing, so this count and activePlayingCount
// never share a channel.
std::int64_t VexoQuistelLiveStatus::mutedCount() const
{
    return std::count_if(channels.begin(), channels.end(), [](const auto& channel) { return channel.isMuted; });
}

bool VexoQuistelLiveStatus::isFresh(vexo::Date now, double maxAgeSeconds) const
{
    return vexoLiveStatusIsFresh(timestamp, senderPID, now, maxAgeSeconds);
}

// Channels are written in vector order, each as its own toJson object, so the array order matches
// the channels order that fromJson rebuilds.
Value VexoQuistelLiveStatus::toJson() const
{
    Value list = Value::array();
    for (const auto& channel : channels) {
        list.push_back(channel.toJson());
    }
    return Value{{"timestamp", suitejson::dateValue(timestamp)},
                 {"senderPID", senderPID},
                 {"masterVolume", masterVolume},
                 {"outputDeviceName", outputDeviceName},
                 {"channels", std::move(list)}};
}

// masterVolume is taken as sent, without the constructor's 0 to 1 clamp. An empty channels array
// gives a status with no channels.
VexoQuistelLiveStatus VexoQuistelLiveStatus::fromJson(const Value& value)
{
    requireObjectValue(value);
    VexoQuistelLiveStatus status;
    status.timestamp = suitejson::requireDate(value, "timestamp");
    status.senderPID = suitejson::requireInt32(value, "senderPID");
    status.masterVolume = json::requireDouble(value, "masterVolume");
    status.outputDeviceName = json::requireString(value, "outputDeviceName");
    for (const auto& channel : json::requireArray(value, "channels")) {
        status.channels.push_back(VexoQuistelAudioAppItem::fromJson(channel));
    }
    return status;
}

// MARK: music player

VexoRandelLiveStatus::VexoRandelLiveStatus(vexo::Date timestamp, std::int32_t senderPID, std::string title,
                                           std::string artist, std::string album, std::string qualityBadge,
                                           bool isPlaying, double elapsedSeconds, double durationSeconds,
                                           double volume)
    : timestamp(timestamp)
    , senderPID(senderPID)
    , title(std::move(title))
    , artist(std::move(artist))
    , album(std::move(album))
    , qualityBadge(std::move(qualityBadge))
    , isPlaying(isPlaying)
    , elapsedSeconds(atLeast(elapsedSeconds, 0.0))
    , durationSeconds(atLeast(durationSeconds, 0.0))
    , volume(std::min(atLeast(volume, 0.0), 1.0))
{
}

// The negated test turns zero, negative and not-a-number durations into progress 0. Otherwise the
// ratio is held to 0 to 1: 30 of 120 s gives 0.25, and 90 of 60 s gives 1.0.
double VexoRandelLiveStatus::progress() const
{
    if (!(durationSeconds > 0)) {
        return 0;
    }
    return std::min(atLeast(elapsedSeconds / durationSeconds, 0.0), 1.0);
}

bool VexoRandelLiveStatus::isFresh(vexo::Date now, double maxAgeSeconds) const
{
    return vexoLiveStatusIsFresh(timestamp, senderPID, now, maxAgeSeconds);
}

// Every field is written unconditionally, because this type has no optional members.
Value VexoRandelLiveStatus::toJson() const
{
    return Value{{"timestamp", suitejson::dateValue(timestamp)},
                 {"senderPID", senderPID},
                 {"title", title},
                 {"artist", artist},
                 {"album", album},
                 {"qualityBadge", qualityBadge},
                 {"isPlaying", isPlaying},
                 {"elapsedSeconds", elapsedSeconds},
                 {"durationSeconds", durationSeconds},
                 {"volume", volume}};
}

// Assigns decoded values directly, so the constructor's limits on elapsed time, duration and
// volume do not apply; progress() still clamps its own result.
VexoRandelLiveStatus VexoRandelLiveStatus::fromJson(const Value& value)
{
    requireObjectValue(value);
    VexoRandelLiveStatus status;
    status.timestamp = suitejson::requireDate(value, "timestamp");
    status.senderPID = suitejson::requireInt32(value, "senderPID");
    status.title = json::requireString(value, "title");
    status.artist = json::requireString(value, "artist");
    status.album = json::requireString(value, "album");
    status.qualityBadge = json::requireString(value, "qualityBadge");
    status.isPlaying = json::requireBool(value, "isPlaying");
    status.elapsedSeconds = json::requireDouble(value, "elapsedSeconds");
    status.durationSeconds = json::requireDouble(value, "durationSeconds");
    status.volume = json::requireDouble(value, "volume");
    return status;
}

// MARK: focus timer

VexoTulvarLiveStatus::VexoTulvarLiveStatus(
    vexo::Date timestamp, std::int32_t senderPID, bool isRunning, bool isBreak, std::string sessionModeRaw,
    std::int64_t remainingSeconds, std::int64_t totalSeconds, std::string currentIntention,
    std::optional<std::string> activeTaskID, std::optional<std::string> activeTaskTitle,
    std::optional<std::string> activeProjectName, bool isShieldActive, std::int64_t lockedAppsCount,
    std::int64_t blockedDomainsCount, bool isStrictMode, bool isAmbientPlaying, std::int64_t focusScorePercent,
    std::int64_t completedSessionsToday, std::int64_t currentStreakDays, double todayProductiveSeconds,
    bool isDockedInsideVexoUrvin)
    : timestamp(timestamp)
    , senderPID(senderPID)
    , isRunning(isRunning)
    , isBreak(isBreak)
    , sessionModeRaw(std::move(sessionModeRaw))
    , remainingSeconds(atLeast(remainingSeconds, std::int64_t{0}))
    , totalSeconds(atLeast(totalSeconds, std::int64_t{1}))
    , currentIntention(std::move(currentIntention))
    , activeTaskID(std::move(activeTaskID))
    , activeTaskTitle(std::move(activeTaskTitle))
    , activeProjectName(std::move(activeProjectName))
    , isShieldActive(isShieldActive)
    , lockedAppsCount(atLeast(lockedAppsCount, std::int64_t{0}))
    , blockedDomainsCount(atLeast(blockedDomainsCount, std::int64_t{0}))
    , isStrictMode(isStrictMode)
    , isAmbientPlaying(isAmbientPlaying)
    , focusScorePercent(std::clamp<std::int64_t>(focusScorePercent, 0, 100))
    , completedSessionsToday(atLeast(completedSessionsToday, std::int64_t{0}))
    , currentStreakDays(atLeast(currentStreakDays, std::int64_t{0}))
    , todayProductiveSeconds(atLeast(todayProductiveSeconds, 0.0))
    , isDockedInsideVexoUrvin(isDockedInsideVexoUrvin)
{
}

// Progress is the share of the session already spent. Flooring the total at 1 avoids dividing by
// zero even if totalSeconds was set to 0 after construction. For 300 s left of 1500, 1 - 0.2 gives
// 0.8. For 2000 s left of 1500 the result is negative and gives 0. A negative remainder gives more
// than 1 and is held at 1.
double VexoTulvarLiveStatus::progress() const
{
    const double total = static_cast<double>(std::max<std::int64_t>(totalSeconds, 1));
    return std::min(atLeast(1.0 - static_cast<double>(remainingSeconds) / total, 0.0), 1.0);
}

bool VexoTulvarLiveStatus::isFresh(vexo::Date now, double maxAgeSeconds) const
{
    return vexoLiveStatusIsFresh(timestamp, senderPID, now, maxAgeSeconds);
}

// The three task fields are added after the main object is built and only when present, so a
// status with no active task has no such keys.
Value VexoTulvarLiveStatus::toJson() const
{
    Value object{{"timestamp", suitejson::dateValue(timestamp)},
                 {"senderPID", senderPID},
                 {"isRunning", isRunning},
                 {"isBreak", isBreak},
                 {"sessionModeRaw", sessionModeRaw},
                 {"remainingSeconds", remainingSeconds},
                 {"totalSeconds", totalSeconds},
                 {"currentIntention", currentIntention},
                 {"isShieldActive", isShieldActive},
                 {"lockedAppsCount", lockedAppsCount},
                 {"blockedDomainsCount", blockedDomainsCount},
                 {"isStrictMode", isStrictMode},
                 {"isAmbientPlaying", isAmbientPlaying},
                 {"focusScorePercent", focusScorePercent},
                 {"completedSessionsToday", completedSessionsToday},
                 {"currentStreakDays", currentStreakDays},
                 {"todayProductiveSeconds", todayProductiveSeconds},
                 {"isDockedInsideVexoUrvin", isDockedInsideVexoUrvin}};
    putOptional(object, "activeTaskID", activeTaskID);
    putOptional(object, "activeTaskTitle", activeTaskTitle);
    putOptional(object, "activeProjectName", activeProjectName);
    return object;
}

// Only timestamp and senderPID are required. Every other missing key takes a default, for example
// 1500 s for both durations and pomodoro25 for the mode. With totalSeconds 0 and no
// remainingSeconds, the total is clamped to 1 while the remainder stays at 1500, so progress()
// gives 0.
VexoTulvarLiveStatus VexoTulvarLiveStatus::fromJson(const Value& value)
{
    requireObjectValue(value);
    // Through the constructor, so decoded values are clamped exactly as constructed ones.
    return VexoTulvarLiveStatus(
        suitejson::requireDate(value, "timestamp"), suitejson::requireInt32(value, "senderPID"),
        json::optionalBool(value, "isRunning").value_or(false), json::optionalBool(value, "isBreak").value_or(false),
        json::optionalString(value, "sessionModeRaw").value_or("pomodoro25"),
        json::optionalInt(value, "remainingSeconds").value_or(1500),
        json::optionalInt(value, "totalSeconds").value_or(1500),
        json::optionalString(value, "currentIntention").value_or(""), json::optionalString(value, "activeTaskID"),
        json::optionalString(value, "activeTaskTitle"), json::optionalString(value, "activeProjectName"),
        json::optionalBool(value, "isShieldActive").value_or(false),
        json::optionalInt(value, "lockedAppsCount").value_or(0),
        json::optionalInt(value, "blockedDomainsCount").value_or(0),
        json::optionalBool(value, "isStrictMode").value_or(false),
        json::optionalBool(value, "isAmbientPlaying").value_or(false),
        json::optionalInt(value, "focusScorePercent").value_or(0),
        json::optionalInt(value, "completedSessionsToday").value_or(0),
        json::optionalInt(value, "currentStreakDays").value_or(0),
        json::optionalDouble(value, "todayProductiveSeconds").value_or(0),
        json::optionalBool(value, "isDockedInsideVexoUrvin").value_or(false));
}

// MARK: task planner

VexoScreenRect::VexoScreenRect(double x, double y, double width, double height)
    : x(x)
    , y(y)
    , width(atLeast(width, 0.0))
    , height(atLeast(height, 0.0))
{
}

// Writes the stored values; the width and height came through the constructor's floor of 0 only if
// the rect was built there.
Value VexoScreenRect::toJson() const { return Value{{"x", x}, {"y", y}, {"width", width}, {"height", height}}; }

// Skips the constructor, so a negative width or height from JSON is kept as sent. All four keys
// are required.
VexoScreenRect VexoScreenRect::fromJson(const Value& value)
{
    requireObjectValue(value);
    VexoScreenRect rect;
    rect.x = json::requireDouble(value, "x");
    rect.y = json::requireDouble(value, "y");
    rect.width = json::requireDouble(value, "width");
    rect.height = json::requireDouble(value, "height");
    return rect;
}

// Counts are floored at 0, but daily capacity is floored at 30 minutes and the next task length at
// 5: a capacity of 10 becomes 30, and a task length of 0 becomes 5. The two frames are copied as
// given.
VexoUrvinLiveStatus::VexoUrvinLiveStatus(vexo::Date timestamp, std::int32_t senderPID, std::int64_t openTodayCount,
                                         std::int64_t completedTodayCount, std::int64_t overdueCount,
                                         std::int64_t inProgressCount, std::int64_t plannedMinutesToday,
                                         std::int64_t dailyCapacityMinutes, std::optional<std::string> nextBestTaskID,
                                         std::optional<std::string> nextBestTaskTitle,
                                         std::int64_t nextBestTaskMinutes, std::optional<VexoScreenRect> miniPanelFrame,
                                         std::optional<VexoScreenRect> studioWindowFrame, bool isFocusDockedInside)
    : timestamp(timestamp)
    , senderPID(senderPID)
    , openTodayCount(atLeast(openTodayCount, std::int64_t{0}))
    , completedTodayCount(atLeast(completedTodayCount, std::int64_t{0}))
    , overdueCount(atLeast(overdueCount, std::int64_t{0}))
    , inProgressCount(atLeast(inProgressCount, std::int64_t{0}))
    , plannedMinutesToday(atLeast(plannedMinutesToday, std::int64_t{0}))
    , dailyCapacityMinutes(atLeast(dailyCapacityMinutes, std::int64_t{30}))
    , nextBestTaskID(std::move(nextBestTaskID))
    , nextBestTaskTitle(std::move(nextBestTaskTitle))
    , nextBestTaskMinutes(atLeast(nextBestTaskMinutes, std::int64_t{5}))
    , miniPanelFrame(miniPanelFrame)
    , studioWindowFrame(studioWindowFrame)
    , isFocusDockedInside(isFocusDockedInside)
{
}

bool VexoUrvinLiveStatus::isFresh(vexo::Date now, double maxAgeSeconds) const
{
    return vexoLiveStatusIsFresh(timestamp, senderPID, now, maxAgeSeconds);
}

// The frames are written as nested rect objects only when present. The task ID and title are left
// out when empty.
Value VexoUrvinLiveStatus::toJson() const
{
    Value object{{"timestamp", suitejson::dateValue(timestamp)},
                 {"senderPID", senderPID},
                 {"openTodayCount", openTodayCount},
                 {"completedTodayCount", completedTodayCount},
                 {"overdueCount", overdueCount},
                 {"inProgressCount", inProgressCount},
                 {"plannedMinutesToday", plannedMinutesToday},
                 {"dailyCapacityMinutes", dailyCapacityMinutes},
                 {"nextBestTaskMinutes", nextBestTaskMinutes},
                 {"isFocusDockedInside", isFocusDockedInside}};
    putOptional(object, "nextBestTaskID", nextBestTaskID);
    putOptional(object, "nextBestTaskTitle", nextBestTaskTitle);
    if (miniPanelFrame) {
        object["miniPanelFrame"] = miniPanelFrame->toJson();
    }
    if (studioWindowFrame) {
        object["studioWindowFrame"] = studioWindowFrame->toJson();
    }
    return object;
}

// Only timestamp and senderPID are required. Missing counts default to 0, capacity to 360 minutes
// and the next task length to 25, and all of them then pass through the constructor's floors. A
// frame that is absent or null becomes nothing; any other frame value must decode as a full rect.
VexoUrvinLiveStatus VexoUrvinLiveStatus::fromJson(const Value& value)
{
    requireObjectValue(value);
    return VexoUrvinLiveStatus(suitejson::requireDate(value, "timestamp"), suitejson::requireInt32(value, "senderPID"),
                               json::optionalInt(value, "openTodayCount").value_or(0),
                               json::optionalInt(value, "completedTodayCount").value_or(0),
                               json::optionalInt(value, "overdueCount").value_or(0),
                               json::optionalInt(value, "inProgressCount").value_or(0),
                               json::optionalInt(value, "plannedMinutesToday").value_or(0),
                               json::optionalInt(value, "dailyCapacityMinutes").value_or(360),
                               json::optionalString(value, "nextBestTaskID"),
                               json::optionalString(value, "nextBestTaskTitle"),
                               json::optionalInt(value, "nextBestTaskMinutes").value_or(25),
                               optionalRect(value, "miniPanelFrame"), optionalRect(value, "studioWindowFrame"),
                               json::optionalBool(value, "isFocusDockedInside").value_or(false));
}
