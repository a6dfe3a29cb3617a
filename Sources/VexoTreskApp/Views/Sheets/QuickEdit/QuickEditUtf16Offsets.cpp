/*
 * Maps byte offsets in the store to UTF-16 unit counts over the whole text, and maps counts back.
 * refresh keeps a sorted list of marks. Each mark pairs a character-start byte offset with the
 * units before it, and the marks lie no more than kMarkSpacing bytes apart. The three queries call
 * refresh first, pick the nearest mark by binary search, then walk only that mark's chunk with the
 * QuickEditUtf16 helpers.
 */
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditUtf16Offsets.h"

#include <algorithm>

#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditTextStore.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditUtf16.h"

namespace {

constexpr std::size_t kMarkSpacing = 4096;

} // namespace

void QuickEditUtf16Offsets::refresh() const
{
    // A mark list built for the store's current revision is reused as it is. Any edit changes the
    // revision and forces one full rebuild on the next query.
    if (marked_ && marksRevision_ == store_.revision()) {
        return;
    }
    marks_.clear();
    // The first mark is always {0, 0}. An empty store keeps only this mark, and totalUnits then
    // gives 0.
    marks_.push_back(Mark{});
    const std::size_t size = store_.size();
    while (marks_.back().position < size) {
        const Mark& last = marks_.back();
        std::size_t next = std::min(size, last.position + kMarkSpacing);
        if (next < size) {
            // A character is at most four bytes: moving back to its start still leaves the mark ahead.
            next = store_.characterStart(next);
        }
        // The units of each chunk are added to the previous mark's count, so every mark holds a
        // running total from the start of the text.
        const std::string chunk = store_.text(last.position, next);
        marks_.push_back(Mark{next, last.units + QuickEditUtf16::unitsBefore(chunk, chunk.size())});
    }
    marksRevision_ = store_.revision();
    marked_ = true;
}

qsizetype QuickEditUtf16Offsets::unitsBefore(std::size_t position) const
{
    refresh();
    position = std::min(position, store_.size());
    // Finds the first mark past `position`. The mark before it is the last one at or before
    // `position`. It always exists because marks_[0] is at 0.
    const auto after = std::upper_bound(marks_.begin(), marks_.end(), position,
                                        [](std::size_t at, const Mark& mark) { return at < mark.position; });
    const Mark& mark = *std::prev(after);
    const std::string chunk = store_.text(mark.position, position);
    return mark.units + QuickEditUtf16::unitsBefore(chunk, chunk.size());
}

std::size_t QuickEditUtf16Offsets::positionOf(qsizetype units) const
{
    refresh();
    // Zero or negative units map to the start of the text.
    if (units <= 0) {
        return 0;
    }
    const auto after = std::upper_bound(marks_.begin(), marks_.end(), units,
                                        [](qsizetype wanted, const Mark& mark) { return wanted < mark.units; });
    // No mark holds more units than the request only when the request is at least totalUnits. The
    // answer is then the end of the text.
    if (after == marks_.end()) {
        return store_.size();
    }
    const Mark& mark = *std::prev(after);
    const std::string chunk = store_.text(mark.position, after->position);
    // The walk is bounded by the next mark's chunk, and the units are counted from the mark. With
    // marks {0,0} and {4096,4000}, units 10 walk bytes 0..4096 for 10 units.
    return mark.position + QuickEditUtf16::bytesBefore(chunk, units - mark.units);
}

qsizetype QuickEditUtf16Offsets::totalUnits() const
{
    refresh();
    return marks_.back().units;
}
