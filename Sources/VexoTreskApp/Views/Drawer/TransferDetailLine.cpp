#include "VexoTreskApp/Views/Drawer/TransferDetailLine.h"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "VexoKit/Utilities/VexoByteFormatter.h"

namespace vexo::app {

namespace {

constexpr double kShownRateAbove = 1024;
// 2^63: the first double that no longer fits a signed 64-bit count.
constexpr double kRateLimit = 9223372036854775808.0;

} // namespace

std::string transferDetailLine(const TransferJobSnapshot& job)
{
    std::string line = fmt::format("{}/{}", job.completedItems(), job.totalItems());
    if (job.totalBytes() >= 1) {
        line += fmt::format(" · {} / {}", VexoByteFormatter::format(job.completedBytes()),
                            VexoByteFormatter::format(job.totalBytes()));
    }
    // A rate that is not a number, or too large for a byte count, says nothing worth showing.
    const double rate = job.bytesPerSecond();
    if (std::isfinite(rate) && rate > kShownRateAbove && rate < kRateLimit) {
        line += fmt::format(" · {}/s", VexoByteFormatter::format(static_cast<std::int64_t>(rate)));
    }
    if (job.usedAPFSClone()) {
        line += " · Reflink Clone ⚡";
    }
    return line;
}

} // namespace vexo::app
