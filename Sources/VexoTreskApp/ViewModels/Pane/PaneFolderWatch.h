// The pane's folder watcher, armed from the listing's lane: adding an inotify watch walks the folder's
// cached entries in the kernel, which takes milliseconds on a folder of 100,000 entries, too long for the
// main thread, and waits as long as the folder's mount does not answer. Each arming is numbered when the main
// thread asks for it, so one asked for earlier never replaces a later arming or a stop. The watch is added
// outside the lock: the main thread never waits for a mount that hangs.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "VexoTreskCore/Engine/DirectoryWatcher.h"

namespace vexo::viewmodel {

class PaneFolderWatch {
public:
    // Main thread: the number an arming must carry to be the current one.
    std::uint64_t claim()
    {
        std::lock_guard lock(mutex_);
        return ++latest_;
    }

    // Any thread: watches `folder` unless a later claim or a stop came meanwhile.
    void armIf(std::uint64_t number, const std::string& folder, int debounceMilliseconds,
               DirectoryWatcher::ChangeCallback onChange)
    {
        if (!isLatest(number)) {
            return;
        }
        auto armed = std::make_unique<DirectoryWatcher>();
        armed->watch(folder, debounceMilliseconds, std::move(onChange));
        {
            std::lock_guard lock(mutex_);
            if (number == latest_) {
                std::swap(armed, current_);
            }
        }
        // Whichever lost (the one replaced, or this one when it came too late) ends outside the lock.
        if (armed) {
            armed->stop();
        }
    }

    // Ends the watch and every arming still on its way.
    void stop()
    {
        std::unique_ptr<DirectoryWatcher> ended;
        {
            std::lock_guard lock(mutex_);
            ++latest_;
            ended = std::move(current_);
        }
        if (ended) {
            ended->stop();
        }
    }

private:
    bool isLatest(std::uint64_t number)
    {
        std::lock_guard lock(mutex_);
        return number == latest_;
    }

    std::mutex mutex_;
    std::uint64_t latest_ = 0;
    std::unique_ptr<DirectoryWatcher> current_;
};

} // namespace vexo::viewmodel
