// Ports that answer without doing anything, for a model built without some of the desktop's services (a
// headless run, a test): every call site can then use its ports as they are.
#pragma once

#include "VexoTreskApp/ViewModels/Ports/TreskModelPorts.h"

namespace vexo::viewmodel {

// The ports given, each missing one replaced by an inert one: nothing opens, the clipboard stays empty,
// sharing is unavailable, the copy modifier is up, nothing mounts, and every question is answered with its safe button
// (the second: nothing is deleted or moved that the user was to confirm).
TreskModelPorts withInertFallbacks(TreskModelPorts ports);

} // namespace vexo::viewmodel
