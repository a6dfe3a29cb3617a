/*
 * Answers build facts from values fixed at compile time. It finds the resources folder by trying
 * an environment override first, then an installed layout relative to the running executable, then
 * the source tree path.
 */
#include "VexoKit/Platform/BuildInfo.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace vexo::buildinfo {

namespace {

bool isDirectory(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::optional<std::string> infoValue(const std::string& key)
{
    // Unknown keys give nothing; the two name keys share one compiled-in value.
    if (key == "CFBundleIdentifier") {
        // The same name as the desktop entry's.
        return std::string("com.vexora.vexotresk");
    }
    if (key == "CFBundleShortVersionString") {
        return std::string(VEXO_APP_VERSION);
    }
    if (key == "CFBundleVersion") {
        return std::string(VEXO_APP_BUILD);
    }
    if (key == "CFBundleName" || key == "CFBundleDisplayName") {
        return std::string(VEXO_APP_DISPLAY_NAME);
    }
    return std::nullopt;
}

std::string executableDirectory()
{
    char buffer[4096];
    // readlink adds no terminator, so the returned length delimits the path. One byte is kept
    // spare, and a zero or failing result gives "".
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return {};
    }
    std::string path(buffer, static_cast<size_t>(length));
    const auto slash = path.find_last_of('/');
    // "/usr/bin/app" gives "/usr/bin".
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string resourcesDirectory()
{
    // Only an absolute path is taken; an empty or relative value falls through to the next choice.
    if (const char* overridden = std::getenv("VEXOTRESK_RESOURCES_DIR"); overridden && overridden[0] == '/') {
        return overridden;
    }
    const std::string binary = executableDirectory();
    if (!binary.empty()) {
        // With the binary in "/opt/x/bin", this checks "/opt/x/bin/../<datadir>/vexotresk" and
        // uses it only if it is an existing directory.
        const std::string installed = binary + "/../" VEXO_INSTALL_DATADIR "/vexotresk";
        if (isDirectory(installed)) {
            return installed;
        }
    }
    // Compiled-in fallback, returned without checking that it exists.
    return VEXO_SOURCE_RESOURCES_DIR;
}

} // namespace vexo::buildinfo
