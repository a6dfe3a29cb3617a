// The details table's right-click menu, built afresh from the pane's selection for every showing: the row
// menu for a selection, the empty-space menu when nothing is selected. Every entry ends in an operation of
// the studio model, of the pane or of the desktop; building changes nothing but the active pane.
#pragma once

#include <vector>

#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

class QAction;
class QMenu;
class QWidget;

namespace vexo::app {

class TreskContextMenuBuilder {
public:
    using Pane = vexo::viewmodel::TreskPaneState;
    using StudioModel = vexo::viewmodel::TreskStudioViewModel;
    using Entries = vexo::viewmodel::EntryRows;

    TreskContextMenuBuilder() = delete;

    // `row` is the table row under the pointer (negative for empty space); what the menu holds is decided by
    // the pane's selection alone, which the caller has already brought in line with the click. The pane is
    // made the active one first, so the operations that act on the active pane act on this selection. The
    // caller owns the menu (popUpContextMenu shows one and deletes it after it closes).
    static QMenu* buildMenu(Pane& pane, StudioModel& viewModel,
                            int row, QWidget* parent = nullptr);

    // The Open With list holds at most this many applications.
    static constexpr int kOpenWithLimit = 10;
    // Send To lists at most this many favourites.
    static constexpr std::size_t kSendToFavoriteLimit = 6;

private:
    static void appendRowItems(QMenu& menu, Pane& pane,
                               StudioModel& viewModel, const Entries& selected);
    static void appendEmptySpaceExplorerItems(QMenu& menu, Pane& pane,
                                              StudioModel& viewModel);
    // Each returns the parent entry with its submenu, owned by `menu` and not yet added to it
    // (TreskContextMenuSubmenus.cpp).
    static QAction* buildSendToSubmenu(QMenu& menu, const Entries& selected,
                                       StudioModel& viewModel);
    static QAction* buildArchiveSubmenu(QMenu& menu, const Entries& selected, Pane& pane,
                                        StudioModel& viewModel);
    static QAction* buildTagsSubmenu(QMenu& menu, const Entries& selected,
                                     StudioModel& viewModel);
};

} // namespace vexo::app
