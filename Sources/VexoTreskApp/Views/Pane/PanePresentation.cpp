/*
 * Gathers the pane's state into plain facts, then picks a view from those facts alone.
 * choosePanePresentation reads nothing but the facts, so it can be tried without a pane.
 */
#include "VexoTreskApp/Views/Pane/PanePresentation.h"

#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/Views/Pane/Search/PaneSearchTexts.h"

namespace vexo::app {

PaneContentFacts PaneContentFacts::of(const vexo::viewmodel::TreskPaneState& pane)
{
    const auto& tab = pane.activeTab();
    // onThisPC is read from the active tab's location.
    return PaneContentFacts{tab.location.getIf<VirtualLocation::ThisPC>() != nullptr,
                            hasActiveSearchQuery(tab.filterQuery),
                            pane.errorMessage().has_value(),
                            !pane.visibleEntries().empty(),
                            pane.isLoading(),
                            pane.isSearchingSubfolders(),
                            tab.groupBy,
                            tab.viewMode};
}

PanePresentation choosePanePresentation(const PaneContentFacts& facts)
{
    if (facts.onThisPC && !facts.hasQuery) {
        return PanePresentation::thisPCDashboard;
    }
    // An error wins even when rows are still listed.
    if (facts.hasError) {
        return PanePresentation::error;
    }
    // Loading or searching with no rows yet still gets a list view, so rows can appear as they
    // arrive.
    if (!facts.hasEntries && !facts.isLoading && !facts.isSearching) {
        return PanePresentation::empty;
    }
    // Grouping wins over every view mode.
    if (facts.groupBy != ExplorerGroupBy::none) {
        return PanePresentation::grouped;
    }
    switch (facts.viewMode) {
    case ViewDisplayMode::grid:
        return PanePresentation::grid;
    case ViewDisplayMode::columns:
        return PanePresentation::columns;
    case ViewDisplayMode::list:
        break;
    }
    // List mode, and any mode the switch does not name, falls to the details view.
    return PanePresentation::details;
}

} // namespace vexo::app
