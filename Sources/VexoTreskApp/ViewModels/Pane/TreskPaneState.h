// One file pane's observable state: its tabs and history, the rows listed for the active tab, what the
// filter leaves visible, the selection, and the background work (listing, watching, folder sizes, Git
// status) that fills them. Main thread only; results of background work come back through the executor.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoTreskApp/ViewModels/Pane/PaneFolderWatch.h"
#include "VexoTreskApp/ViewModels/Pane/RowChange.h"
#include "VexoTreskApp/ViewModels/Pane/RowIDIndex.h"
#include "VexoTreskApp/ViewModels/Pane/SearchResults.h"
#include "VexoTreskApp/ViewModels/Pane/SelectionSet.h"
#include "VexoTreskApp/ViewModels/Pane/TreskTabItem.h"
#include "VexoTreskApp/ViewModels/Pane/VisibleEntries.h"
#include "VexoTreskApp/ViewModels/Runtime/BackgroundLanes.h"
#include "VexoTreskApp/ViewModels/Runtime/ModelTask.h"
#include "VexoTreskApp/ViewModels/Runtime/Observers.h"
#include "VexoTreskApp/ViewModels/Runtime/ProgressCoalescer.h"
#include "VexoTreskApp/ViewModels/Runtime/Published.h"
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"
#include "VexoTreskCore/Engine/RecursiveSearchEngine.h"
#include "VexoTreskCore/Models/FileEntry.h"
#include "VexoTreskCore/Models/GitDirectoryReport.h"
#include "VexoTreskCore/Models/TreskSettings.h"

namespace vexo::viewmodel {

// The pane's observable properties; observers are told the property after each change.
enum class PaneProperty {
    tabs,
    activeTabID,
    rawEntries,
    visibleEntries,
    selectedIDs,
    tableRevision,
    isLoading,
    isCalculatingSizes,
    gitReport,
    errorMessage,
    isEditingPath,
    editablePathText,
    isSearchingSubfolders,
    isContentSearchActive,
    recursiveSearchResults,
    searchScannedEntries,
    searchDurationSeconds,
    searchReachedMatchLimit,
    searchReachedScanLimit,
    searchWasCancelled,
    searchFocusNonce,
    inlineRenameRequestID,
    inlineRenameNonce,
    // The shown rows changed: lastRowChange() says how, rowsRevision() counts the changes.
    rows,
    // grouping() holds a newly made grouping of the shown rows.
    grouping,
};

// The shown rows in titled groups, as made for one grouping and language.
struct PaneGrouping {
    ExplorerGroupBy groupBy = ExplorerGroupBy::none;
    VexoLanguage language = VexoLanguage::en;
    std::vector<FileEntryGroup> groups;
};

// What a pane runs its work on: the one main-thread executor and the model's lanes.
struct PaneRuntime {
    std::shared_ptr<VexoMainExecutor> executor;
    std::shared_ptr<BackgroundLanes> lanes;
    // The settings as they are now (the owner's, read at each use); none: the defaults.
    std::function<const TreskSettings&()> settings;
};

class TreskPaneState {
public:
    using SelectionCallback = std::function<void(const std::optional<FileEntry>&)>;
    using Observer = std::function<void(PaneProperty)>;
    // A set of ids (`contains`, `size`, iteration, `insert`, `erase`, equality), kept as positions where it can.
    using IDSet = SelectionSet;

    // Lists nothing: the owner reloads the visible panes once they exist.
    TreskPaneState(int id, const std::string& initialURL, ViewDisplayMode defaultViewMode, bool foldersFirst,
                   PaneRuntime runtime);
    // Releases what it holds: tasks and the watcher are stopped by tearDown(), not here (a completion for a
    // pane that is gone is dropped).
    ~TreskPaneState();
    TreskPaneState(const TreskPaneState&) = delete;
    TreskPaneState& operator=(const TreskPaneState&) = delete;

    // Told each property after it changed; the observer stays until the token is destroyed.
    [[nodiscard]] ObserverToken addObserver(Observer observer) { return observers_.add(std::move(observer)); }

    // ---- State

