// A FUSE file system for the stalled-mount tests: it shows a real folder (every call passed through to it)
// and holds every call while a flag file exists, as a dead network mount would, until the file goes. A held
// call ends with EINTR when its caller is interrupted or killed, as on a hard NFS mount, where a stuck
// program can still be killed. Each change is confirmed by writing "held" or "released" to <flag>.state.
//
//   vexo-stall-fs <backing folder> <mount point> <flag file>
//
// It runs in the foreground and unmounts on SIGTERM.
#define FUSE_USE_VERSION 35

#include <fuse3/fuse.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <csignal>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

int backing = -1;
std::atomic<bool> held{false};
std::string flagFile;

// Blocks the calling FUSE thread while the file system is held, as a request to an unanswering server would;
// false when the caller gave up (interrupted or killed).
bool waitWhileHeld()
{
    while (held.load()) {
        if (fuse_interrupted() != 0) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

#define HOLD_OR_INTERRUPTED()                                                                                          \
    if (!waitWhileHeld()) {                                                                                            \
        return -EINTR;                                                                                                 \
    }

// The path relative to the backing folder ("." for the root).
std::string relative(const char* path)
{
    while (*path == '/') {
        ++path;
    }
    return *path == '\0' ? std::string(".") : std::string(path);
}

int result(int value) { return value < 0 ? -errno : value; }

void* stallInit(fuse_conn_info*, fuse_config* config)
{
    // Nothing is answered from the kernel's caches: every look reaches this program, and so waits when held.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->direct_io = 1;
    config->use_ino = 1;
    // A caller that gives up (a signal, or its process killed) is told, so a held call can end.
    config->intr = 1;
    return nullptr;
}

int stallGetattr(const char* path, struct stat* info, fuse_file_info* file)
{
    HOLD_OR_INTERRUPTED()
    if (file != nullptr) {
        return result(fstat(static_cast<int>(file->fh), info));
    }
    return result(fstatat(backing, relative(path).c_str(), info, AT_SYMLINK_NOFOLLOW));
}

int stallAccess(const char* path, int mask)
{
    HOLD_OR_INTERRUPTED()
    return result(faccessat(backing, relative(path).c_str(), mask, 0));
}

int stallReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    HOLD_OR_INTERRUPTED()
    const int fd = openat(backing, relative(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return -errno;
    }
    DIR* folder = fdopendir(fd);
    if (folder == nullptr) {
        close(fd);
        return -errno;
    }
    while (const dirent* entry = readdir(folder)) {
        struct stat info {};
        info.st_ino = entry->d_ino;
        info.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &info, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) {
            break;
        }
    }
    closedir(folder);
    return 0;
}

int stallOpen(const char* path, fuse_file_info* file)
{
    HOLD_OR_INTERRUPTED()
    const int fd = openat(backing, relative(path).c_str(), file->flags & ~O_NOFOLLOW);
    if (fd < 0) {
        return -errno;
    }
    file->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int stallCreate(const char* path, mode_t mode, fuse_file_info* file)
{
    HOLD_OR_INTERRUPTED()
    const int fd = openat(backing, relative(path).c_str(), file->flags | O_CREAT, mode);
    if (fd < 0) {
        return -errno;
    }
    file->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int stallRead(const char*, char* data, size_t size, off_t offset, fuse_file_info* file)
{
    HOLD_OR_INTERRUPTED()
    return result(static_cast<int>(pread(static_cast<int>(file->fh), data, size, offset)));
}

int stallWrite(const char*, const char* data, size_t size, off_t offset, fuse_file_info* file)
{
    HOLD_OR_INTERRUPTED()
    return result(static_cast<int>(pwrite(static_cast<int>(file->fh), data, size, offset)));
}

int stallRelease(const char*, fuse_file_info* file)
{
    close(static_cast<int>(file->fh));
    return 0;
}

int stallFsync(const char*, int, fuse_file_info* file)
{
    HOLD_OR_INTERRUPTED()
    return result(fsync(static_cast<int>(file->fh)));
}

int stallTruncate(const char* path, off_t size, fuse_file_info* file)
{
    HOLD_OR_INTERRUPTED()
    if (file != nullptr) {
        return result(ftruncate(static_cast<int>(file->fh), size));
    }
    const int fd = openat(backing, relative(path).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return -errno;
    }
    const int outcome = result(ftruncate(fd, size));
    close(fd);
    return outcome;
}

int stallRename(const char* from, const char* to, unsigned int flags)
{
    HOLD_OR_INTERRUPTED()
    return result(renameat2(backing, relative(from).c_str(), backing, relative(to).c_str(), flags));
}

int stallUnlink(const char* path)
{
    HOLD_OR_INTERRUPTED()
    return result(unlinkat(backing, relative(path).c_str(), 0));
}

int stallMkdir(const char* path, mode_t mode)
{
    HOLD_OR_INTERRUPTED()
    return result(mkdirat(backing, relative(path).c_str(), mode));
}

int stallRmdir(const char* path)
{
    HOLD_OR_INTERRUPTED()
    return result(unlinkat(backing, relative(path).c_str(), AT_REMOVEDIR));
}

int stallChmod(const char* path, mode_t mode, fuse_file_info*)
{
    HOLD_OR_INTERRUPTED()
    return result(fchmodat(backing, relative(path).c_str(), mode, 0));
}

int stallChown(const char* path, uid_t uid, gid_t gid, fuse_file_info*)
{
    HOLD_OR_INTERRUPTED()
    return result(fchownat(backing, relative(path).c_str(), uid, gid, AT_SYMLINK_NOFOLLOW));
}

int stallUtimens(const char* path, const timespec times[2], fuse_file_info*)
{
    HOLD_OR_INTERRUPTED()
    return result(utimensat(backing, relative(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int stallStatfs(const char*, struct statvfs* info)
{
    HOLD_OR_INTERRUPTED()
    return result(fstatvfs(backing, info));
}

// Interrupted calls are told with this signal; it only has to wake the waiting thread.
void wakeOnly(int) {}

// Follows the flag file and confirms each change in <flag>.state.
void followFlag()
{
    bool known = false;
    bool was = false;
    while (true) {
        struct stat info {};
        const bool now = ::stat(flagFile.c_str(), &info) == 0;
        if (!known || now != was) {
            held.store(now);
            const std::string state = flagFile + ".state";
            const std::string temporary = state + ".new";
            if (FILE* out = std::fopen(temporary.c_str(), "w")) {
                std::fputs(now ? "held" : "released", out);
                std::fclose(out);
                std::rename(temporary.c_str(), state.c_str());
            }
            known = true;
            was = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: vexo-stall-fs <backing folder> <mount point> <flag file>\n");
        return 2;
    }
    backing = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (backing < 0) {
        std::perror("backing folder");
        return 2;
    }
    flagFile = argv[3];
    struct sigaction wake {};
    wake.sa_handler = wakeOnly;
    sigemptyset(&wake.sa_mask);
    sigaction(SIGUSR1, &wake, nullptr);
    std::thread(followFlag).detach();

    static fuse_operations operations{};
    operations.init = stallInit;
    operations.getattr = stallGetattr;
    operations.access = stallAccess;
    operations.readdir = stallReaddir;
    operations.open = stallOpen;
    operations.create = stallCreate;
    operations.read = stallRead;
    operations.write = stallWrite;
    operations.release = stallRelease;
    operations.fsync = stallFsync;
    operations.truncate = stallTruncate;
    operations.rename = stallRename;
    operations.unlink = stallUnlink;
    operations.mkdir = stallMkdir;
    operations.rmdir = stallRmdir;
    operations.chmod = stallChmod;
    operations.chown = stallChown;
    operations.utimens = stallUtimens;
    operations.statfs = stallStatfs;

    // Foreground, many threads (several calls wait at once, and one must stay free to hear that a caller gave
    // up), calls interruptible as on a hard NFS mount; the application runs as the user who mounts.
    char program[] = "vexo-stall-fs";
    char foreground[] = "-f";
    char options[] = "-o";
    char optionList[] = "default_permissions,max_threads=64,fsname=vexostall,subtype=vexostall";
    char* fuseArgs[] = {program, foreground, options, optionList, argv[2], nullptr};
    return fuse_main(5, fuseArgs, &operations, nullptr);
}
