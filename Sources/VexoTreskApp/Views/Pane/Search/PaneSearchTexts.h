// The texts of a pane's search state: whether a query is active, the live line of a running search and the
// one-line summary of a finished one. Pure functions of the values given, so they are tested as tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "VexoKit/Localization/VexoLanguage.h"

namespace vexo::viewmodel {
class TreskPaneState;
}

namespace vexo::app {

// What the summary is made of, as the pane publishes it.
struct PaneSearchReport {
    std::size_t matchCount = 0; // the rows shown
    bool hasResultSet = false;  // a subfolder or content search has results (not a plain filter)
    std::optional<double> durationSeconds;
    std::int64_t scannedEntries = 0;
    bool reachedMatchLimit = false;
    bool reachedScanLimit = false;
    bool wasCancelled = false;

    static PaneSearchReport of(const vexo::viewmodel::TreskPaneState& pane);
};

// The filter text holds something besides white space and line breaks.
bool hasActiveSearchQuery(std::string_view filterQuery);

// Below a second the milliseconds, rounded half away from zero ("350 ms"); from a second on one decimal with
// a point ("3.2 s"); nothing without a duration.
std::string searchDurationText(const std::optional<double>& seconds);

// "✓ 12 in current folder" for a plain filter; for a search the state word, the count ("+" at the match
// limit), the scanned count in the locale's grouping and the duration.
std::string completedSearchSummaryText(const PaneSearchReport& report, VexoLanguage language);
// The summary warns (rather than reporting success) when the scan was capped or stopped; a reached match
// limit alone is still a success.
bool completedSearchSummaryWarns(const PaneSearchReport& report);

// The line shown while a search runs: a fixed one for a content search, a starting one until the first
// entry is scanned, then the matches so far and the entries scanned.
std::string liveSearchOverlayLabel(bool isContentSearch, std::size_t matchCount, std::int64_t scannedEntries,
                                   VexoLanguage language);

} // namespace vexo::app