    int id() const { return id_; }
    const std::vector<TreskTabItem>& tabs() const { return *tabs_; }
    const std::string& activeTabID() const { return *activeTabID_; }
    const EntryRows& rawEntries() const { return **rawEntries_; }
    const VisibleEntries& visibleEntries() const { return *visibleEntries_; }
    const IDSet& selectedIDs() const { return *selectedIDs_; }
    std::int64_t tableRevision() const { return *tableRevision_; }
    bool isLoading() const { return *isLoading_; }
    bool isCalculatingSizes() const { return *isCalculatingSizes_; }
    const std::optional<GitDirectoryReport>& gitReport() const { return *gitReport_; }
    const std::optional<std::string>& errorMessage() const { return *errorMessage_; }
    bool isEditingPath() const { return *isEditingPath_; }
    const std::string& editablePathText() const { return *editablePathText_; }
    bool isSearchingSubfolders() const { return *isSearchingSubfolders_; }
    bool isContentSearchActive() const { return *isContentSearchActive_; }
    // Absent when no search results are shown.
    const std::optional<SearchResults>& recursiveSearchResults() const { return *recursiveSearchResults_; }
    std::int64_t searchScannedEntries() const { return *searchScannedEntries_; }
    const std::optional<double>& searchDurationSeconds() const { return *searchDurationSeconds_; }
    bool searchReachedMatchLimit() const { return *searchReachedMatchLimit_; }
    bool searchReachedScanLimit() const { return *searchReachedScanLimit_; }
    bool searchWasCancelled() const { return *searchWasCancelled_; }
    std::int64_t searchFocusNonce() const { return *searchFocusNonce_; }
    const std::optional<std::string>& inlineRenameRequestID() const { return *inlineRenameRequestID_; }
    std::int64_t inlineRenameNonce() const { return *inlineRenameNonce_; }
    using FolderSizes = std::map<std::string, std::int64_t>;
    const FolderSizes& cachedFolderSizes() const { return *folderSizes_; }
    // How the newest publication of the shown rows differs from the one before; with each one the rows
    // revision grows and PaneProperty::rows is announced (after visibleEntries). Selection changes leave
    // both alone and count in the selection revision.
    const RowChange& lastRowChange() const { return lastRowChange_; }
    std::uint64_t rowsRevision() const { return rowsRevision_; }
    std::uint64_t selectionRevision() const { return selectionRevision_; }

    // What the views and the model write directly.
    void setEditingPath(bool editing) { isEditingPath_ = editing; }
    void setEditablePathText(std::string text) { editablePathText_ = std::move(text); }
    void requestSearchFocus() { searchFocusNonce_ = *searchFocusNonce_ + 1; }
    // Makes the list views rebuild their rows (a setting they draw from changed).
    void bumpTableRevision() { bumpRevision(); }
    void requestInlineRename(std::string entryID);
    // Changes tab fields in place (the type strip, the tag filter, the folders-first setting); callers that
    // change what is shown re-apply filter and sort afterwards.
    void modifyTabs(const std::function<void(std::vector<TreskTabItem>&)>& change) { tabs_.modify(change); }
    void setOnSelectionChanged(SelectionCallback callback) { onSelectionChanged_ = std::move(callback); }

    PaneFolderWatch& watcher() { return *watcher_; }
    // The settings the pane lists, navigates and searches with.
    const TreskSettings& settings() const;
    // Stops the pane's work: its listing, size, Git and search tasks, the search's delay and the watcher.
    // Results still on their way are dropped. Safe to call more than once.
    void tearDown();

    // ---- Tabs

    const VirtualLocation& currentLocation() const { return tabs()[activeTabIndex()].location; }
    // The first tab with the active id; 0 when none has it.
    std::size_t activeTabIndex() const;
    const TreskTabItem& activeTab() const { return tabs()[activeTabIndex()]; }

    void addTab(const VirtualLocation& location);
    void selectTab(const std::string& tabID);
    // The closed tab, or nothing when it was not closed (the last tab, a pinned one, an unknown id).
    std::optional<TreskTabItem> closeTab(const std::string& tabID);
    // The removed tabs in their former order.
    std::vector<TreskTabItem> closeOtherTabs(const std::string& keptTabID);
    std::vector<TreskTabItem> closeTabsToRight(const std::string& tabID);
    void duplicateTab(const std::string& tabID);
    void togglePinTab(const std::string& tabID);
    // Puts `tabs` (not empty) in place of every tab and makes the first active; lists nothing, the owner
    // reloads the pane when it is shown.
    void replaceTabs(std::vector<TreskTabItem> tabs);

