// The kit's main-thread executor on the Qt event loop: posted jobs become queued invocations on the GUI
// thread, delayed jobs wait on one precise timer armed for the earliest deadline.
#pragma once

#include <memory>
#include <mutex>

#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoKit/System/VexoMainThreadMark.h"

class QObject;
class QTimer;

namespace vexo::viewmodel {

class QtMainExecutor : public VexoMainExecutor {
public:
    // Made on the GUI thread once the QCoreApplication exists; destroyed there too. While it lives, the GUI
    // thread carries the main thread's mark, so file-system work started there stops a debug build.
    QtMainExecutor();
    ~QtMainExecutor() override;
    QtMainExecutor(const QtMainExecutor&) = delete;
    QtMainExecutor& operator=(const QtMainExecutor&) = delete;

    void post(Job job) override;
    std::shared_ptr<VexoScheduledJob> postAfter(std::chrono::nanoseconds delay, Job job) override;
    Clock::time_point now() const override;
    vexo::Date currentDate() const override;

private:
    void rearm();
    void runDueTimers();

    // Owns the timer; deleting it with the executor drops queued invocations that have not run yet.
    QObject* context_;
    QTimer* timer_;
    std::mutex mutex_;
    VexoJobQueue timers_;
    vexo::VexoMainThreadMark mainThreadMark_;
};

} // namespace vexo::viewmodel
