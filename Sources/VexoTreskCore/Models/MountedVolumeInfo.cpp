/*
 * Builds a mounted volume's record, keyed by the mount point's normalized path, and derives its
 * used space and used fraction from the reported capacity and free space.
 */
#include "VexoTreskCore/Models/MountedVolumeInfo.h"

#include <algorithm>
#include <utility>

#include "VexoTreskCore/Models/FileURL.h"

MountedVolumeInfo::MountedVolumeInfo(std::string url, std::string name, bool isRemovable, bool isInternal,
                                     bool isReadOnly, std::string formatName, std::int64_t totalBytes,
                                     std::int64_t availableBytes)
    : id_(FileURL::path(url)),
      url_(std::move(url)),
      name_(std::move(name)),
      isRemovable_(isRemovable),
      isInternal_(isInternal),
      isReadOnly_(isReadOnly),
      formatName_(std::move(formatName)),
      totalBytes_(totalBytes),
      availableBytes_(availableBytes)
{
}

std::int64_t MountedVolumeInfo::usedBytes() const
{
    // Reported numbers are the file system's; a wrapping subtraction must not turn into a huge size.
    if (availableBytes_ >= totalBytes_) {
        return 0;
    }
    // The subtraction is done unsigned so it cannot overflow and is then clamped. Example: total
    // INT64_MAX with available -5 gives INT64_MAX + 5, which returns INT64_MAX.
    const auto difference = static_cast<std::uint64_t>(totalBytes_) - static_cast<std::uint64_t>(availableBytes_);
    return difference > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(difference);
}

double MountedVolumeInfo::usedFraction() const
{
    // A zero or negative capacity returns 0 before any division; the clamp also covers rounding at
    // the top.
    if (totalBytes_ < 1) {
        return 0.0;
    }
    return std::clamp(static_cast<double>(usedBytes()) / static_cast<double>(totalBytes_), 0.0, 1.0);
}
