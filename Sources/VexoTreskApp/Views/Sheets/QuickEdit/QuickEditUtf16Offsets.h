// Where the store's byte offsets stand in the whole text counted in UTF-16 units, as assistive tools count
// characters. A mark every few KiB keeps each answer to a short walk; the marks are made again, in one pass,
// only when asked after the text changed.
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <vector>

class QuickEditTextStore;

class QuickEditUtf16Offsets {
public:
    explicit QuickEditUtf16Offsets(const QuickEditTextStore& store) : store_(store) {}

    // The UTF-16 units before the byte offset `position` (clamped to the text).
    qsizetype unitsBefore(std::size_t position) const;
    // The byte offset at which `units` UTF-16 units end, never inside a character.
    std::size_t positionOf(qsizetype units) const;
    qsizetype totalUnits() const;

private:
    struct Mark {
        std::size_t position = 0;
        qsizetype units = 0;
    };
    void refresh() const;

    const QuickEditTextStore& store_;
    // Marks at character starts, the first at 0 and the last at the end.
    mutable std::vector<Mark> marks_;
    mutable std::uint64_t marksRevision_ = 0;
    mutable bool marked_ = false;
};
