/*
 * Runs the application's life cycle around the studio view model: at launch it creates the model's
 * signal bridge, the menu, the studio window and tray controllers, the suite command listener and
 * the global hotkey, and it opens the window unless the application starts in the tray alone.
 * Callbacks it hands out hold a weak pointer to a shared pointer that names the delegate; the
 * destructor drops that pointer first, so a late callback does nothing. Requests from other
 * launches are collected in a burst and acted on only after launch, and a quiet timer ends the
 * burst. The activation policy is applied to the native window only when the window or the policy
 * has changed.
 */
#include "VexoTreskApp/App/VexoTreskAppDelegate.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QUrl>

#include "VexoKit/Platform/Bundle.h"
#include "VexoKit/System/VexoAppLogger.h"
#include "VexoKit/System/VexoSuiteCommandBus.h"
#include "VexoKitUI/Design/VexoAppKitMainMenu.h"
#include "VexoKitUI/System/VexoGlobalHotkeyManager.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/App/LaunchArguments.h"
#include "VexoTreskApp/Controllers/MenuBarTreskController.h"
#include "VexoTreskApp/Controllers/TreskStudioWindowController.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskCore/Models/TreskURLCommand.h"

namespace vexo::app {

VexoTreskAppDelegate::VexoTreskAppDelegate(vexo::viewmodel::StudioRuntime runtime)
    : viewModel_(std::make_unique<vexo::viewmodel::TreskStudioViewModel>(std::move(runtime)))
    , hotkeyManager_(std::make_unique<VexoGlobalHotkeyManager>())
    , weakSelf_(std::make_shared<VexoTreskAppDelegate*>(this))
{
    // Single-shot and restarted by each actOnBurst, so endBurst runs once kBurstQuietMilliseconds
    // pass without a new request.
    burstQuiet_.setSingleShot(true);
    burstQuiet_.setInterval(kBurstQuietMilliseconds);
    std::weak_ptr<VexoTreskAppDelegate*> weak = weakSelf_;
    QObject::connect(&burstQuiet_, &QTimer::timeout, [weak] {
        if (auto self = weak.lock()) {
            (*self)->endBurst();
        }
    });
}

VexoTreskAppDelegate::~VexoTreskAppDelegate()
{
    // Reset first, so a timer, hotkey or controller signal arriving during teardown finds no
    // delegate.
    weakSelf_.reset();
    if (viewModel_) {
        // The model's callbacks are cleared so that nothing reaches the delegate while the members
        // below are released.
        viewModel_->onHideDockIconChanged = nullptr;
        viewModel_->onOpenStudioRequested = nullptr;
        viewModel_->onQuickLookRequested = nullptr;
    }
    // The controllers refer to the model: they go first.
    menuBarController_.reset();
    studioWindowController_.reset();
    suiteCommandObserver_.reset();
    hotkeyManager_.reset();
    // The menu bar belongs to the window, gone by now; the controller forgets it with it.
    QObject::disconnect(menuLanguageConnection_);
    ownMenuController_.reset();
}

void VexoTreskAppDelegate::applicationDidFinishLaunching()
{
    // A second call does nothing, so the controllers and listeners are made once.
    if (launched_) {
        return;
    }
    const vexo::Bundle& bundle = vexo::Bundle::main();
    VexoAppLogger::shared("VexoTresk").info(launchLine(bundle), "lifecycle");

    // The one bridge from the model: the menu, the window and the tray all follow the model through it.
    modelSignals_ = std::make_unique<TreskModelSignals>(*viewModel_);
    setupMainMenu();
    setActivationPolicy(viewModel_->settings.get().hideDockIcon ? ActivationPolicy::accessory
                                                                : ActivationPolicy::regular);
    // Notification rights are asked of an application bundle only; a Linux program has none to ask for.

    studioWindowController_ = std::make_unique<TreskStudioWindowController>(*modelSignals_);
    std::weak_ptr<VexoTreskAppDelegate*> weak = weakSelf_;
    menuBarController_ = std::make_unique<MenuBarTreskController>(*modelSignals_);
    QObject::connect(menuBarController_.get(), &MenuBarTreskController::openStudioRequested,
                     menuBarController_.get(), [weak] {
                         if (auto self = weak.lock()) {
                             (*self)->openStudioWindow();
                         }
                     });

    viewModel_->onHideDockIconChanged = [weak](bool hide) {
        if (auto self = weak.lock()) {
            (*self)->setActivationPolicy(hide ? ActivationPolicy::accessory : ActivationPolicy::regular);
        }
    };
    viewModel_->onOpenStudioRequested = [weak] {
        if (auto self = weak.lock()) {
            (*self)->openStudioWindow();
        }
    };
    // Quick Look runs only while the window controller exists; each path's bytes are decoded in
    // the local file name encoding before being turned into a file URL.
    viewModel_->onQuickLookRequested = [weak](const std::vector<std::string>& paths) {
        auto self = weak.lock();
        if (!self || !(*self)->studioWindowController_) {
            return;
        }
        QList<QUrl> urls;
        for (const std::string& path : paths) {
            urls.append(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
        }
        (*self)->studioWindowController_->showQuickLook(urls);
    };

    registerSuiteCommandBus();
    registerGlobalHotkey();

    // Without a tray nothing could ever bring the window up: it opens whatever the setting says.
    if (!viewModel_->settings.get().startInMenuBarOnly || !menuBarController_->hasStatusItem()) {
        openStudioWindow();
    }

    // Requests that arrived before launch were only collected; setting the flag first lets
    // actOnBurst act on them now, and later ones at once.
    launched_ = true;
    actOnBurst();
}

TreskMainMenuDescription VexoTreskAppDelegate::mainMenuDescription()
{
    std::weak_ptr<VexoTreskAppDelegate*> weak = weakSelf_;
    return TreskMainMenu::describe(*viewModel_, [weak] {
        if (auto self = weak.lock()) {
            (*self)->openStudioWindow();
        }
    });
}

void VexoTreskAppDelegate::setupMainMenu()
{
    // The launcher built the menu before the loop ran and puts it into the studio window when it shows.
    menuController_ = VexoAppKitLauncher::strongMenuController();
    if (!menuController_) {
        ownMenuController_ = TreskMainMenu::makeController(*viewModel_, mainMenuDescription());
        menuController_ = ownMenuController_.get();
    }
    // The language is remembered so the titles are refreshed only when the language changes, not
    // on every change to the settings.
    menuLanguage_ = viewModel_->settings->language;
    menuLanguageConnection_ = QObject::connect(
        modelSignals_.get(), &TreskModelSignals::studioChanged, modelSignals_.get(),
        [this](vexo::viewmodel::StudioProperty property) {
            if (property != vexo::viewmodel::StudioProperty::settings || !menuController_
                || viewModel_->settings->language == menuLanguage_) {
                return;
            }
            menuLanguage_ = viewModel_->settings->language;
            menuController_->refreshMenuTitles();
        });
}

void VexoTreskAppDelegate::registerSuiteCommandBus()
{
    std::weak_ptr<VexoTreskAppDelegate*> weak = weakSelf_;
    suiteCommandObserver_
        = VexoSuiteCommandBus::shared().startListening(VexoSuiteApp::vexoTresk, [weak](const VexoSuiteCommandEnvelope& envelope) {
              if (auto self = weak.lock()) {
                  (*self)->viewModel_->handleSuiteCommand(envelope);
              }
          });
}

void VexoTreskAppDelegate::registerGlobalHotkey()
{
    std::weak_ptr<VexoTreskAppDelegate*> weak = weakSelf_;
    // Without an X11 display or with the combination taken the application runs without it.
    (void)hotkeyManager_->registerHotkey(VexoHotkeyDescriptor{kHotkeyKeyCode, kHotkeyModifiers}, [weak] {
        if (auto self = weak.lock()) {
            (*self)->openStudioWindow();
        }
    });
}

void VexoTreskAppDelegate::openStudioWindow()
{
    if (!studioWindowController_) {
        return;
    }
    studioWindowController_->presentWindow();
    // The own menu is attached only to a window that has no menu bar and only while the menu has
    // no parent, so it is set once, on the first window shown.
    if (QMainWindow* window = studioWindowController_->window();
        ownMenuController_ && window && !window->menuWidget() && ownMenuController_->mainMenu()
        && !ownMenuController_->mainMenu()->parent()) {
        window->setMenuBar(ownMenuController_->mainMenu());
    }
    // The window may have just been created, so the policy is applied to it again.
    applyActivationPolicyToWindow();
}

bool VexoTreskAppDelegate::applicationShouldHandleReopen(bool /*hasVisibleWindows*/)
{
    openStudioWindow();
    return true;
}

void VexoTreskAppDelegate::applicationOpenURLs(const std::vector<std::string>& urls)
{
    for (const std::string& url : urls) {
        if (LaunchArguments::hasScheme(url) && url.size() >= 5
            && QByteArray::fromStdString(url.substr(0, 5)).toLower() == "file:") {
            // A file URL of another host names nothing here.
            const std::optional<std::string> path = LaunchArguments::localPath(url);
            if (!path) {
                continue;
            }
            // The window comes forward before the open command, so the location is shown in a
            // visible window.
            openStudioWindow();
            viewModel_->handleURLCommand(TreskURLCommand::open(*path));
            continue;
        }
        // Any other URL is tried as a command; one that does not parse is dropped without a
        // message.
        if (const std::optional<TreskURLCommand> command = TreskURLCommand::parse(url)) {
            viewModel_->handleURLCommand(*command);
        }
    }
}

void VexoTreskAppDelegate::handleRequest(const SingleInstanceRequest& request)
{
    // Before launch the request is only collected; applicationDidFinishLaunching acts on it.
    burst_.add(request);
    if (launched_) {
        actOnBurst();
    }
}

void VexoTreskAppDelegate::actOnBurst()
{
    // Each request restarts the quiet timer, so a run of launches stays one burst.
    burstQuiet_.start();
    const SingleInstanceBurst::Ready ready = burst_.takeReady();
    // The token is used only on Wayland; on other platforms it is ignored.
    if (!ready.activationToken.empty() && QGuiApplication::platformName() == QLatin1String("wayland")) {
        // Read by the platform when the window next asks to be activated.
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(ready.activationToken));
    }
    if (ready.reopen) {
        applicationShouldHandleReopen(studioWindowController_ && studioWindowController_->window()
                                      && studioWindowController_->window()->isVisible());
    }
    if (!ready.urls.empty()) {
        applicationOpenURLs(ready.urls);
    }
}

void VexoTreskAppDelegate::endBurst()
{
    // finish reports how many items the burst dropped over its limit, which is logged once, when
    // the burst ends.
    if (const std::size_t leftOut = burst_.finish(); leftOut > 0) {
        VexoAppLogger::shared("VexoTresk").log(
            VexoLogLevel::warn, "lifecycle",
            "left out " + std::to_string(leftOut) + " item(s) other launches asked to open at once: at most "
                + std::to_string(SingleInstanceBurst::kMaxItems) + " are opened per burst");
    }
}

void VexoTreskAppDelegate::setActivationPolicy(ActivationPolicy policy)
{
    // Setting the same policy again returns early, so activationPolicyChanges_ counts only real
    // changes.
    if (policy == activationPolicy_) {
        return;
    }
    activationPolicy_ = policy;
    ++activationPolicyChanges_;
    applyActivationPolicyToWindow();
}

void VexoTreskAppDelegate::applyActivationPolicyToWindow()
{
    QMainWindow* window = studioWindowController_ ? studioWindowController_->window() : nullptr;
    // Without a native window there is nothing to change yet; openStudioWindow applies the policy
    // again after the window is presented.
    if (!window || !window->testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    // The native window can be made anew (a change of its flags, a close): a new one starts as a regular
    // window, so only a change from that needs telling.
    const WId handle = window->winId();
    // A new handle means a new native window: with the regular policy it is only recorded, since a
    // new window already behaves as regular.
    const bool fresh = handle != policyWindowHandle_;
    if (fresh && activationPolicy_ == ActivationPolicy::regular) {
        policyWindowHandle_ = handle;
        windowPolicy_ = ActivationPolicy::regular;
        return;
    }
    if (!fresh && windowPolicy_ == activationPolicy_) {
        return;
    }
    // The handle and policy are recorded only when applying succeeds, so a failed attempt is tried
    // again on the next call.
    if (ActivationPolicies::applyToWindow(*window, activationPolicy_)) {
        policyWindowHandle_ = handle;
        windowPolicy_ = activationPolicy_;
    }
}

void VexoTreskAppDelegate::applicationWillTerminate()
{
    // The termination steps run once, even if this is called again.
    if (terminated_) {
        return;
    }
    terminated_ = true;
    hotkeyManager_->unregisterAll();
    if (suiteCommandObserver_) {
        suiteCommandObserver_->remove();
        suiteCommandObserver_.reset();
    }
    // State is saved before the model tears down, and pending writes are waited for afterwards, so
    // they finish before the process ends.
    viewModel_->persistState();
    viewModel_->tearDown();
    viewModel_->waitForPendingWrites();
    if (menuBarController_) {
        menuBarController_->tearDown();
    }
}

} // namespace vexo::app
