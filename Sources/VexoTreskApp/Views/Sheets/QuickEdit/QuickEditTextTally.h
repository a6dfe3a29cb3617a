// The footer's counts over UTF-8 bytes: line breaks at LF, VT, FF, CR, NEL, LS and PS (CR LF one break) and
// characters as extended grapheme clusters. A byte that is no part of a valid UTF-8 sequence is one
// character, as the replacement character it shows as.
#pragma once

#include <cstdint>
#include <string_view>

struct QuickEditTally {
    std::int64_t breaks = 0;
    std::int64_t characters = 0;
    friend bool operator==(const QuickEditTally&, const QuickEditTally&) = default;
};

namespace QuickEditTextTally {

// The code point that starts at `at` and its length in bytes; U+FFFD and 1 for a malformed sequence.
char32_t decodeAt(std::string_view bytes, std::size_t at, std::size_t& length);

// The counts of a piece that starts after a line break (or at the text's start) and ends after one (or at
// the text's end): a cluster never spans such a boundary, so pieces add up.
QuickEditTally tally(std::string_view bytes);

} // namespace QuickEditTextTally
