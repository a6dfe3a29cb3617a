/*
 * Shows a pane's entries as a grid of tiles. IconGridListView, a wrapping QListView, lays out the
 * rows of IconGridItemModel, and FileIconGridTileDelegate paints them. IconGridInteractionModel
 * holds the hover, drop target, anchor, scroll target and key monitor that the mouse handlers, the
 * drop target and this view share, and its signals trigger repaints and scrolls. Selection lives
 * only in the pane: clicks change it there and the delegate paints it. relayout derives columns,
 * cell width, margins and grid size from the width and icon size, and an overlay scroller mirrors
 * the list's hidden bar.
 */
#include "VexoTreskApp/Views/ItemViews/IconGrid/FileIconGridView.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Utilities/RawValueEnum.h"
#include "VexoKit/Platform/PercentCodec.h"
#include "VexoTreskApp/Bindings/PaneSignals.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/ContextActionMenuItem.h"
#include "VexoTreskApp/Helpers/ContextMenuPresentation.h"
#include "VexoTreskApp/Helpers/FileDropTarget.h"
#include "VexoTreskApp/Helpers/TreskIconCache.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/ItemViews/IconGrid/FileIconGridTileDelegate.h"
#include "VexoTreskApp/Views/ItemViews/IconGrid/IconGridInteractionModel.h"
#include "VexoTreskApp/Views/ItemViews/IconGrid/IconGridItemModel.h"
#include "VexoTreskApp/Views/ItemViews/IconGrid/IconGridMetrics.h"
#include "VexoTreskApp/Views/ItemViews/ExplorerItemContextMenu.h"
#include "VexoTreskApp/Views/ItemViews/ItemViewParts.h"

namespace vexo::app {

namespace Metrics = IconGridMetrics;
using vexo::viewmodel::RowRange;

namespace {

// The scroller in the lists' dark look, drawn over the grid's right edge.
constexpr int kScrollerWidth = 10;
// The clear area below the last row is a quarter of the viewport's height but at least 120 px. An
// 800 px viewport gives 200, and a 300 px one gives 120.
constexpr int kTrailingAreaMinimum = 120;

} // namespace

// The list itself: clicks, hover, the tile drag and the right-click menus go to the grid view; the keys go
// past it to the grid's key monitor and the window.
class IconGridListView : public QListView {
public:
    // The list uses the grid view's items_, delegate_ and interaction_ directly and holds the view
    // by reference, so the grid view must outlive it.
    IconGridListView(FileIconGridView& grid, QWidget* parent)
        : QListView(parent)
        , grid_(grid)
    {
    }

    // Where the list lays a row, in content coordinates.
    QRect contentRect(const QModelIndex& index) const { return rectForIndex(index); }
    void setMargins(int left, int top, int right, int bottom) { setViewportMargins(left, top, right, bottom); }
    // Whether the tiles themselves run past the view; the clear area under them alone shows no scroll bar.
    bool tilesOverflow() const { return contentsSize().height() > viewport()->height(); }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        const QPoint at = event->position().toPoint();
        const std::optional<int> tile = grid_.tileAt(at);
        // Other buttons are accepted without QListView's own handling. The right button's menu
        // arrives through contextMenuEvent.
        if (event->button() != Qt::LeftButton) {
            event->accept();
            return;
        }
        // A press in the gap around a tile counts as background, because tileAt tests the tile's
        // rect and not its cell.
        if (!tile) {
            grid_.handleBackgroundClick();
            event->accept();
            return;
        }
        const FileEntry* entry = grid_.items_->entry(*tile);
        if (!entry) {
            return;
        }
        // A hit on a shown checkbox only toggles this entry. A press anywhere else on the tile
        // goes through the click rules with modifiers.
        const QRect box = grid_.delegate_->checkboxRect(*entry, grid_.tileRect(*tile));
        if (!box.isEmpty() && box.contains(at)) {
            grid_.toggleTileSelection(*entry);
        } else {
            grid_.handleTileClick(*entry, *tile);
        }
        // The press is remembered so mouseMoveEvent can start a drag from this tile, after a
        // checkbox toggle as well.
        pressedTile_ = *tile;
        pressPoint_ = at;
        event->accept();
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        const std::optional<int> tile = grid_.tileAt(event->position().toPoint());
        if (!tile) {
            grid_.handleBackgroundDoubleClick();
        } else if (const FileEntry* entry = grid_.items_->entry(*tile)) {
            // The call gets a copy rather than a pointer into the item model.
            const FileEntry opened = *entry;
            grid_.viewModel().openEntry(opened, grid_.pane());
        }
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPoint at = event->position().toPoint();
        const std::optional<int> tile = grid_.tileAt(at);
        const FileEntry* entry = tile ? grid_.items_->entry(*tile) : nullptr;
        grid_.interaction_->setHoveredEntryID(entry ? std::optional<std::string>(entry->id()) : std::nullopt);
        // A drag starts once the left button has moved the start-drag distance, measured as a
        // Manhattan length, from the press. pressedTile_ is reset first, so one press yields at
        // most one drag.
        if ((event->buttons() & Qt::LeftButton) && pressedTile_
            && (at - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
            const int dragged = *pressedTile_;
            pressedTile_.reset();
            dragTile(dragged);
        }
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        pressedTile_.reset();
        event->accept();
    }

