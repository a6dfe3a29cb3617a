// Handles of the model's cancellable tasks, and the one way their results come back: work on a lane with
// values only, then a completion on the main thread that applies only for the owner's current task.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoTreskApp/ViewModels/Runtime/BackgroundLanes.h"
#include "VexoTreskApp/ViewModels/Runtime/MainThread.h"

namespace vexo::viewmodel {

// Held by the model and each pane; completions keep only a weak reference, so one for an owner that is
// gone is dropped without touching it.
class LifetimeToken {
public:
    std::weak_ptr<const void> weak() const { return alive_; }

private:
    std::shared_ptr<const void> alive_ = std::make_shared<char>(0);
};

// One task: its stop source and the generation its slot gave it. An empty handle is no task.
class ModelTask {
public:
    ModelTask() = default;

    std::uint64_t generation() const { return generation_; }
    std::stop_token token() const { return stop_.get_token(); }
    std::stop_source stopSource() const { return stop_; }
    void cancel() { stop_.request_stop(); }
    bool isCancelled() const { return stop_.stop_requested(); }

private:
    friend class ModelTaskSlot;
    ModelTask(std::uint64_t generation, std::stop_source stop)
        : generation_(generation)
        , stop_(std::move(stop))
    {
    }

    std::uint64_t generation_ = 0;
    std::stop_source stop_{std::nostopstate};
};

// The owner's current task of one kind (a pane's load, sizes, Git status, search; the model's toast).
class ModelTaskSlot {
public:
    // Cancels the current task and makes a new one the current.
    ModelTask start()
    {
        VEXO_ASSERT_MAIN_THREAD();
        current_.cancel();
        current_ = ModelTask(++counter_, std::stop_source{});
        return current_;
    }
    void cancel()
    {
        VEXO_ASSERT_MAIN_THREAD();
        current_.cancel();
    }
    // Whether a result of `task` may still be applied.
    bool isCurrent(const ModelTask& task) const
    {
        return task.generation() != 0 && task.generation() == current_.generation() && !task.isCancelled();
    }
    const ModelTask& current() const { return current_; }

private:
    std::uint64_t counter_ = 0;
    ModelTask current_;
};

// Runs `work(stop_token)` on `lane` and applies its result on the main thread while `slot`'s owner is
// alive and `task` is still its current task. `work` must capture values, never the owner's state.
// Returns the task so the caller may keep or cancel it.
template <typename Work, typename Apply>
ModelTask runModelTask(ModelTaskSlot& slot, const LifetimeToken& owner, BackgroundLanes& lanes, Lane lane,
                       std::shared_ptr<VexoMainExecutor> executor, Work work, Apply apply)
{
    ModelTask task = slot.start();
    lanes.run(
        lane,
        [task, alive = owner.weak(), slotPtr = &slot, executor = std::move(executor), work = std::move(work),
         apply = std::move(apply)](std::stop_token stop) mutable {
            using Result = std::invoke_result_t<Work&, std::stop_token>;
            auto result = std::make_shared<Result>(work(stop));
            executor->post([task, alive, slotPtr, result, apply = std::move(apply)]() mutable {
                // The slot lives inside the owner, so it is only looked at while the owner is alive.
                if (alive.expired() || !slotPtr->isCurrent(task)) {
                    return;
                }
                apply(std::move(*result));
            });
        },
        task.stopSource());
    return task;
}

// Runs work that is not kept and cannot be cancelled; its result is applied while the owner is alive.
template <typename Work, typename Apply>
void runDetachedTask(const LifetimeToken& owner, BackgroundLanes& lanes, Lane lane,
                     std::shared_ptr<VexoMainExecutor> executor, Work work, Apply apply)
{
    lanes.run(lane, [alive = owner.weak(), executor = std::move(executor), work = std::move(work),
                     apply = std::move(apply)](std::stop_token stop) mutable {
        using Result = std::invoke_result_t<Work&, std::stop_token>;
        auto result = std::make_shared<Result>(work(stop));
        executor->post([alive, result, apply = std::move(apply)]() mutable {
            if (!alive.expired()) {
                apply(std::move(*result));
            }
        });
    });
}

} // namespace vexo::viewmodel
