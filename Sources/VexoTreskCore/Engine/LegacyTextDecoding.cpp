/*
 * Turns single-byte legacy text into UTF-8 in two ways. Windows-1254 goes through an ICU converter
 * that refuses unmapped bytes. Latin-1 uses direct bit arithmetic that accepts any byte, so it can
 * serve as the last resort.
 */
#include "VexoTreskCore/Engine/LegacyTextDecoding.h"

#include <memory>

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

namespace LegacyTextDecoding {

std::optional<std::string> windows1254(std::string_view bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    // A converter is opened on each call and closed by the unique_ptr on every return, so no
    // converter state is shared between calls.
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open("windows-1254", &status), ucnv_close);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // With the stop callback, a byte that has no mapping fails the status, and the call returns
    // nothing instead of a substitute character.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // A single-byte code page gives at most one UTF-16 unit per byte.
    std::u16string units(bytes.size() + 1, u'\0');
    // The result is the number of UTF-16 units written; the spare unit in the buffer leaves room
    // for the terminating NUL that ICU adds when there is space.
    const int32_t unitCount = ucnv_toUChars(converter.get(), units.data(), static_cast<int32_t>(units.size()),
                                            bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // Each UTF-16 unit from this code page becomes at most three UTF-8 bytes, so four input bytes
    // need at most 12 bytes plus one spare; empty input gives an empty string.
    std::string text(static_cast<std::size_t>(unitCount) * 3 + 1, '\0');
    int32_t length = 0;
    // Cleared so that u_strToUTF8 starts from a clean status and not from whatever the conversion
    // above left.
    status = U_ZERO_ERROR;
    u_strToUTF8(text.data(), static_cast<int32_t>(text.size()), &length, units.data(), unitCount, &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string latin1(std::string_view bytes)
{
    std::string text;
    // Twice the input size is the worst case, reached when every byte is 0x80 or above, so the
    // appends below never reallocate.
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            // Bytes 0x80 to 0xFF become two-byte UTF-8. For example, 0xE9 gives 0xC3 (0xC0 | 3)
            // and then 0xA9 (0x80 | 0x29).
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

} // namespace LegacyTextDecoding
