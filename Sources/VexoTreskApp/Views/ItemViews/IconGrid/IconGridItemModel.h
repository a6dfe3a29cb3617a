// The icon grid's items: one column over a pane's shown rows that answers one tile's change when its
// thumbnail lands; what a tile paints is read from the pane by the delegate.
#pragma once

#include <string>

#include "VexoTreskApp/Bindings/PaneRowsItemModel.h"

class FileEntry;

namespace vexo::app {

class IconGridItemModel : public PaneRowsItemModel {
public:
    explicit IconGridItemModel(vexo::viewmodel::TreskPaneState& pane, QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    using PaneRowsItemModel::index;
    QModelIndex index(int row) const { return index(row, 0); }
    // The entry's id (Qt::UserRole) and its name (display); tiles paint from the pane.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The shown entry at `row`; nothing outside the rows the views know of.
    const FileEntry* entry(int row) const;
    // Every tile paints again (the selection, a setting, the clipboard's cut).
    void repaintAll();
    // The tile of the entry at `path` paints again (its thumbnail landed).
    void repaintPath(const std::string& path);

protected:
    // A tile shows every field at once.
    std::pair<int, int> columnsShowing(vexo::viewmodel::RowColumns) const override { return {0, 0}; }
};

} // namespace vexo::app
