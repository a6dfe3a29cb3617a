#include "VexoTreskCore/Engine/DirectoryWatcher.h"

#include <cerrno>
#include <chrono>
#include <optional>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoTreskCore/Engine/PollingThread.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB
                                         | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;

// Reads every queued event; true when there was any. What happened does not matter: the owner re-reads the
// folder anyway (an overflowed queue and the watch's removal after a deletion count as changes too).
bool drainEvents(int inotifyFd)
{
    alignas(inotify_event) char buffer[8192];
    bool any = false;
    for (;;) {
        const ssize_t count = ::read(inotifyFd, buffer, sizeof buffer);
        if (count > 0) {
            any = true;
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        return any;
    }
}

// A pending callback is due at `deadline` while `pending` holds (plain members: GCC's flow analysis
// misreads an optional time point here).
int pollTimeout(bool pending, Clock::time_point deadline)
{
    if (!pending) {
        return -1;
    }
    const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return remaining < 0 ? 0 : static_cast<int>(remaining);
}

void runWatch(int inotifyFd, std::chrono::milliseconds debounce, const DirectoryWatcher::ChangeCallback& onChange,
              const PollingThread::StopSignal& stop)
{
    bool pending = false;
    Clock::time_point deadline{};
    while (!stop.requested()) {
        pollfd descriptors[2] = {{inotifyFd, POLLIN, 0}, {stop.descriptor(), POLLIN, 0}};
        const int ready = ::poll(descriptors, 2, pollTimeout(pending, deadline));
        if (ready < 0 && errno != EINTR) {
            return;
        }
        if (stop.requested()) {
            return;
        }
        if (ready > 0 && (descriptors[0].revents & POLLIN) != 0 && drainEvents(inotifyFd)) {
            pending = true;
            deadline = Clock::now() + debounce;
        }
        if (pending && Clock::now() >= deadline) {
            pending = false;
            if (onChange) {
                onChange();
            }
        }
    }
}

} // namespace

DirectoryWatcher::DirectoryWatcher() = default;

DirectoryWatcher::~DirectoryWatcher() { stop(); }

void DirectoryWatcher::watch(const std::string& directoryPath, int debounceMilliseconds, ChangeCallback onChange)
{
    stop();
    auto inotifyFd = std::make_shared<vexo::fs::UniqueFd>(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!inotifyFd->valid()) {
        return;
    }
    const std::string path = vexo::standardpath::standardized(directoryPath);
    if (::inotify_add_watch(inotifyFd->get(), path.c_str(), kWatchedEvents) < 0) {
        return;
    }
    const std::chrono::milliseconds debounce(debounceMilliseconds < 0 ? 0 : debounceMilliseconds);
    auto worker = std::make_unique<PollingThread>();
    // The descriptor belongs to the thread's work and is closed when the work is gone.
    const bool started = worker->start(
        [inotifyFd, debounce, onChange = std::move(onChange)](const PollingThread::StopSignal& stopSignal) {
            runWatch(inotifyFd->get(), debounce, onChange, stopSignal);
        });
    if (!started) {
        return;
    }
    std::unique_ptr<PollingThread> previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::exchange(worker_, std::move(worker));
    }
    if (previous) {
        previous->stop();
    }
}

void DirectoryWatcher::stop()
{
    std::unique_ptr<PollingThread> worker;
    {
        std::lock_guard lock(mutex_);
        worker = std::move(worker_);
    }
    // Outside the lock: the callback being waited for may itself call watch() or stop().
    if (worker) {
        worker->stop();
    }
}
