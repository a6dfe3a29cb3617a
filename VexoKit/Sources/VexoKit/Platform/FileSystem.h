// The file-system calls the engines stand on: statx records, descriptor-relative folder reading,
// link targets and extended attributes (never following links), tags, the hidden list and packages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "VexoKit/Platform/Date.h"

namespace vexo::fs {

// An owned file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

struct Timestamp {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    Date toDate() const { return Date::fromTimespec(seconds, static_cast<long>(nanoseconds)); }
    friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

struct FileStat {
    std::uint32_t mode = 0; // type and permission bits
    std::uint64_t size = 0;
    std::uint64_t blocks = 0; // 512-byte units actually allocated
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    std::uint32_t linkCount = 0;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    Timestamp accessed;
    Timestamp modified;
    Timestamp changed;
    std::optional<Timestamp> created; // only where the file system records a birth time
    bool immutable = false;
    bool mountRoot = false;

    bool isDirectory() const;
    bool isRegular() const;
    bool isSymlink() const;
    std::uint16_t permissionBits() const { return static_cast<std::uint16_t>(mode & 07777); }
    std::uint64_t allocatedBytes() const { return blocks * 512; }
};

// statx relative to a folder descriptor (AT_FDCWD for paths). Links are not followed unless asked.
// Nothing on failure (errno tells why). Paths of any length are taken (see openAnyLength).
std::optional<FileStat> statAt(int directoryFd, const char* name, bool followLinks = false);
std::optional<FileStat> stat(const std::string& path, bool followLinks = false);

// open(2) for absolute paths of any length: a path longer than the kernel takes whole is opened in
// steps, its head as the kernel resolves it and every folder below the first 4,000 bytes one at a time
// without following links. -1 and errno on failure.
int openAnyLength(const std::string& path, int flags, unsigned mode = 0);
// Writes every byte, retrying short and interrupted writes. 0, or the errno of the write that failed.
int writeAll(int fd, std::string_view bytes);
// The folder holding the last component of a long path (an O_PATH descriptor), and that component's
// name; an invalid descriptor and errno on failure.
UniqueFd openParentOfLongPath(const std::string& path, std::string& lastName);

// Opens a folder for reading entries (O_DIRECTORY, close-on-exec; O_NOFOLLOW when asked), a path of
// any length included. Throws std::system_error carrying errno.
UniqueFd openDirectory(const std::string& path, bool noFollow = false);
UniqueFd openDirectoryAt(int directoryFd, const char* name, bool noFollow = true);

enum class EntryType : std::uint8_t { unknown, file, directory, symlink, other };

struct DirectoryEntry {
    std::string name;
    EntryType type = EntryType::unknown;
    std::uint64_t inode = 0;
};

// Reads entries ("." and ".." left out) in the order the file system returns them, in large batches.
class DirectoryReader {
public:
    explicit DirectoryReader(int directoryFd, std::size_t bufferBytes = 131072);
    // False at the end. Throws std::system_error when the folder cannot be read.
    bool next(DirectoryEntry& entry);

private:
    int fd_;
    std::vector<char> buffer_;
    std::size_t offset_ = 0;
    std::size_t filled_ = 0;
    bool finished_ = false;
};

// All entries of an open folder. Throws std::system_error.
std::vector<DirectoryEntry> readDirectory(int directoryFd);

// The target text stored in a link, unresolved. Nothing when the item is no link or cannot be read.
std::optional<std::string> readLinkAt(int directoryFd, const char* name);
std::optional<std::string> readLink(const std::string& path);

// Extended attributes of the item itself (a link's own, never its target's).
std::vector<std::string> listXattrs(const std::string& path);
// The whole value; nothing when absent or unreadable.
std::optional<std::string> getXattr(const std::string& path, const std::string& name);
// Whether the attribute exists (its value may be empty).
bool hasXattr(const std::string& path, const std::string& name);
// 0 on success, else the errno value.
int setXattr(const std::string& path, const std::string& name, std::string_view value);
int removeXattr(const std::string& path, const std::string& name);

// Tags live in the "user.xdg.tags" attribute as a comma-separated list.
inline constexpr const char* kTagsAttribute = "user.xdg.tags";
// The download-origin attributes browsers set; they play the part of a quarantine mark.
inline constexpr const char* kOriginUrlAttribute = "user.xdg.origin.url";
inline constexpr const char* kReferrerUrlAttribute = "user.xdg.referrer.url";

std::vector<std::string> parseTagList(std::string_view value);
std::string formatTagList(const std::vector<std::string>& tags);
std::vector<std::string> readTags(const std::string& path);
bool hasQuarantine(const std::string& path);

// Names listed in a folder's ".hidden" file (one per line), read relative to an open folder.
std::unordered_set<std::string> hiddenNamesAt(int directoryFd);
std::unordered_set<std::string> hiddenNames(const std::string& folderPath);

// A folder with one of these extensions is presented as a single item (a package).
bool isPackageExtension(std::string_view extension);

} // namespace vexo::fs