    void leaveEvent(QEvent* event) override
    {
        grid_.interaction_->setHoveredEntryID(std::nullopt);
        QListView::leaveEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // The event's position is in the list's own coordinates. It is mapped into the viewport's
        // coordinates because tileAt works there.
        const std::optional<int> tile = grid_.tileAt(viewport()->mapFrom(this, event->pos()));
        if (tile) {
            if (const FileEntry* entry = grid_.items_->entry(*tile)) {
                ExplorerItemContextMenu(*entry, grid_.pane(), grid_.viewModel()).popUp(event->globalPos(), this);
            }
        } else {
            popUpContextMenu(grid_.emptySpaceContextMenu(this), event->globalPos());
        }
        event->accept();
    }

    // Skipping QListView's handler also skips its own cursor movement, and the ignored key goes on
    // to the parent widgets.
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }

    // Below the last row lies a clear area that scrolls with the tiles and takes background clicks.
    void updateGeometries() override
    {
        // The base class sets the range for the rows, and this widens the maximum by the trailing
        // area. 2000 px of rows in an 800 px viewport with 200 px trailing gives 1400 instead of
        // 1200. With no rows, the base range stands.
        QListView::updateGeometries();
        QScrollBar* bar = verticalScrollBar();
        const int trailing = std::max(viewport()->height() / 4, kTrailingAreaMinimum);
        if (model() && model()->rowCount() > 0) {
            const int contentBottom = contentsSize().height();
            const int maximum = std::max(0, contentBottom + trailing - viewport()->height());
            if (bar->maximum() != maximum) {
                bar->setRange(0, maximum);
            }
        }
    }

    bool viewportEvent(QEvent* event) override
    {
        // Every tooltip event is handled here. An empty tip hides any tip shown, rather than
        // falling back to QListView's item tooltips.
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QString tip = toolTipAt(help->pos());
            if (tip.isEmpty()) {
                QToolTip::hideText();
            } else {
                QToolTip::showText(help->globalPos(), tip, viewport());
            }
            return true;
        }
        return QListView::viewportEvent(event);
    }

