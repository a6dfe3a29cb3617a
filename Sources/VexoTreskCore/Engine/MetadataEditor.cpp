/*
 * Changes an item's metadata: its permission bits, the immutable attribute used as a lock, its
 * line in the folder's ".hidden" list, extended attributes such as the download marks, and its tag
 * list. Each call first standardizes its path and asserts that it is off the main thread. Failures
 * at the named item are thrown as FileOperationError through fail, except in the tag calls, which
 * throw std::system_error. The recursive calls share walkBelow, a descriptor-based depth-first
 * walk, and reach each entry through its folder's descriptor, so links met below the top are never
 * followed.
 */
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "VexoKit/Platform/AtomicFile.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/FileInspectorEngine.h"
#include "VexoTreskCore/Engine/FileOperationError.h"

namespace FileInspectorEngine {

namespace {

// Upper bound on a ".hidden" list that will be read: 1 << 20, i.e. 1,048,576 bytes; a larger file
// is refused both before and during reading.
constexpr std::size_t kHiddenFileLimit = 1 << 20;

// Never returns: it throws FileOperationError with the text "<call> failed: " followed by the
// system's message for the error number.
[[noreturn]] void fail(const std::string& call, int error)
{
    throw FileOperationError::operationFailed(call + " failed: " + std::generic_category().message(error));
}

// A path to `name` inside an open folder that follows no link but the descriptor's own: a folder swapped
// for a link while the walk runs cannot lead it elsewhere. Falls back to the walked path without /proc.
std::string entryPath(int folderFd, const std::string& folderPath, const std::string& name)
{
    // Checked once per process. Without /proc, the fallback path is rebuilt from names, so it is
    // resolved again through every folder on the way.
    static const bool procAvailable = ::access("/proc/self/fd", X_OK) == 0;
    if (procAvailable) {
        return "/proc/self/fd/" + std::to_string(folderFd) + "/" + name;
    }
    return folderPath == "/" ? "/" + name : folderPath + "/" + name;
}

// Default for walkBelow's unreadable callback: folders that cannot be opened are skipped silently.
void ignoreUnreadable(const std::string&, int) {}

// Everything below an open folder, parents before their contents, hidden items and package contents
// included. Links are handed to `visit` but never descended into; unreadable folders are passed over and
// told to `unreadable` with the error number.
template <typename Visit, typename Unreadable = decltype(&ignoreUnreadable)>
void walkBelow(vexo::fs::UniqueFd top, const std::string& topPath, Visit&& visit,
               Unreadable&& unreadable = &ignoreUnreadable)
{
    // One open folder on the walk. Its descriptor keeps it reachable while its children are
    // visited, its entries are read in full up front, and next indexes the first entry not yet
    // visited.
    struct Level {
        vexo::fs::UniqueFd fd;
        std::string path;
        std::vector<vexo::fs::DirectoryEntry> entries;
        std::size_t next = 0;
    };
    std::vector<Level> stack;
    // When the top cannot be read, it is reported and nothing at all is visited.
    try {
        auto entries = vexo::fs::readDirectory(top.get());
        stack.push_back(Level{std::move(top), topPath, std::move(entries)});
    } catch (const std::system_error& error) {
        unreadable(topPath, error.code().value());
        return;
    }
    while (!stack.empty()) {
        Level& level = stack.back();
        // A folder is dropped once every entry has been visited. Its descriptor closes with it,
        // after all its subfolders, since those sit above it on the stack and were popped first.
        if (level.next == level.entries.size()) {
            stack.pop_back();
            continue;
        }
        const vexo::fs::DirectoryEntry& entry = level.entries[level.next++];
        vexo::fs::EntryType type = entry.type;
        // Some file systems leave the entry type unknown; it is then taken from statAt. An entry
        // that cannot be stat'ed becomes other, so it is visited but never entered.
        if (type == vexo::fs::EntryType::unknown) {
            const auto stat = vexo::fs::statAt(level.fd.get(), entry.name.c_str());
            type = !stat ? vexo::fs::EntryType::other
                 : stat->isDirectory() ? vexo::fs::EntryType::directory
                 : stat->isSymlink()   ? vexo::fs::EntryType::symlink
                                       : vexo::fs::EntryType::file;
        }
        // The entry is handed to visit before its own contents are pushed, which gives the
        // parents-before-contents order.
        visit(level.fd.get(), level.path, entry.name, type);
        if (type != vexo::fs::EntryType::directory) {
            continue;
        }
        std::string childPath = level.path == "/" ? "/" + entry.name : level.path + "/" + entry.name;
        // Opened relative to the parent's descriptor. A failure to open or read marks only this
        // subfolder as unreadable, and the walk goes on with its siblings.
        try {
            auto child = vexo::fs::openDirectoryAt(level.fd.get(), entry.name.c_str(), true);
            auto entries = vexo::fs::readDirectory(child.get());
            stack.push_back(Level{std::move(child), std::move(childPath), std::move(entries)});
        } catch (const std::system_error& error) {
            unreadable(childPath, error.code().value());
        }
    }
}

// A ".hidden" list held as lines without their line breaks, plus the mode to give the rewritten
// file; 0644 stands when no list exists yet.
struct HiddenFile {
    std::vector<std::string> lines;
    unsigned mode = 0644;
};

// The folder's list as it stands. Anything but a missing list that cannot be read whole throws: rewriting
// it from a part would drop the names not read.
HiddenFile readHiddenFile(const std::string& folder)
{
    HiddenFile file;
    // O_NOFOLLOW refuses a link named ".hidden", and O_NONBLOCK keeps a FIFO in its place from
    // blocking the open; the type check follows.
    const int fd = ::open((folder + "/.hidden").c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // No list yet counts as an empty list, which the caller may go on to create.
        if (errno == ENOENT) {
            return file;
        }
        // Errors carry the "chflags" name of the operation that needed the list; a link in the
        // list's place is reported as EINVAL.
        fail("chflags", errno == ELOOP ? EINVAL : errno);
    }
    vexo::fs::UniqueFd owner(fd);
    struct stat info{};
    if (::fstat(fd, &info) != 0) {
        fail("chflags", errno);
    }
    // Only a regular file within the limit is read; the limit is checked again while reading, in
    // case the file grows in the meantime.
    if (!S_ISREG(info.st_mode) || info.st_size > static_cast<off_t>(kHiddenFileLimit)) {
        fail("chflags", EINVAL);
    }
    // Permission, setuid, setgid and sticky bits, kept so that the rewrite gives the file the same
    // mode.
    file.mode = info.st_mode & 07777;
    std::string contents;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("chflags", errno);
        }
        if (got == 0) {
            break;
        }
        if (contents.size() + static_cast<std::size_t>(got) > kHiddenFileLimit) {
            fail("chflags", EFBIG);
        }
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    // Splits on '\n' without an empty line after a final break: "a\nb\n" gives "a" and "b", while
    // "a\n\nb" keeps the empty middle line. A '\r' before a break stays part of its line.
    std::size_t start = 0;
    while (start < contents.size()) {
        auto end = contents.find('\n', start);
        if (end == std::string::npos) {
            end = contents.size();
        }
        file.lines.push_back(contents.substr(start, end - start));
        start = end + 1;
    }
    return file;
}

// True when the line is the name, or the name plus one trailing '\r' from a list saved with CRLF
// breaks. For name "x", both "x" and "x\r" match, but "xy" does not.
bool lineNames(const std::string& line, const std::string& name)
{
    return line == name || (line.size() == name.size() + 1 && line.back() == '\r' && line.starts_with(name));
}

} // namespace

