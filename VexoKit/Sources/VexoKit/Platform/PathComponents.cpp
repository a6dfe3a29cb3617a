#include "VexoKit/Platform/PathComponents.h"

namespace vexo::pathtext {

namespace {

std::string_view withoutTrailingSlashes(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

// The last component as a view into `path`; no copy, as every row of a listing asks for its extension.
std::string_view lastComponentView(std::string_view path)
{
    path = withoutTrailingSlashes(path);
    if (path == "/") {
        return path;
    }
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string lastPathComponent(std::string_view path)
{
    return std::string(lastComponentView(path));
}

std::string deletingLastPathComponent(std::string_view path)
{
    path = withoutTrailingSlashes(path);
    const auto slash = path.find_last_of('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    if (slash == 0) {
        return "/";
    }
    return std::string(path.substr(0, slash));
}

std::string pathExtension(std::string_view path)
{
    const std::string_view name = lastComponentView(path);
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return {};
    }
    return std::string(name.substr(dot + 1));
}

std::string deletingPathExtension(std::string_view name)
{
    const std::string extension = pathExtension(name);
    std::string component(name);
    if (extension.empty()) {
        return component;
    }
    return component.substr(0, component.size() - extension.size() - 1);
}

std::string asciiLowercased(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

std::string asciiUppercased(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

std::string childPath(std::string_view folder, std::string_view name)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

} // namespace vexo::pathtext
