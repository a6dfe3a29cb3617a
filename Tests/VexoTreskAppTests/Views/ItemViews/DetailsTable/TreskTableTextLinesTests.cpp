// The details table's kept text lines draw, pixel for pixel, what QPainter::drawText draws for the same elided
// line: first laid out, then from the kept line, at every alignment, in both directions; a new width lays the
// text out again, elided to that width.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableTextLines.h"

namespace {

using vexo::app::TreskTableTextLines;

// Compares TreskTableTextLines with a plain Qt drawing, pixel for pixel. drawnByQt elides with
// QFontMetrics and calls drawText, while drawnByLines hands the same case to
// TreskTableTextLines::paint. Both use same-size images, the same ground and the same pen, so
// QImage equality is a strict check. TextLineCase holds everything that decides the output: text,
// font, rect, alignment, elide mode and direction. The tests then watch size() to see when a draw
// lays out and keeps a new line and when it reuses one, across widths, fonts, drawing turned off,
// and the capacity limit.
struct TextLineCase {
    const char* label;
    QString text;
    QFont font;
    QRect rect;
    Qt::Alignment alignment;
    Qt::TextElideMode elide;
    Qt::LayoutDirection direction;
};

// The cell as the table drew it before: the text elided by the font's metrics, then QPainter::drawText.
QImage drawnByQt(const TextLineCase& c)
{
    QImage image(260, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(18, 30, 60));
    QPainter painter(&image);
    painter.setLayoutDirection(c.direction);
    painter.setFont(c.font);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.66f));
    // Vertical centring and the single-line flag are added only here, so paint must produce the
    // same result from the bare alignment.
    painter.drawText(c.rect, static_cast<int>(c.alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                     QFontMetrics(c.font).elidedText(c.text, c.elide, c.rect.width()));
    return image;
}

QImage drawnByLines(TreskTableTextLines& lines, const TextLineCase& c)
{
    QImage image(260, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(18, 30, 60));
    QPainter painter(&image);
    painter.setLayoutDirection(c.direction);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.66f));
    // The painter's font is never set in this path; paint receives the font as an argument, so the
    // result cannot lean on the painter's font.
    lines.paint(painter, c.rect, c.text, c.font, c.alignment, c.elide);
    return image;
}

std::vector<TextLineCase> textLineCases()
{
    const QFont name = vexoSystemFont(12.5);
    const QFont folder = vexoSystemFont(12.5, QFont::Medium);
    const QFont plain = vexoSystemFont(11);
    const QFont size = vexoSystemFont(11.5);
    const QFont git = vexoMonospacedFont(10, QFont::Bold);
    const QString longName = vexo::app::LocaleFormat::isolated(QStringLiteral("quarterly-report-final-revised-2026.pdf"));
    // Ten cases cover middle and right eliding, left, right and centred alignment, a bold
    // monospaced letter, right-to-left text, a cell lower than its text and a tab.
    return {
        {"a name that fits", vexo::app::LocaleFormat::isolated(QStringLiteral("notes.txt")), name, QRect(31, 8, 200, 25),
         Qt::AlignLeft, Qt::ElideMiddle, Qt::LeftToRight},
        {"a long name elided in the middle", longName, name, QRect(31, 8, 120, 25), Qt::AlignLeft, Qt::ElideMiddle,
         Qt::LeftToRight},
        {"a folder's name", QStringLiteral("photos.2024"), folder, QRect(31, 7, 150, 25), Qt::AlignLeft, Qt::ElideMiddle,
         Qt::LeftToRight},
        {"a date elided at the right", QStringLiteral("Mar 14, 2026 at 10:30 AM"), plain, QRect(6, 8, 90, 25),
         Qt::AlignLeft, Qt::ElideRight, Qt::LeftToRight},
        {"a size at the right", QStringLiteral("240.0 KB"), size, QRect(4, 8, 87, 25), Qt::AlignRight, Qt::ElideRight,
         Qt::LeftToRight},
        {"a centred badge letter", QStringLiteral("M"), git, QRect(200, 12, 15, 14), Qt::AlignHCenter, Qt::ElideRight,
         Qt::LeftToRight},
        {"a name from right to left", vexo::app::LocaleFormat::isolated(QStringLiteral("نشر-التقرير.txt")), name,
         QRect(31, 8, 200, 25), Qt::AlignLeft, Qt::ElideMiddle, Qt::RightToLeft},
        {"a size from right to left", QStringLiteral("1.2 KB"), size, QRect(4, 8, 87, 25), Qt::AlignRight,
         Qt::ElideRight, Qt::RightToLeft},
        {"a text taller than its cell", QStringLiteral("Plain Text Document"), name, QRect(10, 14, 120, 9),
         Qt::AlignLeft, Qt::ElideRight, Qt::LeftToRight},
        {"a tab, drawn as Qt draws it", QStringLiteral("two\twords"), plain, QRect(6, 8, 120, 25), Qt::AlignLeft,
         Qt::ElideRight, Qt::LeftToRight},
    };
}

