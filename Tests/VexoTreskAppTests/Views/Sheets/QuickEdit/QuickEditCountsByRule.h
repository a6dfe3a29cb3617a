// The quick editor's footer counts worked out from a whole UTF-16 text by the sheet's rule, apart from the
// editor's own counting over UTF-8 and kept up to date per edit: the tests hold one against the other.
#pragma once

#include <QStringView>

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditTextCounts.h"

namespace QuickEditTextCounts {

namespace byRule {

struct PieceCounts {
    qint64 breaks = 0;
    qint64 characters = 0;
};

inline bool isLineBreak(char16_t unit)
{
    return (unit >= 0x0A && unit <= 0x0D) || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
}

inline icu::BreakIterator* characterIterator()
{
    static const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

inline qint64 clusters(const char16_t* units, qsizetype length)
{
    icu::BreakIterator* iterator = characterIterator();
    if (iterator == nullptr) {
        return length;
    }
    const icu::UnicodeString alias(false, units, static_cast<int32_t>(length));
    iterator->setText(alias);
    qint64 found = 0;
    iterator->first();
    while (iterator->next() != icu::BreakIterator::DONE) {
        ++found;
    }
    return found;
}

// Below U+0300 every character (Latin, Greek-free Latin extensions, controls) forms a cluster of its own
// unless the next one extends it, and none of them extends another: between two of them, CR LF aside,
// there is always a boundary. Runs of them are counted unit by unit, and only the stretches round other
// characters go through the break iterator.
constexpr char16_t kAlwaysAlone = 0x0300;

inline PieceCounts countPiece(QStringView text)
{
    PieceCounts counts;
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const char16_t unit = units[i];
        if (unit == u'\r' && i + 1 < size && units[i + 1] == u'\n') {
            ++counts.breaks;
            ++counts.characters;
            i += 2;
            continue;
        }
        if (unit < kAlwaysAlone && (i + 1 == size || units[i + 1] < kAlwaysAlone)) {
            counts.breaks += isLineBreak(unit) ? 1 : 0;
            ++counts.characters;
            ++i;
            continue;
        }
        // The stretch runs to the first sure boundary: two such characters that are not CR LF.
        qsizetype end = i + 1;
        while (end < size
               && !(units[end - 1] < kAlwaysAlone && units[end] < kAlwaysAlone
                    && !(units[end - 1] == u'\r' && units[end] == u'\n'))) {
            ++end;
        }
        for (qsizetype k = i; k < end; ++k) {
            if (isLineBreak(units[k]) && !(units[k] == u'\r' && k + 1 < end && units[k + 1] == u'\n')) {
                ++counts.breaks;
            }
        }
        counts.characters += clusters(units + i, end - i);
        i = end;
    }
    return counts;
}

} // namespace byRule

inline QuickEditCounts count(QStringView text)
{
    const byRule::PieceCounts counts = byRule::countPiece(text);
    return {counts.breaks + 1, counts.characters};
}

} // namespace QuickEditTextCounts
