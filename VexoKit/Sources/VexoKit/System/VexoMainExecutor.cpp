/*
 * Implements the main-executor registry and its two executors on top of one job queue. shared()
 * and install() swap a single process-wide pointer under a mutex. VexoJobQueue keeps FIFO posted
 * jobs ahead of timers sorted by due time. The manual executor runs jobs on whichever thread calls
 * it, against a virtual clock that only advance() moves. The thread executor runs them on its own
 * thread, which sleeps on a condition variable until a post or the next due time.
 */
#include "VexoKit/System/VexoMainExecutor.h"

#include <algorithm>

#include "VexoKit/System/VexoMainThreadMark.h"

namespace {

// A function-local static is built on first use, so it exists before any executor is installed or
// fetched.
std::mutex& installMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<VexoMainExecutor>& installed()
{
    // Never destroyed: jobs may still be posted while the process exits.
    static auto* executor = new std::shared_ptr<VexoMainExecutor>();
    return *executor;
}

} // namespace

// Creation happens under the lock, so callers racing on first use all get the same thread
// executor.
std::shared_ptr<VexoMainExecutor> VexoMainExecutor::shared()
{
    std::lock_guard guard(installMutex());
    auto& executor = installed();
    if (!executor) {
        executor = std::make_shared<VexoThreadExecutor>();
    }
    return executor;
}

// Passing null makes the next shared() create a fresh thread executor. The one replaced lives on
// for as long as anyone still holds it.
void VexoMainExecutor::install(std::shared_ptr<VexoMainExecutor> executor)
{
    std::lock_guard guard(installMutex());
    installed() = std::move(executor);
}

// MARK: queue

void VexoJobQueue::push(VexoMainExecutor::Job job) { posted_.push_back(std::move(job)); }

// A multimap keeps timers with equal due times in the order they were scheduled.
std::shared_ptr<VexoScheduledJob> VexoJobQueue::schedule(VexoMainExecutor::Clock::time_point due,
                                                         VexoMainExecutor::Job job)
{
    auto handle = std::make_shared<VexoScheduledJob>();
    timers_.emplace(due, Timer{handle, std::move(job)});
    return handle;
}

// Posted jobs always go ahead of due timers. Cancelled timers are dropped as they reach the front,
// and the wrapper checks the handle once more when it runs.
std::optional<VexoMainExecutor::Job> VexoJobQueue::takeReady(VexoMainExecutor::Clock::time_point now)
{
    if (!posted_.empty()) {
        auto job = std::move(posted_.front());
        posted_.pop_front();
        return job;
    }
    while (!timers_.empty() && timers_.begin()->first <= now) {
        Timer timer = std::move(timers_.begin()->second);
        timers_.erase(timers_.begin());
        if (!timer.handle->isCancelled()) {
            return [timer = std::move(timer)] {
                // Cancelled between being taken and being run: still nothing.
                if (!timer.handle->isCancelled()) {
                    timer.job();
                }
            };
        }
    }
    return std::nullopt;
}

// Cancelled timers still count here until takeReady pops them, so the time returned can belong to
// a job that will never run.
std::optional<VexoMainExecutor::Clock::time_point> VexoJobQueue::nextDue() const
{
    if (timers_.empty()) {
        return std::nullopt;
    }
    return timers_.begin()->first;
}

// MARK: manual

VexoManualExecutor::VexoManualExecutor()
    : now_(Clock::now())
    , startDate_(vexo::Date::now())
    , start_(now_)
{
}

// The notify comes after the lock is released; it is what wakes waitAndRun.
void VexoManualExecutor::post(Job job)
{
    {
        std::lock_guard guard(mutex_);
        queue_.push(std::move(job));
    }
    posted_.notify_all();
}

// The due time is measured from the virtual now_. No notify is sent, so waitAndRun never wakes for
// timers.
std::shared_ptr<VexoScheduledJob> VexoManualExecutor::postAfter(std::chrono::nanoseconds delay, Job job)
{
    std::lock_guard guard(mutex_);
    return queue_.schedule(now_ + std::chrono::duration_cast<Clock::duration>(delay), std::move(job));
}

VexoMainExecutor::Clock::time_point VexoManualExecutor::now() const
{
    std::lock_guard guard(mutex_);
    return now_;
}

