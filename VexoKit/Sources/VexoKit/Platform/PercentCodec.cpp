/*
 * Turns bytes into RFC 3986 percent-encoded text and back. encode escapes each byte outside the
 * unreserved set and the caller's extra characters as %XX, and decode reverses this, rejecting the
 * whole text at the first malformed escape.
 */
#include "VexoKit/Platform/PercentCodec.h"

namespace vexo::percent {

namespace {

// Maps one hexadecimal digit of either case to 0 through 15; -1 marks any other character, which
// decode treats as a malformed escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == '_' || c == '~';
}

std::string encode(std::string_view bytes, std::string_view alsoAllowed)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(bytes.size());
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // '%' is escaped even when listed in alsoAllowed, so the output always decodes back to the
        // input: encoding "50%" with "%" allowed still gives "50%25".
        if (isUnreserved(c) || (c != '%' && alsoAllowed.find(ch) != std::string_view::npos)) {
            result += ch;
        } else {
            result += '%';
            // The high nibble comes first, then the low one: byte 0xE9 gives '%', 'E', '9'.
            result += kDigits[c >> 4];
            result += kDigits[c & 0x0F];
        }
    }
    return result;
}

std::optional<std::string> decode(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result += text[i];
            continue;
        }
        // Fewer than three characters left means the escape is cut off, as in a trailing "%4", and
        // the whole decode fails.
        if (text.size() - i < 3) {
            return std::nullopt;
        }
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // Two hex digits build one byte: "%2F" gives 2 * 16 + 15 = 47, the byte '/'.
        result += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return result;
}

} // namespace vexo::percent
