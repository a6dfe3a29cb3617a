// The pane's listing: full reloads, the watcher's silent refreshes, and the visible rows built from the
// cached sort order through the filter.
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

#include <algorithm>
#include <utility>
#include <exception>

#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/ArchiveVirtualFS.h"
#include "VexoTreskCore/Engine/FileOperationError.h"

namespace vexo::viewmodel {

struct TreskPaneState::PreparedShownRows {
    // The listing's order under the plan's sort, and the shown positions in it.
    std::vector<std::uint32_t> order;
    std::optional<std::vector<std::uint32_t>> positions;
    // How they differ from the rows shown when the job started, and where each of those rows went.
    std::optional<RowChange> change;
    std::vector<std::uint32_t> laterOfEarlier;
};

struct TreskPaneState::ShownRowsPlan {
    explicit ShownRowsPlan(ShownRowsBasis shown)
        : basis(std::move(shown))
    {
    }

    ShownRowsBasis basis;
    std::shared_ptr<const FolderSizes> folderSizes;
    std::optional<std::map<std::string, GitFileStatus>> gitStatuses;
    std::uint64_t gitReportGeneration = 0;
    // The rows shown at the start, when the new ones are compared with them.
    std::optional<VisibleEntries> earlierShown;
    std::shared_ptr<const RowIDIndex> earlierIDs;
    std::uint64_t earlierRevision = 0;
    // Keeps writes in place off the earlier rows while the job reads them.
    std::shared_ptr<void> readHold;
};

struct TreskPaneState::ListingResult {
    std::uint64_t number = 0;
    std::optional<std::string> error;
    std::shared_ptr<EntryRows> rows;
    std::shared_ptr<const FastDirectoryEngine::PreparedRows> prepared;
    std::shared_ptr<const RowIDIndex> ids;
    std::shared_ptr<const ShownRowsPlan> plan;
    std::optional<PreparedShownRows> shown;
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

void TreskPaneState::reload()
{
    loadTask_.cancel();
    gitTask_.cancel();
    sizeTask_.cancel();
    isCalculatingSizes_ = false;
    errorMessage_ = std::nullopt;

    const VirtualLocation location = currentLocation();
    const bool showHidden = settings().showHiddenFiles;
    const bool packagesAsFolders = settings().treatPackagesAsFolders;
    const bool showGitBadges = settings().showGitBadges;
    const bool autoFolderSizes = settings().autoCalculateFolderSizes;
    listingOptions_ = ListingOptions{showHidden, packagesAsFolders, showGitBadges};
    const auto* local = location.getIf<VirtualLocation::Local>();
    std::function<void()> armWatcher;
    if (local) {
        armWatcher = watcherArming(local->url);
    } else {
        watcher_->stop();
    }
    isLoading_ = true;
    listingInFlight_ = true;

    const std::uint64_t number = ++listingCounter_;
    auto plan = std::make_shared<const ShownRowsPlan>(planShownRows(false));
    runModelTask(
        loadTask_, lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [location, showHidden, packagesAsFolders, number, armWatcher = std::move(armWatcher),
         plan = std::move(plan)](std::stop_token) mutable {
            if (armWatcher) {
                armWatcher();
            }
            ListingResult listing = listLocation(location, showHidden, packagesAsFolders);
            listing.number = number;
            if (!listing.error) {
                listing.shown = prepareShownRows(listing, *plan);
            }
            listing.plan = std::move(plan);
            return listing;
        },
        [this, location, showGitBadges, autoFolderSizes](ListingResult listing) {
            const RowReadRelease release(*this, listing);
            listingInFlight_ = false;
            isLoading_ = isCheckingPath_;
            // A silent refresh that started later has already shown newer rows of this same place.
            const bool newer = listing.number > appliedListing_;
            if (listing.error) {
                if (newer) {
                    appliedListing_ = listing.number;
                    releaseSource(std::move(raw_));
                    raw_ = RowSource{};
                    raw_.generation = ++generationCounter_;
                    rawEntries_ = raw_.rows;
                    const std::shared_ptr<const RowIDIndex> earlierIDs = shownIDs_;
                    shownIDs_ = raw_.ids;
                    shownBasis_.reset();
                    publishShownRows(VisibleEntries(raw_.rows, {}), earlierIDs);
                    // A selection holds only rows that are shown: here there are none.
                    pruneSelection();
                    bumpRevision();
                    errorMessage_ = *listing.error;
                }
                return;
            }
            if (newer && !publishPreparedRows(listing)) {
                publishRows(listing, false);
            }
            const auto* listed = location.getIf<VirtualLocation::Local>();
            if (!listed) {
                gitReport_ = std::nullopt;
                ++gitReportGeneration_;
                return;
            }
            if (showGitBadges) {
                refreshGitStatus(listed->url);
            } else {
                gitReport_ = std::nullopt;
                ++gitReportGeneration_;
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
    const FolderSizes& sizes = *folderSizes_;
    const ShownRowsPlan* plan = listing.plan.get();
    // The job put the sizes and badges of its start on the rows; only newer ones are applied here.
    const bool sizesCurrent = plan && plan->folderSizes == folderSizes_;
    const bool badgesCurrent = !withGitBadges || (plan && plan->gitStatuses && plan->gitReportGeneration == gitReportGeneration_);
    if (!sizesCurrent || !badgesCurrent) {
        for (FileEntry& row : rows) {
            // Listed rows' URLs are paths in standard form, the form sizes and Git statuses are keyed by.
            if (!sizesCurrent && row.isDirectory() && !sizes.empty()) {
                if (const auto cached = sizes.find(row.url()); cached != sizes.end()) {
                    row.setCalculatedFolderBytes(cached->second);
                }
            }
            if (!badgesCurrent && report) {
                if (const auto status = report->fileStatuses.find(row.url()); status != report->fileStatuses.end()) {
                    row.setGitStatus(status->second);
                }
            }
        }
    }
    RowSource earlier = raw_;
    raw_.rows = std::move(listing.rows);
    raw_.prepared = std::move(listing.prepared);
    raw_.ids = std::move(listing.ids);
    raw_.generation = ++generationCounter_;
    if (plan && listing.shown && sizesCurrent && badgesCurrent) {
        // The job's order holds for rows that carry the values it sorted by.
        rawOrder_ = CachedOrder{raw_.generation, plan->basis.sort, std::move(listing.shown->order)};
    }
    rawEntries_ = raw_.rows;
    applyFilterAndSort();
    releaseSource(std::move(earlier));
}

void TreskPaneState::releaseSource(RowSource&& source)
{
    releaseElsewhere(std::move(source.rows));
    releaseElsewhere(std::move(source.prepared));
    releaseElsewhere(std::move(source.ids));
}

TreskPaneState::ShownRowsBasis TreskPaneState::currentBasis() const
{
    const TreskTabItem& tab = activeTab();
    return ShownRowsBasis{currentLocation(), tab.sort,           tab.filterQuery,
                          tab.tagFilter,     tab.quickTypeFilter, recursiveSearchResults().has_value()};
}

TreskPaneState::ShownRowsPlan TreskPaneState::planShownRows(bool withGitBadges)
{
    ShownRowsPlan plan(currentBasis());
    plan.folderSizes = folderSizes_;
    plan.gitReportGeneration = gitReportGeneration_;
    if (withGitBadges) {
        plan.gitStatuses = gitReport() ? gitReport()->fileStatuses : std::map<std::string, GitFileStatus>{};
    }
    if (shownBasis_ && *shownBasis_ == plan.basis && !plan.basis.showsSearch && shownIDs_ == raw_.ids) {
        plan.earlierShown = visibleEntries();
        plan.earlierIDs = shownIDs_;
        plan.earlierRevision = rowsRevision_;
        plan.readHold = rowReadHold();
    }
    return plan;
}

TreskPaneState::PreparedShownRows TreskPaneState::prepareShownRows(const ListingResult& listing,
                                                                   const ShownRowsPlan& plan)
{
    PreparedShownRows prepared;
    EntryRows& rows = *listing.rows;
    const FolderSizes& sizes = *plan.folderSizes;
    if (!sizes.empty() || plan.gitStatuses) {
        for (FileEntry& row : rows) {
            if (!sizes.empty() && row.isDirectory()) {
                if (const auto cached = sizes.find(row.url()); cached != sizes.end()) {
                    row.setCalculatedFolderBytes(cached->second);
                }
            }
            if (plan.gitStatuses) {
                if (const auto status = plan.gitStatuses->find(row.url()); status != plan.gitStatuses->end()) {
                    row.setGitStatus(status->second);
                }
            }
        }
    }
    prepared.order = FastDirectoryEngine::sortedOrder(rows, *listing.prepared, plan.basis.sort);
    if (plan.basis.showsSearch) {
        // Search results are matched against the new rows on the main thread.
        return prepared;
    }
    FastDirectoryEngine::RowFilter filter(plan.basis.filterQuery, plan.basis.tagFilter);
    prepared.positions = keptInOrder(rows, prepared.order, filter, plan.basis.quickTypeFilter);
    if (plan.earlierShown) {
        const VisibleEntries later(listing.rows, *prepared.positions);
        prepared.change = diffShownRows(*plan.earlierShown, *plan.earlierIDs, later, *listing.ids, {}, 0,
                                        &prepared.laterOfEarlier);
    }
    return prepared;
}

bool TreskPaneState::publishPreparedRows(ListingResult& listing)
{
    const ShownRowsPlan* plan = listing.plan.get();
    if (!plan || !listing.shown || !listing.shown->positions || plan->folderSizes != folderSizes_
        || (plan->gitStatuses && plan->gitReportGeneration != gitReportGeneration_)
        || !(plan->basis == currentBasis()) || !touchedPositions_.empty()) {
        return false;
    }
    PreparedShownRows& shown = *listing.shown;
    // Compared with the rows shown when the job started: good while those are still the ones shown.
    const bool compared = shown.change && shownBasis_ && *shownBasis_ == plan->basis
                          && plan->earlierRevision == rowsRevision_ && plan->earlierIDs == shownIDs_;
    appliedListing_ = listing.number;
    std::shared_ptr<const RowIDIndex> earlierIDs = shownIDs_;
    RowSource earlier = raw_;
    std::shared_ptr<const EntryRows> earlierShownRows = visibleEntries().source();
    raw_.rows = std::move(listing.rows);
    raw_.prepared = std::move(listing.prepared);
    raw_.ids = std::move(listing.ids);
    raw_.generation = ++generationCounter_;
    rawOrder_ = CachedOrder{raw_.generation, plan->basis.sort, std::move(shown.order)};
    rawEntries_ = raw_.rows;
    shownIDs_ = raw_.ids;
    VisibleEntries rows(raw_.rows, std::move(*shown.positions));
    if (compared) {
        shownBasis_ = plan->basis;
        touchedPositions_.clear();
        touchedColumns_ = 0;
        visibleEntries_ = std::move(rows);
        if (!shown.change->isEmpty()) {
            lastRowChange_ = std::move(*shown.change);
            ++rowsRevision_;
            announce(PaneProperty::rows);
        }
    } else {
        publishShownRows(std::move(rows), earlierIDs);
    }
    ++selectionRevision_;
    selectedIDs_.modify([&](IDSet& selected) {
        IDSet::OtherIDs dropped = compared
            ? selected.keepOnly(shownIDs_, visibleEntries().positions(), *earlierIDs, shown.laterOfEarlier)
            : selected.keepOnly(shownIDs_, visibleEntries().positions());
        if (!dropped.empty()) {
            releaseElsewhere(std::make_shared<IDSet::OtherIDs>(std::move(dropped)));
        }
    });
    bumpRevision();
    // Freed on a lane once nothing here holds them.
    releaseSource(std::move(earlier));
    releaseElsewhere(std::move(earlierShownRows));
    releaseElsewhere(std::move(earlierIDs));
    return true;
}

void TreskPaneState::releaseElsewhere(std::shared_ptr<const void> held)
{
    runtime_.lanes->release(std::move(held));
}

std::shared_ptr<void> TreskPaneState::rowReadHold()
{
    ++rowReaders_;
    // The executor is held weakly: a hold dropped with the program's last queued events must not be what
    // destroys the executor.
    return std::shared_ptr<void>(nullptr, [weakExecutor = std::weak_ptr<VexoMainExecutor>(runtime_.executor),
                                           alive = lifetime_.weak(), this](void*) {
        if (vexo::isMarkedMainThread()) {
            // Dropped on the main thread: by the listing's completion, which writes what waited, or with a
            // job that never ran, maybe while the event loop holds its queue, where nothing may be posted.
            if (!alive.expired()) {
                --rowReaders_;
            }
            return;
        }
        if (const std::shared_ptr<VexoMainExecutor> executor = weakExecutor.lock()) {
            executor->post([alive, this] {
                if (!alive.expired()) {
                    --rowReaders_;
                    flushDeferredRowWrites();
                }
            });
        }
    });
}

TreskPaneState::RowReadRelease::~RowReadRelease()
{
    listing_.plan.reset();
    pane_.flushDeferredRowWrites();
}

void TreskPaneState::flushDeferredRowWrites()
{
    if (rowReaders_ > 0 || deferredRowWrites_.empty()) {
        return;
    }
    std::vector<std::function<void()>> writes = std::move(deferredRowWrites_);
    deferredRowWrites_.clear();
    for (auto& write : writes) {
        write();
    }
}

void TreskPaneState::whenRowsWritable(std::function<void()> write)
{
    flushDeferredRowWrites();
    if (rowReaders_ > 0) {
        deferredRowWrites_.push_back(std::move(write));
    } else {
        write();
    }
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
    auto plan = std::make_shared<const ShownRowsPlan>(planShownRows(showGitBadges));
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::utility, runtime_.executor,
        [folder, showHidden, packagesAsFolders, number, plan = std::move(plan)](std::stop_token) mutable {
            ListingResult listing = listLocation(VirtualLocation::local(folder), showHidden, packagesAsFolders);
            listing.number = number;
            if (!listing.error) {
                listing.shown = prepareShownRows(listing, *plan);
            }
            listing.plan = std::move(plan);
            return listing;
        },
        [this, folder, options, showGitBadges](ListingResult listing) {
            const RowReadRelease release(*this, listing);
            if (listing.error) {
                return;
            }
            const auto* shown = currentLocation().getIf<VirtualLocation::Local>();
            if (!shown || shown->url != folder || listing.number <= appliedListing_ || !(options == listingOptions_)) {
                return;
            }
            if (!publishPreparedRows(listing)) {
                publishRows(listing, true);
            }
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

bool TreskPaneState::sortsListingOnLane(const SortSpec& sort)
{
    const bool cached = rawOrder_.generation == raw_.generation && rawOrder_.sort == sort
        && rawOrder_.order.size() == raw_.rows->size();
    if (cached || raw_.rows->size() < kSortOnLaneAt) {
        return false;
    }
    const std::pair<std::uint64_t, SortSpec> wanted{raw_.generation, sort};
    if (sortOnLane_ == wanted) {
        return true;
    }
    sortOnLane_ = wanted;
    // Sizes and Git badges are written into the rows in place: while a lane sorts by them, such writes
    // wait, and once they land they ask for a new order, so this one is never shown stale.
    const bool readsWrittenColumns = sort.field == SortField::size || sort.field == SortField::gitStatus;
    const ModelTask task = sortTask_.start();
    runtime_.lanes->run(
        Lane::userInitiated,
        [task, rows = std::shared_ptr<const EntryRows>(raw_.rows), prepared = raw_.prepared, sort,
         hold = readsWrittenColumns ? rowReadHold() : nullptr, executor = runtime_.executor,
         alive = lifetime_.weak(), this](std::stop_token stop) mutable {
            std::shared_ptr<std::vector<std::uint32_t>> order;
            if (!stop.stop_requested()) {
                order = std::make_shared<std::vector<std::uint32_t>>(
                    FastDirectoryEngine::sortedOrder(*rows, *prepared, sort));
            }
            executor->post([task, order = std::move(order), hold = std::move(hold), alive, this]() mutable {
                if (alive.expired()) {
                    return;
                }
                hold.reset();
                flushDeferredRowWrites();
                if (!order || !sortTask_.isCurrent(task)) {
                    releaseElsewhere(std::move(order));
                    return;
                }
                const std::optional<std::pair<std::uint64_t, SortSpec>> made = std::exchange(sortOnLane_, std::nullopt);
                // A newer listing or sort asked since: its own order is on its way or was made at once.
                if (!made || made->first != raw_.generation || !(made->second == activeTab().sort)) {
                    releaseElsewhere(std::move(order));
                    return;
                }
                rawOrder_ = CachedOrder{made->first, made->second, std::move(*order)};
                // The rows shown are still in the order before: values written meanwhile are no reason to
                // keep it.
                rebuildShownRows();
            });
        },
        task.stopSource());
    return true;
}

bool TreskPaneState::publishWritesInPlace()
{
    // Sizes and badges written into the rows shown, under a sort that does not read them and no filter
    // query (which may): the same rows stay in the same places, only their values changed.
    if (touchedPositions_.empty() || recursiveSearchResults() || !shownBasis_ || shownIDs_ != raw_.ids
        || visibleEntries().source() != raw_.rows) {
        return false;
    }
    const TreskTabItem& tab = activeTab();
    if (rawOrder_.generation != raw_.generation || !(rawOrder_.sort == tab.sort) || !tab.filterQuery.empty()
        || tab.tagFilter || !(*shownBasis_ == currentBasis())) {
        return false;
    }
    const VisibleEntries& shown = visibleEntries();
    const std::size_t sourceCount = raw_.rows->size();
    if (shownIndexFor_ != shown.sharedPositions() || shownIndexOfSource_.size() != sourceCount) {
        shownIndexOfSource_.assign(sourceCount, RowIDIndex::npos);
        for (std::size_t index = 0; index < shown.size(); ++index) {
            shownIndexOfSource_[shown.sourcePosition(index)] = static_cast<std::uint32_t>(index);
        }
        shownIndexFor_ = shown.sharedPositions();
    }
    std::vector<std::uint32_t> changedIndexes;
    changedIndexes.reserve(touchedPositions_.size());
    for (const std::uint32_t position : touchedPositions_) {
        if (position < sourceCount && shownIndexOfSource_[position] != RowIDIndex::npos) {
            changedIndexes.push_back(shownIndexOfSource_[position]);
        }
    }
    std::sort(changedIndexes.begin(), changedIndexes.end());
    changedIndexes.erase(std::unique(changedIndexes.begin(), changedIndexes.end()), changedIndexes.end());
    RowChange change;
    change.isReset = false;
    for (const std::uint32_t index : changedIndexes) {
        if (!change.changed.empty() && change.changed.back().first + change.changed.back().count == index) {
            ++change.changed.back().count;
        } else {
            change.changed.push_back(RowRange{index, 1});
        }
    }
    change.changedColumns = change.changed.empty() ? 0 : touchedColumns_;
    touchedPositions_.clear();
    touchedColumns_ = 0;
    // The same view over rows whose values changed: its copy shares the positions.
    visibleEntries_.set(VisibleEntries(shown));
    if (!change.isEmpty()) {
        lastRowChange_ = std::move(change);
        ++rowsRevision_;
        announce(PaneProperty::rows);
    }
    pruneSelection();
    bumpRevision();
    return true;
}

void TreskPaneState::applyFilterAndSort()
{
    if (!publishWritesInPlace()) {
        rebuildShownRows();
    }
}

void TreskPaneState::rebuildShownRows()
{
    const TreskTabItem& tab = activeTab();
    const std::optional<SearchResults>& results = recursiveSearchResults();
    const std::shared_ptr<const RowIDIndex> earlierIDs = shownIDs_;
    std::vector<std::uint32_t> positions;
    std::shared_ptr<const EntryRows> rows;
    if (!results && sortsListingOnLane(tab.sort)) {
        return;
    }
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
    ShownRowsBasis basis = currentBasis();
    // A filter keeps the order of what stays shown, so a new one removes and inserts runs of rows; a new
    // place, sort or search shows other rows in another order, which a view takes best as a reset.
    const bool sameOrder = shownBasis_ && shownBasis_->location == basis.location && shownBasis_->sort == basis.sort
        && shownBasis_->showsSearch == basis.showsSearch;
    RowChange change = sameOrder
        ? diffShownRows(visibleEntries(), *earlierIDs, shown, *shownIDs_, touchedPositions_, touchedColumns_)
        : RowChange::reset();
    shownBasis_ = std::move(basis);
    touchedPositions_.clear();
    touchedColumns_ = 0;
    // 100,000 positions are freed on a lane: unmapping them would cost a keystroke a millisecond.
    releaseElsewhere(visibleEntries().sharedPositions());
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
