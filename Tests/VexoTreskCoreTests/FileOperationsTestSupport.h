// Helpers for the file-operation tests: folder listings, stat reads, an unprivileged child, private
// mounts and a stand-in clone for file systems without reflinks.
#pragma once

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "TestSupport/MountNamespace.h"
#include "TestSupport/RunAsNobody.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoTreskCore/Engine/StreamingCopy.h"

namespace fileops_test {

using vexo::test::kNobody;

// The names in a folder, sorted, hidden ones included.
inline std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    try {
        const vexo::fs::UniqueFd fd = vexo::fs::openDirectory(folder);
        for (const auto& entry : vexo::fs::readDirectory(fd.get())) {
            names.push_back(entry.name);
        }
    } catch (...) {
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Hidden temporary items the engine writes through (".part", ".old").
inline std::vector<std::string> temporaryItemsIn(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& name : namesIn(folder)) {
        if (name.find(".vexotresk-") != std::string::npos) {
            found.push_back(name);
        }
    }
    return found;
}

inline struct stat lstatOf(const std::string& path)
{
    struct stat info{};
    ::lstat(path.c_str(), &info);
    return info;
}

inline unsigned modeOf(const std::string& path) { return lstatOf(path).st_mode & 07777; }

// Sets modification (and access) time to the nanosecond without following a link.
inline void setTime(const std::string& path, std::int64_t seconds, long nanoseconds)
{
    const timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds}, {static_cast<time_t>(seconds), nanoseconds}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

using vexo::test::runAsNobody;

using vexo::test::privateMountNamespace;

// A mount on a test folder, undone when the object goes.
class ScopedMount {
public:
    static ScopedMount tmpfs(const std::string& where, const std::string& size = "32m")
    {
        const std::string options = "size=" + size;
        return ScopedMount(where,
                           privateMountNamespace() && ::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0);
    }
    static ScopedMount none() { return ScopedMount({}, false); }
    static ScopedMount bind(const std::string& what, const std::string& where)
    {
        return ScopedMount(where, privateMountNamespace() && ::mount(what.c_str(), where.c_str(), nullptr, MS_BIND, nullptr) == 0);
    }
    ScopedMount(ScopedMount&& other) noexcept : where_(std::move(other.where_)), mounted_(other.mounted_)
    {
        other.mounted_ = false;
    }
    ~ScopedMount()
    {
        if (mounted_) {
            ::umount2(where_.c_str(), MNT_DETACH);
        }
    }
    bool mounted() const { return mounted_; }

private:
    ScopedMount(std::string where, bool mounted) : where_(std::move(where)), mounted_(mounted) {}
    std::string where_;
    bool mounted_;
};

// Stand-in clones: one that copies the bytes as a clone would leave them, one that has no clones at all.
inline std::atomic<int> cloneCalls{0};

inline int pretendClone(int sourceFd, int targetFd)
{
    ++cloneCalls;
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t count = ::pread(sourceFd, buffer, sizeof buffer, offset);
        if (count < 0) {
            return errno;
        }
        if (count == 0) {
            return 0;
        }
        if (::pwrite(targetFd, buffer, static_cast<size_t>(count), offset) != count) {
            return EIO;
        }
        offset += count;
    }
}

inline int noClone(int, int)
{
    ++cloneCalls;
    return EOPNOTSUPP;
}

class ScopedClone {
public:
    explicit ScopedClone(FileOperationsEngine::copying::CloneFunction function)
        : previous_(FileOperationsEngine::copying::setCloneFunction(function))
    {
        cloneCalls = 0;
    }
    ~ScopedClone() { FileOperationsEngine::copying::setCloneFunction(previous_); }
    ScopedClone(const ScopedClone&) = delete;
    ScopedClone& operator=(const ScopedClone&) = delete;

private:
    FileOperationsEngine::copying::CloneFunction previous_;
};

} // namespace fileops_test