TEST(TreskTableTextLines, DrawExactlyWhatDrawTextDrawsFirstAndFromTheKeptLine)
{
    TreskTableTextLines lines;
    for (const TextLineCase& c : textLineCases()) {
        SCOPED_TRACE(c.label);
        // One lines object serves all cases, so the first draw of each case lays out and the
        // second must come from what it kept.
        const QImage expected = drawnByQt(c);
        EXPECT_EQ(drawnByLines(lines, c), expected) << "laid out now";
        EXPECT_EQ(drawnByLines(lines, c), expected) << "from the kept line";
    }
}

TEST(TreskTableTextLines, ANewWidthLaysTheTextOutAgainElidedToIt)
{
    TreskTableTextLines lines;
    TextLineCase c{"", vexo::app::LocaleFormat::isolated(QStringLiteral("quarterly-report-final-revised-2026.pdf")),
                   vexoSystemFont(12.5), QRect(31, 8, 230, 25), Qt::AlignLeft, Qt::ElideMiddle, Qt::LeftToRight};
    // The count is taken from before, so the test does not depend on an empty start.
    const std::size_t before = lines.size();
    EXPECT_EQ(drawnByLines(lines, c), drawnByQt(c));
    EXPECT_EQ(lines.size(), before + 1);
    for (const int width : {140, 90, 230}) {
        SCOPED_TRACE(width);
        c.rect.setWidth(width);
        const QImage expected = drawnByQt(c);
        EXPECT_EQ(drawnByLines(lines, c), expected);
    }
    // Widths 230, 140 and 90 each add one line, and the second 230 reuses the first, giving three.
    EXPECT_EQ(lines.size(), before + 3) << "one line for each width; the first width's is taken up again";
    // Another font is another line too.
    c.font = vexoSystemFont(12.5, QFont::Medium);
    EXPECT_EQ(drawnByLines(lines, c), drawnByQt(c));
    // The same text and width in a medium-weight font counts as a new line.
    EXPECT_EQ(lines.size(), before + 4);
}

TEST(TreskTableTextLines, AFontChangedAfterDrawingIsAnotherFont)
{
    TreskTableTextLines lines;
    TextLineCase c{"", QStringLiteral("notes.txt"), vexoSystemFont(12.5), QRect(31, 8, 200, 25), Qt::AlignLeft,
                   Qt::ElideMiddle, Qt::LeftToRight};
    EXPECT_EQ(drawnByLines(lines, c), drawnByQt(c));
    struct Change {
        const char* what;
        void (*apply)(QFont&);
    };
    const Change changes[] = {
        {"bolder", [](QFont& font) { font.setWeight(QFont::Bold); }},
        {"larger", [](QFont& font) { font.setPointSizeF(16); }},
        {"italic", [](QFont& font) { font.setItalic(true); }},
    };
    std::size_t kept = lines.size();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // The same font object, changed where it is, as a cell's own font would be.
        change.apply(c.font);
        EXPECT_EQ(drawnByLines(lines, c), drawnByQt(c));
        // Each in-place change adds a line, so kept lines are told apart by the font's value
        // rather than by which object holds it.
        EXPECT_EQ(lines.size(), ++kept);
    }
}

TEST(TreskTableTextLines, WhileNotDrawingLaysOutAndKeepsTheLineThenDrawsItAsDrawTextWould)
{
    TreskTableTextLines lines;
    for (const TextLineCase& c : textLineCases()) {
        SCOPED_TRACE(c.label);
        const std::size_t before = lines.size();
        QImage untouched(260, 40, QImage::Format_ARGB32_Premultiplied);
        untouched.fill(QColor(18, 30, 60));
        // With drawing off, paint must leave the image as it was while still laying out and
        // keeping the line.
        lines.setDrawing(false);
        EXPECT_EQ(drawnByLines(lines, c), untouched) << "nothing drawn";
        lines.setDrawing(true);
        const std::size_t laidOut = lines.size();
        // A tab is no plain line: Qt draws it as it is, and nothing is kept.
        EXPECT_EQ(laidOut, before + (c.text.contains(u'\t') ? 0 : 1));
        EXPECT_EQ(drawnByLines(lines, c), drawnByQt(c));
        // Drawing again after setDrawing(true) reuses the line kept while not drawing.
        EXPECT_EQ(lines.size(), laidOut) << "drawn from the line kept";
    }
}

TEST(TreskTableTextLines, KeepsAtMostItsCapacityDroppingTheLeastRecentlyDrawn)
{
    TreskTableTextLines lines;
    TextLineCase c{"", QString(), vexoSystemFont(11), QRect(6, 8, 120, 25), Qt::AlignLeft, Qt::ElideRight,
                   Qt::LeftToRight};
    // kCapacity + 10 distinct texts are drawn, each needing its own line.
    for (std::size_t i = 0; i < TreskTableTextLines::kCapacity + 10; ++i) {
        c.text = QString::number(i);
        drawnByLines(lines, c);
    }
    // Ten lines were dropped to hold the count at capacity.
    EXPECT_EQ(lines.size(), TreskTableTextLines::kCapacity);
    // The latest is kept: drawing it again adds nothing.
    drawnByLines(lines, c);
    EXPECT_EQ(lines.size(), TreskTableTextLines::kCapacity);
    // clear leaves no lines at all.
    lines.clear();
    EXPECT_EQ(lines.size(), 0u);
}

} // namespace
