#include "VexoTreskApp/Views/ItemViews/IconGrid/IconGridItemModel.h"

#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

namespace vexo::app {

using vexo::viewmodel::RowChange;
using vexo::viewmodel::RowRange;

IconGridItemModel::IconGridItemModel(vexo::viewmodel::TreskPaneState& pane, QObject* parent)
    : QAbstractListModel(parent)
    , pane_(pane)
    , rowCount_(static_cast<int>(pane.visibleEntries().size()))
{
}

int IconGridItemModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rowCount_; }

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
    if (!shown->isVirtualArchiveEntry()) {
        flags |= Qt::ItemIsDragEnabled;
    }
    return flags;
}

const FileEntry* IconGridItemModel::entry(int row) const
{
    const auto& visible = pane_.visibleEntries();
    if (row < 0 || row >= rowCount_ || static_cast<std::size_t>(row) >= visible.size()) {
        return nullptr;
    }
    return &visible[static_cast<std::size_t>(row)];
}

void IconGridItemModel::applyRowChange(const RowChange& change)
{
    const auto shown = static_cast<int>(pane_.visibleEntries().size());
    if (change.isReset) {
        beginResetModel();
        rowCount_ = shown;
        endResetModel();
        return;
    }
    for (auto range = change.removed.rbegin(); range != change.removed.rend(); ++range) {
        const auto first = static_cast<int>(range->first);
        const auto count = static_cast<int>(range->count);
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
        if (count == 0 || first > rowCount_) {
            continue;
        }
        beginInsertRows(QModelIndex(), first, first + count - 1);
        rowCount_ += count;
        endInsertRows();
    }
    if (rowCount_ != shown) {
        // The ranges did not add up to the rows shown: start over rather than show wrong tiles.
        beginResetModel();
        rowCount_ = shown;
        endResetModel();
        return;
    }
    for (const RowRange& range : change.changed) {
        if (range.count == 0 || range.first + range.count > static_cast<std::size_t>(rowCount_)) {
            continue;
        }
        emit dataChanged(index(static_cast<int>(range.first)), index(static_cast<int>(range.first + range.count - 1)));
    }
}

void IconGridItemModel::repaintAll()
{
    if (rowCount_ > 0) {
        emit dataChanged(index(0), index(rowCount_ - 1));
    }
}

void IconGridItemModel::repaintPath(const std::string& path)
{
    const auto& visible = pane_.visibleEntries();
    const std::size_t count = std::min(visible.size(), static_cast<std::size_t>(rowCount_));
    for (std::size_t i = 0; i < count; ++i) {
        if (visible[i].url() == path) {
            const QModelIndex at = index(static_cast<int>(i));
            emit dataChanged(at, at);
            return;
        }
    }
}

} // namespace vexo::app
