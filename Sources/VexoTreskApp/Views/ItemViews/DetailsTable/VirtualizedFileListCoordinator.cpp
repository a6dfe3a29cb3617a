/*
 * Binds the details table to the pane's view model in both directions. The constructor connects
 * table signals, hooks stored on the table (keys, context menus, type-select) and model-wide
 * signals to member handlers. update() then brings row height, column visibility, row contents,
 * header titles and selection in line with the settings and the pane's table revision. Selection
 * flows from table to pane through tableSelectionDidChange and from pane to table through
 * syncSelectionFromModel; isSyncingSelection_ keeps the second from echoing back through the
 * first. The current row is remembered by entry ID so that a reset can restore it.
 */
#include "VexoTreskApp/Views/ItemViews/DetailsTable/VirtualizedFileListCoordinator.h"

#include <QAction>
#include <QKeyEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QMenu>

#include <algorithm>

#include "VexoKit/Localization/VexoText.h"
#include "VexoTreskApp/Bindings/PaneSignals.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/NameEntryCellView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TableRowsAheadPreparer.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableCellPainting.h"

namespace vexo::app {

using vexo::viewmodel::RowChange;
using vexo::viewmodel::RowRange;

namespace {

// The enum's numeric value is used directly as the view's column index.
int columnIndex(TreskTableColumn column) { return static_cast<int>(column); }

} // namespace

const std::array<VirtualizedFileListView::Coordinator::ColumnSpec, kTreskTableColumnCount>&
VirtualizedFileListView::Coordinator::columnSpecs()
{
    // A function-local static built on the first call, so every caller shares this one array.
    static const std::array<ColumnSpec, kTreskTableColumnCount> specs{{
        {TreskTableColumn::check, colCheck, 28, 26, 30},
        {TreskTableColumn::name, colName, 290, 140, 0},
        {TreskTableColumn::date, colDate, 132, 96, 180},
        {TreskTableColumn::created, colCreated, 132, 96, 180},
        {TreskTableColumn::kind, colKind, 115, 70, 220},
        {TreskTableColumn::ext, colExt, 58, 44, 90},
        {TreskTableColumn::size, colSize, 96, 72, 170},
        {TreskTableColumn::perms, colPerms, 52, 44, 74},
    }};
    return specs;
}

// Check and permissions have no sort field. headerClicked therefore ignores clicks on them, and
// updateHeaderArrows never titles them with an arrow.
std::optional<SortField> VirtualizedFileListView::Coordinator::sortField(TreskTableColumn column)
{
    switch (column) {
    case TreskTableColumn::name:
        return SortField::name;
    case TreskTableColumn::size:
        return SortField::size;
    case TreskTableColumn::date:
        return SortField::modifiedDate;
    case TreskTableColumn::created:
        return SortField::createdDate;
    case TreskTableColumn::kind:
        return SortField::kind;
    case TreskTableColumn::ext:
        return SortField::fileExtension;
    case TreskTableColumn::check:
    case TreskTableColumn::perms:
        break;
    }
    return std::nullopt;
}

VirtualizedFileListView::Coordinator::Coordinator(VirtualizedFileListView& parent, InteractiveTreskTableView& table,
                                                  TreskFileTableModel& model, TreskModelSignals& modelSignals,
                                                  int paneIndex)
    : QObject(&parent)
    , parent_(parent)
    , tableView_(&table)
    , model_(model)
{
    // The settings shown right now are recorded, so update() later rebuilds rows only when
    // extensions, size bars or language actually change.
    const TreskSettings& settings = *parent_.viewModel().settings;
    shownSettings_ = {settings.showFileExtensions, settings.showRelativeSizeBars, static_cast<int>(settings.language)};
    // A request made before this table existed (another tab, another view mode) is not taken up.
    lastRenameNonce_ = parent_.pane().inlineRenameNonce();
    // Header titles are set before any signal can arrive, so the table opens with its sort arrow
    // already in place.
    updateHeaderArrows();

    // The connections end with the coordinator; the hooks that answer hold it weakly.
    connect(&table, &InteractiveTreskTableView::checkboxClicked, this, [this](int row) { checkboxToggled(row); });
    connect(&table, &InteractiveTreskTableView::rowDoubleClicked, this, [this] { handleDoubleClick(); });
    table.onKeyAction = [coordinator = QPointer<Coordinator>(this)](QKeyEvent* event) {
        return coordinator && coordinator->handleKeyDown(event);
    };
    // Returns false for keys with no pane command and for selection moves; only other pane
    // commands are claimed while the coordinator lives.
    table.claimsKey = [coordinator = QPointer<Coordinator>(this)](QKeyEvent* event) {
        const std::optional<PaneCommand> command = paneCommandFor(*event);
        return coordinator && command && !isSelectionMove(*command);
    };
    table.onBuildContextMenu = [coordinator = QPointer<Coordinator>(this)](int row) -> QMenu* {
        return coordinator ? coordinator->buildContextMenu(row) : nullptr;
    };
    // The rename connection uses the name cell present at construction; a committed name is handed
    // with its entry straight to commitInPlaceRename.
    if (NameEntryCellView* cell = nameCell()) {
        connect(cell, &NameEntryCellView::renameCommitted, this,
                [this](const FileEntry& entry, const std::string& newName) {
                    parent_.viewModel().commitInPlaceRename(entry, newName);
                });
    }
    table.typeSelectRow = [coordinator = QPointer<Coordinator>(this)](const QString& typed, int start) {
        return coordinator ? coordinator->model_.typeSelectRow(typed, start) : -1;
    };
    installDragAndDrop(table);
    new TableRowsAheadPreparer(table, this);
    connect(table.selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { tableSelectionDidChange(); });
    connect(table.selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { rememberCurrentRow(); });
    connect(table.horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { headerClicked(column); });
    connect(table.horizontalHeader(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint& at) {
        // The table may be gone by the time the menu is requested, so it is fetched through the
        // guarded pointer. A fresh menu is built on each request, and WA_DeleteOnClose frees it
        // when it closes.
        InteractiveTreskTableView* shown = tableView_.data();
        if (!shown) {
            return;
        }
        QMenu* menu = buildHeaderColumnMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(shown->horizontalHeader()->mapToGlobal(at));
    });

    using vexo::viewmodel::StudioProperty;
    const PaneSignals& paneSignals = modelSignals.pane(paneIndex);
    connect(&paneSignals, &PaneSignals::rowsChanged, this, [this](const RowChange& change) { applyRowChange(change); });
    connect(&paneSignals, &PaneSignals::tableRevisionChanged, this, [this] { update(); });
    connect(&paneSignals, &PaneSignals::inlineRenameRequested, this, [this] { update(); });
    // Entering or leaving search results changes what the kind column shows and how it is titled,
    // so every row and the header are rebuilt.
    connect(&paneSignals, &PaneSignals::searchResultsChanged, this, [this] {
        model_.refreshAllRows();
        updateHeaderArrows();
    });
    // Settings changes go through update(), which compares against shownSettings_. A clipboard
    // change only rebuilds rows, because the cut mark is computed per row.
    connect(&modelSignals, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::settings) {
            update();
        } else if (property == StudioProperty::clipboardState) {
            model_.refreshAllRows();
        } else if (property == StudioProperty::toastMessage && nameCell() && nameCell()->pendingName()) {
            // A rename that failed brings no reload: the row shows its real name again. Asked once the toast's
            // kind is set too.
            QMetaObject::invokeMethod(this, [this] {
                NameEntryCellView* cell = nameCell();
                const auto& studio = parent_.viewModel();
                // Everything is checked again once the queued call runs, since the cell, its
                // pending name and the table may have changed in between. Only an error toast
                // clears the pending name.
                if (cell && cell->pendingName() && studio.toastMessage->has_value() && *studio.toastIsError && tableView_) {
                    cell->clearPendingName();
                    tableView_->viewport()->update();
                }
            }, Qt::QueuedConnection);
        }
    });
}

