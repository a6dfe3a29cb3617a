/*
 * Checks StandardCollation::AsciiKeys, a table-based builder of sort keys for printable-ASCII
 * names, against the collator's own appendSortKey. The names come from a hand-picked list of cases
 * that are easy to order wrongly, plus a seeded pseudo-random list. For each locale that yields
 * tables, every pair of names must compare the same way under both kinds of key. Further cases fix
 * which locales must have tables and which names append refuses without touching the arena. They
 * also check that FastDirectoryEngine::sortedOrder agrees with a stable sort on collator keys,
 * with or without a non-ASCII name present.
 */
#include "VexoTreskCore/Engine/StandardCollation.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

namespace {

// Reduces a compare() result to -1, 0 or 1, so two comparisons can be checked for the same order
// whatever their magnitude.
int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

std::string collatorKey(const std::string& name, const std::string& locale)
{
    std::string key;
    StandardCollation::appendSortKey(name, key, locale);
    return key;
}

// A refusal is reported as a failure naming the name, and the key is then left empty.
std::string tableKey(const StandardCollation::AsciiKeys& keys, const std::string& name)
{
    std::string key;
    EXPECT_TRUE(keys.append(name, key)) << name;
    return key;
}

// Names that differ where the order is easy to get wrong: case at the first and at a later letter, numbers
// with leading zeros, of many digits and next to letters, punctuation, spaces, and every printable character.
std::vector<std::string> trickyNames()
{
    std::vector<std::string> names = {
        "a", "A", "b", "B", "ab", "aB", "Ab", "AB", "abc", "abC", "aBc", "ABC", "w", "W", "Wa", "wA", "va", "Va",
        "file", "File", "FILE", "file1", "file01", "file001", "file10", "file9", "file 9", "file-9", "file_9",
        "file.9", "file9a", "file9A", "file09b", "file", "file0", "file00", "0", "00", "000", "1", "01", "9",
        "10", "99", "100", "007", "123456789012345678901234567890", "123456789012345678901234567891",
        "99999999999999999999", "100000000000000000000", "a1b2c3", "a1b2c4", "a1b10", "a01b2", "a1b02",
        "photo-0000000.jpg", "photo-0000001.jpg", "photo-0000010.jpg", "Photo-0000002.jpg", "photo-1.jpg",
        "photo.jpg", "photo_.jpg", "photo .jpg", "photo-.jpg", "photo", "photos", "Photos", "photo~", "photo!",
        "a b", "a  b", "a-b", "a_b", "a.b", "a,b", "a;b", "a:b", "a!b", "a?b", "a'b", "a\"b", "a(b", "a)b",
        "a[b", "a]b", "a{b", "a}b", "a@b", "a*b", "a/b", "a\\b", "a&b", "a#b", "a%b", "a`b", "a^b", "a+b",
        "a<b", "a=b", "a>b", "a|b", "a~b", "a$b", " a", "  ", " ", "-", "--", ".", "..", ".hidden", ".Hidden",
        "_a", "~a", "README", "readme", "ReadMe", "Makefile", "makefile", "x86_64", "x86-64", "X86_64",
        "v1.2.10", "v1.2.9", "v1.10.0", "V1.2.9", "2024-01-05", "2024-1-5", "2024-01-05 report",
    };
    // For each character from space to tilde, adds the character alone, between x and y, and
    // before a digit.
    for (char c = ' '; c <= '~'; ++c) {
        names.emplace_back(1, c);
        names.push_back(std::string("x") + c + "y");
        names.push_back(std::string(1, c) + "7");
    }
    return names;
}

// Printable ASCII names drawn at random, most of letters and digits, so ties on the primary part and
// numbers of every length come up often.
std::vector<std::string> randomNames(std::size_t count)
{
    // The fixed seed gives the same drawn names on every run.
    std::uint32_t seed = 20261216;
    // A linear congruential step. The low 8 bits are dropped before the remainder because the
    // lowest bits of such a generator cycle quickly.
    auto next = [&](std::uint32_t below) { return seed = seed * 1103515245u + 12345u, (seed >> 8) % below; };
    static constexpr std::string_view kCommon = "aAbBzZ019 -._";
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name;
        // Lengths run from 1 to 12.
        const std::uint32_t length = 1 + next(12);
        for (std::uint32_t j = 0; j < length; ++j) {
            // About one character in three is any printable character (space plus 0 to 94). The
            // rest come from kCommon.
            name += next(3) == 0 ? static_cast<char>(' ' + next(95)) : kCommon[next(kCommon.size())];
        }
        names.push_back(std::move(name));
    }
    return names;
}

