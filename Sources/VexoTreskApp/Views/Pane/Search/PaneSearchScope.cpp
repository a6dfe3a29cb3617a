/*
 * Maps each scope to the active tab's flag and sets that flag to its negation through the pane's
 * matching update method; the switch has one case per enum value.
 */
#include "VexoTreskApp/Views/Pane/Search/PaneSearchScope.h"

#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

namespace vexo::app {

void togglePaneSearchScope(vexo::viewmodel::TreskPaneState& pane, PaneSearchScope scope)
{
    const auto& tab = pane.activeTab();
    switch (scope) {
    case PaneSearchScope::subfolders:
        pane.updateSearchSubfolders(!tab.searchSubfolders);
        break;
    case PaneSearchScope::includeHidden:
        pane.updateSearchIncludeHidden(!tab.searchIncludeHidden);
        break;
    case PaneSearchScope::contents:
        pane.updateSearchContents(!tab.searchContents);
        break;
    }
}

} // namespace vexo::app
