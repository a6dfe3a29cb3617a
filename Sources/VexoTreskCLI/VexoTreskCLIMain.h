// The tool's entry: reads the argument list, runs one command and says how the process ends.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace VexoTreskCLIMain {

inline constexpr const char* kVersionLine = "vexotresk 1.0.7 (Vexora Suite)";

// The usage text, ending with one line break.
const std::string& usageText();

// Runs the command of `arguments` (the process arguments without the program path), printing reports on
// `out` and failures on `err`; returns the exit status: 0 done, 1 a failed operation, 2 a usage error.
int main(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// The path as typed made absolute and standard: a leading "~" or "~user" expanded, relative paths taken
// from the current folder, "." and ".." resolved by text (links untouched), no trailing "/" but for "/".
std::string resolvePath(std::string_view path);

// "vexotresk://open?path=…" and "vexotresk://dual?left=…&right=…" for resolved paths. Every byte but the
// unreserved characters and "/" is percent-encoded, so a name holding "&", "=", "+", "#" or "%" reaches
// the application as it is and can never add a query item of its own.
std::string openRequestURL(const std::string& path);
std::string dualRequestURL(const std::string& left, const std::string& right);

// Hands the URL to the desktop's handler for it through xdg-open (looked up on PATH, then in the system
// folders). Throws VexoProcessError when xdg-open is missing, std::system_error when it cannot be started,
// and std::runtime_error when it reports that no application took the URL.
void openURL(const std::string& url);

} // namespace VexoTreskCLIMain
