// The merged picture of the machine's memory that the suite's memory widgets show: the kernel's figures,
// the memory sibling's virtual disks and frozen applications, and the short texts made from them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VexoKit/System/VexoAskerelLiveStatus.h"

struct VexoVirtualMemorySummary {
    std::int64_t physicalTotalBytes = 0;
    std::int64_t physicalUsedBytes = 0;
    std::int64_t compressedBytes = 0;
    std::int64_t swapTotalBytes = 0;
    std::int64_t swapUsedBytes = 0;
    std::int64_t swapFileCount = 0;
    bool swapEncrypted = false;
    std::string pressureLevel;
    bool isVexoAskerelRunning = false;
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

    // Byte sums saturate at the 64-bit maximum.
    std::int64_t totalVirtualAllocatedBytes() const;
    std::int64_t totalVirtualUsedBytes() const;
    std::int64_t totalVexoAskerelVirtualCapacityBytes() const;
    std::int64_t totalEffectiveMemoryCapacityBytes() const;
    std::int64_t totalEffectiveUsedBytes() const;
    // Percentages within 0 ... 100; 0 without a base.
    double physicalUsedPercent() const;
    double swapUsedPercent() const;
    double virtualUsedPercent() const;
    bool isSwapActive() const;
    bool isVexoAskerelVirtualExpansionActive() const;
    bool isAnyVirtualMemoryActive() const;
    // "0 B", or used " / " allocated.
    std::string virtualSpaceUsageText() const;
    // "Pool 2.00 GB + vDisk 1.00 GB + RAMDisk 512.0 MB + Swap 1.50 GB" as far as each applies.
    std::string compactBadgeText() const;
    // "150G", "2.5G", "400M", "0G".
    std::string compactVirtualUsedToken() const;

    friend bool operator==(const VexoVirtualMemorySummary&, const VexoVirtualMemorySummary&) = default;
};

// The kernel's figures (Linux sources in VexoMemoryProbe).
struct VexoKernelMemory {
    std::int64_t physicalTotal = 0;
    std::int64_t physicalUsed = 0;
    std::int64_t compressed = 0;
    std::int64_t swapTotal = 0;
    std::int64_t swapUsed = 0;
    bool swapEncrypted = true;
    std::string pressureLevel = "normal";
};

// The memory sibling's sparse disk images that are mounted.
struct VexoSparseDiskScan {
    std::int64_t count = 0;
    std::int64_t totalCapacityBytes = 0;
    std::int64_t usedBytes = 0;
    std::vector<std::string> names;
};

// The window in which the memory sibling's status counts, whatever a reader's own setting.
inline constexpr double kVexoAskerelStatusWindowSeconds = 18;

// The merge: a status that counts (fresh within the window, its writer alive) supplies the sibling's
// figures and no scan runs; otherwise the kernel's figures and the scan's sparse disks.
VexoVirtualMemorySummary vexoMergeMemorySummary(const VexoKernelMemory& kernel,
                                                const std::optional<VexoAskerelLiveStatus>& countingStatus,
                                                const std::function<VexoSparseDiskScan()>& scanSparseDisks);
