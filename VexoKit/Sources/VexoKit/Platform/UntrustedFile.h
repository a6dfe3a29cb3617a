// Reading small files from folders other programs write into: no link is followed at the end of the path, a
// FIFO never blocks the reader, and anything but a small regular file is refused.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vexo::untrusted {

// The bytes of a regular file of at most `maxBytes`; nothing for a link, FIFO, folder, larger file, or (with
// `requireOwnedByUser`) a file that is not the user's.
std::optional<std::string> readRegularFile(const std::string& path, std::size_t maxBytes,
                                           bool requireOwnedByUser = false);
// The same for `name` inside an open folder.
std::optional<std::string> readRegularFileAt(int folderFd, const std::string& name, std::size_t maxBytes,
                                             bool requireOwnedByUser = false);

} // namespace vexo::untrusted
