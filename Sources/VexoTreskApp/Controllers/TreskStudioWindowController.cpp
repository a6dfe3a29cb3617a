#include "VexoTreskApp/Controllers/TreskStudioWindowController.h"

#include <QMainWindow>
#include <QWidget>

#include "VexoKitUI/Design/VexoUnifiedTitlebar.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace vexo::app {

TreskStudioWindowController::TreskStudioWindowController(vexo::viewmodel::TreskStudioViewModel& viewModel,
                                                         QObject* parent)
    : QObject(parent)
    , viewModel_(viewModel)
{
}

TreskStudioWindowController::~TreskStudioWindowController()
{
    delete window_;
}

void TreskStudioWindowController::presentWindow()
{
    QMainWindow* window = ensureWindow();
    if (window->isMinimized()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

QMainWindow* TreskStudioWindowController::ensureWindow()
{
    if (window_) {
        return window_;
    }
    auto* window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("VexoTresk — by Vexora"));
    window->setMinimumSize(kMinimumWidth, kMinimumHeight);
    window->resize(kInitialWidth, kInitialHeight);
    window->setCentralWidget(new QWidget(window));
    vexoUnifiedTitlebarWindow(window, VexoUnifiedTitlebarMode::unifiedHeader,
                              VexoUnifiedTitlebarMetrics::fullscreenLeadingMargin,
                              VexoUnifiedTitlebarMetrics::trafficLightGap);
    window_ = window;
    return window;
}

} // namespace vexo::app
