// Paints one row of the AI settings card's model list: name, badges, vendor and check mark, a two-line
// summary and the chip line, on a tile marked while its model is the configured one.
#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

#include "VexoKitUI/UI/Internal/VexoAIModelListModel.h"

class VexoAIModelRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int kRowGap = 6;
    static constexpr int kListPadding = 2;

    VexoAIModelRowDelegate(const QColor& accentColor, std::function<bool(const VexoUnifiedModelRowItem&)> isSelected,
                           QObject* parent = nullptr);

    // The tile's height at this width (without the gaps around it).
    static int tileHeight(const VexoAIModelListModel::Prepared& prepared, int width);
    // The tile within an item's rectangle: the first item has the list's top padding above it, the last its
    // bottom padding below it, every other one the gap below it.
    static QRect tileRect(const QRect& itemRect, int row, int rowCount);
    // The item's height: the tile and the space around it.
    static int itemHeight(const VexoAIModelListModel& model, int row, int width);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The width rows are laid out at (the list's viewport width).
    void setLayoutWidth(int width) { layoutWidth_ = width; }

private:
    QColor accentColor_;
    std::function<bool(const VexoUnifiedModelRowItem&)> isSelected_;
    int layoutWidth_ = 300;
};