private:
    QString toolTipAt(const QPoint& at) const
    {
        const std::optional<int> tile = grid_.tileAt(at);
        const FileEntry* entry = tile ? grid_.items_->entry(*tile) : nullptr;
        if (!entry) {
            return {};
        }
        const QRect rect = grid_.tileRect(*tile);
        const int icon = grid_.delegate_->iconSize();
        const QRect block(rect.left() + (rect.width() - icon) / 2, rect.top() + Metrics::kTileInsetY, icon, icon);
        // The top 16 px of the icon block's right half is where the quarantine badge lies, and
        // there the tip is that fixed text.
        if (entry->hasQuarantine() && at.y() < block.top() + 16 && at.x() > block.center().x()) {
            return QStringLiteral("user.xdg.origin.url");
        }
        // The bottom 16 px above the tile's lower inset hold the detail line. Its tooltip comes
        // from the same detailLine call the delegate makes, with the values read at hover time.
        if (at.y() > rect.bottom() - Metrics::kTileInsetY - 16) {
            const Metrics::DetailLine detail
                = Metrics::detailLine(*entry, grid_.pane().recursiveSearchResults().has_value(),
                                      grid_.pane().currentLocalDirectory(), vexo::paths::homeDirectory(),
                                      grid_.viewModel().settings->language);
            return QString::fromStdString(detail.tooltip);
        }
        return {};
    }

    void dragTile(int tile)
    {
        const FileEntry* entry = grid_.items_->entry(tile);
        // Unresolved rows and entries inside archives cannot be dragged.
        if (!entry || entry->isVirtualArchiveEntry()) {
            return;
        }
        // From the path's bytes: a name that is not UTF-8 leaves exactly as it lies on disk.
        const std::string url = "file://" + vexo::percent::encode(entry->url(), "/") + "\r\n";
        // QDrag takes ownership of the mime data, and the drag itself is a child of this list.
        auto* data = new QMimeData;
        data->setData(itemviews::fileURLListType(), QByteArray(url.data(), static_cast<qsizetype>(url.size())));
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const QRect rect = grid_.tileRect(tile);
        // The drag picture is the tile as painted, grabbed from the viewport, with the hot spot
        // where the press landed on it.
        QPixmap picture = viewport()->grab(rect);
        drag->setPixmap(picture);
        drag->setHotSpot(pressPoint_ - rect.topLeft());
        // Whatever the target answers, nothing is deleted here: the model moves files itself.
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    }

    FileIconGridView& grid_;
    std::optional<int> pressedTile_;
    QPoint pressPoint_;
};

FileIconGridView::FileIconGridView(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
    , paneIndex_(paneIndex)
{
    // The objects are created in dependency order. The delegate holds references to both models,
    // and the list calls back into all three.
    interaction_ = new IconGridInteractionModel(this);
    items_ = new IconGridItemModel(pane(), this);
    delegate_ = new FileIconGridTileDelegate(*items_, pane(), viewModel(), *interaction_, this);

    list_ = new IconGridListView(*this, this);
    // A wrapping list lays the tiles out as the icon mode would (each tile fills its cell); the icon mode's
    // own repaint over 100,000 items costs several times what painting the tiles in view does.
    list_->setViewMode(QListView::ListMode);
    list_->setMovement(QListView::Static);
    list_->setFlow(QListView::LeftToRight);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    // With uniform sizes the list takes every row's size from one item. Batched layout lays out
    // 2000 rows at a time.
    list_->setUniformItemSizes(true);
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(2000);
    list_->setSpacing(0);
    // The list's selection model stays unused. The delegate paints the selection from
    // pane().selectedIDs().
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list's own scroller would take width from the columns: one drawn over the edge stands in for it.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setMouseTracking(true);
    list_->setFocusPolicy(Qt::StrongFocus);
    list_->setAttribute(Qt::WA_TranslucentBackground);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    list_->setPalette(palette);
    list_->setModel(items_);
    list_->setItemDelegate(delegate_);
    // Focus given to the grid view goes on to the list.
    setFocusProxy(list_);

    scroller_ = new QScrollBar(Qt::Vertical, this);
    scroller_->setStyleSheet(QString::fromLatin1(itemviews::kScrollerStyle));
    QScrollBar* inner = list_->verticalScrollBar();
    // The overlay copies the inner bar's range, steps and visibility on each range change, and the
    // values follow each other both ways. setValue emits only on a real change, so the pair
    // settles after one round.
    connect(inner, &QScrollBar::rangeChanged, this, [this] { syncScroller(); });
    connect(inner, &QScrollBar::valueChanged, scroller_, &QScrollBar::setValue);
    connect(scroller_, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(list_);

    scrollAnimation_ = new QVariantAnimation(this);
    scrollAnimation_->setDuration(kScrollAnimationMilliseconds);
    scrollAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    // The animation moves the inner bar, and the overlay follows through the value connection.
    connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { list_->verticalScrollBar()->setValue(value.toInt()); });

    // Drops: a folder tile takes them into itself, the background into the pane's folder.
    FileDropTarget::attach(
        list_->viewport(),
        [this](const vexo::viewmodel::DropItemProviders& providers, QPoint at) {
            // The folder highlight is cleared at every drop, whatever its outcome.
            interaction_->setDropTargetedFolderID(std::nullopt);
            const std::optional<int> tile = tileAt(at);
            const FileEntry* entry = tile ? items_->entry(*tile) : nullptr;
            // Only real folders take a drop into themselves. A drop on a file, an archive entry or
            // the gap goes to the pane's folder.
            if (entry && entry->isDirectory() && !entry->isVirtualArchiveEntry()) {
                const FileEntry folder = *entry;
                return dropOnFolder(folder, providers);
            }
            return dropOnBackground(providers);
        },
        [this](QPoint at) {
            // This accept test matches the drop handler: a real folder tile, or else a pane that
            // shows a local folder.
            const std::optional<int> tile = tileAt(at);
            const FileEntry* entry = tile ? items_->entry(*tile) : nullptr;
            if (entry && entry->isDirectory() && !entry->isVirtualArchiveEntry()) {
                return true;
            }
            return pane().currentLocalDirectory().has_value();
        });
    // Watches the drag for the folder highlight; installed after the drop target, so it sees events first.
    list_->viewport()->installEventFilter(this);

    connect(interaction_, &IconGridInteractionModel::hoveredEntryChanged, this, [this] { list_->viewport()->update(); });
    connect(interaction_, &IconGridInteractionModel::dropTargetChanged, this, [this] { list_->viewport()->update(); });
    connect(interaction_, &IconGridInteractionModel::scrollTargetChanged, this, [this] { scrollToTarget(); });

    using vexo::viewmodel::StudioProperty;
    const PaneSignals& paneSignals = modelSignals_.pane(paneIndex_);
    connect(&paneSignals, &PaneSignals::rowsChanged, this,
            [this](const vexo::viewmodel::RowChange& change) { items_->applyRowChange(change); });
    connect(&paneSignals, &PaneSignals::selectionChanged, this, [this] { list_->viewport()->update(); });
    // Search results and the active tab decide what a cell shows beside its name.
    const auto refreshCells = [this] {
        delegate_->refreshContext();
        list_->viewport()->update();
    };
    connect(&paneSignals, &PaneSignals::searchResultsChanged, this, refreshCells);
    connect(&paneSignals, &PaneSignals::activeTabChanged, this, refreshCells);
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        // Settings can change the icon size, so the layout is redone. A clipboard change only
        // alters which tiles are dimmed as cut.
        if (property == StudioProperty::settings) {
            delegate_->refreshContext();
            relayout();
            list_->viewport()->update();
        } else if (property == StudioProperty::clipboardState) {
            delegate_->refreshContext();
            list_->viewport()->update();
        }
    });
    connect(&TreskIconCache::shared(), &TreskIconCache::thumbnailReady, this,
            [this](const QString& path, int size) {
                // Only thumbnails of the size the tiles request cause a repaint, for that path.
                if (size == Metrics::kThumbnailPixelSize) {
                    items_->repaintPath(path.toStdString());
                }
            });
    relayout();
}

