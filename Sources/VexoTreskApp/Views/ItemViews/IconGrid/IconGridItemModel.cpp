/*
 * Exposes a pane's visible entries to Qt views as a flat one-column list that reports each entry's
 * id and name. Repainting is done by announcing data changes, either for every row or for the one
 * row whose URL matches.
 */
#include "VexoTreskApp/Views/ItemViews/IconGrid/IconGridItemModel.h"

#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

namespace vexo::app {

IconGridItemModel::IconGridItemModel(vexo::viewmodel::TreskPaneState& pane, QObject* parent)
    : PaneRowsItemModel(pane, parent)
{
}

int IconGridItemModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant IconGridItemModel::data(const QModelIndex& index, int role) const
{
    const FileEntry* shown = entry(index.row());
    if (!shown) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return QString::fromStdString(shown->name());
    }
    if (role == Qt::UserRole) {
        return QString::fromStdString(shown->id());
    }
    return {};
}

Qt::ItemFlags IconGridItemModel::flags(const QModelIndex& index) const
{
    const FileEntry* shown = entry(index.row());
    if (!shown) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    // Virtual archive entries stay enabled but cannot be dragged.
    if (!shown->isVirtualArchiveEntry()) {
        flags |= Qt::ItemIsDragEnabled;
    }
    return flags;
}

const FileEntry* IconGridItemModel::entry(int row) const
{
    const auto& visible = pane().visibleEntries();
    // Both bounds are checked because the pane's list and the announced row count can differ;
    // while the base reports rows moving, no entry is handed out.
    if (row < 0 || row >= rowCount() || static_cast<std::size_t>(row) >= visible.size() || isMovingRows()) {
        return nullptr;
    }
    return &visible[static_cast<std::size_t>(row)];
}

void IconGridItemModel::repaintAll()
{
    redrawAllRows();
}

void IconGridItemModel::repaintPath(const std::string& path)
{
    const auto& visible = pane().visibleEntries();
    // Only rows the views know of are searched, and the loop stops at the first entry whose URL
    // equals `path`.
    const std::size_t count = std::min(visible.size(), static_cast<std::size_t>(rowCount()));
    for (std::size_t i = 0; i < count; ++i) {
        if (visible[i].url() == path) {
            const QModelIndex at = index(static_cast<int>(i));
            emit dataChanged(at, at);
            return;
        }
    }
}

} // namespace vexo::app
