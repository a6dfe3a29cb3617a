/*
 * Finds the name to show for this computer. It reads the machine-info file's text, takes the value
 * of its last PRETTY_HOSTNAME line and strips one level of quotes from it. When the file can't be
 * opened or the value is blank, it falls back to gethostname().
 */
#include "VexoTreskApp/Views/Navigation/ComputerName.h"

#include "VexoKit/System/VexoMainThreadMark.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace vexo::app {

namespace {

// Only trailing spaces, tabs and CRs are trimmed. The quotes are removed only when the first and
// last characters are the same quote. For example `"a\"b"` becomes `a"b`, because the backslash at
// index 2 satisfies 2 + 2 < 6 and is skipped.
std::string unquoted(std::string value)
{
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
        value.pop_back();
    }
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        const char quote = value.front();
        std::string inner;
        for (std::size_t i = 1; i + 1 < value.size(); ++i) {
            // Inside double quotes a backslash keeps the next character as it is.
            if (quote == '"' && value[i] == '\\' && i + 2 < value.size()) {
                ++i;
            }
            inner += value[i];
        }
        return inner;
    }
    return value;
}

} // namespace

std::string prettyHostnameIn(const std::string& machineInfo)
{
    std::istringstream lines(machineInfo);
    std::string line;
    std::string found;
    constexpr std::string_view key = "PRETTY_HOSTNAME=";
    // The loop does not stop at the first match, so a later PRETTY_HOSTNAME line overrides an
    // earlier one.
    while (std::getline(lines, line)) {
        // Leading spaces or tabs before the key are allowed; blank lines are skipped.
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) {
            continue;
        }
        found = unquoted(line.substr(start + key.size()));
    }
    // A value made only of spaces or tabs counts as absent, so the caller falls back to the kernel
    // name.
    if (found.find_first_not_of(" \t") == std::string::npos) {
        return {};
    }
    return found;
}

std::string computerDisplayName(const std::string& machineInfoPath)
{
    // Reading the file can block, so calls from the GUI thread are asserted against.
    vexo::assertNotOnMainThread("computerDisplayName");
    std::ifstream file(machineInfoPath);
    if (file) {
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (std::string pretty = prettyHostnameIn(text); !pretty.empty()) {
            return pretty;
        }
    }
    return kernelHostName();
}

std::string kernelHostName()
{
    // Zero-filled, and gethostname is given one byte less than the buffer, so the last byte stays
    // NUL and the string stays terminated even when the name is truncated.
    char name[256] = {};
    if (::gethostname(name, sizeof(name) - 1) != 0) {
        // A failure yields an empty name rather than partial buffer contents.
        return {};
    }
    return name;
}

} // namespace vexo::app