// Whatever locale the tables are made for, they order every pair as the collator's keys do. Tailored
// locales (contractions, other orders of letters) may refuse tables, but must not give wrong ones.
TEST(StandardCollationAsciiKeys, OrderPairsAsTheCollatorDoes)
{
    std::vector<std::string> names = trickyNames();
    const std::vector<std::string> drawn = randomNames(400);
    names.insert(names.end(), drawn.begin(), drawn.end());
    // Locales for which forLocale gives no tables are skipped, so only tables that exist are
    // checked.
    for (const std::string locale : {"", "en_US", "en_US_POSIX", "de_DE", "fr_FR", "ja_JP", "cs_CZ", "da_DK",
                                     "tr_TR", "lt_LT", "sv_SE", "es_ES@collation=traditional", "en@colCaseFirst=upper"}) {
        SCOPED_TRACE("locale '" + locale + "'");
        const auto keys = StandardCollation::AsciiKeys::forLocale(locale);
        if (!keys) {
            continue;
        }
        std::vector<std::string> expected;
        std::vector<std::string> made;
        for (const std::string& name : names) {
            expected.push_back(collatorKey(name, locale));
            made.push_back(tableKey(*keys, name));
        }
        std::size_t mismatches = 0;
        // Every ordered pair is checked, including each name against itself and the duplicated
        // "file", so ties must agree too.
        for (std::size_t a = 0; a < names.size(); ++a) {
            for (std::size_t b = 0; b < names.size(); ++b) {
                if (sign(made[a].compare(made[b])) != sign(expected[a].compare(expected[b]))) {
                    // Only the first five mismatches are printed, to keep a failing run readable.
                    if (++mismatches <= 5) {
                        ADD_FAILURE() << "'" << names[a] << "' against '" << names[b] << "'";
                    }
                }
            }
        }
        EXPECT_EQ(mismatches, 0u);
    }
}

// The root order, the plain languages' and the C locale's come from the tables: that is where they pay.
TEST(StandardCollationAsciiKeys, UntailoredLocalesHaveTables)
{
    for (const std::string locale : {"", "en_US", "en_US_POSIX", "de_DE"}) {
        EXPECT_TRUE(StandardCollation::AsciiKeys::forLocale(locale).has_value()) << "locale '" << locale << "'";
    }
}

TEST(StandardCollationAsciiKeys, RefuseNamesBeyondPrintableAsciiAndLeaveTheArenaAsItWas)
{
    const auto keys = StandardCollation::AsciiKeys::forLocale("");
    ASSERT_TRUE(keys.has_value());
    // Refused: non-ASCII bytes, tab, newline, DEL, a 0xff byte, NUL, and the two long digit names
    // of 301 and 201 characters. 200 ones are still accepted.
    for (const std::string& name : {std::string("caf\xc3\xa9"), std::string("\xc3\x85ngstr\xc3\xb6m"),
                                   std::string("tab\there"), std::string("line\nbreak"), std::string("del\x7f"),
                                   std::string("bad\xff"), std::string(1, '\0') + "nul",
                                   "n" + std::string(300, '7'), std::string(201, '1')}) {
        // The arena starts non-empty, so a partial write before refusing would show.
        std::string arena = "kept";
        EXPECT_FALSE(keys->append(name, arena)) << name;
        EXPECT_EQ(arena, "kept");
    }
    std::string arena;
    EXPECT_TRUE(keys->append(std::string(200, '1'), arena));
}

// A listing keyed on several threads: all of plain ASCII, it is keyed from the tables; with one other name
// anywhere, from the collator throughout. Either way the order is the collator's.
TEST(StandardCollationAsciiKeys, ListingsSortAsTheCollatorOrdersThem)
{
    const std::string locale = StandardCollation::defaultLocale();
    std::vector<std::string> plain = randomNames(30'000);
    const std::vector<std::string> tricky = trickyNames();
    plain.insert(plain.end(), tricky.begin(), tricky.end());
    // Two variants each add one non-ASCII name, at the end and at the start, so the switch to the
    // collator must hold wherever that name falls.
    std::vector<std::string> mixedAtEnd = plain;
    mixedAtEnd.push_back("z\xc3\xa9");
    std::vector<std::string> mixedAtStart = plain;
    mixedAtStart.insert(mixedAtStart.begin(), "\xc3\x89t\xc3\xa9");
    for (const auto* names : {&plain, &mixedAtEnd, &mixedAtStart}) {
        std::vector<FileEntry> rows;
        std::vector<std::string> expectedKeys;
        for (const std::string& name : *names) {
            // Only name matters to this sort. url takes the row index so that each row is
            // distinct.
            rows.push_back(FileEntry(FileEntry::Members{
                .id = std::nullopt,
                .url = "/data/" + std::to_string(rows.size()),
                .name = name,
                .fileExtension = {},
                .isDirectory = false,
                .isPackage = false,
                .isSymlink = false,
                .symlinkTarget = std::nullopt,
                .isHidden = false,
                .sizeBytes = 0,
                .calculatedFolderBytes = std::nullopt,
                .modifiedAt = std::nullopt,
                .createdAt = std::nullopt,
                .kindDescription = "Document",
                .posixPermissions = 0644,
                .finderTags = {},
                .hasQuarantine = false,
                .gitStatus = GitFileStatus::clean,
                .isVirtualArchiveEntry = false,
                .archiveURL = std::nullopt,
                .archiveInnerPath = std::nullopt,
                .contentMatchSnippet = std::nullopt,
            }));
            expectedKeys.push_back(collatorKey(name, locale));
        }
        // Indices are stable-sorted by collator key, so equal keys keep their input order.
        // sortedOrder must give exactly these indices, ties included.
        std::vector<std::uint32_t> expected(rows.size());
        std::iota(expected.begin(), expected.end(), 0u);
        std::stable_sort(expected.begin(), expected.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return expectedKeys[a] < expectedKeys[b]; });
        const auto order = FastDirectoryEngine::sortedOrder(rows, FastDirectoryEngine::prepareRows(rows),
                                                            SortSpec(SortField::name, true, false));
        EXPECT_EQ(order, expected) << names->size() << " names, the last '" << names->back() << "'";
    }
}

} // namespace