// The key monitor is removed here as well as on hide, so none stays on the window after the grid
// is gone.
FileIconGridView::~FileIconGridView() { interaction_->removeKeyMonitor(); }

vexo::viewmodel::TreskPaneState& FileIconGridView::pane() const { return modelSignals_.model().pane(paneIndex_); }

vexo::viewmodel::TreskStudioViewModel& FileIconGridView::viewModel() const { return modelSignals_.model(); }

QListView* FileIconGridView::listView() const { return list_; }

// The same column count that relayout gives columns_, for the current width and icon size.
int FileIconGridView::keyboardColumnCount() const
{
    const int iconSize = static_cast<int>(std::lround(viewModel().settings->gridIconSize));
    return Metrics::keyboardColumnCount(width(), Metrics::tileWidth(iconSize));
}

// Counts the columns the list actually laid out: rows are counted while they share the first row's
// top, one rect lookup per column. An empty model gives 0.
int FileIconGridView::laidColumnCount() const
{
    const int count = items_->rowCount();
    if (count == 0) {
        return 0;
    }
    const int top = list_->contentRect(items_->index(0)).top();
    int columns = 0;
    for (int i = 0; i < count && list_->contentRect(items_->index(i)).top() == top; ++i) {
        ++columns;
    }
    return columns;
}

