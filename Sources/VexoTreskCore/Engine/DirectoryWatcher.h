// Tells its owner, once per burst of changes, that the folder it watches has changed (inotify, debounced).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class PollingThread;

class DirectoryWatcher {
public:
    using ChangeCallback = std::function<void()>;

    // Opens nothing until watch() is called.
    DirectoryWatcher();
    // Does what stop() does; may be run from inside the watcher's own callback.
    ~DirectoryWatcher();
    DirectoryWatcher(const DirectoryWatcher&) = delete;
    DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

    // Ends any current watch, then watches the folder itself (entries created, deleted or moved in or out,
    // attribute changes, files closed after writing, the folder deleted or moved; not its subfolders). Once
    // per burst of events closer together than `debounceMilliseconds`, that long after the last one, calls
    // `onChange` on the watcher's own thread. A folder that cannot be watched leaves the watcher idle, without
    // a report. The watch follows the folder itself, not its path: after a rename it goes on, after a deletion
    // no more calls come until watch() is called again.
    void watch(const std::string& directoryPath, int debounceMilliseconds, ChangeCallback onChange);

    // Ends the current watch, if any: a pending call is dropped, and a call already under way is waited for,
    // unless stop() is called from inside that call. Any number of calls.
    void stop();

private:
    std::mutex mutex_;
    std::unique_ptr<PollingThread> worker_;
};
