/*
 * Supplies do-nothing versions of each model port, and a function that fills every empty slot of a
 * port bundle with one of them. Each inert port answers with a refusal or an empty value: no
 * handler, false, or an empty URL list. The bundle is taken and returned by value, so the caller's
 * own bundle is left unchanged.
 */
#include "VexoTreskApp/ViewModels/Ports/InertPorts.h"

namespace vexo::viewmodel {

namespace {

class InertWorkspace : public WorkspacePort {
public:
    // It reports noHandler rather than failed, so callers see the item as having nothing to open
    // it.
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

// Nothing mounts; the completion never runs, as for a service that never answers.
class InertNetworkMount : public NetworkMountPort {
public:
    // The typed password arrives by value so it can be wiped here, even though nothing uses it.
    // The completion is dropped without being called.
    void mount(const std::string&, std::string typedPassword,
               std::function<void(vexo::mounts::MountResult)>) override
    {
        vexo::mounts::wipe(typedPassword);
    }
};

} // namespace

// Only null slots are filled; any port the caller supplied is kept as it is.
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
    if (!ports.networkMount) {
        ports.networkMount = std::make_shared<InertNetworkMount>();
    }
    return ports;
}

} // namespace vexo::viewmodel