    // ---- Navigation

    void navigate(const VirtualLocation& target, bool recordHistory);
    void goBack();
    void goForward();
    void goUp();
    bool canGoUp() const;
    // The folder when the active tab shows a local one.
    std::optional<std::string> currentLocalDirectory() const;
    // Shows the entry's folder and selects the entry a moment later, once its listing has likely arrived.
    void revealEnclosingFolder(const FileEntry& entry);

    // What a typed path names, links followed.
    enum class PathKind { missing, folder, file };
    // Asks on a lane what `path` names (one stat can hang on a dead mount) and runs `then` with the answer on
    // the main thread; the pane shows its loading state meanwhile. A navigation or a newer check started
    // before the answer wins: `then` does not run.
    void checkPath(const std::string& path, std::function<void(PathKind)> then);
    bool isCheckingPath() const { return isCheckingPath_; }

    static constexpr std::chrono::milliseconds kRevealDelay{160};

    // ---- Selection

    void selectAll();
    void invertSelection();
    void clearSelection();
    // Selects exactly the row with `id` and tells the selection callback. Before the listing that holds
    // the row has arrived, the id waits and stays selected if that listing holds it.
    void selectOnly(const std::string& id);
    // Selects the visible rows whose names match one of the globs; the number selected.
    std::size_t selectMatchingPattern(const std::string& pattern);
    // Selects exactly the shown rows in the ranges (positions among the visible rows; out-of-range parts
    // ignored) and tells the selection callback, as selectOnly does.
    void selectVisibleRows(const std::vector<RowRange>& ranges);
    // A selection of exactly the shown rows in the ranges, over the shown rows, for setSelectedIDs().
    IDSet selectionOfVisibleRows(const std::vector<RowRange>& ranges) const;
    // Writes a selection a view already shows (a list view's own clicks, its check boxes): stores `ids` at
    // once and tells the selection callback. The table revision stays, so no list view re-reads it; a
    // caller that wants them to bumps the revision.
    void setSelectedIDs(IDSet ids);
    // The shown rows that are selected, as ascending ranges that neither touch nor overlap.
    std::vector<RowRange> selectedVisibleRanges() const;
    // Calls `visit` with each selected shown row, in no set order. Where every listed row is shown it walks
    // the selection, not the rows: a few selected of 100,000 cost a few calls.
    void forEachSelectedShownRow(const std::function<void(const FileEntry&)>& visit) const;
    EntryRows selectedEntries() const;
    // The paths of the selected rows that are files of their own; rows inside an archive have none.
    std::vector<std::string> selectedFileURLs() const;
    std::optional<FileEntry> primarySelectedEntry() const;

    // ---- Presentation of the active tab

    void updateSort(SortField field, bool toggleIfSame);
    void setViewMode(ViewDisplayMode mode);
    void updateGroupBy(ExplorerGroupBy groupBy);
    std::vector<FileEntryGroup> groupedEntries(VexoLanguage language) const;
    // Groups the shown rows by the active tab's grouping: a small folder at once, a large one on a lane,
    // where a newer request makes one still on its way void. The result replaces grouping() whole and
    // PaneProperty::grouping is announced.
    void requestGrouping(VexoLanguage language);
    // The newest grouping made; empty groups before the first.
    const std::shared_ptr<const PaneGrouping>& grouping() const { return grouping_; }

    // ---- Listing

    void reload();
    void applyFilterAndSort();

    // ---- Filter and search

    // Stores the text in the active tab and starts what the text and the tab's switches call for: a content
    // search, a name search below the search roots, or the plain filter of the listing at once.
    void updateFilter(const std::string& text);
    void updateSearchSubfolders(bool on);
    void updateSearchContents(bool on);
    void updateSearchIncludeHidden(bool on);
    // Ends a running search and keeps what it had shown; nothing when none runs.
    void stopActiveSearch();
    // The folders a search covers here: the local folder; none in an archive or a smart group; in This PC
    // the home folder, then "/Applications". Asked on the GUI thread, so nothing here looks at the disk: the
    // search itself leaves "/Applications" out, on its lane, when nothing is there.
    std::vector<std::string> effectiveSearchRoots() const;

