// The check box cell of the details table: on exactly when the row's entry is selected. It only paints; a
// click in its column is the table's (InteractiveTreskTableView), which toggles the entry.
#pragma once

#include <QAbstractItemDelegate>

#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskFileTableModel.h"

namespace vexo::app {

class CheckboxCellView : public QAbstractItemDelegate {
public:
    explicit CheckboxCellView(const TreskFileTableModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The box's side, centred in the cell.
    static constexpr int kBoxSide = 14;
    static QColor onColor();

private:
    const TreskFileTableModel& model_;
};

} // namespace vexo::app
