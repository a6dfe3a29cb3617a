// The coordinator's answers to the user's input: the commands of the keys, the double click, the in-place
// rename request and the right-click menu.
#include "VexoTreskApp/Views/ItemViews/DetailsTable/VirtualizedFileListCoordinator.h"

#include <QKeyEvent>
#include <QMenu>

#include "VexoKit/Localization/VexoText.h"
#include "VexoTreskApp/Helpers/TreskContextMenuBuilder.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/NameEntryCellView.h"
#include "VexoTreskApp/Views/ItemViews/PaneKeyCommands.h"

namespace vexo::app {

NameEntryCellView* VirtualizedFileListView::Coordinator::nameCell() const
{
    InteractiveTreskTableView* table = tableView_.data();
    return table ? dynamic_cast<NameEntryCellView*>(
               table->itemDelegateForColumn(static_cast<int>(TreskTableColumn::name)))
                 : nullptr;
}

bool VirtualizedFileListView::Coordinator::handleKeyDown(QKeyEvent* event)
{
    // Arrows, Home, End and typing move the selection by the table's own handling.
    const std::optional<PaneCommand> command = paneCommandFor(*event);
    if (!command || isSelectionMove(*command)) {
        return false;
    }
    vexo::viewmodel::TreskStudioViewModel& studio = parent_.viewModel();
    // Keys typed here act on this pane, also when the focus came without a selection change.
    if (*studio.activePaneIndex != parent_.pane().id()) {
        studio.focusPane(parent_.pane().id());
    }
    runCommand(*command);
    return true;
}

void VirtualizedFileListView::Coordinator::runCommand(const PaneCommand& command)
{
    if (command.kind == PaneCommandKind::cyclePane) {
        parent_.viewModel().cycleActivePane();
        focusActivePaneTable();
        return;
    }
    runPaneCommand(command, parent_.pane(), parent_.viewModel(), tableView_.data());
}

void VirtualizedFileListView::Coordinator::openPrimarySelection()
{
    vexo::viewmodel::TreskPaneState& pane = parent_.pane();
    if (const std::optional<FileEntry> entry = pane.primarySelectedEntry()) {
        parent_.viewModel().openEntry(*entry, pane);
    }
}

void VirtualizedFileListView::Coordinator::focusActivePaneTable()
{
    InteractiveTreskTableView* table = tableView_.data();
    if (!table) {
        return;
    }
    const int active = *parent_.viewModel().activePaneIndex;
    for (QWidget* widget : table->window()->findChildren<QWidget*>()) {
        auto* view = dynamic_cast<VirtualizedFileListView*>(widget);
        if (view && view->isVisible() && view->pane().id() == active) {
            view->tableView()->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    // The next pane shows another presentation.
    focusActivePaneList(table, active);
}

void VirtualizedFileListView::Coordinator::handleDoubleClick()
{
    InteractiveTreskTableView* table = tableView_.data();
    if (!table) {
        return;
    }
    vexo::viewmodel::TreskPaneState& pane = parent_.pane();
    const int row = table->clickedRow();
    const auto& visible = pane.visibleEntries();
    if (row >= 0 && static_cast<std::size_t>(row) < visible.size()) {
        // A copy: opening a folder replaces the rows.
        const FileEntry entry = visible[static_cast<std::size_t>(row)];
        parent_.viewModel().openEntry(entry, pane);
    } else if (pane.canGoUp() && pane.currentLocalDirectory() != std::optional<std::string>("/")) {
        // The root folder has no parent folder to go to.
        pane.goUp();
    }
}

void VirtualizedFileListView::Coordinator::takeUpRenameRequest()
{
    vexo::viewmodel::TreskPaneState& pane = parent_.pane();
    if (lastRenameNonce_ == pane.inlineRenameNonce()) {
        return;
    }
    lastRenameNonce_ = pane.inlineRenameNonce();
    const std::optional<std::string>& requested = pane.inlineRenameRequestID();
    InteractiveTreskTableView* table = tableView_.data();
    NameEntryCellView* cell = nameCell();
    if (!requested || !table || !cell) {
        return;
    }
    const auto& visible = pane.visibleEntries();
    const int rows = std::min(static_cast<int>(visible.size()), model_.rowCount());
    for (int row = 0; row < rows; ++row) {
        if (visible.idAt(static_cast<std::size_t>(row)) != *requested) {
            continue;
        }
        const int column = static_cast<int>(TreskTableColumn::name);
        if (table->isColumnHidden(column)) {
            return;
        }
        const QModelIndex index = model_.index(row, column);
        table->scrollTo(index);
        cell->beginInlineRename(*table, index);
        return;
    }
}

QMenu* VirtualizedFileListView::Coordinator::buildContextMenu(int row)
{
    // The builder makes this pane the active one, so its commands act on the selection shown here.
    return TreskContextMenuBuilder::buildMenu(parent_.pane(), parent_.viewModel(), row);
}

} // namespace vexo::app
