// Dates and counts in the locale's own forms, one formatter per style, a new locale taking effect, and names and
// figures set apart so a right-to-left interface draws them as they read alone.
#include "VexoTreskApp/Helpers/LocaleFormat.h"

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QGuiApplication>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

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

// The glyphs of the text as drawn on one line in the paragraph direction, left to right; blanks and
// direction marks, which draw nothing, left out.
std::vector<quint32> drawnGlyphs(const QString& text, Qt::LayoutDirection direction)
{
    QTextLayout layout(text, QFont(QStringLiteral("DejaVu Sans"), 10));
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(400);
    layout.endLayout();
    std::vector<std::pair<double, quint32>> placed;
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QList<quint32> unseen = run.rawFont().glyphIndexesForString(
            QStringLiteral(" ") + QChar(0x2068) + QChar(0x2069) + QChar(0x202A) + QChar(0x202C));
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            if (!unseen.contains(glyphs[i])) {
                placed.emplace_back(positions[i].x(), glyphs[i]);
            }
        }
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<quint32> order;
    for (const auto& [x, glyph] : placed) {
        order.push_back(glyph);
    }
    return order;
}

TEST_F(LocaleFormatTest, SizesNamesAndPathsReadAsThemselvesInARightToLeftInterface)
{
    EXPECT_EQ(LocaleFormat::isolated(QStringLiteral("413 B")), QStringLiteral("413 B")) << "left to right: as is";
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const QString size = LocaleFormat::isolated(QStringLiteral("413 B"));
    // The second line of a name broken over two lines in the icon grid.
    const QString name = LocaleFormat::isolated(std::string(".part"));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(size, QChar(0x2068) + QStringLiteral("413 B") + QChar(0x2069));
    EXPECT_EQ(name, QChar(0x2068) + QStringLiteral(".part") + QChar(0x2069));
    EXPECT_EQ(LocaleFormat::isolated(QString()), QString());

    // Drawn in a right-to-left line, bare, the figure comes after its unit ("B 413") and a name's leading dot
    // goes to its far end ("part."); set apart, each reads as in a left-to-right line.
    for (const auto& [bare, apart] : {std::pair{QStringLiteral("413 B"), size}, std::pair{QStringLiteral(".part"), name}}) {
        SCOPED_TRACE(bare.toStdString());
        const std::vector<quint32> reading = drawnGlyphs(bare, Qt::LeftToRight);
        EXPECT_NE(drawnGlyphs(bare, Qt::RightToLeft), reading);
        EXPECT_EQ(drawnGlyphs(apart, Qt::RightToLeft), reading);
    }
    // A right-to-left name keeps its own direction: drawn as it reads alone in a right-to-left line.
    const QString arabic = QString::fromUtf8("ملف 2.txt");
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const QString arabicApart = LocaleFormat::isolated(arabic);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(drawnGlyphs(arabicApart, Qt::RightToLeft), drawnGlyphs(arabic, Qt::RightToLeft));
}

} // namespace
