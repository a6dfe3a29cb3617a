// The size cell of the details table: the size's text right-aligned over a bar that grows leftwards from
// 4 points inside the right edge, its length the entry's share of the largest size shown.
#pragma once

#include <QAbstractItemDelegate>
#include <QFont>
#include <QRectF>

#include <cstdint>
#include <optional>

#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskFileTableModel.h"

namespace vexo::app {

class SizeBarCellView : public QAbstractItemDelegate {
public:
    explicit SizeBarCellView(const TreskFileTableModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Paints a prepared row's cell against the given scale (the row ground included).
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const TreskTableRow& row, std::int64_t scale,
                   bool barsShown) const;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // value ÷ scale, at most 1; 0 when bars are off or either is not above 0.
    static double barFraction(std::int64_t value, std::int64_t scale, bool barsShown);
    // Where the bar goes in a cell of that size, or nothing when the fraction is 0.01 or less.
    static std::optional<QRectF> barRect(double fraction, const QSizeF& cell);

    // The number's font and its insets from the cell's edges.
    static QFont textFont();
    static constexpr int kLeadingInset = 4;
    static constexpr int kTrailingInset = 6;

    static QColor folderBarColor();
    static QColor fileBarColor();
    static QColor folderTextColor();

private:
    const TreskFileTableModel& model_;
    QFont font_;
};

} // namespace vexo::app
