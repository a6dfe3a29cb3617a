// The table's side of drag and drop: which rows a drag carries and its picture, where a hovering drag
// points, the drop highlight, and the hand-over of validation and drop to the table's owner.
#include "VexoTreskApp/Views/ItemViews/DetailsTable/InteractiveTreskTableView.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QImage>
#include <QItemSelection>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <memory>

#include "VexoTreskApp/Helpers/FileDropTarget.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableCellPainting.h"

namespace vexo::app {

namespace {

// The picture a drag shows of its rows: at most this many name cells, this wide, this far from the pointer.
constexpr int kDragPictureRows = 6;
constexpr int kDragPictureWidth = 280;
constexpr int kDragPictureOffset = 14;

} // namespace

InteractiveTreskTableView::DropProposal InteractiveTreskTableView::proposalAt(QPoint point) const
{
    const int row = rowAt(point.y());
    if (row < 0) {
        return DropProposal{-1, DropOperation::on};
    }
    const int top = rowViewportPosition(row);
    const int height = rowHeight(row);
    // The edges Qt's item views use for above and below an item.
    const int margin = std::clamp(static_cast<int>(height / 5.5), 2, 12);
    if (point.y() - top < margin) {
        return DropProposal{row, DropOperation::above};
    }
    if (top + height - 1 - point.y() < margin) {
        return DropProposal{row + 1, DropOperation::above};
    }
    return DropProposal{row, DropOperation::on};
}

std::vector<int> InteractiveTreskTableView::draggedRows() const
{
    std::vector<int> rows;
    if (!selectionModel()) {
        return rows;
    }
    // From the selection's ranges: asking row by row costs a look-up per cell of 10,000 rows.
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void InteractiveTreskTableView::startDrag(Qt::DropActions)
{
    if (!onDragData || !selectionModel()) {
        return;
    }
    const std::vector<int> rows = draggedRows();
    std::unique_ptr<QMimeData> data(onDragData(rows));
    if (!data) {
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());

    // The picture: the dragged rows' name cells as the viewport shows them, at most a few, beside the
    // pointer so that it never hides the row it points at.
    const int left = columnViewportPosition(dragPictureColumn_);
    const int width = std::min(columnWidth(dragPictureColumn_), kDragPictureWidth);
    QImage picture;
    int taken = 0;
    for (const int row : rows) {
        const int top = rowViewportPosition(row);
        const int height = rowHeight(row);
        if (top + height <= 0 || top >= viewport()->height() || width <= 0) {
            continue;
        }
        if (picture.isNull()) {
            picture = QImage(QSize(width, height * kDragPictureRows) * devicePixelRatio(),
                             QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(devicePixelRatio());
            picture.fill(Qt::transparent);
        }
        QPainter painter(&picture);
        painter.setOpacity(0.8);
        painter.drawPixmap(QPoint(0, taken * height), viewport()->grab(QRect(left, top, width, height)));
        if (++taken == kDragPictureRows) {
            break;
        }
    }
    if (taken > 0) {
        const int height = rowHeight(rows.front());
        const QSize shown = QSize(width, height * taken) * devicePixelRatio();
        drag->setPixmap(QPixmap::fromImage(picture.copy(QRect(QPoint(0, 0), shown))));
        drag->setHotSpot(QPoint(-kDragPictureOffset, -kDragPictureOffset / 2));
    }
    // Inside the application our drop decides by Ctrl; another program chooses between the two. Whatever
    // comes back, the rows stay: a program that moves file URLs moves the files itself.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void InteractiveTreskTableView::dragEnterEvent(QDragEnterEvent* event)
{
    dragCarriesFiles_ = event->mimeData() && FileDropTarget::carriesFileURL(*event->mimeData());
    validateDrag(event);
}

void InteractiveTreskTableView::dragMoveEvent(QDragMoveEvent* event)
{
    validateDrag(event);
    if (event->isAccepted()) {
        // Near the top or bottom edge the rows scroll under the drag.
        const QPoint at = event->position().toPoint();
        const int margin = autoScrollMargin();
        if (at.y() < margin || at.y() > viewport()->height() - margin) {
            startAutoScroll();
        }
    }
}

void InteractiveTreskTableView::validateDrag(QDragMoveEvent* event)
{
    DropProposal proposal = proposalAt(event->position().toPoint());
    Qt::DropAction action = Qt::IgnoreAction;
    if (dragCarriesFiles_ && onValidateDrop && event->mimeData()) {
        action = onValidateDrop(*event->mimeData(), proposal);
    }
    // An action the source does not allow is no drop at all.
    if (action == Qt::IgnoreAction || !event->possibleActions().testFlag(action)) {
        event->ignore();
        setDropHighlight(std::nullopt);
        return;
    }
    event->setDropAction(action);
    event->accept();
    setDropHighlight(proposal);
}

void InteractiveTreskTableView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropHighlight(std::nullopt);
    stopAutoScroll();
    event->accept();
}

void InteractiveTreskTableView::dropEvent(QDropEvent* event)
{
    setDropHighlight(std::nullopt);
    stopAutoScroll();
    DropProposal proposal = proposalAt(event->position().toPoint());
    const QMimeData* data = event->mimeData();
    bool taken = false;
    if (data && onValidateDrop && onAcceptDrop && FileDropTarget::carriesFileURL(*data)) {
        // Validated once more where it lands, so a file row gives way to the whole table as while hovering.
        const Qt::DropAction action = onValidateDrop(*data, proposal);
        taken = action != Qt::IgnoreAction && event->possibleActions().testFlag(action) && onAcceptDrop(*data, proposal);
    }
    dragCarriesFiles_ = false;
    if (taken) {
        // The move is ours to do; the source hears Copy so that it never deletes what it offered.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void InteractiveTreskTableView::setDropHighlight(std::optional<DropProposal> highlight)
{
    if (dropHighlight_ == highlight) {
        return;
    }
    dropHighlight_ = highlight;
    viewport()->update();
}

void InteractiveTreskTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    paintDropHighlight();
}

void InteractiveTreskTableView::paintDropHighlight()
{
    if (!dropHighlight_) {
        return;
    }
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = TreskTableCellPainting::focusedSelectionColor();
    const QColor stroke = accent.lighter(150);
    const DropProposal& place = *dropHighlight_;
    if (place.operation == DropOperation::on && place.row >= 0) {
        // Onto a folder row: that row, rounded, over its cells.
        const QRect row(1, rowViewportPosition(place.row) + 1, viewport()->width() - 2,
                        rowHeight(place.row) - TreskTableCellPainting::kRowGap - 2);
        QColor fill = accent;
        fill.setAlphaF(0.45f);
        painter.setPen(QPen(stroke, 2));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(row), 5, 5);
        return;
    }
    // Into the pane's folder: a frame round the whole table.
    painter.setPen(QPen(stroke, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1), 6, 6);
}

} // namespace vexo::app
