/*
 * Converts between the store's UTF-8 bytes and UTF-16 positions. decode builds a QString, and
 * unitsBefore counts units up to a byte offset. bytesBefore and ForwardMap go the other way, from
 * units to a byte offset. Every path reads non-ASCII characters through
 * QuickEditTextTally::decodeAt. It sets `length` to the bytes the character took and returns its
 * code point. A code point at or above 0x10000 counts as two units, a surrogate pair; every other
 * counts as one.
 */
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditUtf16.h"

#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditTextTally.h"

namespace QuickEditUtf16 {

QString decode(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    // Holds the byte length of the last character read. The loop steps by it, and decodeAt sets it
    // for each non-ASCII character.
    std::size_t length = 1;
    for (std::size_t at = 0; at < bytes.size(); at += length) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80) {
            length = 1;
            text.append(QChar(static_cast<char16_t>(byte)));
            continue;
        }
        const char32_t point = QuickEditTextTally::decodeAt(bytes, at, length);
        // Outside the BMP a character needs a surrogate pair. For example, U+1F600 is four UTF-8
        // bytes and two UTF-16 units.
        if (point >= 0x10000) {
            const QChar pair[2] = {QChar::highSurrogate(point), QChar::lowSurrogate(point)};
            text.append(pair, 2);
        } else {
            text.append(QChar(static_cast<char16_t>(point)));
        }
    }
    return text;
}

qsizetype unitsBefore(std::string_view bytes, std::size_t byteOffset)
{
    qsizetype units = 0;
    std::size_t length = 1;
    // An offset that falls inside a character still counts that whole character. For "é" (two
    // bytes), byteOffset 1 gives 1.
    for (std::size_t at = 0; at < byteOffset && at < bytes.size(); at += length) {
        units += QuickEditTextTally::decodeAt(bytes, at, length) >= 0x10000 ? 2 : 1;
    }
    return units;
}

std::size_t bytesBefore(std::string_view bytes, qsizetype units)
{
    ForwardMap map(bytes);
    return map.byteOffset(units);
}

// The position carries over between calls, so rising requests cost one pass in all. A request
// below the current count moves nothing and returns the current offset.
std::size_t ForwardMap::byteOffset(qsizetype units)
{
    std::size_t length = 1;
    // A pair is never split. On a four-byte character, units 1 jumps to unitsAt_ 2 and returns
    // byte 4.
    while (unitsAt_ < units && bytesAt_ < bytes_.size()) {
        const auto byte = static_cast<unsigned char>(bytes_[bytesAt_]);
        if (byte < 0x80) {
            ++unitsAt_;
            ++bytesAt_;
            continue;
        }
        unitsAt_ += QuickEditTextTally::decodeAt(bytes_, bytesAt_, length) >= 0x10000 ? 2 : 1;
        bytesAt_ += length;
    }
    return bytesAt_;
}

} // namespace QuickEditUtf16
