#include "VexoKit/System/VexoMainTasks.h"

#include <atomic>
#include <mutex>

namespace vexo {

namespace {

struct Sleep {
    std::atomic<bool> finished{false};
    std::function<void(bool)> done;
    std::shared_ptr<VexoScheduledJob> timer;
    std::mutex mutex; // guards timer against the stop callback of another thread
    std::optional<std::stop_callback<std::function<void()>>> onStop;
};

} // namespace

void sleepOnMain(const std::shared_ptr<VexoMainExecutor>& executor, std::chrono::nanoseconds delay,
                 std::stop_token stop, std::function<void(bool stopped)> done)
{
    auto sleep = std::make_shared<Sleep>();
    sleep->done = std::move(done);
    {
        std::lock_guard lock(sleep->mutex);
        sleep->timer = executor->postAfter(delay, [sleep] {
            if (!sleep->finished.exchange(true)) {
                auto finished = std::move(sleep->done);
                finished(false);
            }
        });
    }
    // Weak: the timer job alone keeps the sleep alive, so a sleep that ended leaves nothing behind.
    const std::weak_ptr<Sleep> weak = sleep;
    sleep->onStop.emplace(std::move(stop), std::function<void()>([weak, executor] {
        const auto pending = weak.lock();
        if (!pending || pending->finished.exchange(true)) {
            return;
        }
        {
            std::lock_guard lock(pending->mutex);
            pending->timer->cancel();
        }
        executor->post([finished = std::move(pending->done)] { finished(true); });
    }));
}

} // namespace vexo
