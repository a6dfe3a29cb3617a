/*
 * Keeps the row count the views know in step with the pane by turning each row-change announcement
 * into Qt removals, insertions and dataChanged signals, and falls back to a full model reset when
 * the ranges do not match the pane. The subclass hooks are called around these steps:
 * rowsRenumbered before positions move, rowsReloading inside a reset, rowsChanging before a
 * redraw, and rowChangeApplied at the end of every announcement.
 */
#include "VexoTreskApp/Bindings/PaneRowsItemModel.h"

#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

namespace vexo::app {

using vexo::viewmodel::RowChange;
using vexo::viewmodel::RowRange;

// The count is taken from the pane here, so the views start with the rows the pane already shows.
PaneRowsItemModel::PaneRowsItemModel(vexo::viewmodel::TreskPaneState& pane, QObject* parent)
    : QAbstractTableModel(parent)
    , pane_(pane)
    , rowCount_(static_cast<int>(pane.visibleEntries().size()))
{
}

// A table has no child rows, so only the invalid root parent reports rows.
int PaneRowsItemModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rowCount_; }

void PaneRowsItemModel::resetRows()
{
    beginResetModel();
    // Stale per-row state is dropped first. The new count is then set before rowsReloading, so the
    // hook and the views read the pane's current rows.
    rowsRenumbered();
    rowCount_ = static_cast<int>(pane_.visibleEntries().size());
    rowsReloading();
    endResetModel();
}

void PaneRowsItemModel::applyRowChange(const RowChange& change)
{
    if (change.isReset) {
        resetRows();
        rowChangeApplied();
        return;
    }
    if (!change.removed.empty() || !change.inserted.empty()) {
        // Positions move: what was kept per row is dropped rather than renumbered.
        rowsRenumbered();
        movingRows_ = true;
    }
    // Removing from the last range back keeps the earlier positions valid. For ranges {2,1} and
    // {5,2}, rows 5–6 go first, then row 2; the other order would shift rows 5–6 down to 4–5.
    for (auto range = change.removed.rbegin(); range != change.removed.rend(); ++range) {
        const auto first = static_cast<int>(range->first);
        const auto count = static_cast<int>(range->count);
        // A range beyond the known rows is skipped rather than passed to Qt; the count check after
        // the insertions then forces a reset.
        if (count == 0 || first + count > rowCount_) {
            continue;
        }
        beginRemoveRows(QModelIndex(), first, first + count - 1);
        rowCount_ -= count;
        endRemoveRows();
    }
    for (const RowRange& range : change.inserted) {
        const auto first = static_cast<int>(range.first);
        const auto count = static_cast<int>(range.count);
        // first equal to rowCount_ is allowed, because that appends after the last row.
        if (count == 0 || first > rowCount_) {
            continue;
        }
        beginInsertRows(QModelIndex(), first, first + count - 1);
        rowCount_ += count;
        endInsertRows();
    }
    // Cleared before any reset or redraw, so rows read from here on are read normally.
    movingRows_ = false;
    if (rowCount_ != static_cast<int>(pane_.visibleEntries().size())) {
        // The ranges did not add up to the rows shown: start over rather than show wrong rows.
        resetRows();
        rowChangeApplied();
        return;
    }
    const auto [firstColumn, lastColumn] = columnsShowing(change.changedColumns);
    for (const RowRange& range : change.changed) {
        // Changed ranges are checked against the count after removals and insertions.
        if (range.count == 0 || range.first + range.count > static_cast<std::size_t>(rowCount_)) {
            continue;
        }
        rowsChanging(range.first, range.count);
        // When no shown column is touched, the hook still runs but nothing is redrawn.
        if (lastColumn >= firstColumn) {
            emit dataChanged(index(static_cast<int>(range.first), firstColumn),
                             index(static_cast<int>(range.first + range.count - 1), lastColumn));
        }
    }
    rowChangeApplied();
}

void PaneRowsItemModel::redrawAllRows()
{
    const int columns = columnCount();
    if (rowCount_ > 0 && columns > 0) {
        emit dataChanged(index(0, 0), index(rowCount_ - 1, columns - 1));
    }
}

} // namespace vexo::app
