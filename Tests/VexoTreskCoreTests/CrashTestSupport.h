// Crashes on purpose: a child process that runs an operation and is killed with SIGKILL at a chosen fault
// point, and an in-process hook that runs a step of the test's own at one.
#pragma once

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "VexoKit/Platform/FaultPoints.h"

namespace crash_test {

inline const char* killPrefix = "";
inline int killCountdown = 0;

inline void killAtChosenPoint(const char* name)
{
    if (std::strncmp(name, killPrefix, std::strlen(killPrefix)) == 0 && --killCountdown == 0) {
        ::raise(SIGKILL);
    }
}

enum class ChildEnd { killed, finished, failed };

// Runs `operation` in a child that is killed at the `n`-th fault point (from 1) whose name starts with
// `prefix`. `finished` when the operation came to its end before that.
inline ChildEnd runKilledAt(const char* prefix, int n, const std::function<void()>& operation)
{
    const pid_t child = ::fork();
    if (child == 0) {
        killPrefix = prefix;
        killCountdown = n;
        vexo::faultpoints::install(&killAtChosenPoint);
        try {
            operation();
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        return ChildEnd::failed;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        return ChildEnd::killed;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::finished : ChildEnd::failed;
}

// Runs `step` once, in this process, at the `n`-th fault point whose name starts with `prefix`, for as
// long as the object lives.
class StepAtPoint {
public:
    StepAtPoint(const char* prefix, int n, std::function<void()> step)
    {
        prefix_() = prefix;
        countdown_() = n;
        step_() = std::move(step);
        previous_ = vexo::faultpoints::install(&reached);
    }
    ~StepAtPoint()
    {
        vexo::faultpoints::install(previous_);
        step_() = nullptr;
    }
    StepAtPoint(const StepAtPoint&) = delete;
    StepAtPoint& operator=(const StepAtPoint&) = delete;

private:
    static const char*& prefix_()
    {
        static const char* prefix = "";
        return prefix;
    }
    static int& countdown_()
    {
        static int countdown = 0;
        return countdown;
    }
    static std::function<void()>& step_()
    {
        static std::function<void()> step;
        return step;
    }
    static void reached(const char* name)
    {
        if (std::strncmp(name, prefix_(), std::strlen(prefix_())) == 0 && --countdown_() == 0 && step_()) {
            step_()();
        }
    }

    vexo::faultpoints::Handler previous_ = nullptr;
};

} // namespace crash_test
