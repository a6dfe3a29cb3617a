/*
 * Measures and paints each model-list tile from the model's cached Prepared texts. tileHeight
 * stacks padding, a fixed-height top line, an optional summary of up to two lines and a flow of
 * chips. itemHeight caches that height per width in Prepared and adds the list padding or row gap
 * that tileRect strips off again. paint repeats the same stack at the tile's width, so the drawn
 * content fits the measured height when the item is as wide as the width set through
 * setLayoutWidth.
 */
#include "VexoKitUI/UI/Internal/VexoAIModelRowDelegate.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFlowLayout.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoKitUI/UI/Internal/VexoAISettingsCardParts.h"

using namespace VexoAISettingsCardParts;

namespace {

// tileHeight and paint both use these paddings, stack gap and check size; changing one changes
// measurement and drawing together.
constexpr double kPadX = 10;
constexpr double kPadY = 8;
constexpr double kStackSpacing = 5;
constexpr double kCheckSize = 13;

QFont nameFont() { return vexoSystemFont(12, QFont::DemiBold); }
QFont vendorFont() { return vexoSystemFont(10.5, QFont::Medium); }
QFont summaryFont() { return vexoSystemFont(11); }

std::vector<QSizeF> chipSizes(const std::vector<VexoAIModelListModel::PreparedChip>& chips)
{
    std::vector<QSizeF> sizes;
    sizes.reserve(chips.size());
    for (const auto& chip : chips) {
        sizes.push_back(chipSize(chip.text));
    }
    return sizes;
}

double topLineHeight()
{
    // The top line is as tall as the tallest of the name text, a one-letter chip and the check
    // mark. This holds whether or not a row shows badges or a check, so every tile's top line has
    // the same height.
    return std::max({QFontMetricsF(nameFont()).height(), chipSize(QStringLiteral("X")).height(), kCheckSize});
}

// At most two lines at `width`, the second elided when more text follows.
struct SummaryLines {
    QStringList lines;
    double height = 0;
};

SummaryLines summaryLines(const QString& text, double width)
{
    SummaryLines result;
    if (text.isEmpty()) {
        return result;
    }
    const QFont font = summaryFont();
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // No more than two lines are created. Text past the second line is folded into the second
    // line's string instead of getting a third.
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        // The second line takes all remaining text (length -1) with whitespace simplified, and
        // elidedText cuts it to the width with a trailing ellipsis. The first line keeps only its
        // own characters.
        const QString part = text.mid(line.textStart(), i == 1 ? -1 : line.textLength());
        result.lines << (i == 1 ? metrics.elidedText(part.simplified(), Qt::ElideRight, width) : part.trimmed());
    }
    layout.endLayout();
    // The height counts whole line spacings: one line gives lineSpacing, two give twice that, and
    // empty text gives 0.
    result.height = result.lines.size() * metrics.lineSpacing();
    return result;
}

} // namespace

VexoAIModelRowDelegate::VexoAIModelRowDelegate(const QColor& accentColor,
                                               std::function<bool(const VexoUnifiedModelRowItem&)> isSelected,
                                               QObject* parent)
    : QStyledItemDelegate(parent), accentColor_(accentColor), isSelected_(std::move(isSelected))
{
}

int VexoAIModelRowDelegate::tileHeight(const VexoAIModelListModel::Prepared& prepared, int width)
{
    // The inner width never drops below 10: width 300 gives 280, and width 15 gives 10 rather than
    // -5.
    const double inner = std::max(10.0, width - 2 * kPadX);
    double height = 2 * kPadY + topLineHeight();
    const SummaryLines summary = summaryLines(prepared.summary, inner);
    if (summary.height > 0) {
        height += kStackSpacing + summary.height;
    }
    // The chip gap is added even when there is no summary. The spacings 5 and 4 must match paint's
    // place call so measured and drawn chip rows agree. The result is rounded up, so a fractional
    // height is never cut short.
    height += kStackSpacing + VexoFlowLayoutMath::measure(chipSizes(prepared.chips), inner, 5, 4).height();
    return static_cast<int>(std::ceil(height));
}

QRect VexoAIModelRowDelegate::tileRect(const QRect& itemRect, int row, int rowCount)
{
    // Row 0 gets the top padding, the last row the bottom padding, and every other row the gap
    // below it; a lone row (rowCount 1) gets padding on both sides.
    const int top = row == 0 ? kListPadding : 0;
    const int bottom = row == rowCount - 1 ? kListPadding : kRowGap;
    return itemRect.adjusted(0, top, 0, -bottom);
}

int VexoAIModelRowDelegate::itemHeight(const VexoAIModelListModel& model, int row, int width)
{
    auto& prepared = model.preparedAt(row);
    // The height is recomputed only when the width differs from the last one measured; heightWidth
    // starts at -1, so the first call always measures.
    if (prepared.heightWidth != width) {
        prepared.height = tileHeight(prepared, width);
        prepared.heightWidth = width;
    }
    const int count = model.rowCount();
    // This adds exactly what tileRect removes. For example, a middle row with tile height 70 gives
    // 70 + 0 + 6 = 76.
    return prepared.height + (row == 0 ? kListPadding : 0) + (row == count - 1 ? kListPadding : kRowGap);
}

