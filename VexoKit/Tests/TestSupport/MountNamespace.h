// A mount namespace of the test process's own, so the mounts a test makes are seen by nobody else (other
// tests run at the same time included) and vanish with the process.
#pragma once

#include <sched.h>
#include <sys/mount.h>

namespace vexo::test {

// Moves this process into it once; false when the system does not allow it (no privilege).
inline bool privateMountNamespace()
{
    static const bool ready
        = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ready;
}

} // namespace vexo::test
