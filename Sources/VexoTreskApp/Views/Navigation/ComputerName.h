// The computer's name as the This PC header shows it: the pretty host name the desktop lets the user set,
// else the kernel's host name.
#pragma once

#include <string>

namespace vexo::app {

inline constexpr const char* kMachineInfoPath = "/etc/machine-info";

// PRETTY_HOSTNAME of `machineInfoPath` (an environment-style file, values optionally quoted) when it holds
// one, else gethostname(). Reads the file: never on the GUI thread.
std::string computerDisplayName(const std::string& machineInfoPath = kMachineInfoPath);

// The kernel's host name (no file is read).
std::string kernelHostName();

// The PRETTY_HOSTNAME value of machine-info text; empty when absent or blank.
std::string prettyHostnameIn(const std::string& machineInfo);

} // namespace vexo::app
