/*
 * Table-driven checks of VexoByteFormatter's size, duration, rate, savings and CSV texts. The
 * size, duration and rate table is run once under the default locale and again under every locale
 * the machine accepts plus C.UTF-8. A formatter that picked up a decimal comma or locale-specific
 * casing would therefore fail in the second test even when the first passes.
 */
#include <clocale>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "VexoKit/Utilities/VexoByteFormatter.h"

namespace {

// Holds the whole expected-text table, so the plain test and the locale test check identical
// cases. Each failed expectation streams its input value, so the failing row can be found.
void expectFormatterTables()
{
    // The rows pin the unit boundaries. Negatives clamp to "0 B", and 1000 bytes switches to KB
    // with one decimal. A value just under the next unit rounds within the current one (999999
    // gives "1000.0 KB"). GB and above use two decimals, and int64 max must still format without
    // overflowing.
    struct SizeCase {
        std::int64_t bytes;
        const char* text;
    } sizes[] = {
        {-5, "0 B"},          {0, "0 B"},
        {999, "999 B"},       {1000, "1.0 KB"},
        {999999, "1000.0 KB"}, {1500000, "1.5 MB"},
        {999999999, "1000.0 MB"}, {1000000000, "1.00 GB"},
        {2500000000000, "2.50 TB"}, {std::numeric_limits<std::int64_t>::max(), "9223372.04 TB"},
    };
    for (const auto& c : sizes) {
        EXPECT_EQ(VexoByteFormatter::format(c.bytes), c.text) << c.bytes;
    }

    // Negatives, NaN and minus infinity become "00:00". Fractions round to the nearest second (0.5
    // gives 00:01, 3599.6 gives 1:00:00). The hours field appears at one hour and is not wrapped
    // at 24, and positive infinity must still yield a finite hours count.
    struct DurationCase {
        double seconds;
        const char* text;
    } durations[] = {
        {-3, "00:00"},    {0.5, "00:01"},  {59.4, "00:59"},
        {3599.6, "1:00:00"}, {3600, "1:00:00"}, {25 * 3600 + 61, "25:01:01"},
        {std::nan(""), "00:00"},
        {-std::numeric_limits<double>::infinity(), "00:00"},
        {std::numeric_limits<double>::infinity(), "2562047788015215:13:04"},
    };
    for (const auto& c : durations) {
        EXPECT_EQ(VexoByteFormatter::formatDuration(c.seconds), c.text) << c.seconds;
    }

    // Below one KB the rate rounds to whole bytes, so 999.6 stays in bytes as "1000 B/s". Above
    // that the sizes' one- and two-decimal steps apply.
    struct RateCase {
        double rate;
        const char* text;
    } rates[] = {
        {-1, "0 B/s"}, {std::nan(""), "0 B/s"}, {999.4, "999 B/s"}, {999.6, "1000 B/s"},
        {1500, "1.5 KB/s"}, {1e6, "1.0 MB/s"}, {2e9, "2.00 GB/s"},
    };
    for (const auto& c : rates) {
        EXPECT_EQ(VexoByteFormatter::formatRate(c.rate), c.text) << c.rate;
    }
}

} // namespace

TEST(VexoByteFormatter, Tables) { expectFormatterTables(); }

TEST(VexoByteFormatter, TextsDoNotDependOnTheProcessLocale)
{
    // A locale is used only if setlocale accepts it. The process locale is global, so the test
    // ends by setting "C" again for the tests that follow.
    for (const char* locale : {"de_DE.UTF-8", "tr_TR.UTF-8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_ALL, locale) == nullptr) {
            continue; // not generated on this machine; C.UTF-8 below still runs
        }
        expectFormatterTables();
    }
    std::setlocale(LC_ALL, "C.UTF-8");
    expectFormatterTables();
    std::setlocale(LC_ALL, "C");
}

// The cases fit (original − new) / original × 100: 200 to 50 gives 75, and 100 to 150 gives −50. A
// zero or negative original yields 0.
TEST(VexoByteFormatter, SavingsPercent)
{
    EXPECT_EQ(VexoByteFormatter::savingsPercent(0, 10), 0.0);
    EXPECT_EQ(VexoByteFormatter::savingsPercent(-4, 10), 0.0);
    EXPECT_DOUBLE_EQ(VexoByteFormatter::savingsPercent(200, 50), 75.0);
    EXPECT_DOUBLE_EQ(VexoByteFormatter::savingsPercent(100, 150), -50.0);
}

// Every field is quoted, with inner quotes doubled. A leading =, +, -, @, tab or carriage return
// also gets an apostrophe inside the quotes, so a spreadsheet does not read the cell as a formula.
TEST(VexoByteFormatter, CsvSafeField)
{
    struct Case {
        const char* input;
        const char* output;
    } cases[] = {
        {"=SUM(A1)", "\"'=SUM(A1)\""},
        {"+1", "\"'+1\""},
        {"-1", "\"'-1\""},
        {"@cmd", "\"'@cmd\""},
        {"\tx", "\"'\tx\""},
        {"\rx", "\"'\rx\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"", "\"\""},
        {"plain, text", "\"plain, text\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VexoByteFormatter::csvSafeField(c.input), c.output) << c.input;
    }
}
