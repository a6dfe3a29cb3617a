// The VexoTresk program: one instance per user. A launch while one runs hands its documents to it and ends;
// otherwise this process becomes the instance, with the studio model, the tray and the studio window.
#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include "VexoKit/System/VexoAppLogger.h"
#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoKitUI/Design/Emblems/VexoEmblemRenderer.h"
#include "VexoKitUI/Design/VexoAppKitMainMenu.h"
#include "VexoTreskApp/App/LaunchArguments.h"
#include "VexoTreskApp/App/SingleInstanceBurst.h"
#include "VexoTreskApp/App/SingleInstanceFolder.h"
#include "VexoTreskApp/App/SingleInstanceForwarder.h"
#include "VexoTreskApp/App/SingleInstanceServer.h"
#include "VexoTreskApp/App/TerminationSignals.h"
#include "VexoTreskApp/App/VexoTreskAppDelegate.h"
#include "VexoTreskApp/Bindings/Ports/QtAlertPort.h"
#include "VexoTreskApp/Bindings/Ports/QtNetworkMountPort.h"
#include "VexoTreskApp/Bindings/Ports/QtKeyboardModifiersPort.h"
#include "VexoTreskApp/Bindings/Ports/QtPasteboardPort.h"
#include "VexoTreskApp/Bindings/Ports/QtSharePort.h"
#include "VexoTreskApp/Controllers/TreskStudioWindowController.h"
#include "VexoTreskApp/Helpers/TreskApplicationStyle.h"
#include "VexoTreskApp/ViewModels/Ports/DesktopWorkspace.h"
#include "VexoTreskApp/ViewModels/Runtime/QtMainExecutor.h"
#include "VexoTreskApp/ViewModels/Runtime/ThreadedLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskCore/Engine/BatchRenameEngine.h"

