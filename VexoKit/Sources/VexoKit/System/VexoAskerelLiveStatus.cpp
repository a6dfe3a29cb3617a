/*
 * Turns the memory sibling's live-status record and its optional offload progress into JSON
 * objects and back, and derives a few totals from the status counts. Encoding writes every field
 * under its own name. Decoding first checks that the value is an object, then reads each key with
 * the library's require helpers, so a missing or mistyped key throws before a result exists.
 * Offload progress is nested as one optional object, omitted when empty and read back only when
 * present and not null. Byte totals are combined with a saturating add, because the counts arrive
 * from another program and may be extreme.
 */
#include "VexoKit/System/VexoAskerelLiveStatus.h"

#include <algorithm>
#include <limits>

#include "VexoKit/System/VexoSiblingLiveStatus.h"
#include "VexoKit/System/VexoSuiteJson.h"

using vexo::json::Value;
namespace json = vexo::json;
namespace suitejson = vexo::suitejson;

namespace {

// Reads the array under `key` element by element, in order, converting each through json::asString
// with the same key; an empty array gives an empty vector.
std::vector<std::string> requireStrings(const Value& object, std::string_view key)
{
    std::vector<std::string> result;
    for (const auto& item : json::requireArray(object, key)) {
        result.push_back(json::asString(item, key));
    }
    return result;
}

// Runs before any key is read, so a value that is not an object fails here with this one message
// rather than at its first field.
void requireObjectValue(const Value& value)
{
    if (!value.is_object()) {
        throw json::TypeError("live status: expected an object");
    }
}

} // namespace

std::int64_t vexoSaturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    // __builtin_add_overflow stores the wrapped sum and reports whether it overflowed. Overflow
    // can only go in the direction of b's sign, so a positive b means the true sum was above the
    // maximum. Example: max + 1 gives max, and min + (-1) gives min.
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

VexoAskerelOffloadLiveProgress::VexoAskerelOffloadLiveProgress(
    vexo::Date timestamp, bool isRunning, bool isCompletedSummary, std::int64_t stepIndex, std::int64_t totalSteps,
    double fractionCompleted, std::string phaseTitleEN, std::string phaseTitleTR, std::string detailEN,
    std::string detailTR, std::int64_t allocatedBytes, std::int64_t targetBytes,
    std::vector<std::string> frozenAppNames, std::string livePressure)
    : timestamp(timestamp)
    , isRunning(isRunning)
    , isCompletedSummary(isCompletedSummary)
    , stepIndex(stepIndex)
    , totalSteps(std::max<std::int64_t>(totalSteps, 1))
    , fractionCompleted(fractionCompleted > 0 ? std::min(fractionCompleted, 1.0) : 0.0)
    , phaseTitleEN(std::move(phaseTitleEN))
    , phaseTitleTR(std::move(phaseTitleTR))
    , detailEN(std::move(detailEN))
    , detailTR(std::move(detailTR))
    , allocatedBytes(allocatedBytes)
    , targetBytes(targetBytes)
    , frozenAppNames(std::move(frozenAppNames))
    , livePressure(std::move(livePressure))
{
}

Value VexoAskerelOffloadLiveProgress::toJson() const
{
    return Value{{"timestamp", suitejson::dateValue(timestamp)},
                 {"isRunning", isRunning},
                 {"isCompletedSummary", isCompletedSummary},
                 {"stepIndex", stepIndex},
                 {"totalSteps", totalSteps},
                 {"fractionCompleted", fractionCompleted},
                 {"phaseTitleEN", phaseTitleEN},
                 {"phaseTitleTR", phaseTitleTR},
                 {"detailEN", detailEN},
                 {"detailTR", detailTR},
                 {"allocatedBytes", allocatedBytes},
                 {"targetBytes", targetBytes},
                 {"frozenAppNames", frozenAppNames},
                 {"livePressure", livePressure}};
}

VexoAskerelOffloadLiveProgress VexoAskerelOffloadLiveProgress::fromJson(const Value& value)
{
    requireObjectValue(value);
    // Fields are assigned one by one on a default object, so the constructor's clamps on
    // totalSteps and fractionCompleted do not apply: a decoded totalSteps of 0 stays 0.
    VexoAskerelOffloadLiveProgress progress;
    progress.timestamp = suitejson::requireDate(value, "timestamp");
    progress.isRunning = json::requireBool(value, "isRunning");
    progress.isCompletedSummary = json::requireBool(value, "isCompletedSummary");
    progress.stepIndex = json::requireInt(value, "stepIndex");
    progress.totalSteps = json::requireInt(value, "totalSteps");
    progress.fractionCompleted = json::requireDouble(value, "fractionCompleted");
    progress.phaseTitleEN = json::requireString(value, "phaseTitleEN");
    progress.phaseTitleTR = json::requireString(value, "phaseTitleTR");
    progress.detailEN = json::requireString(value, "detailEN");
    progress.detailTR = json::requireString(value, "detailTR");
    progress.allocatedBytes = json::requireInt(value, "allocatedBytes");
    progress.targetBytes = json::requireInt(value, "targetBytes");
    progress.frozenAppNames = requireStrings(value, "frozenAppNames");
    progress.livePressure = json::requireString(value, "livePressure");
    return progress;
}

bool VexoAskerelLiveStatus::isFresh(vexo::Date now, double maxAgeSeconds) const
{
    return vexoLiveStatusIsFresh(timestamp, senderPID, now, maxAgeSeconds);
}

