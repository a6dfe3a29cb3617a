// Helpers for tests that talk to real processes: children with a "ready" handshake, and polling for what a
// launched program leaves behind (real programs take real time; nothing here sleeps on a fixed guess).
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "VexoKit/Platform/DistributedNotificationCenter.h"

extern char** environ;

namespace vexo::test {

inline constexpr std::chrono::seconds kProcessPatience{15};

// A child program with its standard input and output on pipes. Stopped (SIGTERM, then reaped) on destruction.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv)
    {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        std::vector<char*> args;
        for (const auto& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        stdin_ = input[1];
        stdout_ = output[0];
    }
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // The next line of standard output; empty at end of output or after the patience ran out.
    std::string readLine(std::chrono::milliseconds patience = kProcessPatience)
    {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (true) {
            if (const auto newline = buffer_.find('\n'); newline != std::string::npos) {
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || stdout_ < 0) {
                return {};
            }
            pollfd descriptor{stdout_, POLLIN, 0};
            if (::poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) {
                return {};
            }
            char chunk[4096];
            const ssize_t got = ::read(stdout_, chunk, sizeof chunk);
            if (got <= 0) {
                return {};
            }
            buffer_.append(chunk, static_cast<size_t>(got));
        }
    }

    // SIGTERM and reap; returns the wait status (or -1 when it was not running).
    int stop()
    {
        if (stdin_ >= 0) {
            ::close(stdin_);
            stdin_ = -1;
        }
        if (stdout_ >= 0) {
            ::close(stdout_);
            stdout_ = -1;
        }
        if (pid_ <= 0) {
            return -1;
        }
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

    // Waits for the child to end on its own; its wait status, or -1 when it did not end in time.
    int wait(std::chrono::milliseconds patience = kProcessPatience)
    {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string buffer_;
};

// Polls until `condition` holds or the patience runs out; the condition's last answer.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds patience = kProcessPatience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

inline bool fileExists(const std::string& path)
{
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0;
}

// Collects the objects of one distributed notification as they arrive, in order ("(none)" for no object).
class NotificationLog {
public:
    explicit NotificationLog(const std::string& name) : name_(name)
    {
        token_ = vexo::DistributedNotificationCenter::shared().addObserver(
            name, [this](const std::optional<std::string>& object) {
                std::lock_guard guard(mutex_);
                seen_.push_back(object.value_or("(none)"));
            });
    }
    ~NotificationLog() { vexo::DistributedNotificationCenter::shared().removeObserver(token_); }

    // Posts a marker after whatever was sent before and returns what arrived ahead of it (signals from one
    // connection arrive in order).
    std::vector<std::string> arrivedBeforeMarker()
    {
        vexo::DistributedNotificationCenter::shared().post(name_, "marker");
        eventually([&] {
            std::lock_guard guard(mutex_);
            return !seen_.empty() && seen_.back() == "marker";
        });
        std::lock_guard guard(mutex_);
        std::vector<std::string> before(seen_.begin(), seen_.end() - (seen_.empty() ? 0 : 1));
        seen_.clear();
        return before;
    }

private:
    std::string name_;
    vexo::DistributedNotificationCenter::Token token_ = 0;
    std::mutex mutex_;
    std::vector<std::string> seen_;
};

} // namespace vexo::test
