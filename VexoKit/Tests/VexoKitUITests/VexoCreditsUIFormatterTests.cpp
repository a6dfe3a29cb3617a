/*
 * Table-driven checks of the credits formatter's pure functions: credit amounts with English and
 * Turkish number marks, byte sizes in binary units, parsing of typed limit input, and prefill text
 * for cap fields. Each case pairs one input with the exact text or parse result expected. The
 * cases cover zero, negative, infinite, NaN and very large values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "VexoKitUI/UI/Internal/VexoCreditsUIFormatter.h"

namespace {

// Infinity and NaN are named once so the tables can list non-finite inputs next to ordinary ones.
constexpr double kFormatterInfinity = std::numeric_limits<double>::infinity();
constexpr double kFormatterNaN = std::numeric_limits<double>::quiet_NaN();

TEST(VexoCreditsUIFormatter, CreditsFollowTheLanguagesMarksAndTheFractionRules)
{
    // Small amounts keep up to two fraction digits with trailing zeros dropped: 7.5 stays 7.5, and
    // 7.004 gives 7. Larger amounts such as 150.4 and 1234.6 round to whole numbers with grouping,
    // giving 150 and 1,235. 99.996 rounds up to 100 and loses its fraction. Negative and
    // non-finite amounts show as 0. English uses a decimal point with comma grouping; Turkish
    // swaps the two.
    const struct {
        double amount;
        const char* english;
        const char* turkish;
    } cases[] = {
        {0, "0", "0"},
        {7, "7", "7"},
        {7.004, "7", "7"},
        {7.5, "7.5", "7,5"},
        {7.25, "7.25", "7,25"},
        {99.5, "99.5", "99,5"},
        {150.4, "150", "150"},
        {1234.6, "1,235", "1.235"},
        {-3, "0", "0"},
        {99.996, "100", "100"},
        {100, "100", "100"},
        {kFormatterInfinity, "0", "0"},
        {-kFormatterInfinity, "0", "0"},
        {kFormatterNaN, "0", "0"},
        {-0.0, "0", "0"},
        // Half to even at the second fraction digit.
        {0.125, "0.12", "0,12"},
        {2.5e6, "2,500,000", "2.500.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(VexoCreditsUIFormatter::formatCredits(c.amount, VexoLanguage::en), c.english);
        EXPECT_EQ(VexoCreditsUIFormatter::formatCredits(c.amount, VexoLanguage::tr), c.turkish);
    }
}

TEST(VexoCreditsUIFormatter, BytesInBinaryUnitsWithAPoint)
{
    // Sizes are divided by 1,048,576 for MB and 1,073,741,824 for GB. 524,288,000 is exactly 500
    // MB, one byte short of a gibibyte still reads 1024 MB, and 5,905,580,032 is 5.5 GB with one
    // decimal. Zero and negative sizes, including the int64 minimum, give an empty string, while a
    // single byte reads 0 MB.
    const struct {
        std::int64_t bytes;
        const char* text;
    } cases[] = {
        {0, ""},
        {-5, ""},
        {std::numeric_limits<std::int64_t>::min(), ""},
        {1, "0 MB"},
        {524'288'000, "500 MB"},
        {1'073'741'823, "1024 MB"},
        {1'073'741'824, "1.0 GB"},
        {5'905'580'032, "5.5 GB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(VexoCreditsUIFormatter::formatBytes(c.bytes), c.text);
    }
}

TEST(VexoCreditsUIFormatter, LimitInputAsTyped)
{
    // valid says whether the text can be accepted; value is set only for a positive limit, so
    // blank text and any zero are valid but carry no value. Either a comma or a point may be the
    // decimal mark, and spaces may group digits. Rejected inputs are comma grouping mixed with a
    // point decimal, any sign but one leading plus, hex, negatives, words and overflowing
    // exponents.
    const struct {
        const char* text;
        bool valid;
        std::optional<double> value;
    } cases[] = {
        {"   ", true, std::nullopt},
        {"", true, std::nullopt},
        {" 12,5 ", true, 12.5},
        {"\t12.5\n", true, 12.5},
        // No-break and em spaces are white space too.
        {"\u00A012,5\u2003", true, 12.5},
        {"1 000", true, 1000},
        {"0", true, std::nullopt},
        {"-0", true, std::nullopt},
        {"1e3", true, 1000},
        {"+5", true, 5},
        {"-5", false, std::nullopt},
        {"abc", false, std::nullopt},
        {"inf", false, std::nullopt},
        {"nan", false, std::nullopt},
        {"1e999", false, std::nullopt},
        {"1,000.5", false, std::nullopt},
        {"12abc", false, std::nullopt},
        {"+-5", false, std::nullopt},
        {"++5", false, std::nullopt},
        {"+", false, std::nullopt},
        {"0x10", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const VexoCreditsUIFormatter::LimitInput parsed = VexoCreditsUIFormatter::parseLimitInput(c.text);
        EXPECT_EQ(parsed.valid, c.valid);
        EXPECT_EQ(parsed.value, c.value);
    }
}

TEST(VexoCreditsUIFormatter, PrefillTextsOfCapFields)
{
    // A positive finite cap within rounding of a whole number prefills as that whole number:
    // 25.004 gives 25 and 25.996 gives 26. Other caps get exactly two decimals, so 25.5 gives
    // 25.50. Missing, zero, negative and non-finite caps leave the field empty. Values beyond the
    // int64 range still print every integer digit.
    const struct {
        std::optional<double> cap;
        const char* text;
    } cases[] = {
        {std::nullopt, ""},
        {0, ""},
        {-4, ""},
        {kFormatterInfinity, ""},
        {kFormatterNaN, ""},
        {10, "10"},
        {25.004, "25"},
        {25.996, "26"},
        {25.5, "25.50"},
        {12.5, "12.50"},
        {0.25, "0.25"},
        // Beyond any 64-bit integer: digits all the same.
        {9223372036854775808.0, "9223372036854775808"},
        {1e20, "100000000000000000000"},
    };
    for (const auto& c : cases) {
        // The trace shows -1 for a missing cap, a value no other case uses.
        SCOPED_TRACE(c.cap.value_or(-1));
        EXPECT_EQ(VexoCreditsUIFormatter::editableNumberText(c.cap), c.text);
    }
}

} // namespace