void setPosixPermissions(std::uint16_t mode, const std::string& url)
{
    vexo::assertNotOnMainThread("FileInspectorEngine::setPosixPermissions");
    const std::string path = vexo::standardpath::standardized(url);
    // chmod follows a link, so a link given here changes its target. mode & 07777 drops any
    // file-type bits; for example, 0100644 becomes 0644.
    if (::chmod(path.c_str(), static_cast<mode_t>(mode & 07777)) != 0) {
        fail("chmod", errno);
    }
}

std::int64_t setPosixPermissionsRecursive(std::uint16_t mode, const std::string& url)
{
    vexo::assertNotOnMainThread("FileInspectorEngine::setPosixPermissionsRecursive");
    // The top is changed first and throws on failure, so once execution reaches the counter, the
    // top already counts as one.
    setPosixPermissions(mode, url);
    std::int64_t changed = 1;
    const std::string path = vexo::standardpath::standardized(url);
    vexo::fs::UniqueFd top;
    try {
        // A link given as the top item is not descended into, whatever its spelling.
        top = vexo::fs::openDirectory(path, true);
    } catch (const std::system_error&) {
        // A top that is not a folder, or cannot be opened as one, has nothing below it, so the
        // count stays at 1.
        return changed;
    }
    const auto bits = static_cast<mode_t>(mode & 07777);
    // Failures below the top are not reported, only left out of the count. A folder holding two
    // files, one of which refuses the change, returns 2.
    walkBelow(std::move(top), path, [&](int folderFd, const std::string&, const std::string& name, vexo::fs::EntryType type) {
        // A link may point anywhere, a private key outside the tree included: it is left alone.
        if (type == vexo::fs::EntryType::symlink) {
            return;
        }
        // Changed through the folder's descriptor and the entry's name, so a folder swapped during
        // the walk cannot redirect the change.
        if (::fchmodat(folderFd, name.c_str(), bits, AT_SYMLINK_NOFOLLOW) == 0) {
            ++changed;
        }
    });
    return changed;
}

