#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditTextCounts.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditLineEndings.h"

namespace QuickEditTextCounts {

namespace {

struct PieceCounts {
    qint64 breaks = 0;
    qint64 characters = 0;
};

bool isLineBreak(char16_t unit)
{
    return (unit >= 0x0A && unit <= 0x0D) || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
}

icu::BreakIterator* characterIterator()
{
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

} // namespace

QuickEditCounts count(QStringView text)
{
    const PieceCounts counts = countPiece(text);
    return {counts.breaks + 1, counts.characters};
}

} // namespace QuickEditTextCounts

void QuickEditDocumentCounts::subtract(int first, int last)
{
    for (int n = std::max(first, 0); n <= last && n < static_cast<int>(shares_.size()); ++n) {
        Share& share = shares_[static_cast<std::size_t>(n)];
        breaks_ -= share.breaks;
        characters_ -= share.characters;
        share = Share{};
    }
}

void QuickEditDocumentCounts::widenDirty(int first, int last)
{
    if (dirtyFirst_ >= 0) {
        first = std::min(first, dirtyFirst_);
        last = std::max(last, dirtyLast_);
    }
    // Blocks still to count hold no share: those the wider range takes in leave the sums now.
    subtract(first, last);
    dirtyFirst_ = first;
    dirtyLast_ = last;
}

void QuickEditDocumentCounts::invalidate(int first, int last)
{
    if (!shares_.empty() && first <= last) {
        widenDirty(first, last);
    }
}

void QuickEditDocumentCounts::changed(const QTextDocument& document, int position, int /*removed*/, int added)
{
    if (shares_.empty()) {
        return; // everything is counted at the next look
    }
    const int blocks = document.blockCount();
    const QTextBlock firstBlock = document.findBlock(position);
    const QTextBlock lastBlock = document.findBlock(position + added);
    const int first = firstBlock.isValid() ? firstBlock.blockNumber() : blocks - 1;
    const int last = lastBlock.isValid() ? lastBlock.blockNumber() : blocks - 1;
    // The blocks first..oldLast before the change are first..last now.
    const int delta = blocks - static_cast<int>(shares_.size());
    const int oldLast = last - delta;
    if (first < 0 || last < first || oldLast < first || oldLast >= static_cast<int>(shares_.size())) {
        shares_.clear();
        breaks_ = 0;
        characters_ = 0;
        dirtyFirst_ = dirtyLast_ = -1;
        return;
    }
    subtract(first, oldLast);
    if (delta > 0) {
        shares_.insert(shares_.begin() + oldLast + 1, static_cast<std::size_t>(delta), Share{});
    } else if (delta < 0) {
        shares_.erase(shares_.begin() + last + 1, shares_.begin() + oldLast + 1);
    }
    if (dirtyFirst_ > oldLast) {
        dirtyFirst_ += delta;
        dirtyLast_ += delta;
    } else if (dirtyFirst_ >= 0 && dirtyLast_ >= first) {
        dirtyLast_ = dirtyLast_ > oldLast ? dirtyLast_ + delta : last;
    }
    widenDirty(first, last);
}

QuickEditCounts QuickEditDocumentCounts::counts(const QTextDocument& document)
{
    const int blocks = document.blockCount();
    if (static_cast<int>(shares_.size()) != blocks) {
        shares_.assign(static_cast<std::size_t>(blocks), Share{});
        breaks_ = 0;
        characters_ = 0;
        dirtyFirst_ = 0;
        dirtyLast_ = blocks - 1;
    }
    if (dirtyFirst_ >= 0) {
        const int last = std::min(dirtyLast_, blocks - 1);
        QTextBlock block = document.findBlockByNumber(dirtyFirst_);
        for (int n = dirtyFirst_; n <= last && block.isValid(); ++n) {
            const QuickEditTextCounts::PieceCounts piece = QuickEditTextCounts::countPiece(block.text());
            Share share{static_cast<qint32>(piece.breaks), static_cast<qint32>(piece.characters)};
            block = block.next();
            if (block.isValid()) {
                // The break that ends the block is a character of its own, and mostly a line break.
                ++share.characters;
                const auto ending = QuickEditLineEndings::endingOf(block.previous().userState(), QuickEditLineEndings::lf);
                share.breaks += QuickEditLineEndings::breaksLine(ending) ? 1 : 0;
            }
            shares_[static_cast<std::size_t>(n)] = share;
            breaks_ += share.breaks;
            characters_ += share.characters;
        }
        dirtyFirst_ = dirtyLast_ = -1;
    }
    return {breaks_ + 1, characters_};
}
