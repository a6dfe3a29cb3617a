// Picking the visible rows out of a cached sort order.
#include "VexoTreskApp/ViewModels/Pane/VisibleEntries.h"

#include "VexoTreskCore/Engine/ExplorerSupportEngine.h"

namespace vexo::viewmodel {

std::vector<std::uint32_t> keptInOrder(const EntryRows& rows, const std::vector<std::uint32_t>& order,
                                       FastDirectoryEngine::RowFilter& filter, QuickTypeFilter type)
{
    // When neither the filter nor the type strip is active, the whole order comes back as a copy
    // and no mask is built.
    if (!filter.isActive() && type == QuickTypeFilter::all) {
        return order;
    }
    // The mask has one byte per row, indexed by source position, so the pass over `order` can look
    // each position up directly.
    std::vector<std::uint8_t> kept;
    if (filter.isActive()) {
        kept = filter.matchAll(rows);
    } else {
        // Only the type strip is active here, so every row starts out kept.
        kept.assign(rows.size(), 1);
    }
    std::size_t keptCount = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The type check runs only on rows the filter kept, so a row that is already rejected
        // costs nothing more.
        if (kept[i] && type != QuickTypeFilter::all && !ExplorerSupportEngine::matchesQuickType(rows[i], type)) {
            kept[i] = 0;
        }
        keptCount += kept[i];
    }
    std::vector<std::uint32_t> positions;
    // `keptCount` sizes the result exactly, so the positions are allocated only once.
    positions.reserve(keptCount);
    for (const std::uint32_t position : order) {
        // Each position in `order` must index `rows`, because the mask has one entry per row.
        if (kept[position]) {
            positions.push_back(position);
        }
    }
    return positions;
}

} // namespace vexo::viewmodel
