/*
 * Creates the studio window on first request, places it from a kept frame or a centred default,
 * and keeps its frame in the defaults. ensureWindow builds the window once and calls placeWindow,
 * which uses the TreskStudioWindowFrame helpers. An event filter on the window restarts a
 * single-shot timer on each visible move or resize, so saveFrame runs once the window has settled.
 * Hiding the window, and destroying the controller while a save is pending, save at once. Both
 * constructors end in setUpFrameSaving, so the timer is wired before any window exists.
 */
#include "VexoTreskApp/Controllers/TreskStudioWindowController.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "VexoKit/Platform/DefaultsStore.h"
#include "VexoKitUI/Design/VexoUnifiedTitlebar.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Controllers/TreskStudioWindowFrame.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Window/MainTreskStudioView.h"

namespace vexo::app {

namespace {

// Wayland lets no client place its windows: only the size can come back.
bool placesWindowsItself()
{
    // Any platform name that begins with "wayland" counts, not only the exact name.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

TreskStudioWindowController::TreskStudioWindowController(vexo::viewmodel::TreskStudioViewModel& viewModel,
                                                         QObject* parent)
    : QObject(parent)
    , viewModel_(viewModel)
    , modelSignals_(new TreskModelSignals(viewModel, this))
{
    setUpFrameSaving();
}

TreskStudioWindowController::TreskStudioWindowController(TreskModelSignals& modelSignals, QObject* parent)
    : QObject(parent)
    , viewModel_(modelSignals.model())
    , modelSignals_(&modelSignals)
{
    setUpFrameSaving();
}

void TreskStudioWindowController::setUpFrameSaving()
{
    // Single-shot with restart on each start(): moves at 0, 100 and 200 ms give one save at 600
    // ms.
    frameSaveTimer_.setSingleShot(true);
    frameSaveTimer_.setInterval(kFrameSaveDelayMilliseconds);
    connect(&frameSaveTimer_, &QTimer::timeout, this, &TreskStudioWindowController::saveFrame);
}

// The filter is removed before the window is deleted, so events sent while the window is torn down
// never reach a controller that is itself being destroyed.
TreskStudioWindowController::~TreskStudioWindowController()
{
    // A move or resize just before the end of the process is kept too.
    if (frameSaveTimer_.isActive()) {
        saveFrame();
    }
    if (window_) {
        window_->removeEventFilter(this);
    }
    // Both are QPointers: a window already deleted elsewhere reads as null, and deleting null does
    // nothing.
    delete quickLook_;
    delete window_;
}

void TreskStudioWindowController::presentWindow()
{
    QMainWindow* window = ensureWindow();
    if (window->isMinimized()) {
        // Only the minimised bit is cleared, so a maximised or full-screen window comes back in
        // that state.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

QMainWindow* TreskStudioWindowController::ensureWindow()
{
    // If the window was deleted elsewhere, the QPointer is null and a fresh window is built.
    if (window_) {
        return window_;
    }
    auto* window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("VexoTresk — by Vexora"));
    // No fixed minimum: the content's own (what its compact form needs) holds, so the window fits a small
    // or scaled screen.
    view_ = new MainTreskStudioView(*modelSignals_, window);
    window->setCentralWidget(view_);
    vexoUnifiedTitlebarWindow(window, VexoUnifiedTitlebarMode::unifiedHeader,
                              VexoUnifiedTitlebarMetrics::fullscreenLeadingMargin,
                              VexoUnifiedTitlebarMetrics::trafficLightGap);
    // Placement comes after the central widget is set, because placeWindow reads the content's
    // minimum size hint.
    placeWindow(*window);
    window->installEventFilter(this);
    window_ = window;
    return window;
}

void TreskStudioWindowController::placeWindow(QMainWindow& window) const
{
    using namespace TreskStudioWindowFrame;
    const QSize minimum = window.minimumSizeHint();
    const QScreen* primary = QGuiApplication::primaryScreen();
    // With no primary screen the area is empty, and the frame helpers then neither clamp nor
    // centre.
    const QRect fallback = primary != nullptr ? primary->availableGeometry() : QRect();
    QRect frame;
    if (const std::optional<SavedFrame> saved = load(vexo::DefaultsStore::standard())) {
        std::vector<ScreenArea> screens;
        for (const QScreen* screen : QGuiApplication::screens()) {
            screens.push_back({screen->name(), screen->availableGeometry()});
        }
        frame = restoredFrame(*saved, minimum, screens, fallback, placesWindowsItself());
    } else {
        frame = initialFrame(QSize(kInitialWidth, kInitialHeight), minimum, fallback);
    }
    window.resize(frame.size());
    // On Wayland only the size is applied; the compositor chooses the position.
    if (!placesWindowsItself()) {
        window.move(frame.topLeft());
    }
}

void TreskStudioWindowController::saveFrame()
{
    // Stopping the timer keeps a pending delayed save from repeating an immediate one.
    frameSaveTimer_.stop();
    if (!window_) {
        return;
    }
    const bool maximised = window_->isMaximized() || window_->isFullScreen();
    // For a maximised or full-screen window the normal geometry is kept, so the next launch
    // restores the frame it had before it was enlarged.
    const QRect frame = maximised ? window_->normalGeometry() : window_->geometry();
    // An empty frame is not written, so the previously kept frame stays.
    if (frame.isEmpty()) {
        return;
    }
    const QScreen* screen = window_->screen();
    TreskStudioWindowFrame::save(vexo::DefaultsStore::standard(),
                                 {frame, screen != nullptr ? screen->name() : QString()});
}

bool TreskStudioWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            // Moves and resizes while hidden, such as the ones placeWindow makes, start no save.
            if (window_->isVisible()) {
                frameSaveTimer_.start();
            }
            break;
        case QEvent::Hide:
            saveFrame();
            break;
        default:
            break;
        }
    }
    // Events are only observed, never consumed: the base result is returned.
    return QObject::eventFilter(watched, event);
}

} // namespace vexo::app
