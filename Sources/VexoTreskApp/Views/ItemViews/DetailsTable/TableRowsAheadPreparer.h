// Lays out the details table's rows that the next scroll the same way will show, once the rows a scroll
// brought are on screen: a Page Down then paints rows already prepared (their texts, dates, icons and laid-out
// text lines), and preparing them never delays the first paint after the key.
#pragma once

#include <QObject>

#include <utility>

namespace vexo::app {

class InteractiveTreskTableView;

class TableRowsAheadPreparer : public QObject {
public:
    TableRowsAheadPreparer(InteractiveTreskTableView& table, QObject* parent);

    // The rows it would prepare now: the page beyond the shown rows in the last scroll's direction; first >
    // last when there are none.
    std::pair<int, int> rowsAhead() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepareAhead();

    InteractiveTreskTableView& table_;
    int lastScroll_ = 0;
    bool downward_ = true;
    bool pending_ = false;
};

} // namespace vexo::app
