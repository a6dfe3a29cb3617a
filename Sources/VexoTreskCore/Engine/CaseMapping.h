// Locale-independent Unicode case mapping of UTF-8 texts (file names, kinds, filter tokens).
#pragma once

#include <string>
#include <string_view>

namespace CaseMapping {

// Full Unicode lower/upper case in the root locale, so the result never depends on the user's language
// ("I" always lower-cases to "i"). Bytes that are not valid UTF-8 keep their value: only ASCII letters of
// such a text are mapped, so a name's bytes are never replaced.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

} // namespace CaseMapping
