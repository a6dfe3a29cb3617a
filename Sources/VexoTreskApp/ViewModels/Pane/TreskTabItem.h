// One tab of a pane: what it shows, its history, and its own sort, view, grouping, filter and search
// switches, so switching tabs brings each tab's presentation back. Lives in memory only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "VexoKit/Platform/Uuid.h"
#include "VexoTreskCore/Models/BrowsingEnums.h"
#include "VexoTreskCore/Models/VirtualLocation.h"

namespace vexo::viewmodel {

struct TreskTabItem {
    std::string id; // upper-case UUID text
    VirtualLocation location;
    std::vector<VirtualLocation> backStack;    // oldest first, at most kMaxBackHistory
    std::vector<VirtualLocation> forwardStack; // most recent last
    SortSpec sort;
    ViewDisplayMode viewMode;
    ExplorerGroupBy groupBy = ExplorerGroupBy::none;
    std::string filterQuery;
    QuickTypeFilter quickTypeFilter = QuickTypeFilter::all;
    bool searchSubfolders = true;
    bool searchContents = false;
    bool searchIncludeHidden = false;
    std::optional<FinderTagColor> tagFilter;
    bool isPinned = false;

    static constexpr std::size_t kMaxBackHistory = 64;

    // A fresh tab: name order, ascending, grouping none whatever the settings' default grouping is.
    static TreskTabItem make(VirtualLocation location, ViewDisplayMode viewMode, bool foldersFirst)
    {
        return TreskTabItem{vexo::uuid::make(), std::move(location), {}, {},
                            SortSpec(SortField::name, true, foldersFirst), viewMode, ExplorerGroupBy::none,
                            {}, QuickTypeFilter::all, true, false, false, std::nullopt, false};
    }

    // A copy with a fresh id that keeps the place and presentation but none of the history, filter or pin.
    TreskTabItem duplicate() const
    {
        TreskTabItem copy = make(location, viewMode, sort.foldersFirst);
        copy.sort = sort;
        copy.groupBy = groupBy;
        return copy;
    }

    friend bool operator==(const TreskTabItem&, const TreskTabItem&) = default;
};

} // namespace vexo::viewmodel
