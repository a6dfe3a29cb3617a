/*
 * Paints one plain text column of the details table, chosen per instance: modified date, creation
 * date, kind, extension or permissions. The constructor fixes the column's font, text alpha and
 * alignment. paintCell then takes the matching field of the row and draws it inside the row
 * ground. A row the model does not have gets only the ground.
 */
#include "VexoTreskApp/Views/ItemViews/DetailsTable/PlainTextCellView.h"

#include <QPainter>

#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableCellPainting.h"

namespace vexo::app {

namespace Painting = TreskTableCellPainting;

// Date, created, extension and permissions are set at 11; kind and any other column at 11.5.
QFont PlainTextCellView::fontFor(TreskTableColumn column)
{
    // Digits are equal-width in the application font, so the numeric columns use it too.
    switch (column) {
    case TreskTableColumn::date:
    case TreskTableColumn::created:
    case TreskTableColumn::ext:
    case TreskTableColumn::perms:
        return vexoSystemFont(11);
    default:
        return vexoSystemFont(11.5);
    }
}

PlainTextCellView::PlainTextCellView(const TreskFileTableModel& model, TreskTableColumn column, QObject* parent)
    : QAbstractItemDelegate(parent)
    , model_(model)
    , column_(column)
{
    // Only permissions changes alignment_ here, to right; every other column keeps the value it
    // starts with.
    font_ = fontFor(column);
    switch (column) {
    case TreskTableColumn::date:
        alpha_ = 0.68;
        break;
    case TreskTableColumn::created:
    case TreskTableColumn::ext:
        alpha_ = 0.62;
        break;
    case TreskTableColumn::perms:
        alpha_ = 0.56;
        alignment_ = Qt::AlignRight;
        break;
    default:
        alpha_ = 0.66;
        break;
    }
}

void PlainTextCellView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (const TreskTableRow* row = model_.row(index.row())) {
        paintCell(painter, option, *row);
    } else {
        Painting::paintRowGround(painter, option);
    }
}

void PlainTextCellView::paintCell(QPainter* painter, const QStyleOptionViewItem& option, const TreskTableRow& shown) const
{
    Painting::paintRowGround(painter, option);
    const TreskTableRow* row = &shown;
    const QString* text = nullptr;
    switch (column_) {
    case TreskTableColumn::date:
        text = &row->dateModified;
        break;
    case TreskTableColumn::created:
        text = &row->dateCreated;
        break;
    case TreskTableColumn::kind:
        text = &row->kind;
        break;
    case TreskTableColumn::ext:
        text = &row->extensionText;
        break;
    case TreskTableColumn::perms:
        text = &row->permissions;
        break;
    // A column with no text field in the row paints the ground and nothing else.
    default:
        return;
    }
    // kInset keeps the text clear of both edges of the cell.
    const QRect rect = Painting::contentRect(option).adjusted(kInset, 0, -kInset, 0);
    Painting::paintText(painter, rect, LocaleFormat::isolated(*text), font_, Painting::whiteAt(alpha_), alignment_);
}

// As in the name cell, the view's rect decides the size.
QSize PlainTextCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return option.rect.size();
}

} // namespace vexo::app
