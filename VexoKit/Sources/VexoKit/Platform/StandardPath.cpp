/*
 * Rewrites paths into the kit's standard form by text alone. expandingTilde resolves a leading
 * tilde through the home folder or the password database. standardized makes a path absolute
 * against the current directory and folds "." and "..". The remaining helpers compare and shorten
 * paths that are already in that form.
 */
#include "VexoKit/Platform/StandardPath.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "VexoKit/Platform/Paths.h"

namespace vexo::standardpath {

namespace {

std::string currentDirectory()
{
    // Starts at 4096 bytes and doubles while getcwd reports ERANGE, giving up once the buffer
    // passes 1 MiB; any failure yields "/" instead of throwing.
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            return "/";
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string homeOfUser(const std::string& user)
{
    // getpwnam_r stores the entry's strings in this buffer, so pw_dir is copied out before
    // returning; an unknown user or a lookup error gives an empty string.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr
        && result->pw_dir != nullptr) {
        return result->pw_dir;
    }
    return {};
}

} // namespace

std::string expandingTilde(std::string_view path)
{
    if (path.empty() || path.front() != '~') {
        return std::string(path);
    }
    const auto slash = path.find('/');
    // The user name runs from after "~" to the first slash: "~alice/docs" gives "alice", while
    // "~/docs" gives an empty name meaning the current user.
    const std::string_view user = path.substr(1, slash == std::string_view::npos ? path.npos : slash - 1);
    const std::string home = user.empty() ? paths::homeDirectory() : homeOfUser(std::string(user));
    if (home.empty()) {
        return std::string(path);
    }
    if (slash == std::string_view::npos) {
        return home;
    }
    // The rest after the slash is joined to the home folder: "~/docs" with home "/home/u" gives
    // "/home/u/docs".
    return paths::join(home, std::string(path.substr(slash + 1)));
}

std::string standardized(std::string_view path)
{
    std::string absolute = !path.empty() && path.front() == '/' ? std::string(path)
                                                                  : paths::join(currentDirectory(), std::string(path));
    std::vector<std::string_view> components;
    std::string_view rest = absolute;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        // Splitting on every slash yields empty pieces for "//" and for a trailing "/", which are
        // skipped below.
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (component.empty() || component == ".") {
            continue;
        }
        if (component == "..") {
            // ".." at the root has nothing to pop and is dropped: "/../a" gives "/a".
            if (!components.empty()) {
                components.pop_back();
            }
            continue;
        }
        components.push_back(component);
    }
    std::string result;
    for (const auto component : components) {
        result += '/';
        result += component;
    }
    return result.empty() ? std::string("/") : result;
}

std::string standardizedExpandingTilde(std::string_view path) { return standardized(expandingTilde(path)); }

// Example: "/home/u/a" is inside "/home/u", but "/home/user" is not, because the character right
// after the prefix must be '/'.
bool isInside(std::string_view path, std::string_view ancestor)
{
    // By this rule nothing lies inside "/": no standard path starts with "//".
    return path.size() > ancestor.size() + 1 && path.substr(0, ancestor.size()) == ancestor
        && path[ancestor.size()] == '/';
}

bool isSameOrInside(std::string_view path, std::string_view ancestor)
{
    return path == ancestor || isInside(path, ancestor);
}

std::string abbreviatingHome(std::string_view path, std::string_view home)
{
    // With home "/" only "/" itself would match and become "~", so it is left alone; with home
    // "/home/u", "/home/u/x" gives "~/x" and "/home/u" gives "~".
    if (home.empty() || home == "/" || !isSameOrInside(path, home)) {
        return std::string(path);
    }
    return "~" + std::string(path.substr(home.size()));
}

} // namespace vexo::standardpath
