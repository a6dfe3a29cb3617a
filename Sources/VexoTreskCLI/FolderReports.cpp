/*
 * Builds the reports for folders, volumes and archives: each function makes one engine call,
 * prints fixed-width rows to `out` and notes about an incomplete walk to `err`, and returns
 * whether that walk was whole. `sizes` lists the folder's children once and sends file rows
 * straight into a bounded LargestRows buffer. It then measures all subfolders in one batch and
 * offers their rows to the same buffer, so files and folders are ranked together in a single
 * largest-first order. Column padding, kind markers and escaping of names come from
 * CLIReportFormat.
 */
#include "FolderReports.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "ReportFormat.h"
#include "VexoTreskCore/Engine/ArchiveListing.h"
#include "VexoTreskCore/Engine/DirectoryDiffEngine.h"
#include "VexoTreskCore/Engine/DiskSpaceAnalyzer.h"
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"
#include "VexoTreskCore/Engine/FileInspectorEngine.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"
#include "VexoTreskCore/Engine/VolumeAndWatcherEngine.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"

namespace CLIFolderReports {

using CLIReportFormat::column;
using CLIReportFormat::kindMarker;
using CLIReportFormat::printable;

namespace {

// One printed row of `sizes`. For a file, `bytes` is the listing's size; for a folder it is
// overwritten with the measured total before the row is ranked.
struct SizeRow {
    std::string name;
    std::int64_t bytes;
    bool isDirectory;
    std::size_t index; // listing order, which equal sizes keep
};

// Orders rows with larger `bytes` first; equal sizes fall back to the lower listing index. Two 4
// KB files with index 3 and index 7 print in that order, whatever order std::sort meets them in.
bool largerFirst(const SizeRow& a, const SizeRow& b)
{
    return a.bytes != b.bytes ? a.bytes > b.bytes : a.index < b.index;
}

// The first `limit` rows in the report's order of all rows offered, holding at most about twice that many.
class LargestRows {
public:
    // With a limit of 0 every compaction empties the buffer and take() returns nothing.
    explicit LargestRows(std::size_t limit) : limit_(limit) {}

    void offer(SizeRow row)
    {
        rows_.push_back(std::move(row));
        // Compacting only when the buffer reaches 2·limit+64 rows spreads the sorting over many
        // offers. With the limit of 30 used by `sizes`, it sorts at 124 rows and cuts back to 30,
        // so memory stays bounded however many children the folder has.
        if (rows_.size() >= 2 * limit_ + 64) {
            keepLargest();
        }
    }

    // A final sort and cut ensures that fewer than 2·limit+64 offers still come out ranked and
    // limited. The vector is moved out, so call this once, after the last offer.
    std::vector<SizeRow> take()
    {
        keepLargest();
        return std::move(rows_);
    }

private:
    void keepLargest()
    {
        // Sorting before truncating is what keeps the largest rows. A row dropped here is
        // outranked by `limit` kept rows, so it could never reach the final list.
        std::sort(rows_.begin(), rows_.end(), largerFirst);
        rows_.resize(std::min(rows_.size(), limit_));
    }

