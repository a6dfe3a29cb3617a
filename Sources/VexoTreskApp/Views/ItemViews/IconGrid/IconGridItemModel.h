// The icon grid's items: a flat list model over a pane's shown rows (positions only; no row is copied). It
// follows the pane's row-change announcements range by range and answers one tile's change when its
// thumbnail lands; what a tile paints is read from the pane by the delegate.
#pragma once

#include <QAbstractListModel>

#include "VexoTreskApp/ViewModels/Pane/RowChange.h"

class FileEntry;

namespace vexo::viewmodel {
class TreskPaneState;
}

namespace vexo::app {

class IconGridItemModel : public QAbstractListModel {
public:
    explicit IconGridItemModel(vexo::viewmodel::TreskPaneState& pane, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The entry's id (Qt::UserRole) and its name (display); tiles paint from the pane.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The shown entry at `row`; nothing outside the rows the views know of.
    const FileEntry* entry(int row) const;
    void applyRowChange(const vexo::viewmodel::RowChange& change);
    // Every tile paints again (the selection, a setting, the clipboard's cut).
    void repaintAll();
    // The tile of the entry at `path` paints again (its thumbnail landed).
    void repaintPath(const std::string& path);

private:
    vexo::viewmodel::TreskPaneState& pane_;
    int rowCount_ = 0;
};

} // namespace vexo::app
