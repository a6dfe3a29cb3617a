// Tells its owner each time a file system is mounted or unmounted (the kernel's mount table changes).
#pragma once

#include <functional>
#include <memory>
#include <mutex>

class PollingThread;

class MountChangeMonitor {
public:
    using ChangeCallback = std::function<void()>;

    MountChangeMonitor();
    // Does what stop() does; may be run from inside the monitor's own callback.
    ~MountChangeMonitor();
    MountChangeMonitor(const MountChangeMonitor&) = delete;
    MountChangeMonitor& operator=(const MountChangeMonitor&) = delete;

    // Ends any earlier start, then calls `onChange` on the monitor's own thread after each change of the
    // mount table (several changes close together may give one call). False, and no calls, when the table
    // cannot be watched.
    bool start(ChangeCallback onChange);

    // No calls after it returns; a call under way is waited for unless stop() is called from inside it.
    void stop();

private:
    std::mutex mutex_;
    std::unique_ptr<PollingThread> worker_;
};