QString VirtualizedFileListView::Coordinator::text(const char* en, const char* tr) const
{
    // Picks between the two strings by the language setting at each call, so titles built here
    // follow a language change only when they are rebuilt.
    return QString::fromStdString(vexoText(en, tr, parent_.viewModel().settings->language));
}

void VirtualizedFileListView::Coordinator::update()
{
    InteractiveTreskTableView* table = tableView_.data();
    if (!table) {
        return;
    }
    vexo::viewmodel::TreskStudioViewModel& studio = parent_.viewModel();
    vexo::viewmodel::TreskPaneState& pane = parent_.pane();
    const TreskSettings& settings = *studio.settings;

    // Both densities add the row gap. The size is set only when it differs, so a repeated update()
    // does not relayout the rows.
    const int rowHeight = (settings.compactRowDensity ? kCompactRowHeight : kRowHeight) + TreskTableCellPainting::kRowGap;
    if (table->verticalHeader()->defaultSectionSize() != rowHeight) {
        table->verticalHeader()->setDefaultSectionSize(rowHeight);
    }
    const int check = columnIndex(TreskTableColumn::check);
    // The check column is hidden exactly when checkboxes are off, and the columns are refitted
    // only when that state flips.
    if (table->isColumnHidden(check) != !settings.showItemCheckboxes) {
        table->setColumnHidden(check, !settings.showItemCheckboxes);
        table->fitColumnsToWidth();
    }
    syncColumnVisibility();

    const ShownSettings shown{settings.showFileExtensions, settings.showRelativeSizeBars,
                              static_cast<int>(settings.language)};
    // Only extension and size-bar changes alter row contents; a language change on its own just
    // retitles the header.
    if (shown.showFileExtensions != shownSettings_.showFileExtensions
        || shown.showRelativeSizeBars != shownSettings_.showRelativeSizeBars) {
        model_.refreshAllRows();
    }
    if (shown.language != shownSettings_.language) {
        updateHeaderArrows();
    }
    shownSettings_ = shown;

    // A changed table revision (checkboxToggled bumps it after editing the selection) reloads the
    // view's selection from the pane and redraws the arrows.
    if (lastRevision_ != pane.tableRevision()) {
        lastRevision_ = pane.tableRevision();
        syncSelectionFromModel();
        updateHeaderArrows();
    }
    // Runs last, after the selection has been synced from the pane.
    takeUpRenameRequest();
}

