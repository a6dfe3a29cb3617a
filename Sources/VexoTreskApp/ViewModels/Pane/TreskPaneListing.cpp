// The pane's listing: full reloads, the watcher's silent refreshes, and the visible rows built from the
// cached sort order through the filter.
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

#include <exception>

#include "VexoTreskCore/Engine/ArchiveVirtualFS.h"
#include "VexoTreskCore/Engine/FileOperationError.h"

namespace vexo::viewmodel {

struct TreskPaneState::ListingResult {
    std::uint64_t number = 0;
    std::optional<std::string> error;
    std::shared_ptr<EntryRows> rows;
    std::shared_ptr<const FastDirectoryEngine::PreparedRows> prepared;
    std::shared_ptr<const RowIDIndex> ids;
};

TreskPaneState::ListingResult TreskPaneState::listLocation(const VirtualLocation& location, bool showHidden,
                                                           bool packagesAsFolders)
{
    ListingResult result;
    try {
        EntryRows rows;
        if (const auto* local = location.getIf<VirtualLocation::Local>()) {
            rows = FastDirectoryEngine::listDirectory(local->url, showHidden, packagesAsFolders);
        } else if (const auto* archive = location.getIf<VirtualLocation::Archive>()) {
            rows = ArchiveVirtualFS::listVirtualDirectory(archive->archiveURL, archive->innerPath);
        } else if (const auto* group = location.getIf<VirtualLocation::SmartGroup>()) {
            rows = FastDirectoryEngine::loadSmartGroup(group->kind);
        }
        // The name keys and the id table are made here, off the main thread, once per listing.
        result.prepared = std::make_shared<const FastDirectoryEngine::PreparedRows>(FastDirectoryEngine::prepareRows(rows));
        result.rows = std::make_shared<EntryRows>(std::move(rows));
        result.ids = std::make_shared<const RowIDIndex>(result.rows);
    } catch (const std::exception& error) {
        result.error = localizedDescription(error);
    }
    return result;
}

void TreskPaneState::reload(const TreskSettings& settings)
{
    loadTask_.cancel();
    gitTask_.cancel();
    sizeTask_.cancel();
    isCalculatingSizes_ = false;
    errorMessage_ = std::nullopt;

    const VirtualLocation location = currentLocation();
    const bool showHidden = settings.showHiddenFiles;
    const bool packagesAsFolders = settings.treatPackagesAsFolders;
    const bool showGitBadges = settings.showGitBadges;
    const bool autoFolderSizes = settings.autoCalculateFolderSizes;
    listingOptions_ = ListingOptions{showHidden, packagesAsFolders, showGitBadges};
    const auto* local = location.getIf<VirtualLocation::Local>();
    std::function<void()> armWatcher;
    if (local) {
        armWatcher = watcherArming(local->url);
    } else {
        watcher_->stop();
    }
    isLoading_ = true;

    const std::uint64_t number = ++listingCounter_;
    runModelTask(
        loadTask_, lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [location, showHidden, packagesAsFolders, number, armWatcher = std::move(armWatcher)](std::stop_token) {
            if (armWatcher) {
                armWatcher();
            }
            ListingResult listing = listLocation(location, showHidden, packagesAsFolders);
            listing.number = number;
            return listing;
        },
        [this, location, showGitBadges, autoFolderSizes](ListingResult listing) {
            isLoading_ = false;
            // A silent refresh that started later has already shown newer rows of this same place.
            const bool newer = listing.number > appliedListing_;
            if (listing.error) {
                if (newer) {
                    appliedListing_ = listing.number;
                    raw_ = RowSource{};
                    raw_.generation = ++generationCounter_;
                    rawEntries_ = raw_.rows;
                    const std::shared_ptr<const RowIDIndex> earlierIDs = shownIDs_;
                    shownIDs_ = raw_.ids;
                    shownBasis_.reset();
                    publishShownRows(VisibleEntries(raw_.rows, {}), earlierIDs);
                    bumpRevision();
                    errorMessage_ = *listing.error;
                }
                return;
            }
            if (newer) {
                publishRows(listing, false);
            }
            const auto* listed = location.getIf<VirtualLocation::Local>();
            if (!listed) {
                gitReport_ = std::nullopt;
                return;
            }
            if (showGitBadges) {
                refreshGitStatus(listed->url);
            } else {
                gitReport_ = std::nullopt;
            }
            if (autoFolderSizes) {
                calculateFolderSizesNow();
            }
        });
}

void TreskPaneState::publishRows(ListingResult& listing, bool withGitBadges)
{
    appliedListing_ = listing.number;
    EntryRows& rows = *listing.rows;
    const std::optional<GitDirectoryReport>& report = gitReport();
    for (FileEntry& row : rows) {
        // Listed rows' URLs are paths in standard form, the form sizes and Git statuses are keyed by.
        if (row.isDirectory() && !cachedFolderSizes_.empty()) {
            if (const auto cached = cachedFolderSizes_.find(row.url()); cached != cachedFolderSizes_.end()) {
                row.setCalculatedFolderBytes(cached->second);
            }
        }
        if (withGitBadges && report) {
            if (const auto status = report->fileStatuses.find(row.url()); status != report->fileStatuses.end()) {
                row.setGitStatus(status->second);
            }
        }
    }
    raw_.rows = std::move(listing.rows);
    raw_.prepared = std::move(listing.prepared);
    raw_.ids = std::move(listing.ids);
    raw_.generation = ++generationCounter_;
    rawEntries_ = raw_.rows;
    applyFilterAndSort();
}

std::function<void()> TreskPaneState::watcherArming(const std::string& folder)
{
    // Runs on the listing's lane. A later reload or a stop makes it a no-op; a pane that is gone meanwhile
    // drops the events it would report.
    const std::uint64_t number = watcher_->claim();
    return [watch = watcher_, number, folder, executor = runtime_.executor, alive = lifetime_.weak(), this] {
        // Called on the watcher's thread: it only hands the event to the main thread, where the pane decides.
        watch->armIf(number, folder, kWatcherDebounceMilliseconds, [executor, alive, this, folder] {
            executor->post([alive, this, folder] {
                if (!alive.expired()) {
                    watchedFolderChanged(folder);
                }
            });
        });
    };
}

void TreskPaneState::watchedFolderChanged(const std::string& folder)
{
    const auto* local = currentLocation().getIf<VirtualLocation::Local>();
    if (local && local->url == folder) {
        silentRefresh();
    }
}

void TreskPaneState::silentRefresh()
{
    const auto* local = currentLocation().getIf<VirtualLocation::Local>();
    if (!local) {
        return;
    }
    const std::string folder = local->url;
    const ListingOptions options = listingOptions_;
    const bool showHidden = options.showHidden;
    const bool packagesAsFolders = options.packagesAsFolders;
    const bool showGitBadges = options.showGitBadges;
    const std::uint64_t number = ++listingCounter_;
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::utility, runtime_.executor,
        [folder, showHidden, packagesAsFolders, number](std::stop_token) {
            ListingResult listing = listLocation(VirtualLocation::local(folder), showHidden, packagesAsFolders);
            listing.number = number;
            return listing;
        },
        [this, folder, options, showGitBadges](ListingResult listing) {
            if (listing.error) {
                return;
            }
            const auto* shown = currentLocation().getIf<VirtualLocation::Local>();
            if (!shown || shown->url != folder || listing.number <= appliedListing_ || !(options == listingOptions_)) {
                return;
            }
            publishRows(listing, true);
            if (showGitBadges) {
                refreshGitStatus(folder);
            }
        });
}

