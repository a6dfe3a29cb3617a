// The distribution's identification from os-release (/etc/os-release, else /usr/lib/os-release).
#pragma once

#include <map>
#include <string>

namespace vexo::osrelease {

// Every KEY=value line, values unquoted and trimmed; empty when neither file can be read.
std::map<std::string, std::string> values();
// PRETTY_NAME, else "Linux".
std::string prettyName();

} // namespace vexo::osrelease