    static constexpr std::chrono::milliseconds kContentSearchDelay{220};
    static constexpr std::chrono::milliseconds kNameSearchDelay{150};
    static constexpr std::int64_t kContentSearchMaxFileBytes = 524'288;
    static constexpr std::int64_t kContentSearchMaxResultsPerRoot = 250;
    static constexpr std::size_t kContentSearchEnoughRows = 249;
    static constexpr std::int64_t kNameSearchMaxResults = 500;
    static constexpr std::int64_t kNameSearchMaxScannedEntries = 2'000'000;
    static constexpr std::int64_t kNameSearchMaxDepth = 24;

    // ---- Folder sizes and Git status

    void calculateFolderSizesNow();
    // The largest positive size among the visible rows (unmeasured folders skipped); 0 when none.
    std::int64_t maxVisibleEntryBytes() const;
    // The visible rows' sizes summed (unmeasured folders and negative sizes as 0).
    std::int64_t totalVisibleFileBytes() const;

    static constexpr int kWatcherDebounceMilliseconds = 180;
    static constexpr int kFolderSizeConcurrency = 4;
    static constexpr std::size_t kFreeDroppedSelectionElsewhereAt = 4096;
    // From this many listed rows a new order is computed on a lane; the rows shown keep the old one
    // until it arrives.
    static constexpr std::size_t kSortOnLaneAt = 50'000;

private:
    // Drops a path check still waiting; its loading state goes unless a listing runs.
    void endPathCheck();
    struct ListingResult;
    struct ShownRowsPlan;
    struct PreparedShownRows;
    struct RowSource {
        std::shared_ptr<EntryRows> rows = std::make_shared<EntryRows>();
        std::shared_ptr<const FastDirectoryEngine::PreparedRows> prepared
            = std::make_shared<const FastDirectoryEngine::PreparedRows>();
        std::shared_ptr<const RowIDIndex> ids = std::make_shared<const RowIDIndex>(rows);
        std::uint64_t generation = 0;
    };
    struct CachedOrder {
        std::uint64_t generation = 0;
        SortSpec sort{SortField::name, true, true};
        std::vector<std::uint32_t> order;
    };

    void announce(PaneProperty property);
    std::function<void()> teller(PaneProperty property)
    {
        return [this, property] { announce(property); };
    }
    void bumpRevision() { tableRevision_ = *tableRevision_ + 1; }
    void callSelectionChanged(std::optional<FileEntry> entry);
    TreskTabItem& activeTabForWriting(std::vector<TreskTabItem>& tabs) const;
    void makeActive(const std::string& tabID);
    void cancelSearch();
    void cancelSearchAndClearResults();
    void startContentSearch(std::vector<std::string> roots, std::string text, bool recursive, bool showHidden);
    void startNameSearch(std::vector<std::string> roots, std::string text, RecursiveSearchOptions options);
    // Shows a search engine's rows (with their name keys) as the results.
    void showSearchRows(std::shared_ptr<EntryRows> rows,
                        std::shared_ptr<const FastDirectoryEngine::PreparedRows> prepared,
                        std::shared_ptr<const RowIDIndex> ids);
    void resetSearchReport();
    void setSelection(IDSet ids);
    // Stores the selection and counts it; the notice is the selectedIDs one.
    void storeSelection(IDSet ids);
    void pruneSelection();
    // An empty selection over the rows shown.
    IDSet emptySelection() const { return IDSet(shownIDs_); }
    bool isShownRowSelected(std::size_t i) const;

