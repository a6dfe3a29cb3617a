// The pane's construction, observers and tab operations.
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

#include <algorithm>

#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/Utf8.h"

namespace vexo::viewmodel {

// Builds the pane and runs its tab operations. Each Published field gets a teller that announces
// its PaneProperty to observers_ after a change, and the constructor opens one tab on the
// standardized initial folder without listing it. Most tab operations follow the same order:
// change tabs_, activate a tab through makeActive (which also resets the path text), clear the
// selection, and reload when the shown tab changed. Switching or replacing tabs first cancels the
// search and clears its results. tearDown cancels every task slot the pane runs here and stops the
// watcher.
TreskPaneState::TreskPaneState(int id, const std::string& initialURL, ViewDisplayMode defaultViewMode,
                               bool foldersFirst, PaneRuntime runtime)
    : id_(id)
    , runtime_(std::move(runtime))
    , tabs_(teller(PaneProperty::tabs))
    , activeTabID_(teller(PaneProperty::activeTabID))
    , rawEntries_(teller(PaneProperty::rawEntries))
    , visibleEntries_(teller(PaneProperty::visibleEntries))
    , selectedIDs_(teller(PaneProperty::selectedIDs))
    , tableRevision_(teller(PaneProperty::tableRevision), 0)
    , isLoading_(teller(PaneProperty::isLoading), false)
    , isCalculatingSizes_(teller(PaneProperty::isCalculatingSizes), false)
    , gitReport_(teller(PaneProperty::gitReport))
    , errorMessage_(teller(PaneProperty::errorMessage))
    , isEditingPath_(teller(PaneProperty::isEditingPath), false)
    , editablePathText_(teller(PaneProperty::editablePathText))
    , isSearchingSubfolders_(teller(PaneProperty::isSearchingSubfolders), false)
    , isContentSearchActive_(teller(PaneProperty::isContentSearchActive), false)
    , recursiveSearchResults_(teller(PaneProperty::recursiveSearchResults))
    , searchScannedEntries_(teller(PaneProperty::searchScannedEntries), 0)
    , searchDurationSeconds_(teller(PaneProperty::searchDurationSeconds))
    , searchReachedMatchLimit_(teller(PaneProperty::searchReachedMatchLimit), false)
    , searchReachedScanLimit_(teller(PaneProperty::searchReachedScanLimit), false)
    , searchWasCancelled_(teller(PaneProperty::searchWasCancelled), false)
    , searchFocusNonce_(teller(PaneProperty::searchFocusNonce), 0)
    , inlineRenameRequestID_(teller(PaneProperty::inlineRenameRequestID))
    , inlineRenameNonce_(teller(PaneProperty::inlineRenameNonce), 0)
{
    // The tab location and the editable path text both use this standardized form.
    const std::string folder = vexo::standardpath::standardized(initialURL);
    TreskTabItem first = TreskTabItem::make(VirtualLocation::local(folder), defaultViewMode, foldersFirst);
    const std::string firstID = first.id;
    // Set before anyone can observe: nothing is announced during construction.
    tabs_ = std::vector<TreskTabItem>{std::move(first)};
    activeTabID_ = firstID;
    editablePathText_ = folder;
    // The published pointer is the same vector raw_ holds, so rows written in place there show
    // through rawEntries().
    rawEntries_ = raw_.rows;
}

TreskPaneState::~TreskPaneState() = default;

const TreskSettings& TreskPaneState::settings() const
{
    // A function-local static keeps the returned reference valid when no settings source is given.
    static const TreskSettings defaults;
    // Checked on each call: an empty function means the defaults, and otherwise the owner's
    // current settings are read.
    return runtime_.settings ? runtime_.settings() : defaults;
}

void TreskPaneState::tearDown()
{
    loadTask_.cancel();
    sizeTask_.cancel();
    gitTask_.cancel();
    cancelSearch();
    watcher_->stop();
}

void TreskPaneState::announce(PaneProperty property)
{
    observers_.announce(property);
}

void TreskPaneState::requestInlineRename(std::string entryID)
{
    inlineRenameRequestID_ = std::move(entryID);
    // The nonce rises even when the id is unchanged, so a repeated request for the same entry
    // still reaches views watching the nonce.
    inlineRenameNonce_ = *inlineRenameNonce_ + 1;
}

void TreskPaneState::callSelectionChanged(std::optional<FileEntry> entry)
{
    if (onSelectionChanged_) {
        onSelectionChanged_(entry);
    }
}

std::size_t TreskPaneState::activeTabIndex() const
{
    const auto& all = tabs();
    const auto found = std::find_if(all.begin(), all.end(), [&](const TreskTabItem& tab) { return tab.id == activeTabID(); });
    // An unknown active id falls back to index 0. The operations in this file never leave tabs
    // empty: the constructor adds one, replaceTabs rejects an empty list and closeTab keeps the
    // last one.
    return found == all.end() ? 0 : static_cast<std::size_t>(found - all.begin());
}

TreskTabItem& TreskPaneState::activeTabForWriting(std::vector<TreskTabItem>& tabs) const
{
    // The index is looked up in the published tabs but used on `tabs`, so both must list the same
    // tabs in the same order.
    return tabs[activeTabIndex()];
}

void TreskPaneState::makeActive(const std::string& tabID)
{
    activeTabID_ = tabID;
    editablePathText_ = currentLocation().displayPath();
}

void TreskPaneState::cancelSearch()
{
    searchTask_.cancel();
    // No timer exists until the first search has started.
    if (searchTimer_) {
        searchTimer_->cancel();
    }
    // Resetting the coalescer also ends progress delivery, because its observer runs only while
    // the coalescer is held.
    searchProgress_.reset(); // reports still on their way are dropped with it
}

void TreskPaneState::cancelSearchAndClearResults()
{
    cancelSearch();
    // Unlike cancelSearch, this also drops the results and both flags; the report figures stay as
    // they were.
    recursiveSearchResults_ = std::nullopt;
    isSearchingSubfolders_ = false;
    isContentSearchActive_ = false;
}

void TreskPaneState::resetSearchReport()
{
    searchScannedEntries_ = 0;
    searchDurationSeconds_ = std::nullopt;
    searchReachedMatchLimit_ = false;
    searchReachedScanLimit_ = false;
    searchWasCancelled_ = false;
}

void TreskPaneState::addTab(const VirtualLocation& location)
{
    // A new tab takes the current settings, while the constructor's first tab takes its
    // parameters.
    TreskTabItem tab = TreskTabItem::make(location, settings().defaultViewMode, settings().foldersAlwaysFirst);
    const std::string tabID = tab.id;
    tabs_.modify([&](std::vector<TreskTabItem>& all) { all.push_back(std::move(tab)); });
    makeActive(tabID);
    // The selection is emptied before the reload, since the old ids belong to another listing.
    storeSelection(IDSet{});
    reload();
}

void TreskPaneState::replaceTabs(std::vector<TreskTabItem> tabs)
{
    // An empty list is ignored so the pane always keeps a tab; nothing is cancelled in that case.
    if (tabs.empty()) {
        return;
    }
    cancelSearchAndClearResults();
    const std::string first = tabs.front().id;
    tabs_ = std::move(tabs);
    makeActive(first);
    storeSelection(IDSet{});
}

void TreskPaneState::selectTab(const std::string& tabID)
{
    const auto& all = tabs();
    // An unknown id changes nothing, and a running search continues.
    if (std::none_of(all.begin(), all.end(), [&](const TreskTabItem& tab) { return tab.id == tabID; })) {
        return;
    }
    cancelSearchAndClearResults();
    makeActive(tabID);
    storeSelection(IDSet{});
    reload();
    const std::string query = activeTab().filterQuery;
    // A stored filter is re-applied after the reload; a blank one needs nothing, because the
    // results were already cleared.
    if (!vexo::utf8::trimmed(query).empty()) {
        updateFilter(query);
    }
}

std::optional<TreskTabItem> TreskPaneState::closeTab(const std::string& tabID)
{
    const auto& all = tabs();
    // The last remaining tab never closes.
    if (all.size() < 2) {
        return std::nullopt;
    }
    const auto found = std::find_if(all.begin(), all.end(), [&](const TreskTabItem& tab) { return tab.id == tabID; });
    if (found == all.end() || found->isPinned) {
        return std::nullopt;
    }
    const std::size_t index = static_cast<std::size_t>(found - all.begin());
    // The tab is copied first, because `found` points into the vector that the next line changes.
    TreskTabItem removed = *found;
    tabs_.modify([&](std::vector<TreskTabItem>& tabs) { tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(index)); });
    if (activeTabID() != removed.id) {
        return removed;
    }
    // The tab now at the same position becomes active, or the new last one. Closing index 3 of 4
    // gives min(3, 2) = 2.
    makeActive(tabs()[std::min(index, tabs().size() - 1)].id);
    reload();
    return removed;
}

