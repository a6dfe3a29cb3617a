// Streaming SHA-256 of a file, and a cheap fingerprint from a file's size, head and tail.
#pragma once

#include <cstdint>
#include <string>

namespace VexoChecksum {

// 64 lower-case hexadecimal digits. A chunk size below 1 reads in 1 MiB chunks.
// Throws std::system_error when the file cannot be opened or read (a read error is never an early end).
std::string sha256(const std::string& path, std::int64_t chunkSize = 1 << 20);

// SHA-256 over the size (8 bytes, little-endian), up to sampleBytes from the start and, when the file is
// longer than the sample, up to sampleBytes from offset size - sampleBytes. A sample size below 1 is
// treated as 1 so the fingerprint never degrades to the size alone. Throws std::system_error.
std::string partialFingerprint(const std::string& path, std::int64_t sampleBytes);

} // namespace VexoChecksum
