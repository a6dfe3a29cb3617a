// What the pane adds to its rows after listing them: measured folder sizes and Git badges, and the size
// summaries of the visible rows.
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

#include <algorithm>

#include "VexoTreskCore/Engine/GitDirectoryStatusEngine.h"

namespace vexo::viewmodel {

namespace {

// The columns a sort reads that a write in place can change.
RowColumns columnsSortedBy(SortField field)
{
    switch (field) {
    case SortField::size:
        return static_cast<RowColumns>(RowColumn::size);
    case SortField::gitStatus:
        return static_cast<RowColumns>(RowColumn::gitStatus);
    default:
        return 0;
    }
}

} // namespace

void TreskPaneState::rawRowsChanged(std::vector<std::uint32_t> positions, RowColumns columns)
{
    if (touchedPositions_.empty()) {
        touchedPositions_ = std::move(positions);
    } else {
        touchedPositions_.insert(touchedPositions_.end(), positions.begin(), positions.end());
    }
    touchedColumns_ |= columns;
    const bool searchShowsListing = search_.rows == raw_.rows;
    // A sort that does not read the written columns keeps its order: only the rows' values changed.
    const bool orderHolds = rawOrder_.generation == raw_.generation && (columnsSortedBy(rawOrder_.sort.field) & columns) == 0;
    // So does an order being computed on a lane: sizes arriving one folder after another must not keep
    // sending it back.
    const bool laneOrderHolds = sortOnLane_ && sortOnLane_->first == raw_.generation
        && (columnsSortedBy(sortOnLane_->second.field) & columns) == 0;
    raw_.generation = ++generationCounter_;
    if (orderHolds) {
        rawOrder_.generation = raw_.generation;
    }
    if (laneOrderHolds) {
        sortOnLane_->first = raw_.generation;
    }
    if (searchShowsListing) {
        search_.generation = raw_.generation;
    }
    rawEntries_.modify([](std::shared_ptr<const EntryRows>&) {});
}

namespace {

struct MeasuredFolders {
    // Shared, so handing the result to the main thread copies no path.
    std::shared_ptr<const std::map<std::string, std::int64_t>> sizes;
    // The sizes known before, with these added.
    std::shared_ptr<const TreskPaneState::FolderSizes> merged;
    // The measured rows of the listing the job was given, by position.
    std::vector<std::pair<std::uint32_t, std::int64_t>> rowSizes;
};

} // namespace

void TreskPaneState::calculateFolderSizesNow()
{
    sizeTask_.cancel();
    std::vector<std::string> folders;
    std::vector<std::uint32_t> folderRows;
    const EntryRows& listed = rawEntries();
    for (std::size_t position = 0; position < listed.size(); ++position) {
        const FileEntry& row = listed[position];
        // A link to a folder is not measured: its size is the folder's own, counted where it lies.
        if (row.isDirectory() && !row.isSymlink() && !row.isVirtualArchiveEntry()) {
            folders.push_back(row.url());
            folderRows.push_back(static_cast<std::uint32_t>(position));
        }
    }
    if (folders.empty()) {
        return;
    }
    isCalculatingSizes_ = true;
    runModelTask(
        sizeTask_, lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [folders = std::move(folders), folderRows = std::move(folderRows), known = folderSizes_](std::stop_token stop) {
            MeasuredFolders measured;
            measured.sizes = std::make_shared<const std::map<std::string, std::int64_t>>(
                FastDirectoryEngine::calculateFolderSizes(folders, kFolderSizeConcurrency, {}, stop));
            auto merged = std::make_shared<FolderSizes>(*known);
            for (const auto& [path, bytes] : *measured.sizes) {
                (*merged)[path] = bytes;
            }
            measured.merged = std::move(merged);
            for (std::size_t i = 0; i < folders.size(); ++i) {
                if (const auto size = measured.sizes->find(folders[i]); size != measured.sizes->end()) {
                    measured.rowSizes.emplace_back(folderRows[i], size->second);
                }
            }
            return measured;
        },
        [this, listing = raw_.rows, known = folderSizes_](MeasuredFolders measured) {
            whenRowsWritable([this, listing, known, measured = std::move(measured)]() mutable {
                applyFolderSizes(listing, known, std::move(measured.sizes), std::move(measured.merged),
                                 std::move(measured.rowSizes));
            });
        });
}

void TreskPaneState::applyFolderSizes(const std::shared_ptr<EntryRows>& measuredListing,
                                      const std::shared_ptr<const FolderSizes>& knownBefore,
                                      std::shared_ptr<const std::map<std::string, std::int64_t>> measuredSizes,
                                      std::shared_ptr<const FolderSizes> merged,
                                      std::vector<std::pair<std::uint32_t, std::int64_t>> rowSizes)
{
    releaseElsewhere(folderSizes_);
    if (knownBefore == folderSizes_) {
        folderSizes_ = std::move(merged);
    } else {
        auto updated = std::make_shared<FolderSizes>(*folderSizes_);
        for (const auto& [path, bytes] : *measuredSizes) {
            (*updated)[path] = bytes;
        }
        folderSizes_ = std::move(updated);
    }
    std::vector<std::uint32_t> measuredRows;
    EntryRows& rows = *raw_.rows;
    if (measuredListing == raw_.rows) {
        for (const auto& [position, bytes] : rowSizes) {
            FileEntry& row = rows[position];
            if (row.calculatedFolderBytes() != bytes) {
                row.setCalculatedFolderBytes(bytes);
                measuredRows.push_back(position);
            }
        }
    } else {
        // The rows now shown come from a later listing than the one measured: matched by path.
        for (std::size_t position = 0; position < rows.size(); ++position) {
            FileEntry& row = rows[position];
            if (!row.isDirectory()) {
                continue;
            }
            if (const auto measured = measuredSizes->find(row.url());
                measured != measuredSizes->end() && row.calculatedFolderBytes() != measured->second) {
                row.setCalculatedFolderBytes(measured->second);
                measuredRows.push_back(static_cast<std::uint32_t>(position));
            }
        }
    }
    isCalculatingSizes_ = false;
    if (!measuredRows.empty()) {
        // Sizes measured again and found the same change nothing shown.
        rawRowsChanged(std::move(measuredRows), static_cast<RowColumns>(RowColumn::size));
        applyFilterAndSort();
    }
    // Freeing memory another thread allocated can unmap it, which costs the main thread a millisecond.
    releaseElsewhere(std::move(measuredSizes));
    releaseElsewhere(std::make_shared<std::vector<std::pair<std::uint32_t, std::int64_t>>>(std::move(rowSizes)));
}

void TreskPaneState::refreshGitStatus(const std::string& folder)
{
    runModelTask(
        gitTask_, lifetime_, *runtime_.lanes, Lane::utility, runtime_.executor,
        [folder](std::stop_token) { return GitDirectoryStatusEngine::inspect(folder); },
        [this, folder](std::optional<GitDirectoryReport> report) {
            whenRowsWritable([this, folder, report = std::move(report)]() mutable {
                applyGitReport(folder, std::move(report));
            });
        });
}

void TreskPaneState::applyGitReport(const std::string& folder, std::optional<GitDirectoryReport> report)
{
    const auto* shown = currentLocation().getIf<VirtualLocation::Local>();
    if (!shown || shown->url != folder) {
        return;
    }
    gitReport_ = std::move(report);
    ++gitReportGeneration_;
    const std::optional<GitDirectoryReport>& applied = gitReport();
    if (!applied) {
        return;
    }
    std::vector<std::uint32_t> badgedRows;
    EntryRows& rows = *raw_.rows;
    for (std::size_t position = 0; position < rows.size(); ++position) {
        FileEntry& row = rows[position];
        const auto status = applied->fileStatuses.find(row.url());
        const GitFileStatus badge = status == applied->fileStatuses.end() ? GitFileStatus::clean : status->second;
        if (row.gitStatus() != badge) {
            row.setGitStatus(badge);
            badgedRows.push_back(static_cast<std::uint32_t>(position));
        }
    }
    rawRowsChanged(std::move(badgedRows), static_cast<RowColumns>(RowColumn::gitStatus));
    applyFilterAndSort();
}

namespace {

// A folder's measured size (absent while unmeasured), a file's own size.
std::optional<std::int64_t> shownSize(const FileEntry& row)
{
    if (row.isDirectory()) {
        return row.calculatedFolderBytes();
    }
    return row.sizeBytes();
}

} // namespace

std::int64_t TreskPaneState::maxVisibleEntryBytes() const
{
    std::int64_t largest = 0;
    for (const FileEntry& row : visibleEntries()) {
        if (const auto size = shownSize(row); size && *size > largest) {
            largest = *size;
        }
    }
    return largest;
}

std::int64_t TreskPaneState::totalVisibleFileBytes() const
{
    std::int64_t total = 0;
    for (const FileEntry& row : visibleEntries()) {
        total += std::max<std::int64_t>(0, shownSize(row).value_or(0));
    }
    return total;
}

} // namespace vexo::viewmodel
