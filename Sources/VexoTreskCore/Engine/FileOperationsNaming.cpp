// Naming and creating single items: name checks, free names, new folders, files and links, renames.
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include <fmt/format.h>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/Platform/Uuid.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/StreamingCopy.h"

namespace FileOperationsEngine {

namespace {

namespace pathtext = vexo::pathtext;
using vexo::standardpath::standardized;

// Wraps an errno value in std::system_error under the generic category, with the failed call's
// name in the message. The default reads errno at the call, so it must be called before anything
// else can overwrite errno.
[[noreturn]] void throwSystem(const char* call, int error = errno)
{
    throw std::system_error(error, std::generic_category(), std::string(call) + " failed");
}

// A dangling link occupies its name as much as any item does.
bool itemExists(const std::string& path)
{
    // lstat rather than stat, so a link is judged by itself and not by what it points to.
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0;
}

// Puts exactly one slash between the parts: "/a" and "b" give "/a/b", "/a/" and "b" give "/a/b",
// and an empty folder gives just "b".
std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty()) {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The platform write loop returns an error number rather than throwing; a nonzero one becomes a
// system error named "write".
void writeAll(int fd, const std::string& content)
{
    if (const int error = vexo::fs::writeAll(fd, content); error != 0) {
        throwSystem("write", error);
    }
}

} // namespace

// Rejects names that are empty after trimming, are one of the dot entries, or hold a slash or a
// zero byte, since none of these names a single item inside a folder. The error carries the name
// as given; the returned value is the trimmed one.
std::string validateSingleName(const std::string& name)
{
    std::string trimmed = vexo::utf8::trimmed(name);
    if (trimmed.empty() || trimmed == "." || trimmed == ".." || trimmed.find('/') != std::string::npos
        || trimmed.find('\0') != std::string::npos) {
        throw FileOperationError::invalidName(name);
    }
    return trimmed;
}

// A free path comes back unchanged. Otherwise "stem (2).ext" through "stem (9999).ext" are tried
// in order: with "notes.txt" and "notes (2).txt" taken, the result is "notes (3).txt". Past that,
// the stem gets a dash and the first six characters of a fresh UUID.
std::string uniqueAvailableURL(const std::string& url)
{
    vexo::assertNotOnMainThread("FileOperationsEngine::uniqueAvailableURL");
    if (!itemExists(url)) {
        return url;
    }
    const std::string folder = pathtext::deletingLastPathComponent(url);
    const std::string name = pathtext::lastPathComponent(url);
    const std::string extension = pathtext::pathExtension(name);
    const std::string stem = pathtext::deletingPathExtension(name);
    // A name without an extension gets no trailing dot, so "Makefile" becomes "Makefile (2)".
    const std::string dottedExtension = extension.empty() ? std::string() : "." + extension;
    for (int n = 2; n <= 9999; ++n) {
        std::string candidate = joinPath(folder, fmt::format("{} ({}){}", stem, n, dottedExtension));
        if (!itemExists(candidate)) {
            return candidate;
        }
    }
    return joinPath(folder, stem + "-" + vexo::uuid::make().substr(0, 6) + dottedExtension);
}

std::string createFolder(const std::string& name, const std::string& parent)
{
    vexo::assertNotOnMainThread("FileOperationsEngine::createFolder");
    const std::string valid = validateSingleName(name);
    const std::string url = joinPath(parent, valid);
    // Checked first so that a taken name gives the name-specific error; a name taken after the
    // check makes mkdir fail, and that is reported as a system error.
    if (itemExists(url)) {
        throw FileOperationError::nameAlreadyExists(valid);
    }
    // The 0777 mode is narrowed by the process umask.
    if (::mkdir(url.c_str(), 0777) != 0) {
        throwSystem("mkdir");
    }
    return standardized(url);
}

// Both the name and the content are checked before anything is created on disk, so a rejected call
// leaves nothing behind.
std::string createFile(const std::string& name, const std::string& content, const std::string& parent,
                       bool makeExecutableIfShell)
{
    vexo::assertNotOnMainThread("FileOperationsEngine::createFile");
    const std::string valid = validateSingleName(name);
    const std::string url = joinPath(parent, valid);
    if (itemExists(url)) {
        throw FileOperationError::nameAlreadyExists(valid);
    }
    if (!vexo::utf8::isValid(content)) {
        throw FileOperationError::operationFailed("UTF-8 encoding failed.");
    }
    // Written whole under a hidden name, then put in place without replacing anything that appeared since.
    const std::string temporary = copying::temporarySiblingPath(url, ".part");
    // With O_EXCL and O_NOFOLLOW, open fails rather than reusing an existing file or following a
    // link found at the temporary name.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        throwSystem("open");
    }
    // The wrapper owns the descriptor from here, so an exception before the explicit close still
    // gives the descriptor up.
    vexo::fs::UniqueFd file(fd);
    // Locked until placed: the next copy into the folder removes it only once its writer is gone.
    ::flock(fd, LOCK_EX);
    try {
        writeAll(fd, content);
        // The data is flushed to storage before placement, so the final name does not show a
        // partly written file.
        if (::fsync(fd) != 0) {
            throwSystem("fsync");
        }
        // Releasing hands the descriptor to close, so that a close error can be reported; after
        // this the wrapper no longer holds it.
        if (::close(file.release()) != 0) {
            throwSystem("close");
        }
        // keepExisting makes placement fail if something took the name after the earlier check,
        // instead of replacing it.
        copying::placeItem(temporary, url, copying::Placement::keepExisting);
    } catch (...) {
        // Any failure drops the descriptor and removes the temporary before the error is rethrown.
        file.reset();
        ::unlink(temporary.c_str());
        throw;
    }
    // Only with the flag set: a name ending in "sh" in any case, or content that begins with "#!",
    // gets mode 0755. For example "run.SH" qualifies, and so does "tool" whose content starts
    // "#!/bin/sh".
    if (makeExecutableIfShell
        && (pathtext::asciiLowercased(pathtext::pathExtension(url)) == "sh" || content.rfind("#!", 0) == 0)) {
        ::chmod(url.c_str(), 0755);
    }
    return standardized(url);
}

