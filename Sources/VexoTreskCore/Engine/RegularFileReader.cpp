/*
 * Opens a path as a regular file only and reads its content under explicit byte caps. open() opens
 * without blocking and, unless told to follow, without following a final link. It then checks the
 * open descriptor with fstat, rejecting folders and every other non-regular item before handing
 * over the descriptor, size, device and inode. The three readers retry on EINTR, stop at the end
 * of the file and throw std::system_error on any other read error. readUpTo grows its buffer as
 * reads fill it, readAt reads at an absolute offset, and readChunks streams through a caller's
 * buffer.
 */
#include "VexoTreskCore/Engine/RegularFileReader.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace RegularFileReader {

int open(const std::string& path, OpenedFile& file, FinalLink finalLink)
{
    const int noFollow = finalLink == FinalLink::refuse ? O_NOFOLLOW : 0;
    const int fd = vexo::fs::openAnyLength(path, O_RDONLY | noFollow | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return errno;
    }
    // From here the descriptor is owned, so each early return below closes it; it moves into
    // `file` only when every check passed.
    vexo::fs::UniqueFd owner(fd);
    struct stat info{};
    // The descriptor itself is checked, not the path a second time, so a name swapped after the
    // open cannot change the verdict.
    if (::fstat(fd, &info) != 0) {
        return errno;
    }
    if (S_ISDIR(info.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(info.st_mode)) {
        return EINVAL;
    }
    file.fd = std::move(owner);
    // A negative st_size is stored as 0.
    file.size = info.st_size < 0 ? 0 : static_cast<std::int64_t>(info.st_size);
    file.device = info.st_dev;
    file.inode = info.st_ino;
    return 0;
}

std::string readUpTo(int fd, std::size_t maxBytes)
{
    // The cap can be far larger than the file: the buffer grows as the reads fill it, so a small file never
    // pays for zeroing the whole cap.
    constexpr std::size_t kFirstStep = 64 * 1024;
    std::string data(std::min(maxBytes, kFirstStep), '\0');
    std::size_t done = 0;
    while (done < maxBytes) {
        if (done == data.size()) {
            // The buffer doubles up to the cap; with a cap of 200 KiB it is 64 KiB, then 128 KiB,
            // then min(200, 256) = 200 KiB.
            data.resize(std::min(maxBytes, data.size() * 2));
        }
        const ssize_t got = ::read(fd, data.data() + done, data.size() - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "read");
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    // Drops the zeroed tail that was never read into, so the length equals the bytes read.
    data.resize(done);
    return data;
}

std::string readAt(int fd, std::int64_t offset, std::size_t maxBytes)
{
    std::string data(maxBytes, '\0');
    std::size_t done = 0;
    while (done < maxBytes) {
        // Adding `done` to the offset makes a read after a short one continue where it stopped;
        // pread leaves the descriptor's position unchanged.
        const ssize_t got = ::pread(fd, data.data() + done, maxBytes - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "pread");
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    data.resize(done);
    return data;
}

std::int64_t readChunks(int fd, std::vector<char>& buffer, const std::function<void(std::string_view)>& consume)
{
    std::int64_t total = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "read");
        }
        if (got == 0) {
            return total;
        }
        // The view points into `buffer` and is overwritten by the next read, so `consume` must
        // copy whatever it keeps.
        consume(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        total += got;
    }
}

} // namespace RegularFileReader
