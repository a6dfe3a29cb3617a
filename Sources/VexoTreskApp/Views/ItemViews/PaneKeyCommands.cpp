#include "VexoTreskApp/Views/ItemViews/PaneKeyCommands.h"

#include <QKeyEvent>
#include <QWidget>

#include "VexoKit/Localization/VexoText.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Pane/TreskPaneView.h"

namespace vexo::app {

namespace {

void openPrimarySelection(vexo::viewmodel::TreskPaneState& pane, vexo::viewmodel::TreskStudioViewModel& studio)
{
    // A copy: opening a folder replaces the rows.
    if (const std::optional<FileEntry> entry = pane.primarySelectedEntry()) {
        studio.openEntry(*entry, pane);
    }
}

} // namespace

void runPaneKeyAction(TreskTableKeyAction action, vexo::viewmodel::TreskPaneState& pane,
                      vexo::viewmodel::TreskStudioViewModel& studio, QWidget* inWindow)
{
    const TreskSettings& settings = *studio.settings;
    switch (action) {
    case TreskTableKeyAction::quickLook:
        studio.triggerQuickLookForSelection();
        break;
    case TreskTableKeyAction::cyclePane:
        studio.cycleActivePane();
        focusActivePaneList(inWindow, *studio.activePaneIndex);
        break;
    case TreskTableKeyAction::clearSelection:
        pane.clearSelection();
        break;
    case TreskTableKeyAction::openProperties:
        studio.openPropertiesSheet();
        break;
    case TreskTableKeyAction::toggleInspector:
        studio.showInspector = !*studio.showInspector;
        break;
    case TreskTableKeyAction::editPath:
        pane.setEditablePathText(pane.tabs()[pane.activeTabIndex()].location.displayPath());
        pane.setEditingPath(true);
        break;
    case TreskTableKeyAction::enterAction:
        if (settings.enterKeyBehavior == EnterKeyBehavior::classicMacRename) {
            studio.beginInlineRenameForSelection();
        } else {
            openPrimarySelection(pane, studio);
        }
        break;
    case TreskTableKeyAction::rename:
        studio.beginInlineRenameForSelection();
        break;
    case TreskTableKeyAction::quickEdit:
        studio.openQuickEditorForSelection();
        break;
    case TreskTableKeyAction::copyOrReload:
        if (*studio.layoutMode == PaneLayoutMode::single) {
            studio.activePane().reload();
        } else {
            studio.copySelectedToOtherPane();
        }
        break;
    case TreskTableKeyAction::moveToOtherPane:
        studio.moveSelectedToOtherPane();
        break;
    case TreskTableKeyAction::newFolder:
        studio.createNewFolder(vexoText("New Folder", "Yeni Klasör", settings.language));
        break;
    case TreskTableKeyAction::trash:
        studio.trashSelected();
        break;
    case TreskTableKeyAction::open:
        openPrimarySelection(pane, studio);
        break;
    case TreskTableKeyAction::goUp:
        pane.goUp();
        break;
    case TreskTableKeyAction::deletePermanently:
        studio.deletePermanentlySelected();
        break;
    }
}

bool handlePaneKey(const QKeyEvent& event, vexo::viewmodel::TreskPaneState& pane,
                   vexo::viewmodel::TreskStudioViewModel& studio, QWidget* inWindow)
{
    const std::optional<TreskTableKeyAction> action = treskTableKeyAction(event);
    if (!action) {
        return false;
    }
    // Keys typed here act on this pane, also when the focus came without a selection change.
    if (*studio.activePaneIndex != pane.id()) {
        studio.focusPane(pane.id());
    }
    runPaneKeyAction(*action, pane, studio, inWindow);
    return true;
}

void focusActivePaneList(QWidget* inWindow, int activePaneIndex)
{
    if (!inWindow) {
        return;
    }
    for (QWidget* widget : inWindow->window()->findChildren<QWidget*>()) {
        auto* paneView = dynamic_cast<TreskPaneView*>(widget);
        if (paneView && paneView->paneIndex() == activePaneIndex && paneView->isVisible()) {
            paneView->focusList();
            return;
        }
    }
}

} // namespace vexo::app
