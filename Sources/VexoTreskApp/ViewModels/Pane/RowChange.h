// How a pane's shown rows became the ones shown now, so a list view keeps its current row, its scroll
// position and an open editor when one file of a large folder changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "VexoTreskApp/ViewModels/Pane/RowIDIndex.h"
#include "VexoTreskApp/ViewModels/Pane/VisibleEntries.h"

namespace vexo::viewmodel {

// The columns of a row that a change touched, as bits.
enum class RowColumn : std::uint32_t {
    name = 1u << 0,
    size = 1u << 1,
    dateModified = 1u << 2,
    kind = 1u << 3,
    gitStatus = 1u << 4,
    tags = 1u << 5,
    // Anything else a row shows (permissions, link target, hidden flag, search snippet, ...).
    other = 1u << 6,
};
using RowColumns = std::uint32_t;
inline constexpr RowColumns kAllRowColumns = (1u << 7) - 1;

constexpr RowColumns operator|(RowColumn a, RowColumn b)
{
    return static_cast<RowColumns>(a) | static_cast<RowColumns>(b);
}
constexpr RowColumns operator|(RowColumns a, RowColumn b) { return a | static_cast<RowColumns>(b); }

struct RowRange {
    std::size_t first = 0;
    std::size_t count = 0;

    friend bool operator==(const RowRange&, const RowRange&) = default;
};

// A reset (another place, sort or filter: the views reload every row), or an update to apply in this
// order: remove `removed` (positions among the rows shown before, ascending, applied from the last range
// back), insert `inserted` (positions among the rows shown now, ascending), then redraw `changed`
// (positions among the rows shown now) in the columns `changedColumns`.
struct RowChange {
    bool isReset = true;
    std::vector<RowRange> removed;
    std::vector<RowRange> inserted;
    std::vector<RowRange> changed;
    RowColumns changedColumns = 0;

    static RowChange reset() { return RowChange{}; }
    // An update that changes nothing.
    bool isEmpty() const { return !isReset && removed.empty() && inserted.empty() && changed.empty(); }

    friend bool operator==(const RowChange&, const RowChange&) = default;
};

// The columns in which two rows with the same id differ; 0 when they show the same.
RowColumns differingColumns(const FileEntry& before, const FileEntry& after);

// The update from `before` to `after`, matched through the rows' ids in one pass over each. Rows kept in
// the same relative order stay; a row that moved is removed and inserted again. When both views share
// their source rows (a change written into the rows themselves), only the source positions in
// `touchedPositions` can have changed, in the columns `touchedColumns`; otherwise every kept row is compared.
// With `laterOfEarlier`, it receives for each earlier source row the position of the same row among the
// later source rows (RowIDIndex::npos when gone).
RowChange diffShownRows(const VisibleEntries& before, const RowIDIndex& beforeIDs, const VisibleEntries& after,
                        const RowIDIndex& afterIDs, const std::vector<std::uint32_t>& touchedPositions = {},
                        RowColumns touchedColumns = 0, std::vector<std::uint32_t>* laterOfEarlier = nullptr);

} // namespace vexo::viewmodel
