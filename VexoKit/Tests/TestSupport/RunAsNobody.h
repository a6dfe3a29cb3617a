// Runs a piece of a test as the unprivileged "nobody", where running as root would hide a permission
// failure.
#pragma once

#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vexo::test {

inline constexpr unsigned kNobody = 65534;

// Runs `body` in a forked child that has dropped to nobody; the child's exit status (0 when body returned
// true, 100 when the privileges could not be dropped, 101 when body threw). The test folder `root` is
// opened to others first so that the child can reach inside it. In a process with other threads the body
// must only make system calls: a lock another thread held at the fork (the allocator's) stays held in the child.
inline int runAsNobody(const std::string& root, const std::function<bool()>& body)
{
    ::chmod(root.c_str(), 0755);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0
            || ::setresuid(kNobody, kNobody, kNobody) != 0) {
            ::_exit(100);
        }
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
            ::_exit(101);
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

} // namespace vexo::test