    static ListingResult listLocation(const VirtualLocation& location, bool showHidden, bool packagesAsFolders);
    // The arming the listing job runs before it reads the folder, so no change after the read is missed.
    std::function<void()> watcherArming(const std::string& folder);
    void watchedFolderChanged(const std::string& folder);
    // Lists the shown folder again with the options of the newest reload.
    void silentRefresh();
    // Publishes a listing's rows with the cached folder sizes (and, from a silent refresh, the Git badges).
    void publishRows(ListingResult& listing, bool withGitBadges);
    // What a listing job needs to make the shown rows ready off the main thread: what is shown now, the
    // folder sizes and (from a silent refresh) the Git badges to put on the new rows.
    ShownRowsPlan planShownRows(bool withGitBadges);
    // Sorts and filters the new rows as `plan` says, and tells how they differ from the rows shown then.
    static PreparedShownRows prepareShownRows(const ListingResult& listing, const ShownRowsPlan& plan);
    // Shows a listing whose shown rows the job made ready; false (nothing done) when the pane moved on
    // since the job started.
    bool publishPreparedRows(ListingResult& listing);
    // Keeps rows listed in place until no listing job reads them; runs `write` at once when none does.
    void whenRowsWritable(std::function<void()> write);
    // Held by a listing job while it reads the rows shown: writes in place wait until it is released.
    std::shared_ptr<void> rowReadHold();
    // Runs the writes in place that waited, once no listing job reads the rows.
    void flushDeferredRowWrites();
    // Ends a listing completion: lets go of the job's hold on the rows and runs what waited for it.
    class RowReadRelease {
    public:
        RowReadRelease(TreskPaneState& pane, ListingResult& listing)
            : pane_(pane)
            , listing_(listing)
        {
        }
        ~RowReadRelease();
        RowReadRelease(const RowReadRelease&) = delete;
        RowReadRelease& operator=(const RowReadRelease&) = delete;

    private:
        TreskPaneState& pane_;
        ListingResult& listing_;
    };
    // Frees what a replaced listing held on a lane: 100,000 rows take milliseconds to free.
    void releaseElsewhere(std::shared_ptr<const void> held);
    void releaseSource(RowSource&& source);
    void refreshGitStatus(const std::string& folder);
    void applyGitReport(const std::string& folder, std::optional<GitDirectoryReport> report);
    // Puts measured sizes on the rows: by position when they are still the listing measured, else by path.
    void applyFolderSizes(const std::shared_ptr<EntryRows>& measuredListing,
                          const std::shared_ptr<const FolderSizes>& knownBefore,
                          std::shared_ptr<const std::map<std::string, std::int64_t>> measuredSizes,
                          std::shared_ptr<const FolderSizes> merged,
                          std::vector<std::pair<std::uint32_t, std::int64_t>> rowSizes);
    const std::vector<std::uint32_t>& orderFor(const RowSource& source, CachedOrder& cache, const SortSpec& sort);
    // True when the listing's order for `sort` is missing and too costly for the main thread: it is then
    // being computed on a lane, and the shown rows are published again once it arrives (newest wins).
    bool sortsListingOnLane(const SortSpec& sort);
    // A new generation of the listing's rows after a write in place (sizes, Git badges) to the rows at
    // `positions`, in `columns`.
    void rawRowsChanged(std::vector<std::uint32_t> positions, RowColumns columns);
    // Publishes the rows applyFilterAndSort made, with how they differ from those shown before.
    void publishShownRows(VisibleEntries shown, const std::shared_ptr<const RowIDIndex>& shownIDs);
    // Publishes writes in place that leave every row where it is; false when the rows must be rebuilt.
    bool publishWritesInPlace();
    // Makes the shown rows anew from the listing or the search results, the filter and the sort.
    void rebuildShownRows();

    const int id_;
    PaneRuntime runtime_;
    LifetimeToken lifetime_;
    ObserverList<PaneProperty> observers_;

    Published<std::vector<TreskTabItem>> tabs_;
    Published<std::string> activeTabID_;
    Published<std::shared_ptr<const EntryRows>> rawEntries_;
    Published<VisibleEntries> visibleEntries_;
    Published<IDSet> selectedIDs_;
    Published<std::int64_t> tableRevision_;
    Published<bool> isLoading_;
    Published<bool> isCalculatingSizes_;
    Published<std::optional<GitDirectoryReport>> gitReport_;
    Published<std::optional<std::string>> errorMessage_;
    Published<bool> isEditingPath_;
    Published<std::string> editablePathText_;
    Published<bool> isSearchingSubfolders_;
    Published<bool> isContentSearchActive_;
    Published<std::optional<SearchResults>> recursiveSearchResults_;
    Published<std::int64_t> searchScannedEntries_;
    Published<std::optional<double>> searchDurationSeconds_;
    Published<bool> searchReachedMatchLimit_;
    Published<bool> searchReachedScanLimit_;
    Published<bool> searchWasCancelled_;
    Published<std::int64_t> searchFocusNonce_;
    Published<std::optional<std::string>> inlineRenameRequestID_;
    Published<std::int64_t> inlineRenameNonce_;

