// Capacity and read-only state of mounted file systems (statvfs), with a time limit for the ones whose
// server may never answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct VolumeCapacity {
    std::int64_t totalBytes = 0;
    std::int64_t availableBytes = 0; // what an unprivileged user may still write
    bool isReadOnly = false;

    friend bool operator==(const VolumeCapacity&, const VolumeCapacity&) = default;
};

namespace VolumeCapacityReader {

// Time one list waits, in total, for the mounts that may block.
inline constexpr std::chrono::milliseconds kBlockingReadTimeout{1500};

using Reader = std::function<std::optional<VolumeCapacity>(const std::string& mountPoint)>;

// statvfs of the mount point; nothing when it fails.
std::optional<VolumeCapacity> read(const std::string& mountPoint);

struct Request {
    std::string mountPoint;
    bool mayBlock = false; // a network or FUSE mount, whose statvfs can hang while its server is gone
};

// One answer per request, in order. Requests that may block are read at once, each on a helper thread, and
// waited for at most `timeout` together; one that does not answer in time gets nothing, and its helper is left
// to finish on its own. While such a helper still hangs, that mount point is not asked again (it gets nothing
// at once), so a dead server costs one thread, not one per list. The others are read on the calling thread.
std::vector<std::optional<VolumeCapacity>> readAll(const std::vector<Request>& requests,
                                                   std::chrono::milliseconds timeout = kBlockingReadTimeout,
                                                   const Reader& reader = read);

} // namespace VolumeCapacityReader
