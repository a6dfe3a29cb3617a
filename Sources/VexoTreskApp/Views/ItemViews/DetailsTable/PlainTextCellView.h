// The plain text cells of the details table (dates, kind, extension, POSIX mode): one line of prepared text,
// inset 6 on both sides, in white at the column's alpha.
#pragma once

#include <QAbstractItemDelegate>
#include <QFont>

#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskFileTableModel.h"

namespace vexo::app {

class PlainTextCellView : public QAbstractItemDelegate {
public:
    PlainTextCellView(const TreskFileTableModel& model, TreskTableColumn column, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Paints a prepared row's cell (the row ground included).
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const TreskTableRow& row) const;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kInset = 6;
    // The font of the column's text.
    static QFont fontFor(TreskTableColumn column);

private:
    const TreskFileTableModel& model_;
    TreskTableColumn column_;
    QFont font_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    double alpha_ = 0.66;
};

} // namespace vexo::app
