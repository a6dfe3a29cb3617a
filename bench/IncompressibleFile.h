#pragma once
// Test data for the copy benches: files of pseudo-random bytes, so that neither compression nor sparse
// files can spare a copy any of its work. The same seed gives the same bytes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vexo::bench {

// Writes `size` bytes to `path` (created or emptied); ends the program when the file cannot be written whole.
inline void writeIncompressibleFile(const std::string& path, std::uint64_t size, std::uint64_t seed)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::vector<std::uint64_t> block(131072);
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (std::uint64_t written = 0; written < size;) {
        for (auto& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        const std::uint64_t step = std::min<std::uint64_t>(size - written, block.size() * sizeof(std::uint64_t));
        if (::write(fd, block.data(), step) != static_cast<ssize_t>(step)) {
            std::perror(path.c_str());
            std::exit(1);
        }
        written += step;
    }
    if (::close(fd) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

} // namespace vexo::bench
