// The one place where byte counts, savings, durations, rates and CSV fields become text.
// Every text uses fixed formats with a full stop as decimal separator, whatever the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace VexoByteFormatter {

// Decimal units: "999 B", "1.0 KB", "1.5 MB", "1.00 GB", "2.50 TB"; negative counts read "0 B".
std::string format(std::int64_t bytes);
// (original - optimized) / original * 100; 0 when original is below 1.
double savingsPercent(std::int64_t original, std::int64_t optimized);
// "mm:ss" below an hour, "h:mm:ss" from an hour on; NaN and negative durations read "00:00".
std::string formatDuration(double seconds);
// "999 B/s", "1.5 KB/s", "1.0 MB/s", "2.00 GB/s"; negative or NaN rates read "0 B/s".
std::string formatRate(double bytesPerSecond);
// Quoted CSV field, with an apostrophe before a leading = + - @ tab or carriage return.
std::string csvSafeField(std::string_view text);

} // namespace VexoByteFormatter
