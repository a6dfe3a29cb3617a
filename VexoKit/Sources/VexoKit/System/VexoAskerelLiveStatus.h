// The memory sibling's live-status record and the progress of its offload pass, as published on the
// telemetry bus.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VexoKit/Platform/Date.h"
#include "VexoKit/Platform/Json.h"

struct VexoAskerelOffloadLiveProgress {
    vexo::Date timestamp;
    bool isRunning = false;
    bool isCompletedSummary = false;
    std::int64_t stepIndex = 0;
    std::int64_t totalSteps = 1;        // at least 1 through the constructor
    double fractionCompleted = 0;       // 0 ... 1 through the constructor
    std::string phaseTitleEN;
    std::string phaseTitleTR;
    std::string detailEN;
    std::string detailTR;
    std::int64_t allocatedBytes = 0;
    std::int64_t targetBytes = 0;
    std::vector<std::string> frozenAppNames;
    std::string livePressure;

    VexoAskerelOffloadLiveProgress() = default;
    VexoAskerelOffloadLiveProgress(vexo::Date timestamp, bool isRunning, bool isCompletedSummary,
                                   std::int64_t stepIndex, std::int64_t totalSteps, double fractionCompleted,
                                   std::string phaseTitleEN, std::string phaseTitleTR, std::string detailEN,
                                   std::string detailTR, std::int64_t allocatedBytes, std::int64_t targetBytes,
                                   std::vector<std::string> frozenAppNames, std::string livePressure);

    // Every key required; values kept as read. Throws vexo::json::TypeError.
    vexo::json::Value toJson() const;
    static VexoAskerelOffloadLiveProgress fromJson(const vexo::json::Value& value);
    friend bool operator==(const VexoAskerelOffloadLiveProgress&, const VexoAskerelOffloadLiveProgress&) = default;
};

// Built memberwise, nothing changed; every key but offloadProgress required when decoding.
struct VexoAskerelLiveStatus {
    vexo::Date timestamp;
    std::int32_t senderPID = 0;
    std::int64_t physicalTotalBytes = 0;
    std::int64_t physicalUsedBytes = 0;
    std::int64_t compressedBytes = 0;
    double usedPercent = 0;
    std::int64_t swapTotalBytes = 0;
    std::int64_t swapUsedBytes = 0;
    std::int64_t swapFileCount = 0;
    bool swapEncrypted = false;
    std::string pressureLevel;
    std::int64_t healthScore = 0;
    std::int64_t activeDiskPoolCount = 0;
    std::int64_t diskPoolVirtualBytes = 0;
    std::int64_t diskPoolActualDiskBytes = 0;
    std::vector<std::string> diskPoolNames;
    std::int64_t mountedSparseDiskCount = 0;
    std::int64_t sparseDiskVirtualBytes = 0;
    std::int64_t sparseDiskActualBytes = 0;
    std::vector<std::string> sparseDiskNames;
    std::int64_t mountedRAMDiskCount = 0;
    std::int64_t ramDiskTotalBytes = 0;
    std::vector<std::string> ramDiskNames;
    std::int64_t frozenAppCount = 0;
    std::vector<std::int32_t> frozenPIDs;
    std::int64_t reclaimedFromFrozenBytes = 0;
    std::optional<VexoAskerelOffloadLiveProgress> offloadProgress;

    bool isFresh(vexo::Date now, double maxAgeSeconds) const;
    bool hasVirtualDiskExpansion() const;
    // Sums saturate at the 64-bit limits: the values come from another program.
    std::int64_t totalVirtualPoolCapacityBytes() const;
    std::int64_t totalVirtualDiskActualBytes() const;

    vexo::json::Value toJson() const;
    static VexoAskerelLiveStatus fromJson(const vexo::json::Value& value);
    friend bool operator==(const VexoAskerelLiveStatus&, const VexoAskerelLiveStatus&) = default;
};

// a + b, held at the 64-bit limits instead of overflowing.
std::int64_t vexoSaturatingAdd(std::int64_t a, std::int64_t b);
