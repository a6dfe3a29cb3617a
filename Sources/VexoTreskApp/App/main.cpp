// The VexoTresk program.
#include <QApplication>

#include "VexoTreskApp/Controllers/TreskStudioWindowController.h"
#include "VexoTreskApp/ViewModels/Ports/DesktopWorkspace.h"
#include "VexoTreskApp/ViewModels/Runtime/QtMainExecutor.h"
#include "VexoTreskApp/ViewModels/Runtime/ThreadedLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    using namespace vexo::viewmodel;
    auto executor = std::make_shared<QtMainExecutor>();
    VexoMainExecutor::install(executor);
    StudioRuntime runtime;
    runtime.executor = executor;
    runtime.lanes = std::make_shared<ThreadedLanes>();
    runtime.ports.workspace = std::make_shared<DesktopWorkspace>();
    TreskStudioViewModel model(std::move(runtime));
    vexo::app::TreskStudioWindowController controller(model);
    controller.presentWindow();
    return QApplication::exec();
}
