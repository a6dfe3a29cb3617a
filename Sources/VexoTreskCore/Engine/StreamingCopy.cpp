#include "VexoTreskCore/Engine/StreamingCopy.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "VexoKit/Platform/FaultPoints.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/TrashCan.h"
#include "VexoKit/Platform/Uuid.h"
#include "VexoKit/System/VexoMainThreadMark.h"

namespace FileOperationsEngine {

namespace copying {

namespace {

using vexo::fs::UniqueFd;

std::atomic<CloneFunction> activeClone{&reflinkClone};

// The longest file name that Linux file systems take, in bytes.
constexpr std::size_t kMaxNameBytes = 255;

[[noreturn]] void throwSystem(const char* call, int error = errno)
{
    throw std::system_error(error, std::generic_category(), std::string(call) + " failed");
}

std::string parentPath(const std::string& path)
{
    std::string parent = vexo::pathtext::deletingLastPathComponent(path);
    return parent.empty() ? std::string(".") : parent;
}

void writeAll(int fd, const char* data, std::size_t size)
{
    if (const int error = vexo::fs::writeAll(fd, std::string_view(data, size)); error != 0) {
        throwSystem("write", error);
    }
}

bool copyFileRangeUnsuitable(int error)
{
    return error == EXDEV || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS || error == EBADF;
}

// Copies `length` bytes between the given offsets: copy_file_range, and pread/pwrite where it cannot be
// used.
void copyRange(int in, int out, off_t offset, off_t length, bool& useCopyFileRange, std::vector<char>& buffer)
{
    off_t inOffset = offset;
    off_t outOffset = offset;
    const off_t end = offset + length;
    while (inOffset < end) {
        const auto wanted = static_cast<std::size_t>(end - inOffset);
        if (useCopyFileRange) {
            const ssize_t copied = ::copy_file_range(in, &inOffset, out, &outOffset, wanted, 0);
            if (copied > 0) {
                continue;
            }
            if (copied < 0 && errno == EINTR) {
                continue;
            }
            if (copied < 0 && !copyFileRangeUnsuitable(errno)) {
                throwSystem("copy_file_range");
            }
            useCopyFileRange = false;
        }
        if (buffer.empty()) {
            buffer.resize(static_cast<std::size_t>(kTransferChunkSize));
        }
        const ssize_t count = ::pread(in, buffer.data(), std::min(wanted, buffer.size()), inOffset);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwSystem("read");
        }
        if (count == 0) {
            // The file shrank under us: what is left of the range stays a hole.
            return;
        }
        const char* data = buffer.data();
        std::size_t left = static_cast<std::size_t>(count);
        while (left > 0) {
            const ssize_t written = ::pwrite(out, data, left, outOffset);
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throwSystem("write");
            }
            data += written;
            left -= static_cast<std::size_t>(written);
            outOffset += written;
        }
        inOffset += count;
    }
}

// A sparse file, chunk by chunk over its logical size: only the data segments are copied, the holes are
// skipped and the copy gets its full length at the end, so a 1 GiB file of 4 KiB data stays 4 KiB on disk.
void copySparseData(int in, int out, off_t size, std::int64_t chunkSize, const TransferCancellationToken* cancellation,
                    const BytesWrittenCallback& onChunk)
{
    bool useCopyFileRange = true;
    std::vector<char> buffer;
    for (off_t position = 0; position < size;) {
        vexo::faultpoints::reach("StreamingCopy.chunk");
        if (cancellation != nullptr && cancellation->isCancelled()) {
            throw FileOperationError::cancelled();
        }
        const off_t chunkEnd = position + static_cast<off_t>(std::min<std::int64_t>(chunkSize, size - position));
        for (off_t cursor = position; cursor < chunkEnd;) {
            const off_t data = ::lseek(in, cursor, SEEK_DATA);
            if (data < 0 && errno != ENXIO) {
                throwSystem("lseek");
            }
            if (data < 0 || data >= chunkEnd) {
                break;
            }
            off_t hole = ::lseek(in, data, SEEK_HOLE);
            if (hole < 0) {
                hole = size;
            }
            const off_t segmentEnd = std::min(hole, chunkEnd);
            copyRange(in, out, data, segmentEnd - data, useCopyFileRange, buffer);
            cursor = segmentEnd;
        }
        if (onChunk) {
            onChunk(chunkEnd - position);
        }
        position = chunkEnd;
    }
    if (::ftruncate(out, size) != 0) {
        throwSystem("ftruncate");
    }
    if (cancellation != nullptr && cancellation->isCancelled()) {
        throw FileOperationError::cancelled();
    }
}

bool isSparse(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_size > 0 && static_cast<off_t>(info.st_blocks) * 512 < info.st_size;
}

// Copies from the current offsets to the end in chunks: copy_file_range, and read/write where it cannot
// be used. A 0 from copy_file_range is not trusted as the end (some file systems give it early): read()
// decides. The token is read before each chunk; the callback gets each chunk's size. A sparse source
// keeps its holes.
void copyData(int in, int out, std::int64_t chunkSize, const TransferCancellationToken* cancellation,
              const BytesWrittenCallback& onChunk)
{
    struct stat source{};
    if (::fstat(in, &source) == 0 && isSparse(source) && ::lseek(in, 0, SEEK_CUR) == 0) {
        copySparseData(in, out, source.st_size, chunkSize, cancellation, onChunk);
        return;
    }
    bool useCopyFileRange = true;
    bool atEnd = false;
    std::vector<char> buffer;
    for (;;) {
        vexo::faultpoints::reach("StreamingCopy.chunk");
        if (cancellation != nullptr && cancellation->isCancelled()) {
            throw FileOperationError::cancelled();
        }
        if (atEnd) {
            return;
        }
        std::int64_t chunk = 0;
        while (chunk < chunkSize && !atEnd) {
            const auto wanted = static_cast<std::size_t>(chunkSize - chunk);
            if (useCopyFileRange) {
                const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, wanted, 0);
                if (copied < 0) {
                    if (errno == EINTR) {
                        continue;
                    }
                    if (!copyFileRangeUnsuitable(errno)) {
                        throwSystem("copy_file_range");
                    }
                    useCopyFileRange = false;
                } else if (copied == 0) {
                    useCopyFileRange = false;
                } else {
                    chunk += copied;
                }
                continue;
            }
            if (buffer.empty()) {
                buffer.resize(static_cast<std::size_t>(std::min<std::int64_t>(chunkSize, kTransferChunkSize)));
            }
            const ssize_t count = ::read(in, buffer.data(), std::min(wanted, buffer.size()));
            if (count < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throwSystem("read");
            }
            if (count == 0) {
                atEnd = true;
                break;
            }
            writeAll(out, buffer.data(), static_cast<std::size_t>(count));
            chunk += count;
        }
        if (chunk == 0) {
            return;
        }
        if (onChunk) {
            onChunk(chunk);
        }
    }
}

