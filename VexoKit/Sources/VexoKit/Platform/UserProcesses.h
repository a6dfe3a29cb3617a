// This user's running processes as /proc shows them, and the liveness probe for a process id.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace vexo::processes {

struct UserProcess {
    pid_t pid = 0;
    std::string command;        // /proc/<pid>/comm (at most 15 bytes)
    std::string executableName; // the file name of /proc/<pid>/exe; empty when unreadable
};

// Processes whose real user is ours, by ascending process id; zombies are left out.
std::vector<UserProcess> userProcesses();

// A signal-0 probe: true when the process exists, also when it belongs to another user (EPERM).
// Ids below 1 are never alive (0 and negative ids would address process groups).
bool isAlive(pid_t pid);

// Raises the X11 window whose _NET_WM_PID is the process (_NET_ACTIVE_WINDOW); false when no display is
// reachable or no such window exists.
bool raiseWindowOfProcess(pid_t pid);

} // namespace vexo::processes