void setLocked(bool locked, const std::string& url)
{
    vexo::assertNotOnMainThread("FileInspectorEngine::setLocked");
    const std::string path = vexo::standardpath::standardized(url);
    // Checked by path to refuse anything other than a file or folder before opening it, then
    // checked again on the opened descriptor, since the item may be swapped in between.
    const auto stat = vexo::fs::stat(path);
    if (!stat) {
        fail("lstat", errno);
    }
    // The attribute lives on files and folders only; a link cannot carry it and opening a device could
    // act on the device.
    if (!stat->isRegular() && !stat->isDirectory()) {
        fail("chflags", EOPNOTSUPP);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // ELOOP means a link stood at the path at open time; it is reported like any other
        // unsupported kind of item.
        fail("chflags", errno == ELOOP ? EOPNOTSUPP : errno);
    }
    vexo::fs::UniqueFd owner(fd);
    struct stat opened{};
    if (::fstat(fd, &opened) != 0) {
        fail("chflags", errno);
    }
    if (!S_ISREG(opened.st_mode) && !S_ISDIR(opened.st_mode)) {
        fail("chflags", EOPNOTSUPP);
    }
    // Read-modify-write: only the immutable bit changes, and the item's other attribute flags are
    // written back as they were read.
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        fail("chflags", errno);
    }
    flags = locked ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) {
        fail("chflags", errno);
    }
}

void setHiddenFlag(bool hidden, const std::string& url)
{
    vexo::assertNotOnMainThread("FileInspectorEngine::setHiddenFlag");
    const std::string path = vexo::standardpath::standardized(url);
    // The item must exist. Its name is then added to, or removed from, the ".hidden" list of the
    // folder that holds it.
    if (!vexo::fs::stat(path)) {
        fail("lstat", errno);
    }
    const std::string name = vexo::pathtext::lastPathComponent(path);
    // The root has no folder to list it in, and a name with a line break cannot be a line of the list.
    if (path == "/" || name.find('\n') != std::string::npos) {
        fail("chflags", EINVAL);
    }
    const std::string folder = vexo::pathtext::deletingLastPathComponent(path);
    // A list that cannot be read in full throws here, before anything is written.
    HiddenFile file = readHiddenFile(folder);
    const auto before = file.lines.size();
    bool listed = false;
    // Every line naming the item is found, but lines are removed only when unhiding, so hiding an
    // item listed twice keeps both lines.
    std::erase_if(file.lines, [&](const std::string& line) {
        const bool match = lineNames(line, name);
        listed = listed || match;
        return match && !hidden;
    });
    // Nothing is written when hiding an item already listed, or unhiding one that is not listed.
    // For example, unhiding with no matching line leaves the file untouched, and no list is
    // created.
    if (hidden == listed && file.lines.size() == before) {
        return;
    }
    if (hidden) {
        file.lines.push_back(name);
    }
    // Each line is written back with a plain '\n'; a CRLF line keeps its '\r' inside it, and the
    // last line always gains a break.
    std::string contents;
    for (const auto& line : file.lines) {
        contents += line;
        contents += '\n';
    }
    try {
        // The file is replaced as a whole with the old mode; a write error is reported under
        // "chflags", like the read errors.
        vexo::atomicfile::write(folder == "/" ? "/.hidden" : folder + "/.hidden", contents, file.mode);
    } catch (const std::system_error& error) {
        fail("chflags", error.code().value());
    }
}

void removeExtendedAttribute(const std::string& name, const std::string& url)
{
    vexo::assertNotOnMainThread("FileInspectorEngine::removeExtendedAttribute");
    const std::string path = vexo::standardpath::standardized(url);
    // lremovexattr acts on a link itself rather than on its target; an attribute the item lacks is
    // an error here, not a success.
    if (::lremovexattr(path.c_str(), name.c_str()) != 0) {
        fail("removexattr('" + name + "')", errno);
    }
}

std::int64_t stripQuarantine(const std::string& url, bool recursive)
{
    vexo::assertNotOnMainThread("FileInspectorEngine::stripQuarantine");
    std::vector<std::string> failuresBelow;
    // Same as the three-argument form, but the failures below the top are gathered and then
    // dropped, so only a failure at the top is seen, as an exception.
    return stripQuarantine(url, recursive, failuresBelow);
}

