#include "VexoTreskCore/Engine/StandardCollation.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

namespace StandardCollation {

namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

// A collator is not shared between threads; each thread keeps its own for the locale last asked for.
UCollator* threadCollator(const std::string& current)
{
    thread_local std::unique_ptr<UCollator, CollatorCloser> collator;
    thread_local std::string locale;
    if (!collator || locale != current) {
        UErrorCode status = U_ZERO_ERROR;
        // ICU reads the C locale as en_US_POSIX, whose order is the ASCII table (every capital before every
        // small letter); a file list in that locale reads in the root order instead.
        const bool posix = current.starts_with("en_US_POSIX");
        collator.reset(ucol_open(posix ? "" : current.c_str(), &status));
        if (U_FAILURE(status) || !collator) {
            status = U_ZERO_ERROR;
            collator.reset(ucol_open("", &status));
        }
        UErrorCode ignored = U_ZERO_ERROR;
        ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &ignored);
        ignored = U_ZERO_ERROR;
        ucol_setAttribute(collator.get(), UCOL_STRENGTH, UCOL_TERTIARY, &ignored);
        locale = current;
    }
    return collator.get();
}

// UTF-16 of a name; invalid bytes become U+FFFD, so every byte string has a key.
void toUtf16(std::string_view utf8, std::vector<UChar>& out)
{
    out.resize(utf8.size() + 1);
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) {
        length = 0;
    }
    out.resize(static_cast<std::size_t>(length));
}

} // namespace

std::string defaultLocale() { return uloc_getDefault(); }

std::size_t appendSortKey(std::string_view utf8, std::string& arena)
{
    return appendSortKey(utf8, arena, defaultLocale());
}

std::size_t appendSortKey(std::string_view utf8, std::string& arena, const std::string& locale)
{
    thread_local std::vector<UChar> utf16;
    toUtf16(utf8, utf16);
    UCollator* collator = threadCollator(locale);
    const std::size_t start = arena.size();
    std::size_t room = utf16.size() * 4 + 16;
    for (;;) {
        arena.resize(start + room);
        const int32_t needed = ucol_getSortKey(collator, utf16.data(), static_cast<int32_t>(utf16.size()),
                                               reinterpret_cast<uint8_t*>(arena.data() + start),
                                               static_cast<int32_t>(room));
        if (needed <= 0) {
            arena.resize(start);
            return 0;
        }
        if (static_cast<std::size_t>(needed) <= room) {
            // The key ends with a NUL byte that adds nothing to the order.
            arena.resize(start + static_cast<std::size_t>(needed) - 1);
            return static_cast<std::size_t>(needed) - 1;
        }
        room = static_cast<std::size_t>(needed);
    }
}

std::string sortKey(std::string_view utf8)
{
    std::string key;
    appendSortKey(utf8, key);
    return key;
}

