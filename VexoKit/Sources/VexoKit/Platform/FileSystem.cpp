/*
 * Wraps Linux file calls: statx, opening files and folders even past the kernel's path length,
 * reading folder entries with getdents64, reading links, extended attributes on links themselves,
 * a comma-separated tag list kept in one attribute, and the names in a folder's .hidden file. Long
 * paths go through openParentOfLongPath, which yields a descriptor for the parent folder and the
 * last name; callers then use the *at form of the call. Most entry points assert they are off the
 * main thread. Most report failure by returning nothing or errno, but the folder openers and
 * DirectoryReader throw std::system_error.
 */
#include "VexoKit/Platform/FileSystem.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>

#include "VexoKit/Platform/BirthTime.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/System/VexoMainThreadMark.h"

namespace vexo::fs {

// Closes the descriptor already held, if any, before taking the new one; reset(-1) only closes.
void UniqueFd::reset(int fd)
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

bool FileStat::isDirectory() const { return S_ISDIR(mode); }
bool FileStat::isRegular() const { return S_ISREG(mode); }
bool FileStat::isSymlink() const { return S_ISLNK(mode); }

// A time missing from stx_mask counts as none, and so does an all-zero time.
std::optional<Timestamp> birthTime(bool reported, Timestamp raw)
{
    if (!reported || (raw.seconds == 0 && raw.nanoseconds == 0)) {
        return std::nullopt;
    }
    return raw;
}

std::optional<FileStat> statAt(int directoryFd, const char* name, bool followLinks)
{
    vexo::assertNotOnMainThread("vexo::fs::statAt");
    struct statx raw{};
    // An empty name adds AT_EMPTY_PATH, so statAt(fd, "", ...) describes the open descriptor
    // itself.
    const int flags = AT_STATX_SYNC_AS_STAT | (followLinks ? 0 : AT_SYMLINK_NOFOLLOW) | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (::statx(directoryFd, name, flags, mask, &raw) != 0) {
        return std::nullopt;
    }
    FileStat result;
    result.mode = raw.stx_mode;
    result.size = raw.stx_size;
    result.blocks = raw.stx_blocks;
    result.inode = raw.stx_ino;
    result.device = makedev(raw.stx_dev_major, raw.stx_dev_minor);
    result.linkCount = raw.stx_nlink;
    result.uid = raw.stx_uid;
    result.gid = raw.stx_gid;
    result.accessed = {raw.stx_atime.tv_sec, raw.stx_atime.tv_nsec};
    result.modified = {raw.stx_mtime.tv_sec, raw.stx_mtime.tv_nsec};
    result.changed = {raw.stx_ctime.tv_sec, raw.stx_ctime.tv_nsec};
    // Not every file system records a birth time; it counts only when the kernel set STATX_BTIME
    // in the returned mask.
    result.created
        = birthTime((raw.stx_mask & STATX_BTIME) != 0, Timestamp{raw.stx_btime.tv_sec, raw.stx_btime.tv_nsec});
    // An attribute counts only when the attributes mask shows that the file system reports it, so
    // an attribute it cannot report reads as false.
    result.immutable = (raw.stx_attributes_mask & STATX_ATTR_IMMUTABLE) && (raw.stx_attributes & STATX_ATTR_IMMUTABLE);
#ifdef STATX_ATTR_MOUNT_ROOT
    // Filled only when the system headers define the flag; otherwise the field keeps its default.
    result.mountRoot
        = (raw.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (raw.stx_attributes & STATX_ATTR_MOUNT_ROOT);
#endif
    return result;
}

namespace {

// Paths up to this length go to the kernel whole; it refuses those of PATH_MAX (4096) bytes and more.
constexpr std::size_t kWholePathLimit = 4000;

} // namespace

UniqueFd openParentOfLongPath(const std::string& path, std::string& lastName)
{
    vexo::assertNotOnMainThread("vexo::fs::openParentOfLongPath");
    // The head, cut at a "/", is opened as the kernel resolves it; every folder below it is entered one
    // at a time and never through a link.
    std::size_t headEnd = path.rfind('/', kWholePathLimit);
    // The head is the path up to its last "/" at or before byte 4000. For a 5000-byte path whose
    // last slash in that range is at 3990, bytes 0 to 3989 are opened whole and the rest is
    // walked. A relative path fails with ENAMETOOLONG, and so does one with no slash in that
    // range.
    if (path.empty() || path.front() != '/' || headEnd == std::string::npos) {
        errno = ENAMETOOLONG;
        return UniqueFd();
    }
    // A slash at index 0 means the head is the root itself.
    const std::string head = headEnd == 0 ? std::string("/") : path.substr(0, headEnd);
    // O_PATH descriptors only anchor the following openat calls, so the folders need not be
    // readable.
    UniqueFd folder(::open(head.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        return folder;
    }
    std::size_t start = headEnd + 1;
    const std::size_t lastSlash = path.find_last_of('/');
    // Each part between the head and the last slash is opened from the previous folder. Empty
    // parts from "//" and "." are skipped, while ".." is opened as an ordinary name.
    while (start <= lastSlash) {
        const std::size_t end = path.find('/', start);
        const std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") {
            continue;
        }
        UniqueFd next(::openat(folder.get(), component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            return next;
        }
        folder = std::move(next);
    }
    // The final name is left for the caller's *at call. A path ending in "/" yields ".", which
    // names the last folder itself.
    lastName = path.substr(lastSlash + 1);
    if (lastName.empty()) {
        lastName = ".";
    }
    return folder;
}

// Returns 0 once every byte is written, else the errno. A partial write continues where it
// stopped, EINTR retries, and a zero-byte write counts as EIO so the loop cannot spin.
int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return EIO;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int openAnyLength(const std::string& path, int flags, unsigned mode)
{
    vexo::assertNotOnMainThread("vexo::fs::openAnyLength");
    // Short paths go to open() whole. Longer ones open the parent by walking and finish with
    // openat; a failed walk returns -1 with errno from the walk.
    if (path.size() < kWholePathLimit) {
        return ::open(path.c_str(), flags, mode);
    }
    std::string name;
    const UniqueFd parent = openParentOfLongPath(path, name);
    if (!parent.valid()) {
        return -1;
    }
    return ::openat(parent.get(), name.c_str(), flags, mode);
}

std::optional<FileStat> stat(const std::string& path, bool followLinks)
{
    vexo::assertNotOnMainThread("vexo::fs::stat");
    if (path.size() < kWholePathLimit) {
        return statAt(AT_FDCWD, path.c_str(), followLinks);
    }
    std::string name;
    const UniqueFd parent = openParentOfLongPath(path, name);
    if (!parent.valid()) {
        return std::nullopt;
    }
    return statAt(parent.get(), name.c_str(), followLinks);
}

UniqueFd openDirectory(const std::string& path, bool noFollow)
{
    vexo::assertNotOnMainThread("vexo::fs::openDirectory");
    // Failure throws with errno and the path as the message, whereas openAnyLength returns -1.
    const int fd = openAnyLength(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), path);
    }
    return UniqueFd(fd);
}

UniqueFd openDirectoryAt(int directoryFd, const char* name, bool noFollow)
{
    vexo::assertNotOnMainThread("vexo::fs::openDirectoryAt");
    // `name` is resolved relative to directoryFd; with noFollow, a link at that name fails instead
    // of being entered.
    const int fd = ::openat(directoryFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), name);
    }
    return UniqueFd(fd);
}

