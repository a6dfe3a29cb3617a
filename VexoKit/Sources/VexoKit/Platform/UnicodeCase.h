// Letter case of identifiers and labels by Unicode's rules in the root locale, so the user's locale never
// changes a comparison ("I" stays "i" for a Turkish user).
#pragma once

#include <string>
#include <string_view>

namespace vexo::unicode {

// The Unicode lower-case mapping; text that is not valid UTF-8 comes back unchanged.
std::string lowercased(std::string_view text);
// Whether the two texts are the same under Unicode case folding.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace vexo::unicode
