// The form in which a file name (or a path) is shown to a person, so that no name can pass for another:
// control characters become visible escapes as the command line prints them ("\n", "\x1b", "\u0085"),
// direction controls become escapes too (so they steer nothing), blanks at either end and invisible
// characters show. Only for showing: every operation keeps using the stored name.
#pragma once

#include <string>
#include <string_view>

namespace vexo::displayname {

// The visible form of `name`, UTF-8. Bytes that are not UTF-8 show as "\xNN".
std::string visible(std::string_view name);

// Whether `visible(name)` differs from the name.
bool needsEscapes(std::string_view name);

} // namespace vexo::displayname
