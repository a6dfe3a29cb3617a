/*
 * Both readers open with the shared flags and pass the descriptor to one routine. That routine
 * checks it with fstat, reads it in chunks and closes it. A failed open arrives as a negative
 * descriptor and yields nothing.
 */
#include "VexoKit/Platform/UntrustedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexo::untrusted {

namespace {

std::optional<std::string> readOpened(int fd, std::size_t maxBytes, bool requireOwnedByUser)
{
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info{};
    std::optional<std::string> result;
    // The checks use the opened descriptor, not the path, so the file checked is the file read; a
    // negative st_size is refused before the cast.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (!requireOwnedByUser || info.st_uid == ::geteuid())
        && info.st_size >= 0 && static_cast<std::size_t>(info.st_size) <= maxBytes) {
        std::string contents;
        char buffer[8192];
        bool ok = true;
        while (true) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                ok = false;
                break;
            }
            if (got == 0) {
                break;
            }
            contents.append(buffer, static_cast<size_t>(got));
            // Reading stops once the limit is passed, so an endlessly growing file costs at most
            // maxBytes plus one chunk.
            if (contents.size() > maxBytes) {
                ok = false; // grew while being read
                break;
            }
        }
        if (ok) {
            result = std::move(contents);
        }
    }
    ::close(fd);
    return result;
}

// O_NONBLOCK lets open return at once on a FIFO, which the S_ISREG check then refuses.
constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

} // namespace

std::optional<std::string> readRegularFile(const std::string& path, std::size_t maxBytes, bool requireOwnedByUser)
{
    return readOpened(::open(path.c_str(), kFlags), maxBytes, requireOwnedByUser);
}

std::optional<std::string> readRegularFileAt(int folderFd, const std::string& name, std::size_t maxBytes,
                                             bool requireOwnedByUser)
{
    return readOpened(::openat(folderFd, name.c_str(), kFlags), maxBytes, requireOwnedByUser);
}

} // namespace vexo::untrusted
