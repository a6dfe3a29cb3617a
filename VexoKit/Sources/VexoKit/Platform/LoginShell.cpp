#include "VexoKit/Platform/LoginShell.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace vexo::loginshell {

namespace {

constexpr char kBash[] = "/bin/bash";
constexpr char kSh[] = "/bin/sh";

// Shells that accounts without a login carry: they end at once without running the command.
bool refusesLogins(std::string_view path)
{
    const auto slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name == "nologin" || name == "false";
}

} // namespace

bool isExecutableFile(const std::string& path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string choose(const passwd* entry, const ExecutableTest& isExecutable)
{
    if (entry != nullptr && entry->pw_shell != nullptr) {
        const std::string shell = entry->pw_shell;
        if (shell.starts_with('/') && !refusesLogins(shell) && isExecutable(shell)) {
            return shell;
        }
    }
    return isExecutable(kBash) ? kBash : kSh;
}

std::string forCurrentUser()
{
    // getpwuid_r: the static buffer of getpwuid is shared with any other thread that asks.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd storage{};
    passwd* entry = nullptr;
    while (::getpwuid_r(::getuid(), &storage, buffer.data(), buffer.size(), &entry) == ERANGE
           && buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    return choose(entry);
}

} // namespace vexo::loginshell
