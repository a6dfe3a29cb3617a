// The spine of the running application: owns the one studio model and the shell's controllers, runs the
// launch sequence once the event loop runs, takes the documents and URLs other launches hand over, brings
// the studio window forward on every request, and saves and releases everything at the end.
#pragma once

#include <QTimer>
#include <qwindowdefs.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKitUI/Design/VexoWindowActivation.h"
#include "VexoTreskApp/App/ActivationPolicy.h"
#include "VexoTreskApp/App/SingleInstanceBurst.h"
#include "VexoTreskApp/App/SingleInstanceRequest.h"
#include "VexoTreskApp/App/TreskMainMenu.h"

class QMainWindow;
class VexoAppMenuController;
class VexoGlobalHotkeyManager;
class VexoSuiteObserverToken;

namespace vexo::viewmodel {
class TreskStudioViewModel;
struct StudioRuntime;
} // namespace vexo::viewmodel

namespace vexo::app {

class MenuBarTreskController;
class TreskModelSignals;
class TreskStudioWindowController;

class VexoTreskAppDelegate : public VexoAppActivationDelegate {
public:
    // Ctrl+Alt+Shift+F: the F key (3) with command, shift and option in the suite's modifier bits.
    static constexpr std::uint32_t kHotkeyKeyCode = 3;
    static constexpr std::uint32_t kHotkeyModifiers = 0xB00;

    // Builds the model (which loads the state file and starts the visible panes) and the hot-key manager;
    // nothing else happens until launching finishes. Needs the QApplication.
    explicit VexoTreskAppDelegate(vexo::viewmodel::StudioRuntime runtime);
    ~VexoTreskAppDelegate() override;
    VexoTreskAppDelegate(const VexoTreskAppDelegate&) = delete;
    VexoTreskAppDelegate& operator=(const VexoTreskAppDelegate&) = delete;

    // The launch sequence, once; then the requests that arrived before it, in their order.
    void applicationDidFinishLaunching() override;
    // Brings the studio window forward whatever is visible; always true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;
    // The documents and URLs handed over, one by one in the order given: a file URL fronts the window and
    // opens its path; any other URL becomes its command, and one that names none is dropped unseen.
    void applicationOpenURLs(const std::vector<std::string>& urls);
    // Closing the last window leaves the application running.
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
    // Hot keys off, the bus listener gone, the state saved and on disk, the model and the tray torn down.
    void applicationWillTerminate();

    // A request of another launch, or this launch's own documents: URLs are one open event, none a reopen.
    // Kept until launching has finished. Requests that come within kBurstQuiet of each other form one
    // burst: an item already taken in it is not opened again, and past SingleInstanceBurst::kMaxItems items
    // the rest are left out, with one log line when the burst ends.
    void handleRequest(const SingleInstanceRequest& request);
    static constexpr int kBurstQuietMilliseconds = 500;

    // Presents the studio window (made on the first call) and applies the activation policy to it.
    void openStudioWindow();

    // The main menu's lists and handlers; their window-first items reach the delegate weakly. The launcher
    // builds the menu bar from it before the event loop runs.
    TreskMainMenuDescription mainMenuDescription();

    vexo::viewmodel::TreskStudioViewModel& viewModel() const { return *viewModel_; }
    VexoAppMenuController* menuController() const { return menuController_; }
    MenuBarTreskController* menuBarController() const { return menuBarController_.get(); }
    TreskStudioWindowController* studioWindowController() const { return studioWindowController_.get(); }
    VexoGlobalHotkeyManager& hotkeyManager() const { return *hotkeyManager_; }
    ActivationPolicy activationPolicy() const { return activationPolicy_; }
    // How often the policy really changed (a request for the one in force changes nothing).
    int activationPolicyChanges() const { return activationPolicyChanges_; }
    bool hasLaunched() const { return launched_; }
    bool isListeningOnSuiteBus() const { return suiteCommandObserver_ != nullptr; }

private:
    void setupMainMenu();
    void registerSuiteCommandBus();
    void registerGlobalHotkey();
    void setActivationPolicy(ActivationPolicy policy);
    void applyActivationPolicyToWindow();
    void actOnBurst();
    void endBurst();

    std::unique_ptr<vexo::viewmodel::TreskStudioViewModel> viewModel_;
    // The one bridge from the model to the window, its sheets and the tray; outlives the controllers.
    std::unique_ptr<TreskModelSignals> modelSignals_;
    VexoAppMenuController* menuController_ = nullptr;
    // The menu built here when no launcher built one (a delegate driven directly).
    std::unique_ptr<VexoAppMenuController> ownMenuController_;
    // The menu bar's titles follow the interface language.
    QMetaObject::Connection menuLanguageConnection_;
    VexoLanguage menuLanguage_{};
    std::unique_ptr<MenuBarTreskController> menuBarController_;
    std::unique_ptr<TreskStudioWindowController> studioWindowController_;
    std::unique_ptr<VexoSuiteObserverToken> suiteCommandObserver_;
    std::unique_ptr<VexoGlobalHotkeyManager> hotkeyManager_;

    // What the closures handed out hold weakly: once it is gone, they do nothing.
    std::shared_ptr<VexoTreskAppDelegate*> weakSelf_;
    ActivationPolicy activationPolicy_ = ActivationPolicy::regular;
    int activationPolicyChanges_ = 0;
    // The native window the policy was last applied to, and with which policy.
    WId policyWindowHandle_ = 0;
    ActivationPolicy windowPolicy_ = ActivationPolicy::regular;
    bool launched_ = false;
    bool terminated_ = false;
    SingleInstanceBurst burst_;
    QTimer burstQuiet_;
};

} // namespace vexo::app