QRect FileIconGridView::tileRect(int index) const
{
    // An out-of-range index gives an empty rect, which contains no point.
    if (index < 0 || index >= items_->rowCount()) {
        return {};
    }
    // visualRect gives the cell in viewport coordinates with scrolling applied, and the tile is
    // placed inside it as the delegate paints it.
    const QRect cell = list_->visualRect(items_->index(index));
    return FileIconGridTileDelegate::tileRect(cell, delegate_->cellWidth(), delegate_->tileHeight());
}

std::optional<int> FileIconGridView::tileAt(const QPoint& viewportPoint) const
{
    const QModelIndex index = list_->indexAt(viewportPoint);
    if (!index.isValid()) {
        return std::nullopt;
    }
    // A point in the spacing around a tile counts as no tile, so a click there is a background
    // click.
    if (!tileRect(index.row()).contains(viewportPoint)) {
        return std::nullopt;
    }
    return index.row();
}

void FileIconGridView::relayout()
{
    const int iconSize = static_cast<int>(std::lround(viewModel().settings->gridIconSize));
    const int tile = Metrics::tileWidth(iconSize);
    columns_ = Metrics::keyboardColumnCount(width(), tile);
    // gridWidth spans from the first cell's left edge to the last one's right edge, with spacing
    // only between cells.
    const int cell = Metrics::cellWidth(width(), columns_, tile);
    delegate_->setCellWidth(cell);
    const int gridWidth = columns_ * cell + (columns_ - 1) * Metrics::kColumnSpacing;
    // The columns are centred: the list starts half the spare width in, less the half spacing each cell
    // carries on its left.
    const int left = std::max(0, (width() - gridWidth) / 2 - Metrics::kColumnSpacing / 2);
    // The top margin subtracts the half row spacing that tileRect adds above each tile, so the
    // first tile starts at the inset.
    list_->setMargins(left, Metrics::kGridInset - Metrics::kRowSpacing / 2, 0, 0);
    // Each grid cell is the cell width plus its spacing, the same as the delegate's sizeHint.
    list_->setGridSize(QSize(cell + Metrics::kColumnSpacing, delegate_->tileHeight() + Metrics::kRowSpacing));
    interaction_->setCurrentColumns(columns_);
    // The overlay covers the right 10 px of the whole view and is raised above the list.
    scroller_->setGeometry(width() - kScrollerWidth, 0, kScrollerWidth, height());
    scroller_->raise();
}

void FileIconGridView::syncScroller()
{
    QScrollBar* inner = list_->verticalScrollBar();
    scroller_->setRange(inner->minimum(), inner->maximum());
    scroller_->setPageStep(inner->pageStep());
    scroller_->setSingleStep(inner->singleStep());
    scroller_->setValue(inner->value());
    // The overlay shows only when the tiles themselves run past the viewport. A range made by the
    // trailing area alone leaves it hidden.
    scroller_->setVisible(inner->maximum() > inner->minimum() && list_->tilesOverflow());
}

void FileIconGridView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void FileIconGridView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    relayout();
    // The key monitor is installed on the window only while the grid is shown.
    interaction_->installKeyMonitor(pane(), viewModel(), window());
}

void FileIconGridView::hideEvent(QHideEvent* event)
{
    interaction_->removeKeyMonitor();
    QWidget::hideEvent(event);
}

void FileIconGridView::scrollToTarget()
{
    const std::optional<std::string>& target = interaction_->scrollTargetID();
    if (!target) {
        return;
    }
    const auto& visible = pane().visibleEntries();
    // The search is capped at the item model's row count, so a target the list has no row for yet
    // is not scrolled to.
    const std::size_t count = std::min(visible.size(), static_cast<std::size_t>(items_->rowCount()));
    for (std::size_t i = 0; i < count; ++i) {
        if (visible.idAt(i) != *target) {
            continue;
        }
        QScrollBar* bar = list_->verticalScrollBar();
        const QRect rect = list_->contentRect(items_->index(static_cast<int>(i)));
        // The wanted position centres the tile vertically, clamped to the range. A tile centred at
        // 1500 in a 600 px viewport asks for 1200.
        const int wanted = std::clamp(rect.center().y() - list_->viewport()->height() / 2, bar->minimum(), bar->maximum());
        // Any running scroll stops first, even when no new one follows, so the latest target wins.
        scrollAnimation_->stop();
        if (wanted == bar->value()) {
            return;
        }
        scrollAnimation_->setStartValue(bar->value());
        scrollAnimation_->setEndValue(wanted);
        scrollAnimation_->start();
        return;
    }
}

