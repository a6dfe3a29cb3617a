// The file browser's name order: the user's locale with digits compared by numeric value ("Folder 9"
// before "Folder 10"), through ICU collation sort keys so a sort computes each key once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace StandardCollation {

// Bytes whose plain byte-wise comparison gives the order of compare(). Built with the collator of the
// current default locale; keys from different locales must not be mixed.
std::string sortKey(std::string_view utf8);
// Appends the key of `utf8` to `arena` and returns its length (for many keys in one allocation).
std::size_t appendSortKey(std::string_view utf8, std::string& arena);
// The same for a locale read once with defaultLocale(): asking ICU for its default takes a global lock,
// and every key of one sort must come from one locale.
std::size_t appendSortKey(std::string_view utf8, std::string& arena, const std::string& locale);
// The locale the keys above are built for now.
std::string defaultLocale();

// Negative, zero or positive as `a` goes before, together with or after `b`.
int compare(std::string_view a, std::string_view b);

// Keys in the order of sortKey() for names of printable ASCII alone (a space to a tilde), made by table
// lookups instead of the collator: most folders hold only such names, and their keys are most of a large
// sort's time. These keys compare only with each other, never with sortKey()'s: a set of names is keyed
// wholly one way or wholly the other.
class AsciiKeys {
public:
    // The tables for `locale`, read from its collator; nothing where that locale tailors the order, so
    // that only sortKey() knows it.
    static std::optional<AsciiKeys> forLocale(const std::string& locale);

    // Appends the key of `name` to `arena` and returns true; false, with nothing appended, when the name
    // holds anything but printable ASCII or a run of digits too long for one number.
    bool append(std::string_view name, std::string& arena) const;

private:
    AsciiKeys() = default;
    // Per character, the rank of its primary and tertiary weights among those of printable ASCII
    // (digits take their numbers' place); 0 where the character has no key here.
    std::array<std::uint8_t, 128> primary_{};
    std::array<std::uint8_t, 128> tertiary_{};
    std::uint8_t number_ = 0;
    std::uint8_t numberTertiary_ = 0;
};

} // namespace StandardCollation
