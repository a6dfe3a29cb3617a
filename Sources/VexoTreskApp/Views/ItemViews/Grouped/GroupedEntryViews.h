// The two bodies of the grouped view: each group as a header over list rows, or as a header over a grid
// of tiles. Both lay out by arithmetic and paint only what is on screen; both read the groups and the
// collapse state from the grouped view.
#pragma once

#include <QAbstractScrollArea>

#include <optional>
#include <vector>

#include "VexoTreskCore/Models/FileEntry.h"

namespace vexo::app {

class GroupedExplorerView;

// Painting shared by both bodies.
namespace GroupedPainting {
inline constexpr int kHeaderHeight = 22;
// The header row: chevron, title, count in parentheses and a rule over the rest of the width, from the
// painter's leading edge (the right one in a right-to-left interface).
void paintHeader(QPainter& painter, const QRectF& rect, const FileEntryGroup& group, bool collapsed);
} // namespace GroupedPainting

// How a list row is laid out and painted.
namespace GroupedListRow {
int rowHeight();
// The painted row inside the row's rectangle: inset from the sides, the spacing under it left out.
QRectF rowArea(const QRect& item);
// Where a row's checkbox is, in the row's rectangle: at its leading edge.
QRectF checkboxRect(const QRectF& row, Qt::LayoutDirection direction);
} // namespace GroupedListRow

// Each group as a header row over one row per entry, laid out by arithmetic from the groups' sizes, so a
// million entries cost no more than a few to lay out; only the rows on screen are painted.
class GroupedListView : public QAbstractScrollArea {
public:
    explicit GroupedListView(GroupedExplorerView& owner, QWidget* parent = nullptr);

    // The groups were made again, or a group was collapsed or expanded.
    void relayout();
    // In the viewport's coordinates, scrolled; invalid when the row is not laid out.
    QRect rowRect(const std::string& entryID) const;
    QRect headerRect(const std::string& groupID) const;
    // Whether the group's rows are laid out under its header.
    bool showsEntriesOf(const std::string& groupID) const;
    // Rows painted by the newest paint, for the bench and the tests.
    int lastPaintedRows() const { return lastPaintedRows_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Section {
        int group = 0;
        int top = 0;     // of the header row, the space above the header included
        int bodyTop = 0; // of the first entry row
        int rows = 0;    // 0 when collapsed
        int bottom = 0;
    };
    enum class HitKind { none, header, row };
    struct Hit {
        HitKind kind = HitKind::none;
        int group = 0;
        int entry = 0;
        bool operator==(const Hit&) const = default;
    };
    Hit hitAt(const QPoint& viewportPoint) const;
    QRect rowRectAt(const Section& section, int entry) const;
    void paintRow(QPainter& painter, const QRect& item, const FileEntry& entry) const;

    GroupedExplorerView& owner_;
    std::vector<Section> sections_;
    int rowHeight_ = 0;
    int lastPaintedRows_ = 0;
    Hit pressed_;
    QPoint pressPoint_;
    Qt::KeyboardModifiers pressModifiers_;
    bool releaseFromDoubleClick_ = false;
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
