// A flat Qt model over a pane's shown rows (positions only; no row is copied) that follows the pane's
// row-change announcements range by range, so a view keeps its scroll position, current row, selection and
// editor when a few files of a large folder change. The list views derive from it and add only their
// columns, roles and what they keep per row.
#pragma once

#include <QAbstractTableModel>

#include <cstddef>
#include <utility>

#include "VexoTreskApp/ViewModels/Pane/RowChange.h"

namespace vexo::viewmodel {
class TreskPaneState;
}

namespace vexo::app {

class PaneRowsItemModel : public QAbstractTableModel {
public:
    explicit PaneRowsItemModel(vexo::viewmodel::TreskPaneState& pane, QObject* parent = nullptr);

    // The rows the views know of: the pane's count after each applied announcement.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;

    vexo::viewmodel::TreskPaneState& pane() const { return pane_; }

    // Applies one announcement of the pane's rows: a reset, or removals (from the last range back),
    // insertions, then the changed ranges redrawn in the columns they touch. Ranges that do not add up to the
    // rows shown end in a reset rather than wrong rows.
    void applyRowChange(const vexo::viewmodel::RowChange& change);

protected:
    // The first and last column a change of the row's fields redraws; last < first: none.
    virtual std::pair<int, int> columnsShowing(vexo::viewmodel::RowColumns columns) const = 0;
    // Rows were renumbered or reloaded: anything kept per position is stale. Called inside a reset too.
    virtual void rowsRenumbered() {}
    // The `count` rows from `first` on show other fields; called before they are redrawn.
    virtual void rowsChanging(std::size_t /*first*/, std::size_t /*count*/) {}
    // Inside a reset, before the views read the rows again.
    virtual void rowsReloading() {}
    // After each applied announcement.
    virtual void rowChangeApplied() {}

    // Every cell of every row paints again.
    void redrawAllRows();
    // While rows are removed and inserted the pane already shows its new rows, whose positions are not yet
    // the ones the views know of: a row read then is read as nothing rather than as another row.
    bool isMovingRows() const { return movingRows_; }

private:
    void resetRows();

    vexo::viewmodel::TreskPaneState& pane_;
    int rowCount_ = 0;
    bool movingRows_ = false;
};

} // namespace vexo::app
