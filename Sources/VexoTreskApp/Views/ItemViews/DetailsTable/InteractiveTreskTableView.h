// The details table's view: a QTableView whose cells paint themselves, with the table's own rules for
// column widths (per-column minimum and maximum, the spare width shared evenly), type-select by the entry's
// full name, the check box column's clicks and the double click as signals, hooks for the keyboard map and
// the right-click menu, and the drag source and drop target with its highlight.
#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QTableView>

#include <functional>
#include <optional>
#include <vector>

class QMenu;
class QMimeData;

namespace vexo::app {

class InteractiveTreskTableView : public QTableView {
    Q_OBJECT

public:
    explicit InteractiveTreskTableView(QWidget* parent = nullptr);

    // A key press the table's owner handles (true: handled, the table does nothing more).
    std::function<bool(QKeyEvent*)> onKeyAction;
    // Whether the owner binds the key: such keys are claimed before menu shortcuts and focus traversal.
    std::function<bool(QKeyEvent*)> claimsKey;
    // The right-click menu for the clicked row (-1 below the rows); nothing shows no menu.
    std::function<QMenu*(int row)> onBuildContextMenu;
    // The row type-select lands on: the first from `start` on, wrapping, whose text starts with `typed`
    // ignoring case; -1: none.
    std::function<int(const QString& typed, int start)> typeSelectRow;

    void setCheckboxColumn(int column) { checkboxColumn_ = column; }
    // Limits of a column's width; 0 as maximum: none.
    void setColumnBounds(int column, int minimum, int maximum);
    // The column that gives up its width first when the viewport narrows (the others keep theirs until it
    // reaches its minimum); -1: all alike.
    void setFirstToGiveWay(int column) { firstToGiveWay_ = column; }
    int columnMinimum(int column) const;
    // Shares the viewport's spare (or missing) width evenly among the shown columns within their limits,
    // leaving `keptColumn` (one the user just resized) as it is; missing width comes first from the column
    // that gives way first.
    void fitColumnsToWidth(int keptColumn = -1);
    void keyboardSearch(const QString& search) override;
    // The row of the last double click; -1 below the rows.
    int clickedRow() const { return clickedRow_; }
    // Has the cells of rows first to last prepared as a paint of them would, drawing nothing: their rows and
    // text lines are then ready for the paint that shows them.
    void layOutRows(int first, int last);

    // ---- Drag and drop (InteractiveTreskTableViewDragDrop.cpp)

    // Where a drag hovers: onto a row (row -1: the whole table) or between rows, just before `row`.
    enum class DropOperation { on, above };
    struct DropProposal {
        int row = -1;
        DropOperation operation = DropOperation::on;
        bool operator==(const DropProposal&) const = default;
    };
    // The data of a drag of these rows (ascending); null starts no drag.
    std::function<QMimeData*(const std::vector<int>& rows)> onDragData;
    // The action offered to a drag hovering at `proposal`, which it may retarget; IgnoreAction refuses.
    std::function<Qt::DropAction(const QMimeData& data, DropProposal& proposal)> onValidateDrop;
    // Performs a drop where validation put it; whether it was taken.
    std::function<bool(const QMimeData& data, const DropProposal& proposal)> onAcceptDrop;
    // The proposal for a point of the viewport: the middle of a row is on it, its top and bottom edges are
    // between rows, below the rows is the whole table.
    DropProposal proposalAt(QPoint point) const;
    // The rows a drag starting now carries: the selected ones, ascending.
    std::vector<int> draggedRows() const;
    // The column whose cells picture the dragged rows.
    void setDragPictureColumn(int column) { dragPictureColumn_ = column; }
    // What the table highlights while a drag hovers; nothing otherwise.
    std::optional<DropProposal> dropHighlight() const { return dropHighlight_; }

signals:
    // A double click with the left button; the clicked row is clickedRow().
    void rowDoubleClicked();
    // A click on a row's check box.
    void checkboxClicked(int row);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The viewport narrows when the scroller appears: the columns are fitted to it again.
    bool viewportEvent(QEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The row under the pointer follows a scroll from the pointer's last place over the viewport: the base
    // asks the display server where the pointer is, a round trip before the first paint of every scroll.
    void verticalScrollbarValueChanged(int value) override;

private:
    void validateDrag(QDragMoveEvent* event);
    void setDropHighlight(std::optional<DropProposal> highlight);
    void paintDropHighlight();

    bool handledAsCheckboxClick(QMouseEvent* event);
    // Keeps the pointer's place over the viewport from the viewport's own events.
    void followPointer(const QEvent& event);
    void keepWithinBounds(int column, int newSize);

    struct Bounds {
        int minimum = 0;
        int maximum = 0;
    };
    std::vector<Bounds> bounds_;
    int firstToGiveWay_ = -1;
    int checkboxColumn_ = -1;
    int clickedRow_ = -1;
    bool fitting_ = false;
    QString typedText_;
    QElapsedTimer typedAt_;
    std::optional<DropProposal> dropHighlight_;
    int dragPictureColumn_ = 0;
    // Whether the drag now hovering carries a file URL, read once as it enters.
    bool dragCarriesFiles_ = false;
    // Where the pointer is over the viewport; nothing while it is elsewhere.
    std::optional<QPoint> pointer_;
};

} // namespace vexo::app