    std::size_t limit_;
    std::vector<SizeRow> rows_;
};

// Adds a slash only when the folder lacks a trailing one: "/x" and "a" give "/x/a", "/" and "a"
// give "/a", and an empty folder gives "/a". `sizes` looks measured totals up by exactly these
// strings.
std::string childPath(const std::string& folder, std::string_view name)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

const char* boolText(bool value) { return value ? "true" : "false"; }

// Every subfolder is measured up to the cap on its own, so the cap line speaks of "a folder".
std::string sizeWalkGapLines(const WalkGaps& gaps)
{
    std::string lines;
    if (gaps.reachedCap) {
        // The cap belongs to the engine's folder-size walk, so this line names its constant rather
        // than a report constant.
        lines += "Stopped after " + CLIReportFormat::thousands(FastDirectoryEngine::kFolderSizeEntryCap)
            + " entries in a folder; the result is incomplete.\n";
    }
    if (gaps.unreadableFolders > 0) {
        lines += CLIReportFormat::unreadableFoldersLine(gaps.unreadableFolders, gaps.firstUnreadable);
    }
    return lines;
}

} // namespace

// The folder is standardized once, and both the listing and the child paths below start from that
// form.
bool sizes(const std::string& folder, bool showHidden, std::ostream& out, std::ostream& err)
{
    // Only the largest rows are printed, so only they are kept; folders wait for their measurement.
    const std::string root = vexo::standardpath::standardized(folder);
    LargestRows largest(kSizesRows);
    std::vector<SizeRow> folderRows;
    // The callback only routes rows. Files enter the ranking immediately with their listed size,
    // while folders are held back because their size is known only after measuring.
    FastDirectoryEngine::forEachChildSize(root, showHidden, false, [&](const FastDirectoryEngine::ChildSize& child) {
        SizeRow row{std::string(child.name), child.sizeBytes, child.isDirectory, child.index};
        if (child.isDirectory) {
            folderRows.push_back(std::move(row));
        } else {
            largest.offer(std::move(row));
        }
    });
    // `folders` is built in the same order as `folderRows`, so entry i of one pairs with row i of
    // the other in the lookup loop below.
    std::vector<std::string> folders;
    folders.reserve(folderRows.size());
    for (const SizeRow& row : folderRows) {
        folders.push_back(childPath(root, row.name));
    }
    WalkGaps gaps;
    // All subfolders are measured in one call rather than one by one. `gaps` collects cap hits and
    // unreadable folders for the whole batch.
    const std::map<std::string, std::int64_t> measured
        = FastDirectoryEngine::calculateFolderSizes(folders, kMaxConcurrentFolders, {}, {}, &gaps);
    for (std::size_t i = 0; i < folderRows.size(); ++i) {
        const auto found = measured.find(folders[i]);
        // A folder with no total in the result is shown as 0 bytes instead of being dropped, so it
        // still appears if fewer than kSizesRows larger rows exist.
        folderRows[i].bytes = found == measured.end() ? 0 : found->second;
        largest.offer(std::move(folderRows[i]));
    }

    // Rows come out largest first, at most kSizesRows (30) of them.
    for (const SizeRow& row : largest.take()) {
        out << column(VexoByteFormatter::format(row.bytes), 10) << ' ' << kindMarker(row.isDirectory) << ' '
            << printable(row.name) << '\n';
    }
    // Gap notes go to `err` only after the whole table is on `out`.
    err << sizeWalkGapLines(gaps);
    return gaps.isComplete();
}

bool space(const std::string& folder, bool showHidden, std::ostream& out, std::ostream& err)
{
    // Unlike `sizes`, the analyzer does the walking and ranking itself. Its result is printed in
    // the order given.
    const DiskUsageReport report = DiskSpaceAnalyzer::analyze(folder, showHidden, kMaxConcurrentFolders, {}, {}, kSpaceRows);
    out << "Disk Usage: " << printable(report.rootURL) << " \u2014 Total " << VexoByteFormatter::format(report.totalBytes) << " ("
        << CLIReportFormat::seconds(report.durationSeconds) << ")\n";
    // Printing is clamped to kSpaceRows (25) even though the same limit is passed to the analyzer,
    // so never more than 25 rows appear.
    const std::size_t count = std::min(report.items.size(), kSpaceRows);
    for (std::size_t i = 0; i < count; ++i) {
        const DiskUsageBreakdownItem& item = report.items[i];
        // A share fraction of 0.5 prints as " 50.0%". Shares are shown as returned, not recomputed
        // from `bytes`.
        out << "  " << CLIReportFormat::percentage(item.shareFraction) << "  "
            << column(VexoByteFormatter::format(item.bytes), 10) << ' ' << kindMarker(item.isDirectory) << ' '
            << printable(item.name) << '\n';
    }
    err << sizeWalkGapLines(report.gaps);
    return report.gaps.isComplete();
}

bool props(const std::string& path, std::ostream& out, std::ostream& err)
{
    const FileInspectionReport report = FileInspectorEngine::inspect(path);
    out << "Name:       " << printable(report.name) << '\n';
    out << "Path:       " << printable(report.url) << '\n';
    out << "Type:       " << printable(report.kindDescription) << " (" << printable(report.utiIdentifier) << ")\n";
    // Masking with 0777 keeps only the permission bits, printed as three octal digits: a mode of
    // 0100644 prints "644", and setuid or sticky bits are not shown.
    out << "POSIX:      " << fmt::format("{:03o}", report.posixPermissions & 0777) << " (" << printable(report.ownerName)
        << ':' << printable(report.groupName) << ")\n";
    out << "Flags:      Locked=" << boolText(report.isLocked) << " Hidden=" << boolText(report.isHiddenFlag)
        << " Quarantine=" << boolText(report.hasQuarantine) << '\n';
    // Only a folder gets a second, recursive walk (capped at kFolderStatsEntryCap) for counts and
    // sizes, so only this branch can return false. A file's size comes from the inspection itself.
    if (report.isDirectory) {
        const FolderRecursiveStats stats
            = FileInspectorEngine::computeFolderStats(path, FileInspectorEngine::kFolderStatsEntryCap);
        out << "Contains:   " << stats.fileCount << " Files, " << stats.folderCount << " Folders\n";
        out << "Size:       " << VexoByteFormatter::format(stats.logicalBytes) << " ("
            << VexoByteFormatter::format(stats.allocatedBytes) << " on disk)\n";
        err << CLIReportFormat::walkGapLines(stats.gaps, FileInspectorEngine::kFolderStatsEntryCap);
        return stats.gaps.isComplete();
    } else {
        out << "Size:       " << VexoByteFormatter::format(report.sizeBytes) << " ("
            << VexoByteFormatter::format(report.allocatedBytes) << " on disk)\n";
    }
    return true;
}

bool diff(const std::string& left, const std::string& right, bool compareByHash, std::ostream& out, std::ostream& err)
{
    const DirectoryDiffReport report
        = DirectoryDiffEngine::compare(left, right, false, compareByHash, kDiffEntriesPerSide);
    out << "Diff " << printable(left) << " <-> " << printable(right) << " ("
        << CLIReportFormat::seconds(report.durationSeconds) << ")\n";
    out << "  Only Left: " << report.onlyLeftCount() << " | Only Right: " << report.onlyRightCount()
        << " | Changed: " << report.changedCount() << " | Identical: " << report.identicalCount() << '\n';
    // Identical items appear only in the summary counts. Each other item prints its status's raw
    // value in brackets before its relative path.
    for (const DirectoryDiffItem& item : report.items) {
        if (item.status() != DiffItemStatus::identical) {
            out << "  [" << rawValue(item.status()) << "] " << printable(item.relativePath()) << '\n';
        }
    }
    // What the comparison could not see is said, so that one-sided items there are not taken as real.
    bool complete = true;
    // Both sides are checked, but `break` writes the cap line at most once, even when both sides
    // reached the cap.
    for (const DirectoryScanGaps* gaps : {&report.leftGaps, &report.rightGaps}) {
        if (gaps->reachedEntryCap) {
            err << "Stopped after " << CLIReportFormat::thousands(kDiffEntriesPerSide)
                << " entries on one side; the result is incomplete.\n";
            complete = false;
            break;
        }
    }
    // Unreadable paths from both sides are reported as one line: their count and the first of
    // them.
    const std::vector<std::string> unreadable = report.unreadablePaths();
    if (!unreadable.empty()) {
        err << CLIReportFormat::unreadableFoldersLine(static_cast<std::int64_t>(unreadable.size()), unreadable.front());
        complete = false;
    }
    return complete;
}

bool cleanJunk(const std::string& folder, bool dryRun, std::ostream& out, std::ostream& err)
{
    const JunkCleanReport report = FileOperationsEngine::cleanMacOSJunk(folder, dryRun);
    // With `dryRun` the same count and bytes are printed under a "[DRY-RUN] " prefix; whether
    // files were removed is up to the engine call above.
    out << (dryRun ? "[DRY-RUN] " : "") << "Found/cleaned " << report.removedPaths.size() << " .DS_Store / ._* file(s) ("
        << VexoByteFormatter::format(report.reclaimedBytes) << ")\n";
    for (const std::string& error : report.errors) {
        err << "Error: " << printable(error) << '\n';
    }
    err << CLIReportFormat::walkGapLines(report.gaps, 0);
    // False when any file produced an error or the walk had gaps; each error has already been
    // printed on `err`.
    return report.errors.empty() && report.gaps.isComplete();
}

void listArchive(const std::string& archive, std::ostream& out)
{
    const std::vector<ArchiveEntryMetadata> entries = ArchiveVirtualFS::listAllEntries(archive);
    for (const ArchiveEntryMetadata& entry : entries) {
        // A folder shows "[DIR]" in the ten-unit size column in place of a size.
        out << column(entry.isDirectory ? "[DIR]" : VexoByteFormatter::format(entry.sizeBytes), 10) << ' '
            << printable(entry.path) << '\n';
    }
}

void volumes(std::ostream& out)
{
    for (const MountedVolumeInfo& volume : VolumeDiscoveryEngine::listMountedVolumes()) {
        // The name is escaped before it is cut to 22 units, so escapes such as "\n" count toward
        // the width.
        out << column(printable(volume.name()), 22) << ' ' << column(volume.formatName(), 10) << " Free: "
            << VexoByteFormatter::format(volume.availableBytes()) << " / " << VexoByteFormatter::format(volume.totalBytes())
            << " (" << printable(volume.url()) << ")\n";
    }
}

} // namespace CLIFolderReports
