/*
 * Holds lane jobs and per-file writes under one mutex until a test runs them. Each run takes its
 * job out under the lock and calls it unlocked, so a job may queue more work. Writes keep one
 * entry per file, a newer write replacing the older one.
 */
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"

#include <algorithm>

namespace vexo::viewmodel {

ManualLanes::~ManualLanes()
{
    for (auto& held : jobs_) {
        held.stop.request_stop();
    }
}

void ManualLanes::run(Lane lane, Job job, std::stop_source stop)
{
    std::lock_guard guard(mutex_);
    jobs_.push_back(Held{lane, std::move(job), std::move(stop)});
}

void ManualLanes::persist(const std::string& file, Write write)
{
    std::lock_guard guard(mutex_);
    // A second write for a queued file replaces the first but keeps its place, so flush() runs one
    // write per file in first-queued order.
    auto pending = std::find_if(writes_.begin(), writes_.end(), [&](const auto& entry) { return entry.first == file; });
    if (pending != writes_.end()) {
        pending->second = std::move(write);
    } else {
        writes_.emplace_back(file, std::move(write));
    }
}

void ManualLanes::flush()
{
    while (true) {
        Write write;
        {
            std::lock_guard guard(mutex_);
            if (writes_.empty()) {
                return;
            }
            // Moved out before running, so a write that calls persist() does not deadlock, and its
            // new write is run by this loop.
            write = std::move(writes_.front().second);
            writes_.pop_front();
        }
        write();
    }
}

std::size_t ManualLanes::pending(Lane lane) const
{
    std::lock_guard guard(mutex_);
    return static_cast<std::size_t>(std::count_if(jobs_.begin(), jobs_.end(), [&](const Held& held) { return held.lane == lane; }));
}

std::size_t ManualLanes::pendingWrites() const
{
    std::lock_guard guard(mutex_);
    return writes_.size();
}

bool ManualLanes::runJob(Lane lane, std::size_t index)
{
    Held held;
    {
        std::lock_guard guard(mutex_);
        std::size_t seen = 0;
        auto found = std::find_if(jobs_.begin(), jobs_.end(), [&](const Held& candidate) {
            // seen advances only on jobs of this lane, so index 1 picks the lane's second job
            // whatever other lanes hold.
            return candidate.lane == lane && seen++ == index;
        });
        if (found == jobs_.end()) {
            return false;
        }
        held = std::move(*found);
        jobs_.erase(found);
    }
    held.job(held.stop.get_token());
    return true;
}

void ManualLanes::release(std::shared_ptr<const void> held)
{
    std::lock_guard guard(mutex_);
    released_.push_back(std::move(held));
}

std::size_t ManualLanes::runAll()
{
    std::size_t count = 0;
    while (true) {
        Held held;
        std::vector<std::shared_ptr<const void>> released;
        {
            std::lock_guard guard(mutex_);
            if (jobs_.empty()) {
                // Released holders are freed only once no job waits, outside the lock; the loop
                // then looks again before returning.
                released.swap(released_);
            }
        }
        if (!released.empty()) {
            released.clear();
            continue;
        }
        {
            std::lock_guard guard(mutex_);
            if (jobs_.empty()) {
                return count;
            }
            held = std::move(jobs_.front());
            jobs_.pop_front();
        }
        held.job(held.stop.get_token());
        ++count;
    }
}

} // namespace vexo::viewmodel