void FileIconGridView::handleTileClick(const FileEntry& clicked, int index)
{
    const FileEntry entry = clicked;
    viewModel().focusPane(pane().id());
    // Modifiers are read from the keyboard as the click lands, not from the mouse event.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    vexo::viewmodel::TreskPaneState& shown = pane();
    // Shift with an anchor selects the inclusive visible range between the anchor and the click.
    // Anchor 3 and click 7 give a range that starts at 3 with 5 rows. If the anchor is not among
    // the visible rows, the Ctrl and plain cases below apply.
    if (held.testFlag(Qt::ShiftModifier) && interaction_->anchorEntryID()) {
        const auto& visible = shown.visibleEntries();
        for (std::size_t a = 0; a < visible.size(); ++a) {
            if (visible.idAt(a) != *interaction_->anchorEntryID()) {
                continue;
            }
            const std::size_t first = std::min(a, static_cast<std::size_t>(index));
            const std::size_t last = std::max(a, static_cast<std::size_t>(index));
            // A click forgets the moving end of a keyboard range.
            interaction_->setAnchorEntryID(interaction_->anchorEntryID());
            shown.selectVisibleRows({RowRange{first, last - first + 1}});
            return;
        }
    }
    if (held.testFlag(Qt::ControlModifier)) {
        toggleTileSelection(entry);
        return;
    }
    // A plain click selects only this entry and makes it the anchor for the next Shift click.
    interaction_->setAnchorEntryID(entry.id());
    shown.selectOnly(entry.id());
}

void FileIconGridView::toggleTileSelection(const FileEntry& clicked)
{
    const std::string id = clicked.id();
    viewModel().focusPane(pane().id());
    vexo::viewmodel::TreskPaneState& shown = pane();
    vexo::viewmodel::TreskPaneState::IDSet ids = shown.selectedIDs();
    // Removing an entry keeps the anchor. Adding one makes it the new anchor.
    if (ids.contains(id)) {
        ids.erase(id);
        interaction_->setAnchorEntryID(interaction_->anchorEntryID());
    } else {
        ids.insert(id);
        interaction_->setAnchorEntryID(id);
    }
    shown.setSelectedIDs(std::move(ids));
    list_->viewport()->update();
}

void FileIconGridView::handleBackgroundClick()
{
    viewModel().focusPane(pane().id());
    pane().clearSelection();
    // With no anchor left, a later Shift click acts as a plain or Ctrl click.
    interaction_->setAnchorEntryID(std::nullopt);
}

void FileIconGridView::handleBackgroundDoubleClick()
{
    viewModel().focusPane(pane().id());
    pane().goUp();
}

