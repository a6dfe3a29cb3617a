#include "VexoKit/Platform/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

namespace vexo::utf8 {

namespace {

// Length of the valid sequence at `i`, or the length of its maximal ill-formed subpart as a negative number.
int sequenceLength(std::string_view bytes, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        return 1;
    }
    int need = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        return -1;
    }
    for (int k = 1; k <= need; ++k) {
        if (i + static_cast<size_t>(k) >= bytes.size()) {
            return -k;
        }
        const unsigned char next = byte(i + static_cast<size_t>(k));
        const unsigned char lo = k == 1 ? low : 0x80;
        const unsigned char hi = k == 1 ? high : 0xBF;
        if (next < lo || next > hi) {
            return -k;
        }
    }
    return need + 1;
}

bool isSpaceAt(std::string_view text, size_t i, size_t& length)
{
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) {
        length = 1;
        return true;
    }
    // U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000
    if (c == 0xC2 && i + 1 < text.size()) {
        const auto n = static_cast<unsigned char>(text[i + 1]);
        if (n == 0x85 || n == 0xA0) {
            length = 2;
            return true;
        }
    }
    if (i + 2 < text.size()) {
        const auto b1 = static_cast<unsigned char>(text[i + 1]);
        const auto b2 = static_cast<unsigned char>(text[i + 2]);
        const std::uint32_t cp = ((c & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
        if ((c & 0xF0) == 0xE0 && (b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80
            && (cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F
                || cp == 0x205F || cp == 0x3000)) {
            length = 3;
            return true;
        }
    }
    return false;
}

} // namespace

bool isValid(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        const int length = sequenceLength(bytes, i);
        if (length < 0) {
            return false;
        }
        i += static_cast<size_t>(length);
    }
    return true;
}

std::string decodeLossy(std::string_view bytes)
{
    std::string result;
    result.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const int length = sequenceLength(bytes, i);
        if (length > 0) {
            result.append(bytes.substr(i, static_cast<size_t>(length)));
            i += static_cast<size_t>(length);
        } else {
            result += "\xEF\xBF\xBD";
            i += static_cast<size_t>(-length);
        }
    }
    return result;
}

std::string trimmed(std::string_view text)
{
    size_t start = 0;
    size_t length = 0;
    while (start < text.size() && isSpaceAt(text, start, length)) {
        start += length;
    }
    size_t end = text.size();
    // Walk back over trailing white space by re-scanning candidate starts (sequences are at most 3 bytes here).
    for (;;) {
        bool trimmedOne = false;
        for (size_t back = 1; back <= 3 && back <= end - start; ++back) {
            if (isSpaceAt(text, end - back, length) && length == back) {
                end -= back;
                trimmedOne = true;
                break;
            }
        }
        if (!trimmedOne) {
            break;
        }
    }
    return std::string(text.substr(start, end - start));
}

std::size_t characterCount(std::string_view text)
{
    if (text.empty()) {
        return 0;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::size_t count = 0;
    if (U_SUCCESS(status)) {
        iterator->setText(utext, status);
        if (U_SUCCESS(status)) {
            iterator->first();
            while (iterator->next() != icu::BreakIterator::DONE) {
                ++count;
            }
        }
    }
    utext_close(utext);
    return U_SUCCESS(status) ? count : text.size();
}

std::string characterPrefix(std::string_view text, std::size_t count)
{
    if (text.empty() || count == 0) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::size_t end = text.size();
    if (U_SUCCESS(status)) {
        iterator->setText(utext, status);
        if (U_SUCCESS(status)) {
            iterator->first();
            std::size_t taken = 0;
            int32_t boundary = 0;
            while (taken < count && (boundary = iterator->next()) != icu::BreakIterator::DONE) {
                ++taken;
            }
            if (taken == count && boundary != icu::BreakIterator::DONE) {
                // UTF-8 UText indexes are byte offsets.
                end = static_cast<std::size_t>(boundary);
            }
        }
    }
    utext_close(utext);
    if (U_FAILURE(status)) {
        end = std::min(count, text.size());
    }
    return std::string(text.substr(0, end));
}

} // namespace vexo::utf8
