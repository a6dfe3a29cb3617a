// Runs the real archive tools (and any other program) the way a test prepares its archives.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vexo::viewmodel::test {

// Runs `argv` in `folder` with its output silenced; true when it exited with 0.
inline bool runTool(const std::vector<std::string>& argv, const std::string& folder)
{
    // Everything is prepared before the fork: the child of a process with other threads may only make
    // system calls (an allocation there can wait forever on a lock another thread held at the fork).
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (::chdir(folder.c_str()) != 0 || devNull < 0 || ::dup2(devNull, STDOUT_FILENO) < 0
            || ::dup2(devNull, STDERR_FILENO) < 0) {
            ::_exit(126);
        }
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace vexo::viewmodel::test