// Set-user-ID and set-group-ID only where the copy's owner and group are the source's: a copy made by
// another user (root above all) must not become a privileged program of that user.
mode_t carriedMode(const struct stat& source, int targetFd)
{
    mode_t mode = source.st_mode & 07777;
    if ((mode & (S_ISUID | S_ISGID)) == 0) {
        return mode;
    }
    struct stat copy{};
    if (::fstat(targetFd, &copy) != 0) {
        return mode & ~static_cast<mode_t>(S_ISUID | S_ISGID);
    }
    if (copy.st_uid != source.st_uid) {
        mode &= ~static_cast<mode_t>(S_ISUID);
    }
    if (copy.st_gid != source.st_gid) {
        mode &= ~static_cast<mode_t>(S_ISGID);
    }
    return mode;
}

// user.* attributes only: the other namespaces are the system's or need privileges. Best effort.
void copyUserAttributes(int in, int out)
{
    const ssize_t size = ::flistxattr(in, nullptr, 0);
    if (size <= 0) {
        return;
    }
    std::string names(static_cast<std::size_t>(size), '\0');
    const ssize_t listed = ::flistxattr(in, names.data(), names.size());
    if (listed <= 0) {
        return;
    }
    names.resize(static_cast<std::size_t>(listed));
    std::string value;
    for (std::size_t start = 0; start < names.size();) {
        const std::size_t end = names.find('\0', start);
        const std::string name = names.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? names.size() : end + 1;
        if (name.rfind("user.", 0) != 0) {
            continue;
        }
        const ssize_t valueSize = ::fgetxattr(in, name.c_str(), nullptr, 0);
        if (valueSize < 0) {
            continue;
        }
        value.resize(static_cast<std::size_t>(valueSize));
        const ssize_t read = ::fgetxattr(in, name.c_str(), value.data(), value.size());
        if (read < 0) {
            continue;
        }
        ::fsetxattr(out, name.c_str(), value.data(), static_cast<std::size_t>(read), 0);
    }
}

