// The runtime log card's painted list on its own: row heights against what word-wrapped labels of the same
// cells take, the one selectable row under the pointer, and a selection that a drag makes and Ctrl+C copies.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <array>

#include "TestSupport/Gui/ImageChecks.h"
#include "DesignTestSupport.h"
#include "VersionSheetTestSupport.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoRuntimeLogRows.h"

namespace {

using RowsCell = VexoRuntimeLogRows::Cell;
using vexo::test::versionsheet::logEntry;

const QColor kRowsAccent = VexoProductPalettes::accentColor(VexoProductPalette::deepCobalt);

std::vector<VexoLogEntry> rowsFixture()
{
    return {logEntry("1", "2026-12-13T08:07:00.000Z", VexoLogLevel::error, "archive",
                     "Could not extract photos.zip: unzip ended with code 9"),
            logEntry("2", "2026-12-13T08:06:11.500Z", VexoLogLevel::warn, "transfer",
                     "A name already exists at the destination: report.pdf; kept both with a numbered copy and went "
                     "on with the remaining items of the queue"),
            logEntry("3", "2026-12-13T08:05:40.000Z", VexoLogLevel::info, "file transfer queue", "Copied 3 items"),
            logEntry("4", "2026/12/13 08:01", VexoLogLevel::debug, "ui",
                     "/home/user/Downloads/a-very-long-folder-name-without-any-blank/and-another-one/report.pdf"),
            logEntry("5", "2026-12-13T08:00:00.000Z", VexoLogLevel::info, "ui", "")};
}

// A word-wrapped plain label of a cell, as a row of labels would have held it; an empty one asks for no height.
int rowsLabelHeight(const QString& text, const QFont& font, int width, bool selectable)
{
    QLabel label;
    label.setTextFormat(Qt::PlainText);
    label.setText(text);
    label.setFont(font);
    label.setWordWrap(true);
    if (selectable) {
        label.setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    return std::max(0, label.heightForWidth(width));
}

bool rowsImagesEqual(const QImage& a, const QImage& b) { return a.size() == b.size() && a == b; }

TEST(VexoRuntimeLogRows, RowHeightsAreThoseOfWordWrappedLabelsOfTheCellsAtEveryWidth)
{
    VexoRuntimeLogRows rows(kRowsAccent);
    const auto entries = rowsFixture();
    rows.setEntries(entries);
    ASSERT_EQ(rows.rowCount(), 5);
    const std::array<QFont, 4> fonts{vexoMonospacedFont(10), vexoMonospacedFont(9.5, QFont::Bold),
                                     vexoMonospacedFont(10), vexoSystemFont(11)};
    for (const int width : {300, 480, 652, 900}) {
        const std::array<int, 4> widths{66, 42, 82, width - 226};
        int expectedTotal = 0;
        std::vector<int> expectedHeights;
        for (int row = 0; row < rows.rowCount(); ++row) {
            int tallest = 0;
            for (std::size_t cell = 0; cell < 4; ++cell) {
                tallest = std::max(tallest, rowsLabelHeight(rows.cellText(row, static_cast<RowsCell>(cell)),
                                                             fonts[cell], widths[cell], cell == 3));
            }
            expectedHeights.push_back(tallest + 6);
            expectedTotal += tallest + 6 + (row > 0 ? 4 : 0);
        }
        EXPECT_EQ(rows.heightForWidth(width), expectedTotal) << width;
        rows.resize(width, rows.heightForWidth(width));
        int top = 0;
        for (int row = 0; row < rows.rowCount(); ++row) {
            EXPECT_EQ(rows.rowRect(row), QRect(0, top, width, expectedHeights[static_cast<std::size_t>(row)]))
                << width << " " << row;
            EXPECT_EQ(rows.cellRect(row, RowsCell::message).left(), 6 + 66 + 8 + 42 + 8 + 82 + 8);
            EXPECT_EQ(rows.cellRect(row, RowsCell::message).width(), width - 226);
            EXPECT_EQ(rows.cellRect(row, RowsCell::time).top(), top + 3);
            top += expectedHeights[static_cast<std::size_t>(row)] + 4;
        }
    }
    // The long message takes more lines in a narrow row; a category with blanks wraps in its own cell.
    EXPECT_GT(rows.heightForWidth(300), rows.heightForWidth(900));
    rows.resize(900, rows.heightForWidth(900));
    EXPECT_GT(rows.cellRect(2, RowsCell::category).height(), rows.cellRect(0, RowsCell::category).height());
    EXPECT_EQ(rows.rowAt(QPoint(10, rows.rowRect(1).center().y())), 1);
    EXPECT_EQ(rows.rowAt(QPoint(10, rows.rowRect(1).bottom() + 2)), -1);
}

// Lines broken for one width are kept for the widths they still fit; whatever order the widths come in, each
// gives the heights and the picture of a list laid out at that width alone.
TEST(VexoRuntimeLogRows, HeightsKeptAcrossWidthsMatchAFreshLayoutAtEachWidth)
{
    auto entries = rowsFixture();
    entries.push_back(logEntry("6", "2026-12-13T07:59:00.000Z", VexoLogLevel::info, "ui",
                               "Two words per line, then more and more of them until the line is full  "));
    VexoRuntimeLogRows swept(kRowsAccent);
    swept.setEntries(entries);
    std::vector<int> widths;
    for (int width = 700; width >= 240; width -= 3) {
        widths.push_back(width);
    }
    for (int width = 241; width <= 700; width += 7) {
        widths.push_back(width);
    }
    for (const int width : widths) {
        VexoRuntimeLogRows fresh(kRowsAccent);
        fresh.setEntries(entries);
        ASSERT_EQ(swept.heightForWidth(width), fresh.heightForWidth(width)) << width;
    }
    for (const int width : {652, 300, 517}) {
        VexoRuntimeLogRows fresh(kRowsAccent);
        fresh.setEntries(entries);
        fresh.resize(width, fresh.heightForWidth(width));
        swept.resize(width, swept.heightForWidth(width));
        EXPECT_TRUE(rowsImagesEqual(vexo::test::renderWidget(swept), vexo::test::renderWidget(fresh))) << width;
    }
}

TEST(VexoRuntimeLogRows, TheSelectableLabelDrawsExactlyWhatThePaintedRowShows)
{
    VexoRuntimeLogRows rows(kRowsAccent);
    rows.setEntries(rowsFixture());
    rows.resize(652, rows.heightForWidth(652));
    const QImage painted = vexo::test::renderWidget(rows);
    for (int row = 0; row < rows.rowCount(); ++row) {
        rows.setSelectableRow(row);
        ASSERT_EQ(rows.selectableRow(), row);
        EXPECT_EQ(rows.selectableMessage()->geometry(), rows.cellRect(row, RowsCell::message));
        EXPECT_EQ(rows.selectableMessage()->text(), rows.cellText(row, RowsCell::message));
        EXPECT_TRUE(rowsImagesEqual(vexo::test::renderWidget(rows), painted)) << row;
    }
    rows.setSelectableRow(-1);
    EXPECT_TRUE(rows.selectableMessage()->isHidden());
    rows.setSelectableRow(2);
    rows.setEntries(rowsFixture());
    EXPECT_EQ(rows.selectableRow(), -1);
    EXPECT_TRUE(rows.selectableMessage()->isHidden());
}

class VexoRuntimeLogRowsPointer : public ::testing::Test {
protected:
    VexoRuntimeLogRows rows{kRowsAccent};

    void SetUp() override
    {
        rows.setEntries(rowsFixture());
        rows.resize(652, rows.heightForWidth(652));
        rows.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&rows));
        rows.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&rows));
    }

    void TearDown() override
    {
        // Later cases show their windows where this one was: the pointer must not stay over them.
        QTest::mouseMove(&rows, QPoint(-10000, -10000));
        rows.hide();
    }

    QPoint messageStart(int row) const { return rows.cellRect(row, RowsCell::message).topLeft() + QPoint(1, 6); }
};

