/*
 * Checks the text helpers behind the CLI reports: column padding and cutting counted in UTF-16
 * units, search times and seconds, fixed-width percentages and the folder marker.
 */
#include "ReportFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(CLIReportFormat, ColumnsPadAndCutByUtf16Units)
{
    struct Case {
        std::string text;
        std::size_t width;
        std::string expected;
    } cases[] = {
        {"4.1 KB", 10, "4.1 KB    "},
        {"[DIR]", 10, "[DIR]     "},
        {"exactly ten", 11, "exactly ten"},
        {"A volume name that is far too long", 22, "A volume name that is "},
        {"Çok Güzel", 4, "Çok "},                       // two-byte letters count one unit each
        {"ab\xF0\x9F\x98\x80z", 4, "ab\xF0\x9F\x98\x80"}, // an emoji takes two units
        {"abc\xF0\x9F\x98\x80", 4, "abc "},               // ...and is left out rather than split
        {"a\xFF" "b", 2, "a\xFF"},                        // a stray byte counts one and is kept
        {"", 3, "   "},
    };
    // Short text is padded with spaces. Long text is cut after width UTF-16 units, and an emoji
    // that would be split is dropped and padded instead: "abc" plus an emoji at width 4 gives "abc
    // ".
    for (const Case& c : cases) {
        EXPECT_EQ(CLIReportFormat::column(c.text, c.width), c.expected) << c.text;
    }
}

TEST(CLIReportFormat, SearchTimeIsMillisecondsBelowOneSecond)
{
    struct Case {
        double seconds;
        const char* expected;
    } cases[] = {
        {0.4, "400ms"}, {0.0005, "1ms"}, {0.0004, "0ms"}, {0.9996, "1000ms"}, {1.0, "1.00s"}, {2.5, "2.50s"},
    };
    // Below one second the time is rounded to whole milliseconds, so 0.9996 gives "1000ms" rather
    // than switching to seconds.
    for (const Case& c : cases) {
        EXPECT_EQ(CLIReportFormat::searchTime(c.seconds), c.expected) << c.seconds;
    }
    // seconds() uses two decimals, so 0.004 rounds down to "0.00s".
    EXPECT_EQ(CLIReportFormat::seconds(0.004), "0.00s");
}

TEST(CLIReportFormat, PercentagesAreFiveWideWithOneDecimal)
{
    // The number is right-aligned in five characters before the percent sign; 100.0 fills all
    // five.
    EXPECT_EQ(CLIReportFormat::percentage(0.5), " 50.0%");
    EXPECT_EQ(CLIReportFormat::percentage(0.0004), "  0.0%");
    EXPECT_EQ(CLIReportFormat::percentage(1.0), "100.0%");
    EXPECT_EQ(CLIReportFormat::kindMarker(false), "     ");
    EXPECT_EQ(CLIReportFormat::kindMarker(true), "[DIR]");
}

} // namespace
