#include "VexoTreskApp/ViewModels/Runtime/QtMainExecutor.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cassert>

#include "VexoTreskApp/ViewModels/Runtime/MainThread.h"

namespace vexo::viewmodel {

QtMainExecutor::QtMainExecutor()
    : context_(new QObject())
    , timer_(new QTimer(context_))
{
    assert(QCoreApplication::instance() != nullptr);
    VEXO_ASSERT_MAIN_THREAD();
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, context_, [this] { runDueTimers(); });
}

QtMainExecutor::~QtMainExecutor()
{
    VEXO_ASSERT_MAIN_THREAD();
    delete context_;
}

void QtMainExecutor::post(Job job)
{
    // Events to one receiver are delivered in the order they were posted, so each poster keeps its order.
    QMetaObject::invokeMethod(context_, std::move(job), Qt::QueuedConnection);
}

std::shared_ptr<VexoScheduledJob> QtMainExecutor::postAfter(std::chrono::nanoseconds delay, Job job)
{
    std::shared_ptr<VexoScheduledJob> handle;
    {
        std::lock_guard guard(mutex_);
        handle = timers_.schedule(now() + std::chrono::duration_cast<Clock::duration>(delay), std::move(job));
    }
    // The timer belongs to the GUI thread: other threads ask it to re-arm.
    if (QThread::currentThread() == context_->thread()) {
        rearm();
    } else {
        QMetaObject::invokeMethod(context_, [this] { rearm(); }, Qt::QueuedConnection);
    }
    return handle;
}

VexoMainExecutor::Clock::time_point QtMainExecutor::now() const { return Clock::now(); }

vexo::Date QtMainExecutor::currentDate() const { return vexo::Date::now(); }

void QtMainExecutor::rearm()
{
    std::optional<Clock::time_point> due;
    {
        std::lock_guard guard(mutex_);
        due = timers_.nextDue();
    }
    if (!due) {
        timer_->stop();
        return;
    }
    // Rounded up: a timer that wakes early finds nothing due and only re-arms.
    const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(std::max(*due - now(), Clock::duration{}));
    timer_->start(remaining);
}

void QtMainExecutor::runDueTimers()
{
    while (true) {
        std::optional<Job> job;
        {
            std::lock_guard guard(mutex_);
            job = timers_.takeReady(now());
        }
        if (!job) {
            break;
        }
        (*job)();
    }
    rearm();
}

} // namespace vexo::viewmodel
