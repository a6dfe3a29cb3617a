/*
 * Turns numbers into fixed-format display text with fmt, using decimal, power-of-1000 units chosen
 * by integer thresholds.
 */
#include "VexoKit/Utilities/VexoByteFormatter.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace VexoByteFormatter {

std::string format(std::int64_t bytes)
{
    // Negative counts are treated as 0; e.g. 1500 gives "1.5 KB" and 2500000000 gives "2.50 GB".
    const std::int64_t n = bytes < 0 ? 0 : bytes;
    const auto value = static_cast<double>(n);
    if (n <= 999) {
        return fmt::format("{} B", n);
    }
    if (n <= 999'999) {
        return fmt::format("{:.1f} KB", value / 1e3);
    }
    if (n <= 999'999'999) {
        return fmt::format("{:.1f} MB", value / 1e6);
    }
    if (n <= 999'999'999'999) {
        return fmt::format("{:.2f} GB", value / 1e9);
    }
    return fmt::format("{:.2f} TB", value / 1e12);
}

double savingsPercent(std::int64_t original, std::int64_t optimized)
{
    if (original < 1) {
        return 0;
    }
    // The result is not clamped: an optimized size larger than the original gives a negative
    // result, e.g. 100 to 150 gives -50.
    return (static_cast<double>(original) - static_cast<double>(optimized)) / static_cast<double>(original) * 100.0;
}

std::string formatDuration(double seconds)
{
    // Not-a-number reads as zero; anything past the 64-bit range is clamped instead of overflowing.
    double rounded = std::isnan(seconds) ? 0.0 : std::round(seconds);
    constexpr double kLargest = 9.2233720368547748e18; // below INT64_MAX and exactly representable
    if (rounded < 0) {
        rounded = 0;
    }
    if (rounded > kLargest) {
        rounded = kLargest;
    }
    // Rounding to whole seconds happens first, e.g. 59.6 gives "01:00" and 3725 gives "1:02:05";
    // hours are not padded.
    const auto s = static_cast<std::int64_t>(rounded);
    const std::int64_t hours = s / 3600;
    const std::int64_t minutes = (s % 3600) / 60;
    const std::int64_t secs = s % 60;
    if (s < 3600) {
        return fmt::format("{:02}:{:02}", minutes, secs);
    }
    return fmt::format("{}:{:02}:{:02}", hours, minutes, secs);
}

std::string formatRate(double bytesPerSecond)
{
    const double r = (std::isnan(bytesPerSecond) || bytesPerSecond < 0) ? 0.0 : bytesPerSecond;
    if (r < 1000) {
        // Below 1000 the rate is rounded to a whole number of bytes.
        return fmt::format("{} B/s", static_cast<std::int64_t>(std::round(r)));
    }
    if (r < 1e6) {
        return fmt::format("{:.1f} KB/s", r / 1e3);
    }
    if (r < 1e9) {
        return fmt::format("{:.1f} MB/s", r / 1e6);
    }
    return fmt::format("{:.2f} GB/s", r / 1e9);
}

std::string csvSafeField(std::string_view text)
{
    std::string result = "\"";
    if (!text.empty()) {
        const char first = text.front();
        // A leading apostrophe makes spreadsheet programs show the field as text instead of
        // evaluating it as a formula. Embedded quotes are doubled, so =A"1 becomes "'=A""1".
        if (first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r') {
            result += '\'';
        }
    }
    for (char c : text) {
        if (c == '"') {
            result += "\"\"";
        } else {
            result += c;
        }
    }
    result += '"';
    return result;
}

} // namespace VexoByteFormatter