int compare(std::string_view a, std::string_view b)
{
    const std::string keyA = sortKey(a);
    const std::string keyB = sortKey(b);
    const int order = keyA.compare(keyB);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

namespace {

// A single character's key, cut at its level separators: primary, secondary and tertiary bytes.
struct CharacterKey {
    std::string primary;
    std::string secondary;
    std::string tertiary;
};

std::optional<CharacterKey> characterKey(UCollator* collator, char character)
{
    const UChar text[1] = {static_cast<UChar>(character)};
    std::uint8_t bytes[64];
    const int32_t length = ucol_getSortKey(collator, text, 1, bytes, sizeof bytes);
    if (length <= 0 || length > static_cast<int32_t>(sizeof bytes)) {
        return std::nullopt;
    }
    const std::string key(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length) - 1);
    const std::size_t first = key.find('\x01');
    const std::size_t second = first == std::string::npos ? first : key.find('\x01', first + 1);
    if (second == std::string::npos || key.find('\x01', second + 1) != std::string::npos) {
        return std::nullopt;
    }
    return CharacterKey{key.substr(0, first), key.substr(first + 1, second - first - 1), key.substr(second + 1)};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Ranks start here: 0 marks a character without a key here, 1 ends the primary part.
constexpr char kLowestRank = 2;

// ICU reads at most 254 digits as one number; longer runs are keyed by the collator.
constexpr std::size_t kLongestNumber = 200;

} // namespace

std::optional<AsciiKeys> AsciiKeys::forLocale(const std::string& locale)
{
    UCollator* collator = threadCollator(locale);
    // A tailoring may join letters (contractions) or weigh them apart from the root order, and the
    // attributes below change how weights combine: then the characters' own keys do not tell a name's.
    int32_t rulesLength = 0;
    ucol_getRules(collator, &rulesLength);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t reorderCodes = ucol_getReorderCodes(collator, nullptr, 0, &status);
    const auto attribute = [&](UColAttribute which) {
        UErrorCode ignored = U_ZERO_ERROR;
        return ucol_getAttribute(collator, which, &ignored);
    };
    if (rulesLength != 0 || reorderCodes != 0 || attribute(UCOL_ALTERNATE_HANDLING) != UCOL_NON_IGNORABLE
        || attribute(UCOL_CASE_FIRST) != UCOL_OFF || attribute(UCOL_CASE_LEVEL) != UCOL_OFF
        || attribute(UCOL_NUMERIC_COLLATION) != UCOL_ON || attribute(UCOL_STRENGTH) != UCOL_TERTIARY) {
        return std::nullopt;
    }
    std::array<CharacterKey, 128> keys;
    for (char c = ' '; c <= '~'; ++c) {
        auto key = characterKey(collator, c);
        if (!key || key->primary.empty() || key->tertiary.size() != 1) {
            return std::nullopt;
        }
        keys[static_cast<unsigned char>(c)] = std::move(*key);
    }
    // Every character is one weight with the common secondary; every number's primary starts with the
    // digits' lead byte, which no other character's does; no primary begins another. Then a name's weights
    // are its characters' (and numbers') in turn, and ranks of them compare as the weights do.
    const std::string common = keys['a'].secondary;
    const char numberLead = keys['0'].primary.front();
    std::vector<std::string> primaries{std::string(1, numberLead)};
    std::vector<std::string> tertiaries;
    for (char c = ' '; c <= '~'; ++c) {
        const CharacterKey& key = keys[static_cast<unsigned char>(c)];
        if (key.secondary != common) {
            return std::nullopt;
        }
        if (isDigit(c) != (key.primary.front() == numberLead)) {
            return std::nullopt;
        }
        if (!isDigit(c)) {
            primaries.push_back(key.primary);
        }
        tertiaries.push_back(key.tertiary);
    }
    const auto rank = [](std::vector<std::string>& values) {
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
    };
    rank(primaries);
    rank(tertiaries);
    for (std::size_t i = 0; i + 1 < primaries.size(); ++i) {
        if (primaries[i + 1].starts_with(primaries[i])) {
            return std::nullopt;
        }
    }
    const auto rankOf = [](const std::vector<std::string>& values, const std::string& value) {
        const auto at = std::lower_bound(values.begin(), values.end(), value) - values.begin();
        return static_cast<std::uint8_t>(kLowestRank + at);
    };
    AsciiKeys made;
    for (char c = ' '; c <= '~'; ++c) {
        const CharacterKey& key = keys[static_cast<unsigned char>(c)];
        made.tertiary_[static_cast<unsigned char>(c)] = rankOf(tertiaries, key.tertiary);
        if (!isDigit(c)) {
            made.primary_[static_cast<unsigned char>(c)] = rankOf(primaries, key.primary);
        }
    }
    made.number_ = rankOf(primaries, std::string(1, numberLead));
    made.numberTertiary_ = made.tertiary_['0'];
    return made;
}

// The key: each character's primary rank in turn, a number as its rank, its count of digits without
// leading zeros and those digits; a 1; then each character's (and number's) tertiary rank. Names of equal
// primaries have as many tertiary ranks, so trailing lowest ranks are left out (and the 1 with them when
// none is left) without changing an order: most names' keys end with their primaries.
bool AsciiKeys::append(std::string_view name, std::string& arena) const
{
    const std::size_t start = arena.size();
    const std::size_t size = name.size();
    for (std::size_t i = 0; i < size;) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (isDigit(static_cast<char>(c))) {
            std::size_t end = i;
            while (end < size && isDigit(name[end])) {
                ++end;
            }
            if (end - i > kLongestNumber) {
                arena.resize(start);
                return false;
            }
            std::size_t significant = i;
            while (significant < end && name[significant] == '0') {
                ++significant;
            }
            arena += static_cast<char>(number_);
            arena += static_cast<char>(2 + (end - significant));
            arena.append(name.substr(significant, end - significant));
            i = end;
            continue;
        }
        if (c >= primary_.size() || primary_[c] == 0) {
            arena.resize(start);
            return false;
        }
        arena += static_cast<char>(primary_[c]);
        ++i;
    }
    arena += '\x01';
    for (std::size_t i = 0; i < size;) {
        if (isDigit(name[i])) {
            while (i < size && isDigit(name[i])) {
                ++i;
            }
            arena += static_cast<char>(numberTertiary_);
            continue;
        }
        arena += static_cast<char>(tertiary_[static_cast<unsigned char>(name[i])]);
        ++i;
    }
    std::size_t kept = arena.size();
    while (arena[kept - 1] == kLowestRank) {
        --kept;
    }
    arena.resize(arena[kept - 1] == '\x01' ? kept - 1 : kept);
    return true;
}

} // namespace StandardCollation
