// The details table's view: a QTableView whose cells paint themselves, with the table's own rules for
// column widths (per-column minimum and maximum, the spare width shared evenly), type-select by the entry's
// full name, the check box column's clicks, and hooks for the keyboard map, the double click and the
// right-click menu.
#pragma once

#include <QElapsedTimer>
#include <QTableView>

#include <functional>
#include <vector>

class QMenu;

namespace vexo::app {

class InteractiveTreskTableView : public QTableView {
public:
    explicit InteractiveTreskTableView(QWidget* parent = nullptr);

    // A key press the table's owner handles (true: handled, the table does nothing more).
    std::function<bool(QKeyEvent*)> onKeyAction;
    // Whether the owner binds the key: such keys are claimed before menu shortcuts and focus traversal.
    std::function<bool(QKeyEvent*)> claimsKey;
    // A double click with the left button; the clicked row is clickedRow().
    std::function<void()> onDoubleClick;
    // The right-click menu for the clicked row (-1 below the rows); nothing shows no menu.
    std::function<QMenu*(int row)> onBuildContextMenu;
    // A click on a row's check box.
    std::function<void(int row)> onCheckboxClicked;
    // The text type-select matches for a row.
    std::function<QString(int row)> typeSelectString;

    void setCheckboxColumn(int column) { checkboxColumn_ = column; }
    // Limits of a column's width; 0 as maximum: none.
    void setColumnBounds(int column, int minimum, int maximum);
    // Shares the viewport's spare (or missing) width evenly among the shown columns within their limits,
    // leaving `keptColumn` (one the user just resized) as it is.
    void fitColumnsToWidth(int keptColumn = -1);
    void keyboardSearch(const QString& search) override;
    // The row of the last double click; -1 below the rows.
    int clickedRow() const { return clickedRow_; }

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

private:
    bool handledAsCheckboxClick(QMouseEvent* event);
    void keepWithinBounds(int column, int newSize);

    struct Bounds {
        int minimum = 0;
        int maximum = 0;
    };
    std::vector<Bounds> bounds_;
    int checkboxColumn_ = -1;
    int clickedRow_ = -1;
    bool fitting_ = false;
    QString typedText_;
    QElapsedTimer typedAt_;
};

} // namespace vexo::app
