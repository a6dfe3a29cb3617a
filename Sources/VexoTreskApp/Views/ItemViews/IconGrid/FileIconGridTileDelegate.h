// Paints one tile of the icon grid: its ground and border by state, the icon or thumbnail with its badges
// and checkbox, the tag dots and the name on at most two lines cut in the middle, and the detail line. What
// every tile shares (settings, the cut paths, the search state) is read once per change, not per tile.
#pragma once

#include <QAbstractItemDelegate>
#include <QFont>

#include <optional>
#include <set>
#include <string>

#include "VexoKit/Localization/VexoLanguage.h"

class FileEntry;

namespace vexo::viewmodel {
class TreskPaneState;
class TreskStudioViewModel;
} // namespace vexo::viewmodel

namespace vexo::app {

class IconGridInteractionModel;
class IconGridItemModel;

class FileIconGridTileDelegate : public QAbstractItemDelegate {
public:
    FileIconGridTileDelegate(const IconGridItemModel& items, vexo::viewmodel::TreskPaneState& pane,
                             vexo::viewmodel::TreskStudioViewModel& viewModel, const IconGridInteractionModel& interaction,
                             QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Reads the settings, the clipboard and the search state again.
    void refreshContext();
    // The cell a tile fills: its width, and the one height of every row's tallest tile.
    void setCellWidth(int width) { cellWidth_ = width; }
    int cellWidth() const { return cellWidth_; }
    int tileHeight() const;
    int iconSize() const { return iconSize_; }

    // Where, inside a tile, the checkbox lies (relative to the tile's top-left); empty when it is not shown.
    QRect checkboxRect(const FileEntry& entry, const QRect& tile) const;
    // The name split into at most two lines, cut in the middle with "…" when it needs more.
    static QStringList twoLineName(const QString& name, const QFont& font, int width);
    // The tile's rectangle inside its grid cell.
    static QRect tileRect(const QRect& cell, int cellWidth, int tileHeight);

    bool isCut(const FileEntry& entry) const;

private:
    void paintIcon(QPainter& painter, const FileEntry& entry, const QRect& block) const;
    void paintBadges(QPainter& painter, const FileEntry& entry, const QRect& block) const;
    void paintCheckbox(QPainter& painter, bool selected, const QRect& box) const;

    const IconGridItemModel& items_;
    vexo::viewmodel::TreskPaneState& pane_;
    vexo::viewmodel::TreskStudioViewModel& viewModel_;
    const IconGridInteractionModel& interaction_;
    QFont nameFont_;
    QFont folderNameFont_;
    QFont detailFont_;
    QFont searchDetailFont_;
    QFont gitFont_;
    int iconSize_ = 96;
    int cellWidth_ = 130;
    bool showExtensions_ = true;
    bool checkboxesOn_ = false;
    bool showsSearchResults_ = false;
    VexoLanguage language_ = VexoLanguage::en;
    std::optional<std::string> searchedFolder_;
    std::string homeFolder_;
    std::set<std::string> cutPaths_;
};

} // namespace vexo::app