void VirtualizedFileListView::Coordinator::syncColumnVisibility()
{
    InteractiveTreskTableView* table = tableView_.data();
    if (!table) {
        return;
    }
    const ExplorerColumnVisibility& columns = parent_.viewModel().settings->columns;
    const std::pair<TreskTableColumn, bool> shown[] = {
        {TreskTableColumn::date, columns.showDateModified}, {TreskTableColumn::created, columns.showDateCreated},
        {TreskTableColumn::kind, columns.showType},         {TreskTableColumn::ext, columns.showExtension},
        {TreskTableColumn::size, columns.showSize},         {TreskTableColumn::perms, columns.showPosix},
    };
    // The columns are refitted once after all six have been set, not once per change.
    bool changed = false;
    for (const auto& [column, isShown] : shown) {
        if (table->isColumnHidden(columnIndex(column)) != !isShown) {
            table->setColumnHidden(columnIndex(column), !isShown);
            changed = true;
        }
    }
    if (changed) {
        table->fitColumnsToWidth();
    }
}

void VirtualizedFileListView::Coordinator::updateHeaderArrows()
{
    vexo::viewmodel::TreskPaneState& pane = parent_.pane();
    // Uses the active tab's sort. Only the column whose sortField matches gets an arrow, ▲ for
    // ascending and ▼ for descending.
    const SortSpec& sort = pane.tabs()[pane.activeTabIndex()].sort;
    std::array<QString, kTreskTableColumnCount> titles;
    titles[columnIndex(TreskTableColumn::check)] = QString();
    titles[columnIndex(TreskTableColumn::perms)] = QStringLiteral("POSIX");
    const auto titled = [&](TreskTableColumn column, const QString& title) {
        QString full = title;
        if (sortField(column) == sort.field) {
            full += sort.ascending ? QStringLiteral(" ▲") : QStringLiteral(" ▼");
        }
        titles[static_cast<std::size_t>(columnIndex(column))] = full;
    };
    titled(TreskTableColumn::name, text("Name", "Ad"));
    titled(TreskTableColumn::size, text("Size", "Boyut"));
    titled(TreskTableColumn::date, text("Date modified", "Değiştirme tarihi"));
    titled(TreskTableColumn::created, text("Date created", "Oluşturma tarihi"));
    titled(TreskTableColumn::ext, text("Ext", "Uzantı"));
    // While the pane has recursive search results, the kind column takes the folder title instead
    // of the type title.
    titled(TreskTableColumn::kind,
           pane.recursiveSearchResults() ? text("In Folder", "Klasör") : text("Type", "Tür"));
    model_.setHeaderTitles(titles);
}

