// The commander keys of a pane's file list, answered the same way by every presentation (details table, icon
// grid, grouped list, Miller columns): the command map picks the command, this runs it on the pane and the
// model. Selection moves are each view's own.
#pragma once

#include "VexoTreskApp/Views/ItemViews/PaneCommandMap.h"

class QKeyEvent;
class QWidget;

namespace vexo::viewmodel {
class TreskPaneState;
class TreskStudioViewModel;
} // namespace vexo::viewmodel

namespace vexo::app {

// Runs `command` on `pane`, which is the active pane; a selection move does nothing here. `inWindow`: a
// widget of the window, whose active pane's list takes the keys after Tab moved to the next pane.
void runPaneCommand(const PaneCommand& command, vexo::viewmodel::TreskPaneState& pane,
                    vexo::viewmodel::TreskStudioViewModel& studio, QWidget* inWindow);

// The command map's command for `event`, run on `pane` after making it the active one; false when the key
// has no binding or moves the selection, so the view's own handling goes on.
bool handlePaneKey(const QKeyEvent& event, vexo::viewmodel::TreskPaneState& pane,
                   vexo::viewmodel::TreskStudioViewModel& studio, QWidget* inWindow);

// Gives the keys to what the active pane shows in the window of `inWindow`.
void focusActivePaneList(QWidget* inWindow, int activePaneIndex);

} // namespace vexo::app
