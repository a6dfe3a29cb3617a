/*
 * Moves items into freedesktop.org-style Trash folders, restores them and empties the home Trash.
 * moveToTrash resolves the item's real place and tries the home Trash when it shares the item's
 * device, then the mount's shared .Trash/$uid, then .Trash-$uid. placeInTrash writes a locked info
 * file first and then renames the item beside it without replacing anything. slotOf, writeInfo,
 * removeInfo and restore act on an item already in a files folder, while readInfo and
 * listHomeTrash parse info files back. Cleanup deletes info files whose item is gone, and an
 * exclusive flock held by a live trash marks a file to spare.
 */
#include "VexoKit/Platform/TrashCan.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include <fmt/format.h>

#include "VexoKit/Platform/FaultPoints.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/PercentCodec.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/System/VexoMainThreadMark.h"

namespace vexo::trash {

namespace {

using vexo::fs::UniqueFd;
namespace pathtext = vexo::pathtext;

constexpr std::string_view kInfoSuffix = ".trashinfo";
// A name plus ".trashinfo" must still fit in one path component.
constexpr std::size_t kMaxTrashNameBytes = NAME_MAX - kInfoSuffix.size();
// Upper bound on the numbered names tried for one item; once every one is taken, placeInTrash
// reports EEXIST.
constexpr int kMaxNameAttempts = 10000;
// Info files are a few lines; anything larger is not one.
constexpr std::size_t kMaxInfoBytes = 65536;
// How long an info file without its item may be another program's trash in progress.
constexpr std::time_t kForeignWriteGraceSeconds = 2;

// Wraps an errno value in std::system_error that names the failed call; the default argument reads
// errno at the call, so it must come straight after the failing call.
[[noreturn]] void throwSystem(const char* call, int error = errno)
{
    throw std::system_error(error, std::generic_category(), std::string(call) + " failed");
}

// Joins without doubling a slash when the folder already ends in one; an empty folder gives the
// name alone.
std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty()) {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::optional<std::string> realPath(const std::string& path)
{
    // realpath with a null buffer allocates the result, which unique_ptr releases with free. It
    // fails when any component is missing, so callers resolve a parent folder rather than the
    // item.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) {
        return std::nullopt;
    }
    return std::string(resolved.get());
}

std::string uidText()
{
    char buffer[16];
    // The effective user id as decimal text, which names the per-user Trash folders; 16 bytes hold
    // any 32-bit value.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<unsigned long>(::geteuid()));
    return std::string(buffer, result.ptr);
}

void writeAll(int fd, const std::string& content)
{
    if (const int error = vexo::fs::writeAll(fd, content); error != 0) {
        throwSystem("write", error);
    }
}

// 0 or the errno value. Never replaces an existing item, also where the file system lacks
// RENAME_NOREPLACE (there: a check, then the rename).
int renameNoReplace(int fromDir, const char* from, int toDir, const char* to)
{
    // RENAME_NOREPLACE makes the kernel refuse an existing target atomically; EINVAL signals a
    // file system without the flag, which falls through to the check below.
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL) {
        return errno;
    }
    struct stat existing{};
    // The check does not follow links, so a dangling link still counts as taken; something can
    // still appear between this check and the rename.
    if (::fstatat(toDir, to, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        return EEXIST;
    }
    return ::renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
}

std::string deletionDateNow()
{
    // Local time with no zone, written as YYYY-MM-DDThh:mm:ss, with std::tm's year offset of 1900
    // and zero-based month undone.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

std::string infoText(const std::string& pathValue)
{
    // Slashes stay literal while every other reserved byte is escaped: "/a b/c" is written as
    // "Path=/a%20b/c".
    return "[Trash Info]\nPath=" + vexo::percent::encode(pathValue, "/") + "\nDeletionDate=" + deletionDateNow() + "\n";
}

// Relative to the base folder when the place lies inside it (as the freedesktop.org Trash layout asks for top-folder
// Trashes, so that the volume can be mounted elsewhere), else absolute.
std::string pathValueFor(const std::string& realPlace, const std::string& base)
{
    // isInside is never true for "/", so a top folder at the root is handled here by dropping the
    // leading slash: "/data/x" becomes "data/x".
    if (base == "/") {
        return realPlace.substr(1);
    }
    if (vexo::standardpath::isInside(realPlace, base)) {
        // Example: place "/mnt/usb/a/b" with base "/mnt/usb" gives "a/b"; a place outside the base
        // stays absolute.
        return realPlace.substr(base.size() + 1);
    }
    return realPlace;
}

// Cuts at most to `bytes`, never inside a UTF-8 sequence.
std::string utf8Prefix(const std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes) {
        return text;
    }
    // Steps back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx), so the cut
    // lands on the start of a character.
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) {
        --bytes;
    }
    return text.substr(0, bytes);
}

