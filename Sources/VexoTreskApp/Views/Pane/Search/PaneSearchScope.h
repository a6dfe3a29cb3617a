// The three scopes a pane's search can widen to, shared by the search box's buttons and the search bar's
// chips, which flip the same flags of the tab.
#pragma once

namespace vexo::viewmodel {
class TreskPaneState;
}

namespace vexo::app {

enum class PaneSearchScope { subfolders, includeHidden, contents };

// Flips the active tab's flag for the scope. Only the tab's own hidden-files flag flips: the setting that
// shows hidden files may keep the scope lit.
void togglePaneSearchScope(vexo::viewmodel::TreskPaneState& pane, PaneSearchScope scope);

} // namespace vexo::app
