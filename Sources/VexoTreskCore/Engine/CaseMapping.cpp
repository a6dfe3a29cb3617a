/*
 * Maps UTF-8 text to lower or upper case in one of two ways. Text that is all ASCII, or is not
 * valid UTF-8, is mapped byte by byte, changing only the 26 ASCII letters. All other text goes
 * through ICU in the root locale.
 */
#include "VexoTreskCore/Engine/CaseMapping.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "VexoKit/Platform/Utf8.h"

namespace CaseMapping {

namespace {

bool isAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

std::string asciiMapped(std::string_view text, char from, char to)
{
    std::string mapped(text);
    for (char& c : mapped) {
        // For instance, with from 'A' and to 'a', 'C' becomes 0x43 - 0x41 + 0x61 = 0x63, which is
        // 'c'.
        if (c >= from && c <= static_cast<char>(from + 25)) {
            c = static_cast<char>(c - from + to);
        }
    }
    return mapped;
}

std::string mapped(std::string_view text, bool lower)
{
    // ICU would swap ill-formed bytes for U+FFFD, so invalid text stays on the byte path.
    if (isAscii(text) || !vexo::utf8::isValid(text)) {
        return lower ? asciiMapped(text, 'A', 'a') : asciiMapped(text, 'a', 'A');
    }
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (lower) {
        // Full mapping can change the length, as when "ß" upper-cases to "SS".
        unicode.toLower(icu::Locale::getRoot());
    } else {
        unicode.toUpper(icu::Locale::getRoot());
    }
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

} // namespace

std::string lowercased(std::string_view text) { return mapped(text, true); }
std::string uppercased(std::string_view text) { return mapped(text, false); }

} // namespace CaseMapping
