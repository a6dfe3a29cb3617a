#include "VexoTreskApp/App/SingleInstanceFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexo::app {

std::string SingleInstanceFolder::defaultPath()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        return std::string(runtime) + "/" + kName;
    }
    std::string temporary = "/tmp";
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && tmpdir[0] == '/') {
        temporary = tmpdir;
    }
    while (temporary.size() > 1 && temporary.back() == '/') {
        temporary.pop_back();
    }
    return temporary + "/" + kName + "-" + std::to_string(geteuid());
}

std::optional<SingleInstanceFolder> SingleInstanceFolder::prepare(const std::string& path, std::string& refusal)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        refusal = path + " cannot be made: " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat info{};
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
    if ((info.st_mode & 077) != 0) {
        refusal = path + " is open to other users";
        return std::nullopt;
    }
    return SingleInstanceFolder(path);
}

std::optional<SingleInstanceLock> SingleInstanceLock::tryAcquire(const SingleInstanceFolder& folder)
{
    const int descriptor = open(folder.lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        return std::nullopt;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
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
    if (descriptor_ >= 0) {
        close(descriptor_);
        descriptor_ = -1;
    }
}

} // namespace vexo::app
