// Whether the copy modifier is held, read from the window system at the moment of asking.
#pragma once

#include "VexoTreskApp/ViewModels/Ports/TreskModelPorts.h"

namespace vexo::app {

class QtKeyboardModifiersPort : public vexo::viewmodel::KeyboardModifiersPort {
public:
    // Ctrl, as the desktop's file managers copy on a drop with it.
    bool isCopyModifierDown() const override;
};

} // namespace vexo::app