namespace {

using vexo::app::SingleInstanceBurst;
using vexo::app::SingleInstanceFolder;
using vexo::app::SingleInstanceLock;
using vexo::app::SingleInstanceRequest;

// How long a launch that starts the instance in the background waits for it to listen.
constexpr int kBackgroundStartMilliseconds = 30000;

void complain(const std::string& message) { std::fprintf(stderr, "VexoTresk: %s\n", message.c_str()); }

std::string workingFolder()
{
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return "/";
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string activationToken()
{
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        if (const char* value = std::getenv(name); value && value[0] != '\0') {
            return value;
        }
    }
    return {};
}

int forward(const SingleInstanceFolder& folder, const SingleInstanceRequest& request)
{
    vexo::app::SingleInstanceForwarder::Patience patience;
    patience.isStarting = [path = folder.startingLockPath()] { return SingleInstanceLock::isHeld(path); };
    const auto outcome = vexo::app::SingleInstanceForwarder::forward(folder.socketPath(), request, patience);
    if (!outcome.acknowledged) {
        complain(outcome.failure);
        return 1;
    }
    return 0;
}

// How long a quit waits for the log's writer, and then for the rest of the tear-down.
constexpr std::chrono::milliseconds kQuitLogFlushWait{500};
constexpr std::chrono::milliseconds kQuitTearDownLimit{1000};

void logChannelProblem(const std::string& message)
{
    VexoAppLogger::shared("VexoTresk").log(VexoLogLevel::warn, "lifecycle", message);
}

// Many connections at once (hand-off requests, mounts, watches) must not run into the small default.
void raiseDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// This process is the instance: runs until it is asked to quit. Without a folder it runs without the
// channel (`channelProblem` says why, for the log) and opens `ownRequest` itself. `readyDescriptor` (when
// not -1) is told once the channel listens.
int runInstance(std::optional<SingleInstanceLock> lock, const std::optional<SingleInstanceFolder>& folder,
                int argc, char** argv, int readyDescriptor, const std::string& channelProblem = {},
                const SingleInstanceRequest& ownRequest = {})
{
    // Held until the event loop runs, so that a launch meanwhile waits for the answer however long loading
    // the state takes.
    std::optional<SingleInstanceLock> starting
        = folder ? SingleInstanceLock::tryAcquire(folder->startingLockPath()) : std::nullopt;
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    vexo::app::TreskApplicationStyle::install();
    QGuiApplication::setDesktopFileName(QString::fromLatin1(SingleInstanceFolder::kName));
    QApplication::setWindowIcon(
        QIcon(QPixmap::fromImage(VexoEmblemRenderer::makeBitmap(VexoAppIdentity::vexoTresk, 128))));

    using namespace vexo::viewmodel;
    auto executor = std::make_shared<QtMainExecutor>();
    VexoMainExecutor::install(executor);
    if (!channelProblem.empty()) {
        logChannelProblem("single-instance channel unavailable, running without it: " + channelProblem);
    }

    // The channel listens before the model loads the state: requests that come meanwhile wait in the burst
    // and are acted on once launching has finished.
    std::shared_ptr<vexo::app::VexoTreskAppDelegate> delegate;
    vexo::app::SingleInstanceBurst early;
    if (!ownRequest.urls.empty()) {
        early.add(ownRequest);
    }
    vexo::app::SingleInstanceServer server([&delegate, &early](const SingleInstanceRequest& request) {
        if (delegate) {
            delegate->handleRequest(request);
        } else {
            early.add(request);
        }
    });
    if (std::string error; folder && !server.listen(folder->socketPath(), error)) {
        logChannelProblem("single-instance channel unavailable: " + error);
    }
    if (readyDescriptor >= 0) {
        const char ready = 1;
        [[maybe_unused]] const ssize_t written = write(readyDescriptor, &ready, 1);
        close(readyDescriptor);
    }

    // A batch rename cut short by a crash is finished before any pane lists a folder.
    BatchRenameEngine::finishInterruptedRenamesAtStart();

    StudioRuntime runtime;
    runtime.executor = executor;
    runtime.lanes = std::make_shared<ThreadedLanes>();
    runtime.ports.workspace = std::make_shared<DesktopWorkspace>();
    runtime.ports.pasteboard = std::make_shared<vexo::app::QtPasteboardPort>();
    auto alerts = std::make_shared<vexo::app::QtAlertPort>();
    auto sharing = std::make_shared<vexo::app::QtSharePort>();
    runtime.ports.alerts = alerts;
    runtime.ports.sharing = sharing;
    runtime.ports.keyboard = std::make_shared<vexo::app::QtKeyboardModifiersPort>();
    auto networkMount = std::make_shared<vexo::app::QtNetworkMountPort>();
    runtime.ports.networkMount = networkMount;
    delegate = std::make_shared<vexo::app::VexoTreskAppDelegate>(std::move(runtime));
    if (const SingleInstanceBurst::Ready ready = early.takeReady(); !ready.empty()) {
        if (ready.reopen) {
            delegate->handleRequest(SingleInstanceRequest{{}, ready.activationToken});
        }
        if (!ready.urls.empty()) {
            delegate->handleRequest(SingleInstanceRequest{ready.urls, ready.activationToken});
        }
    }
    std::weak_ptr<vexo::app::VexoTreskAppDelegate> weakDelegate = delegate;
    // A question is asked over the studio window, which comes up first; sharing anchors only to a shown one.
    alerts->setWindowProvider([weakDelegate]() -> QWidget* {
        auto strong = weakDelegate.lock();
        if (!strong) {
            return nullptr;
        }
        strong->openStudioWindow();
        auto* controller = strong->studioWindowController();
        return controller ? controller->window() : nullptr;
    });
    sharing->setWindowProvider([weakDelegate]() -> QWidget* {
        auto strong = weakDelegate.lock();
        auto* controller = strong ? strong->studioWindowController() : nullptr;
        return controller ? controller->window() : nullptr;
    });
    // Credentials are asked over the studio window, in the interface's language.
    networkMount->setWindowProvider([weakDelegate]() -> QWidget* {
        auto strong = weakDelegate.lock();
        auto* controller = strong ? strong->studioWindowController() : nullptr;
        return controller ? controller->window() : nullptr;
    });
    networkMount->setLanguageProvider([weakDelegate] {
        auto strong = weakDelegate.lock();
        return strong ? strong->viewModel().settings.get().language : VexoLanguages::current();
    });
    sharing->setLanguageProvider([weakDelegate] {
        auto strong = weakDelegate.lock();
        return strong ? strong->viewModel().settings.get().language : VexoLanguages::current();
    });

    QTimer::singleShot(0, &application, [&starting] { starting.reset(); });

    vexo::app::TerminationSignals quitSignals([](int) { QCoreApplication::quit(); });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &application, [weakDelegate] {
        if (auto strong = weakDelegate.lock()) {
            strong->applicationWillTerminate();
        }
        // Every line logged so far reaches the file, unless the log's own disk hangs.
        VexoAppLogger::shared("VexoTresk").flush(kQuitLogFlushWait);
    });

