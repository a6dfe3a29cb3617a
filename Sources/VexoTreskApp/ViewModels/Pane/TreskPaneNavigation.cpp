// The pane's navigation with per-tab history, the selection, and the active tab's presentation.
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

#include <utility>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoTreskCore/Engine/ExplorerSupportEngine.h"
#include "VexoTreskCore/Models/FileURL.h"

namespace vexo::viewmodel {

namespace {

// Drops the last component and passes the rest through the platform's path standardizing, so goUp
// and revealEnclosingFolder navigate to a parent in one consistent form, e.g. "/Users/a/docs"
// gives a location for "/Users/a".
std::string parentFolder(const std::string& path)
{
    return vexo::standardpath::standardized(FileURL::deletingLastPathComponent(path));
}

// Up to this many rows are grouped at once: well within a frame, and a small folder never shows old groups.
constexpr std::size_t kRowsGroupedAtOnce = 5'000;

// Name, kind and extension start ascending when first chosen in updateSort; every other field,
// size among them, starts descending.
bool ascendingByDefault(SortField field)
{
    return field == SortField::name || field == SortField::kind || field == SortField::fileExtension;
}

} // namespace

// ---- Navigation

void TreskPaneState::checkPath(const std::string& path, std::function<void(PathKind)> then)
{
    // Both flags are set before the task starts, so the pane shows loading at once; endPathCheck
    // hands isLoading_ back to the listing when the check ends.
    isCheckingPath_ = true;
    isLoading_ = true;
    runModelTask(
        pathCheckTask_, lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [path](std::stop_token) {
            // A failed stat counts as missing; anything that exists but is not a directory is
            // treated as a file.
            const auto info = vexo::fs::stat(path, true);
            return !info ? PathKind::missing : info->isDirectory() ? PathKind::folder : PathKind::file;
        },
        [this, then = std::move(then)](PathKind kind) {
            // Ends the check before calling `then`, which may navigate: navigate's own
            // endPathCheck then finds the flag already cleared and returns early.
            endPathCheck();
            then(kind);
        });
}

void TreskPaneState::endPathCheck()
{
    // navigate, goBack and goForward call this whether or not a check runs; without the guard they
    // would overwrite isLoading_ with listingInFlight_ even when no check had set it.
    if (!isCheckingPath_) {
        return;
    }
    pathCheckTask_.cancel();
    isCheckingPath_ = false;
    // A listing still on its way keeps the loading state until it arrives.
    isLoading_ = listingInFlight_;
}

void TreskPaneState::navigate(const VirtualLocation& target, bool recordHistory)
{
    endPathCheck();
    tabs_.modify([&](std::vector<TreskTabItem>& all) {
        TreskTabItem& tab = activeTabForWriting(all);
        // History is recorded only when asked and only for a real move, so navigating to the shown
        // location adds no back entry; a new move drops the forward stack.
        if (recordHistory && !(target == tab.location)) {
            tab.backStack.push_back(tab.location);
            // The back stack is capped at kMaxBackHistory by dropping its oldest entry.
            if (tab.backStack.size() > TreskTabItem::kMaxBackHistory) {
                tab.backStack.erase(tab.backStack.begin());
            }
            tab.forwardStack.clear();
        }
        tab.location = target;
        // Each navigation starts the tab with no text, type or tag filter.
        tab.filterQuery.clear();
        tab.quickTypeFilter = QuickTypeFilter::all;
        tab.tagFilter.reset();
    });
    cancelSearchAndClearResults();
    resetSearchReport();
    editablePathText_ = target.displayPath();
    isEditingPath_ = false;
    storeSelection(IDSet{});
    reload();
}

void TreskPaneState::goBack()
{
    // With no history this returns before touching the path check, search or selection.
    if (activeTab().backStack.empty()) {
        return;
    }
    endPathCheck();
    cancelSearchAndClearResults();
    // Unlike navigate, going back leaves the tab's filter query, type and tag filters and the
    // search report as they are.
    tabs_.modify([&](std::vector<TreskTabItem>& all) {
        TreskTabItem& tab = activeTabForWriting(all);
        // Moved out of the stack before pop_back, which would destroy the element.
        VirtualLocation previous = std::move(tab.backStack.back());
        tab.backStack.pop_back();
        tab.forwardStack.push_back(std::move(tab.location));
        tab.location = std::move(previous);
    });
    editablePathText_ = currentLocation().displayPath();
    storeSelection(IDSet{});
    reload();
}

void TreskPaneState::goForward()
{
    if (activeTab().forwardStack.empty()) {
        return;
    }
    endPathCheck();
    cancelSearchAndClearResults();
    tabs_.modify([&](std::vector<TreskTabItem>& all) {
        TreskTabItem& tab = activeTabForWriting(all);
        VirtualLocation next = std::move(tab.forwardStack.back());
        tab.forwardStack.pop_back();
        tab.backStack.push_back(std::move(tab.location));
        tab.location = std::move(next);
    });
    editablePathText_ = currentLocation().displayPath();
    storeSelection(IDSet{});
    reload();
}

void TreskPaneState::goUp()
{
    // A copy: navigate rewrites the active tab, and the pointers taken below point into `here`,
    // not into the tab.
    const VirtualLocation here = currentLocation();
    if (const auto* local = here.getIf<VirtualLocation::Local>()) {
        const std::string path = FileURL::path(local->url);
        // The root has no parent folder, so it goes up to This PC; "/Users/a" goes to "/Users".
        navigate(path == "/" ? VirtualLocation::thisPC() : VirtualLocation::local(parentFolder(path)), true);
    } else if (const auto* archive = here.getIf<VirtualLocation::Archive>()) {
        // At the archive's own root, up leaves the archive for the folder that holds the archive
        // file.
        if (archive->innerPath.empty()) {
            navigate(VirtualLocation::local(parentFolder(archive->archiveURL)), true);
            return;
        }
        std::string inner = FileURL::deletingLastPathComponent(archive->innerPath);
        // A single-component inner path can come back as "." or "/"; both mean the archive's root,
        // which this code keeps as an empty inner path.
        if (inner == "." || inner == "/") {
            inner.clear();
        }
        navigate(VirtualLocation::archive(archive->archiveURL, inner), true);
    } else if (here.getIf<VirtualLocation::SmartGroup>()) {
        navigate(VirtualLocation::thisPC(), true);
    }
}

bool TreskPaneState::canGoUp() const
{
    // Every location but This PC has somewhere to go up to in goUp.
    return currentLocation().getIf<VirtualLocation::ThisPC>() == nullptr;
}

std::optional<std::string> TreskPaneState::currentLocalDirectory() const
{
    if (const auto* local = currentLocation().getIf<VirtualLocation::Local>()) {
        return local->url;
    }
    return std::nullopt;
}

void TreskPaneState::revealEnclosingFolder(const FileEntry& entry)
{
    navigate(VirtualLocation::local(parentFolder(entry.url())), true);
    // Not kept and never cancelled: overlapping reveals each select their own entry in turn.
    runtime_.executor->postAfter(kRevealDelay, [alive = lifetime_.weak(), this, entryID = entry.id()] {
        // The weak lifetime stops the delayed step from touching a pane that has been destroyed in
        // the meantime.
        if (alive.expired()) {
            return;
        }
        // Selected by id rather than by position, since the rows shown after the delay come from
        // the new listing.
        IDSet ids = emptySelection();
        ids.insert(entryID);
        storeSelection(std::move(ids));
        callSelectionChanged(primarySelectedEntry());
        bumpRevision();
    });
}

// ---- Selection

bool TreskPaneState::isShownRowSelected(std::size_t i) const
{
    // Fast path: when the selection holds positions over shownIDs_ and the shown rows are that
    // same shared listing, a row's source position answers directly; otherwise its id is looked
    // up.
    const IDSet& selected = selectedIDs();
    if (selected.isOver(*shownIDs_) && visibleEntries().source() == shownIDs_->sharedRows()) {
        return selected.containsPosition(visibleEntries().sourcePosition(i));
    }
    return selected.contains(visibleEntries().idAt(i));
}

void TreskPaneState::storeSelection(IDSet ids)
{
    // The revision moves on every store, even when the new set equals the old one.
    ++selectionRevision_;
    selectedIDs_ = std::move(ids);
}

void TreskPaneState::setSelection(IDSet ids)
{
    // Stores, bumps the revision, then reports the first shown selected row; setSelectedIDs below
    // skips the revision bump.
    storeSelection(std::move(ids));
    bumpRevision();
    callSelectionChanged(primarySelectedEntry());
}

void TreskPaneState::selectVisibleRows(const std::vector<RowRange>& ranges)
{
    setSelection(selectionOfVisibleRows(ranges));
}

TreskPaneState::IDSet TreskPaneState::selectionOfVisibleRows(const std::vector<RowRange>& ranges) const
{
    const VisibleEntries& visible = visibleEntries();
    IDSet ids = emptySelection();
    for (const RowRange& range : ranges) {
        // The inner min keeps first + count from overflowing on a huge count. With 10 shown rows,
        // {8, 5} gives end = min(10, 13) = 10, selecting rows 8 and 9; a range starting at or past
        // the end selects nothing.
        const std::size_t end = std::min(visible.size(), range.first + std::min(range.count, visible.size()));
        for (std::size_t i = range.first; i < end; ++i) {
            ids.insertPosition(visible.sourcePosition(i));
        }
    }
    return ids;
}

void TreskPaneState::setSelectedIDs(IDSet ids)
{
    storeSelection(std::move(ids));
    callSelectionChanged(primarySelectedEntry());
}

std::vector<RowRange> TreskPaneState::selectedVisibleRanges() const
{
    std::vector<RowRange> ranges;
    if (selectedIDs().empty()) {
        return ranges;
    }
    const std::size_t count = visibleEntries().size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!isShownRowSelected(i)) {
            continue;
        }
        // Consecutive selected rows extend the last range: selected rows 2, 3, 4 and 7 give {2, 3}
        // and {7, 1}.
        if (!ranges.empty() && ranges.back().first + ranges.back().count == i) {
            ++ranges.back().count;
        } else {
            ranges.push_back(RowRange{i, 1});
        }
    }
    return ranges;
}

