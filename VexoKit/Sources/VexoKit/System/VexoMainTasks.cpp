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
    // The executor is held weakly too: a cancelled timer stays queued until its time, and a strong
    // reference from it back to its executor would keep both alive for good.
    const std::weak_ptr<Sleep> weak = sleep;
    const std::weak_ptr<VexoMainExecutor> weakExecutor = executor;
    sleep->onStop.emplace(std::move(stop), std::function<void()>([weak, weakExecutor] {
        const auto pending = weak.lock();
        const auto mainExecutor = weakExecutor.lock();
        if (!pending || !mainExecutor || pending->finished.exchange(true)) {
            return;
        }
        {
            std::lock_guard lock(pending->mutex);
            pending->timer->cancel();
        }
        mainExecutor->post([finished = std::move(pending->done)] { finished(true); });
    }));
}

} // namespace vexo
