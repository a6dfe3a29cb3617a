#include "VexoTreskApp/Views/ItemViews/DetailsTable/InteractiveTreskTableView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableTextLines.h"

namespace vexo::app {

InteractiveTreskTableView::InteractiveTreskTableView(QWidget* parent)
    : QTableView(parent)
{
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { keepWithinBounds(column, newSize); });
    // Hover events tell where the pointer moves without a button held; the view itself never saw them.
    viewport()->setAttribute(Qt::WA_Hover);
}

void InteractiveTreskTableView::setColumnBounds(int column, int minimum, int maximum)
{
    if (column < 0) {
        return;
    }
    if (bounds_.size() <= static_cast<std::size_t>(column)) {
        bounds_.resize(static_cast<std::size_t>(column) + 1);
    }
    bounds_[static_cast<std::size_t>(column)] = Bounds{minimum, maximum};
}

int InteractiveTreskTableView::columnMinimum(int column) const
{
    return column >= 0 && static_cast<std::size_t>(column) < bounds_.size() ? bounds_[static_cast<std::size_t>(column)].minimum
                                                                            : 0;
}

void InteractiveTreskTableView::keepWithinBounds(int column, int newSize)
{
    if (fitting_ || column < 0 || static_cast<std::size_t>(column) >= bounds_.size()) {
        return;
    }
    const Bounds& limit = bounds_[static_cast<std::size_t>(column)];
    int bounded = std::max(newSize, limit.minimum);
    if (limit.maximum > 0) {
        bounded = std::min(bounded, limit.maximum);
    }
    fitting_ = true;
    if (bounded != newSize) {
        horizontalHeader()->resizeSection(column, bounded);
    }
    fitting_ = false;
    fitColumnsToWidth(column);
}

void InteractiveTreskTableView::fitColumnsToWidth(int keptColumn)
{
    if (fitting_ || !model()) {
        return;
    }
    QHeaderView* header = horizontalHeader();
    std::vector<int> shown;
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column)) {
            continue;
        }
        total += header->sectionSize(column);
        if (column != keptColumn) {
            shown.push_back(column);
        }
    }
    int spare = viewport()->width() - total;
    fitting_ = true;
    const auto first = std::find(shown.begin(), shown.end(), firstToGiveWay_);
    if (spare < 0 && first != shown.end()) {
        const int size = header->sectionSize(firstToGiveWay_);
        const int wanted = std::max(size + spare, columnMinimum(firstToGiveWay_));
        if (wanted != size) {
            header->resizeSection(firstToGiveWay_, wanted);
            spare -= wanted - size;
        }
    }
    // A few rounds: a column that reaches a limit leaves its share to the others.
    for (int round = 0; round < 4 && spare != 0 && !shown.empty(); ++round) {
        std::vector<int> movable;
        for (const int column : shown) {
            const Bounds limit = static_cast<std::size_t>(column) < bounds_.size() ? bounds_[static_cast<std::size_t>(column)]
                                                                                    : Bounds{};
            const int size = header->sectionSize(column);
            if ((spare > 0 && (limit.maximum == 0 || size < limit.maximum)) || (spare < 0 && size > limit.minimum)) {
                movable.push_back(column);
            }
        }
        if (movable.empty()) {
            break;
        }
        const int count = static_cast<int>(movable.size());
        int remainder = spare % count;
        const int share = spare / count;
        for (const int column : movable) {
            const Bounds limit = static_cast<std::size_t>(column) < bounds_.size() ? bounds_[static_cast<std::size_t>(column)]
                                                                                    : Bounds{};
            int step = share;
            if (remainder != 0) {
                step += remainder > 0 ? 1 : -1;
                remainder += remainder > 0 ? -1 : 1;
            }
            const int size = header->sectionSize(column);
            int wanted = std::max(size + step, limit.minimum);
            if (limit.maximum > 0) {
                wanted = std::min(wanted, limit.maximum);
            }
            if (wanted != size) {
                header->resizeSection(column, wanted);
                spare -= wanted - size;
            }
        }
    }
    fitting_ = false;
}

bool InteractiveTreskTableView::viewportEvent(QEvent* event)
{
    followPointer(*event);
    switch (event->type()) {
    case QEvent::Resize:
        fitColumnsToWidth();
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
        // Only followed: the row under the pointer changes as it did without them.
        return true;
    default:
        break;
    }
    return QTableView::viewportEvent(event);
}

void InteractiveTreskTableView::followPointer(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::Enter:
        pointer_ = static_cast<const QEnterEvent&>(event).position().toPoint();
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        pointer_ = static_cast<const QHoverEvent&>(event).position().toPoint();
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        pointer_ = static_cast<const QMouseEvent&>(event).position().toPoint();
        break;
    case QEvent::Wheel:
        pointer_ = static_cast<const QWheelEvent&>(event).position().toPoint();
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        pointer_ = static_cast<const QDropEvent&>(event).position().toPoint();
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
    case QEvent::DragLeave:
        pointer_.reset();
        break;
    default:
        break;
    }
}

