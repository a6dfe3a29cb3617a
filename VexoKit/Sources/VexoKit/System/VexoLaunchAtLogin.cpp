/*
 * Keeps the program's launch-at-login switch as a desktop entry file in the user's autostart
 * folder. mainApplication builds the item from the bundle name and the running executable's path,
 * and setEnabled either writes that item as an entry or deletes the file. isEnabled reads the file
 * back and looks only at its main group. execValue and escapedValue apply two layers of escaping,
 * Exec quoting first and key-file escaping over it, and the order matters because the second layer
 * doubles the backslashes the first one adds.
 */
#include "VexoKit/System/VexoLaunchAtLogin.h"

#include <cerrno>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "VexoKit/Platform/AtomicFile.h"
#include "VexoKit/Platform/Bundle.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/Utf8.h"

namespace {

// Entries are read with a 1 MiB cap (1 << 20 bytes).
constexpr std::size_t kMaxEntryBytes = 1u << 20;

// Only ASCII letters, digits, ".", "-" and "_" pass, and a leading "." is refused, so an
// identifier can hold no "/" and cannot be ".." or a hidden name; the entry path therefore stays
// inside the autostart folder.
bool isValidIdentifier(const std::string& identifier)
{
    if (identifier.empty() || identifier.front() == '.') {
        return false;
    }
    for (const char c : identifier) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '.' || c == '-' || c == '_';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// The key-file level of a string value, applied over the Exec quoting; a leading blank needs "\s".
std::string escapedValue(std::string_view text)
{
    // Example: "a\b" becomes "a\\b". Only the first character is checked for a blank, so " x"
    // becomes "\sx" while inner blanks are left as they are.
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    if (!out.empty() && out.front() == ' ') {
        out.replace(0, 1, "\\s");
    }
    return out;
}

// readlink does not add a terminator and reports a full buffer when it truncates, so only a result
// shorter than the buffer is trusted. The buffer doubles from 4096, and after a truncated read at
// 131072 bytes the function gives up.
std::optional<std::string> currentExecutable()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(length));
            // After an update replaced the program, the link names the old file; the new one is at its path.
            constexpr std::string_view deleted = " (deleted)";
            // The suffix is stripped only when no file exists under the full name, so a file whose
            // real name ends in " (deleted)" is kept as it is.
            if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0
                && access(path.c_str(), F_OK) != 0) {
                path.resize(path.size() - deleted.size());
            }
            return path;
        }
        if (buffer.size() > (1u << 16)) {
            return std::nullopt;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Leading blanks and tabs are removed, and trailing ones along with "\r", so a CRLF line "
// Hidden=true\r" compares as "Hidden=true".
std::string trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

VexoLaunchAtLoginItem VexoLaunchAtLoginItem::mainApplication()
{
    std::string name = "VexoTresk";
    if (const auto* value = vexo::Bundle::main().objectForInfoDictionaryKey("CFBundleName")) {
        if (const auto* text = std::get_if<std::string>(value); text && !vexo::utf8::trimmed(*text).empty()) {
            name = vexo::utf8::trimmed(*text);
        }
    }
    // Upper-case ASCII is lowered and digits, "-" and "_" are kept, while everything else is
    // dropped, including ".", blanks and non-ASCII bytes. "Vexo Tresk!" gives "vexotresk", and a
    // name that leaves nothing falls back to "vexotresk".
    std::string identifier;
    for (const char c : name) {
        if ((c >= 'A' && c <= 'Z')) {
            identifier += static_cast<char>(c - 'A' + 'a');
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            identifier += c;
        }
    }
    VexoLaunchAtLoginItem item;
    item.identifier = identifier.empty() ? std::string("vexotresk") : identifier;
    item.name = name;
    // When the executable path cannot be read, command stays empty, so execValue returns empty and
    // setEnabled(true) fails.
    if (auto executable = currentExecutable()) {
        item.command.push_back(std::move(*executable));
    }
    return item;
}

namespace VexoLaunchAtLogin {

std::string autostartFilePath(const std::string& identifier)
{
    return vexo::paths::join(vexo::paths::join(vexo::paths::configHome(), "autostart"), identifier + ".desktop");
}

bool isEnabled() { return isEnabled(VexoLaunchAtLoginItem::mainApplication().identifier); }

// A missing or unreadable file counts as off. Keys count only inside "[Desktop Entry]", and any
// other group header turns that off again. With no switching-off key the entry counts as on.
bool isEnabled(const std::string& identifier)
{
    if (!isValidIdentifier(identifier)) {
        return false;
    }
    const auto text = vexo::atomicfile::read(autostartFilePath(identifier), kMaxEntryBytes);
    if (!text) {
        return false;
    }
    bool inMainGroup = false;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const auto newline = rest.find('\n');
        const std::string line = trim(rest.substr(0, newline));
        rest = newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1);
        if (!line.empty() && line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inMainGroup || equals == std::string::npos) {
            continue;
        }
        const std::string key = trim(std::string_view(line).substr(0, equals));
        const std::string value = trim(std::string_view(line).substr(equals + 1));
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false")) {
            return false;
        }
    }
    return true;
}

// The program must be an absolute path, and every argument must be valid UTF-8 with no NUL,
// otherwise the result is empty. Example: {"/opt/v", "a$b 50%"} becomes "/opt/v" "a\$b 50%%" after
// quoting, and escapedValue then doubles the backslash to give "a\\$b 50%%".
std::string execValue(const std::vector<std::string>& command)
{
    if (command.empty() || command.front().empty() || command.front().front() != '/') {
        return {};
    }
    std::string line;
    for (const auto& argument : command) {
        if (!vexo::utf8::isValid(argument) || argument.find('\0') != std::string::npos) {
            return {};
        }
        if (!line.empty()) {
            line += ' ';
        }
        // Every argument is quoted, so no reserved character needs thought beyond these four and "%".
        line += '"';
        for (const char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') {
                line += '\\';
                line += c;
            } else if (c == '%') {
                line += "%%";
            } else {
                line += c;
            }
        }
        line += '"';
    }
    return escapedValue(line);
}

bool setEnabled(bool enabled) { return setEnabled(enabled, VexoLaunchAtLoginItem::mainApplication()); }

// The identifier is checked before any path is built. Disabling counts a file that is already
// absent (ENOENT) as success.
bool setEnabled(bool enabled, const VexoLaunchAtLoginItem& item)
{
    if (!isValidIdentifier(item.identifier)) {
        return false;
    }
    const std::string path = autostartFilePath(item.identifier);
    if (!enabled) {
        return unlink(path.c_str()) == 0 || errno == ENOENT;
    }
    const std::string exec = execValue(item.command);
    if (exec.empty()) {
        return false;
    }
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Version=1.0\n";
    // Unlike the command, the name is never refused for its bytes; it goes through decodeLossy and
    // then through the key-file escaping.
    entry += "Name=" + escapedValue(vexo::utf8::decodeLossy(item.name)) + "\n";
    entry += "Exec=" + exec + "\n";
    entry += "Terminal=false\n"
             "X-GNOME-Autostart-enabled=true\n";
    // The folder is created only after the whole entry has been built, so a command that cannot be
    // written leaves the disk untouched.
    if (!vexo::paths::createDirectories(vexo::paths::join(vexo::paths::configHome(), "autostart"))) {
        return false;
    }
    try {
        vexo::atomicfile::write(path, entry, 0644);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace VexoLaunchAtLogin
