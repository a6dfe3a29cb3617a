// The stages of the duplicate search below findDuplicates: the walk that files regular files by size, and
// the quick hash over a file's head and tail that narrows a size group before whole files are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "VexoTreskCore/Models/WalkGaps.h"

namespace FileInspectorEngine {

inline constexpr std::size_t kQuickHashBlock = 8192;
// Larger files get their tail hashed as well as their head.
inline constexpr std::int64_t kQuickHashTailThreshold = 16384;

// SHA-256 over the first 8192 bytes and, when `size` (the size seen by the walk) is above 16384, the 8192
// bytes at size − 8192, in lower-case hexadecimal. Nothing when the file cannot be opened as a regular file
// or a read fails.
std::optional<std::string> quickHash(const std::string& path, std::int64_t size);

// The regular files of at least `minSizeBytes` below the folder (or directly in it), by size, each list in
// ascending order of path. Hidden items (a leading "." or a line in the folder's ".hidden") are not listed
// nor entered, packages and links not entered. Unreadable folders are passed over, and counted in `gaps`
// when given.
std::map<std::int64_t, std::vector<std::string>> groupFilesBySizeSync(const std::string& url, bool recursive,
                                                                      std::int64_t minSizeBytes,
                                                                      std::stop_token stop = {},
                                                                      WalkGaps* gaps = nullptr);

} // namespace FileInspectorEngine
