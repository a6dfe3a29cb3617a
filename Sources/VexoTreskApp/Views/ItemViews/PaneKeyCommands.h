// The commander keys of a pane's file list, answered the same way by every presentation (details table, icon
// grid, grouped list, Miller columns): the key map picks the action, this runs it on the pane and the model.
#pragma once

#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableKeyMap.h"

class QKeyEvent;
class QWidget;

namespace vexo::viewmodel {
class TreskPaneState;
class TreskStudioViewModel;
} // namespace vexo::viewmodel

namespace vexo::app {

// Runs `action` on `pane`, which is the active pane. `inWindow`: a widget of the window, whose active pane's
// list takes the keys after Tab moved to the next pane.
void runPaneKeyAction(TreskTableKeyAction action, vexo::viewmodel::TreskPaneState& pane,
                      vexo::viewmodel::TreskStudioViewModel& studio, QWidget* inWindow);

// The key map's action for `event`, run on `pane` after making it the active one; false when the key has no
// binding, so the view's own handling goes on.
bool handlePaneKey(const QKeyEvent& event, vexo::viewmodel::TreskPaneState& pane,
                   vexo::viewmodel::TreskStudioViewModel& studio, QWidget* inWindow);

// Gives the keys to what the active pane shows in the window of `inWindow`.
void focusActivePaneList(QWidget* inWindow, int activePaneIndex);

} // namespace vexo::app