void InteractiveTreskTableView::layOutRows(int first, int last)
{
    if (!model() || first > last) {
        return;
    }
    // The cells paint onto one pixel, clipped away, with the screen's resolution, which the kept text lines
    // are told apart by; the text lines only lay out.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    scratch.setDotsPerMeterX(static_cast<int>(std::lround(viewport()->logicalDpiX() / 0.0254)));
    scratch.setDotsPerMeterY(static_cast<int>(std::lround(viewport()->logicalDpiY() / 0.0254)));
    QPainter painter(&scratch);
    painter.setLayoutDirection(viewport()->layoutDirection());
    TreskTableTextLines& lines = TreskTableTextLines::shared();
    const bool drawing = lines.isDrawing();
    lines.setDrawing(false);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int columns = model()->columnCount(rootIndex());
    for (int row = std::max(first, 0); row <= last && row < model()->rowCount(rootIndex()); ++row) {
        for (int column = 0; column < columns; ++column) {
            if (isColumnHidden(column)) {
                continue;
            }
            const QModelIndex index = model()->index(row, column, rootIndex());
            option.rect = QRect(columnViewportPosition(column), rowViewportPosition(row), columnWidth(column), rowHeight(row));
            painter.save();
            itemDelegateForIndex(index)->paint(&painter, option, index);
            painter.restore();
        }
    }
    lines.setDrawing(drawing);
}

void InteractiveTreskTableView::verticalScrollbarValueChanged(int value)
{
    if (state() != NoState) {
        // Dragging or selecting with the button held: the base's own answer.
        QTableView::verticalScrollbarValueChanged(value);
        return;
    }
    if (model() && value == verticalScrollBar()->maximum() && model()->canFetchMore(rootIndex())) {
        model()->fetchMore(rootIndex());
    }
    if (!pointer_ || !viewport()->underMouse() || !viewport()->rect().contains(*pointer_)) {
        return;
    }
    // A move without a button to where the pointer rests: the base's way of taking up the row now under it.
    QMouseEvent rest(QEvent::MouseMove, QPointF(*pointer_), QPointF(viewport()->mapToGlobal(*pointer_)), Qt::NoButton,
                     Qt::NoButton, QGuiApplication::keyboardModifiers());
    mouseMoveEvent(&rest);
}

bool InteractiveTreskTableView::handledAsCheckboxClick(QMouseEvent* event)
{
    if (checkboxColumn_ < 0 || event->button() != Qt::LeftButton) {
        return false;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index.column() != checkboxColumn_) {
        return false;
    }
    // The box toggles the entry alone; the row selection is the model's to redo.
    emit checkboxClicked(index.row());
    event->accept();
    return true;
}

void InteractiveTreskTableView::mousePressEvent(QMouseEvent* event)
{
    if (!handledAsCheckboxClick(event)) {
        QTableView::mousePressEvent(event);
    }
}

void InteractiveTreskTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (handledAsCheckboxClick(event)) {
        return;
    }
    // The view's own handling first: a double click that did not start on this row selects it as a press.
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    clickedRow_ = index.isValid() ? index.row() : -1;
    emit rowDoubleClicked();
    event->accept();
}

bool InteractiveTreskTableView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // A bound key acts here only: a menu shortcut on the same key must not run as well.
        auto* key = static_cast<QKeyEvent*>(event);
        if (claimsKey && claimsKey(key)) {
            key->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        // Tab reaches the key map before focus traversal would take it.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && onKeyAction && onKeyAction(key)) {
            key->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

void InteractiveTreskTableView::keyPressEvent(QKeyEvent* event)
{
    if (onKeyAction && onKeyAction(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void InteractiveTreskTableView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!onBuildContextMenu) {
        event->ignore();
        return;
    }
    // The menu key acts on the current row; a click on the row under the pointer.
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    const QModelIndex index = fromKeyboard ? currentIndex() : indexAt(event->pos());
    const int row = index.isValid() ? index.row() : -1;
    if (row >= 0 && selectionModel() && !selectionModel()->isRowSelected(row, QModelIndex())) {
        // An unselected row becomes the only selection; a selected one keeps the others with it.
        selectionModel()->setCurrentIndex(model()->index(row, index.column()),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    if (QMenu* menu = onBuildContextMenu(row)) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // From the menu key the event's place is already the current row's.
        menu->popup(event->globalPos());
    }
    event->accept();
}

void InteractiveTreskTableView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // The selection is brighter while the table has the focus.
    viewport()->update();
}

void InteractiveTreskTableView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void InteractiveTreskTableView::keyboardSearch(const QString& search)
{
    if (!model() || !typeSelectRow || search.isEmpty()) {
        return;
    }
    const bool continuing = typedAt_.isValid() && typedAt_.elapsed() < QApplication::keyboardInputInterval();
    typedAt_.start();
    typedText_ = continuing ? typedText_ + search : search;
    const int rows = model()->rowCount();
    if (rows == 0) {
        return;
    }
    const int current = currentIndex().isValid() ? currentIndex().row() : 0;
    // A longer text may still match the current row; a fresh one looks from the next.
    const int start = continuing ? current : (current + 1) % rows;
    const int row = typeSelectRow(typedText_, start);
    if (row < 0 || row >= rows) {
        return;
    }
    // The arrow keys move from the current cell only when its column is shown.
    int column = currentIndex().isValid() ? currentIndex().column() : -1;
    const QHeaderView* header = horizontalHeader();
    for (int visual = 0; (column < 0 || isColumnHidden(column)) && visual < header->count(); ++visual) {
        column = header->logicalIndex(visual);
    }
    const QModelIndex found = model()->index(row, std::max(column, 0));
    selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(found);
}

} // namespace vexo::app
