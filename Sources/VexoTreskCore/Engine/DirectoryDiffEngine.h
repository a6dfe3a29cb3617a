// Comparison of two folder trees by relative path, and the synchronisation that brings them into line.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <stop_token>
#include <string>

#include "VexoTreskCore/Models/DiffModels.h"

namespace DirectoryDiffEngine {

// What the application and the command-line tool scan per side.
inline constexpr std::int64_t kDefaultMaxEntriesPerSide = 50000;
// Digests are read in chunks of this size.
inline constexpr std::size_t kHashChunkSize = 262144;

// Blocks; run it on a background thread. Never fails: what could not be read (a root, a folder, the part
// beyond the cap of maxEntriesPerSide entries, pre-order with names in byte order within a folder) is
// missing from the items and named in the report's gaps. A stop request ends the comparison with the
// items classified so far. Roots are read as named (a link to a folder included); nothing below them is
// followed, and any depth is walked with a bounded number of descriptors.
DirectoryDiffReport compare(const std::string& leftRoot, const std::string& rightRoot, bool includeHidden,
                            bool compareByHash, std::int64_t maxEntriesPerSide, std::stop_token stop = {});

// Copies, overwrites or trashes the selected items (every non-identical item when no selection is given)
// as the mode says. Never throws: each failure is one text in errors. Writes and trashes stay inside the
// destination root: a path that passes through a link there is refused. Nothing happens when a root
// could not be read; where a side may hold items the scan did not see, nothing is trashed and a "new"
// copy never replaces what it finds. An item is skipped, with the message "<name>: changed since the
// comparison", when either side no longer has the size and modification time the report recorded, or now
// holds something where the report saw nothing.
DirectorySyncResult sync(const DirectoryDiffReport& report, DirectorySyncMode mode,
                         const std::optional<std::set<std::string>>& selectedRelativePaths = std::nullopt);

// SHA-256 of a regular file in lower-case hexadecimal; nothing for anything else (links, FIFOs, devices)
// or when it cannot be opened or read to the end.
std::optional<std::string> sha256Hex(const std::string& path);

} // namespace DirectoryDiffEngine