TEST_F(VexoRuntimeLogRowsPointer, TheRowUnderThePointerHoldsTheSelectableMessage)
{
    EXPECT_EQ(rows.selectableRow(), -1);
    QTest::mouseMove(&rows, rows.cellRect(3, RowsCell::time).center());
    EXPECT_EQ(rows.selectableRow(), 3);
    EXPECT_TRUE(rows.selectableMessage()->isVisible());
    EXPECT_EQ(rows.selectableMessage()->geometry(), rows.cellRect(3, RowsCell::message));
    EXPECT_EQ(rows.selectableMessage()->text(), rows.cellText(3, RowsCell::message));
    QTest::mouseMove(&rows, rows.cellRect(0, RowsCell::level).center());
    EXPECT_EQ(rows.selectableRow(), 0);
    // Between two rows the last one stays.
    QTest::mouseMove(&rows, QPoint(20, rows.rowRect(0).bottom() + 2));
    EXPECT_EQ(rows.selectableRow(), 0);
}

TEST_F(VexoRuntimeLogRowsPointer, ADragSelectsTextThatStaysWhileThePointerCrossesOtherRowsAndCopies)
{
    // Over the message, then a drag in the label that now lies there.
    QTest::mouseMove(&rows, messageStart(1));
    ASSERT_EQ(rows.selectableRow(), 1);
    QLabel* message = rows.selectableMessage();
    const QPoint start = message->mapFrom(&rows, messageStart(1));
    QTest::mousePress(message, Qt::LeftButton, {}, start);
    QTest::mouseMove(message, start + QPoint(120, 0));
    QTest::mouseRelease(message, Qt::LeftButton, {}, start + QPoint(120, 0));
    ASSERT_TRUE(message->hasSelectedText());
    const QString selected = message->selectedText();
    EXPECT_TRUE(rows.cellText(1, RowsCell::message).startsWith(selected));
    EXPECT_GT(selected.size(), 5);

    QTest::mouseMove(&rows, rows.cellRect(0, RowsCell::time).center());
    EXPECT_EQ(rows.selectableRow(), 1);
    EXPECT_EQ(message->selectedText(), selected);
    // For a person to look at: the list over the sheet's ground with the selection in the second row.
    vexo::test::renderOver(rows, VexoProductPalettes::groundStops(VexoProductPalette::deepCobalt).middle)
        .save(QString(VEXO_TEST_OUTPUT_DIR) + "/log-rows-selection.png");

    QGuiApplication::clipboard()->setText("before");
    QTest::keyClick(message, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), selected);

    // A press on another row's message takes the label there and its drag selects at once.
    const QPoint other = messageStart(0);
    QTest::mousePress(&rows, Qt::LeftButton, {}, other);
    EXPECT_EQ(rows.selectableRow(), 0);
    QTest::mouseMove(&rows, other + QPoint(60, 0));
    QTest::mouseRelease(&rows, Qt::LeftButton, {}, other + QPoint(60, 0));
    EXPECT_TRUE(message->hasSelectedText());
    EXPECT_TRUE(rows.cellText(0, RowsCell::message).startsWith(message->selectedText()));
    EXPECT_TRUE(message->hasFocus());
}

} // namespace
