// The recursive name search's folder readers (a bulk getdents64 reader and a readdir fallback) and the rule
// that decides which subfolders it goes down into, with the fixed tables of names and paths behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "VexoKit/Platform/DirectoryBatchReader.h"
#include "VexoTreskCore/Engine/RecursiveSearchEngine.h"

namespace RecursiveSearchEngine {

// One raw entry of a folder as a reader returns it.
struct RawDirEntry {
    std::string name;           // as stored
    std::string path;           // the folder's path, "/" and the name
    bool isDirectory = false;   // not a link to one
    bool isRegularFile = false; // not a link to one
    bool isSymbolicLink = false;
    bool isHiddenFlag = false; // listed in the folder's ".hidden"; a leading dot alone does not set it
    bool isMountPoint = false; // a mount root or an automount trigger
    bool isDifferentDevice = false;
    std::int64_t logicalSize = 0; // never negative; 0 when not read
    double modifiedTimestamp = 0; // seconds since 1970; 0 when not read

    friend bool operator==(const RawDirEntry&, const RawDirEntry&) = default;
};

// The buffer size of each worker's bulk reader.
inline constexpr std::size_t kBulkReadBufferBytes = 131072;

// 32 lower-case names of build, cache and version-control folders, compared with a folder's lower-cased name.
const std::unordered_set<std::string>& defaultNoiseFolderNamesLowercased();
// 19 lower-case extensions of folders that present themselves as one item.
const std::unordered_set<std::string>& opaquePackageExtensions();
// Virtual and system trees never entered below a search root: /proc, /sys, /dev and /run.
const std::unordered_set<std::string>& systemVirtualRootPaths();
// 21 places below the home folder's "Library" kept out of a walk without Full Disk Access.
const std::vector<std::string>& libraryTCCTrapSubpaths();
// 7 heavy places below the home folder, read only when nothing else waits.
const std::unordered_set<std::string>& deferredHeavyHomeSubpaths();

// The folder's entries in the order the file system delivers them, read in batches into the worker's
// buffer. Folders and entries of unknown type get one statx (device, mount root); regular files and links
// one only when `readFileAttributes` is set (size, modification time; a link's size is its own length). Empty when the folder is missing, unreadable, not a
// folder or a link; nothing when the file system refuses the bulk read, so the caller uses the fallback.
std::optional<std::vector<RawDirEntry>> readDirectoryBulk(const std::string& path,
                                                          vexo::fs::DirectoryBatchReader& buffer,
                                                          std::optional<std::uint64_t> expectedDeviceID,
                                                          bool readFileAttributes = true);

// readDirectoryBulk handing the entries over in chunks of at most kBulkReadChunkEntries as they are read,
// so a huge folder is never held whole; a chunk is valid during the call only. False when the file system
// refuses the bulk read before the first chunk was handed over (the caller then uses the fallback); a refusal
// after that ends the folder like any other read error, keeping what was handed over.
inline constexpr std::size_t kBulkReadChunkEntries = 4096;
// A folder that could not be opened leaves its errno in `openError` when given.
bool readDirectoryBulkInChunks(const std::string& path, vexo::fs::DirectoryBatchReader& buffer,
                               std::optional<std::uint64_t> expectedDeviceID, bool readFileAttributes,
                               const std::function<void(std::span<const RawDirEntry>)>& onChunk,
                               int* openError = nullptr);

// The slow reader (readdir and a statx per entry); never reports another device. Empty on any failure.
std::vector<RawDirEntry> readDirectoryFallback(const std::string& path);

// Whether the search goes down into a subfolder found under `rootPath`. Pure; reads nothing from disk.
bool shouldDescendIntoDirectory(const std::string& path, const std::string& name, bool isHiddenFlag,
                                bool isPackageExtension, const std::string& rootPath,
                                const RecursiveSearchOptions& options, bool effectiveIncludeHidden,
                                const std::string& userLibraryPath,
                                const std::unordered_set<std::string>& tccTrapPaths);

} // namespace RecursiveSearchEngine
