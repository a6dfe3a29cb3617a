// Which birth time of a statx answer is a real creation date.
#pragma once

#include <optional>

#include "VexoKit/Platform/FileSystem.h"

namespace vexo::fs {

// The birth time statx gave: nothing when the file system did not report one, or reported the epoch itself,
// which file systems and images that keep no birth time hand out (never a real creation date).
std::optional<Timestamp> birthTime(bool reported, Timestamp raw);

} // namespace vexo::fs
