/*
 * Turns one pane's property notices into the matching typed signal, so views connect only to the
 * changes they show. Five properties of the search report all map to searchProgressChanged. The
 * rows notice carries the pane's last row change with it.
 */
#include "VexoTreskApp/Bindings/PaneSignals.h"

#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

namespace vexo::app {

using vexo::viewmodel::PaneProperty;

PaneSignals::PaneSignals(vexo::viewmodel::TreskPaneState& pane, int index, QObject* parent)
    : QObject(parent)
    , pane_(pane)
    , index_(index)
{
}

// Called by TreskModelSignals, the only friend. Each case emits exactly one signal and returns; a
// property with no case emits nothing.
void PaneSignals::relay(PaneProperty property)
{
    switch (property) {
    case PaneProperty::tabs: emit tabsChanged(); return;
    case PaneProperty::activeTabID: emit activeTabChanged(); return;
    case PaneProperty::rawEntries: emit listingChanged(); return;
    case PaneProperty::visibleEntries: emit visibleEntriesChanged(); return;
    // The change is read from the pane when the notice is relayed, so listeners get the
    // announcement the pane holds at that moment and must apply it in order.
    case PaneProperty::rows: emit rowsChanged(pane_.lastRowChange()); return;
    case PaneProperty::grouping: emit groupingChanged(); return;
    case PaneProperty::selectedIDs: emit selectionChanged(); return;
    case PaneProperty::tableRevision: emit tableRevisionChanged(); return;
    case PaneProperty::isLoading: emit loadingChanged(); return;
    case PaneProperty::isCalculatingSizes: emit sizeCalculationChanged(); return;
    case PaneProperty::gitReport: emit gitReportChanged(); return;
    case PaneProperty::errorMessage: emit errorChanged(); return;
    case PaneProperty::isEditingPath: emit pathEditingChanged(); return;
    case PaneProperty::editablePathText: emit editablePathTextChanged(); return;
    case PaneProperty::isSearchingSubfolders: emit searchingSubfoldersChanged(); return;
    case PaneProperty::isContentSearchActive: emit contentSearchChanged(); return;
    case PaneProperty::recursiveSearchResults: emit searchResultsChanged(); return;
    // These cases fall through to one signal, so a listener rereads the whole report rather than
    // the one field that changed.
    case PaneProperty::searchScannedEntries:
    case PaneProperty::searchDurationSeconds:
    case PaneProperty::searchReachedMatchLimit:
    case PaneProperty::searchReachedScanLimit:
    case PaneProperty::searchWasCancelled: emit searchProgressChanged(); return;
    case PaneProperty::searchFocusNonce: emit searchFocusRequested(); return;
    case PaneProperty::inlineRenameRequestID: emit inlineRenameTargetChanged(); return;
    case PaneProperty::inlineRenameNonce: emit inlineRenameRequested(); return;
    }
}

} // namespace vexo::app
