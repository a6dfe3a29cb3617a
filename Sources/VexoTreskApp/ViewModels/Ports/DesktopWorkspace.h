// The workspace port on the desktop's own machinery (GIO defaults and the file manager's D-Bus service).
#pragma once

#include "VexoTreskApp/ViewModels/Ports/TreskModelPorts.h"

namespace vexo::viewmodel {

class DesktopWorkspace : public WorkspacePort {
public:
    OpenOutcome openFile(const std::string& path) override;
    OpenOutcome openFolder(const std::string& path) override;
    bool openURL(const std::string& url) override;
    bool revealItems(const std::vector<std::string>& paths) override;
};

} // namespace vexo::viewmodel