    // Shared with the listing job that arms it, which may end after the pane is gone.
    std::shared_ptr<PaneFolderWatch> watcher_ = std::make_shared<PaneFolderWatch>();
    ModelTaskSlot loadTask_;
    ModelTaskSlot sizeTask_;
    ModelTaskSlot gitTask_;
    ModelTaskSlot searchTask_;
    ModelTaskSlot pathCheckTask_;
    ModelTaskSlot groupingTask_;
    std::shared_ptr<const PaneGrouping> grouping_ = std::make_shared<const PaneGrouping>();
    bool isCheckingPath_ = false;
    bool listingInFlight_ = false;
    ModelTaskSlot sortTask_;
    // The listing generation and sort the order being computed on a lane is for.
    std::optional<std::pair<std::uint64_t, SortSpec>> sortOnLane_;
    // Replaced, never changed in place, so a listing job can read the one it started with.
    std::shared_ptr<const FolderSizes> folderSizes_ = std::make_shared<const FolderSizes>();
    // Counts the Git reports applied; a listing job's badges are current while it is unchanged.
    std::uint64_t gitReportGeneration_ = 0;
    // Listing jobs reading the shown rows, and the writes in place that wait for them.
    int rowReaders_ = 0;
    std::vector<std::function<void()>> deferredRowWrites_;
    // The search's delay, cancelled with the search task; and its progress, dropped with it.
    std::shared_ptr<VexoScheduledJob> searchTimer_;
    std::shared_ptr<ProgressCoalescer<RecursiveSearchProgress>> searchProgress_;
    SelectionCallback onSelectionChanged_;

    // The listing's rows (the same vector rawEntries_ publishes, writable for sizes and badges) and the
    // search's rows (the listing itself for a name search's first answer), each with its name keys and
    // generation.
    RowSource raw_;
    RowSource search_;
    std::uint64_t generationCounter_ = 0;
    // The ids of the rows visibleEntries_ shows (the listing's or the search's).
    std::shared_ptr<const RowIDIndex> shownIDs_ = raw_.ids;
    CachedOrder rawOrder_;
    CachedOrder searchOrder_;
    // Every listing is numbered when it starts; rows are applied only when newer than those shown, so an
    // older silent refresh that ends last cannot bring back a deleted file.
    std::uint64_t listingCounter_ = 0;
    std::uint64_t appliedListing_ = 0;
    // What the shown rows were made from: when any of it differs, the next publication is a reset.
    struct ShownRowsBasis {
        VirtualLocation location;
        SortSpec sort{SortField::name, true, true};
        std::string filterQuery;
        std::optional<FinderTagColor> tagFilter;
        QuickTypeFilter quickTypeFilter = QuickTypeFilter::all;
        bool showsSearch = false;

        friend bool operator==(const ShownRowsBasis&, const ShownRowsBasis&) = default;
    };
    std::optional<ShownRowsBasis> shownBasis_;
    // What the active tab and the search would show now.
    ShownRowsBasis currentBasis() const;
    // Rows written in place since the last publication, and the columns written.
    std::vector<std::uint32_t> touchedPositions_;
    RowColumns touchedColumns_ = 0;
    // Where each listed row is shown (RowIDIndex::npos: filtered out) by the positions it was made from;
    // kept between writes in place so a size arriving does not walk every row.
    std::vector<std::uint32_t> shownIndexOfSource_;
    std::shared_ptr<const std::vector<std::uint32_t>> shownIndexFor_;
    RowChange lastRowChange_;
    std::uint64_t rowsRevision_ = 0;
    std::uint64_t selectionRevision_ = 0;
    // What the newest reload lists with. A watcher event armed earlier refreshes with these, and a refresh
    // made with others is dropped: rows listed under older settings never replace newer ones.
    struct ListingOptions {
        bool showHidden = false;
        bool packagesAsFolders = false;
        bool showGitBadges = false;

        friend bool operator==(const ListingOptions&, const ListingOptions&) = default;
    };
    ListingOptions listingOptions_;
};

} // namespace vexo::viewmodel