namespace {

// The kernel's record layout for getdents64; the name follows the fixed part.
struct LinuxDirent64Header {
    std::uint64_t d_ino;
    std::int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
};
// The name starts right after d_type: 8 + 8 + 2 + 1 = 19 bytes into each record.
constexpr std::size_t kDirentNameOffset = offsetof(LinuxDirent64Header, d_type) + 1;

EntryType entryType(unsigned char type)
{
    switch (type) {
    case DT_REG: return EntryType::file;
    case DT_DIR: return EntryType::directory;
    case DT_LNK: return EntryType::symlink;
    case DT_UNKNOWN: return EntryType::unknown;
    default: return EntryType::other;
    }
}

} // namespace

// The buffer is never smaller than 4096 bytes; a request for 512 gets 4096.
DirectoryReader::DirectoryReader(int directoryFd, std::size_t bufferBytes)
    : fd_(directoryFd), buffer_(bufferBytes < 4096 ? 4096 : bufferBytes)
{
}

bool DirectoryReader::next(DirectoryEntry& entry)
{
    vexo::assertNotOnMainThread("vexo::fs::DirectoryReader::next");
    for (;;) {
        // A new batch is read only when the current one is used up. Once the kernel has reported
        // the end, finished_ stops later calls from asking again.
        if (offset_ >= filled_) {
            if (finished_) {
                return false;
            }
            const long got = ::syscall(SYS_getdents64, fd_, buffer_.data(), buffer_.size());
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                // Any error other than EINTR throws; entries already returned stay valid.
                throw std::system_error(errno, std::generic_category(), "getdents64");
            }
            if (got == 0) {
                finished_ = true;
                return false;
            }
            filled_ = static_cast<std::size_t>(got);
            offset_ = 0;
        }
        LinuxDirent64Header raw;
        // The header is copied out rather than cast, since a record inside the byte buffer need
        // not be aligned for the header type.
        std::memcpy(&raw, buffer_.data() + offset_, sizeof raw);
        const char* name = buffer_.data() + offset_ + kDirentNameOffset;
        offset_ += raw.d_reclen;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        // The name is copied into the entry, so it outlives the next refill of the buffer.
        entry.name.assign(name);
        entry.type = entryType(raw.d_type);
        entry.inode = raw.d_ino;
        return true;
    }
}

