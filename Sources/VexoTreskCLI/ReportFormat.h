// The shared look of the command-line reports: columns, kind markers and duration texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace CLIReportFormat {

// "[DIR]" for a folder, five blanks for anything else.
std::string kindMarker(bool isDirectory);

// The text padded with blanks, or cut, to exactly `width` UTF-16 code units. A character is never split:
// when a surrogate pair would straddle the edge it is left out and the column padded. Bytes that are not
// UTF-8 count one unit each and are kept.
std::string column(std::string_view text, std::size_t width);

// Seconds with two decimals and "s" ("0.25s").
std::string seconds(double durationSeconds);

// Below one second: whole milliseconds rounded half away from zero and "ms"; else seconds().
std::string searchTime(double durationSeconds);

// The share as a percentage, five characters wide with one decimal, then "%" (" 50.0%").
std::string percentage(double shareFraction);

} // namespace CLIReportFormat
