// The rows of a folder comparison as a list: the items of the shown status, as an index vector into the
// model's report made once per change of report or filter, each painted as a uniform row.
#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <optional>
#include <vector>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoTreskCore/Models/DiffModels.h"

namespace vexo::app {

class DirectoryDiffRowListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Nil lists every item that is not identical. `report` must stay alive and unchanged until the next call.
    void setRows(const DirectoryDiffReport* report, std::optional<DiffItemStatus> filter);
    void setLanguage(VexoLanguage language);
    VexoLanguage language() const { return language_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const DirectoryDiffItem& item(int row) const;

private:
    const DirectoryDiffReport* report_ = nullptr;
    std::vector<std::uint32_t> rows_;
    VexoLanguage language_ = VexoLanguage::en;
};

class DirectoryDiffRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kRowSpacing = 4;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace vexo::app
