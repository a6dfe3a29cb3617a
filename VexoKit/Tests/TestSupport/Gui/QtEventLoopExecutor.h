// The kit's main executor on the Qt event loop, for tests that run real windows: jobs and timers go to the
// GUI thread's loop, time is the real clock.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <memory>

#include "VexoKit/System/VexoMainExecutor.h"

namespace vexo::test {

class QtEventLoopExecutor : public VexoMainExecutor {
public:
    void post(Job job) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(job), Qt::QueuedConnection);
    }
    std::shared_ptr<VexoScheduledJob> postAfter(std::chrono::nanoseconds delay, Job job) override
    {
        auto handle = std::make_shared<VexoScheduledJob>();
        const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(delay).count();
        post([handle, milliseconds, job = std::move(job)]() mutable {
            QTimer::singleShot(static_cast<int>(milliseconds), QCoreApplication::instance(),
                               [handle, job = std::move(job)] {
                                   if (!handle->isCancelled()) {
                                       job();
                                   }
                               });
        });
        return handle;
    }
    Clock::time_point now() const override { return Clock::now(); }
    vexo::Date currentDate() const override { return vexo::Date::now(); }
};

} // namespace vexo::test