void TreskPaneState::forEachSelectedShownRow(const std::function<void(const FileEntry&)>& visit) const
{
    const IDSet& selected = selectedIDs();
    if (selected.empty()) {
        return;
    }
    const VisibleEntries& visible = visibleEntries();
    // The fast path needs the selection over the shown listing, every listed row shown, and no
    // repeated ids.
    if (selected.isOver(*shownIDs_) && visible.source() == shownIDs_->sharedRows() && visible.size() == shownIDs_->size()
        && !shownIDs_->hasRepeatedIDs()) {
        // Every listed row is shown once: each position the selection keeps is a shown row, and an id it keeps
        // as text is not one of them.
        const EntryRows& rows = *visible.source();
        selected.forEachPosition([&](std::uint32_t position) { visit(rows[position]); });
        return;
    }
    // Otherwise rows are visited in shown order through the merged ranges.
    for (const RowRange& range : selectedVisibleRanges()) {
        for (std::size_t i = range.first; i < range.first + range.count; ++i) {
            visit(visible[i]);
        }
    }
}

void TreskPaneState::selectAll()
{
    IDSet ids = emptySelection();
    for (const std::uint32_t position : visibleEntries().positions()) {
        ids.insertPosition(position);
    }
    setSelection(std::move(ids));
}

