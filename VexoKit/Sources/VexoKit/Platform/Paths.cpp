#include "VexoKit/Platform/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vexo::paths {

namespace {

std::string environmentAbsolute(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return {}; // the XDG rules say relative values are ignored
    }
    return value;
}

std::string xdgOrDefault(const char* variable, const char* fallbackUnderHome)
{
    std::string value = environmentAbsolute(variable);
    if (!value.empty()) {
        return value;
    }
    return join(homeDirectory(), fallbackUnderHome);
}

} // namespace

std::string homeDirectory()
{
    std::string home = environmentAbsolute("HOME");
    if (!home.empty()) {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr
        && result->pw_dir != nullptr) {
        return result->pw_dir;
    }
    return "/";
}

std::string dataHome() { return xdgOrDefault("XDG_DATA_HOME", ".local/share"); }
std::string configHome() { return xdgOrDefault("XDG_CONFIG_HOME", ".config"); }
std::string cacheHome() { return xdgOrDefault("XDG_CACHE_HOME", ".cache"); }
std::string stateHome() { return xdgOrDefault("XDG_STATE_HOME", ".local/state"); }

std::string temporaryDirectory()
{
    std::string value = environmentAbsolute("TMPDIR");
    return value.empty() ? std::string("/tmp") : value;
}

std::string runtimeDirectory()
{
    std::string value = environmentAbsolute("XDG_RUNTIME_DIR");
    if (!value.empty()) {
        return value;
    }
    std::string fallback = join(temporaryDirectory(), "vexora-runtime-" + std::to_string(getuid()));
    createDirectories(fallback, 0700);
    return fallback;
}

std::string makerDataFolder() { return join(dataHome(), kMakerFolderName); }
std::string applicationDataFolder(const std::string& appName) { return join(makerDataFolder(), appName); }
std::string makerConfigFolder() { return join(configHome(), kMakerFolderName); }

std::string join(const std::string& base, const std::string& component)
{
    if (base.empty()) {
        return component;
    }
    if (component.empty()) {
        return base;
    }
    std::string result = base;
    while (result.size() > 1 && result.back() == '/') {
        result.pop_back();
    }
    size_t start = 0;
    while (start < component.size() && component[start] == '/') {
        ++start;
    }
    if (result != "/") {
        result += '/';
    }
    result.append(component, start, std::string::npos);
    return result;
}

bool createDirectories(const std::string& path, unsigned mode)
{
    if (path.empty()) {
        return false;
    }
    struct stat info{};
    if (stat(path.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        createDirectories(path.substr(0, slash), mode);
    }
    if (mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 || errno == EEXIST) {
        return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    return false;
}

} // namespace vexo::paths
