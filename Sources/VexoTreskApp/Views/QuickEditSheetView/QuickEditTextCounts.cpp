/*
 * Counts lines and grapheme clusters for the quick editor's footer. countPiece scans a string,
 * taking plain ASCII one unit at a time and handing only the stretches round other characters to a
 * shared ICU character break iterator. The text overload adds one line to the breaks it finds. The
 * document overload sums per-block counts cached as QTextBlockUserData and adds each block
 * separator itself. forget drops the cached counts of changed blocks, so the next document count
 * recounts only those.
 */
#include "VexoTreskApp/Views/QuickEditSheetView/QuickEditTextCounts.h"

#include <QTextBlock>
#include <QTextDocument>

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include "VexoTreskApp/Views/QuickEditSheetView/QuickEditLineEndings.h"

namespace QuickEditTextCounts {

namespace {

struct PieceCounts {
    qint64 breaks = 0;
    qint64 characters = 0;
};

bool isLineBreak(char16_t unit)
{
    // LF, VT, FF and CR are 0x0A to 0x0D; NEL, LS and PS are the other three. CR LF pairs are
    // merged by the callers, not here.
    return (unit >= 0x0A && unit <= 0x0D) || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
}

icu::BreakIterator* characterIterator()
{
    // Made once and reused by every call; if ICU fails to create it, the pointer stays null for
    // good.
    static const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

qint64 clusters(const char16_t* units, qsizetype length)
{
    icu::BreakIterator* iterator = characterIterator();
    if (iterator == nullptr) {
        // Without an iterator each UTF-16 unit counts as one character, so a surrogate pair counts
        // as two.
        return length;
    }
    const icu::UnicodeString alias(false, units, static_cast<int32_t>(length));
    iterator->setText(alias);
    qint64 found = 0;
    iterator->first();
    // next() returns each boundary after the start, so the number of boundaries is the number of
    // clusters; an empty stretch gives 0.
    while (iterator->next() != icu::BreakIterator::DONE) {
        ++found;
    }
    return found;
}

// Between two ASCII characters other than CR LF there is always a cluster boundary: runs of ASCII are
// counted unit by unit, and only the stretches round other characters go through the break iterator.
PieceCounts countPiece(QStringView text)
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
        if (unit < 0x80 && (i + 1 == size || units[i + 1] < 0x80)) {
            counts.breaks += isLineBreak(unit) ? 1 : 0;
            ++counts.characters;
            ++i;
            continue;
        }
        // The stretch runs to the first sure boundary: two ASCII characters that are not CR LF.
        qsizetype end = i + 1;
        while (end < size
               && !(units[end - 1] < 0x80 && units[end] < 0x80 && !(units[end - 1] == u'\r' && units[end] == u'\n'))) {
            ++end;
        }
        for (qsizetype k = i; k < end; ++k) {
            // A CR directly followed by LF inside the stretch is skipped, so the LF alone counts
            // the pair once.
            if (isLineBreak(units[k]) && !(units[k] == u'\r' && k + 1 < end && units[k + 1] == u'\n')) {
                ++counts.breaks;
            }
        }
        counts.characters += clusters(units + i, end - i);
        i = end;
    }
    return counts;
}

class BlockCounts : public QTextBlockUserData {
public:
    explicit BlockCounts(PieceCounts counts) : counts(counts) {}
    PieceCounts counts;
};

} // namespace

QuickEditCounts count(QStringView text)
{
    const PieceCounts counts = countPiece(text);
    // Lines are breaks plus one, so empty text gives 1 line and 0 characters.
    return {counts.breaks + 1, counts.characters};
}

QuickEditCounts count(QTextDocument& document)
{
    QuickEditCounts total{0, 0};
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        auto* kept = static_cast<BlockCounts*>(block.userData());
        if (kept == nullptr) {
            // A null user data means the block is new or its counts were forgotten; the block
            // takes ownership of the fresh counts.
            kept = new BlockCounts(countPiece(block.text()));
            block.setUserData(kept);
        }
        // Breaks inside a block, such as VT, FF, NEL, LS or PS, add lines of their own.
        total.lines += kept->counts.breaks;
        total.characters += kept->counts.characters;
        if (block.next().isValid()) {
            // The break that ends the block is a character of its own, and mostly a line break.
            ++total.characters;
            const auto ending = QuickEditLineEndings::endingOf(block.userState(), QuickEditLineEndings::lf);
            // The separator's kind is read from the block's user state, with lf given to endingOf
            // as the second argument. Blocks "ab" and "c" joined by an LF give 4 characters and 2
            // lines.
            total.lines += QuickEditLineEndings::breaksLine(ending) ? 1 : 0;
        }
    }
    total.lines += 1;
    return total;
}

void forget(QTextDocument& document, int from, int to)
{
    QTextBlock block = document.findBlock(from);
    const QTextBlock last = document.findBlock(to);
    while (block.isValid()) {
        // Setting null deletes the kept counts, so the next count recomputes this block.
        block.setUserData(nullptr);
        // If `to` lies past the last block, `last` is invalid and the loop clears every block to
        // the end.
        if (block == last) {
            break;
        }
        block = block.next();
    }
}

} // namespace QuickEditTextCounts
