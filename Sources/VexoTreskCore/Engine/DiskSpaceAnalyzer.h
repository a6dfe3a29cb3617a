// Disk-usage breakdown of one folder: each immediate child with its bytes and share of the total, largest first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stop_token>
#include <string>
#include <vector>

#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

// One child of the analysed folder.
struct DiskUsageBreakdownItem {
    // Standardizes `url`; `id` is its path.
    DiskUsageBreakdownItem(const std::string& url, std::string name, bool isDirectory, std::int64_t bytes,
                           double shareFraction);

    std::string id;
    std::string url;
    std::string name;
    bool isDirectory;
    std::int64_t bytes;   // never negative
    double shareFraction; // bytes / max(report total, 1)

    friend bool operator==(const DiskUsageBreakdownItem&, const DiskUsageBreakdownItem&) = default;
};

struct DiskUsageReport {
    std::string rootURL; // standardized
    std::int64_t totalBytes = 0;
    std::vector<DiskUsageBreakdownItem> items; // largest first, equal sizes by name
    double durationSeconds = 0;
    // The analysis was stopped: folders whose measurement did not finish count 0, so the figures are
    // incomplete and must not be shown as the folder's usage.
    bool cancelled = false;
    // Folders that could not be read (the analysed folder itself included) and whether a subfolder's walk
    // reached the entry cap: the figures then leave something out.
    WalkGaps gaps;

    friend bool operator==(const DiskUsageReport&, const DiskUsageReport&) = default;
};

namespace DiskSpaceAnalyzer {

// Lists the folder (hidden children only with `showHidden`; packages as items, not measured), measures its
// subfolders (never through links) in waves of `maxConcurrent`, and ranks the children. Never fails: a folder
// that cannot be listed gives an empty report. `onFolderMeasured` reports each subfolder as it is measured,
// on the calling thread. With `maxItems`, the report keeps only the first that many items of the ranking (the
// total still counts every child), so a huge folder is ranked without holding an item per child.
DiskUsageReport analyze(const std::string& directoryPath, bool showHidden, int maxConcurrent,
                        const FastDirectoryEngine::FolderMeasuredCallback& onFolderMeasured = {},
                        std::stop_token stop = {},
                        std::size_t maxItems = std::numeric_limits<std::size_t>::max());

} // namespace DiskSpaceAnalyzer
