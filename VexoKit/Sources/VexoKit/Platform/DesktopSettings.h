// Reading the desktop's own settings (GSettings), for the few places where the desktop decides behaviour.
#pragma once

#include <optional>
#include <string>

namespace vexo::desktopsettings {

// The string value of `key` in `schema`. Nothing when the schema is not installed or has no such key of
// type string: GSettings would abort the program on either, so both are looked up first.
std::optional<std::string> string(const std::string& schema, const std::string& key);

} // namespace vexo::desktopsettings
