// Finds the files below a folder whose text contains a query, ignoring case, each with an excerpt of its first
// matching line; and recognises a filter text typed as an explicit content search ("content:").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "VexoTreskCore/Models/FileEntry.h"
#include "VexoTreskCore/Models/WalkGaps.h"

namespace ContentSearchEngine {

// Entries a recursive search examines at most.
inline constexpr std::int64_t kMaxExaminedEntries = 150'000;
// The leading bytes in which a zero byte marks a file as binary.
inline constexpr std::size_t kBinarySniffBytes = 4096;
// Bytes of a file looked at, at most.
inline constexpr std::size_t kMaxBytesRead = 524'288;
// Characters of an excerpt before it is cut and "…" appended.
inline constexpr std::size_t kSnippetCharacters = 96;

// 16 folder names (exact, case-sensitive) whose contents a recursive search never enters.
const std::unordered_set<std::string>& skippedFolders();
// 58 extensions, as written, of files that are never read; see isKnownBinaryExtension.
const std::vector<std::string>& knownBinaryExtensions();
// Whether the extension equals one of knownBinaryExtensions() without regard to case.
bool isKnownBinaryExtension(std::string_view extension);

// The query of a filter text that begins with "content:" in any letter case, trimmed; nothing when the text
// has no such prefix or nothing follows it.
std::optional<std::string> extractExplicitContentQuery(const std::string& text);

// The hits in the order of the walk (depth first, each folder in the order the file system lists it), at most
// `maxResults`. Only regular files of 1 to `maxFileBytes` bytes are read; links are never followed, binary
// files, noise folders and packages are passed over, hidden items take part only with `showHidden`. A
// recursive search examines at most kMaxExaminedEntries entries. Returns the hits found so far when `stop` is
// requested. Never throws: what cannot be read adds nothing, and is told in `gaps` when given (folders that
// could not be read; the cap on examined entries reached).
std::vector<FileEntry> searchContents(const std::string& folder, const std::string& query, bool recursive,
                                      bool showHidden, std::int64_t maxFileBytes, std::int64_t maxResults,
                                      std::stop_token stop = {}, WalkGaps* gaps = nullptr);

// "L", the 1-based number of the first line containing the query (ignoring case), ": " and that line trimmed
// and cut to kSnippetCharacters characters. Nothing when the file is not a regular file, cannot be read, is
// binary or has no matching line. Never blocks on a pipe or device.
std::optional<std::string> findFirstMatchSnippet(const std::string& path, const std::string& query);

} // namespace ContentSearchEngine
