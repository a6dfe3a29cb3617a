/*
 * Watches the mount table on a worker thread and calls the owner's callback after each change.
 * start() opens /proc/self/mountinfo and hands the descriptor to a PollingThread; the descriptor
 * is shared with the work, so it stays open as long as the work does. start() then publishes the
 * worker under mutex_. stop() takes the worker out under the lock and stops it only after the lock
 * is released, so a callback that calls stop() or destroys the monitor does not block on mutex_.
 */
#include "VexoTreskCore/Engine/MountChangeMonitor.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <utility>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoTreskCore/Engine/PollingThread.h"

namespace {

// The kernel flags a change of the table as an exceptional condition (POLLPRI with POLLERR) on every open
// description of it, and clears the flag on the next poll.
void runMonitor(int tableFd, const MountChangeMonitor::ChangeCallback& onChange,
                const PollingThread::StopSignal& stop)
{
    while (!stop.requested()) {
        pollfd descriptors[2] = {{tableFd, POLLPRI, 0}, {stop.descriptor(), POLLIN, 0}};
        // There is no timeout: the loop wakes only for a table change, for the stop descriptor, or
        // for a signal (EINTR, which just loops).
        const int ready = ::poll(descriptors, 2, -1);
        if (ready < 0 && errno != EINTR) {
            return;
        }
        if (stop.requested()) {
            return;
        }
        // POLLNVAL means the table descriptor is no longer open, so polling it again would return
        // at once, round after round.
        if ((descriptors[0].revents & POLLNVAL) != 0) {
            return;
        }
        if (ready > 0 && (descriptors[0].revents & (POLLPRI | POLLERR)) != 0) {
            if (onChange) {
                onChange();
            }
        }
    }
}

} // namespace

MountChangeMonitor::MountChangeMonitor() = default;

MountChangeMonitor::~MountChangeMonitor() { stop(); }

bool MountChangeMonitor::start(ChangeCallback onChange)
{
    // Any earlier worker is ended first, so it stops reporting before the new table descriptor is
    // opened.
    stop();
    auto tableFd = std::make_shared<vexo::fs::UniqueFd>(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    if (!tableFd->valid()) {
        return false;
    }
    auto worker = std::make_unique<PollingThread>();
    const bool started =
        worker->start([tableFd, onChange = std::move(onChange)](const PollingThread::StopSignal& stopSignal) {
            runMonitor(tableFd->get(), onChange, stopSignal);
        });
    if (!started) {
        return false;
    }
    // Whatever worker another call installed after the stop() above is taken out here and stopped
    // outside the lock.
    std::unique_ptr<PollingThread> previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::exchange(worker_, std::move(worker));
    }
    if (previous) {
        previous->stop();
    }
    return true;
}

void MountChangeMonitor::stop()
{
    std::unique_ptr<PollingThread> worker;
    {
        std::lock_guard lock(mutex_);
        worker = std::move(worker_);
    }
    if (worker) {
        worker->stop();
    }
}