void setTimes(int fd, const struct stat& source, bool accessTimeToo)
{
    timespec times[2];
    times[0] = accessTimeToo ? source.st_atim : timespec{0, UTIME_OMIT};
    times[1] = source.st_mtim;
    ::futimens(fd, times);
}

void renameNoReplace(int fromDir, const char* from, int toDir, const char* to)
{
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) {
        return;
    }
    if (errno != EINVAL) {
        throwSystem("renameat2");
    }
    // A file system without RENAME_NOREPLACE: check, then rename (the best it allows).
    struct stat existing{};
    if (::fstatat(toDir, to, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        throwSystem("renameat2", EEXIST);
    }
    if (::renameat(fromDir, from, toDir, to) != 0) {
        throwSystem("renameat");
    }
}

void renameNoReplace(const std::string& from, const std::string& to)
{
    renameNoReplace(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
}

// Removes what a folder holds. makeWritable opens up folders we made read-only ourselves.
void removeContents(int directoryFd, bool makeWritable)
{
    for (const auto& entry : vexo::fs::readDirectory(directoryFd)) {
        struct stat info{};
        if (::fstatat(directoryFd, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) {
                continue;
            }
            throwSystem("fstatat");
        }
        if (S_ISDIR(info.st_mode)) {
            const int child = ::openat(directoryFd, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                throwSystem("openat");
            }
            UniqueFd childFd(child);
            if (makeWritable && (info.st_mode & S_IRWXU) != S_IRWXU) {
                ::fchmod(child, (info.st_mode & 07777) | S_IRWXU);
            }
            removeContents(child, makeWritable);
            if (::unlinkat(directoryFd, entry.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
                throwSystem("unlinkat");
            }
        } else if (::unlinkat(directoryFd, entry.name.c_str(), 0) != 0 && errno != ENOENT) {
            throwSystem("unlinkat");
        }
    }
}

void removeTree(const std::string& path, bool makeWritable)
{
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0) {
        throwSystem("lstat");
    }
    if (!S_ISDIR(info.st_mode)) {
        if (::unlink(path.c_str()) != 0) {
            throwSystem("unlink");
        }
        return;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        throwSystem("open");
    }
    {
        UniqueFd directory(fd);
        if (makeWritable && (info.st_mode & S_IRWXU) != S_IRWXU) {
            ::fchmod(fd, (info.st_mode & 07777) | S_IRWXU);
        }
        removeContents(fd, makeWritable);
    }
    if (::rmdir(path.c_str()) != 0) {
        throwSystem("rmdir");
    }
}

// Our own temporary items: removed whatever modes the copy gave them, errors ignored.
void discardTemporary(const std::string& path) noexcept
{
    try {
        removeTree(path, true);
    } catch (...) {
    }
}

// The recursive copy behind copyItemWhole, descriptor-relative throughout so that no path is looked up
// twice and no link on the way is followed.
class TreeCopier {
public:
    explicit TreeCopier(CloneMemo& memo) : memo_(memo) {}

    const WholeItemCopy& outcome() const { return outcome_; }

    void copyEntry(int sourceDir, const char* sourceName, const struct stat& source, int targetDir,
                   const char* targetName, const std::string& displayName)
    {
        switch (source.st_mode & S_IFMT) {
        case S_IFDIR:
            copyDirectory(sourceDir, sourceName, source, targetDir, targetName, displayName);
            break;
        case S_IFREG:
            copyFile(sourceDir, sourceName, source, targetDir, targetName);
            break;
        case S_IFLNK:
            copyLink(sourceDir, sourceName, source, targetDir, targetName);
            break;
        default:
            copyNode(source, targetDir, targetName);
            break;
        }
    }

    void copyDirectory(int sourceDir, const char* sourceName, const struct stat& source, int targetDir,
                       const char* targetName, const std::string& displayName)
    {
        // The copy's own root met again inside the source (a bind mount) would never end.
        if (haveRoot_ && source.st_dev == rootDevice_ && source.st_ino == rootInode_) {
            throw FileOperationError::destinationInsideSource(displayName);
        }
        const int in = ::openat(sourceDir, sourceName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (in < 0) {
            throwSystem("openat");
        }
        UniqueFd inFd(in);
        if (::mkdirat(targetDir, targetName, 0700) != 0) {
            throwSystem("mkdirat");
        }
        const int out = ::openat(targetDir, targetName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (out < 0) {
            throwSystem("openat");
        }
        UniqueFd outFd(out);
        struct stat created{};
        if (::fstat(out, &created) != 0) {
            throwSystem("fstat");
        }
        if (!haveRoot_) {
            haveRoot_ = true;
            rootDevice_ = created.st_dev;
            rootInode_ = created.st_ino;
            rootLock_.reset(::fcntl(out, F_DUPFD_CLOEXEC, 0));
            ::flock(rootLock_.get(), LOCK_EX);
        }
        for (const auto& entry : vexo::fs::readDirectory(in)) {
            struct stat child{};
            if (::fstatat(in, entry.name.c_str(), &child, AT_SYMLINK_NOFOLLOW) != 0) {
                throwSystem("fstatat");
            }
            copyEntry(in, entry.name.c_str(), child, out, entry.name.c_str(), displayName);
        }
        copyUserAttributes(in, out);
        if (::fchmod(out, carriedMode(source, out)) != 0) {
            throwSystem("fchmod");
        }
        // Last: every entry made inside changed the folder's times.
        setTimes(out, source, true);
    }

    void copyFile(int sourceDir, const char* sourceName, const struct stat& source, int targetDir,
                  const char* targetName)
    {
        const int in = ::openat(sourceDir, sourceName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (in < 0) {
            throwSystem("openat");
        }
        UniqueFd inFd(in);
        const int out = ::openat(targetDir, targetName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0) {
            throwSystem("openat");
        }
        UniqueFd outFd(out);
        fillFile(in, source, out, targetDir);
        if (::close(outFd.release()) != 0) {
            throwSystem("close");
        }
    }

    // Content (cloned where the memo allows), user.* attributes, mode and times of the open source.
    void fillFile(int in, const struct stat& source, int out, int targetDir)
    {
        if (!haveTargetDevice_) {
            struct stat folder{};
            if (::fstat(targetDir, &folder) == 0) {
                haveTargetDevice_ = true;
                targetDevice_ = folder.st_dev;
            }
        }
        bool cloned = false;
        if (source.st_size > 0 && haveTargetDevice_ && memo_.worthTrying(source.st_dev, targetDevice_)) {
            const int error = cloneFunction()(in, out);
            cloned = error == 0;
            if (!cloned) {
                memo_.noteFailure(source.st_dev, targetDevice_, error);
            }
        }
        if (cloned) {
            ++outcome_.clonedFiles;
        } else {
            copyData(in, out, std::int64_t{1} << 30, nullptr, {});
            // An empty file has nothing to clone; it does not make a cloned tree a copied one.
            if (source.st_size > 0) {
                ++outcome_.copiedFiles;
            }
        }
        copyUserAttributes(in, out);
        if (::fchmod(out, carriedMode(source, out)) != 0) {
            throwSystem("fchmod");
        }
        setTimes(out, source, true);
    }

    // The temporary root folder stays locked while the copy lives, so no cleaner takes it for a leftover.
    vexo::fs::UniqueFd releaseRootLock() { return std::move(rootLock_); }

private:
    void copyLink(int sourceDir, const char* sourceName, const struct stat& source, int targetDir,
                  const char* targetName)
    {
        const auto destination = vexo::fs::readLinkAt(sourceDir, sourceName);
        if (!destination) {
            throwSystem("readlinkat");
        }
        if (::symlinkat(destination->c_str(), targetDir, targetName) != 0) {
            throwSystem("symlinkat");
        }
        const timespec times[2] = {source.st_atim, source.st_mtim};
        ::utimensat(targetDir, targetName, times, AT_SYMLINK_NOFOLLOW);
    }

    // Pipes, sockets and device nodes are made anew, as `cp -a` does; a device needs the privilege.
    void copyNode(const struct stat& source, int targetDir, const char* targetName)
    {
        if (::mknodat(targetDir, targetName, (source.st_mode & S_IFMT) | 0600, source.st_rdev) != 0) {
            throwSystem("mknodat");
        }
        ::fchmodat(targetDir, targetName, source.st_mode & 0777 & ~static_cast<mode_t>(S_ISUID | S_ISGID), 0);
        const timespec times[2] = {source.st_atim, source.st_mtim};
        ::utimensat(targetDir, targetName, times, AT_SYMLINK_NOFOLLOW);
    }

    CloneMemo& memo_;
    WholeItemCopy outcome_;
    bool haveRoot_ = false;
    dev_t rootDevice_ = 0;
    ino_t rootInode_ = 0;
    bool haveTargetDevice_ = false;
    dev_t targetDevice_ = 0;
    UniqueFd rootLock_;
};

// Whether an anonymous file can be given a name later: linkat through /proc/self/fd needs /proc.
bool canNameAnonymousFiles()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

// Sends the item at `to` to the Trash, then brings the new one in; the old one goes back when that fails.
// The old item is thus never under a hidden name: a crash in between leaves it recorded in the Trash.
// Nothing when no Trash takes it (`refusal` says why).
std::optional<ReplacedItem> trashThenBringIn(const std::string& to, const std::function<void()>& bringIn,
                                             std::string& refusal)
{
    std::optional<vexo::trash::TrashedItem> trashed;
    try {
        trashed = vexo::trash::moveToTrash(to);
    } catch (const std::exception& error) {
        refusal = error.what();
        return std::nullopt;
    }
    vexo::faultpoints::reach("StreamingCopy.oldItemTrashed");
    try {
        bringIn();
    } catch (...) {
        try {
            vexo::trash::restore(trashed->trashedPath, to);
        } catch (...) {
        }
        throw;
    }
    return ReplacedItem{to, trashed->trashedPath, {}};
}

// The file a copy is written into beside its target. Anonymous (O_TMPFILE) where the file system allows
// it, so that a process killed midway leaves nothing behind; it gets a name only when complete, and where
// nothing is to be replaced that name is the target's own. Elsewhere it has its hidden name from the start
// and stays locked until placed, so the next copy into the folder can tell a leftover from a live copy.
class TemporaryFile {
public:
    // Throws "Cannot create destination file." when neither kind can be made.
    explicit TemporaryFile(const std::string& target)
        : target_(target), path_(temporarySiblingPath(target, ".part"))
    {
        if (canNameAnonymousFiles()) {
            fd_.reset(::open(parentPath(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        }
        if (!fd_.valid()) {
            fd_.reset(::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            named_ = fd_.valid();
            if (named_) {
                ::flock(fd_.get(), LOCK_EX);
            }
        }
        if (!fd_.valid()) {
            throw FileOperationError::operationFailed("Cannot create destination file.");
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() { discard(); }

    int fd() const { return fd_.get(); }

    // Puts the finished file at the target; returns what became of the item it replaced.
    std::optional<ReplacedItem> place(Placement placement)
    {
        vexo::faultpoints::reach("StreamingCopy.place");
        // Linked in under the target's own name, which fails when something is there: never a hidden name.
        if (!named_ && placement == Placement::keepExisting) {
            linkAnonymousFile(target_);
            placed_ = true;
            fd_.reset();
            return std::nullopt;
        }
        if (!named_ && placement == Placement::replaceKeepingOldInTrash) {
            struct stat existing{};
            std::string refusal;
            std::optional<ReplacedItem> outcome;
            if (::lstat(target_.c_str(), &existing) != 0) {
                linkAnonymousFile(target_);
            } else {
                outcome = trashThenBringIn(target_, [this] { linkAnonymousFile(target_); }, refusal);
                if (!outcome) {
                    return placeNamed(placement);
                }
            }
            placed_ = true;
            fd_.reset();
            return outcome;
        }
        return placeNamed(placement);
    }

    // Removes the file unless it was placed (the name then belongs to the target).
    void discard() noexcept
    {
        if (named_ && !placed_) {
            ::unlink(path_.c_str());
        }
        fd_.reset();
        placed_ = true;
    }

private:
    std::optional<ReplacedItem> placeNamed(Placement placement)
    {
        if (!named_) {
            linkAnonymousFile(path_);
            named_ = true;
        }
        try {
            auto outcome = placeItem(path_, target_, placement);
            placed_ = true;
            fd_.reset();
            return outcome;
        } catch (const ReplacedItemLeftOver&) {
            placed_ = true;
            throw;
        }
    }

    void linkAnonymousFile(const std::string& name)
    {
        const std::string handle = "/proc/self/fd/" + std::to_string(fd_.get());
        if (::linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            throwSystem("linkat");
        }
    }

    std::string target_;
    std::string path_;
    UniqueFd fd_;
    bool named_ = false;
    bool placed_ = false;
};

UniqueFd openFolderOf(const std::string& path)
{
    const int fd = ::open(parentPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throwSystem("open");
    }
    return UniqueFd(fd);
}

} // namespace

int reflinkClone(int sourceFd, int targetFd)
{
    return ::ioctl(targetFd, FICLONE, sourceFd) == 0 ? 0 : errno;
}

CloneFunction cloneFunction() { return activeClone.load(); }

CloneFunction setCloneFunction(CloneFunction function)
{
    return activeClone.exchange(function != nullptr ? function : &reflinkClone);
}

bool CloneMemo::worthTrying(std::uint64_t sourceDevice, std::uint64_t targetDevice) const
{
    return std::find(unsupported_.begin(), unsupported_.end(), std::pair{sourceDevice, targetDevice})
        == unsupported_.end();
}

void CloneMemo::noteFailure(std::uint64_t sourceDevice, std::uint64_t targetDevice, int error)
{
    const bool cannotWork = error == EOPNOTSUPP || error == EXDEV || error == EINVAL || error == ENOTTY
        || error == ENOSYS || error == EBADF;
    if (cannotWork && worthTrying(sourceDevice, targetDevice)) {
        unsupported_.emplace_back(sourceDevice, targetDevice);
    }
}

std::string temporarySiblingPath(const std::string& target, std::string_view suffix)
{
    std::string folder = vexo::pathtext::deletingLastPathComponent(target);
    std::string stem = vexo::pathtext::lastPathComponent(target);
    const std::string tail = ".vexotresk-" + vexo::uuid::make().substr(0, 6) + std::string(suffix);
    // The random part keeps the name unique; the stem is only there for a person who finds the file.
    if (1 + stem.size() + tail.size() > kMaxNameBytes) {
        std::size_t keep = kMaxNameBytes - 1 - tail.size();
        while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) {
            --keep;
        }
        stem.resize(keep);
    }
    const std::string name = "." + stem + tail;
    if (folder.empty()) {
        return name;
    }
    return folder == "/" ? folder + name : folder + "/" + name;
}

ReplacedItemLeftOver::ReplacedItemLeftOver(int error, const std::string& leftoverPath)
    : std::system_error(error, std::generic_category(),
                        "The replaced item is left at " + leftoverPath + "; removing it failed")
{
}

std::optional<ReplacedItem> placeItem(const std::string& from, const std::string& to, Placement placement)
{
    if (placement == Placement::keepExisting) {
        renameNoReplace(from, to);
        return std::nullopt;
    }
    struct stat existing{};
    if (::lstat(to.c_str(), &existing) != 0) {
        if (errno != ENOENT) {
            throwSystem("lstat");
        }
        renameNoReplace(from, to);
        return std::nullopt;
    }
    struct stat incoming{};
    if (::lstat(from.c_str(), &incoming) != 0) {
        throwSystem("lstat");
    }
    if (placement == Placement::replaceExisting && !S_ISDIR(existing.st_mode) && !S_ISDIR(incoming.st_mode)) {
        // Atomic: a reader sees the old item or the new one, never neither.
        if (::rename(from.c_str(), to.c_str()) != 0) {
            throwSystem("rename");
        }
        return std::nullopt;
    }
    std::optional<ReplacedItem> replaced;
    if (placement == Placement::replaceKeepingOldInTrash) {
        std::string refusal;
        if (auto outcome = trashThenBringIn(to, [&] { renameNoReplace(from, to); }, refusal)) {
            return outcome;
        }
        // No Trash on this file system takes it: deleted below, as a plain replacement would, and said.
        replaced = ReplacedItem{to, std::nullopt, refusal};
    }
    // The two swap places in one step where the file system can; elsewhere the old item is moved aside
    // first (rename(2) cannot replace a folder by a file or a non-empty folder) and put back when the new
    // one cannot take its place.
    std::string aside;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
        aside = from;
    } else {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            throwSystem("renameat2");
        }
        aside = temporarySiblingPath(to, ".old");
        renameNoReplace(to, aside);
        try {
            renameNoReplace(from, to);
        } catch (...) {
            ::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
            throw;
        }
    }
    try {
        removeTree(aside, false);
    } catch (const std::system_error& error) {
        throw ReplacedItemLeftOver(error.code().value(), aside);
    }
    return replaced;
}

void streamRegularFile(const std::string& from, const std::string& to, std::int64_t chunkSize,
                       const TransferCancellationToken* cancellation, const BytesWrittenCallback& onBytesWritten,
                       Placement placement, std::optional<ReplacedItem>* replaced)
{
    if (chunkSize < 1) {
        throw std::invalid_argument("chunk size below 1");
    }
    // Non-blocking so that a pipe named as the source cannot hang the open; refused just below.
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0) {
        throwSystem("open");
    }
    UniqueFd inFd(in);
    struct stat source{};
    if (::fstat(in, &source) != 0) {
        throwSystem("fstat");
    }
    if (!S_ISREG(source.st_mode)) {
        throwSystem("open", S_ISDIR(source.st_mode) ? EISDIR : EINVAL);
    }
    TemporaryFile temporary(to);
    try {
        copyData(in, temporary.fd(), chunkSize, cancellation, onBytesWritten);
        // Mode and time from the file actually read, not from a link that led to it.
        ::fchmod(temporary.fd(), carriedMode(source, temporary.fd()));
        setTimes(temporary.fd(), source, false);
        if (::fsync(temporary.fd()) != 0) {
            throwSystem("fsync");
        }
        auto outcome = temporary.place(placement);
        if (replaced != nullptr) {
            *replaced = std::move(outcome);
        }
    } catch (const ReplacedItemLeftOver&) {
        throw;
    }
}

bool cloneRegularFile(const std::string& from, const std::string& to, Placement placement, CloneMemo& memo,
                      std::optional<ReplacedItem>* replaced)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    UniqueFd inFd(in);
    struct stat source{};
    struct stat folder{};
    if (::fstat(in, &source) != 0 || !S_ISREG(source.st_mode) || ::stat(parentPath(to).c_str(), &folder) != 0
        || !memo.worthTrying(source.st_dev, folder.st_dev)) {
        return false;
    }
    std::optional<TemporaryFile> temporary;
    try {
        temporary.emplace(to);
    } catch (const FileOperationError&) {
        return false;
    }
    const int error = cloneFunction()(in, temporary->fd());
    if (error != 0) {
        memo.noteFailure(source.st_dev, folder.st_dev, error);
        return false;
    }
    try {
        copyUserAttributes(in, temporary->fd());
        ::fchmod(temporary->fd(), carriedMode(source, temporary->fd()));
        setTimes(temporary->fd(), source, false);
        if (::fsync(temporary->fd()) != 0) {
            throwSystem("fsync");
        }
        auto outcome = temporary->place(placement);
        if (replaced != nullptr) {
            *replaced = std::move(outcome);
        }
    } catch (const ReplacedItemLeftOver&) {
        throw;
    } catch (...) {
        return false;
    }
    return true;
}

WholeItemCopy copyItemWhole(const std::string& from, const std::string& to, Placement placement, CloneMemo& memo,
                            std::optional<ReplacedItem>* replaced)
{
    struct stat source{};
    if (::lstat(from.c_str(), &source) != 0) {
        throwSystem("lstat");
    }
    UniqueFd sourceFolder = openFolderOf(from);
    UniqueFd targetFolder = openFolderOf(to);
    const std::string sourceName = vexo::pathtext::lastPathComponent(from);
    TreeCopier copier(memo);
    if (S_ISREG(source.st_mode)) {
        const int in = ::openat(sourceFolder.get(), sourceName.c_str(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (in < 0) {
            throwSystem("openat");
        }
        UniqueFd inFd(in);
        struct stat opened{};
        if (::fstat(in, &opened) != 0) {
            throwSystem("fstat");
        }
        TemporaryFile temporary(to);
        copier.fillFile(in, opened, temporary.fd(), targetFolder.get());
        auto outcome = temporary.place(placement);
        if (replaced != nullptr) {
            *replaced = std::move(outcome);
        }
        return copier.outcome();
    }
    const std::string temporary = temporarySiblingPath(to, ".part");
    const std::string temporaryName = vexo::pathtext::lastPathComponent(temporary);
    try {
        copier.copyEntry(sourceFolder.get(), sourceName.c_str(), source, targetFolder.get(), temporaryName.c_str(),
                         sourceName);
        const UniqueFd rootLock = copier.releaseRootLock();
        vexo::faultpoints::reach("StreamingCopy.place");
        auto outcome = placeItem(temporary, to, placement);
        if (replaced != nullptr) {
            *replaced = std::move(outcome);
        }
    } catch (const ReplacedItemLeftOver&) {
        throw;
    } catch (...) {
        struct stat left{};
        if (::lstat(temporary.c_str(), &left) == 0) {
            discardTemporary(temporary);
        }
        throw;
    }
    return copier.outcome();
}

namespace {

constexpr std::string_view kPartMarker = ".vexotresk-";
constexpr std::string_view kPartSuffix = ".part";
constexpr std::string_view kExtractPrefix = ".vexotresk-extract-";
// Links and device nodes cannot be locked; one this old is no longer on its way to its place.
constexpr std::int64_t kUnlockableGraceSeconds = 60;

bool isRandomPart(std::string_view text, bool hexadecimal)
{
    return std::all_of(text.begin(), text.end(), [hexadecimal](char c) {
        const bool digit = c >= '0' && c <= '9';
        const bool upper = hexadecimal ? (c >= 'A' && c <= 'F') : (c >= 'A' && c <= 'Z');
        const bool lower = hexadecimal ? (c >= 'a' && c <= 'f') : (c >= 'a' && c <= 'z');
        return digit || upper || lower;
    });
}

// ".<name>.vexotresk-XXXXXX.part" (temporarySiblingPath) and ".vexotresk-extract-XXXXXX" (mkdtemp).
bool isOwnTemporaryName(std::string_view name)
{
    const std::size_t tail = kPartMarker.size() + 6 + kPartSuffix.size();
    if (name.size() > tail && name.front() == '.' && name.substr(name.size() - kPartSuffix.size()) == kPartSuffix
        && name.substr(name.size() - tail, kPartMarker.size()) == kPartMarker
        && isRandomPart(name.substr(name.size() - kPartSuffix.size() - 6, 6), true)) {
        return true;
    }
    return name.size() == kExtractPrefix.size() + 6 && name.substr(0, kExtractPrefix.size()) == kExtractPrefix
        && isRandomPart(name.substr(kExtractPrefix.size()), false);
}

bool removeIfStale(int folderFd, const std::string& folder, const std::string& name)
{
    struct stat info{};
    if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_uid != ::geteuid()) {
        return false;
    }
    const std::string path = folder == "/" ? folder + name : folder + "/" + name;
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        if (std::time(nullptr) - info.st_ctim.tv_sec < kUnlockableGraceSeconds) {
            return false;
        }
        return ::unlinkat(folderFd, name.c_str(), 0) == 0;
    }
    // A live copy holds its temporary item locked; a killed one no longer does.
    UniqueFd item(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened{};
    if (!item.valid() || ::flock(item.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(item.get(), &opened) != 0
        || opened.st_ino != info.st_ino || opened.st_dev != info.st_dev) {
        return false;
    }
    try {
        removeTree(path, true);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace

std::size_t removeStaleTemporaryItems(const std::string& folder) noexcept
{
    std::size_t removed = 0;
    try {
        const std::string standard = vexo::standardpath::standardized(folder);
        const UniqueFd folderFd = vexo::fs::openDirectory(standard);
        std::vector<std::string> candidates;
        for (const auto& entry : vexo::fs::readDirectory(folderFd.get())) {
            if (isOwnTemporaryName(entry.name)) {
                candidates.push_back(entry.name);
            }
        }
        for (const auto& name : candidates) {
            removed += removeIfStale(folderFd.get(), standard, name) ? 1 : 0;
        }
    } catch (...) {
    }
    return removed;
}

void removeItemTree(const std::string& path)
{
    // An empty path would stand for the current folder.
    if (path.empty()) {
        throwSystem("lstat", ENOENT);
    }
    removeTree(vexo::standardpath::standardized(path), false);
}

} // namespace copying

void copyRegularFileStreaming(const std::string& from, const std::string& to, std::int64_t chunkSize,
                              const TransferCancellationToken* cancellation, const BytesWrittenCallback& onBytesWritten)
{
    vexo::assertNotOnMainThread("FileOperationsEngine::copyRegularFileStreaming");
    copying::streamRegularFile(from, to, chunkSize, cancellation, onBytesWritten, copying::Placement::replaceExisting);
}

} // namespace FileOperationsEngine