QSize VexoAIModelRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto* model = static_cast<const VexoAIModelListModel*>(index.model());
    // Uses layoutWidth_ rather than the option's rect, and assumes the index belongs to a
    // VexoAIModelListModel.
    return {layoutWidth_, itemHeight(*model, index.row(), layoutWidth_)};
}

void VexoAIModelRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const auto* model = static_cast<const VexoAIModelListModel*>(index.model());
    const auto& row = model->rowAt(index.row());
    const auto& prepared = model->preparedAt(index.row());
    const bool selected = isSelected_ && isSelected_(row);
    const QRectF tile = QRectF(tileRect(option.rect, index.row(), model->rowCount()));

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->fillPath(vexoContinuousRoundedRect(tile, 9), selected ? VexoGlassTokens::surface3() : VexoGlassTokens::surface1());
    VexoAISettingsCardParts::strokeInside(*painter, tile, 9,
                      selected ? withOpacity(accentColor_, 0.8) : VexoGlassTokens::borderSubtle());

    const QRectF content = tile.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    const double lineHeight = topLineHeight();
    const QRectF topLine(content.left(), content.top(), content.width(), lineHeight);

    // Right side first: the vendor and the check mark keep their room; the name gives way.
    double right = topLine.right();
    if (selected) {
        const QImage check = VexoSymbols::image("checkmark.circle.fill", kCheckSize, accentColor_,
                                                painter->device()->devicePixelRatioF());
        const QRectF at(right - kCheckSize, topLine.center().y() - kCheckSize / 2, kCheckSize, kCheckSize);
        painter->drawImage(at, check);
        right = at.left() - 6;
    }
    const QFontMetricsF vendorMetrics(vendorFont());
    // The vendor never takes more than a third of the content width; a longer vendor is elided.
    const double vendorWidth = std::min(vendorMetrics.horizontalAdvance(prepared.vendor), content.width() / 3);
    painter->setFont(vendorFont());
    painter->setPen(VexoGlassTokens::textMuted());
    const QRectF vendorRect(right - vendorWidth, topLine.top(), vendorWidth, lineHeight);
    painter->drawText(vendorRect, Qt::AlignVCenter | Qt::AlignRight,
                      vendorMetrics.elidedText(prepared.vendor, Qt::ElideRight, vendorWidth + 0.5));
    right = vendorRect.left() - 4;

    double badgesWidth = 0;
    const auto badgeSizes = chipSizes(prepared.badges);
    for (const auto& size : badgeSizes) {
        badgesWidth += 6 + size.width();
    }
    const QFontMetricsF nameMetrics(nameFont());
    // The name gets what is left after the check, the vendor and each badge (its width plus a 6
    // gap), never less than 0. For example, 200 left minus 90 of badges leaves 110, so a 150-wide
    // name is elided to 110.
    const double nameRoom = std::max(0.0, right - topLine.left() - badgesWidth);
    const double nameWidth = std::min(nameMetrics.horizontalAdvance(prepared.name), nameRoom);
    painter->setFont(nameFont());
    painter->setPen(VexoGlassTokens::textPrimary());
    painter->drawText(QRectF(topLine.left(), topLine.top(), nameWidth + 1, lineHeight), Qt::AlignVCenter | Qt::AlignLeft,
                      nameMetrics.elidedText(prepared.name, Qt::ElideRight, nameWidth + 0.5));
    // Badges start right after the drawn name width, not at a fixed column.
    double x = topLine.left() + nameWidth;
    for (std::size_t i = 0; i < prepared.badges.size(); ++i) {
        x += 6;
        const QRectF at(x, topLine.center().y() - badgeSizes[i].height() / 2, badgeSizes[i].width(), badgeSizes[i].height());
        paintChip(*painter, at, prepared.badges[i].text, tintColor(prepared.badges[i].tint, accentColor_));
        x = at.right();
    }

    double y = topLine.bottom();
    // Laid out again at the content width, which equals tileHeight's inner width when the item is
    // exactly the layout width wide, so the same line breaks result.
    const SummaryLines summary = summaryLines(prepared.summary, content.width());
    if (!summary.lines.isEmpty()) {
        y += kStackSpacing;
        painter->setFont(summaryFont());
        painter->setPen(VexoGlassTokens::textSecondary());
        const double lineSpacing = QFontMetricsF(summaryFont()).lineSpacing();
        for (const QString& line : summary.lines) {
            painter->drawText(QRectF(content.left(), y, content.width(), lineSpacing), Qt::AlignVCenter | Qt::AlignLeft,
                              line);
            y += lineSpacing;
        }
    }
    y += kStackSpacing;
    const auto sizes = chipSizes(prepared.chips);
    // The flow rectangle's height is whatever remains below the summary, down to the content
    // bottom.
    const auto places = VexoFlowLayoutMath::place(sizes, QRectF(content.left(), y, content.width(), content.bottom() - y),
                                                  5, 4);
    for (std::size_t i = 0; i < prepared.chips.size(); ++i) {
        paintChip(*painter, QRectF(places[i], sizes[i]), prepared.chips[i].text,
                  tintColor(prepared.chips[i].tint, accentColor_));
    }
    painter->restore();
}
