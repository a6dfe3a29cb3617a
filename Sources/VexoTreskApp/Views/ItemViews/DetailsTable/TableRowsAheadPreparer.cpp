/*
 * Prepares rows ahead of a scroll. Each change of the table's vertical scroll bar records the
 * direction and marks work as pending. The next paint of the viewport then schedules, through a
 * zero-delay timer, a layout of the page beyond the visible rows in that direction. The filter
 * only watches events and never consumes them.
 */
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TableRowsAheadPreparer.h"

#include <QEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

#include "VexoTreskApp/Views/ItemViews/DetailsTable/InteractiveTreskTableView.h"

namespace vexo::app {

TableRowsAheadPreparer::TableRowsAheadPreparer(InteractiveTreskTableView& table, QObject* parent)
    : QObject(parent)
    , table_(table)
    , lastScroll_(table.verticalScrollBar()->value())
{
    connect(table.verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // A value equal to the last one counts as downward.
        downward_ = value >= lastScroll_;
        lastScroll_ = value;
        pending_ = true;
    });
    table.viewport()->installEventFilter(this);
}

bool TableRowsAheadPreparer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table_.viewport() && event->type() == QEvent::Paint && pending_) {
        // The flag is cleared first, so a burst of paints after one scroll schedules a single
        // preparation.
        pending_ = false;
        // Once this paint is on screen.
        QTimer::singleShot(0, this, [this] { prepareAhead(); });
    }
    return false;
}

std::pair<int, int> TableRowsAheadPreparer::rowsAhead() const
{
    const int rows = table_.model() ? table_.model()->rowCount() : 0;
    const int first = table_.rowAt(0);
    int last = table_.rowAt(table_.viewport()->height() - 1);
    // An empty model, or no row at the top of the viewport, gives the empty range {0, -1}.
    if (rows == 0 || first < 0) {
        return {0, -1};
    }
    // When the rows end above the viewport's bottom, the last row stands in for the bottom row.
    if (last < 0) {
        last = rows - 1;
    }
    // For example, with first 20 and last 49 the page is 30 rows. Downward gives 50..79, clamped
    // to the last row. Upward gives max(0, −10) = 0 through 19. At either end of the table the
    // range comes out with first > last.
    const int page = last - first + 1;
    return downward_ ? std::pair{last + 1, std::min(rows - 1, last + page)}
                     : std::pair{std::max(0, first - page), first - 1};
}

void TableRowsAheadPreparer::prepareAhead()
{
    const auto [first, last] = rowsAhead();
    // The range is passed on as is, even when it is empty.
    table_.layOutRows(first, last);
}

} // namespace vexo::app