    vexo::app::TreskMainMenuDescription menu = delegate->mainMenuDescription();
    const int status = VexoAppKitLauncher::run(
        vexo::app::TreskMainMenu::kAppName, delegate,
        [weakDelegate] {
            auto strong = weakDelegate.lock();
            return strong ? strong->viewModel().settings.get().language : VexoLanguages::current();
        },
        nullptr, std::move(menu.onOpenSettings), std::move(menu.fileMenuItems), std::move(menu.editOverrides),
        std::move(menu.customMenus), vexo::app::TreskMainMenu::kCloseWindowKey, VexoModifierFlag::command);
    delegate->applicationWillTerminate();
    VexoAppLogger::shared("VexoTresk").flush(kQuitLogFlushWait);
    // The state is saved and the log flushed: a new launch may become the instance at once, and what is left
    // of the tear-down (lanes stuck in a hung mount, thread pools) gets a bounded time before the process
    // ends anyway.
    if (lock) {
        lock->release();
    }
    std::thread([status] {
        std::this_thread::sleep_for(kQuitTearDownLimit);
        std::_Exit(status);
    }).detach();
    return status;
}

// Started to open something while no instance runs: the instance starts as a background process of its
// own and this launch hands it the documents like any later one, so whoever waits for this launch (xdg-open
// waits for the program it starts) is answered once they are taken.
int startInstanceAndForward(const SingleInstanceFolder& folder, const SingleInstanceRequest& request, int argc,
                            char** argv)
{
    int ready[2] = {-1, -1};
    if (pipe2(ready, O_CLOEXEC) != 0) {
        complain(std::string("cannot start: ") + std::strerror(errno));
        return 1;
    }
    const pid_t child = fork();
    if (child < 0) {
        complain(std::string("cannot start: ") + std::strerror(errno));
        return 1;
    }
    if (child == 0) {
        close(ready[0]);
        setsid();
        if (const int null = open("/dev/null", O_RDWR | O_CLOEXEC); null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            if (null > STDERR_FILENO) {
                close(null);
            }
        }
        std::optional<SingleInstanceLock> lock = SingleInstanceLock::tryAcquire(folder);
        if (!lock) {
            // Another launch became the instance meanwhile: the documents go to it.
            const char readyByte = 1;
            [[maybe_unused]] const ssize_t written = write(ready[1], &readyByte, 1);
            _exit(0);
        }
        std::exit(runInstance(std::move(lock), folder, argc, argv, ready[1]));
    }
    close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    char readyByte = 0;
    const bool started = poll(&wait, 1, kBackgroundStartMilliseconds) == 1 && read(ready[0], &readyByte, 1) == 1;
    close(ready[0]);
    if (!started) {
        complain("the application did not start");
        return 1;
    }
    return forward(folder, request);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    SingleInstanceRequest request;
    request.urls = vexo::app::LaunchArguments::documentURLs(arguments, workingFolder());
    request.activationToken = activationToken();
    if (request.urls.size() > SingleInstanceRequest::kMaxURLs) {
        complain("too many items to open at once (at most " + std::to_string(SingleInstanceRequest::kMaxURLs) + ")");
        return 1;
    }

    raiseDescriptorLimit();
    std::string refusal;
    const std::optional<SingleInstanceFolder> folder
        = SingleInstanceFolder::prepare(SingleInstanceFolder::defaultPath(), refusal);
    // Without the channel there is no other instance to reach: this one opens its window on its own.
    if (!folder) {
        complain("refusing the private folder: " + refusal);
        return runInstance(std::nullopt, std::nullopt, argc, argv, -1, "refusing the private folder: " + refusal,
                           request);
    }
    std::optional<SingleInstanceLock> lock = SingleInstanceLock::tryAcquire(*folder);
    if (!lock) {
        if (errno != EWOULDBLOCK) {
            const std::string problem = "cannot lock " + folder->lockPath() + ": " + std::strerror(errno);
            complain(problem);
            return runInstance(std::nullopt, std::nullopt, argc, argv, -1, problem, request);
        }
        return forward(*folder, request);
    }
    if (!request.urls.empty()) {
        lock.reset();
        return startInstanceAndForward(*folder, request, argc, argv);
    }
    return runInstance(std::move(lock), folder, argc, argv, -1);
}
