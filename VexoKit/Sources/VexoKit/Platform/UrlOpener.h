// Hands an address to the desktop's URL opener (xdg-open) without waiting for it; tests put a launcher of
// their own in its place to see the address.
#pragma once

#include <functional>
#include <string>

namespace vexo::urlopener {

using Launcher = std::function<void(const std::string& url)>;

// Returns at once; the outcome is not reported.
void open(const std::string& url);

// Replaces the launcher for the whole process; an empty function brings back xdg-open.
void setLauncher(Launcher launcher);

} // namespace vexo::urlopener