QMenu* VirtualizedFileListView::Coordinator::buildHeaderColumnMenu()
{
    auto* menu = new QMenu();
    const ExplorerColumnVisibility& columns = parent_.viewModel().settings->columns;
    struct Item {
        QString title;
        // A pointer to the visibility flag, so one loop can build every action and each lambda
        // flips the right setting.
        bool ExplorerColumnVisibility::*flag;
    };
    const Item items[] = {
        {text("Date modified", "Değiştirme tarihi"), &ExplorerColumnVisibility::showDateModified},
        {text("Date created", "Oluşturma tarihi"), &ExplorerColumnVisibility::showDateCreated},
        {text("Type", "Tür"), &ExplorerColumnVisibility::showType},
        {text("Extension", "Uzantı"), &ExplorerColumnVisibility::showExtension},
        {text("Size", "Boyut"), &ExplorerColumnVisibility::showSize},
        {QStringLiteral("POSIX (chmod)"), &ExplorerColumnVisibility::showPosix},
    };
    for (const Item& item : items) {
        QAction* action = menu->addAction(item.title);
        action->setCheckable(true);
        action->setChecked(columns.*(item.flag));
        connect(action, &QAction::triggered, this, [this, flag = item.flag] {
            vexo::viewmodel::TreskStudioViewModel& studio = parent_.viewModel();
            // The flag is toggled from its current value inside settings.modify rather than set
            // from the action's checked state. The table is synced at once, and the state is
            // persisted afterwards.
            studio.settings.modify([flag](TreskSettings& settings) { settings.columns.*flag = !(settings.columns.*flag); });
            syncColumnVisibility();
            studio.persistState();
        });
    }
    return menu;
}

void VirtualizedFileListView::Coordinator::headerClicked(int column)
{
    // Section indexes outside the column enum are ignored. A sortable column asks the pane to sort
    // by it, passing ascending as true.
    if (column < 0 || column >= kTreskTableColumnCount) {
        return;
    }
    if (const auto field = sortField(static_cast<TreskTableColumn>(column))) {
        parent_.pane().updateSort(*field, true);
    }
    updateHeaderArrows();
}

void VirtualizedFileListView::Coordinator::syncSelectionFromModel()
{
    InteractiveTreskTableView* table = tableView_.data();
    if (!table || !table->selectionModel()) {
        return;
    }
    const int rows = model_.rowCount();
    QItemSelection selection;
    // Each range is clipped to the model's current row count: a range starting at 8 with count 5
    // on a 10-row model selects rows 8 and 9, and a range starting past the end selects nothing.
    for (const RowRange& range : parent_.pane().selectedVisibleRanges()) {
        const int first = static_cast<int>(range.first);
        const int last = std::min(rows, static_cast<int>(range.first + range.count)) - 1;
        if (first <= last) {
            selection.select(model_.index(first, 0), model_.index(last, kTreskTableColumnCount - 1));
        }
    }
    // While the flag is set, tableSelectionDidChange and rememberCurrentRow ignore the signals
    // this select() emits, so the pane's selection is not written back to itself.
    isSyncingSelection_ = true;
    table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    isSyncingSelection_ = false;
}

