/*
 * Counts line breaks and extended grapheme clusters over UTF-8, using decodeAt as the decoder
 * throughout. tally counts a character below U+0300 on its own when another such character, or the
 * end, follows it. It hands every other stretch to clusters, which runs ICU's character break
 * iterator, and counts breaks along the way. One root-locale iterator is made on first use and
 * reused by every call.
 */
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditTextTally.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

namespace QuickEditTextTally {

namespace {

bool isCountedBreak(char32_t point)
{
    return (point >= 0x0A && point <= 0x0D) || point == 0x85 || point == 0x2028 || point == 0x2029;
}

icu::BreakIterator* graphemeIterator()
{
    // If ICU fails, the pointer is null and clusters counts code points instead.
    static const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

// Below U+0300 every character stands alone unless the next one extends it, and none of them extends
// another: between two of them, CR LF aside, there is always a cluster boundary.
constexpr char32_t kAlwaysAlone = 0x0300;

std::int64_t clusters(std::string_view bytes, std::int64_t points)
{
    icu::BreakIterator* iterator = graphemeIterator();
    if (iterator == nullptr) {
        return points;
    }
    // Decoded point by point, so a malformed byte is one U+FFFD as everywhere else.
    icu::UnicodeString units;
    // A malformed byte decodes as U+FFFD with length 1, so the byte after it is read on its own.
    for (std::size_t at = 0, length = 1; at < bytes.size(); at += length) {
        units.append(static_cast<UChar32>(decodeAt(bytes, at, length)));
    }
    iterator->setText(units);
    std::int64_t found = 0;
    iterator->first();
    // Each next() passes one boundary after the start, so the count equals the number of clusters;
    // an empty stretch gives 0.
    while (iterator->next() != icu::BreakIterator::DONE) {
        ++found;
    }
    return found;
}

} // namespace

char32_t decodeAt(std::string_view bytes, std::size_t at, std::size_t& length)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    length = 1;
    if (lead < 0x80) {
        return lead;
    }
    std::size_t need = 0;
    char32_t point = 0;
    char32_t least = 0;
    // C0, C1, F5 to FF and bare continuation bytes start no sequence.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        point = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        point = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        point = lead & 0x07;
        least = 0x10000;
    } else {
        return 0xFFFD;
    }
    if (at + need >= bytes.size()) {
        return 0xFFFD;
    }
    for (std::size_t i = 1; i <= need; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        point = (point << 6) | (next & 0x3F);
    }
    // Overlong forms, values past U+10FFFF and surrogates are refused. For example, C3 A9 gives (3
    // << 6) | 0x29 = U+00E9, which is at least 0x80, so the length is 2.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return 0xFFFD;
    }
    length = need + 1;
    return point;
}

QuickEditTally tally(std::string_view bytes)
{
    QuickEditTally counts;
    const std::size_t size = bytes.size();
    std::size_t length = 1;
    for (std::size_t at = 0; at < size;) {
        const unsigned char lead = static_cast<unsigned char>(bytes[at]);
        // Plain ASCII followed by plain ASCII: one character, the common case.
        if (lead < 0x80 && (at + 1 == size || static_cast<unsigned char>(bytes[at + 1]) < 0x80)) {
            // CR LF is one character and one break: "a\r\nb" counts 3 characters and 1 break.
            if (lead == '\r' && at + 1 < size && bytes[at + 1] == '\n') {
                ++counts.breaks;
                ++counts.characters;
                at += 2;
                continue;
            }
            counts.breaks += isCountedBreak(lead) ? 1 : 0;
            ++counts.characters;
            ++at;
            continue;
        }
        const char32_t point = decodeAt(bytes, at, length);
        std::size_t nextLength = 1;
        // ICU is needed only where this character or the next one is at or past U+0300.
        const bool nextAlone = at + length == size || decodeAt(bytes, at + length, nextLength) < kAlwaysAlone;
        if (point < kAlwaysAlone && nextAlone) {
            counts.breaks += isCountedBreak(point) ? 1 : 0;
            ++counts.characters;
            at += length;
            continue;
        }
        // The stretch runs to the first sure boundary: two such characters that are not CR LF.
        std::size_t end = at;
        char32_t previous = 0;
        bool previousAlone = false;
        std::int64_t points = 0;
        while (end < size) {
            const char32_t current = decodeAt(bytes, end, nextLength);
            const bool currentAlone = current < kAlwaysAlone;
            // The stretch stops before two such characters in a row. A CR in a CR LF pair counts
            // no break, and its LF counts one.
            if (end > at && previousAlone && currentAlone && !(previous == '\r' && current == '\n')) {
                break;
            }
            if (isCountedBreak(current) && !(current == '\r' && end + 1 < size && bytes[end + 1] == '\n')) {
                ++counts.breaks;
            }
            previous = current;
            previousAlone = currentAlone;
            ++points;
            end += nextLength;
        }
        // points is the count that clusters gives back when there is no iterator.
        counts.characters += clusters(bytes.substr(at, end - at), points);
        at = end;
    }
    return counts;
}

} // namespace QuickEditTextTally
