// Finds an executable by name in a fixed order of places.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "VexoKit/Platform/Bundle.h"

namespace VexoBinaryLocator {

// Every place looked at, in order: the bundle's resources ("bin/" + name, then name), each extra folder,
// /usr/local/bin, /usr/bin, /bin, then each absolute folder of PATH. Names holding "/" have no candidates.
std::vector<std::string> candidates(const std::string& name, const vexo::Bundle& bundle,
                                    const std::vector<std::string>& extraSearchDirectories);

// The absolute folders of PATH, in order (relative entries are left out).
std::vector<std::string> searchPathDirectories();
// The first candidate that is a regular file we may execute.
std::optional<std::string> locate(const std::string& name, const vexo::Bundle& bundle = vexo::Bundle::main(),
                                  const std::vector<std::string>& extraSearchDirectories = {});

} // namespace VexoBinaryLocator
