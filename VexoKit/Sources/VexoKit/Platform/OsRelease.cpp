#include "VexoKit/Platform/OsRelease.h"

#include <string_view>

#include "VexoKit/Platform/AtomicFile.h"
#include "VexoKit/Platform/Utf8.h"

namespace vexo::osrelease {

namespace {

// The value of one line: unquoted, or in single or double quotes with shell escapes.
std::string unquoted(std::string_view raw)
{
    if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'') {
        return std::string(raw.substr(1, raw.size() - 2));
    }
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        raw = raw.substr(1, raw.size() - 2);
    }
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            ++i;
        }
        out += raw[i];
    }
    return out;
}

} // namespace

std::map<std::string, std::string> values()
{
    std::map<std::string, std::string> values;
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        const auto text = vexo::atomicfile::read(path, 64 * 1024);
        if (!text) {
            continue;
        }
        std::string_view rest = *text;
        while (!rest.empty()) {
            const auto newline = rest.find('\n');
            const std::string_view line = rest.substr(0, newline);
            rest = newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1);
            const auto equals = line.find('=');
            if (equals == std::string_view::npos || line.empty() || line.front() == '#') {
                continue;
            }
            values[std::string(line.substr(0, equals))] = vexo::utf8::trimmed(unquoted(line.substr(equals + 1)));
        }
        break;
    }
    return values;
}

std::string prettyName()
{
    const auto all = values();
    const auto it = all.find("PRETTY_NAME");
    if (it == all.end() || it->second.empty()) {
        return "Linux";
    }
    return vexo::utf8::decodeLossy(it->second);
}

} // namespace vexo::osrelease
