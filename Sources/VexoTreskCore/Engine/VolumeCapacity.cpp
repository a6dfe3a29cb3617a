/*
 * Reads the total bytes, the bytes an unprivileged user may still write and the read-only flag of
 * mounted file systems through statvfs, either one mount at a time or as a batch with a shared
 * time limit. readAll starts a detached helper thread for each mount that may block, reads the
 * other mounts on the calling thread, then waits on a shared PendingReads until every helper has
 * answered or the deadline passes. A process-wide set of hanging mount points stops a later batch
 * from asking again about a mount whose helper has not returned.
 */
#include "VexoTreskCore/Engine/VolumeCapacity.h"

#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <sys/statvfs.h>

#include "VexoKit/System/VexoMainThreadMark.h"

namespace VolumeCapacityReader {

namespace {

// Saturates instead of overflowing: 2^62 blocks of 4 bytes exceed max / 4, so the result is the
// int64 maximum. A block size of 0 gives 0.
std::int64_t bytes(std::uint64_t blocks, std::uint64_t blockSize)
{
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (blockSize != 0 && blocks > max / blockSize) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(blocks * blockSize);
}

// Mount points whose helper has not come back yet, across all lists of the process.
std::mutex hangingMutex;
// Guarded by hangingMutex. An entry lasts from a helper's start until its finish runs, however
// long that takes.
std::set<std::string> hangingMountPoints;

// readAll and every helper hold this through a shared_ptr, so a helper that answers after readAll
// has returned still writes into a live object.
struct PendingReads {
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<std::optional<VolumeCapacity>> results;
    std::size_t outstanding = 0;
};

} // namespace

std::optional<VolumeCapacity> read(const std::string& mountPoint)
{
    struct statvfs info {};
    if (::statvfs(mountPoint.c_str(), &info) != 0) {
        return std::nullopt;
    }
    // The block counts are in f_frsize units; f_bsize is used only when f_frsize is 0.
    const std::uint64_t blockSize = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    return VolumeCapacity{bytes(info.f_blocks, blockSize), bytes(info.f_bavail, blockSize),
                          (info.f_flag & ST_RDONLY) != 0};
}

std::vector<std::optional<VolumeCapacity>> readAll(const std::vector<Request>& requests,
                                                   std::chrono::milliseconds timeout, const Reader& reader)
{
    vexo::assertNotOnMainThread("VolumeCapacityReader::readAll");
    auto pending = std::make_shared<PendingReads>();
    pending->results.resize(requests.size());
    // The deadline is fixed before any helper starts, so time spent on the calling-thread reads
    // below counts against the same timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;

    for (std::size_t index = 0; index < requests.size(); ++index) {
        const auto& request = requests[index];
        if (!request.mayBlock) {
            continue;
        }
        {
            std::lock_guard lock(hangingMutex);
            // The insert fails while an earlier helper for this mount still hangs. The request is
            // then skipped, its slot stays empty, and it gets nothing.
            if (!hangingMountPoints.insert(request.mountPoint).second) {
                continue;
            }
        }
        {
            std::lock_guard lock(pending->mutex);
            // The helper is counted before its thread exists, so the wait cannot see zero before
            // this helper has answered.
            ++pending->outstanding;
        }
        const auto finish = [pending, index, mountPoint = request.mountPoint](std::optional<VolumeCapacity> capacity) {
            {
                std::lock_guard lock(hangingMutex);
                hangingMountPoints.erase(mountPoint);
            }
            std::lock_guard lock(pending->mutex);
            pending->results[index] = std::move(capacity);
            --pending->outstanding;
            pending->answered.notify_all();
        };
        try {
            std::thread([finish, reader, mountPoint = request.mountPoint] { finish(reader(mountPoint)); }).detach();
        } catch (const std::system_error&) {
            finish(std::nullopt); // no thread to be had: no capacity rather than a wait
        }
    }

    std::vector<std::optional<VolumeCapacity>> results(requests.size());
    for (std::size_t index = 0; index < requests.size(); ++index) {
        if (!requests[index].mayBlock) {
            results[index] = reader(requests[index].mountPoint);
        }
    }

    std::unique_lock lock(pending->mutex);
    // A helper that answers after the deadline still writes into pending->results, but too late
    // for its answer to be copied below.
    pending->answered.wait_until(lock, deadline, [&] { return pending->outstanding == 0; });
    for (std::size_t index = 0; index < requests.size(); ++index) {
        if (requests[index].mayBlock) {
            // The answers are copied while pending->mutex is held, so no helper writes into the
            // same slot during the copy.
            results[index] = pending->results[index];
        }
    }
    return results;
}

} // namespace VolumeCapacityReader
