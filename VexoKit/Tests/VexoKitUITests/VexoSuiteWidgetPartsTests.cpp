/*
 * Tests two layout pieces of the suite widgets: how VexoTextLine first scales its font down to a
 * set minimum and only then elides, and how VexoAdaptiveGridLayout fits equal-width columns and
 * sizes rows.
 */
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "DesignTestSupport.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"

namespace {

TEST(VexoTextLine, ShrinksToItsMinimumScaleBeforeCutting)
{
    const QFont font = vexoMonospacedFont(10.5, QFont::Bold);
    VexoTextLine line("1234567890", font, Qt::white);
    const int natural = line.sizeHint().width();

    // At exactly its natural width the line needs neither shrinking nor cutting.
    line.resize(natural, 20);
    EXPECT_EQ(line.shownLines(), QStringList{"1234567890"});
    EXPECT_DOUBLE_EQ(line.shownFont().pointSizeF(), font.pointSizeF());

    // A little too narrow: without a scale the text is cut; with 0.8 it shrinks and stays whole.
    line.resize(natural * 9 / 10, 20);
    EXPECT_TRUE(line.shownLines().front().endsWith(QChar(0x2026)));
    line.setMinimumScale(0.8);
    EXPECT_EQ(line.shownLines(), QStringList{"1234567890"});
    EXPECT_LT(line.shownFont().pointSizeF(), font.pointSizeF());
    // With a minimum scale the shown font lands between 0.8 and 1 of the given size, just small
    // enough to fit.
    EXPECT_GE(line.shownFont().pointSizeF(), font.pointSizeF() * 0.8 - 1e-9);

    // Far too narrow: 0.8 of the size, then cut.
    line.resize(natural / 2, 20);
    // When even 0.8 is too wide, the font stops at exactly the minimum and the text is then
    // elided.
    EXPECT_DOUBLE_EQ(line.shownFont().pointSizeF(), font.pointSizeF() * 0.8);
    EXPECT_TRUE(line.shownLines().front().endsWith(QChar(0x2026)));

    VexoTextLine names("alpha-pool, beta-pool, gamma-pool", vexoMonospacedFont(9), Qt::white);
    // Middle elision keeps both ends, so the first and last names stay readable.
    names.setElideMode(Qt::ElideMiddle);
    names.resize(names.sizeHint().width() / 2, 20);
    const QString shown = names.shownLines().front();
    EXPECT_TRUE(shown.startsWith("alpha"));
    EXPECT_TRUE(shown.endsWith("pool"));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));

    // Markup is text.
    VexoTextLine markup("<b>bold</b>", vexoSystemFont(10), Qt::white);
    markup.resize(markup.sizeHint());
    // Text is drawn literally; angle-bracket tags are not treated as rich text.
    EXPECT_EQ(markup.shownLines(), QStringList{"<b>bold</b>"});
}

TEST(VexoAdaptiveGridLayout, EqualColumnsAsManyAsFit)
{
    QWidget host;
    // Columns are 155 wide with a spacing of 8 between columns and rows, so n columns need 163n −
    // 8 pixels.
    auto* grid = new VexoAdaptiveGridLayout(155, 8, 8, &host);
    std::vector<QWidget*> cells;
    for (int i = 0; i < 4; ++i) {
        auto* cell = new QWidget;
        // Cell 1 is twice as tall as the rest, making the first row 40 high.
        cell->setMinimumHeight(i == 1 ? 40 : 20);
        cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grid->addWidget(cell);
        cells.push_back(cell);
    }
    const struct {
        int width;
        int columns;
    } cases[] = {{100, 1}, {317, 1}, {318, 2}, {480, 2}, {481, 3}, {643, 3}, {644, 4}, {2000, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(grid->columnCount(c.width), c.columns);
    }
    grid->setGeometry(QRect(0, 0, 318, grid->heightForWidth(318)));
    // Two columns of 155: the second starts after the spacing; rows take their tallest child, centred.
    EXPECT_EQ(cells[0]->geometry(), QRect(0, 10, 155, 20));
    EXPECT_EQ(cells[1]->geometry(), QRect(163, 0, 155, 40));
    // The second row starts after the 40-high first row plus 8 spacing.
    EXPECT_EQ(cells[2]->geometry().top(), 48);
    EXPECT_EQ(grid->heightForWidth(318), 40 + 8 + 20);
    // At 700 four columns fit, so all cells share one 40-high row.
    EXPECT_EQ(grid->heightForWidth(700), 40);
}

} // namespace