// The item's name in "files": the name itself, then "Stem (n).ext"; shortened where the info file's
// name would be too long.
std::string trashNameCandidate(const std::string& name, int attempt)
{
    std::string suffix;
    // Attempt 1 is the bare name; attempt 3 of "report.pdf" gives "report (3).pdf".
    if (attempt > 1) {
        char digits[16];
        const auto result = std::to_chars(digits, digits + sizeof digits, attempt);
        suffix = " (" + std::string(digits, result.ptr) + ")";
    }
    const std::string extension = pathtext::pathExtension(name);
    std::string stem = extension.empty() ? name : pathtext::deletingPathExtension(name);
    std::string tail = extension.empty() ? suffix : suffix + "." + extension;
    // When the candidate fits it is returned whole; otherwise the stem is shortened so the number
    // and the extension survive.
    if (stem.size() + tail.size() <= kMaxTrashNameBytes) {
        return stem + tail;
    }
    // When the number and extension would leave fewer than 8 bytes for the stem, the extension is
    // given up and the whole name is cut instead, keeping only the number.
    if (tail.size() + 8 > kMaxTrashNameBytes) {
        stem = name;
        tail = suffix;
    }
    return utf8Prefix(stem, kMaxTrashNameBytes - tail.size()) + tail;
}

// A Trash ready to take items: its place and its two folders, open.
struct OpenTrash {
    // The Trash folder's path, used to build the paths returned to callers.
    std::string directory;
    // Empty for the home Trash, whose info files hold absolute paths.
    std::string baseDirectory;
    // Descriptors for files and info; every create and rename goes through them, so the folders in
    // use are the ones opened and checked.
    UniqueFd files;
    UniqueFd info;
};