std::int64_t stripQuarantine(const std::string& url, bool recursive, std::vector<std::string>& failuresBelow)
{
    vexo::assertNotOnMainThread("FileInspectorEngine::stripQuarantine");
    const std::string path = vexo::standardpath::standardized(url);
    // A missing item is a failure, not an item without the mark: a mistyped path must not read as done.
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        fail("lstat('" + path + "')", errno);
    }
    // An item counts once, whichever of the download marks it carried.
    std::int64_t removed = 0;
    bool topChanged = false;
    // lgetxattr with a null buffer only asks whether the mark exists. A present mark is removed
    // through removeExtendedAttribute, which throws, so a mark at the top that cannot be removed
    // aborts the whole call.
    for (const char* mark : {kQuarantineAttribute, kQuarantineCompanionAttribute}) {
        if (::lgetxattr(path.c_str(), mark, nullptr, 0) >= 0) {
            removeExtendedAttribute(mark, path);
            topChanged = true;
        }
    }
    // The top counts as 1 when either mark or both were removed, and as 0 when it had neither.
    removed = topChanged ? 1 : 0;
    if (!recursive) {
        return removed;
    }
    vexo::fs::UniqueFd top;
    try {
        // A link given as the top item is not descended into, whatever its spelling.
        top = vexo::fs::openDirectory(path, true);
    } catch (const std::system_error&) {
        // A top that is not a folder has nothing below it, so only its own count is returned.
        return removed;
    }
    walkBelow(
        std::move(top), path,
        [&](int folderFd, const std::string& folderPath, const std::string& name, vexo::fs::EntryType) {
            // Each entry, links included, is reached through its folder's descriptor where /proc
            // exists, and the l-calls read and remove the link's own attributes rather than its
            // target's.
            const std::string item = entryPath(folderFd, folderPath, name);
            bool changed = false;
            for (const char* mark : {kQuarantineAttribute, kQuarantineCompanionAttribute}) {
                if (::lgetxattr(item.c_str(), mark, nullptr, 0) < 0) {
                    continue;
                }
                if (::lremovexattr(item.c_str(), mark) == 0) {
                    changed = true;
                } else {
                    // A failure below does not stop the walk, and it is shown under the walked
                    // path rather than the /proc one. An item with one mark removed and one
                    // refused still counts 1 and adds one failure line.
                    const std::string shown = folderPath == "/" ? "/" + name : folderPath + "/" + name;
                    failuresBelow.push_back(shown + ": removexattr('" + mark
                                            + "') failed: " + std::generic_category().message(errno));
                }
            }
            removed += changed ? 1 : 0;
        },
        [&](const std::string& folder, int error) {
            // A folder that cannot be opened or read is recorded, and its contents are skipped.
            failuresBelow.push_back(folder + ": " + std::generic_category().message(error));
        });
    return removed;
}

void setFinderTags(const std::vector<std::string>& tags, const std::string& url)
{
    vexo::assertNotOnMainThread("FileInspectorEngine::setFinderTags");
    const std::string path = vexo::standardpath::standardized(url);
    int error = 0;
    // An empty list removes the attribute. ENODATA, meaning the item had none, counts as success,
    // so clearing twice does not fail.
    if (tags.empty()) {
        error = vexo::fs::removeXattr(path, vexo::fs::kTagsAttribute);
        if (error == ENODATA) {
            error = 0;
        }
    } else {
        error = vexo::fs::setXattr(path, vexo::fs::kTagsAttribute, vexo::fs::formatTagList(tags));
    }
    // Errors leave as std::system_error, with the path as its text.
    if (error != 0) {
        throw std::system_error(error, std::generic_category(), path);
    }
}

std::vector<std::string> toggleFinderTag(FinderTagColor color, const std::string& url)
{
    vexo::assertNotOnMainThread("FileInspectorEngine::toggleFinderTag");
    const std::string path = vexo::standardpath::standardized(url);
    std::vector<std::string> tags = vexo::fs::readTags(path);
    // Only the first tag of the colour is removed; a second tag mapping to the same colour stays,
    // so a toggle may leave the colour on.
    const auto match = std::find_if(tags.begin(), tags.end(), [&](const std::string& tag) {
        return finderTagColorFromTagName(tag) == color;
    });
    if (match != tags.end()) {
        tags.erase(match);
    } else {
        // An absent colour is added under rawValue's name, after the existing tags.
        tags.push_back(rawValue(color));
    }
    // The whole list is written back and then returned, so the caller gets what was stored; a
    // failed write throws before the return.
    setFinderTags(tags, path);
    return tags;
}

} // namespace FileInspectorEngine
