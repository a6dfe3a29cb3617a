// The shared look of the command-line reports: columns, kind markers and duration texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "VexoTreskCore/Models/WalkGaps.h"

namespace CLIReportFormat {

// The text with every control character (C0, DEL, C1) shown as a visible escape ("\\n", "\\t", "\\r",
// "\\x1b", "\\u0085"), so that a name can neither steer the terminal nor break one entry over two lines.
// Everything else, bytes that are not UTF-8 included, is kept as it is.
// With `keepLineBreaks`, "\\n" stays a line break (for error texts that span lines).
std::string printable(std::string_view text, bool keepLineBreaks = false);

// The number with a comma between thousands ("150,000").
std::string thousands(std::int64_t value);

// The standard-error line of a walk that could not read every folder: how many, and the first of them.
std::string unreadableFoldersLine(std::int64_t count, const std::string& firstPath);

// The standard-error lines of a walk that was cut short by its cap or could not read every folder;
// empty when it was whole. `cap` is the number of entries the walk may examine.
std::string walkGapLines(const WalkGaps& gaps, std::int64_t cap);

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