// The new name stays in the item's current folder. If it resolves to the same standardized path,
// for example " b.txt " for "/a/b.txt" once trimmed, nothing moves and that path is returned.
std::string renameItem(const std::string& url, const std::string& newName)
{
    vexo::assertNotOnMainThread("FileOperationsEngine::renameItem");
    const std::string valid = validateSingleName(newName);
    const std::string target = joinPath(pathtext::deletingLastPathComponent(url), valid);
    if (standardized(target) == standardized(url)) {
        return standardized(target);
    }
    if (itemExists(target)) {
        throw FileOperationError::nameAlreadyExists(valid);
    }
    // keepExisting here too, so an item that appears at the target after the check is not
    // overwritten.
    copying::placeItem(url, target, copying::Placement::keepExisting);
    return standardized(target);
}

// The link stores the item's standardized path. A link made in the item's own folder gets "
// symlink" added to its name, so "/d/x.txt" linked into "/d" is named from "x.txt symlink", then
// made unique.
std::string createSymlink(const std::string& item, const std::string& folder)
{
    vexo::assertNotOnMainThread("FileOperationsEngine::createSymlink");
    const std::string destination = standardized(item);
    std::string name = pathtext::lastPathComponent(destination);
    const std::string linkFolder = standardized(folder);
    if (linkFolder == pathtext::deletingLastPathComponent(destination)) {
        name += " symlink";
    }
    const std::string link = uniqueAvailableURL(joinPath(linkFolder, name));
    if (::symlink(destination.c_str(), link.c_str()) != 0) {
        throwSystem("symlink");
    }
    return standardized(link);
}

} // namespace FileOperationsEngine