QMenu* FileIconGridView::emptySpaceContextMenu(QWidget* parent) const
{
    vexo::viewmodel::TreskStudioViewModel& vm = viewModel();
    vexo::viewmodel::TreskPaneState& shown = pane();
    const VexoLanguage language = vm.settings->language;
    // The menu is a child of the given widget. Its actions capture the view model and this pane by
    // reference.
    auto* menu = new QMenu(parent);
    applyContextMenuStyle(*menu);

    QMenu* view = makeContextSubmenu(*menu, vm.text("View", "Görünüm"), "square.grid.2x2");
    for (const ExplorerViewPreset preset : allCases<ExplorerViewPreset>()) {
        addContextItem(*view, label(preset, language), nullptr, [&vm, preset] { vm.applyExplorerViewPreset(preset); });
    }
    menu->addMenu(view);

    QMenu* sort = makeContextSubmenu(*menu, vm.text("Sort by", "Sıralama ölçütü"), "arrow.up.arrow.down");
    for (const SortField field : allCases<SortField>()) {
        addContextItem(*sort, label(field, language), nullptr, [&shown, field] { shown.updateSort(field, true); });
    }
    menu->addMenu(sort);

    QMenu* group = makeContextSubmenu(*menu, vm.text("Group by", "Gruplama ölçütü"), "rectangle.3.group");
    for (const ExplorerGroupBy mode : allCases<ExplorerGroupBy>()) {
        // A group-by choice changes the active pane, is stored as settings.defaultGroupBy and is
        // persisted at once.
        addContextItem(*group, label(mode, language), nullptr, [&vm, mode] {
            vm.activePane().updateGroupBy(mode);
            vm.settings.modify([mode](TreskSettings& settings) { settings.defaultGroupBy = mode; });
            vm.persistState();
        });
    }
    menu->addMenu(group);

    addContextItem(*menu, vm.text("Refresh (Ctrl+R)", "Yenile (Ctrl+R)"), "arrow.clockwise",
                   [&vm] { vm.activePane().reload(); });
    menu->addSeparator();
    addContextItem(*menu, vm.text("Paste Here (Ctrl+V)", "Buraya Yapıştır (Ctrl+V)"), "doc.on.clipboard",
                   [&vm] { vm.pasteIntoActivePane(); });

    QMenu* creating = makeContextSubmenu(*menu, vm.text("New", "Yeni"), "plus.circle");
    addContextItem(*creating, vm.text("Folder (F7)", "Klasör (F7)"), nullptr,
                   [&vm] { vm.createNewFolder(vm.text("New Folder", "Yeni Klasör")); });
    creating->addSeparator();
    // Each built-in template gets an item with its name and extension, so a template with
    // extension txt reads "name (.txt)".
    for (const FileTemplate& fileTemplate : FileTemplate::builtInTemplates()) {
        addContextItem(*creating, fileTemplate.name() + " (." + fileTemplate.fileExtension() + ")", nullptr,
                       [&vm, fileTemplate] { vm.quickCreateFromTemplate(fileTemplate); });
    }
    menu->addMenu(creating);

    addContextItem(*menu, vm.text("Open Terminal Here", "Burada Terminal Aç"), "terminal", [&vm] {
        // The terminal tab is chosen before the drawer is shown, so the drawer opens on it.
        vm.bottomDrawerTab = vexo::viewmodel::BottomDrawerTab::terminal;
        vm.showBottomDrawer = true;
    });
    addContextItem(*menu, vm.text("Analyze Disk Space (Ctrl+Alt+U)", "Disk Alanını Analiz Et (Ctrl+Alt+U)"),
                   "chart.pie", [&vm] { vm.analyzeActiveFolderDiskUsage(); });
    menu->addSeparator();
    addContextItem(*menu, vm.text("Properties (Alt+Return)", "Özellikler (Alt+Return)"), "info.circle",
                   [&vm] { vm.openPropertiesSheet(); });
    return menu;
}

std::string FileIconGridView::abbreviatedParentPath(const FileEntry& entry) const
{
    return Metrics::abbreviatedParentPath(entry.url(), pane().currentLocalDirectory(), vexo::paths::homeDirectory());
}

bool FileIconGridView::dropOnFolder(const FileEntry& folder, const vexo::viewmodel::DropItemProviders& providers)
{
    return viewModel().handleDroppedFileProviders(providers, folder.url(), false);
}

bool FileIconGridView::dropOnBackground(const vexo::viewmodel::DropItemProviders& providers)
{
    const std::optional<std::string> folder = pane().currentLocalDirectory();
    // A pane with no local folder refuses background drops, just as the accept test does.
    if (!folder) {
        return false;
    }
    return viewModel().handleDroppedFileProviders(providers, *folder, false);
}

bool FileIconGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            updateDropTarget(static_cast<QDropEvent*>(event)->position().toPoint());
            break;
        case QEvent::DragLeave:
        case QEvent::Drop:
            interaction_->setDropTargetedFolderID(std::nullopt);
            break;
        default:
            break;
        }
    }
    // The event is never consumed here, so the viewport's own drop handling still runs after the
    // highlight update.
    return QWidget::eventFilter(watched, event);
}

void FileIconGridView::updateDropTarget(const QPoint& viewportPoint)
{
    const std::optional<int> tile = tileAt(viewportPoint);
    const FileEntry* entry = tile ? items_->entry(*tile) : nullptr;
    // The same folder test as the drop handler, so the highlight marks exactly the tile a drop
    // would enter.
    if (entry && entry->isDirectory() && !entry->isVirtualArchiveEntry()) {
        interaction_->setDropTargetedFolderID(entry->id());
    } else {
        interaction_->setDropTargetedFolderID(std::nullopt);
    }
}

} // namespace vexo::app
