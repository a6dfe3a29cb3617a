// The kit's one "main thread": jobs posted from any thread run one at a time on it, delayed jobs can be
// cancelled, and time is read from it, so tests can drive a virtual clock instead of sleeping.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <deque>
#include <optional>
#include <thread>

#include "VexoKit/Platform/Date.h"

// A delayed job's handle; cancelling before it runs means it never runs.
class VexoScheduledJob {
public:
    void cancel() { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }

private:
    std::atomic<bool> cancelled_{false};
};

class VexoMainExecutor {
public:
    using Job = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    virtual ~VexoMainExecutor() = default;

    // Runs the job on the main thread after the jobs already posted; callable from any thread.
    virtual void post(Job job) = 0;
    // Runs the job once `delay` has passed on this executor's clock, unless the handle is cancelled first.
    virtual std::shared_ptr<VexoScheduledJob> postAfter(std::chrono::nanoseconds delay, Job job) = 0;
    // Monotonic time on this executor's clock.
    virtual Clock::time_point now() const = 0;
    // The current date on this executor's clock.
    virtual vexo::Date currentDate() const = 0;

    // The program's executor: the one installed, else a thread-backed one made on first use.
    static std::shared_ptr<VexoMainExecutor> shared();
    static void install(std::shared_ptr<VexoMainExecutor> executor);
};

// Timers and jobs kept in due order; the two implementations below share it.
class VexoJobQueue {
public:
    void push(VexoMainExecutor::Job job);
    std::shared_ptr<VexoScheduledJob> schedule(VexoMainExecutor::Clock::time_point due, VexoMainExecutor::Job job);
    // The next posted job, else the earliest timer due at `now`; nothing when neither.
    std::optional<VexoMainExecutor::Job> takeReady(VexoMainExecutor::Clock::time_point now);
    std::optional<VexoMainExecutor::Clock::time_point> nextDue() const;
    bool hasPosted() const { return !posted_.empty(); }

private:
    struct Timer {
        std::shared_ptr<VexoScheduledJob> handle;
        VexoMainExecutor::Job job;
    };
    std::deque<VexoMainExecutor::Job> posted_;
    std::multimap<VexoMainExecutor::Clock::time_point, Timer> timers_;
};

// For tests: nothing runs until the test says so, and time moves only when the test advances it.
class VexoManualExecutor : public VexoMainExecutor {
public:
    // The clock starts at the real date of construction.
    VexoManualExecutor();

    void post(Job job) override;
    std::shared_ptr<VexoScheduledJob> postAfter(std::chrono::nanoseconds delay, Job job) override;
    Clock::time_point now() const override;
    vexo::Date currentDate() const override;

    // Runs every posted job and every timer due now, including those they post; the number run. The
    // calling thread carries the main thread's mark while a job runs.
    int runUntilIdle();
    // Moves the clock forward in steps to each timer due within `duration`, running what is due.
    int advance(std::chrono::nanoseconds duration);
    // Waits (real time) until a job is posted from another thread, then runs until idle; false when none
    // came within `patience`. For events that come from real processes.
    bool waitAndRun(std::chrono::milliseconds patience);
    // When the earliest timer still waiting is due; nothing when no timer waits.
    std::optional<Clock::time_point> nextTimerDue() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    VexoJobQueue queue_;
    Clock::time_point now_;
    vexo::Date startDate_;
    Clock::time_point start_;
};

// For programs without another event loop: one thread runs the jobs on the real clock.
class VexoThreadExecutor : public VexoMainExecutor {
public:
    VexoThreadExecutor();
    ~VexoThreadExecutor() override; // runs nothing more; waits for a running job to end

    void post(Job job) override;
    std::shared_ptr<VexoScheduledJob> postAfter(std::chrono::nanoseconds delay, Job job) override;
    Clock::time_point now() const override;
    vexo::Date currentDate() const override;
    // Whether the caller is this executor's thread.
    bool isCurrentThread() const;

private:
    // Shared with the thread, which may outlive the executor when the last reference goes in one of its jobs.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        VexoJobQueue queue;
        bool stopping = false;
    };
    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread thread_;
};
