/*
 * Presents the view model's duplicate groups as a flat Qt list. Every call reads the vector
 * through the held reference and keeps no copy. groupAt is the one bounds check that data and
 * callers rely on. reload only brackets a reset, so attached views ask rowCount and data again
 * after the view model publishes new groups.
 */
#include "VexoTreskApp/Views/Drawer/DuplicateGroupListModel.h"

#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace vexo::app {

DuplicateGroupListModel::DuplicateGroupListModel(const vexo::viewmodel::TreskStudioViewModel& model, QObject* parent)
    : QAbstractListModel(parent)
    , model_(model)
{
}

int DuplicateGroupListModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has rows; a valid parent gets 0, which keeps the model a flat list.
    return parent.isValid() ? 0 : static_cast<int>(model_.duplicateGroups->size());
}

QVariant DuplicateGroupListModel::data(const QModelIndex& index, int role) const
{
    // groupAt already answers null for the row -1 of an invalid index, so the lookup may come
    // before the validity test.
    const DuplicateGroup* group = groupAt(index.row());
    if (!index.isValid() || !group || role != Qt::DisplayRole) {
        return {};
    }
    return QString::fromStdString(group->id());
}

Qt::ItemFlags DuplicateGroupListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

const DuplicateGroup* DuplicateGroupListModel::groupAt(int row) const
{
    const std::vector<DuplicateGroup>& groups = *model_.duplicateGroups;
    if (row < 0 || static_cast<std::size_t>(row) >= groups.size()) {
        return nullptr;
    }
    return &groups[static_cast<std::size_t>(row)];
}

bool DuplicateGroupListModel::isBeingTrashed(const std::string& groupID) const
{
    // A nonzero count means the id is present in the model's being-trashed collection.
    return model_.duplicateGroupsBeingTrashed->count(groupID) != 0;
}

void DuplicateGroupListModel::reload()
{
    // There is nothing to copy, so the empty bracket only makes views drop what they cached and
    // query the rows again.
    beginResetModel();
    endResetModel();
}

} // namespace vexo::app
