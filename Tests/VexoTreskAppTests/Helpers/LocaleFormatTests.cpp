// Dates and counts in the locale's own forms, one formatter per style, and a new locale taking effect.
#include "VexoTreskApp/Helpers/LocaleFormat.h"

#include <QGuiApplication>

#include <gtest/gtest.h>


namespace {

namespace LocaleFormat = vexo::app::LocaleFormat;

class LocaleFormatTest : public ::testing::Test {
protected:
    void TearDown() override { LocaleFormat::setLocale({}); }
};

TEST_F(LocaleFormatTest, DatesTakeTheLocalesStylesAndTimeZone)
{
    // 2026-03-14 10:30:05 UTC.
    const vexo::Date date = vexo::Date::fromUnixSeconds(1773484205);
    struct Case {
        const char* locale;
        LocaleFormat::DateTimeStyle style;
        const char* expected;
    };
    const Case cases[] = {
        {"en_US", LocaleFormat::DateTimeStyle::shortShort, "3/14/26, 10:30\u202fAM"},
        {"en_US", LocaleFormat::DateTimeStyle::mediumShort, "Mar 14, 2026, 10:30\u202fAM"},
        {"en_US", LocaleFormat::DateTimeStyle::longMedium, "March 14, 2026 at 10:30:05\u202fAM"},
        {"tr_TR", LocaleFormat::DateTimeStyle::shortShort, "14.03.2026 10:30"},
        {"de_DE", LocaleFormat::DateTimeStyle::shortShort, "14.03.26, 10:30"},
    };
    for (const Case& test : cases) {
        LocaleFormat::setLocale(test.locale, "UTC");
        EXPECT_EQ(LocaleFormat::dateTime(date, test.style), QString::fromUtf8(test.expected)) << test.locale;
    }
    LocaleFormat::setLocale("en_US", "Europe/Istanbul");
    EXPECT_EQ(LocaleFormat::dateTime(date), QString::fromUtf8("3/14/26, 1:30\u202fPM"));
}

TEST_F(LocaleFormatTest, IntegersAreGroupedTheLocalesWay)
{
    LocaleFormat::setLocale("en_US");
    EXPECT_EQ(LocaleFormat::groupedInteger(1234567), QStringLiteral("1,234,567"));
    EXPECT_EQ(LocaleFormat::groupedInteger(-42), QStringLiteral("-42"));
    LocaleFormat::setLocale("tr_TR");
    EXPECT_EQ(LocaleFormat::groupedInteger(1234567), QStringLiteral("1.234.567"));
}

TEST_F(LocaleFormatTest, SizesNamesAndPathsReadAsThemselvesInARightToLeftInterface)
{
    EXPECT_EQ(LocaleFormat::isolated(QStringLiteral("413 B")), QStringLiteral("413 B")) << "left to right: as is";
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const QString size = LocaleFormat::isolated(QStringLiteral("413 B"));
    // The second line of a name broken over two lines in the icon grid.
    const QString name = LocaleFormat::isolated(std::string(".part"));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(size, QChar(0x202A) + QStringLiteral("413 B") + QChar(0x202C));
    EXPECT_EQ(name, QChar(0x202A) + QStringLiteral(".part") + QChar(0x202C));
    // A right-to-left name keeps its own direction.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const QString arabic = LocaleFormat::isolated(QString::fromUtf8("ملف.txt"));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(arabic.front(), QChar(0x202B));
    EXPECT_EQ(LocaleFormat::isolated(QString()), QString());
}

} // namespace
