// The Duplicates tab's rows: one per group of the model's duplicateGroups, read in place on each call, so a
// new scan result costs one reset and no copy. Texts are made by the delegate at paint time.
#pragma once

#include <QAbstractListModel>

#include <string>

#include "VexoTreskCore/Models/InspectionModels.h"

namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

class DuplicateGroupListModel : public QAbstractListModel {
public:
    // Qt::DisplayRole is the group's id.
    explicit DuplicateGroupListModel(const vexo::viewmodel::TreskStudioViewModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The group shown at `row`; null outside the rows.
    const DuplicateGroup* groupAt(int row) const;
    // Whether the group's copies are being trashed right now.
    bool isBeingTrashed(const std::string& groupID) const;

    // The model published new groups.
    void reload();

private:
    const vexo::viewmodel::TreskStudioViewModel& model_;
};

} // namespace vexo::app
