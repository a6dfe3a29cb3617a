/*
 * Implements whole-file replacement, bounded whole-file reads, and keeping a damaged file under a
 * spare name. write stages the bytes in a hidden temporary file in the target's own folder, sets
 * its mode, optionally syncs it, renames it over the target and, unless displayOnly, syncs the
 * folder. Any failure before the rename closes and removes the temporary file and rethrows. read
 * and keepAside do not depend on write or on each other.
 */
#include "VexoKit/Platform/AtomicFile.h"
#include "VexoKit/Platform/Date.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/Iso8601.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vexo::atomicfile {

namespace {

// "20260314T091502Z": UTC, sortable, no characters that other file systems or tools stumble over.
std::string compactTimestamp()
{
    std::string stamp;
    // Removes the hyphens and colons from the ISO 8601 text of the current time and keeps every
    // other character.
    for (const char c : vexo::iso8601::format(vexo::Date::now())) {
        if (c != '-' && c != ':') {
            stamp += c;
        }
    }
    return stamp;
}

// errno is read at the throw, so this must be called before anything else can change errno.
[[noreturn]] void throwErrno(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

void writeAll(int fd, std::string_view contents, const std::string& path)
{
    // vexo::fs::writeAll returns an error number, zero on success, instead of leaving it in errno,
    // so it gets its own wrapper.
    if (const int error = vexo::fs::writeAll(fd, contents); error != 0) {
        throw std::system_error(error, std::generic_category(), "write " + path);
    }
}

// "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".", so the result can always be
// followed by "/name".
std::string parentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

void write(const std::string& path, std::string_view contents, unsigned mode, Durability durability)
{
    const std::string directory = parentOf(path);
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The temporary file sits in the target's folder so the final rename stays on one file system.
    // The leading dot hides it, and mkstemp replaces the six X's in place, so "dir/f" becomes
    // something like "dir/.f.Ab12Cd".
    std::string temporary = directory + "/." + name + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        throwErrno("create temporary file for " + path);
    }
    try {
        // mkstemp creates the file with owner-only permissions, so the requested mode is applied
        // explicitly before any content is written.
        if (fchmod(fd, static_cast<mode_t>(mode)) != 0) {
            throwErrno("chmod " + temporary);
        }
        writeAll(fd, contents, temporary);
        if (durability == Durability::synced && fsync(fd) != 0) {
            throwErrno("fsync " + temporary);
        }
        // fd is cleared before throwing so the catch block does not close a descriptor that close
        // has already released.
        if (close(fd) != 0) {
            fd = -1;
            throwErrno("close " + temporary);
        }
        fd = -1;
        // rename replaces the target in one step, so readers see either the old file or the
        // complete new one.
        if (rename(temporary.c_str(), path.c_str()) != 0) {
            throwErrno("rename " + temporary + " to " + path);
        }
    } catch (...) {
        if (fd >= 0) {
            close(fd);
        }
        // The temporary file is removed on every failure, including a failed rename. The target is
        // untouched on each path into this block.
        unlink(temporary.c_str());
        throw;
    }
    if (durability == Durability::displayOnly) {
        return;
    }
    // Make the rename itself durable; failure here does not undo a completed write.
    int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is skipped without error, and so is a failing fsync.
    if (directoryFd >= 0) {
        fsync(directoryFd);
        close(directoryFd);
    }
}

std::optional<std::string> read(const std::string& path, std::size_t maxBytes)
{
    // O_NONBLOCK keeps open from waiting on a FIFO that has no writer; the S_ISREG check then
    // rejects it.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info{};
    // The size is checked up front from fstat and again while reading, since the file can grow
    // between the two.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > maxBytes) {
        close(fd);
        return std::nullopt;
    }
    std::string contents;
    contents.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            // A read interrupted by a signal is retried; any other read error yields nothing.
            if (errno == EINTR) {
                continue;
            }
            close(fd);
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        if (contents.size() + static_cast<size_t>(count) > maxBytes) {
            close(fd);
            return std::nullopt;
        }
        contents.append(buffer, static_cast<size_t>(count));
    }
    close(fd);
    return contents;
}

// A hard link keeps the original name in place until the new file replaces it; file systems without hard
// links get a rename that replaces nothing.
std::optional<std::string> keepAside(const std::string& path, std::string& failure)
{
    // Later attempts add a counter, "<base>-2" up to "<base>-100", before giving up with "no free
    // name".
    const std::string base = path + ".corrupt-" + compactTimestamp();
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string candidate = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        // link fails with EEXIST when the candidate name is taken. Any other link failure falls
        // through to renameat2, whose RENAME_NOREPLACE also refuses an existing candidate.
        if (::link(path.c_str(), candidate.c_str()) == 0) {
            return candidate;
        }
        if (errno == EEXIST) {
            continue;
        }
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            return candidate;
        }
        if (errno == EEXIST) {
            continue;
        }
        // Any other error ends the search and reports renameat2's errno text.
        failure = std::strerror(errno);
        return std::nullopt;
    }
    failure = "no free name";
    return std::nullopt;
}

} // namespace vexo::atomicfile
