// A real studio model for the window's tests: the Qt main executor, real lanes and the desktop workspace,
// in the temporary home the GUI test main sets up. `waitFor` runs the event loop until a condition holds.
#pragma once

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>

#include "Support/EventLoopWait.h"
#include "VexoTreskApp/ViewModels/Ports/DesktopWorkspace.h"
#include "VexoTreskApp/ViewModels/Runtime/QtMainExecutor.h"
#include "VexoTreskApp/ViewModels/Runtime/ThreadedLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace vexo::app::test {

class AppTestModel {
public:
    // `networkMount`: the port that mounts shares; none, nothing mounts.
    explicit AppTestModel(std::shared_ptr<vexo::viewmodel::NetworkMountPort> networkMount = nullptr)
    {
        using namespace vexo::viewmodel;
        StudioRuntime runtime;
        runtime.executor = executor_;
        runtime.lanes = lanes_;
        runtime.ports.workspace = std::make_shared<DesktopWorkspace>();
        runtime.ports.networkMount = std::move(networkMount);
        model_ = std::make_unique<TreskStudioViewModel>(std::move(runtime));
    }
    ~AppTestModel()
    {
        model_->tearDown();
        model_.reset();
    }
    AppTestModel(const AppTestModel&) = delete;
    AppTestModel& operator=(const AppTestModel&) = delete;

    vexo::viewmodel::TreskStudioViewModel& model() { return *model_; }

    // Runs the event loop until `condition` holds or the time is up; whether it held.
    static bool waitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
    {
        return waitForCondition(condition, limit);
    }

private:
    std::shared_ptr<vexo::viewmodel::QtMainExecutor> executor_ = std::make_shared<vexo::viewmodel::QtMainExecutor>();
    std::shared_ptr<vexo::viewmodel::ThreadedLanes> lanes_ = std::make_shared<vexo::viewmodel::ThreadedLanes>();
    std::unique_ptr<vexo::viewmodel::TreskStudioViewModel> model_;
};

} // namespace vexo::app::test
