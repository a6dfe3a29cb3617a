// What the pane adds to its rows after listing them: measured folder sizes and Git badges, and the size
// summaries of the visible rows.
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

#include <algorithm>

#include "VexoTreskCore/Engine/GitDirectoryStatusEngine.h"

namespace vexo::viewmodel {

void TreskPaneState::rawRowsChanged(std::vector<std::uint32_t> positions, RowColumns columns)
{
    if (touchedPositions_.empty()) {
        touchedPositions_ = std::move(positions);
    } else {
        touchedPositions_.insert(touchedPositions_.end(), positions.begin(), positions.end());
    }
    touchedColumns_ |= columns;
    const bool searchShowsListing = search_.rows == raw_.rows;
    raw_.generation = ++generationCounter_;
    if (searchShowsListing) {
        search_.generation = raw_.generation;
    }
    rawEntries_.modify([](std::shared_ptr<const EntryRows>&) {});
}

void TreskPaneState::calculateFolderSizesNow()
{
    sizeTask_.cancel();
    std::vector<std::string> folders;
    for (const FileEntry& row : rawEntries()) {
        if (row.isDirectory() && !row.isVirtualArchiveEntry()) {
            folders.push_back(row.url());
        }
    }
    if (folders.empty()) {
        return;
    }
    isCalculatingSizes_ = true;
    runModelTask(
        sizeTask_, lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [folders = std::move(folders)](std::stop_token stop) {
            return FastDirectoryEngine::calculateFolderSizes(folders, kFolderSizeConcurrency, {}, stop);
        },
        [this](std::map<std::string, std::int64_t> sizes) {
            for (const auto& [path, bytes] : sizes) {
                cachedFolderSizes_[path] = bytes;
            }
            // The rows now shown may come from a later listing than the one measured: matched by path.
            std::vector<std::uint32_t> measuredRows;
            EntryRows& rows = *raw_.rows;
            for (std::size_t position = 0; position < rows.size(); ++position) {
                FileEntry& row = rows[position];
                if (!row.isDirectory()) {
                    continue;
                }
                if (const auto measured = sizes.find(row.url());
                    measured != sizes.end() && row.calculatedFolderBytes() != measured->second) {
                    row.setCalculatedFolderBytes(measured->second);
                    measuredRows.push_back(static_cast<std::uint32_t>(position));
                }
            }
            isCalculatingSizes_ = false;
            rawRowsChanged(std::move(measuredRows), static_cast<RowColumns>(RowColumn::size));
            applyFilterAndSort();
        });
}

void TreskPaneState::refreshGitStatus(const std::string& folder)
{
    runModelTask(
        gitTask_, lifetime_, *runtime_.lanes, Lane::utility, runtime_.executor,
        [folder](std::stop_token) { return GitDirectoryStatusEngine::inspect(folder); },
        [this, folder](std::optional<GitDirectoryReport> report) {
            const auto* shown = currentLocation().getIf<VirtualLocation::Local>();
            if (!shown || shown->url != folder) {
                return;
            }
            gitReport_ = std::move(report);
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
        });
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
