/*
 * Paints the details table's check box cell from TreskFileTableModel::isRowChecked. A checked box
 * is filled with onColor and gets a dark tick; an unchecked box gets a faint fill and a light
 * outline. The row ground is painted first for every row.
 */
#include "VexoTreskApp/Views/ItemViews/DetailsTable/CheckboxCellView.h"

#include <QPainter>
#include <QPainterPath>

#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableCellPainting.h"

namespace vexo::app {

namespace Painting = TreskTableCellPainting;

CheckboxCellView::CheckboxCellView(const TreskFileTableModel& model, QObject* parent)
    : QAbstractItemDelegate(parent)
    , model_(model)
{
}

QColor CheckboxCellView::onColor() { return QColor(92, 196, 255); }

void CheckboxCellView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The ground is painted before the bounds check, so rows past the model's count still look
    // like table rows.
    Painting::paintRowGround(painter, option);
    if (index.row() >= model_.rowCount()) {
        return;
    }
    const QRect cell = Painting::contentRect(option);
    // The +0.5 puts the box's edges on pixel centres. For example, with a cell centred at x 20,
    // the left edge is 20 − 7 + 0.5 = 13.5.
    const QRectF box(cell.center().x() - kBoxSide / 2.0 + 0.5, cell.center().y() - kBoxSide / 2.0 + 0.5, kBoxSide,
                     kBoxSide);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (model_.isRowChecked(index.row())) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(onColor());
        painter->drawRoundedRect(box, 3.5, 3.5);
        QPainterPath tick;
        tick.moveTo(box.left() + 3.2, box.center().y() + 0.2);
        tick.lineTo(box.left() + 6.0, box.bottom() - 3.6);
        tick.lineTo(box.right() - 3.0, box.top() + 3.6);
        painter->setPen(QPen(QColor(6, 22, 48), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(tick);
    } else {
        painter->setPen(QPen(Painting::whiteAt(0.45), 1.0));
        painter->setBrush(Painting::whiteAt(0.06));
        // The box is inset by half the 1-pixel pen so that the outline stays inside it.
        painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
    }
    painter->restore();
}

QSize CheckboxCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The cell takes whatever size the view gives it.
    return option.rect.size();
}

} // namespace vexo::app
