// Random (version 4) UUIDs in upper-case text form, as identifiers in stored records use them.
#pragma once

#include <string>
#include <string_view>

namespace vexo::uuid {

// "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"
std::string make();
// True for 8-4-4-4-12 hexadecimal digits in either letter case.
bool isValid(std::string_view text);

} // namespace vexo::uuid
