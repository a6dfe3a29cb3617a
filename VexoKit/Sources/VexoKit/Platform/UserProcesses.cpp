/*
 * Lists this user's processes by walking /proc and keeping entries named by a process id whose
 * status file shows our real uid and a live state. It then reads each one's comm file and exe
 * link, and sorts the list by id.
 */
#include "VexoKit/Platform/UserProcesses.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace vexo::processes {

namespace {

std::optional<pid_t> parsePid(std::string_view text)
{
    pid_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only a whole-string positive decimal counts, so "self", "1a" and "0" are skipped.
    if (error != std::errc() || end != text.data() + text.size() || value < 1) {
        return std::nullopt;
    }
    return value;
}

std::string readSmallFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::string text;
    // Reads up to the first NUL byte or the end of the file; a file that cannot be opened gives an
    // empty string.
    std::getline(stream, text, '\0');
    return text;
}

// The real uid and state letter from /proc/<pid>/status.
bool ownedAndNotZombie(pid_t pid, uid_t uid)
{
    std::ifstream stream("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    bool owned = false;
    bool zombie = false;
    while (std::getline(stream, line)) {
        if (line.rfind("State:", 0) == 0) {
            const auto letter = line.find_first_not_of(" \t", 6);
            // Both 'Z' and 'X' count as gone. An unreadable status file leaves owned false, so
            // that process is left out.
            zombie = letter != std::string::npos && (line[letter] == 'Z' || line[letter] == 'X');
        } else if (line.rfind("Uid:", 0) == 0) {
            std::istringstream fields(line.substr(4));
            long long realUid = -1;
            // The first number after "Uid:" is the real uid; the effective, saved and filesystem
            // ids follow it.
            fields >> realUid;
            owned = realUid == static_cast<long long>(uid);
        }
    }
    return owned && !zombie;
}

std::string executableNameOf(pid_t pid)
{
    char buffer[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (length <= 0) {
        return {};
    }
    std::string target(buffer, static_cast<size_t>(length));
    constexpr std::string_view kDeleted = " (deleted)";
    // The kernel appends " (deleted)" when the executable was removed after start; stripping it
    // turns "/usr/bin/app (deleted)" into "app".
    if (target.size() > kDeleted.size() && target.ends_with(kDeleted)) {
        target.resize(target.size() - kDeleted.size());
    }
    const auto slash = target.rfind('/');
    return slash == std::string::npos ? target : target.substr(slash + 1);
}

} // namespace

std::vector<UserProcess> userProcesses()
{
    std::vector<UserProcess> result;
    std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), &::closedir);
    if (!proc) {
        return result;
    }
    const uid_t uid = ::getuid();
    while (const dirent* entry = ::readdir(proc.get())) {
        const auto pid = parsePid(entry->d_name);
        if (!pid || !ownedAndNotZombie(*pid, uid)) {
            continue;
        }
        std::string command = readSmallFile("/proc/" + std::to_string(*pid) + "/comm");
        while (!command.empty() && command.back() == '\n') {
            command.pop_back();
        }
        result.push_back({*pid, std::move(command), executableNameOf(*pid)});
    }
    std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return result;
}

bool isAlive(pid_t pid)
{
    if (pid < 1) {
        return false;
    }
    // EPERM means the process exists but refuses our signals; any other failure, such as ESRCH,
    // counts as not alive.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace vexo::processes
