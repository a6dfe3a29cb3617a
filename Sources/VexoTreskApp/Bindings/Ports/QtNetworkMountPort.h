// Mounts network shares for the model: each on a thread of its own with the volume service's private main
// context, so a dead host never holds the window; the service's questions are asked over the studio window
// while the mount waits, and the outcome comes back on the main thread.
#pragma once

#include <functional>
#include <memory>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoTreskApp/ViewModels/Ports/TreskModelPorts.h"

class QWidget;

namespace vexo::app {

class QtNetworkMountPort : public vexo::viewmodel::NetworkMountPort {
public:
    // The window the questions are modal to (none: no parent), and the language of their texts.
    using WindowProvider = std::function<QWidget*()>;
    using LanguageProvider = std::function<VexoLanguage()>;

    QtNetworkMountPort(WindowProvider window = {}, LanguageProvider language = {});
    // Cancels the mounts still running; their outcomes are dropped.
    ~QtNetworkMountPort() override;

    void setWindowProvider(WindowProvider window);
    void setLanguageProvider(LanguageProvider language);

    void mount(const std::string& url, std::string typedPassword,
               std::function<void(vexo::mounts::MountResult)> completion) override;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace vexo::app
