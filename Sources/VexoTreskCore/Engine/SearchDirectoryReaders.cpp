/*
 * Reads one folder's entries for a recursive search and decides which subfolders the search may
 * enter. The bulk reader opens the folder without following a link and pulls names through a
 * caller-supplied batch reader. It runs statx only on entries whose kind or attributes it needs,
 * and hands entries to a callback in chunks of at most kBulkReadChunkEntries, reusing the chunk's
 * storage. readDirectoryBulk gathers those chunks into one vector, and readDirectoryFallback reads
 * through readdir and stats every entry. The static name and path sets supply the filters that
 * shouldDescendIntoDirectory applies.
 */
#include "VexoTreskCore/Engine/SearchDirectoryReaders.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoTreskCore/Engine/CaseMapping.h"

namespace RecursiveSearchEngine {

namespace {

// "/" already ends in a slash, so its entry "a" becomes "/a" rather than "//a".
std::string entryPrefix(const std::string& folder) { return folder == "/" ? folder : folder + "/"; }

// A flag that is already set stays set; an empty list leaves every entry untouched.
void applyHiddenList(int directoryFd, std::vector<RawDirEntry>& entries)
{
    const auto listed = vexo::fs::hiddenNamesAt(directoryFd);
    if (listed.empty()) {
        return;
    }
    for (auto& entry : entries) {
        entry.isHiddenFlag = entry.isHiddenFlag || listed.contains(entry.name);
    }
}

// One statx relative to the open folder, never following a link nor triggering an automount.
bool statEntry(int directoryFd, const char* name, bool withSizeAndTime, struct statx& result)
{
    // The type is always asked for; size and modification time only when the caller wants
    // attributes. AT_STATX_DONT_SYNC takes cached attributes rather than syncing with a remote
    // file system.
    const unsigned mask = STATX_TYPE | (withSizeAndTime ? (STATX_SIZE | STATX_MTIME) : 0u);
    return ::statx(directoryFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, mask, &result) == 0;
}

// A bit counts only when the kernel reports it as supported in the mask and also set, so an
// unsupported attribute reads as false.
bool hasAttribute(const struct statx& result, std::uint64_t attribute)
{
    return (result.stx_attributes_mask & attribute) && (result.stx_attributes & attribute);
}

// Mount and device checks run only for folders, and isDifferentDevice stays false when no device
// is expected.
void fillFromStat(RawDirEntry& entry, const struct statx& result, bool withSizeAndTime,
                  std::optional<std::uint64_t> expectedDeviceID)
{
    entry.isDirectory = S_ISDIR(result.stx_mode);
    entry.isRegularFile = S_ISREG(result.stx_mode);
    entry.isSymbolicLink = S_ISLNK(result.stx_mode);
    if (entry.isDirectory) {
        entry.isMountPoint = hasAttribute(result, STATX_ATTR_MOUNT_ROOT) || hasAttribute(result, STATX_ATTR_AUTOMOUNT);
        const std::uint64_t device = makedev(result.stx_dev_major, result.stx_dev_minor);
        entry.isDifferentDevice = expectedDeviceID && device != *expectedDeviceID;
    }
    // A folder has no logical size of its own; its block figure is not one.
    if (withSizeAndTime && !entry.isDirectory && (result.stx_mask & STATX_SIZE)) {
        // Clamped so that an unsigned size above INT64_MAX cannot turn negative in the signed
        // field.
        entry.logicalSize = result.stx_size > static_cast<std::uint64_t>(INT64_MAX)
            ? INT64_MAX
            : static_cast<std::int64_t>(result.stx_size);
    }
    if (withSizeAndTime && (result.stx_mask & STATX_MTIME)) {
        // Seconds plus nanoseconds as a fraction: 5 s and 500000000 ns give 5.5.
        entry.modifiedTimestamp
            = static_cast<double>(result.stx_mtime.tv_sec) + static_cast<double>(result.stx_mtime.tv_nsec) / 1e9;
    }
}

} // namespace

// Stored lowercased, so a caller compares a lowercased folder name; "Node_Modules" matches
// "node_modules".
const std::unordered_set<std::string>& defaultNoiseFolderNamesLowercased()
{
    static const std::unordered_set<std::string> names = {
        ".git",
        "node_modules",
        ".build",
        "deriveddata",
        "target",
        ".trash",
        "pods",
        ".venv",
        "__pycache__",
        ".swiftpm",
        ".next",
        ".nuxt",
        ".turbo",
        ".cache",
        "vendor",
        "xcuserdata",
        "coresimulator",
        "caches",
        "cache",
        "code cache",
        "gpucache",
        "grshadercache",
        "graphitedawncache",
        "dawngraphitecache",
        "dawnwebgpucache",
        "shadercache",
        "service worker",
        "cachestorage",
        "cache_data",
        "cacheddata",
        "crashpad",
        "blob_storage",
    };
    return names;
}

// Lowercase extensions without their dot.
const std::unordered_set<std::string>& opaquePackageExtensions()
{
    static const std::unordered_set<std::string> extensions = {
        "app",           "framework",    "xcarchive", "dsym",    "bundle", "kext",      "plugin",
        "photoslibrary", "musiclibrary", "tvlibrary", "appex",   "xpc",    "xcodeproj", "xcworkspace",
        "playground",    "rtfd",         "pages",     "numbers", "key",
    };
    return extensions;
}

// Matched against whole paths, so only "/proc" itself is refused; the search never reaches
// "/proc/1" because it stops at "/proc".
const std::unordered_set<std::string>& systemVirtualRootPaths()
{
    // Kernel and runtime trees: pseudo-files, device nodes and sockets, never user files. /home stays
    // searchable, since users' folders live there.
    static const std::unordered_set<std::string> paths = {"/proc", "/sys", "/dev", "/run"};
    return paths;
}

// Paths relative to a library folder, without a leading slash.
const std::vector<std::string>& libraryTCCTrapSubpaths()
{
    static const std::vector<std::string> subpaths = {
        "Accounts",
        "Application Support/AddressBook",
        "Application Support/CallHistoryDB",
        "Application Support/MobileSync",
        "Application Support/com.apple.TCC",
        "Biome",
        "Calendars",
        "CloudStorage",
        "Contacts",
        "Containers",
        "Cookies",
        "Daemon Containers",
        "Group Containers",
        "HomeKit",
        "Mail",
        "Messages",
        "Mobile Documents",
        "PersonalizationPortrait",
        "Reminders",
        "Safari",
        "Suggestions",
    };
    return subpaths;
}

// Paths relative to a home folder, without a leading slash.
const std::unordered_set<std::string>& deferredHeavyHomeSubpaths()
{
    static const std::unordered_set<std::string> subpaths = {
        "Library/Developer",
        "Library/Android",
        "Library/Application Support/Herd",
        "Library/Application Support/Steam",
        "Library/Application Support/UnityHub",
        "Library/Application Support/UnrealEngine",
        "Library/Logs",
    };
    return subpaths;
}

// Returns true when the folder was read, or when opening failed with EPERM, ENOENT, EACCES,
// ENOTDIR or ELOOP. Returns false for any other open error, or when the batch read reported
// EINVAL, ENOTSUP or EOPNOTSUPP before any chunk went out. openError, when given, receives the
// open's errno.
bool readDirectoryBulkInChunks(const std::string& path, vexo::fs::DirectoryBatchReader& buffer,
                               std::optional<std::uint64_t> expectedDeviceID, bool readFileAttributes,
                               const std::function<void(std::span<const RawDirEntry>)>& onChunk, int* openError)
{
    // With O_NOFOLLOW a link fails with ELOOP, which the return below treats as handled rather
    // than as a failure.
    const int fd = vexo::fs::openAnyLength(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (openError != nullptr) {
            *openError = error;
        }
        return error == EPERM || error == ENOENT || error == EACCES || error == ENOTDIR || error == ELOOP;
    }
    const vexo::fs::UniqueFd owner(fd);
    const std::string prefix = entryPrefix(path);

    // The chunk's entries are reused from one chunk to the next, so their texts keep their storage.
    std::vector<RawDirEntry> chunk;
    std::size_t used = 0;
    // A folder that fits in one chunk reads its ".hidden" only when it has one; a larger folder reads it before
    // its first chunk is handed over, since its entries cannot wait for the end of the folder.
    bool hasHiddenList = false;
    bool streaming = false;
    std::unordered_set<std::string> hiddenNames;
    while (buffer.readBatch(fd)) {
        vexo::fs::RawDirectoryEntry raw;
        while (buffer.next(raw)) {
            // The chunk grows only until it first holds kBulkReadChunkEntries; after that, slots
            // are overwritten.
            if (used == chunk.size()) {
                chunk.emplace_back();
            }
            RawDirEntry& entry = chunk[used++];
            entry.name.assign(raw.name);
            entry.path.assign(prefix).append(entry.name);
            // Every field is reset because the slot may still hold an entry from the previous
            // chunk.
            entry.isDirectory = entry.isRegularFile = entry.isSymbolicLink = false;
            entry.isHiddenFlag = entry.isMountPoint = entry.isDifferentDevice = false;
            entry.logicalSize = 0;
            entry.modifiedTimestamp = 0;
            using vexo::fs::EntryType;
            // Size terms weigh a link by its own length, as the fallback reader and the match rows do.
            const bool needsStat = raw.type == EntryType::directory || raw.type == EntryType::unknown
                || ((raw.type == EntryType::file || raw.type == EntryType::symlink) && readFileAttributes);
            struct statx result { };
            // When the stat fails or is skipped, the kind comes from the folder's own record of
            // the entry.
            if (needsStat && statEntry(fd, raw.name, readFileAttributes, result)) {
                fillFromStat(entry, result, readFileAttributes, expectedDeviceID);
            } else {
                // Gone since the folder was read, or nothing more is needed: the folder's own record tells.
                entry.isDirectory = raw.type == EntryType::directory;
                entry.isRegularFile = raw.type == EntryType::file;
                entry.isSymbolicLink = raw.type == EntryType::symlink;
            }
            // Before streaming, flags stay false and the loop only notes whether a ".hidden" file
            // exists; the flags are set after the last batch.
            if (streaming) {
                entry.isHiddenFlag = !hiddenNames.empty() && hiddenNames.contains(entry.name);
            } else {
                hasHiddenList = hasHiddenList || (entry.name == ".hidden" && !entry.isDirectory);
            }
            // On the first full chunk the list is read once, the flags of the entries already in
            // the chunk are set, and each later entry is flagged as it is read.
            if (used == kBulkReadChunkEntries) {
                if (!streaming) {
                    streaming = true;
                    hiddenNames = vexo::fs::hiddenNamesAt(fd);
                    for (std::size_t i = 0; i < used && !hiddenNames.empty(); ++i) {
                        chunk[i].isHiddenFlag = hiddenNames.contains(chunk[i].name);
                    }
                }
                onChunk(std::span<const RawDirEntry>(chunk.data(), used));
                used = 0;
            }
        }
    }
    // Only while no chunk has been handed over can the caller start again with another reader;
    // once chunks have gone out, the error is passed over and the entries read so far are kept.
    if (const int error = buffer.error(); !streaming && (error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP)) {
        return false;
    }
    // A folder of 10 entries that includes ".hidden" gets its flags set here, before its single
    // onChunk call.
    if (!streaming && hasHiddenList) {
        const auto listed = vexo::fs::hiddenNamesAt(fd);
        for (std::size_t i = 0; i < used && !listed.empty(); ++i) {
            chunk[i].isHiddenFlag = listed.contains(chunk[i].name);
        }
    }
    if (used > 0) {
        onChunk(std::span<const RawDirEntry>(chunk.data(), used));
    }
    return true;
}

// Empty, not nullopt, when the folder could not be opened for one of the reasons the chunk reader
// treats as handled.
std::optional<std::vector<RawDirEntry>> readDirectoryBulk(const std::string& path,
                                                          vexo::fs::DirectoryBatchReader& buffer,
                                                          std::optional<std::uint64_t> expectedDeviceID,
                                                          bool readFileAttributes)
{
    std::vector<RawDirEntry> entries;
    const bool read = readDirectoryBulkInChunks(path, buffer, expectedDeviceID, readFileAttributes,
                                                [&](std::span<const RawDirEntry> chunk) {
                                                    entries.insert(entries.end(), chunk.begin(), chunk.end());
                                                });
    if (!read) {
        return std::nullopt;
    }
    return entries;
}

std::vector<RawDirEntry> readDirectoryFallback(const std::string& path)
{
    std::vector<RawDirEntry> entries;
    // Opened without O_NOFOLLOW, so a link to a folder is followed.
    const int opened = vexo::fs::openAnyLength(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = opened < 0 ? nullptr : ::fdopendir(opened);
    if (folder == nullptr) {
        if (opened >= 0) {
            ::close(opened);
        }
        return entries;
    }
    const int fd = ::dirfd(folder);
    const std::string prefix = entryPrefix(path);
    bool hasHiddenList = false;
    while (const dirent* raw = ::readdir(folder)) {
        const std::string_view name(raw->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        const auto stat = vexo::fs::statAt(fd, raw->d_name, false);
        // An entry that cannot be stated is left out entirely.
        if (!stat) {
            continue;
        }
        RawDirEntry entry;
        entry.name = name;
        entry.path = prefix + entry.name;
        entry.isDirectory = stat->isDirectory();
        entry.isRegularFile = stat->isRegular();
        entry.isSymbolicLink = stat->isSymlink();
        // isDifferentDevice is never set by this reader and stays false.
        entry.isMountPoint = stat->mountRoot;
        entry.logicalSize
            = stat->size > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(stat->size);
        entry.modifiedTimestamp
            = static_cast<double>(stat->modified.seconds) + static_cast<double>(stat->modified.nanoseconds) / 1e9;
        hasHiddenList = hasHiddenList || (entry.name == ".hidden" && !entry.isDirectory);
        entries.push_back(std::move(entry));
    }
    if (hasHiddenList) {
        // applyHiddenList reads the folder's list through the descriptor that still belongs to the
        // DIR.
        applyHiddenList(fd, entries);
        for (auto& entry : entries) {
            // Dot-names are hidden by their name; the flag stands for the list alone.
            entry.isHiddenFlag = entry.isHiddenFlag && !entry.name.starts_with('.');
        }
    }
    ::closedir(folder);
    return entries;
}

bool shouldDescendIntoDirectory(const std::string& path, const std::string& name, bool isHiddenFlag,
                                bool isPackageExtension, const std::string& rootPath,
                                const RecursiveSearchOptions& options, bool effectiveIncludeHidden,
                                const std::string& userLibraryPath, const std::unordered_set<std::string>& tccTrapPaths)
{
    // The root and every folder above it are always entered, so that the walk can reach the root.
    // With root "/home/a/proj", "/home/a" passes because the next character is '/', while
    // "/home/ab" fails.
    if (path == rootPath || (path == "/" && rootPath.starts_with('/'))
        || (rootPath.size() > path.size() && rootPath.starts_with(path) && rootPath[path.size()] == '/')) {
        return true;
    }
    // Checked after the root rule, so a search rooted at "/proc" still enters it.
    if (systemVirtualRootPaths().contains(path)) {
        return false;
    }
    const std::string lowerName = CaseMapping::lowercased(name);
    // Without full-disk access, known protected paths and photo, music and TV libraries are never
    // entered.
    if (!options.hasFullDiskAccess) {
        if (tccTrapPaths.contains(path) || lowerName.ends_with(".photoslibrary") || lowerName.ends_with(".musiclibrary")
            || lowerName.ends_with(".tvlibrary")) {
            return false;
        }
    }
    if (!effectiveIncludeHidden) {
        if (name.starts_with('.')) {
            return false;
        }
        // A folder hidden by the list is entered only when it is the user library and the options
        // include it.
        if (isHiddenFlag && !(path == userLibraryPath && options.includeUserLibrary)) {
            return false;
        }
    }
    if (isPackageExtension && !options.descendIntoPackages) {
        return false;
    }
    // Compared lowercased, so "Caches" and "CACHES" both match "caches".
    if (!options.includeCachesAndNoise && defaultNoiseFolderNamesLowercased().contains(lowerName)) {
        return false;
    }
    return true;
}

} // namespace RecursiveSearchEngine
