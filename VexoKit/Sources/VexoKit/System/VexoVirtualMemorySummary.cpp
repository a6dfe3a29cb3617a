/*
 * Builds one flat summary of memory figures by merging kernel readings with the memory sibling's
 * live status, then derives totals, percentages, flags and short labels from it. The merge fills
 * the fields, and every query method only reads them. Two helpers keep percentages within 0 to 100
 * and route every multi-term total through vexoSaturatingAdd. A live status wins for most fields;
 * without one, kernel figures are combined with a sparse disk scan.
 */
#include "VexoKit/System/VexoVirtualMemorySummary.h"

#include <algorithm>

#include <fmt/format.h>

#include "VexoKit/Utilities/VexoByteFormatter.h"

namespace {

// A whole below 1 gives 0, so there is no division by zero or by a negative base. Otherwise the
// ratio is clamped: part 3 of 4 gives 75 and part 5 of 4 gives 100.
double percent(std::int64_t part, std::int64_t whole)
{
    if (whole < 1) {
        return 0;
    }
    return std::clamp(static_cast<double>(part) / static_cast<double>(whole) * 100.0, 0.0, 100.0);
}

// Adds left to right through vexoSaturatingAdd starting from 0, so an empty list gives 0.
std::int64_t sum(std::initializer_list<std::int64_t> values)
{
    std::int64_t total = 0;
    for (const auto value : values) {
        total = vexoSaturatingAdd(total, value);
    }
    return total;
}

} // namespace

std::int64_t VexoVirtualMemorySummary::totalVirtualAllocatedBytes() const
{
    // Swap counts as the larger of its total and used figures, so used swap beyond the reported
    // total still counts as allocated: with total 1 GB and used 2 GB the swap term is 2 GB. Disk
    // pools and sparse disks count at their virtual size.
    return sum({diskPoolVirtualBytes, sparseDiskVirtualBytes, ramDiskTotalBytes, std::max(swapTotalBytes, swapUsedBytes)});
}

std::int64_t VexoVirtualMemorySummary::totalVirtualUsedBytes() const
{
    // The used side counts the actual on-disk bytes of pools and sparse disks, against their
    // virtual size on the allocated side. RAM disks count fully on both sides.
    return sum({swapUsedBytes, diskPoolActualDiskBytes, sparseDiskActualBytes, ramDiskTotalBytes});
}

std::int64_t VexoVirtualMemorySummary::totalVexoAskerelVirtualCapacityBytes() const
{
    return sum({diskPoolVirtualBytes, sparseDiskVirtualBytes, ramDiskTotalBytes});
}

std::int64_t VexoVirtualMemorySummary::totalEffectiveMemoryCapacityBytes() const
{
    return vexoSaturatingAdd(physicalTotalBytes, totalVirtualAllocatedBytes());
}

std::int64_t VexoVirtualMemorySummary::totalEffectiveUsedBytes() const
{
    return vexoSaturatingAdd(physicalUsedBytes, totalVirtualUsedBytes());
}

double VexoVirtualMemorySummary::physicalUsedPercent() const { return percent(physicalUsedBytes, physicalTotalBytes); }

double VexoVirtualMemorySummary::swapUsedPercent() const { return percent(swapUsedBytes, swapTotalBytes); }

double VexoVirtualMemorySummary::virtualUsedPercent() const
{
    return percent(totalVirtualUsedBytes(), totalVirtualAllocatedBytes());
}

bool VexoVirtualMemorySummary::isSwapActive() const { return swapUsedBytes >= 1 || swapTotalBytes > 0; }

bool VexoVirtualMemorySummary::isVexoAskerelVirtualExpansionActive() const
{
    return activeDiskPoolCount >= 1 || mountedSparseDiskCount >= 1 || mountedRAMDiskCount >= 1;
}

bool VexoVirtualMemorySummary::isAnyVirtualMemoryActive() const
{
    // Unlike isSwapActive, a swap area that exists but holds nothing does not count here.
    return isVexoAskerelVirtualExpansionActive() || swapUsedBytes > 0;
}

std::string VexoVirtualMemorySummary::virtualSpaceUsageText() const
{
    const std::int64_t allocated = totalVirtualAllocatedBytes();
    if (allocated < 1) {
        return "0 B";
    }
    return VexoByteFormatter::format(totalVirtualUsedBytes()) + " / " + VexoByteFormatter::format(allocated);
}

std::string VexoVirtualMemorySummary::compactBadgeText() const
{
    std::vector<std::string> parts;
    if (activeDiskPoolCount >= 1) {
        parts.push_back("Pool " + VexoByteFormatter::format(diskPoolVirtualBytes));
    }
    if (mountedSparseDiskCount > 0) {
        parts.push_back("vDisk " + VexoByteFormatter::format(sparseDiskVirtualBytes));
    }
    if (mountedRAMDiskCount > 0) {
        parts.push_back("RAMDisk " + VexoByteFormatter::format(ramDiskTotalBytes));
    }
    // Used swap is shown whenever there is any. An empty but existing swap area is shown only when
    // no other part applies, e.g. a swap total of 1 GB alone gives "Swap 0 B / 1.00 GB".
    if (swapUsedBytes >= 1) {
        parts.push_back("Swap " + VexoByteFormatter::format(swapUsedBytes));
    } else if (swapTotalBytes >= 1 && parts.empty()) {
        parts.push_back("Swap 0 B / " + VexoByteFormatter::format(swapTotalBytes));
    }
    std::string text;
    // Parts are joined with " + "; with no parts the result is an empty string.
    for (const auto& part : parts) {
        text += (text.empty() ? "" : " + ") + part;
    }
    return text;
}

