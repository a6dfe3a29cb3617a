// The pane's filter box: the plain filter, the content search and the name search below the search roots,
// with their delays, progress and stopping.
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

#include <algorithm>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/System/VexoPermissionCenter.h"
#include "VexoTreskCore/Engine/ContentSearchEngine.h"

namespace vexo::viewmodel {

namespace {

// Turns the filter text into one of three outcomes: a content search, a name search below the
// search roots, or the plain filter of the listing. Each call to updateFilter first cancels the
// running search, then starts the new one behind a delay timer. When the timer fires it runs only
// if its task token is still current, so a newer keystroke or a cancel makes it do nothing. Search
// rows reach the pane through showSearchRows, which gives them a new generation and replaces
// recursiveSearchResults; applyFilterAndSort then rebuilds what is shown. FoundRows carries rows,
// prepared name keys and id index together, so a lane can build all three before the main thread
// shows them.
struct FoundRows {
    std::shared_ptr<EntryRows> rows;
    std::shared_ptr<const FastDirectoryEngine::PreparedRows> prepared;
    std::shared_ptr<const RowIDIndex> ids;
};

FoundRows withKeys(EntryRows rows)
{
    FoundRows found;
    // The keys are prepared while `rows` is still intact, because the next line moves it away. The
    // id index is then built over the shared vector the result keeps.
    found.prepared = std::make_shared<const FastDirectoryEngine::PreparedRows>(FastDirectoryEngine::prepareRows(rows));
    found.rows = std::make_shared<EntryRows>(std::move(rows));
    found.ids = std::make_shared<const RowIDIndex>(found.rows);
    return found;
}

constexpr const char* kApplicationsFolder = "/Applications";

// This PC's "/Applications" is searched only where something is there; asked on the search's lane.
std::vector<std::string> rootsOnDisk(std::vector<std::string> roots)
{
    // Only the "/Applications" root is checked; any other root passes through whether or not it
    // exists. The stat runs on the caller's thread, which for both searches is the search's lane.
    std::erase_if(roots, [](const std::string& root) {
        return root == kApplicationsFolder && !vexo::fs::stat(root).has_value();
    });
    return roots;
}

double secondsBetween(VexoMainExecutor::Clock::time_point start, VexoMainExecutor::Clock::time_point end)
{
    // Clamped at zero, so an end reading earlier than the start reports 0 rather than a negative
    // duration.
    return std::max(0.0, std::chrono::duration<double>(end - start).count());
}

} // namespace

std::vector<std::string> TreskPaneState::effectiveSearchRoots() const
{
    const VirtualLocation& location = currentLocation();
    if (const auto* local = location.getIf<VirtualLocation::Local>()) {
        return {local->url};
    }
    if (location.getIf<VirtualLocation::ThisPC>()) {
        return {vexo::standardpath::standardized(vexo::paths::homeDirectory()), kApplicationsFolder};
    }
    return {};
}

void TreskPaneState::updateFilter(const std::string& text)
{
    // The text is stored before anything else, so the update* switches, which re-read filterQuery,
    // pass this text back in.
    tabs_.modify([&](std::vector<TreskTabItem>& all) { activeTabForWriting(all).filterQuery = text; });
    cancelSearch();
    resetSearchReport();

    // Trimming only decides what runs and what is searched; the tab keeps the text as typed.
    // Whitespace-only text takes the plain-filter path.
    const std::string trimmed = vexo::utf8::trimmed(text);
    if (!trimmed.empty()) {
        const TreskTabItem& tab = activeTab();
        std::vector<std::string> roots = effectiveSearchRoots();
        const std::optional<std::string> contentQuery = ContentSearchEngine::extractExplicitContentQuery(trimmed);
        const bool showHidden = tab.searchIncludeHidden || settings().showHiddenFiles;
        const bool packagesAsFolders = settings().treatPackagesAsFolders;
        // When both switches are on, content search wins. With no roots (an archive or a smart
        // group) neither search runs, and the listing is filtered instead.
        if ((contentQuery || tab.searchContents) && !roots.empty()) {
            isSearchingSubfolders_ = true;
            isContentSearchActive_ = true;
            // An empty result set is shown at once, so the plain listing does not pass for results
            // during the delay and the search.
            FoundRows none = withKeys(EntryRows());
            showSearchRows(std::move(none.rows), std::move(none.prepared), std::move(none.ids));
            applyFilterAndSort();
            // A typed "content:" always searches the whole tree.
            const bool recursive = contentQuery.has_value() || tab.searchSubfolders;
            // Without a typed "content:" prefix, the tab's content switch makes the whole trimmed
            // text the query.
            startContentSearch(std::move(roots), contentQuery.value_or(trimmed), recursive, showHidden);
            return;
        }
        if (tab.searchSubfolders && !roots.empty()) {
            isSearchingSubfolders_ = true;
            isContentSearchActive_ = false;
            // The first answer, at once: this folder's own matches, as positions into the listing.
            FastDirectoryEngine::RowFilter filter(trimmed, tab.tagFilter);
            std::vector<std::uint32_t> matches
                = keptInOrder(*raw_.rows, orderFor(raw_, rawOrder_, tab.sort), filter, QuickTypeFilter::all);
            // search_ takes the listing's RowSource, so the positions in `matches` index the same
            // rows the results refer to.
            search_ = raw_;
            recursiveSearchResults_ = SearchResults::ofListing(raw_.rows, std::move(matches));
            applyFilterAndSort();
            const std::string home = vexo::paths::homeDirectory();
            RecursiveSearchOptions options(showHidden, true, tab.searchIncludeHidden, packagesAsFolders, false,
                                           kNameSearchMaxResults, kNameSearchMaxScannedEntries, kNameSearchMaxDepth,
                                           home);
            // hasFullDiskAccess is not set here; it is filled in when the delay ends.
            startNameSearch(std::move(roots), trimmed, std::move(options));
            return;
        }
    }
    // Reached with blank text, or when no search applies: with the results cleared,
    // applyFilterAndSort filters the listing itself.
    recursiveSearchResults_ = std::nullopt;
    isSearchingSubfolders_ = false;
    isContentSearchActive_ = false;
    applyFilterAndSort();
}

void TreskPaneState::showSearchRows(std::shared_ptr<EntryRows> rows,
                                    std::shared_ptr<const FastDirectoryEngine::PreparedRows> prepared,
                                    std::shared_ptr<const RowIDIndex> ids)
{
    search_.rows = std::move(rows);
    search_.prepared = std::move(prepared);
    search_.ids = std::move(ids);
    // Each publication takes a fresh number from the shared counter, so these rows carry a
    // generation no earlier rows had.
    search_.generation = ++generationCounter_;
    // The results are the whole row set here, unlike a name search's first answer, which is
    // positions into the listing.
    recursiveSearchResults_ = SearchResults::ofRows(search_.rows);
}

void TreskPaneState::startContentSearch(std::vector<std::string> roots, std::string text, bool recursive,
                                        bool showHidden)
{
    // start() hands out the token the timer checks when it fires; cancelSearch or a newer start
    // makes that check fail.
    const ModelTask waiting = searchTask_.start();
    searchTimer_ = runtime_.executor->postAfter(kContentSearchDelay, [alive = lifetime_.weak(), this, waiting,
                                                                      roots = std::move(roots), text = std::move(text),
                                                                      recursive, showHidden] {
        // An expired lifetime means the pane is gone, and `this` must not be touched.
        if (alive.expired() || !searchTask_.isCurrent(waiting)) {
            return;
        }
        // The clock starts after the delay, so the reported duration leaves out the wait.
        const auto start = runtime_.executor->now();
        runModelTask(
            searchTask_, lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
            [roots, text, recursive, showHidden](std::stop_token stop) {
                EntryRows found;
                for (const std::string& root : rootsOnDisk(roots)) {
                    if (stop.stop_requested()) {
                        break;
                    }
                    EntryRows hits = ContentSearchEngine::searchContents(root, text, recursive, showHidden,
                                                                         kContentSearchMaxFileBytes,
                                                                         kContentSearchMaxResultsPerRoot, stop);
                    std::move(hits.begin(), hits.end(), std::back_inserter(found));
                    // Roots are searched in turn until more than kContentSearchEnoughRows rows are
                    // found. For example, if the home folder gives its cap of 250 hits, 250 > 249,
                    // so "/Applications" is skipped.
                    if (found.size() > kContentSearchEnoughRows) {
                        break;
                    }
                }
                return withKeys(std::move(found));
            },
            [this, start](FoundRows found) {
                showSearchRows(std::move(found.rows), std::move(found.prepared), std::move(found.ids));
                searchDurationSeconds_ = secondsBetween(start, runtime_.executor->now());
                // Only the running flag drops; isContentSearchActive stays true while these
                // results are shown.
                isSearchingSubfolders_ = false;
                applyFilterAndSort();
            });
    });
}

void TreskPaneState::startNameSearch(std::vector<std::string> roots, std::string text, RecursiveSearchOptions options)
{
    const ModelTask waiting = searchTask_.start();
    searchTimer_ = runtime_.executor->postAfter(kNameSearchDelay, [alive = lifetime_.weak(), this, waiting,
                                                                   roots = std::move(roots), text = std::move(text),
                                                                   options = std::move(options)]() mutable {
        if (alive.expired() || !searchTask_.isCurrent(waiting)) {
            return;
        }
        // The permission query runs on the main-thread executor when the delay ends, not once for
        // every keystroke.
        options.hasFullDiskAccess = VexoPermissionCenter::isFullDiskAccessGranted(options.homeDirectory, true);
        // The engine's workers report out of order: the report that has scanned most wins, so the counter
        // never runs backwards.
        searchProgress_ = std::make_shared<ProgressCoalescer<RecursiveSearchProgress>>(
            runtime_.executor,
            [this](const RecursiveSearchProgress& progress) {
                // Reports for a search that was stopped or has finished are ignored.
                if (!isSearchingSubfolders()) {
                    return;
                }
                searchScannedEntries_ = progress.scannedEntries;
                const std::size_t shown = recursiveSearchResults() ? recursiveSearchResults()->size() : 0;
                // Rows are compared by count only, so a report that adds no match does not rebuild
                // the rows and keys on the main thread.
                if (progress.matches.size() != shown) {
                    FoundRows found = withKeys(progress.matches);
                    showSearchRows(std::move(found.rows), std::move(found.prepared), std::move(found.ids));
                    applyFilterAndSort();
                }
            },
            [](const RecursiveSearchProgress& incoming, const RecursiveSearchProgress& waitingReport) {
                // A newer report replaces the waiting one only if it has scanned at least as many
                // entries. For example, with 10,000 waiting, an incoming report of 9,800 is
                // dropped.
                return incoming.scannedEntries >= waitingReport.scannedEntries;
            });
        runModelTask(
            searchTask_, lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
            [roots, text, options, reporter = searchProgress_->reporter()](std::stop_token stop) {
                RecursiveSearchOutcome outcome = RecursiveSearchEngine::search(
                    rootsOnDisk(roots), text, options, [&reporter](const RecursiveSearchProgress& progress) { reporter.report(progress); },
                    stop);
                FoundRows found = withKeys(std::move(outcome.matches));
                // The vector has been moved from, and clear() puts it in a known empty state
                // before the outcome travels back with the rows.
                outcome.matches.clear();
                return std::make_pair(std::move(outcome), std::move(found));
            },
            [this](std::pair<RecursiveSearchOutcome, FoundRows> result) {
                searchProgress_.reset(); // progress arriving later is ignored
                const RecursiveSearchOutcome& outcome = result.first;
                showSearchRows(std::move(result.second.rows), std::move(result.second.prepared),
                               std::move(result.second.ids));
                // The final outcome overrides whatever the last progress report set.
                searchScannedEntries_ = outcome.scannedEntries;
                searchDurationSeconds_ = outcome.durationSeconds;
                searchReachedMatchLimit_ = outcome.reachedMatchLimit;
                searchReachedScanLimit_ = outcome.reachedScanLimit;
                searchWasCancelled_ = outcome.wasCancelled;
                isSearchingSubfolders_ = false;
                applyFilterAndSort();
            });
    });
}

void TreskPaneState::stopActiveSearch()
{
    // Nothing happens when no search runs, so a finished search is never marked as cancelled.
    // Results already shown are left in place.
    if (!isSearchingSubfolders()) {
        return;
    }
    cancelSearch();
    isSearchingSubfolders_ = false;
    searchWasCancelled_ = true;
}

void TreskPaneState::updateSearchSubfolders(bool on)
{
    tabs_.modify([&](std::vector<TreskTabItem>& all) { activeTabForWriting(all).searchSubfolders = on; });
    // Re-running with the stored text cancels the running search and starts one that follows the
    // new switch.
    updateFilter(activeTab().filterQuery);
}

void TreskPaneState::updateSearchContents(bool on)
{
    tabs_.modify([&](std::vector<TreskTabItem>& all) { activeTabForWriting(all).searchContents = on; });
    updateFilter(activeTab().filterQuery);
}

void TreskPaneState::updateSearchIncludeHidden(bool on)
{
    tabs_.modify([&](std::vector<TreskTabItem>& all) { activeTabForWriting(all).searchIncludeHidden = on; });
    updateFilter(activeTab().filterQuery);
}

} // namespace vexo::viewmodel
