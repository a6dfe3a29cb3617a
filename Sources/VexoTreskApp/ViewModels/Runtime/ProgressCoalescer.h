// Progress from workers, applied on the main thread at most once per interval (~30 Hz) of the executor's
// clock: a report replaces the one still waiting, so a fast worker never floods the main thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoTreskApp/ViewModels/Runtime/MainThread.h"

namespace vexo::viewmodel {

template <typename T>
class ProgressCoalescer {
    struct State;

public:
    using Apply = std::function<void(const T&)>;
    // True when `incoming` should replace `waiting` (e.g. only a higher scanned count); by default the newest wins.
    using Prefer = std::function<bool(const T& incoming, const T& waiting)>;

    static constexpr std::chrono::milliseconds defaultInterval{33};

    // What workers hold: reports after the coalescer is gone or finished are dropped.
    class Reporter {
    public:
        void report(T value) const
        {
            if (auto state = state_.lock()) {
                state->report(state, std::move(value));
            }
        }

    private:
        friend class ProgressCoalescer;
        explicit Reporter(std::weak_ptr<State> state)
            : state_(std::move(state))
        {
        }
        std::weak_ptr<State> state_;
    };

    ProgressCoalescer(std::shared_ptr<VexoMainExecutor> executor, Apply apply, Prefer prefer = {},
                      std::chrono::nanoseconds interval = defaultInterval)
        : state_(std::make_shared<State>(std::move(executor), std::move(apply), std::move(prefer), interval))
    {
    }
    ~ProgressCoalescer()
    {
        std::lock_guard guard(state_->mutex);
        state_->finished = true;
    }
    ProgressCoalescer(const ProgressCoalescer&) = delete;
    ProgressCoalescer& operator=(const ProgressCoalescer&) = delete;

    Reporter reporter() const { return Reporter(state_); }
    void report(T value) const { state_->report(state_, std::move(value)); }

    // On the main thread before the job's end is applied: applies the report still waiting; later ones are dropped.
    void finish()
    {
        VEXO_ASSERT_MAIN_THREAD();
        std::optional<T> last;
        {
            std::lock_guard guard(state_->mutex);
            state_->finished = true;
            last = std::move(state_->waiting);
            state_->waiting.reset();
        }
        if (last) {
            state_->apply(*last);
        }
    }

private:
    struct State {
        State(std::shared_ptr<VexoMainExecutor> executorIn, Apply applyIn, Prefer preferIn,
              std::chrono::nanoseconds intervalIn)
            : executor(std::move(executorIn))
            , apply(std::move(applyIn))
            , prefer(std::move(preferIn))
            , interval(intervalIn)
        {
        }

        void report(const std::shared_ptr<State>& self, T value)
        {
            std::chrono::nanoseconds delay{0};
            {
                std::lock_guard guard(mutex);
                if (finished) {
                    return;
                }
                if (!waiting || !prefer || prefer(value, *waiting)) {
                    waiting = std::move(value);
                }
                if (scheduled) {
                    return;
                }
                scheduled = true;
                if (lastApplied) {
                    delay = std::max(std::chrono::nanoseconds{0},
                                     std::chrono::duration_cast<std::chrono::nanoseconds>(*lastApplied + interval - executor->now()));
                }
            }
            schedule(self, delay);
        }

        void schedule(const std::shared_ptr<State>& self, std::chrono::nanoseconds delay)
        {
            executor->postAfter(delay, [weak = std::weak_ptr<State>(self)] {
                if (auto state = weak.lock()) {
                    state->applyWaiting(state);
                }
            });
        }

        void applyWaiting(const std::shared_ptr<State>& self)
        {
            std::optional<T> value;
            {
                std::lock_guard guard(mutex);
                if (finished || !waiting) {
                    scheduled = false;
                    return;
                }
                value = std::move(waiting);
                waiting.reset();
                lastApplied = executor->now();
            }
            // The next look is booked from here, the main thread, while reports keep coming: a worker would
            // otherwise have to wake the main thread once to arm the timer and once more when it fires. The
            // chain ends at the first look that finds nothing waiting.
            schedule(self, interval);
            apply(*value);
        }

        std::shared_ptr<VexoMainExecutor> executor;
        Apply apply;
        Prefer prefer;
        std::chrono::nanoseconds interval;
        std::mutex mutex;
        std::optional<T> waiting;
        std::optional<VexoMainExecutor::Clock::time_point> lastApplied;
        bool scheduled = false;
        bool finished = false;
    };

    std::shared_ptr<State> state_;
};

} // namespace vexo::viewmodel
