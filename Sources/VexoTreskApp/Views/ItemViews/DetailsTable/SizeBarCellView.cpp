/*
 * Paints the details table's size cell. paint looks up the model's prepared row and passes it to
 * paintCell with the model's largest shown size and its bar setting. paintCell fills the selection
 * ground, draws a rounded bar whose length comes from barFraction and barRect, then draws the size
 * text right-aligned over it. A row the model cannot give still gets its ground, so a selection
 * stays visible. The static helpers read no state, so paintCell can paint any prepared row against
 * a scale the caller picks.
 */
#include "VexoTreskApp/Views/ItemViews/DetailsTable/SizeBarCellView.h"

#include <QPainter>

#include <algorithm>

#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableCellPainting.h"

namespace vexo::app {

namespace Painting = TreskTableCellPainting;

SizeBarCellView::SizeBarCellView(const TreskFileTableModel& model, QObject* parent)
    : QAbstractItemDelegate(parent)
    , model_(model)
    , font_(textFont())
{
}

QFont SizeBarCellView::textFont() { return vexoSystemFont(11.5); }

QColor SizeBarCellView::folderBarColor() { return QColor::fromRgbF(0.32f, 0.94f, 1.0f, 0.24f); }
QColor SizeBarCellView::fileBarColor() { return QColor::fromRgbF(0.36f, 0.77f, 1.0f, 0.18f); }
QColor SizeBarCellView::folderTextColor() { return QColor::fromRgbF(0.45f, 0.88f, 1.0f, 0.88f); }

// For example, value 250 against scale 1000 gives 0.25, and value 2000 is clamped to 1.0. A scale
// of 0 returns before the division.
double SizeBarCellView::barFraction(std::int64_t value, std::int64_t scale, bool barsShown)
{
    if (!barsShown || value <= 0 || scale <= 0) {
        return 0;
    }
    return std::min(static_cast<double>(value) / static_cast<double>(scale), 1.0);
}

std::optional<QRectF> SizeBarCellView::barRect(double fraction, const QSizeF& cell)
{
    // A share of 1% or less draws no bar at all, rather than a sliver.
    if (fraction <= 0.01) {
        return std::nullopt;
    }
    // The bar spans at most the width less 4 on each side and is at least 3 wide. For a cell 108
    // wide at 0.25, the width is 0.25 × 100 = 25 and x is 108 − 25 − 4 = 79, so the bar ends 4
    // inside the right edge.
    const double width = std::max(fraction * std::max(cell.width() - 8, 0.0), 3.0);
    return QRectF(cell.width() - width - 4, 4, width, cell.height() - 8);
}

void SizeBarCellView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (const TreskTableRow* row = model_.row(index.row())) {
        paintCell(painter, option, *row, model_.maxVisibleEntryBytes(), model_.showsRelativeSizeBars());
    } else {
        Painting::paintRowGround(painter, option);
    }
}

void SizeBarCellView::paintCell(QPainter* painter, const QStyleOptionViewItem& option, const TreskTableRow& shown,
                                std::int64_t scale, bool barsShown) const
{
    Painting::paintRowGround(painter, option);
    const TreskTableRow* row = &shown;
    const QRect cell = Painting::contentRect(option);
    const double fraction = barFraction(row->sizeValue, scale, barsShown);
    if (const auto bar = barRect(fraction, cell.size())) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(row->isDirectory ? folderBarColor() : fileBarColor());
        // barRect works in the cell's own coordinates, so the bar is moved to the content
        // rectangle's corner before it is drawn.
        painter->drawRoundedRect(bar->translated(cell.topLeft()), 3, 3);
        painter->restore();
    }
    // The text is drawn after the bar so it sits on top. Folders use the cyan text colour and
    // files use white at 0.76.
    Painting::paintText(painter, cell.adjusted(kLeadingInset, 0, -kTrailingInset, 0), LocaleFormat::isolated(row->sizeText), font_,
                        row->isDirectory ? folderTextColor() : Painting::whiteAt(0.76), Qt::AlignRight);
}

QSize SizeBarCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The cell takes whatever size the view lays out for it.
    return option.rect.size();
}

} // namespace vexo::app
