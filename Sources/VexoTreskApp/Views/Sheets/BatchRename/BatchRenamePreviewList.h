// The rename preview as a list: one uniform row per preview item, painted, so a whole folder's preview
// costs only the rows on screen.
#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <vector>

#include "VexoTreskCore/Models/RenameModels.h"

namespace vexo::app {

class BatchRenamePreviewListModel : public QAbstractListModel {
public:
    enum Role { itemRole = Qt::UserRole + 1 };

    // `items` is the model's preview, which outlives this list; call reset() after every change of it.
    explicit BatchRenamePreviewListModel(const std::vector<BatchRenamePreviewItem>& items, QObject* parent = nullptr);
    void reset();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const BatchRenamePreviewItem& item(int row) const { return items_.at(static_cast<std::size_t>(row)); }

private:
    const std::vector<BatchRenamePreviewItem>& items_;
};

class BatchRenamePreviewDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kRowSpacing = 4;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace vexo::app
