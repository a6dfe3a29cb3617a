// What the model asks of the desktop and the windowing layer, injected as one bundle so the model itself
// reaches nothing graphical and tests can answer from a script.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VexoKit/Platform/NetworkMount.h"

namespace vexo::viewmodel {

enum class OpenOutcome {
    opened,    // an application was started for it
    noHandler, // nothing on this desktop opens it
    failed,    // a handler exists but could not be started
};

class WorkspacePort {
public:
    virtual ~WorkspacePort() = default;
    // With its default application; the file itself is never executed.
    virtual OpenOutcome openFile(const std::string& path) = 0;
    virtual OpenOutcome openFolder(const std::string& path) = 0;
    // True when an application took the URL.
    virtual bool openURL(const std::string& url) = 0;
    // Shows the items selected in the file manager; true when something showed them.
    virtual bool revealItems(const std::vector<std::string>& paths) = 0;
};

class PasteboardPort {
public:
    virtual ~PasteboardPort() = default;
    virtual void writeFileURLs(const std::vector<std::string>& paths) = 0;
    // What the clipboard holds as URLs, as texts ("file:///…").
    virtual std::vector<std::string> readURLs() = 0;
    virtual void writeText(const std::string& text) = 0;
};

enum class AlertStyle { warning, critical };

struct AlertRequest {
    AlertStyle style = AlertStyle::warning;
    std::string message;
    std::string informativeText;
    std::string firstButton;
    std::string secondButton;
};

class AlertPort {
public:
    virtual ~AlertPort() = default;
    // Modal; true when the first button was chosen.
    virtual bool ask(const AlertRequest& request) = 0;
};

class SharePort {
public:
    virtual ~SharePort() = default;
    // Offers the items to the desktop's sharing; false when there is no window to anchor it.
    virtual bool share(const std::vector<std::string>& paths) = 0;
};

class KeyboardModifiersPort {
public:
    virtual ~KeyboardModifiersPort() = default;
    // Whether the copy modifier (Ctrl) is held now.
    virtual bool isCopyModifierDown() const = 0;
};

class NetworkMountPort {
public:
    virtual ~NetworkMountPort() = default;
    // Mounts `url` (a volume-service URI without a password) off the main thread, asking for credentials
    // as the service needs them; `typedPassword` answers the first question only. `completion` runs on the
    // main thread once the service answered.
    virtual void mount(const std::string& url, std::string typedPassword,
                       std::function<void(vexo::mounts::MountResult)> completion) = 0;
};

struct TreskModelPorts {
    std::shared_ptr<WorkspacePort> workspace;
    std::shared_ptr<PasteboardPort> pasteboard;
    std::shared_ptr<AlertPort> alerts;
    std::shared_ptr<SharePort> sharing;
    std::shared_ptr<KeyboardModifiersPort> keyboard;
    std::shared_ptr<NetworkMountPort> networkMount;
};

} // namespace vexo::viewmodel
