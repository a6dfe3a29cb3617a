// Asynchronous steps on the main executor: a hop to a worker thread whose outcome comes back on the main
// thread, a sleep that a stop request ends early, and the error that stands for a stopped task.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <thread>
#include <utility>

#include "VexoKit/System/VexoMainExecutor.h"

namespace vexo {

// A task's work ended because its stop was requested; callers drop it without a message.
class CancellationError : public std::runtime_error {
public:
    CancellationError() : std::runtime_error("The operation was cancelled.") {}
};

// The value a worker produced, or what it threw.
template <class T>
class Outcome {
public:
    static Outcome success(T value)
    {
        Outcome outcome;
        outcome.value_ = std::move(value);
        return outcome;
    }
    static Outcome failure(std::exception_ptr error)
    {
        Outcome outcome;
        outcome.error_ = std::move(error);
        return outcome;
    }
    // The value, or the worker's exception thrown again.
    T take()
    {
        if (error_) {
            std::rethrow_exception(error_);
        }
        return std::move(*value_);
    }

private:
    std::optional<T> value_;
    std::exception_ptr error_;
};

// Runs `work` on a thread of its own and hands its outcome to `done` on the executor. Blocking calls
// (network, files) go here so the main thread never waits on them.
template <class T>
void runOnWorker(const std::shared_ptr<VexoMainExecutor>& executor, std::function<T()> work,
                 std::function<void(Outcome<T>)> done)
{
    std::thread([executor, work = std::move(work), done = std::move(done)]() mutable {
        Outcome<T> outcome = [&] {
            try {
                return Outcome<T>::success(work());
            } catch (...) {
                return Outcome<T>::failure(std::current_exception());
            }
        }();
        executor->post([done = std::move(done), outcome = std::move(outcome)]() mutable { done(std::move(outcome)); });
    }).detach();
}

// Calls `done(false)` on the executor once `delay` has passed on its clock, or `done(true)` as soon as a
// stop is requested, whichever comes first; exactly one of them.
void sleepOnMain(const std::shared_ptr<VexoMainExecutor>& executor, std::chrono::nanoseconds delay,
                 std::stop_token stop, std::function<void(bool stopped)> done);

} // namespace vexo
