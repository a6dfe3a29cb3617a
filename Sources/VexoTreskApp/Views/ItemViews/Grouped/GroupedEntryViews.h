// The two bodies of the grouped view: a tree whose top rows are the group headers and whose children are
// the entries' list rows, and a scroll area that lays out each group as a header over a grid of tiles and
// paints only what is on screen. Both read the groups and the collapse state from the grouped view.
#pragma once

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <optional>
#include <vector>

#include "VexoTreskCore/Models/FileEntry.h"

namespace vexo::app {

class GroupedExplorerView;

// Painting shared by both bodies.
namespace GroupedPainting {
inline constexpr int kHeaderHeight = 22;
// The header row: chevron, title, count in parentheses and a rule over the rest of the width.
void paintHeader(QPainter& painter, const QRectF& rect, const FileEntryGroup& group, bool collapsed);
} // namespace GroupedPainting

class GroupedListModel : public QAbstractItemModel {
public:
    explicit GroupedListModel(const GroupedExplorerView& owner, QObject* parent = nullptr);

    // The groups were made again.
    void reload();

    // Null for a header.
    const FileEntry* entryAt(const QModelIndex& index) const;
    const FileEntryGroup* groupAt(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const GroupedExplorerView& owner_;
};

class GroupedListDelegate : public QStyledItemDelegate {
public:
    GroupedListDelegate(const GroupedExplorerView& owner, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static int rowHeight();
    // The painted row inside the item's rectangle: inset from the sides, the spacing under it left out.
    static QRectF rowArea(const QRect& item);
    // Where a row's checkbox is, in the row's rectangle.
    static QRectF checkboxRect(const QRectF& row);

private:
    const GroupedExplorerView& owner_;
};

class GroupedListTree : public QTreeView {
public:
    explicit GroupedListTree(GroupedExplorerView& owner, QWidget* parent = nullptr);

    GroupedListModel* groupedModel() const { return model_; }
    // The groups were made again, or a group was collapsed or expanded.
    void reload();
    void applyCollapse();
    // The rectangle of the entry's row, when it is laid out; for the tests.
    QRect rowRect(const std::string& entryID) const;
    QRect headerRect(const std::string& groupID) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void clickedAt(const QModelIndex& index);

    GroupedExplorerView& owner_;
    GroupedListModel* model_ = nullptr;
    QPoint lastPress_;
    Qt::KeyboardModifiers lastModifiers_;
};

class GroupedGridView : public QAbstractScrollArea {
public:
    explicit GroupedGridView(GroupedExplorerView& owner, QWidget* parent = nullptr);

    // The groups were made again, a group was collapsed or the icon size changed.
    void relayout();

    // The columns' count and width for the viewport as it is.
    int columnCount() const { return columns_; }
    double columnWidth() const { return columnWidth_; }
    int tileHeight() const;
    // In the viewport's coordinates, scrolled.
    QRect tileRect(const std::string& entryID) const;
    QRect headerRect(const std::string& groupID) const;
    std::optional<FileEntry> entryAt(const QPoint& viewportPoint) const;
    // Tiles painted by the newest paint, for the bench and the tests.
    int lastPaintedTiles() const { return lastPaintedTiles_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Section {
        int group = 0;
        int top = 0;     // of the header, in content coordinates
        int bodyTop = 0; // of the first tile row
        int rows = 0;    // tile rows; 0 when collapsed
        int bottom = 0;
    };
    enum class HitKind { none, header, tile };
    struct Hit {
        HitKind kind = HitKind::none;
        int group = 0;
        int entry = 0;
    };
    Hit hitAt(const QPoint& viewportPoint) const;
    QRect tileRectAt(const Section& section, int entry) const;
    int iconSize() const;

    GroupedExplorerView& owner_;
    std::vector<Section> sections_;
    int columns_ = 1;
    double columnWidth_ = 0;
    int contentHeight_ = 0;
    int lastPaintedTiles_ = 0;
    bool releaseFromDoubleClick_ = false;
};

} // namespace vexo::app
