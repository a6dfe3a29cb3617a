/*
 * Presents a folder comparison report as a flat list. The model keeps only indices into the
 * report's items that pass the current filter, and the delegate paints each index as a rounded
 * tile with a status pill, a file or folder symbol, the middle-elided relative path and the left
 * and right sizes. The model does not own the report. The delegate casts the index's model back to
 * this model to read the item and the language. Row height depends only on fonts and constants,
 * never on the item, which is why the list can use uniform item sizes.
 */
#include "VexoTreskApp/Views/Sheets/DirectoryDiff/DirectoryDiffRowList.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskStatusPill.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Sheets/SheetParts.h"

namespace vexo::app {

namespace {

constexpr double kHorizontalPadding = 10;
constexpr double kVerticalPadding = 6;
constexpr double kSpacing = 10;
// The fixed slot reserved for the pill. The symbol always starts after this slot, whatever the
// pill's own width, so symbols line up across rows.
constexpr double kPillFrame = 112;
constexpr double kSymbolSize = 11;
// The width of each right-aligned size column.
constexpr double kSizeFrame = 72;

QFont pillFont() { return vexoMonospacedFont(TreskStatusPill::kTextSize, QFont::DemiBold); }
QFont pathFont() { return vexoMonospacedFont(11.5); }
QFont sizeFont() { return vexoMonospacedFont(10.5); }

QString sizeText(const std::optional<std::int64_t>& size)
{
    // An absent size is shown as an em dash instead of a formatted byte count.
    return size ? QString::fromStdString(VexoByteFormatter::format(*size)) : QStringLiteral("—");
}

} // namespace

void DirectoryDiffRowListModel::setRows(const DirectoryDiffReport* report, std::optional<DiffItemStatus> filter)
{
    // A model reset, rather than row inserts, is used because the whole index list is rebuilt.
    // Views drop their items before report_ is replaced.
    beginResetModel();
    report_ = report;
    rows_.clear();
    if (report) {
        const std::vector<DirectoryDiffItem>& items = report->items;
        rows_.reserve(items.size());
        for (std::size_t index = 0; index < items.size(); ++index) {
            const DiffItemStatus status = items[index].status();
            // With a filter, only exact status matches are kept; without one, every status but
            // identical is kept. For example, items [identical, onlyLeft, newerRight] give rows
            // {1, 2} unfiltered and {0} under the identical filter.
            if (filter ? status == *filter : status != DiffItemStatus::identical) {
                rows_.push_back(static_cast<std::uint32_t>(index));
            }
        }
    }
    endResetModel();
}

void DirectoryDiffRowListModel::setLanguage(VexoLanguage language)
{
    // The same language needs no repaint.
    if (language == language_) {
        return;
    }
    language_ = language;
    if (!rows_.empty()) {
        // Only the label text changes, so one dataChanged over all rows is enough. An empty list
        // emits nothing, because index(-1) would be invalid.
        emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
    }
}

int DirectoryDiffRowListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

const DirectoryDiffItem& DirectoryDiffRowListModel::item(int row) const
{
    // at() throws std::out_of_range for a row past the list. report_ is non-null whenever rows_
    // has entries, because setRows adds rows only while walking a report.
    return report_->items[rows_.at(static_cast<std::size_t>(row))];
}

QVariant DirectoryDiffRowListModel::data(const QModelIndex& index, int role) const
{
    // Invalid or out-of-range indices return an empty value before item() could throw.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const DirectoryDiffItem& row = item(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // The text is the localized status label, two spaces, then the relative path. It serves
        // display and accessibility only; paint draws its own layout.
        return QString::fromStdString(label(row.status(), language_) + "  " + row.relativePath());
    default: return {};
    }
}

QSize DirectoryDiffRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The pill is its font's height plus twice the pill's vertical padding.
    const double pill = QFontMetricsF(pillFont()).height() + 2 * TreskStatusPill::kVerticalPadding;
    const double line = std::max({pill, QFontMetricsF(pathFont()).height(), kSymbolSize});
    // kRowSpacing is added to the height; paint splits it into a gap above and below each tile.
    return {100, static_cast<int>(std::ceil(line + 2 * kVerticalPadding)) + kRowSpacing};
}

void DirectoryDiffRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    // The static_cast relies on this delegate being installed only on views of
    // DirectoryDiffRowListModel.
    const auto* list = static_cast<const DirectoryDiffRowListModel*>(index.model());
    const DirectoryDiffItem& row = list->item(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Trims half the spacing from the top and bottom, 2 px each, leaving 4 px between tiles.
    const QRectF box = QRectF(option.rect).adjusted(0, kRowSpacing / 2.0, 0, -kRowSpacing / 2.0);
    painter->fillPath(vexoContinuousRoundedRect(box, 6), QColor(255, 255, 255, 13));
    const QRectF content = box.adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding);
    const double middle = content.center().y();

    // The status pill, drawn as the pill widget draws itself.
    const QColor color = TreskVisualStyle::diffColor(row.status());
    const QString status = QString::fromStdString(label(row.status(), list->language()));
    const QFontMetricsF pillMetrics(pillFont());
    // The pill is the label's advance plus horizontal padding, capped at kPillFrame (112).
    const double pillWidth = std::min(kPillFrame, std::ceil(pillMetrics.horizontalAdvance(status)
                                                            + 2 * TreskStatusPill::kHorizontalPadding));
    const double pillHeight = std::ceil(pillMetrics.height() + 2 * TreskStatusPill::kVerticalPadding);
    const QRectF pill(content.left(), middle - pillHeight / 2, pillWidth, pillHeight);
    painter->fillPath(vexoCapsule(pill), vexoColorWithOpacity(color, TreskStatusPill::kFillOpacity));
    painter->setPen(QPen(vexoColorWithOpacity(color, TreskStatusPill::kBorderOpacity), TreskStatusPill::kBorderWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(vexoInsideBorderPath(pill, pill.height() / 2, TreskStatusPill::kBorderWidth));
    painter->setFont(pillFont());
    painter->setPen(color);
    painter->drawText(pill, Qt::AlignCenter, status);
    // x advances by the full pill frame, not the pill's width, so later columns keep the same
    // position in every row.
    double x = content.left() + kPillFrame + kSpacing;

    // Uses the device's pixel ratio for a sharp symbol, or 1 when the painter has no device.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawImage(QPointF(x, middle - kSymbolSize / 2),
                       VexoSymbols::image(row.isDirectory() ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill"),
                                          kSymbolSize, VexoGlassTokens::textSecondary(), ratio));
    x += kSymbolSize + kSpacing;

    // The path takes whatever is left after reserving both size columns and their spacing, clamped
    // at zero. Example with a 500 px row: content spans 10 to 490 and x is 153 after the symbol,
    // so pathWidth = 490 − 153 − 164 = 173.
    const double pathWidth = std::max(0.0, content.right() - x - 2 * (kSizeFrame + kSpacing));
    painter->setFont(pathFont());
    painter->setPen(Qt::white);
    painter->drawText(QRectF(x, content.top(), pathWidth, content.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(pathFont()).elidedText(QString::fromStdString(row.relativePath()), Qt::ElideMiddle,
                                                           pathWidth));
    x += pathWidth + kSpacing;

    painter->setFont(sizeFont());
    painter->setPen(VexoGlassTokens::textSecondary());
    painter->drawText(QRectF(x, content.top(), kSizeFrame, content.height()), Qt::AlignRight | Qt::AlignVCenter,
                      sizeText(row.leftSize()));
    x += kSizeFrame + kSpacing;
    painter->drawText(QRectF(x, content.top(), kSizeFrame, content.height()), Qt::AlignRight | Qt::AlignVCenter,
                      sizeText(row.rightSize()));
    // Restores the state saved at the start, so font, pen and render hints don't carry over to
    // other items.
    painter->restore();
}

} // namespace vexo::app
