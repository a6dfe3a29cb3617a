/*
 * Finds a user folder by reading user-dirs.dirs from the config folder and scanning its lines for
 * the folder's variable. The shell-quoted value is unquoted and resolved against the home folder;
 * path falls back to <home>/<fallbackName> when any step gives nothing.
 */
#include "VexoKit/Platform/UserFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/StandardPath.h"

namespace vexo::userfolders {

namespace {

std::string_view variableName(UserFolder folder)
{
    switch (folder) {
    case UserFolder::desktop: return "XDG_DESKTOP_DIR";
    case UserFolder::documents: return "XDG_DOCUMENTS_DIR";
    case UserFolder::downloads: return "XDG_DOWNLOAD_DIR";
    case UserFolder::music: return "XDG_MUSIC_DIR";
    case UserFolder::pictures: return "XDG_PICTURES_DIR";
    case UserFolder::videos: return "XDG_VIDEOS_DIR";
    case UserFolder::templates: return "XDG_TEMPLATES_DIR";
    case UserFolder::publicShare: return "XDG_PUBLICSHARE_DIR";
    }
    return {};
}

std::string_view trimmedBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    // A trailing '\r' is trimmed too, so a file with CRLF line endings still parses.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The file is written for the shell: a double-quoted value in which a backslash escapes the next character.
std::optional<std::string> unquoted(std::string_view value)
{
    // A value written as "$HOME/a\"b" becomes $HOME/a"b, while "a"b" with a bare inner quote is
    // refused. A backslash that is the last character inside the quotes is kept as a plain
    // character.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        return std::nullopt;
    }
    value = value.substr(1, value.size() - 2);
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
        } else if (value[i] == '"') {
            return std::nullopt;
        }
        text += value[i];
    }
    return text;
}

std::optional<std::string> resolved(const std::string& value, const std::string& home)
{
    std::string path;
    // "$HOME" alone and "$HOME/…" are the only relative forms; substr(6) drops the six characters
    // of "$HOME/", so "$HOME/Downloads" becomes <home>/Downloads.
    if (value == "$HOME") {
        path = home;
    } else if (value.starts_with("$HOME/")) {
        path = paths::join(home, value.substr(6));
    } else if (value.starts_with("/")) {
        path = value;
    } else {
        return std::nullopt; // the format allows nothing else
    }
    path = standardpath::standardized(path);
    // Home goes through the same standardizing, so the two sides are compared in the same form.
    if (path == standardpath::standardized(home)) {
        return std::nullopt; // switched off
    }
    return path;
}

std::optional<std::string> readSmallFile(const std::string& path)
{
    // O_NONBLOCK keeps a FIFO at this path from blocking the open; the fstat check then refuses
    // anything but a regular file of at most 1 MiB (1 << 20 bytes).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    fs::UniqueFd owner(fd);
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > (1 << 20)) {
        return std::nullopt;
    }
    // The buffer is sized from fstat, so a file that grows meanwhile is read only up to that size.
    // After a read error or early end, the resize keeps just the bytes that arrived.
    std::string contents(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t got = ::read(fd, contents.data() + done, contents.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    contents.resize(done);
    return contents;
}

} // namespace

std::optional<std::string> parseUserDirsEntry(std::string_view contents, UserFolder folder, const std::string& home)
{
    const std::string_view variable = variableName(folder);
    std::optional<std::string> found;
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = contents.find('\n', start);
        if (end == std::string_view::npos) {
            end = contents.size();
        }
        const std::string_view line = trimmedBlanks(contents.substr(start, end - start));
        // start moves past the newline before any continue, so the loop always advances; a last
        // line without a newline ends at the end of the text.
        start = end + 1;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || trimmedBlanks(line.substr(0, equals)) != variable) {
            continue;
        }
        const auto value = unquoted(trimmedBlanks(line.substr(equals + 1)));
        // Each matching line overwrites the earlier result, even with nothing, so an unusable last
        // line hides a good earlier one.
        found = value ? resolved(*value, home) : std::nullopt;
    }
    return found;
}

std::optional<std::string> configuredPath(UserFolder folder, const std::string& home, const std::string& configHome)
{
    const auto contents = readSmallFile(paths::join(configHome, "user-dirs.dirs"));
    if (!contents) {
        return std::nullopt;
    }
    return parseUserDirsEntry(*contents, folder, home);
}

std::string path(UserFolder folder, std::string_view fallbackName)
{
    const std::string home = paths::homeDirectory();
    if (auto configured = configuredPath(folder, home, paths::configHome())) {
        return *configured;
    }
    return paths::join(home, std::string(fallbackName));
}

} // namespace vexo::userfolders