// Example: after advance(90 s) the date is the construction date plus 90 seconds.
vexo::Date VexoManualExecutor::currentDate() const
{
    std::lock_guard guard(mutex_);
    return startDate_.addingSeconds(std::chrono::duration<double>(now_ - start_).count());
}

// The lock is dropped while a job runs, so the job may post or schedule; anything posted, or any
// timer due at or before now_, is picked up on a later pass.
int VexoManualExecutor::runUntilIdle()
{
    int count = 0;
    while (true) {
        std::optional<Job> job;
        {
            std::lock_guard guard(mutex_);
            job = queue_.takeReady(now_);
        }
        if (!job) {
            return count;
        }
        // The test's thread is the main thread while it runs the main thread's jobs.
        const vexo::VexoMainThreadMark mark;
        (*job)();
        ++count;
    }
}

// Example: with now at 0, timers at 5 s and 8 s, and advance(10 s), the clock goes to 5 and runs,
// then to 8 and runs, and then settles at 10. Timers that jobs schedule inside the window are
// reached the same way. std::max stops the clock from moving backwards.
int VexoManualExecutor::advance(std::chrono::nanoseconds duration)
{
    Clock::time_point target;
    {
        std::lock_guard guard(mutex_);
        target = now_ + std::chrono::duration_cast<Clock::duration>(duration);
    }
    int count = runUntilIdle();
    while (true) {
        {
            std::lock_guard guard(mutex_);
            const auto due = queue_.nextDue();
            if (!due || *due > target) {
                now_ = target;
                break;
            }
            now_ = std::max(now_, *due);
        }
        count += runUntilIdle();
    }
    return count + runUntilIdle();
}

// The wait looks only at posted jobs. The wait releases the lock, and the function returns only
// after the queue has gone idle.
bool VexoManualExecutor::waitAndRun(std::chrono::milliseconds patience)
{
    {
        std::unique_lock lock(mutex_);
        if (!posted_.wait_for(lock, patience, [this] { return queue_.hasPosted(); })) {
            return false;
        }
    }
    runUntilIdle();
    return true;
}

std::optional<VexoMainExecutor::Clock::time_point> VexoManualExecutor::nextTimerDue() const
{
    std::lock_guard guard(mutex_);
    return queue_.nextDue();
}

// MARK: thread-backed

VexoThreadExecutor::VexoThreadExecutor()
    : thread_([state = state_] { run(state); })
{
}

// stopping is set under the lock so the run loop sees it on its next check; jobs still queued are
// never run. A thread cannot join itself, hence the detach.
VexoThreadExecutor::~VexoThreadExecutor()
{
    {
        std::lock_guard guard(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach(); // the last reference went away inside one of our own jobs
    } else {
        thread_.join();
    }
}

void VexoThreadExecutor::post(Job job)
{
    {
        std::lock_guard guard(state_->mutex);
        state_->queue.push(std::move(job));
    }
    state_->wake.notify_all();
}

// The wake lets the loop shorten its wait when the new timer is due before the one it is sleeping
// on.
std::shared_ptr<VexoScheduledJob> VexoThreadExecutor::postAfter(std::chrono::nanoseconds delay, Job job)
{
    std::shared_ptr<VexoScheduledJob> handle;
    {
        std::lock_guard guard(state_->mutex);
        handle = state_->queue.schedule(Clock::now() + std::chrono::duration_cast<Clock::duration>(delay),
                                        std::move(job));
    }
    state_->wake.notify_all();
    return handle;
}

VexoMainExecutor::Clock::time_point VexoThreadExecutor::now() const { return Clock::now(); }

vexo::Date VexoThreadExecutor::currentDate() const { return vexo::Date::now(); }

bool VexoThreadExecutor::isCurrentThread() const { return thread_.get_id() == std::this_thread::get_id(); }

// Waits can end early or spuriously, and the loop then just checks the queue again. The loop tests
// stopping only between jobs.
void VexoThreadExecutor::run(const std::shared_ptr<State>& state)
{
    std::unique_lock lock(state->mutex);
    while (!state->stopping) {
        if (auto job = state->queue.takeReady(Clock::now())) {
            lock.unlock();
            (*job)();
            job.reset(); // what the job held goes before the lock is taken again
            lock.lock();
            continue;
        }
        if (const auto due = state->queue.nextDue()) {
            state->wake.wait_until(lock, *due);
        } else {
            state->wake.wait(lock);
        }
    }
}