void TreskPaneState::invertSelection()
{
    const VisibleEntries& visible = visibleEntries();
    IDSet ids = emptySelection();
    // Selected rows become unselected and the rest selected; only shown rows are considered, so a
    // selected row that is hidden drops out.
    for (std::size_t i = 0; i < visible.size(); ++i) {
        if (!isShownRowSelected(i)) {
            ids.insertPosition(visible.sourcePosition(i));
        }
    }
    setSelection(std::move(ids));
}

void TreskPaneState::clearSelection()
{
    if (selectedIDs().empty()) {
        return;
    }
    storeSelection(emptySelection());
    bumpRevision();
    callSelectionChanged(std::nullopt);
}

void TreskPaneState::selectOnly(const std::string& id)
{
    IDSet ids = emptySelection();
    ids.insert(id);
    setSelection(std::move(ids));
}

std::size_t TreskPaneState::selectMatchingPattern(const std::string& pattern)
{
    const VisibleEntries& visible = visibleEntries();
    IDSet ids = emptySelection();
    ExplorerSupportEngine::GlobPatternMatcher matcher(pattern);
    for (std::size_t i = 0; i < visible.size(); ++i) {
        if (matcher.matches(visible[i].name())) {
            ids.insertPosition(visible.sourcePosition(i));
        }
    }
    // Counted before the set is moved into the selection.
    const std::size_t count = ids.size();
    setSelection(std::move(ids));
    return count;
}

EntryRows TreskPaneState::selectedEntries() const
{
    EntryRows entries;
    if (selectedIDs().empty()) {
        return entries;
    }
    const VisibleEntries& visible = visibleEntries();
    for (std::size_t i = 0; i < visible.size(); ++i) {
        if (isShownRowSelected(i)) {
            entries.push_back(visible[i]);
        }
    }
    return entries;
}