std::string VexoVirtualMemorySummary::compactVirtualUsedToken() const
{
    const std::int64_t used = totalVirtualUsedBytes();
    const std::int64_t allocated = totalVirtualAllocatedBytes();
    // Used bytes take precedence over allocated bytes, in decimal units: 150e9 gives "150G", 2.5e9
    // gives "2.5G" and 4e8 gives "400M".
    if (used >= 1) {
        const double gigabytes = static_cast<double>(used) / 1e9;
        if (gigabytes >= 100) {
            return fmt::format("{:.0f}G", gigabytes);
        }
        if (gigabytes >= 1) {
            return fmt::format("{:.1f}G", gigabytes);
        }
        return fmt::format("{:.0f}M", static_cast<double>(used) / 1e6);
    }
    // With nothing used, the allocated size is shown, with one decimal below 10 GB, e.g. 8e9 gives
    // "8.0G".
    if (allocated >= 1) {
        const double gigabytes = static_cast<double>(allocated) / 1e9;
        return gigabytes >= 10 ? fmt::format("{:.0f}G", gigabytes) : fmt::format("{:.1f}G", gigabytes);
    }
    return "0G";
}

VexoVirtualMemorySummary vexoMergeMemorySummary(const VexoKernelMemory& kernel,
                                                const std::optional<VexoAskerelLiveStatus>& countingStatus,
                                                const std::function<VexoSparseDiskScan()>& scanSparseDisks)
{
    VexoVirtualMemorySummary summary;
    // A live status supplies every sibling field and marks the sibling as running, and the sparse
    // disk scan is never called on this path.
    if (countingStatus) {
        const VexoAskerelLiveStatus& status = *countingStatus;
        // Physical and compressed figures prefer the status but fall back to the kernel's when the
        // status reports zero or less; swap takes the larger of the two sources.
        const auto positiveOr = [](std::int64_t value, std::int64_t fallback) { return value > 0 ? value : fallback; };
        summary.physicalTotalBytes = positiveOr(status.physicalTotalBytes, kernel.physicalTotal);
        summary.physicalUsedBytes = positiveOr(status.physicalUsedBytes, kernel.physicalUsed);
        summary.compressedBytes = positiveOr(status.compressedBytes, kernel.compressed);
        summary.swapTotalBytes = std::max(kernel.swapTotal, status.swapTotalBytes);
        summary.swapUsedBytes = std::max(kernel.swapUsed, status.swapUsedBytes);
        summary.swapFileCount = status.swapFileCount;
        summary.swapEncrypted = status.swapEncrypted;
        summary.pressureLevel = status.pressureLevel;
        summary.isVexoAskerelRunning = true;
        summary.activeDiskPoolCount = status.activeDiskPoolCount;
        summary.diskPoolVirtualBytes = status.diskPoolVirtualBytes;
        summary.diskPoolActualDiskBytes = status.diskPoolActualDiskBytes;
        summary.diskPoolNames = status.diskPoolNames;
        summary.mountedSparseDiskCount = status.mountedSparseDiskCount;
        summary.sparseDiskVirtualBytes = status.sparseDiskVirtualBytes;
        summary.sparseDiskActualBytes = status.sparseDiskActualBytes;
        summary.sparseDiskNames = status.sparseDiskNames;
        summary.mountedRAMDiskCount = status.mountedRAMDiskCount;
        summary.ramDiskTotalBytes = status.ramDiskTotalBytes;
        summary.ramDiskNames = status.ramDiskNames;
        summary.frozenAppCount = status.frozenAppCount;
        summary.frozenPIDs = status.frozenPIDs;
        summary.reclaimedFromFrozenBytes = status.reclaimedFromFrozenBytes;
        return summary;
    }
    // Without a status only kernel figures and the scan fill the summary, so swap file count, disk
    // pools, RAM disks and frozen applications stay at their zero defaults and
    // isVexoAskerelRunning stays false.
    summary.physicalTotalBytes = kernel.physicalTotal;
    summary.physicalUsedBytes = kernel.physicalUsed;
    summary.compressedBytes = kernel.compressed;
    summary.swapTotalBytes = kernel.swapTotal;
    summary.swapUsedBytes = kernel.swapUsed;
    summary.swapEncrypted = kernel.swapEncrypted;
    summary.pressureLevel = kernel.pressureLevel;
    // An empty std::function is not called and yields a default scan with no disks.
    const VexoSparseDiskScan scan = scanSparseDisks ? scanSparseDisks() : VexoSparseDiskScan{};
    summary.mountedSparseDiskCount = scan.count;
    summary.sparseDiskVirtualBytes = scan.totalCapacityBytes;
    summary.sparseDiskActualBytes = scan.usedBytes;
    summary.sparseDiskNames = scan.names;
    return summary;
}
