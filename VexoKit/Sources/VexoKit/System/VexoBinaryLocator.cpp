/*
 * Finds an executable by bare name. It first builds an ordered list of paths to try: the bundle's
 * resource folder (its bin subfolder first, then the folder itself), the caller's extra folders,
 * three fixed system folders, and then each absolute PATH entry. It then returns the first path
 * that is a regular file this process may execute. Duplicates in the list are kept, and the first
 * match wins. Names that are empty, contain a slash, or are "." or ".." give no candidates.
 */
#include "VexoKit/System/VexoBinaryLocator.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "VexoKit/Platform/Paths.h"

namespace VexoBinaryLocator {

namespace {

bool isExecutableFile(const std::string& path)
{
    struct stat info{};
    // stat follows symbolic links, so a link to an executable counts. S_ISREG rules out
    // directories, which often carry the execute bit too.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

std::vector<std::string> searchPathDirectories()
{
    std::vector<std::string> result;
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest(path);
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            // An empty piece, as in "/a::/b" or a trailing colon, fails the check below and is
            // skipped. Example: PATH "/a::b:/c" gives "/a" and "/c".
            const std::string_view piece = rest.substr(0, colon);
            // A relative PATH entry would make the result depend on the current folder.
            if (!piece.empty() && piece.front() == '/') {
                result.emplace_back(piece);
            }
            if (colon == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(colon + 1);
        }
    }
    return result;
}

std::vector<std::string> candidates(const std::string& name, const vexo::Bundle& bundle,
                                    const std::vector<std::string>& extraSearchDirectories)
{
    std::vector<std::string> result;
    // Rejecting slashes and dot names keeps the join below from leaving or naming the search
    // folder itself.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        return result;
    }
    if (bundle.resourceDirectory && !bundle.resourceDirectory->empty()) {
        result.push_back(vexo::paths::join(*bundle.resourceDirectory, "bin/" + name));
        result.push_back(vexo::paths::join(*bundle.resourceDirectory, name));
    }
    for (const auto& directory : extraSearchDirectories) {
        result.push_back(vexo::paths::join(directory, name));
    }
    for (const char* directory : {"/usr/local/bin", "/usr/bin", "/bin"}) {
        result.push_back(vexo::paths::join(directory, name));
    }
    for (const auto& directory : searchPathDirectories()) {
        result.push_back(vexo::paths::join(directory, name));
    }
    return result;
}

std::optional<std::string> locate(const std::string& name, const vexo::Bundle& bundle,
                                  const std::vector<std::string>& extraSearchDirectories)
{
    for (const auto& candidate : candidates(name, bundle, extraSearchDirectories)) {
        if (isExecutableFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace VexoBinaryLocator
