// Where the model's long work runs off the main thread: two priority lanes for engine calls, a serial lane
// for file operations in request order, and a serial lane for the files the model writes back.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

namespace vexo::viewmodel {

enum class Lane {
    userInitiated,  // listings, sizes, searches, operations the user waits for
    utility,        // silent refreshes, Git status, junk cleaning: lower CPU and I/O priority
    fileOperations, // one at a time, in the order asked
};

class BackgroundLanes {
public:
    // Receives the task's stop token; it is also stopped when the lanes are destroyed.
    using Job = std::function<void(std::stop_token)>;
    using Write = std::function<void()>;

    virtual ~BackgroundLanes() = default;

    // Runs `job` on `lane` with the task's stop source.
    virtual void run(Lane lane, Job job, std::stop_source stop) = 0;
    void run(Lane lane, Job job) { run(lane, std::move(job), std::stop_source{}); }

    // Writes a file on the serial persistence lane. A write of `file` still waiting is replaced by the
    // newer one (it keeps the older one's place): only the newest content matters.
    virtual void persist(const std::string& file, Write write) = 0;
    // Returns once every write asked for before the call has ended.
    virtual void flush() = 0;

    // Drops the caller's hold on `held` where freeing it costs the main thread nothing (a replaced listing
    // of 100,000 rows takes milliseconds to free). Here: at once, on the caller's thread.
    virtual void release(std::shared_ptr<const void> held) { held.reset(); }
};

// Threads per lane for this machine: the processor count clamped to 2…8.
std::size_t userInitiatedThreadCount();

} // namespace vexo::viewmodel
