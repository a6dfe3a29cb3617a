// The file browser's name order: the user's locale with digits compared by numeric value ("Folder 9"
// before "Folder 10"), through ICU collation sort keys so a sort computes each key once.
#pragma once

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

} // namespace StandardCollation