std::vector<std::string> TreskPaneState::selectedFileURLs() const
{
    std::vector<std::string> urls;
    for (const FileEntry& entry : selectedEntries()) {
        // Rows inside an archive are left out, so the list can hold fewer URLs than there are
        // selected rows.
        if (!entry.isVirtualArchiveEntry()) {
            urls.push_back(entry.url());
        }
    }
    return urls;
}

std::optional<FileEntry> TreskPaneState::primarySelectedEntry() const
{
    if (selectedIDs().empty()) {
        return std::nullopt;
    }
    const VisibleEntries& visible = visibleEntries();
    // The primary entry is the first selected row in shown order.
    for (std::size_t i = 0; i < visible.size(); ++i) {
        if (isShownRowSelected(i)) {
            return visible[i];
        }
    }
    return std::nullopt;
}

// ---- Presentation

void TreskPaneState::updateSort(SortField field, bool toggleIfSame)
{
    tabs_.modify([&](std::vector<TreskTabItem>& all) {
        SortSpec& sort = activeTabForWriting(all).sort;
        // Choosing the current field again flips its direction only when asked; a new field takes
        // its default direction.
        if (sort.field == field && toggleIfSame) {
            sort.ascending = !sort.ascending;
        } else {
            sort.field = field;
            sort.ascending = ascendingByDefault(field);
        }
    });
    applyFilterAndSort();
}

void TreskPaneState::setViewMode(ViewDisplayMode mode)
{
    // The view mode changes no rows or order, so only the revision moves.
    tabs_.modify([&](std::vector<TreskTabItem>& all) { activeTabForWriting(all).viewMode = mode; });
    bumpRevision();
}

void TreskPaneState::updateGroupBy(ExplorerGroupBy groupBy)
{
    tabs_.modify([&](std::vector<TreskTabItem>& all) { activeTabForWriting(all).groupBy = groupBy; });
    bumpRevision();
}

std::vector<FileEntryGroup> TreskPaneState::groupedEntries(VexoLanguage language) const
{
    // Groups on the calling thread over a copy of every shown row, however many there are.
    return ExplorerSupportEngine::groupEntries(visibleEntries().copyRows(), activeTab().groupBy, language,
                                               runtime_.executor->currentDate());
}

void TreskPaneState::requestGrouping(VexoLanguage language)
{
    const ExplorerGroupBy groupBy = activeTab().groupBy;
    const vexo::Date today = runtime_.executor->currentDate();
    VisibleEntries shown = visibleEntries();
    // A small set is grouped at once; any lane grouping still running is cancelled so it does not
    // replace this result.
    if (shown.size() <= kRowsGroupedAtOnce) {
        groupingTask_.cancel();
        auto made = std::make_shared<PaneGrouping>(PaneGrouping{
            groupBy, language, ExplorerSupportEngine::groupEntries(shown.copyRows(), groupBy, language, today)});
        // The old grouping is handed to releaseElsewhere instead of being freed here.
        releaseElsewhere(std::exchange(grouping_, std::move(made)));
        announce(PaneProperty::grouping);
        return;
    }
    // Starting the task gives the token that the main-thread step checks with isCurrent.
    const ModelTask task = groupingTask_.start();
    // The hold keeps sizes and Git badges from being written into the rows while the lane reads them.
    runtime_.lanes->run(
        Lane::userInitiated,
        [task, shown = std::move(shown), hold = rowReadHold(), groupBy, language, today,
         executor = runtime_.executor, alive = lifetime_.weak(), this](std::stop_token stop) mutable {
            std::shared_ptr<const PaneGrouping> made;
            // A grouping stopped before it began produces nothing, and the main-thread step only
            // releases it.
            if (!stop.stop_requested()) {
                made = std::make_shared<PaneGrouping>(PaneGrouping{
                    groupBy, language,
                    ExplorerSupportEngine::groupEntries(shown.copyRows(), groupBy, language, today)});
            }
            executor->post([task, made = std::move(made), hold = std::move(hold), alive, this]() mutable {
                if (alive.expired()) {
                    return;
                }
                // The hold is dropped and deferred row writes flushed before the result is
                // checked, so writes held back during grouping land even when the grouping is
                // discarded.
                hold.reset();
                flushDeferredRowWrites();
                // A stopped or superseded grouping is discarded; only the latest request replaces
                // grouping_.
                if (!made || !groupingTask_.isCurrent(task)) {
                    releaseElsewhere(std::move(made));
                    return;
                }
                releaseElsewhere(std::exchange(grouping_, std::move(made)));
                announce(PaneProperty::grouping);
            });
        },
        task.stopSource());
}

} // namespace vexo::viewmodel