const std::vector<std::uint32_t>& TreskPaneState::orderFor(const RowSource& source, CachedOrder& cache,
                                                           const SortSpec& sort)
{
    if (cache.generation != source.generation || !(cache.sort == sort) || cache.order.size() != source.rows->size()) {
        cache.order = FastDirectoryEngine::sortedOrder(*source.rows, *source.prepared, sort);
        cache.generation = source.generation;
        cache.sort = sort;
    }
    return cache.order;
}

void TreskPaneState::applyFilterAndSort()
{
    const TreskTabItem& tab = activeTab();
    const std::optional<SearchResults>& results = recursiveSearchResults();
    const std::shared_ptr<const RowIDIndex> earlierIDs = shownIDs_;
    std::vector<std::uint32_t> positions;
    std::shared_ptr<const EntryRows> rows;
    if (!results) {
        rows = raw_.rows;
        shownIDs_ = raw_.ids;
        FastDirectoryEngine::RowFilter filter(tab.filterQuery, tab.tagFilter);
        positions = keptInOrder(*raw_.rows, orderFor(raw_, rawOrder_, tab.sort), filter, tab.quickTypeFilter);
    } else {
        // Search results already match the text; only the tag, the sort and the type strip apply to them.
        rows = search_.rows;
        shownIDs_ = search_.ids;
        const bool isListing = search_.rows == raw_.rows;
        const std::vector<std::uint32_t>& order = orderFor(search_, isListing ? rawOrder_ : searchOrder_, tab.sort);
        FastDirectoryEngine::RowFilter filter(std::string(), tab.tagFilter);
        if (results->isListingSubset()) {
            std::vector<std::uint8_t> inResults(search_.rows->size(), 0);
            for (const std::uint32_t position : results->positions()) {
                inResults[position] = 1;
            }
            std::vector<std::uint32_t> resultOrder;
            resultOrder.reserve(results->size());
            for (const std::uint32_t position : order) {
                if (inResults[position]) {
                    resultOrder.push_back(position);
                }
            }
            positions = keptInOrder(*search_.rows, resultOrder, filter, tab.quickTypeFilter);
        } else {
            positions = keptInOrder(*search_.rows, order, filter, tab.quickTypeFilter);
        }
    }
    publishShownRows(VisibleEntries(std::move(rows), std::move(positions)), earlierIDs);
    pruneSelection();
    bumpRevision();
}

