// The pane's folder watcher, armed from the listing's lane: adding an inotify watch walks the folder's
// cached entries in the kernel, which takes milliseconds on a folder of 100,000 entries, too long for the
// main thread. Each arming is numbered when the main thread asks for it, so one asked for earlier never
// replaces a later arming or a stop.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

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
        std::lock_guard lock(mutex_);
        if (number == latest_) {
            watcher_.watch(folder, debounceMilliseconds, std::move(onChange));
        }
    }

    // Ends the watch and every arming still on its way.
    void stop()
    {
        std::lock_guard lock(mutex_);
        ++latest_;
        watcher_.stop();
    }

private:
    std::mutex mutex_;
    std::uint64_t latest_ = 0;
    DirectoryWatcher watcher_;
};

} // namespace vexo::viewmodel
