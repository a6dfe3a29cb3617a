/*
 * Turns the text of /proc/self/mountinfo into Entry records. readMountInfo() reads the whole file,
 * and parse() cuts it into lines and keeps each one parseLine() accepts. parseLine() splits a line
 * on spaces and finds the "-" separator after the variable optional fields. It then parses the
 * numeric fields and unescapes the text ones. The Entry helpers read options and the device number
 * from a parsed record.
 */
#include "VexoTreskCore/Engine/MountTable.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>

#include "VexoKit/Platform/FileSystem.h"

namespace MountTable {

namespace {

// A run of spaces counts as one separator, and leading or trailing spaces give no empty field: "a
// b " yields ["a", "b"]. The views point into `line`, which must outlive them.
std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t position = 0;
    while (position < line.size()) {
        while (position < line.size() && line[position] == ' ') {
            ++position;
        }
        if (position >= line.size()) {
            break;
        }
        const std::size_t end = std::min(line.find(' ', position), line.size());
        fields.push_back(line.substr(position, end - position));
        position = end;
    }
    return fields;
}

// Accepts only text that from_chars consumes whole: "42" sets 42, while "42x" and "" fail, and for
// an unsigned Number "-1" fails too.
template <typename Number>
bool parseNumber(std::string_view text, Number& value)
{
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && !text.empty();
}

bool parseLine(std::string_view line, Entry& entry)
{
    const auto fields = splitFields(line);
    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    if (fields.size() < 10) {
        return false;
    }
    // The optional fields start at index 6, so the search for "-" begins there; on a line without
    // optional fields the separator is at 6.
    std::size_t separator = 6;
    while (separator < fields.size() && fields[separator] != "-") {
        ++separator;
    }
    // Three fields must follow the separator.
    if (separator >= fields.size() || fields.size() - separator < 4) {
        return false;
    }
    // A device field such as "8:17" splits at its first colon into major 8 and minor 17; a field
    // without a colon rejects the line.
    const auto device = fields[2];
    const auto colon = device.find(':');
    if (colon == std::string_view::npos || !parseNumber(fields[0], entry.mountId)
        || !parseNumber(fields[1], entry.parentId) || !parseNumber(device.substr(0, colon), entry.major)
        || !parseNumber(device.substr(colon + 1), entry.minor)) {
        return false;
    }
    entry.root = unescape(fields[3]);
    entry.mountPoint = unescape(fields[4]);
    // The option lists are kept verbatim, not unescaped, for hasOption() to search.
    entry.mountOptions = std::string(fields[5]);
    entry.fileSystemType = unescape(fields[separator + 1]);
    entry.source = unescape(fields[separator + 2]);
    entry.superOptions = std::string(fields[separator + 3]);
    // A line whose unescaped mount point is not absolute is dropped, even when every other field
    // parsed.
    return !entry.mountPoint.empty() && entry.mountPoint.front() == '/';
}

bool isOctal(char c) { return c >= '0' && c <= '7'; }

// Matches whole comma-separated items only: "ro" is found in "nosuid,ro" but not in
// "rootmode=40000", and an empty list finds nothing.
bool hasOption(std::string_view options, std::string_view option)
{
    while (!options.empty()) {
        const std::size_t comma = options.find(',');
        if (options.substr(0, comma) == option) {
            return true;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        options.remove_prefix(comma + 1);
    }
    return false;
}

} // namespace

bool Entry::isReadOnly() const { return hasOption(mountOptions, "ro") || hasOption(superOptions, "ro"); }

std::string Entry::deviceNumber() const { return std::to_string(major) + ":" + std::to_string(minor); }

std::string unescape(std::string_view field)
{
    std::string result;
    result.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // An escape is a backslash followed by exactly three octal digits; a trailing "\04" or a
        // "\9ab" is copied as it stands.
        const bool escape = field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1])
                            && isOctal(field[i + 2]) && isOctal(field[i + 3]);
        if (escape) {
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            // Three octal digits reach 0777 = 511, so a value above 255 such as "\400" is not
            // decoded, and its backslash is copied as an ordinary character.
            if (value <= 0xFF) {
                result.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        result.push_back(field[i]);
    }
    return result;
}

std::vector<Entry> parse(std::string_view mountInfoText)
{
    std::vector<Entry> entries;
    while (!mountInfoText.empty()) {
        // The last line is parsed even without a final newline. A trailing newline leaves an empty
        // rest, which ends the loop. Empty or malformed lines are skipped.
        const std::size_t newline = mountInfoText.find('\n');
        const std::string_view line = mountInfoText.substr(0, newline);
        Entry entry;
        if (parseLine(line, entry)) {
            entries.push_back(std::move(entry));
        }
        if (newline == std::string_view::npos) {
            break;
        }
        mountInfoText.remove_prefix(newline + 1);
    }
    return entries;
}

std::string readMountInfo()
{
    vexo::fs::UniqueFd fd(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return {};
    }
    // The kernel builds the text as it is read; it must be read whole in one pass of reads.
    std::string text;
    char buffer[16384];
    for (;;) {
        // EINTR retries the read. End of file (0) or any other error ends the loop and returns
        // what was read so far, which may be empty.
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

} // namespace MountTable