std::vector<TreskTabItem> TreskPaneState::closeOtherTabs(const std::string& keptTabID)
{
    const auto& all = tabs();
    if (std::none_of(all.begin(), all.end(), [&](const TreskTabItem& tab) { return tab.id == keptTabID; })) {
        return {};
    }
    std::vector<TreskTabItem> removed;
    std::vector<TreskTabItem> kept;
    for (const TreskTabItem& tab : all) {
        (tab.id != keptTabID && !tab.isPinned ? removed : kept).push_back(tab);
    }
    if (removed.empty()) {
        return {};
    }
    tabs_ = std::move(kept);
    const auto& now = tabs();
    // The active tab changes, with a reload, only when it was among those removed.
    if (std::none_of(now.begin(), now.end(), [&](const TreskTabItem& tab) { return tab.id == activeTabID(); })) {
        makeActive(keptTabID);
        reload();
    }
    return removed;
}

std::vector<TreskTabItem> TreskPaneState::closeTabsToRight(const std::string& tabID)
{
    const auto& all = tabs();
    const auto found = std::find_if(all.begin(), all.end(), [&](const TreskTabItem& tab) { return tab.id == tabID; });
    // When no tab lies to the right, nothing is removed.
    if (found == all.end() || found + 1 == all.end()) {
        return {};
    }
    const std::size_t index = static_cast<std::size_t>(found - all.begin());
    std::vector<TreskTabItem> removed;
    // Tabs up to and including tabID stay, and pinned tabs to its right follow them in their
    // order.
    std::vector<TreskTabItem> kept(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(index) + 1);
    for (std::size_t i = index + 1; i < all.size(); ++i) {
        (all[i].isPinned ? kept : removed).push_back(all[i]);
    }
    if (removed.empty()) {
        return {};
    }
    tabs_ = std::move(kept);
    const auto& now = tabs();
    if (std::none_of(now.begin(), now.end(), [&](const TreskTabItem& tab) { return tab.id == activeTabID(); })) {
        makeActive(tabID);
        reload();
    }
    return removed;
}