// Reads from the descriptor's current position to the folder's end; reader errors propagate as
// exceptions.
std::vector<DirectoryEntry> readDirectory(int directoryFd)
{
    vexo::assertNotOnMainThread("vexo::fs::readDirectory");
    std::vector<DirectoryEntry> entries;
    DirectoryReader reader(directoryFd);
    DirectoryEntry entry;
    while (reader.next(entry)) {
        entries.push_back(entry);
    }
    return entries;
}

std::optional<std::string> readLinkAt(int directoryFd, const char* name)
{
    vexo::assertNotOnMainThread("vexo::fs::readLinkAt");
    // readlinkat does not report truncation, so a result that fills the buffer is read again into
    // one four times larger: 256, 1024, 4096 and so on up to 1 MiB. If the result still fills 1
    // MiB, nothing is returned.
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlinkat(directoryFd, name, buffer.data(), buffer.size());
        if (length < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            return buffer;
        }
        if (buffer.size() >= (1u << 20)) {
            return std::nullopt;
        }
        buffer.resize(buffer.size() * 4);
    }
}

// A relative path resolves against the current directory through AT_FDCWD.
std::optional<std::string> readLink(const std::string& path) { return readLinkAt(AT_FDCWD, path.c_str()); }

std::vector<std::string> listXattrs(const std::string& path)
{
    vexo::assertNotOnMainThread("vexo::fs::listXattrs");
    std::vector<std::string> names;
    // Sizing and reading are separate calls, so a list that grows between them fails with ERANGE
    // and is tried again, at most four times. After that, or on any other failure, the result is
    // empty.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // The l-forms act on a link itself and never on its target; the same holds for the other
        // attribute calls below.
        const ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
        if (size <= 0) {
            return names;
        }
        std::string buffer(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::llistxattr(path.c_str(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == ERANGE) {
                continue; // grew in between
            }
            return names;
        }
        buffer.resize(static_cast<std::size_t>(got));
        std::size_t start = 0;
        // The list holds NUL-separated names. Empty pieces are skipped, and a missing final NUL
        // still yields the last name.
        while (start < buffer.size()) {
            const auto end = buffer.find('\0', start);
            const auto stop = end == std::string::npos ? buffer.size() : end;
            if (stop > start) {
                names.push_back(buffer.substr(start, stop - start));
            }
            start = stop + 1;
        }
        return names;
    }
    return names;
}

std::optional<std::string> getXattr(const std::string& path, const std::string& name)
{
    vexo::assertNotOnMainThread("vexo::fs::getXattr");
    // Linux refuses a too-small buffer with ERANGE instead of truncating: size first, then read.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) {
            return std::nullopt;
        }
        std::string value(static_cast<std::size_t>(size), '\0');
        // An attribute that exists but is empty returns an empty string, unlike a missing
        // attribute, which returns nothing.
        if (size == 0) {
            return value;
        }
        const ssize_t got = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool hasXattr(const std::string& path, const std::string& name)
{
    vexo::assertNotOnMainThread("vexo::fs::hasXattr");
    // Only the size is asked for, so the value is never read.
    return ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0) >= 0;
}

