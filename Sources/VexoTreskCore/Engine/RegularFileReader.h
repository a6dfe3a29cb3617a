// Reading the content of regular files only: opened without following links and without blocking, checked
// after opening, and read with explicit caps, so a FIFO, a device or a swapped-in link is never read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoKit/Platform/FileSystem.h"

namespace RegularFileReader {

struct OpenedFile {
    vexo::fs::UniqueFd fd;
    std::int64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// What a link at the end of the path means: walks never follow one; content a user asks for by name (a
// checksum, a preview, the quick editor) is read through it, as every checksum tool does.
enum class FinalLink { refuse, follow };

// Opens `path` read-only and without blocking (O_NOFOLLOW unless the final link is followed), then checks
// with fstat that a regular file was opened. Returns 0 and fills `file`, or the errno value: ELOOP for a
// refused link, EISDIR for a folder, EINVAL for any other kind of item (FIFO, socket, device), also one
// reached through a link.
int open(const std::string& path, OpenedFile& file, FinalLink finalLink = FinalLink::refuse);

// Reads from the current position until `maxBytes` are read or the file ends. Throws std::system_error on
// a read error (never taken for the end of the file).
std::string readUpTo(int fd, std::size_t maxBytes);

// Reads up to `maxBytes` at `offset`; fewer only at the end of the file. Throws std::system_error.
std::string readAt(int fd, std::int64_t offset, std::size_t maxBytes);

// Reads the whole file from the current position in chunks of the buffer's size, handing each to `consume`.
// Returns the number of bytes read. Throws std::system_error on a read error.
std::int64_t readChunks(int fd, std::vector<char>& buffer, const std::function<void(std::string_view)>& consume);

} // namespace RegularFileReader