// Creates files and info when missing and opens both without following links; a link in either
// place makes openat fail and the Trash unusable.
bool openSubfolders(int trashFd, OpenTrash& trash)
{
    for (const char* name : {"files", "info"}) {
        if (::mkdirat(trashFd, name, 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    trash.files.reset(::openat(trashFd, "files", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    trash.info.reset(::openat(trashFd, "info", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return trash.files.valid() && trash.info.valid();
}

// The home Trash under the data folder, created on demand with owner-only permissions together
// with any missing parents.
std::optional<OpenTrash> openHomeTrash()
{
    OpenTrash trash;
    trash.directory = homeTrashDirectory();
    // Creation failure means no home Trash; moveToTrash then falls back to the mount's top-folder
    // Trashes.
    if (!vexo::paths::createDirectories(trash.directory, 0700)) {
        return std::nullopt;
    }
    UniqueFd folder(::open(trash.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid() || !openSubfolders(folder.get(), trash)) {
        return std::nullopt;
    }
    return trash;
}

// A folder that must be ours: a real folder (no link) owned by this user.
UniqueFd openOwnFolderAt(int parentFd, const char* name, bool create)
{
    // Ownership and type are checked on the opened descriptor rather than the name, so a folder
    // swapped after the check is not the one used.
    if (create && ::mkdirat(parentFd, name, 0700) != 0 && errno != EEXIST) {
        return UniqueFd();
    }
    UniqueFd folder(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info{};
    if (!folder.valid() || ::fstat(folder.get(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        return UniqueFd();
    }
    return folder;
}

// $topdir/.Trash/$uid: only under a shared .Trash that is a real folder with the sticky bit, so that
// other users can neither replace our folder nor point it elsewhere.
std::optional<OpenTrash> openSharedTopTrash(int topFd, const std::string& top)
{
    UniqueFd shared(::openat(topFd, ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info{};
    // The shared folder must carry the sticky bit, so that inside it only an entry's owner can
    // rename or delete that entry; without the bit this Trash is skipped.
    if (!shared.valid() || ::fstat(shared.get(), &info) != 0 || !S_ISDIR(info.st_mode) || (info.st_mode & S_ISVTX) == 0) {
        return std::nullopt;
    }
    const std::string uid = uidText();
    UniqueFd own = openOwnFolderAt(shared.get(), uid.c_str(), true);
    OpenTrash trash;
    trash.directory = joinPath(joinPath(top, ".Trash"), uid);
    trash.baseDirectory = top;
    if (!own.valid() || !openSubfolders(own.get(), trash)) {
        return std::nullopt;
    }
    return trash;
}

// The per-user .Trash-$uid in the top folder, created when missing, used when the shared .Trash is
// absent or unusable.
std::optional<OpenTrash> openPrivateTopTrash(int topFd, const std::string& top)
{
    const std::string name = ".Trash-" + uidText();
    UniqueFd own = openOwnFolderAt(topFd, name.c_str(), true);
    OpenTrash trash;
    trash.directory = joinPath(top, name);
    trash.baseDirectory = top;
    if (!own.valid() || !openSubfolders(own.get(), trash)) {
        return std::nullopt;
    }
    return trash;
}

// The top folder of the mount that holds `realFolder` (a real path).
std::string mountTopOf(const std::string& realFolder)
{
    // Walks up from the folder while each parent lies on the same device, stopping at a mount root
    // or at "/"; a parent that cannot be examined also stops the walk.
    std::string current = realFolder;
    auto info = vexo::fs::stat(current, true);
    if (!info) {
        throwSystem("statx");
    }
    while (current != "/" && !info->mountRoot) {
        const std::string parent = pathtext::deletingLastPathComponent(current);
        const auto parentInfo = vexo::fs::stat(parent, true);
        if (!parentInfo || parentInfo->device != info->device) {
            break;
        }
        current = parent;
        info = parentInfo;
    }
    return current;
}

// The device of the folder, or of its nearest existing ancestor when it is not there yet.
std::optional<std::uint64_t> deviceOfNearest(std::string path)
{
    // The home Trash may not exist yet; its nearest existing ancestor shows the device it would be
    // created on.
    for (;;) {
        if (const auto info = vexo::fs::stat(path, true)) {
            return info->device;
        }
        if (path.empty() || path == "/") {
            return std::nullopt;
        }
        path = pathtext::deletingLastPathComponent(path);
    }
}

// Moving an item into a Trash that it is or holds would move a folder into itself.
void refuseWhenHoldingTrash(const OpenTrash& trash, const std::string& realPlace)
{
    // When the Trash path cannot be resolved, its text is compared as it stands.
    const std::string realTrash = realPath(trash.directory).value_or(trash.directory);
    // Example: trashing "/home/u/.local" while the Trash is "/home/u/.local/share/Trash" is
    // refused, because the Trash lies inside the item.
    if (vexo::standardpath::isSameOrInside(realTrash, realPlace)) {
        throw TrashError("The Trash cannot be moved into itself.");
    }
}

// The info file first, then the item under the same name; nothing when the Trash lies on another file
// system than the item (a bind mount can share a device number).
std::optional<TrashedItem> placeInTrash(const OpenTrash& trash, int parentFd, const std::string& name,
                                        const std::string& recordedPlace)
{
    // Top-folder Trashes record the place relative to their base; the home Trash, whose base is
    // empty, records it absolute.
    const std::string content
        = infoText(trash.baseDirectory.empty() ? recordedPlace : pathValueFor(recordedPlace, trash.baseDirectory));
    const std::string recordedName = pathtext::lastPathComponent(recordedPlace);
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        // The name comes from the recorded place, so when a recorded path is passed the item is
        // named after it rather than after its current name.
        const std::string trashName = trashNameCandidate(recordedName, attempt);
        const std::string infoName = trashName + std::string(kInfoSuffix);
        // O_EXCL claims the info name atomically, so two programs trashing the same name end up
        // with different numbers.
        UniqueFd info(::openat(trash.info.get(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               0600));
        if (!info.valid()) {
            if (errno == EEXIST) {
                continue;
            }
            throwSystem("openat");
        }
        // Held until the item has arrived: an info file without its item is a leftover only once no one
        // holds it (a crash releases the lock).
        ::flock(info.get(), LOCK_EX);
        try {
            // A failed write removes the half-written info file before the error propagates.
            writeAll(info.get(), content);
        } catch (...) {
            ::unlinkat(trash.info.get(), infoName.c_str(), 0);
            throw;
        }
        // Reached between writing the info file and moving the item, the window in which an
        // interruption leaves an info file without its item.
        vexo::faultpoints::reach("TrashCan.infoWritten");
        // Moves the item by its name under the open parent descriptor into files under the chosen
        // name, never replacing an existing entry.
        const int error = renameNoReplace(parentFd, name.c_str(), trash.files.get(), trashName.c_str());
        if (error == 0) {
            // The info file's lock is released when info closes on return, by which time the item
            // is already in place.
            return TrashedItem{joinPath(joinPath(trash.directory, "files"), trashName),
                               joinPath(joinPath(trash.directory, "info"), infoName)};
        }
        ::unlinkat(trash.info.get(), infoName.c_str(), 0);
        // Either error means the name in files is taken, so the info file just written is gone and
        // the next number is tried.
        if (error == EEXIST || error == ENOTEMPTY) {
            // An item without an info file holds the name.
            continue;
        }
        // EXDEV: the Trash is on another file system, so the caller moves on to the next Trash.
        if (error == EXDEV) {
            return std::nullopt;
        }
        throwSystem("renameat2", error);
    }
    // Every numbered name was taken; this is reported as EEXIST from openat.
    throwSystem("openat", EEXIST);
}

UniqueFd writeInfoFile(const std::string& infoPath, const std::string& content)
{
    // The same claim-then-lock as placeInTrash, but by path; the returned descriptor keeps the
    // lock until the caller closes it, marking the file as live for the cleanup.
    UniqueFd info(::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!info.valid()) {
        throwSystem("open");
    }
    ::flock(info.get(), LOCK_EX);
    try {
        writeAll(info.get(), content);
    } catch (...) {
        info.reset();
        ::unlink(infoPath.c_str());
        throw;
    }
    return info;
}

bool hasInfoSuffix(std::string_view name)
{
    // The name must be longer than the suffix, so a bare ".trashinfo" is not taken for an info
    // file.
    return name.size() > kInfoSuffix.size() && name.substr(name.size() - kInfoSuffix.size()) == kInfoSuffix;
}

// Removes the info file when its item is missing and no live trash or undo holds it. The recheck under
// the lock covers an item that arrived meanwhile.
bool removeInfoWithoutItem(int infoFd, int filesFd, const std::string& infoName, bool spareFreshOnes)
{
    // The item's name is the info name without ".trashinfo": "a.txt.trashinfo" belongs to "a.txt".
    const std::string itemName = infoName.substr(0, infoName.size() - kInfoSuffix.size());
    struct stat item{};
    // Any result other than ENOENT, whether an existing item or a failed check, leaves the info
    // file in place.
    if (::fstatat(filesFd, itemName.c_str(), &item, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
        return false;
    }
    // O_NONBLOCK keeps the open from blocking on a FIFO placed in the info folder; the S_ISREG
    // check then skips it.
    UniqueFd info(::openat(infoFd, infoName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat own{};
    if (!info.valid() || ::fstat(info.get(), &own) != 0 || !S_ISREG(own.st_mode)
        || ::flock(info.get(), LOCK_EX | LOCK_NB) != 0) {
        return false;
    }
    // Other programs write their info files without a lock; theirs are left alone for a moment.
    if (spareFreshOnes && std::time(nullptr) - own.st_mtim.tv_sec < kForeignWriteGraceSeconds) {
        return false;
    }
    // Checked again under the lock: a trash that finished between the first check and the lock now
    // has its item in place.
    if (::fstatat(filesFd, itemName.c_str(), &item, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
        return false;
    }
    struct stat named{};
    // The name must still lead to the locked file; if it was replaced meanwhile, unlinking the
    // name would remove a different file.
    if (::fstatat(infoFd, infoName.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != own.st_ino) {
        return false;
    }
    return ::unlinkat(infoFd, infoName.c_str(), 0) == 0;
}

std::int64_t removeInfoFilesWithoutItem(int infoFd, int filesFd, bool spareFreshOnes)
{
    std::int64_t removed = 0;
    try {
        // An error while reading the folder ends the sweep without an exception and returns the
        // count reached so far.
        for (const auto& entry : vexo::fs::readDirectory(infoFd)) {
            if (hasInfoSuffix(entry.name) && removeInfoWithoutItem(infoFd, filesFd, entry.name, spareFreshOnes)) {
                ++removed;
            }
        }
    } catch (const std::system_error&) {
    }
    return removed;
}

std::optional<std::string> readSmallFile(const std::string& path)
{
    // O_NOFOLLOW and O_NONBLOCK keep a link or a FIFO named like an info file from being followed
    // or from blocking the read.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        return std::nullopt;
    }
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (count == 0) {
            return content;
        }
        content.append(buffer, static_cast<std::size_t>(count));
        // Reading stops once the content passes kMaxInfoBytes, so a huge file is never read in
        // full.
        if (content.size() > kMaxInfoBytes) {
            return std::nullopt;
        }
    }
}

// Removes the entry and everything under it, descriptor-relative, so that a link (or a folder swapped
// for one) is removed itself and never leads out of the tree.
void removeEntryAt(int folderFd, const char* name)
{
    // The entry itself is examined rather than its target, so a link is unlinked below instead of
    // being descended into.
    struct stat info{};
    if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) {
            return;
        }
        throwSystem("fstatat");
    }
    if (S_ISDIR(info.st_mode)) {
        // O_NOFOLLOW makes the open fail if the folder was swapped for a link after the check
        // above.
        UniqueFd child(::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!child.valid()) {
            throwSystem("openat");
        }
        for (const auto& entry : vexo::fs::readDirectory(child.get())) {
            // Recursion depth follows folder depth, and each level keeps one descriptor open.
            removeEntryAt(child.get(), entry.name.c_str());
        }
        // The child descriptor is closed before the folder itself is removed.
        child.reset();
        // ENOENT is ignored: an entry that someone else removed meanwhile counts as done.
        if (::unlinkat(folderFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT) {
            throwSystem("unlinkat");
        }
        return;
    }
    if (::unlinkat(folderFd, name, 0) != 0 && errno != ENOENT) {
        throwSystem("unlinkat");
    }
}

} // namespace

// The data folder's Trash, computed at each call so a changed XDG_DATA_HOME takes effect.
std::string homeTrashDirectory() { return vexo::paths::join(vexo::paths::dataHome(), "Trash"); }

std::string homeTrashFilesDirectory() { return vexo::paths::join(homeTrashDirectory(), "files"); }

// Returns the paths of the trashed item and its info file; it throws std::system_error or
// TrashError when no Trash takes the item.
TrashedItem moveToTrash(const std::string& givenPath, const std::optional<std::string>& recordedPath)
{
    vexo::assertNotOnMainThread("vexo::trash::moveToTrash");
    // An empty path would stand for the current folder.
    if (givenPath.empty()) {
        throwSystem("lstat", ENOENT);
    }
    // "link/" or "link/." would make every call below act on what the link points to.
    const std::string path = vexo::standardpath::standardized(givenPath);
    struct stat item{};
    // lstat examines the item itself, so a link is trashed as a link.
    if (::lstat(path.c_str(), &item) != 0) {
        throwSystem("lstat");
    }
    const std::string name = pathtext::lastPathComponent(path);
    // These names stand for the root or for a folder reference rather than an entry that can be
    // renamed out of its folder.
    if (name == "/" || name == "." || name == "..") {
        throw TrashError("The item cannot be moved to the Trash.");
    }
    std::string parent = pathtext::deletingLastPathComponent(path);
    // An empty parent is read as the current directory.
    if (parent.empty()) {
        parent = ".";
    }
    // Only the parent is resolved, so a link being trashed stays a link while the real path of its
    // folder records where it sits.
    const auto realParent = realPath(parent);
    if (!realParent) {
        throwSystem("realpath");
    }
    const std::string realPlace = joinPath(*realParent, name);
    std::string recordedPlace = realPlace;
    // A recorded path, when given, is stored in the info file in place of the real place; its
    // parent must exist and is resolved the same way.
    if (recordedPath) {
        const std::string recorded = vexo::standardpath::standardized(*recordedPath);
        const auto recordedParent = realPath(pathtext::deletingLastPathComponent(recorded));
        if (!recordedParent) {
            throwSystem("realpath");
        }
        recordedPlace = joinPath(*recordedParent, pathtext::lastPathComponent(recorded));
    }
    // Trashed again, it would leave its first info file behind without an item.
    if (slotOf(path) || slotOf(realPlace)) {
        throw TrashError("The item is already in the Trash.");
    }
    // The rename works relative to this descriptor, so the item is taken from the folder opened
    // here even if the parent path changes later.
    UniqueFd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd.valid()) {
        throwSystem("open");
    }

    // The home Trash is tried only on the item's own device, so the move stays a rename; a bind
    // mount with the same device number is caught later by EXDEV.
    if (deviceOfNearest(homeTrashDirectory()) == item.st_dev) {
        if (const auto home = openHomeTrash()) {
            refuseWhenHoldingTrash(*home, realPlace);
            if (auto placed = placeInTrash(*home, parentFd.get(), name, recordedPlace)) {
                return *placed;
            }
        }
    }
    // Otherwise the Trash at the top of the item's mount is used: the shared .Trash/$uid first,
    // then .Trash-$uid.
    const std::string top = mountTopOf(*realParent);
    UniqueFd topFd(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (topFd.valid()) {
        for (auto opener : {&openSharedTopTrash, &openPrivateTopTrash}) {
            if (const auto trash = opener(topFd.get(), top)) {
                refuseWhenHoldingTrash(*trash, realPlace);
                if (auto placed = placeInTrash(*trash, parentFd.get(), name, recordedPlace)) {
                    return *placed;
                }
            }
        }
    }
    // Reached when no Trash could be opened or every candidate lay on another file system.
    throw TrashError("No Trash is available on the item's file system.");
}

std::optional<TrashSlot> slotOf(const std::string& path)
{
    vexo::assertNotOnMainThread("vexo::trash::slotOf");
    const std::string name = pathtext::lastPathComponent(path);
    const std::string files = pathtext::deletingLastPathComponent(path);
    // Only a path whose parent folder is named files can be a trashed item:
    // "/h/.local/share/Trash/files/a" gives name "a" in the Trash "/h/.local/share/Trash".
    if (name.empty() || name == "/" || name == "." || name == ".." || pathtext::lastPathComponent(files) != "files") {
        return std::nullopt;
    }
    TrashSlot slot;
    slot.trashDirectory = pathtext::deletingLastPathComponent(files);
    slot.name = name;
    slot.trashedPath = path;
    slot.infoPath = joinPath(joinPath(slot.trashDirectory, "info"), name + std::string(kInfoSuffix));
    // A top-folder Trash is recognized by its name: .Trash-$uid under its top folder, or $uid
    // inside a folder named .Trash, each with its own base folder.
    const std::string uid = uidText();
    const std::string trashName = pathtext::lastPathComponent(slot.trashDirectory);
    const std::string above = pathtext::deletingLastPathComponent(slot.trashDirectory);
    // Compared in standard form, so a differently spelled path to the home Trash still matches.
    if (vexo::standardpath::standardized(slot.trashDirectory) == vexo::standardpath::standardized(homeTrashDirectory())) {
        slot.isHomeTrash = true;
        slot.baseDirectory = vexo::paths::dataHome();
    } else if (trashName == ".Trash-" + uid) {
        slot.baseDirectory = above;
    } else if (trashName == uid && pathtext::lastPathComponent(above) == ".Trash") {
        slot.baseDirectory = pathtext::deletingLastPathComponent(above);
    } else {
        return std::nullopt;
    }
    struct stat info{};
    // The info folder must exist as a real folder beside files, or the path is not taken for a
    // trashed item.
    if (::lstat(joinPath(slot.trashDirectory, "info").c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    return slot;
}

vexo::fs::UniqueFd writeInfo(const TrashSlot& slot, const std::string& originalPath)
{
    vexo::assertNotOnMainThread("vexo::trash::writeInfo");
    // The place is made absolute, and its parent is resolved when it exists; otherwise the
    // standardized text is kept.
    std::string place = vexo::standardpath::standardized(originalPath);
    if (const auto realParent = realPath(pathtext::deletingLastPathComponent(place))) {
        place = joinPath(*realParent, pathtext::lastPathComponent(place));
    }
    std::string value = place;
    if (!slot.isHomeTrash) {
        // The base is resolved as well, so the prefix test in pathValueFor compares real paths on
        // both sides.
        value = pathValueFor(place, realPath(slot.baseDirectory).value_or(slot.baseDirectory));
    }
    return writeInfoFile(slot.infoPath, infoText(value));
}

// A missing info file counts as removed.
bool removeInfo(const TrashSlot& slot) { return ::unlink(slot.infoPath.c_str()) == 0 || errno == ENOENT; }

std::string trashDirectoryOfInfo(const std::string& infoPath)
{
    // Two levels up: ".../Trash/info/a.trashinfo" gives ".../Trash".
    return pathtext::deletingLastPathComponent(pathtext::deletingLastPathComponent(infoPath));
}

std::int64_t removeInfoFilesWithoutItem(const std::string& trashDirectory)
{
    vexo::assertNotOnMainThread("vexo::trash::removeInfoFilesWithoutItem");
    UniqueFd files(::open(joinPath(trashDirectory, "files").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    UniqueFd info(::open(joinPath(trashDirectory, "info").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!files.valid() || !info.valid()) {
        return 0;
    }
    // Fresh info files are spared, since another program may still be moving their item.
    return removeInfoFilesWithoutItem(info.get(), files.get(), true);
}

void restore(const std::string& trashedPath, const std::string& destination)
{
    vexo::assertNotOnMainThread("vexo::trash::restore");
    const auto slot = slotOf(trashedPath);
    if (!slot) {
        throw TrashError("The item is not in the Trash.");
    }
    // Paths are taken as given, relative to the current directory; an existing destination is
    // never replaced.
    const int error = renameNoReplace(AT_FDCWD, trashedPath.c_str(), AT_FDCWD, destination.c_str());
    if (error != 0) {
        throwSystem("renameat2", error);
    }
    vexo::faultpoints::reach("TrashCan.restored");
    // The info file is removed only after the item has moved back, so an interruption leaves at
    // most an info file without its item, which removeInfoFilesWithoutItem can later clear.
    removeInfo(*slot);
}

std::optional<TrashInfo> readInfo(const std::string& infoPath, const std::string& baseDirectory)
{
    vexo::assertNotOnMainThread("vexo::trash::readInfo");
    const auto content = readSmallFile(infoPath);
    if (!content) {
        return std::nullopt;
    }
    bool inGroup = false;
    std::optional<std::string> pathValue;
    std::string date;
    bool haveDate = false;
    std::size_t start = 0;
    while (start < content->size()) {
        std::size_t end = content->find('\n', start);
        if (end == std::string::npos) {
            end = content->size();
        }
        std::string line = content->substr(start, end - start);
        start = end + 1;
        // Lines may end in CRLF; the carriage return is dropped.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line.front() == '[') {
            // Any group header switches groups, and keys count only inside [Trash Info].
            inGroup = line == "[Trash Info]";
            continue;
        }
        if (!inGroup) {
            continue;
        }
        // The first Path and the first DeletionDate win; later duplicates are ignored.
        if (line.rfind("Path=", 0) == 0 && !pathValue) {
            pathValue = line.substr(5);
        } else if (line.rfind("DeletionDate=", 0) == 0 && !haveDate) {
            date = line.substr(13);
            haveDate = true;
        }
    }
    if (!pathValue) {
        return std::nullopt;
    }
    const auto decoded = vexo::percent::decode(*pathValue);
    // A malformed escape or an empty path makes the whole info unusable.
    if (!decoded || decoded->empty()) {
        return std::nullopt;
    }
    // A relative value is read from the Trash's base folder: "a/b" with base "/mnt/usb" gives
    // "/mnt/usb/a/b".
    return TrashInfo{decoded->front() == '/' ? *decoded : joinPath(baseDirectory, *decoded), date};
}

std::optional<std::vector<std::string>> homeTrashNames()
{
    vexo::assertNotOnMainThread("vexo::trash::homeTrashNames");
    try {
        // A missing or unreadable files folder gives nothing, while an empty one gives an empty
        // list.
        const UniqueFd folder = vexo::fs::openDirectory(homeTrashFilesDirectory());
        std::vector<std::string> names;
        for (auto& entry : vexo::fs::readDirectory(folder.get())) {
            names.push_back(std::move(entry.name));
        }
        return names;
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

std::optional<std::vector<ListedItem>> listHomeTrash()
{
    vexo::assertNotOnMainThread("vexo::trash::listHomeTrash");
    const auto names = homeTrashNames();
    if (!names) {
        return std::nullopt;
    }
    const std::string trash = homeTrashDirectory();
    const std::string base = vexo::paths::dataHome();
    std::vector<ListedItem> items;
    for (const auto& name : *names) {
        // readInfo gives nothing for an item whose info file is missing or unusable, but the item
        // is still listed.
        items.push_back(ListedItem{name, joinPath(joinPath(trash, "files"), name),
                                   readInfo(joinPath(joinPath(trash, "info"), name + std::string(kInfoSuffix)), base)});
    }
    return items;
}

EmptyingOutcome emptyHomeTrash()
{
    vexo::assertNotOnMainThread("vexo::trash::emptyHomeTrash");
    EmptyingOutcome outcome;
    const std::string trash = homeTrashDirectory();
    // Without a files folder there is nothing to empty, and the outcome reports no removals.
    UniqueFd files(::open(joinPath(trash, "files").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!files.valid()) {
        return outcome;
    }
    std::vector<vexo::fs::DirectoryEntry> entries;
    try {
        entries = vexo::fs::readDirectory(files.get());
    } catch (const std::system_error&) {
        return outcome;
    }
    // A missing info folder does not stop the emptying; only the info cleanup is skipped.
    UniqueFd info(::open(joinPath(trash, "info").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    for (const auto& entry : entries) {
        try {
            // Each entry is removed on its own; a failure is recorded with its message, and the
            // remaining entries still go.
            removeEntryAt(files.get(), entry.name.c_str());
        } catch (const std::system_error& error) {
            outcome.failures.push_back(EmptyingFailure{entry.name, error.what()});
            continue;
        }
        ++outcome.removedCount;
        // The info file goes only after its item is gone, so a failed removal keeps the item's
        // info.
        if (info.valid()) {
            ::unlinkat(info.get(), (entry.name + std::string(kInfoSuffix)).c_str(), 0);
        }
    }
    // Info files another program left without their item, or whose item went before. Emptying takes
    // fresh ones too: only a live trash of ours, which holds its info file, keeps one.
    if (info.valid()) {
        removeInfoFilesWithoutItem(info.get(), files.get(), false);
    }
    ::unlink(joinPath(trash, "directorysizes").c_str());
    return outcome;
}

} // namespace vexo::trash