int setXattr(const std::string& path, const std::string& name, std::string_view value)
{
    vexo::assertNotOnMainThread("vexo::fs::setXattr");
    // Flags 0 create or replace the attribute; the result is 0 or the errno.
    return ::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0 ? 0 : errno;
}

int removeXattr(const std::string& path, const std::string& name)
{
    vexo::assertNotOnMainThread("vexo::fs::removeXattr");
    return ::lremovexattr(path.c_str(), name.c_str()) == 0 ? 0 : errno;
}

std::vector<std::string> parseTagList(std::string_view value)
{
    std::vector<std::string> tags;
    std::size_t start = 0;
    // Using <= lets an empty value or a trailing comma be looked at once more. Pieces left empty
    // after utf8::trimmed are dropped, so "a,,b," gives two tags.
    while (start <= value.size()) {
        const auto comma = value.find(',', start);
        const auto piece = value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::string tag = utf8::trimmed(piece);
        if (!tag.empty()) {
            tags.push_back(std::move(tag));
        }
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return tags;
}

// Joins with bare commas and no escaping, so parseTagList returns the same tags only if no tag
// holds a comma and none is changed by trimming.
std::string formatTagList(const std::vector<std::string>& tags)
{
    std::string value;
    for (const auto& tag : tags) {
        if (!value.empty()) {
            value += ',';
        }
        value += tag;
    }
    return value;
}

std::vector<std::string> readTags(const std::string& path)
{
    vexo::assertNotOnMainThread("vexo::fs::readTags");
    // A missing or unreadable attribute reads as no tags.
    auto value = getXattr(path, kTagsAttribute);
    return value ? parseTagList(*value) : std::vector<std::string>{};
}

// Only whether the origin-URL attribute is present counts, not its value.
bool hasQuarantine(const std::string& path) { return hasXattr(path, kOriginUrlAttribute); }

std::unordered_set<std::string> hiddenNamesAt(int directoryFd)
{
    vexo::assertNotOnMainThread("vexo::fs::hiddenNamesAt");
    std::unordered_set<std::string> names;
    // O_NOFOLLOW refuses a link named .hidden, and O_NONBLOCK keeps the open from waiting if the
    // name is a FIFO. The fstat check then accepts only a regular file of at most 1 MiB.
    const int fd = ::openat(directoryFd, ".hidden", O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return names;
    }
    UniqueFd owner(fd);
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > (1 << 20)) {
        return names;
    }
    std::string contents(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    // The file may shrink while it is read; a short read or an error stops the loop, and the text
    // read so far is used.
    while (done < contents.size()) {
        const ssize_t got = ::read(fd, contents.data() + done, contents.size() - done);
        if (got <= 0) {
            if (got < 0 && errno == EINTR) {
                continue;
            }
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    contents.resize(done);
    // One name per line. A trailing \r is dropped so CRLF files work, empty lines are skipped, and
    // no other whitespace is trimmed.
    std::size_t start = 0;
    while (start < contents.size()) {
        auto end = contents.find('\n', start);
        if (end == std::string::npos) {
            end = contents.size();
        }
        std::string line = contents.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            names.insert(std::move(line));
        }
        start = end + 1;
    }
    return names;
}

std::unordered_set<std::string> hiddenNames(const std::string& folderPath)
{
    vexo::assertNotOnMainThread("vexo::fs::hiddenNames");
    // The folder descriptor is closed when `owner` goes out of scope, after hiddenNamesAt has used
    // it.
    const int fd = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    UniqueFd owner(fd);
    return hiddenNamesAt(fd);
}

bool isPackageExtension(std::string_view extension)
{
    static constexpr std::string_view kPackages[] = {"app",      "bundle",        "framework",  "plugin",
                                                     "kext",     "xpc",           "rtfd",       "photoslibrary",
                                                     "xcodeproj", "xcworkspace",  "pkg"};
    // The comparison uses ASCII lowercase, so "App" also matches. The extension must come without
    // its dot.
    const std::string lower = pathtext::asciiLowercased(extension);
    for (auto package : kPackages) {
        if (lower == package) {
            return true;
        }
    }
    return false;
}

} // namespace vexo::fs
