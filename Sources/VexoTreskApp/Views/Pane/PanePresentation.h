// Which view a pane's content area shows, decided from a few facts about the pane in a fixed order: the
// This PC dashboard (without a query), the listing's error (over any rows still listed), a list
// presentation while there are rows or some are coming, else the empty state.
#pragma once

#include "VexoTreskCore/Models/BrowsingEnums.h"

namespace vexo::viewmodel {
class TreskPaneState;
}

namespace vexo::app {

enum class PanePresentation { thisPCDashboard, error, details, grouped, grid, columns, empty };

struct PaneContentFacts {
    bool onThisPC = false;
    bool hasQuery = false; // the filter holds more than blanks
    bool hasError = false;
    bool hasEntries = false;
    bool isLoading = false;
    bool isSearching = false;
    ExplorerGroupBy groupBy = ExplorerGroupBy::none;
    ViewDisplayMode viewMode = ViewDisplayMode::list;

    static PaneContentFacts of(const vexo::viewmodel::TreskPaneState& pane);
};

PanePresentation choosePanePresentation(const PaneContentFacts& facts);

} // namespace vexo::app