void VirtualizedFileListView::Coordinator::tableSelectionDidChange()
{
    InteractiveTreskTableView* table = tableView_.data();
    if (isSyncingSelection_ || !table) {
        return;
    }
    std::vector<RowRange> ranges;
    // The view's ranges are turned into row ranges sorted by first row, which the pane then maps
    // to entry IDs. Selecting a row also focuses this pane.
    for (const QItemSelectionRange& range : table->selectionModel()->selection()) {
        if (range.isValid()) {
            ranges.push_back(RowRange{static_cast<std::size_t>(range.top()),
                                      static_cast<std::size_t>(range.bottom() - range.top() + 1)});
        }
    }
    std::sort(ranges.begin(), ranges.end(), [](const RowRange& a, const RowRange& b) { return a.first < b.first; });
    vexo::viewmodel::TreskPaneState& pane = parent_.pane();
    parent_.viewModel().focusPane(pane.id());
    pane.setSelectedIDs(pane.selectionOfVisibleRows(ranges));
    const int check = columnIndex(TreskTableColumn::check);
    // Only the check column's strip of the viewport is repainted, so the checkboxes follow the new
    // selection without redrawing the whole table.
    if (parent_.viewModel().settings->showItemCheckboxes && !table->isColumnHidden(check)) {
        table->viewport()->update(
            QRect(table->columnViewportPosition(check), 0, table->columnWidth(check), table->viewport()->height()));
    }
}

void VirtualizedFileListView::Coordinator::checkboxToggled(int row)
{
    vexo::viewmodel::TreskPaneState& pane = parent_.pane();
    const auto& visible = pane.visibleEntries();
    if (row < 0 || static_cast<std::size_t>(row) >= visible.size()) {
        return;
    }
    // Toggles the row's entry ID in a copy of the selected set. Bumping the table revision
    // afterwards is what update() watches before reloading the view's selection.
    const std::string& id = visible.idAt(static_cast<std::size_t>(row));
    vexo::viewmodel::TreskPaneState::IDSet ids = pane.selectedIDs();
    if (ids.contains(id)) {
        ids.erase(id);
    } else {
        ids.insert(id);
    }
    parent_.viewModel().focusPane(pane.id());
    pane.setSelectedIDs(std::move(ids));
    pane.bumpTableRevision();
}

void VirtualizedFileListView::Coordinator::applyRowChange(const RowChange& change)
{
    InteractiveTreskTableView* table = tableView_.data();
    if (!table) {
        return;
    }
    // Removing rows drops them from the view's selection; that is not the user's choice.
    isSyncingSelection_ = true;
    if (NameEntryCellView* cell = nameCell()) {
        // The rows as listed now replace a name typed in place.
        cell->clearPendingName();
    }
    model_.applyRowChange(change);
    // Only a reset looks the remembered entry ID up again to place the current index.
    if (change.isReset) {
        restoreCurrentRow();
    }
    isSyncingSelection_ = false;
}

void VirtualizedFileListView::Coordinator::rememberCurrentRow()
{
    InteractiveTreskTableView* table = tableView_.data();
    if (isSyncingSelection_ || !table) {
        return;
    }
    const QModelIndex current = table->currentIndex();
    const auto& visible = parent_.pane().visibleEntries();
    // The entry ID is kept rather than the row number, so the same entry can be found after rows
    // are reordered or replaced. An invalid or out-of-range index forgets it.
    if (current.isValid() && static_cast<std::size_t>(current.row()) < visible.size()) {
        currentEntryID_ = visible.idAt(static_cast<std::size_t>(current.row()));
    } else {
        currentEntryID_.reset();
    }
}

void VirtualizedFileListView::Coordinator::restoreCurrentRow()
{
    InteractiveTreskTableView* table = tableView_.data();
    if (!table || !currentEntryID_) {
        return;
    }
    const auto& visible = parent_.pane().visibleEntries();
    // Scans only as many rows as both the pane and the model have. NoUpdate moves the current
    // index to the name column without changing the selection. If the ID is no longer listed, the
    // current index is left as it is.
    for (std::size_t i = 0; i < visible.size() && i < static_cast<std::size_t>(model_.rowCount()); ++i) {
        if (visible.idAt(i) == *currentEntryID_) {
            table->selectionModel()->setCurrentIndex(model_.index(static_cast<int>(i), columnIndex(TreskTableColumn::name)),
                                                     QItemSelectionModel::NoUpdate);
            return;
        }
    }
}


} // namespace vexo::app