void TreskPaneState::publishShownRows(VisibleEntries shown, const std::shared_ptr<const RowIDIndex>& earlierIDs)
{
    const TreskTabItem& tab = activeTab();
    ShownRowsBasis basis{currentLocation(), tab.sort,           tab.filterQuery,
                         tab.tagFilter,     tab.quickTypeFilter, recursiveSearchResults().has_value()};
    RowChange change = shownBasis_ && *shownBasis_ == basis
        ? diffShownRows(visibleEntries(), *earlierIDs, shown, *shownIDs_, touchedPositions_, touchedColumns_)
        : RowChange::reset();
    shownBasis_ = std::move(basis);
    touchedPositions_.clear();
    touchedColumns_ = 0;
    visibleEntries_ = std::move(shown);
    if (!change.isEmpty()) {
        lastRowChange_ = std::move(change);
        ++rowsRevision_;
        announce(PaneProperty::rows);
    }
}

void TreskPaneState::pruneSelection()
{
    ++selectionRevision_;
    selectedIDs_.modify([&](IDSet& selected) {
        IDSet::OtherIDs dropped = selected.keepOnly(shownIDs_, visibleEntries().positions());
        if (dropped.size() >= kFreeDroppedSelectionElsewhereAt) {
            // Freeing many ids kept as strings would be most of a keystroke's cost: it happens elsewhere.
            runtime_.lanes->run(Lane::utility, [dropped = std::make_shared<IDSet::OtherIDs>(std::move(dropped))](
                                                   std::stop_token) { dropped->clear(); });
        }
    });
}

} // namespace vexo::viewmodel
