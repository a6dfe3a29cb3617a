/*
 * Builds the shown form in two passes. First the bytes are split into pieces, each either a
 * decoded code point or one byte that is not valid UTF-8. Then the runs of blanks at both ends are
 * measured, and each piece is copied as it is, escaped, or, for a space at either end, replaced by
 * an open box. needsEscapes builds the whole shown form and compares it with the input.
 */
#include "VexoKit/Platform/DisplayName.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace vexo::displayname {

namespace {

struct Decoded {
    std::optional<char32_t> codePoint; // nothing: a byte that is not UTF-8
    std::size_t bytes = 1;
};

// A failed decode consumes one byte, so the next byte is tried as a fresh lead. For C0 80 the
// value 0 is below the minimum 0x80, so the output is "\xc0" and then "\x80", since 0x80 is not a
// valid lead.
Decoded decodeAt(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return {};
    }
    if (at + length > text.size()) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return {};
        }
        value = (value << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, values beyond U+10FFFF and UTF-16 surrogates, so each code point has
    // exactly one accepted spelling.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {};
    }
    return {value, length};
}

// C0 controls, DEL and the C1 range.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Characters that change the direction of what follows them.
bool isDirectionControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Characters that take no room, so two names differing by them look the same. The joiners stay: emoji
// sequences and several scripts need them.
bool isInvisible(char32_t c)
{
    return c == 0x00AD || c == 0x180E || c == 0x200B || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF;
}

bool isBlank(char32_t c)
{
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

std::string escapeOf(char32_t c)
{
    switch (c) {
    case '\n':
        return "\\n";
    case '\t':
        return "\\t";
    case '\r':
        return "\\r";
    default:
        break;
    }
    char buffer[16];
    if (c < 0x80) {
        std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned>(c));
    } else {
        std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
    }
    return buffer;
}

} // namespace

std::string visible(std::string_view name)
{
    struct Piece {
        std::optional<char32_t> codePoint;
        std::string_view bytes;
    };
    std::vector<Piece> pieces;
    // At most one piece per byte, so this reservation is never outgrown.
    pieces.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const Decoded decoded = decodeAt(name, at);
        pieces.push_back({decoded.codePoint, name.substr(at, decoded.bytes)});
        at += decoded.bytes;
    }
    // Blanks at either end, which no one can see in a list.
    std::size_t leading = 0;
    while (leading < pieces.size() && pieces[leading].codePoint && isBlank(*pieces[leading].codePoint)) {
        ++leading;
    }
    std::size_t trailing = pieces.size();
    // Stops at `leading`, so an all-blank name is counted only once: "  " has leading 2 and
    // trailing 2, and shows as two open boxes.
    while (trailing > leading && pieces[trailing - 1].codePoint && isBlank(*pieces[trailing - 1].codePoint)) {
        --trailing;
    }

    std::string shown;
    shown.reserve(name.size() + 8);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        if (!piece.codePoint) {
            char buffer[8];
            // A byte that is not UTF-8 is escaped wherever it sits, even inside the end runs.
            std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(piece.bytes[0])));
            shown += buffer;
            continue;
        }
        const char32_t c = *piece.codePoint;
        if (isControl(c) || isDirectionControl(c) || isInvisible(c)) {
            shown += escapeOf(c);
        } else if (i < leading || i >= trailing) {
            // An open box for a plain blank, the escape for any other.
            shown += c == 0x20 ? std::string("\u2423") : escapeOf(c);
        } else {
            shown += piece.bytes;
        }
    }
    return shown;
}

bool needsEscapes(std::string_view name) { return visible(name) != name; }

} // namespace vexo::displayname
