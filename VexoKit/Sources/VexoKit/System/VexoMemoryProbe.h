// Where the memory summary's figures come from on Linux: /proc and /sys for the kernel's memory, swap and
// pressure, and the memory sibling's pool folders and the mount table for its sparse disk images.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VexoKit/System/VexoVirtualMemorySummary.h"

namespace VexoMemoryProbe {

// Reads below `root` ("/" on a running system; a fixture tree in tests):
//   physicalTotal  MemTotal of proc/meminfo (kB × 1024)
//   physicalUsed   MemTotal − MemAvailable within 0 … total; 0 (and compressed 0) without MemAvailable
//   compressed     Zswap of meminfo + mem_used_total of every sys/block/zram*/mm_stat
//   swap           SwapTotal, SwapTotal − SwapFree; meminfo unreadable → 0, 0, encrypted
//   swapEncrypted  every active entry of proc/swaps is a zram device or sits on a device chain (sysfs
//                  "slaves"; a swap file's file-system device) holding a dm target whose dm/uuid starts
//                  with "CRYPT-"; true with no swap
//   pressureLevel  proc/pressure/memory: "critical" for full avg10 ≥ 20 or some avg10 ≥ 60, "warning" for
//                  some avg10 ≥ 10, else (and without the file) "normal"
VexoKernelMemory readKernelMemoryAndSwap(const std::string& root = "/");

// What the sparse-disk scan reads, as seams for tests.
struct SparseDiskSources {
    std::vector<std::string> poolFolders; // in scan order
    std::string mountTable;               // /proc/self/mountinfo text
    std::string userName;
    // Total and available bytes of a mounted volume; nothing when they cannot be read.
    std::function<std::optional<std::pair<std::int64_t, std::int64_t>>(const std::string&)> capacity;
};

// The pool folders ($XDG_CACHE_HOME/VexoAskerel/Pools, then the custom folder named by
// $XDG_DATA_HOME/VexoAskerel/config.json), /proc/self/mountinfo, the user's name, statvfs.
SparseDiskSources systemSparseDiskSources();

// Each "*.sparsebundle" (any letter case) of the pool folders, each name once (the first seen wins, mounted
// or not): counted when mounted at /run/media/<user>/<name>, else /media/<user>/<name>, with a capacity of
// at least 1 byte.
VexoSparseDiskScan detectMountedVexoAskerelSparseDisks(const SparseDiskSources& sources);

// The mount points of a mountinfo text, octal escapes decoded.
std::vector<std::string> mountPoints(const std::string& mountTable);

} // namespace VexoMemoryProbe
