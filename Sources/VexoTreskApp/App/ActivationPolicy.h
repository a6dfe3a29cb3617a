// Whether the application shows in the desktop's task list: a regular application does, an accessory one
// (the Dock icon hidden) keeps only its tray icon. On X11 the studio window then carries
// _NET_WM_STATE_SKIP_TASKBAR; elsewhere the choice is kept and nothing changes on screen.
#pragma once

#include <cstdint>

class QWidget;

namespace vexo::app {

enum class ActivationPolicy : std::uint8_t { regular, accessory };

namespace ActivationPolicies {

// Sets or clears the task-list exemption of a top-level window: on its state property, and through the
// window manager once it is shown. False where there is no X11 display or no native window yet.
bool applyToWindow(QWidget& window, ActivationPolicy policy);

} // namespace ActivationPolicies

} // namespace vexo::app
