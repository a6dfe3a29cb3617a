/*
 * Chooses and vets the private folder and manages the lock files in it. defaultPath picks the
 * location, and prepare makes the folder and refuses it unless it is a real 0700 folder owned by
 * this user. SingleInstanceLock uses flock: tryAcquire takes an exclusive lock without waiting and
 * keeps the descriptor open. isHeld probes with a shared lock. Closing the descriptor in release
 * or the destructor drops the lock.
 */
#include "VexoTreskApp/App/SingleInstanceFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "VexoKit/Platform/Paths.h"

namespace vexo::app {

std::string SingleInstanceFolder::defaultPath()
{
    // An empty or relative value is ignored.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        return std::string(runtime) + "/" + kName;
    }
    // A shared temporary folder would let another user make the folder (or a link) first.
    std::string cache = vexo::paths::cacheHome();
    // Trailing slashes are trimmed so the joined path has no "//".
    while (cache.size() > 1 && cache.back() == '/') {
        cache.pop_back();
    }
    char host[256] = {};
    // The zeroed buffer and the size less one keep the last byte a terminator even when the name
    // is cut.
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') {
        std::strcpy(host, "localhost");
    }
    std::string hostName = host;
    // A "/" in the host name would add a folder level.
    std::replace(hostName.begin(), hostName.end(), '/', '_');
    return cache + "/" + kName + "-" + hostName;
}

std::optional<SingleInstanceFolder> SingleInstanceFolder::prepare(const std::string& path, std::string& refusal)
{
    // The cache folder itself may not be there yet; only the last step must be made here, private.
    if (const auto slash = path.find_last_of('/'); slash != std::string::npos && slash > 0) {
        // Its result is not checked; a failure shows up in mkdir below.
        vexo::paths::createDirectories(path.substr(0, slash));
    }
    // EEXIST passes because whatever exists is checked below.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        refusal = path + " cannot be made: " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat info{};
    // lstat, not stat, so a link is seen as itself and not as its target.
    if (lstat(path.c_str(), &info) != 0) {
        refusal = path + " cannot be read: " + std::strerror(errno);
        return std::nullopt;
    }
    if (S_ISLNK(info.st_mode)) {
        refusal = path + " is a symbolic link";
        return std::nullopt;
    }
    if (!S_ISDIR(info.st_mode)) {
        refusal = path + " is not a folder";
        return std::nullopt;
    }
    if (info.st_uid != geteuid()) {
        refusal = path + " belongs to another user";
        return std::nullopt;
    }
    // Any group or other bit refuses the folder: 0750 fails, 0700 passes.
    if ((info.st_mode & 077) != 0) {
        refusal = path + " is open to other users";
        return std::nullopt;
    }
    return SingleInstanceFolder(path);
}

std::optional<SingleInstanceLock> SingleInstanceLock::tryAcquire(const SingleInstanceFolder& folder)
{
    return tryAcquire(folder.lockPath());
}

bool SingleInstanceLock::isHeld(const std::string& lockPath)
{
    // Read-only with no O_CREAT: a missing file means not held, and O_NOFOLLOW refuses a link.
    const int descriptor = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        return false;
    }
    // The shared lock fails with EWOULDBLOCK only while an exclusive lock is held; if it succeeds,
    // closing drops it again.
    const bool held = flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(descriptor);
    return held;
}

std::optional<SingleInstanceLock> SingleInstanceLock::tryAcquire(const std::string& lockPath)
{
    // Mode 0600 applies only when the file is created here.
    const int descriptor = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        return std::nullopt;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // close may change errno, and callers read errno to tell a held lock from other failures.
        const int error = errno;
        close(descriptor);
        errno = error;
        return std::nullopt;
    }
    return SingleInstanceLock(descriptor);
}

SingleInstanceLock::~SingleInstanceLock() { release(); }

void SingleInstanceLock::release()
{
    // A moved-from or already released lock holds -1, so a second call does nothing.
    if (descriptor_ >= 0) {
        close(descriptor_);
        descriptor_ = -1;
    }
}

} // namespace vexo::app
