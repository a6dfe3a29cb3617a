#include "VexoTreskApp/ViewModels/Ports/InertPorts.h"

namespace vexo::viewmodel {

namespace {

class InertWorkspace : public WorkspacePort {
public:
    OpenOutcome openFile(const std::string&) override { return OpenOutcome::noHandler; }
    OpenOutcome openFolder(const std::string&) override { return OpenOutcome::noHandler; }
    bool openURL(const std::string&) override { return false; }
    bool revealItems(const std::vector<std::string>&) override { return false; }
};

class InertPasteboard : public PasteboardPort {
public:
    void writeFileURLs(const std::vector<std::string>&) override {}
    std::vector<std::string> readURLs() override { return {}; }
    void writeText(const std::string&) override {}
};

class InertAlerts : public AlertPort {
public:
    bool ask(const AlertRequest&) override { return false; }
};

class InertSharing : public SharePort {
public:
    bool share(const std::vector<std::string>&) override { return false; }
};

class InertKeyboard : public KeyboardModifiersPort {
public:
    bool isCopyModifierDown() const override { return false; }
};

} // namespace

TreskModelPorts withInertFallbacks(TreskModelPorts ports)
{
    if (!ports.workspace) {
        ports.workspace = std::make_shared<InertWorkspace>();
    }
    if (!ports.pasteboard) {
        ports.pasteboard = std::make_shared<InertPasteboard>();
    }
    if (!ports.alerts) {
        ports.alerts = std::make_shared<InertAlerts>();
    }
    if (!ports.sharing) {
        ports.sharing = std::make_shared<InertSharing>();
    }
    if (!ports.keyboard) {
        ports.keyboard = std::make_shared<InertKeyboard>();
    }
    return ports;
}

} // namespace vexo::viewmodel