bool VexoAskerelLiveStatus::hasVirtualDiskExpansion() const
{
    // Any one kind of virtual disk is enough; a count of zero or below counts as none of that
    // kind.
    return activeDiskPoolCount > 0 || mountedSparseDiskCount > 0 || mountedRAMDiskCount > 0;
}

std::int64_t VexoAskerelLiveStatus::totalVirtualPoolCapacityBytes() const
{
    // Saturates rather than wrapping, so a huge sender value yields the 64-bit maximum instead of
    // a negative total.
    return vexoSaturatingAdd(diskPoolVirtualBytes, sparseDiskVirtualBytes);
}

std::int64_t VexoAskerelLiveStatus::totalVirtualDiskActualBytes() const
{
    return vexoSaturatingAdd(diskPoolActualDiskBytes, sparseDiskActualBytes);
}

Value VexoAskerelLiveStatus::toJson() const
{
    Value object{{"timestamp", suitejson::dateValue(timestamp)},
                 {"senderPID", senderPID},
                 {"physicalTotalBytes", physicalTotalBytes},
                 {"physicalUsedBytes", physicalUsedBytes},
                 {"compressedBytes", compressedBytes},
                 {"usedPercent", usedPercent},
                 {"swapTotalBytes", swapTotalBytes},
                 {"swapUsedBytes", swapUsedBytes},
                 {"swapFileCount", swapFileCount},
                 {"swapEncrypted", swapEncrypted},
                 {"pressureLevel", pressureLevel},
                 {"healthScore", healthScore},
                 {"activeDiskPoolCount", activeDiskPoolCount},
                 {"diskPoolVirtualBytes", diskPoolVirtualBytes},
                 {"diskPoolActualDiskBytes", diskPoolActualDiskBytes},
                 {"diskPoolNames", diskPoolNames},
                 {"mountedSparseDiskCount", mountedSparseDiskCount},
                 {"sparseDiskVirtualBytes", sparseDiskVirtualBytes},
                 {"sparseDiskActualBytes", sparseDiskActualBytes},
                 {"sparseDiskNames", sparseDiskNames},
                 {"mountedRAMDiskCount", mountedRAMDiskCount},
                 {"ramDiskTotalBytes", ramDiskTotalBytes},
                 {"ramDiskNames", ramDiskNames},
                 {"frozenAppCount", frozenAppCount},
                 {"frozenPIDs", frozenPIDs},
                 {"reclaimedFromFrozenBytes", reclaimedFromFrozenBytes}};
    // Without progress the key is left out entirely, and fromJson treats a missing key as no
    // progress, so an empty optional round-trips as empty.
    if (offloadProgress) {
        object["offloadProgress"] = offloadProgress->toJson();
    }
    return object;
}

VexoAskerelLiveStatus VexoAskerelLiveStatus::fromJson(const Value& value)
{
    requireObjectValue(value);
    VexoAskerelLiveStatus status;
    status.timestamp = suitejson::requireDate(value, "timestamp");
    // The PID and each frozen PID are read through the 32-bit helpers to match the fields'
    // std::int32_t width.
    status.senderPID = suitejson::requireInt32(value, "senderPID");
    status.physicalTotalBytes = json::requireInt(value, "physicalTotalBytes");
    status.physicalUsedBytes = json::requireInt(value, "physicalUsedBytes");
    status.compressedBytes = json::requireInt(value, "compressedBytes");
    status.usedPercent = json::requireDouble(value, "usedPercent");
    status.swapTotalBytes = json::requireInt(value, "swapTotalBytes");
    status.swapUsedBytes = json::requireInt(value, "swapUsedBytes");
    status.swapFileCount = json::requireInt(value, "swapFileCount");
    status.swapEncrypted = json::requireBool(value, "swapEncrypted");
    status.pressureLevel = json::requireString(value, "pressureLevel");
    status.healthScore = json::requireInt(value, "healthScore");
    status.activeDiskPoolCount = json::requireInt(value, "activeDiskPoolCount");
    status.diskPoolVirtualBytes = json::requireInt(value, "diskPoolVirtualBytes");
    status.diskPoolActualDiskBytes = json::requireInt(value, "diskPoolActualDiskBytes");
    status.diskPoolNames = requireStrings(value, "diskPoolNames");
    status.mountedSparseDiskCount = json::requireInt(value, "mountedSparseDiskCount");
    status.sparseDiskVirtualBytes = json::requireInt(value, "sparseDiskVirtualBytes");
    status.sparseDiskActualBytes = json::requireInt(value, "sparseDiskActualBytes");
    status.sparseDiskNames = requireStrings(value, "sparseDiskNames");
    status.mountedRAMDiskCount = json::requireInt(value, "mountedRAMDiskCount");
    status.ramDiskTotalBytes = json::requireInt(value, "ramDiskTotalBytes");
    status.ramDiskNames = requireStrings(value, "ramDiskNames");
    status.frozenAppCount = json::requireInt(value, "frozenAppCount");
    for (const auto& pid : json::requireArray(value, "frozenPIDs")) {
        status.frozenPIDs.push_back(suitejson::asInt32(pid, "frozenPIDs"));
    }
    status.reclaimedFromFrozenBytes = json::requireInt(value, "reclaimedFromFrozenBytes");
    // Absent and explicit null both leave offloadProgress empty; any other value must decode fully
    // or the whole status fails.
    if (const auto it = value.find("offloadProgress"); it != value.end() && !it->is_null()) {
        status.offloadProgress = VexoAskerelOffloadLiveProgress::fromJson(*it);
    }
    return status;
}