void TreskPaneState::duplicateTab(const std::string& tabID)
{
    const auto& all = tabs();
    const auto found = std::find_if(all.begin(), all.end(), [&](const TreskTabItem& tab) { return tab.id == tabID; });
    if (found == all.end()) {
        return;
    }
    const std::size_t index = static_cast<std::size_t>(found - all.begin());
    TreskTabItem copy = found->duplicate();
    const std::string copyID = copy.id;
    tabs_.modify([&](std::vector<TreskTabItem>& tabs) {
        // The copy goes directly to the right of its source and then becomes the active tab.
        tabs.insert(tabs.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(copy));
    });
    makeActive(copyID);
    storeSelection(IDSet{});
    reload();
}

void TreskPaneState::togglePinTab(const std::string& tabID)
{
    const auto& all = tabs();
    if (std::none_of(all.begin(), all.end(), [&](const TreskTabItem& tab) { return tab.id == tabID; })) {
        return;
    }
    tabs_.modify([&](std::vector<TreskTabItem>& tabs) {
        for (TreskTabItem& tab : tabs) {
            if (tab.id == tabID) {
                tab.isPinned = !tab.isPinned;
            }
        }
        // Pinned tabs move to the front and keep their relative order: [A, B*, C, D*] becomes [B*,
        // D*, A, C].
        std::stable_partition(tabs.begin(), tabs.end(), [](const TreskTabItem& tab) { return tab.isPinned; });
    });
}

} // namespace vexo::viewmodel
