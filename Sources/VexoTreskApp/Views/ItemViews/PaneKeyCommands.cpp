/*
 * Runs the pane commands that are not selection moves, against a pane and the studio model.
 * handlePaneKey is the single entry for views: it maps the key, declines moves and type-ahead,
 * makes the key's pane active, then runs the command. focusActivePaneList hands keyboard focus to
 * the list of the pane made active by cycling.
 */
#include "VexoTreskApp/Views/ItemViews/PaneKeyCommands.h"

#include <QKeyEvent>
#include <QWidget>

#include "VexoKit/Localization/VexoText.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Pane/TreskPaneView.h"

namespace vexo::app {

namespace {

// Does nothing when the pane has no primary selection.
void openPrimarySelection(vexo::viewmodel::TreskPaneState& pane, vexo::viewmodel::TreskStudioViewModel& studio)
{
    // A copy: opening a folder replaces the rows.
    if (const std::optional<FileEntry> entry = pane.primarySelectedEntry()) {
        studio.openEntry(*entry, pane);
    }
}

} // namespace

void runPaneCommand(const PaneCommand& command, vexo::viewmodel::TreskPaneState& pane,
                    vexo::viewmodel::TreskStudioViewModel& studio, QWidget* inWindow)
{
    // The settings are read for the Enter-key behaviour and for the language of the new folder's
    // name.
    const TreskSettings& settings = *studio.settings;
    switch (command.kind) {
    case PaneCommandKind::quickLook:
        studio.triggerQuickLookForSelection();
        break;
    case PaneCommandKind::cyclePane:
        studio.cycleActivePane();
        // Focus follows the active index as it stands after cycling; with no window, nothing is
        // focused.
        focusActivePaneList(inWindow, *studio.activePaneIndex);
        break;
    case PaneCommandKind::clearSelection:
        pane.clearSelection();
        break;
    case PaneCommandKind::openProperties:
        studio.openPropertiesSheet();
        break;
    case PaneCommandKind::toggleInspector:
        studio.showInspector = !*studio.showInspector;
        break;
    case PaneCommandKind::editPath:
        // The path editor starts from the active tab's display path, and the text is set before
        // editing turns on.
        pane.setEditablePathText(pane.tabs()[pane.activeTabIndex()].location.displayPath());
        pane.setEditingPath(true);
        break;
    case PaneCommandKind::enterAction:
        // With the classic rename behaviour Enter renames; any other setting opens the primary
        // selection.
        if (settings.enterKeyBehavior == EnterKeyBehavior::classicMacRename) {
            studio.beginInlineRenameForSelection();
        } else {
            openPrimarySelection(pane, studio);
        }
        break;
    case PaneCommandKind::rename:
        studio.beginInlineRenameForSelection();
        break;
    case PaneCommandKind::quickEdit:
        studio.openQuickEditorForSelection();
        break;
    case PaneCommandKind::copyOrReload:
        // In a single-pane layout F5 reloads the active pane; with more panes it copies the
        // selection to the other one.
        if (*studio.layoutMode == PaneLayoutMode::single) {
            studio.activePane().reload();
        } else {
            studio.copySelectedToOtherPane();
        }
        break;
    case PaneCommandKind::moveToOtherPane:
        studio.moveSelectedToOtherPane();
        break;
    case PaneCommandKind::newFolder:
        studio.createNewFolder(vexoText("New Folder", "Yeni Klasör", settings.language));
        break;
    case PaneCommandKind::trash:
        studio.trashSelected();
        break;
    case PaneCommandKind::open:
        openPrimarySelection(pane, studio);
        break;
    case PaneCommandKind::goUp:
        pane.goUp();
        break;
    case PaneCommandKind::deletePermanently:
        studio.deletePermanentlySelected();
        break;
    case PaneCommandKind::move:
    // Moves and type-ahead belong to the view, so they do nothing here.
    case PaneCommandKind::typeAhead:
        break;
    }
}

bool handlePaneKey(const QKeyEvent& event, vexo::viewmodel::TreskPaneState& pane,
                   vexo::viewmodel::TreskStudioViewModel& studio, QWidget* inWindow)
{
    const std::optional<PaneCommand> command = paneCommandFor(event);
    if (!command || isSelectionMove(*command)) {
        // Returning false leaves the key to the view's own handling.
        return false;
    }
    // Keys typed here act on this pane, also when the focus came without a selection change.
    if (*studio.activePaneIndex != pane.id()) {
        // This runs before the command, so commands that read the studio's active pane, such as
        // reload, act on this pane.
        studio.focusPane(pane.id());
    }
    runPaneCommand(*command, pane, studio, inWindow);
    return true;
}

void focusActivePaneList(QWidget* inWindow, int activePaneIndex)
{
    if (!inWindow) {
        return;
    }
    // Every widget under the top-level window is searched. The first visible pane view with the
    // matching index gets focus, and hidden ones are passed over.
    for (QWidget* widget : inWindow->window()->findChildren<QWidget*>()) {
        auto* paneView = dynamic_cast<TreskPaneView*>(widget);
        if (paneView && paneView->paneIndex() == activePaneIndex && paneView->isVisible()) {
            paneView->focusList();
            return;
        }
    }
}

} // namespace vexo::app
