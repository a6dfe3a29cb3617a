// What the application puts into its menu bar: the File list, the "View & Panes" and "Tools" menus, the Edit
// overrides and the Settings handler, every title in the model's language of the moment and every action a
// model operation. The kit's menu controller builds the bar from it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "VexoKitUI/Design/VexoMenuElement.h"

class VexoAppMenuController;

namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

struct TreskMainMenuDescription {
    VexoMenuAction onOpenSettings;
    std::vector<VexoMenuElement> fileMenuItems;
    VexoEditMenuOverrides editOverrides;
    std::vector<VexoCustomMenu> customMenus;
};

namespace TreskMainMenu {

inline constexpr const char* kAppName = "VexoTresk";
inline constexpr const char* kCloseWindowKey = "w";

// `openStudioWindow` brings the window forward (made first when needed) before the items that need it act.
TreskMainMenuDescription describe(vexo::viewmodel::TreskStudioViewModel& model, std::function<void()> openStudioWindow);

// The kit's controller for the description, in the model's language.
std::unique_ptr<VexoAppMenuController> makeController(vexo::viewmodel::TreskStudioViewModel& model,
                                                      const TreskMainMenuDescription& description);

} // namespace TreskMainMenu

} // namespace vexo::app
