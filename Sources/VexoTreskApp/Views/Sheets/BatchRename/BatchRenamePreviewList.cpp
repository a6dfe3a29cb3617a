/*
 * Shows the batch rename preview as a list. The model holds a reference to the preview vector
 * rather than a copy, and its reset() only signals a reset so the view reads the vector again. The
 * delegate paints each row: old name, arrow, new name coloured by state, and any conflict reason
 * at the right edge. The delegate reads rows back through the model's item(), so it works only on
 * views whose model is this list model.
 */
#include "VexoTreskApp/Views/Sheets/BatchRename/BatchRenamePreviewList.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Sheets/SheetParts.h"

namespace vexo::app {

namespace {

constexpr double kHorizontalPadding = 10;
constexpr double kVerticalPadding = 6;
constexpr double kSpacing = 10;
constexpr double kArrowSize = 10;

// Names are monospaced at 12; changed new names are semibold.
QFont nameFont(bool semibold) { return vexoMonospacedFont(12, semibold ? QFont::DemiBold : QFont::Normal); }
QFont reasonFont() { return vexoSystemFont(VexoTextStyle::caption2); }

} // namespace

BatchRenamePreviewListModel::BatchRenamePreviewListModel(const std::vector<BatchRenamePreviewItem>& items,
                                                         QObject* parent)
    : QAbstractListModel(parent)
    , items_(items)
{
}

void BatchRenamePreviewListModel::reset()
{
    beginResetModel();
    endResetModel();
}

int BatchRenamePreviewListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant BatchRenamePreviewListModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end of the vector give an empty value instead of throwing from item().
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const BatchRenamePreviewItem& row = item(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // One line for display and accessibility: old name, an arrow, the new name, then the
        // conflict reason in parentheses when there is one.
        return QString::fromStdString(row.originalName() + " → " + row.proposedName()
                                      + (row.conflictReason() ? " (" + *row.conflictReason() + ")" : ""));
    // itemRole gives the row index back, not a copy of the item.
    case itemRole: return index.row();
    default: return {};
    }
}

QSize BatchRenamePreviewDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Every row is the same height: the taller of the semibold name line and the arrow, whatever
    // the row holds.
    const double line = std::max(QFontMetricsF(nameFont(true)).height(), kArrowSize);
    // With a 15-tall line: ceil(15 + 12) + 4 = 31; the width of 100 is only nominal.
    return {100, static_cast<int>(std::ceil(line + 2 * kVerticalPadding)) + kRowSpacing};
}

void BatchRenamePreviewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    // An unchecked cast: the index must come from a BatchRenamePreviewListModel.
    const auto* list = static_cast<const BatchRenamePreviewListModel*>(index.model());
    const BatchRenamePreviewItem& row = list->item(index.row());
    const bool unchanged = !row.isChanged();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Half of the row spacing is taken off the top and half off the bottom, so adjacent rows show
    // a 4-pixel gap between them.
    const QRectF box = QRectF(option.rect).adjusted(0, kRowSpacing / 2.0, 0, -kRowSpacing / 2.0);
    painter->fillPath(vexoContinuousRoundedRect(box, 6),
                      row.hasConflict() ? vexoColorWithOpacity(TreskVisualStyle::danger(), 0.14) : QColor(255, 255, 255, 13));

    const QRectF content = box.adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding);
    double reasonWidth = 0;
    QString reason;
    if (row.conflictReason()) {
        reason = QString::fromStdString(*row.conflictReason());
        reasonWidth = std::ceil(QFontMetricsF(reasonFont()).horizontalAdvance(reason));
    }
    // The arrows of all rows stand in one column: the old names take half of the room whatever a row's
    // reason; the new name and the reason share the other half.
    const double nameWidth = std::max(0.0, (content.width() - kArrowSize - 2 * kSpacing) / 2);
    const double newNameWidth
        = std::max(0.0, nameWidth - (reason.isEmpty() ? 0.0 : std::min(reasonWidth + kSpacing, nameWidth / 2)));
    // The reason is clipped to the space left over: 185 - 115 - 10 = 60 in the first case above,
    // 185 - 92.5 - 10 = 82.5 in the second.
    reasonWidth = std::min(reasonWidth, std::max(0.0, nameWidth - newNameWidth - kSpacing));
    double x = content.left();

    QFont oldFont = nameFont(false);
    painter->setFont(oldFont);
    painter->setPen(VexoGlassTokens::textSecondary());
    const QRectF oldRect(x, content.top(), nameWidth, content.height());
    painter->drawText(oldRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(oldFont).elidedText(QString::fromStdString(row.originalName()), Qt::ElideRight,
                                                        nameWidth));
    x += nameWidth + kSpacing;

    // The arrow is muted for names the rule leaves as they are.
    const QColor arrowColor = unchanged ? VexoGlassTokens::textMuted() : TreskVisualStyle::cyanGlow();
    // Uses the paint device's pixel ratio when there is a device, otherwise 1.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawImage(QPointF(x, content.center().y() - kArrowSize / 2),
                       VexoSymbols::image(QStringLiteral("arrow.right"), kArrowSize, arrowColor, ratio));
    x += kArrowSize + kSpacing;

    // A conflict wins over unchanged, and unchanged wins over the success colour.
    QColor newColor = TreskVisualStyle::success();
    if (row.hasConflict()) {
        newColor = TreskVisualStyle::danger();
    } else if (unchanged) {
        newColor = VexoGlassTokens::textMuted();
    }
    const QFont newFont = nameFont(!unchanged);
    painter->setFont(newFont);
    painter->setPen(newColor);
    painter->drawText(QRectF(x, content.top(), newNameWidth, content.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(newFont).elidedText(QString::fromStdString(row.proposedName()), Qt::ElideRight,
                                                        newNameWidth));

    if (!reason.isEmpty()) {
        painter->setFont(reasonFont());
        painter->setPen(TreskVisualStyle::danger());
        // The reason is right-aligned against the content's right edge, not placed after the new
        // name.
        const QRectF reasonRect(content.right() - reasonWidth, content.top(), reasonWidth + 1, content.height());
        painter->drawText(reasonRect, Qt::AlignRight | Qt::AlignVCenter,
                          QFontMetricsF(reasonFont()).elidedText(reason, Qt::ElideRight, reasonWidth + 1));
    }
    // Restores the painter's state, so the next row starts from the view's settings.
    painter->restore();
}

} // namespace vexo::app
