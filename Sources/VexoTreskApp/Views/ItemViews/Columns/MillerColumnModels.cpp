/*
 * Supplies the rows of the three Miller columns and paints them. The base model answers the
 * display role from entryAt, and the delegate asks the same model for entryAt and isMarked at
 * paint time. MillerEntryListModel owns a vector of entries and marks the row whose URL equals a
 * stored path. MillerCurrentColumnModel copies the pane's visible entries and replays each
 * RowChange as Qt remove, insert, change or reset notifications. While it does so, count_ holds
 * the row count the views have been told of.
 */
#include "VexoTreskApp/Views/ItemViews/Columns/MillerColumnModels.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/LeadingEdge.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Helpers/TreskIconCache.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/Helpers/VisibleNames.h"

namespace vexo::app {

using vexo::viewmodel::RowChange;
using vexo::viewmodel::RowRange;

namespace {

// Half of this gap is trimmed from the top of each row's rect in paint and half from the bottom;
// rowHeight adds the whole gap once.
constexpr double kRowSpacing = 2;
constexpr double kNameSize = 12;

} // namespace

QVariant MillerColumnModel::data(const QModelIndex& index, int role) const
{
    const FileEntry* entry = entryAt(index.row());
    // Any role but the display role, and any row outside the model, gives an empty QVariant.
    if (entry == nullptr || role != Qt::DisplayRole) {
        return {};
    }
    return QString::fromStdString(entry->name());
}

void MillerEntryListModel::setEntries(std::vector<FileEntry> entries)
{
    // The whole vector is replaced, so views are reset rather than told of single rows.
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

void MillerEntryListModel::setMarkedPath(std::string path)
{
    // An unchanged path needs no repaint.
    if (path == markedPath_) {
        return;
    }
    markedPath_ = std::move(path);
    // Marking is read at paint time, so every row is reported changed; an empty list would make
    // the last index -1, so nothing is emitted.
    if (!entries_.empty()) {
        emit dataChanged(index(0), index(static_cast<int>(entries_.size()) - 1));
    }
}

// Linear scan for the first marked row; -1 when none is marked, which includes an empty path.
int MillerEntryListModel::markedRow() const
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (isMarked(static_cast<int>(i))) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int MillerEntryListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

const FileEntry* MillerEntryListModel::entryAt(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= entries_.size()) {
        return nullptr;
    }
    return &entries_[static_cast<std::size_t>(row)];
}

bool MillerEntryListModel::isMarked(int row) const
{
    const FileEntry* entry = entryAt(row);
    // The empty check keeps an entry whose URL is empty from matching when no path is set.
    return entry != nullptr && !markedPath_.empty() && entry->url() == markedPath_;
}

// pane_ is a reference, so the pane must outlive this model.
MillerCurrentColumnModel::MillerCurrentColumnModel(const vexo::viewmodel::TreskPaneState& pane, QObject* parent)
    : MillerColumnModel(parent)
    , pane_(pane)
    , shown_(pane.visibleEntries())
    , count_(static_cast<int>(shown_.size()))
{
}

void MillerCurrentColumnModel::apply(const RowChange& change)
{
    // A reset rereads all rows and sets count_ to match.
    if (change.isReset) {
        beginResetModel();
        shown_ = pane_.visibleEntries();
        count_ = static_cast<int>(shown_.size());
        endResetModel();
        return;
    }
    // Removals are positions among the rows shown before, taken from the last range back.
    for (auto range = change.removed.rbegin(); range != change.removed.rend(); ++range) {
        // A range with count 0 would give a last row before its first, so it is skipped.
        if (range->count == 0) {
            continue;
        }
        // Taking ranges from the last back keeps earlier positions valid. For example, with 8 rows
        // and removals {2,1} and {5,2}, rows 5–6 go first (count_ 6), then row 2 (count_ 5). In
        // the other order, row 5 would already have moved to 4.
        const int first = static_cast<int>(range->first);
        beginRemoveRows(QModelIndex(), first, first + static_cast<int>(range->count) - 1);
        // count_ drops between begin and end so that rowCount gives the new count when
        // endRemoveRows runs.
        count_ -= static_cast<int>(range->count);
        endRemoveRows();
    }
    // The new rows are read only after all removals, so the views never see the new vector under
    // the old row positions.
    shown_ = pane_.visibleEntries();
    // Insert positions index the final rows and are applied in the given order.
    for (const RowRange& range : change.inserted) {
        if (range.count == 0) {
            continue;
        }
        const int first = static_cast<int>(range.first);
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(range.count) - 1);
        count_ += static_cast<int>(range.count);
        endInsertRows();
    }
    // For example, with 10 rows shown, removing 2 and inserting 1 leaves count_ at 9; if the pane
    // now shows 10, the model resets.
    if (count_ != static_cast<int>(shown_.size())) {
        // The ranges did not add up: show the rows as they are.
        beginResetModel();
        count_ = static_cast<int>(shown_.size());
        endResetModel();
        return;
    }
    // Changed ranges are reported only once the counts agree, as positions among the new rows.
    for (const RowRange& range : change.changed) {
        if (range.count > 0) {
            emit dataChanged(index(static_cast<int>(range.first)),
                             index(static_cast<int>(range.first + range.count) - 1));
        }
    }
}

int MillerCurrentColumnModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

const FileEntry* MillerCurrentColumnModel::entryAt(int row) const
{
    // Both bounds are checked because count_ and shown_'s size differ while apply runs.
    if (row < 0 || row >= count_ || static_cast<std::size_t>(row) >= shown_.size()) {
        return nullptr;
    }
    return &shown_[static_cast<std::size_t>(row)];
}

bool MillerCurrentColumnModel::isMarked(int row) const
{
    const FileEntry* entry = entryAt(row);
    // The current column is marked by the pane's selection, matched by entry id rather than by
    // path.
    return entry != nullptr && pane_.selectedIDs().contains(entry->id());
}

MillerRowDelegate::MillerRowDelegate(Column column, QObject* parent)
    : QStyledItemDelegate(parent)
    , column_(column)
{
}

int MillerRowDelegate::rowHeight() const
{
    // Preview rows use an inset of 4 instead of 5.
    const double inset = column_ == Column::preview ? 4 : 5;
    const double line = QFontMetricsF(vexoSystemFont(kNameSize)).height();
    // The line height is at least 17. For example, a 15-point line in the current column gives
    // ceil(17 + 10 + 2) = 29, and the preview column gives 27.
    return static_cast<int>(std::ceil(std::max(line, 17.0) + 2 * inset + kRowSpacing));
}

QSize MillerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // When the view gives no width, the hint falls back to 100.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 100, rowHeight());
}

void MillerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked: this delegate is meant for views whose model derives from
    // MillerColumnModel.
    const auto* model = static_cast<const MillerColumnModel*>(index.model());
    const FileEntry* entry = model->entryAt(index.row());
    if (entry == nullptr) {
        return;
    }
    // The preview column never paints marking.
    const bool marked = column_ != Column::preview && model->isMarked(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(option.direction);
    const QRectF row = QRectF(option.rect).adjusted(0, kRowSpacing / 2, 0, -kRowSpacing / 2);
    const auto place = [&](const QRectF& laidOut) { return LeadingEdge::placed(row, laidOut, option.direction); };
    if (marked) {
        const double opacity = column_ == Column::current ? 0.25 : 0.24;
        painter->fillPath(vexoContinuousRoundedRect(row, 6), vexoColorWithOpacity(TreskVisualStyle::accent(), opacity));
    }
    const double spacing = column_ == Column::current ? 7 : 6;
    // x moves from the leading inset of 8 past the icon; the name starts where it ends.
    double x = row.left() + 8;
    const double midY = row.center().y();
    // The symbol images are rendered at the device's pixel ratio, or 1.0 when the painter has no
    // device.
    const double ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    // Parent rows draw a folder symbol whatever the entry is, tinted brighter when marked.
    if (column_ == Column::parent) {
        const QColor tint = marked ? TreskVisualStyle::cyanGlow() : vexoColorWithOpacity(TreskVisualStyle::accent(), 0.8);
        const double side = 13;
        painter->drawImage(place(QRectF(x, midY - side / 2, side, side)),
                           VexoSymbols::image(QStringLiteral("folder.fill"), side, tint, ratio));
        x += side + spacing;
    } else {
        const double side = column_ == Column::current ? 16 : 15;
        const QIcon icon = TreskIconCache::shared().icon(
            QString::fromStdString(entry->url()), QString::fromStdString(entry->fileExtension()),
            entry->isDirectory(), entry->isPackage(), entry->isVirtualArchiveEntry());
        icon.paint(painter, place(QRectF(x, midY - side / 2, side, side)).toAlignedRect());
        x += side + spacing;
    }
    // right moves in from the trailing inset of 8, past the chevron when one is drawn.
    double right = row.right() - 8;
    // Only directories in the current column get a chevron.
    if (column_ == Column::current && entry->isDirectory()) {
        const double side = 10;
        painter->drawImage(place(QRectF(right - side, midY - side / 2, side, side)),
                           VexoSymbols::image(LeadingEdge::forwardChevron(option.direction), side,
                                              VexoGlassTokens::textMuted(), ratio));
        right -= side + spacing;
    }
    QFont::Weight weight = QFont::Normal;
    if (column_ == Column::parent && marked) {
        weight = QFont::DemiBold;
    } else if (column_ == Column::current && entry->isDirectory()) {
        weight = QFont::Medium;
    }
    const QFont font = vexoSystemFont(kNameSize, weight);
    painter->setFont(font);
    painter->setPen(column_ == Column::preview ? VexoGlassTokens::textPrimary() : QColor(Qt::white));
    // The width is clamped at 0 when the icon and chevron leave no room.
    const QRectF textRect(x, row.top(), std::max(0.0, right - x), row.height());
    // The name is elided to fit the text rect before it is wrapped by LocaleFormat::isolated.
    const QString name = QFontMetricsF(font).elidedText(visibleName(entry->name()), Qt::ElideRight,
                                                        textRect.width());
    painter->drawText(place(textRect), Qt::AlignLeft | Qt::AlignVCenter, LocaleFormat::isolated(name));
    painter->restore();
}

} // namespace vexo::app
