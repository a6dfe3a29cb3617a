/*
 * Turns values into report text: fixed-width columns that never split a character, escapes for
 * control characters, comma-grouped numbers, durations, percentages and the shared notes about
 * incomplete walks. `column` walks its text one character at a time through nextCharacter and
 * counts UTF-16 code units rather than bytes toward the width. `printable` works byte by byte and
 * rewrites only C0, DEL and C1 controls, so all other bytes pass through unchanged. The report
 * files combine these: names are escaped first, then fitted to a column.
 */
#include "ReportFormat.h"

#include <cmath>

#include <fmt/format.h>

namespace CLIReportFormat {

namespace {

// How many input bytes one character takes, and how many width units it counts for in `column`.
struct Character {
    std::size_t bytes;
    std::size_t units; // UTF-16 code units
};

// One character at the start of `text` (which is not empty); a byte that does not begin a valid UTF-8
// sequence is a character of its own.
Character nextCharacter(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t minimum = 0;
    char32_t value = 0;
    // ASCII takes one byte and one unit. Continuation bytes and bytes 0xF8–0xFF fall to the last
    // branch and stand alone.
    if (lead < 0x80) {
        return {1, 1};
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, value = lead & 0x07;
    } else {
        return {1, 1};
    }
    // A sequence cut off by the end of the text counts as its lead byte alone; the remaining bytes
    // are then taken one by one.
    if (text.size() < length) {
        return {1, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return {1, 1};
        }
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, values above U+10FFFF and surrogate code points are rejected to a single
    // byte. For example, C0 80 decodes to 0, which is below 0x80, so C0 is one unit and 80 follows
    // as another.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {1, 1};
    }
    // Code points from U+10000 up count as a surrogate pair. F0 9F 98 80 (U+1F600) consumes 4
    // bytes for 2 units, while E2 80 94 (U+2014) consumes 3 bytes for 1 unit.
    return {length, value >= 0x10000 ? std::size_t{2} : std::size_t{1}};
}

} // namespace

std::string kindMarker(bool isDirectory) { return isDirectory ? "[DIR]" : "     "; }

std::string column(std::string_view text, std::size_t width)
{
    std::string result;
    std::size_t units = 0;
    while (!text.empty()) {
        const Character character = nextCharacter(text);
        // At width 10 with 9 units used, a 2-unit character stops the loop and one blank pads the
        // column, so the pair is never split.
        if (units + character.units > width) {
            break;
        }
        result.append(text.substr(0, character.bytes));
        units += character.units;
        text.remove_prefix(character.bytes);
    }
    // `units` never exceeds `width` because of the check above, so this subtraction cannot wrap.
    result.append(width - units, ' ');
    return result;
}

std::string seconds(double durationSeconds) { return fmt::format("{:.2f}s", durationSeconds); }

std::string searchTime(double durationSeconds)
{
    if (durationSeconds < 1) {
        // Rounding happens after scaling, so 0.2504 gives "250ms". A duration of 0.9996 rounds up
        // and shows as "1000ms".
        return fmt::format("{}ms", std::llround(durationSeconds * 1000));
    }
    return seconds(durationSeconds);
}

// Five is a minimum width: 1.0 prints as "100.0%", which is six characters before the sign.
std::string percentage(double shareFraction) { return fmt::format("{:5.1f}%", shareFraction * 100); }

std::string printable(std::string_view text, bool keepLineBreaks)
{
    std::string shown;
    shown.reserve(text.size());
    // Working on bytes lets invalid UTF-8 pass through unchanged. Only the two-byte C1 encodings
    // are matched as pairs.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            shown += keepLineBreaks ? "\n" : "\\n";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Other C0 controls and DEL become two-digit hex escapes: ESC (0x1B) becomes "\x1b".
            shown += fmt::format("\\x{:02x}", byte);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80
                   && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F: the C1 controls, among them the one-byte CSI that terminals act on.
            shown += fmt::format("\\u{:04x}", static_cast<unsigned char>(text[i + 1]));
            // The second byte of the C1 pair is already shown in the escape, so it is skipped
            // here.
            ++i;
        } else {
            shown.push_back(static_cast<char>(byte));
        }
    }
    return shown;
}

std::string thousands(std::int64_t value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Commas are inserted from the right in groups of three: "1234567" gets one at index 4, then
    // at index 1, giving "1,234,567"; values below 1000 stay unchanged.
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return value < 0 ? "-" + digits : digits;
}

std::string unreadableFoldersLine(std::int64_t count, const std::string& firstPath)
{
    return "Could not read " + thousands(count) + " folder(s), the first: " + printable(firstPath) + "\n";
}

// Cap line first, then the unreadable-folders line; the result is empty when neither applies.
std::string walkGapLines(const WalkGaps& gaps, std::int64_t cap)
{
    std::string lines;
    if (gaps.reachedCap) {
        lines += "Stopped after " + thousands(cap) + " entries; the result is incomplete.\n";
    }
    if (gaps.unreadableFolders > 0) {
        lines += unreadableFoldersLine(gaps.unreadableFolders, gaps.firstUnreadable);
    }
    return lines;
}

} // namespace CLIReportFormat
