#include "VexoTreskCore/Engine/DiskSpaceAnalyzer.h"

#include <algorithm>
#include <chrono>
#include <numeric>

#include "VexoKit/Platform/StandardPath.h"
#include "VexoTreskCore/Engine/StandardCollation.h"

DiskUsageBreakdownItem::DiskUsageBreakdownItem(const std::string& url, std::string name, bool isDirectory,
                                               std::int64_t bytes, double shareFraction)
    : id(vexo::standardpath::standardized(url)),
      url(id),
      name(std::move(name)),
      isDirectory(isDirectory),
      bytes(bytes),
      shareFraction(shareFraction)
{
}

namespace DiskSpaceAnalyzer {

DiskUsageReport analyze(const std::string& directoryPath, bool showHidden, int maxConcurrent,
                        const FastDirectoryEngine::FolderMeasuredCallback& onFolderMeasured, std::stop_token stop)
{
    const auto start = std::chrono::steady_clock::now();
    DiskUsageReport report;
    report.rootURL = vexo::standardpath::standardized(directoryPath);

    std::vector<FileEntry> rows;
    try {
        rows = FastDirectoryEngine::listDirectory(report.rootURL, showHidden, false);
    } catch (const std::exception&) {
        rows.clear();
    }

    std::vector<std::string> folders;
    for (const FileEntry& row : rows) {
        if (row.isDirectory() && !row.isSymlink()) {
            folders.push_back(row.url());
        }
    }
    const auto measured = FastDirectoryEngine::calculateFolderSizes(folders, maxConcurrent, onFolderMeasured, stop);
    // A listing names each folder once, so a missing size means a walk the stop cut short or never began.
    report.cancelled = stop.stop_requested() && measured.size() < folders.size();

    struct Ranked {
        std::size_t row;
        std::int64_t bytes;
        std::string nameKey;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FileEntry& row = rows[i];
        std::int64_t bytes = 0;
        if (row.isDirectory()) {
            if (!row.isSymlink()) {
                const auto found = measured.find(row.url());
                bytes = found != measured.end() ? found->second : 0;
            }
        } else {
            bytes = std::max<std::int64_t>(row.sizeBytes(), 0);
        }
        report.totalBytes += bytes;
        ranked.push_back({i, bytes, StandardCollation::sortKey(row.name())});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.bytes != b.bytes) {
            return a.bytes > b.bytes;
        }
        return a.nameKey < b.nameKey;
    });

    const double divisor = static_cast<double>(std::max<std::int64_t>(report.totalBytes, 1));
    report.items.reserve(ranked.size());
    for (const Ranked& entry : ranked) {
        const FileEntry& row = rows[entry.row];
        report.items.emplace_back(row.url(), row.name(), row.isDirectory(), entry.bytes,
                                  static_cast<double>(entry.bytes) / divisor);
    }
    report.durationSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report;
}

} // namespace DiskSpaceAnalyzer
