// One command of the embedded terminal with what it printed; kept in memory only.
#pragma once

#include <cstdint>
#include <string>

#include "VexoKit/Platform/Date.h"

namespace vexo::viewmodel {

struct TerminalLogLine {
    std::string id; // upper-case UUID text
    std::string command;
    std::string workingDirectory;
    std::string output;
    std::int32_t exitCode = 0;
    vexo::Date timestamp;

    friend bool operator==(const TerminalLogLine&, const TerminalLogLine&) = default;
};

} // namespace vexo::viewmodel
