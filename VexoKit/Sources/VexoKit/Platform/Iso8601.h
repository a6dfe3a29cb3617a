// ISO-8601 timestamps in UTC, independent of the process's locale and time zone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "VexoKit/Platform/Date.h"

namespace vexo::iso8601 {

// "2026-12-13T18:23:26Z" (whole seconds, rounded down).
std::string format(Date date);
// "2026-12-13T18:23:26.123Z" (milliseconds, rounded down).
std::string formatWithFractionalSeconds(Date date);
// Accepts both forms above, any number of fractional digits, and "Z" or a "+hh:mm"/"-hh:mm" offset.
std::optional<Date> parse(std::string_view text);
// The whole-second form only, "Z" or an offset: the form the suite's buses exchange, where a fractional or
// numeric timestamp marks a record that no suite application wrote.
std::optional<Date> parseWholeSeconds(std::string_view text);

} // namespace vexo::iso8601
