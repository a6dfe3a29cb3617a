/*
 * Converts UTF-8 text to ICU's UTF-16 strings for lower-casing and case-insensitive comparison,
 * always in the root locale, and never hands ICU bytes that are not valid UTF-8.
 */
#include "VexoKit/Platform/UnicodeCase.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/uchar.h>

#include "VexoKit/Platform/Utf8.h"

namespace vexo::unicode {

std::string lowercased(std::string_view text)
{
    // Conversion would replace invalid bytes, so such text is returned as it came.
    if (!utf8::isValid(text)) {
        return std::string(text);
    }
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // Byte-equal texts match even when they are not valid UTF-8.
    if (a == b) {
        return true;
    }
    if (!utf8::isValid(a) || !utf8::isValid(b)) {
        return false;
    }
    const auto left = icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())));
    const auto right = icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), static_cast<int32_t>(b.size())));
    // caseCompare uses full case folding, so "STRASSE" and "straße" compare equal.
    return left.caseCompare(right, U_FOLD_CASE_DEFAULT) == 0;
}

} // namespace vexo::unicode
