/*
 * Runs the find bar's searches. The store's bytes are decoded to a QString, and Qt's indexOf or
 * lastIndexOf matches in UTF-16 with the given case rule. A ForwardMap then turns each hit's
 * UTF-16 indexes back into byte offsets. replacingAll only builds a Batch for replaceMany and does
 * not change the store.
 */
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditTextSearch.h"

#include <string>
#include <string_view>

#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditUtf16.h"

namespace QuickEditTextSearch {

std::optional<Match> find(const QuickEditTextStore& store, const QString& needle, std::size_t from, bool backward,
                          Qt::CaseSensitivity sensitivity)
{
    if (needle.isEmpty()) {
        return std::nullopt;
    }
    const std::string bytes = store.text();
    const QString text = QuickEditUtf16::decode(bytes);
    const qsizetype start = QuickEditUtf16::unitsBefore(bytes, from);
    qsizetype found = -1;
    if (!backward) {
        found = text.indexOf(needle, start, sensitivity);
    } else if (start > 0) {
        // Searching from start - 1 keeps backward matches before `from`. Start 0 is left out
        // because Qt counts a negative index from the end.
        found = text.lastIndexOf(needle, start - 1, sensitivity);
    }
    if (found < 0) {
        return std::nullopt;
    }
    QuickEditUtf16::ForwardMap map(bytes);
    const std::size_t begin = map.byteOffset(found);
    return Match{begin, map.byteOffset(found + needle.size())};
}

QuickEditTextStore::Batch replacingAll(const QuickEditTextStore& store, const QString& needle,
                                       const QString& replacement, Qt::CaseSensitivity sensitivity)
{
    QuickEditTextStore::Batch batch;
    if (needle.isEmpty()) {
        return batch;
    }
    const std::string bytes = store.text();
    const QString text = QuickEditUtf16::decode(bytes);
    const std::string spelt = replacement.toStdString();
    QuickEditUtf16::ForwardMap map(bytes);
    // Each search resumes after the whole match, so hits never overlap: "aa" in "aaaa" gives 0 and
    // 2.
    for (qsizetype found = text.indexOf(needle, 0, sensitivity); found >= 0;
         found = text.indexOf(needle, found + needle.size(), sensitivity)) {
        const std::size_t begin = map.byteOffset(found);
        const std::size_t end = map.byteOffset(found + needle.size());
        // When case is ignored, a hit may already read exactly as the replacement, and it gets no
        // span.
        if (std::string_view(bytes).substr(begin, end - begin) == spelt) {
            continue; // replaced by itself: no change
        }
        batch.spans.push_back(
            {begin, static_cast<std::uint32_t>(end - begin), static_cast<std::uint32_t>(spelt.size())});
        batch.inserted += spelt;
    }
    return batch;
}

} // namespace QuickEditTextSearch
