// The status footer on a real model: counts and sizes of the selection and the listing (a folder counts 0
// until measured), the drives of This PC, the active pane's free space in every footer, Extract All of a zip
// into the opposite pane's folder or beside itself, the icon-size slider and the lit view presets.
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTextLayout>
#include <QSlider>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Support/RightToLeftSupport.h"
#include "Views/Pane/PaneTestTree.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"
#include "VexoTreskApp/Views/Pane/Footer/PaneStatusFooter.h"
#include "VexoTreskApp/Views/Pane/Footer/PaneViewPresetButton.h"

namespace {

using vexo::app::PaneStatusFooter;
using vexo::app::test::PaneTestTree;

// Finds a row's ID by its shown name, so tests can select rows without knowing how IDs are built.
// Only visible entries are searched, so a name hidden by a filter is not found.
std::string footerEntryID(const vexo::viewmodel::TreskPaneState& pane, const std::string& name)
{
    for (const FileEntry& entry : pane.visibleEntries()) {
        if (entry.name() == name) {
            return entry.id();
        }
    }
    // A missing name fails the test but lets it carry on with an empty ID.
    ADD_FAILURE() << "no row " << name;
    return {};
}

// An unmeasured folder counts 0 B until the sizes button measures it. After that, the totals
// include it: the listing's 1.5 KB plus the folder's 5.0 KB gives 6.5 KB once the selection is
// cleared.
TEST(PaneStatusFooterModel, SelectionSizeCountsAFolderOnceMeasured)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    auto& pane = tree.model->pane(0);
    PaneStatusFooter footer(*tree.modelSignals, 0);
    // notes.txt, plan.md and two folders never measured.
    EXPECT_EQ(footer.countsLabel()->text(), QStringLiteral("4 items"));
    EXPECT_EQ(footer.sizesLabel()->text(), QStringLiteral("|  1.5 KB"));

    pane.selectOnly(footerEntryID(pane, "sub"));
    EXPECT_EQ(footer.sizesLabel()->text(), QStringLiteral("|  1 selected (0 B)"));
    // A selection's text is drawn in a heavier weight than the plain listing total.
    EXPECT_EQ(footer.sizesLabel()->font().weight(), QFont::DemiBold);

    ASSERT_TRUE(PaneTestTree::shows(footer.sizesButton(), &footer));
    // Focus moves to the other pane first, so the click is seen to make this footer's own pane
    // active again.
    tree.model->focusPane(1);
    footer.sizesButton()->click();
    EXPECT_EQ(*tree.model->activePaneIndex, 0);
    // This is checked right after the click, before settling, while the measurement is still
    // running and the button shows a lit hourglass.
    ASSERT_TRUE(pane.isCalculatingSizes());
    EXPECT_EQ(footer.sizesButton()->symbolName(), QStringLiteral("hourglass"));
    EXPECT_TRUE(footer.sizesButton()->isLit());
    // Settling lets the measurement finish, so the button turns back to its chart symbol and the
    // label takes the measured size.
    tree.settle();
    EXPECT_FALSE(pane.isCalculatingSizes());
    EXPECT_EQ(footer.sizesButton()->symbolName(), QStringLiteral("chart.bar.xaxis"));
    // needle-one.txt and needle-two.txt.
    EXPECT_EQ(footer.sizesLabel()->text(), QStringLiteral("|  1 selected (5.0 KB)"));

    pane.clearSelection();
    EXPECT_EQ(footer.sizesLabel()->text(), QStringLiteral("|  6.5 KB"));
}

// The selection's size right after each kind of change, against the sum over the shown rows the footer
// stands for: the selected ones, a folder at its measured size.
TEST(PaneStatusFooterModel, SelectionSizeFollowsEveryChangeAtOnce)
{
    // The two extra files give sizes that make every sum below point to one set of rows: 40,000
    // and 7,000 bytes beside notes.txt.
    PaneTestTree tree;
    tree.dir.makeFileOfSize("alice/Projects/big.txt", 40'000);
    tree.dir.makeFileOfSize("alice/Projects/log.log", 7'000);
    tree.open(0, tree.projects);
    auto& pane = tree.model->pane(0);
    PaneStatusFooter footer(*tree.modelSignals, 0);
    // Maps a name to its row among the shown rows. Row indexes change with the filter, so it is
    // looked up again on each call.
    const auto rowOf = [&](const std::string& name) -> std::size_t {
        const auto& visible = pane.visibleEntries();
        for (std::size_t i = 0; i < visible.size(); ++i) {
            if (visible[i].name() == name) {
                return i;
            }
        }
        ADD_FAILURE() << "no row " << name;
        return 0;
    };
    // Each name becomes a one-row range, and the ranges are sorted by first row so they reach
    // selectVisibleRows in row order whatever order the names came in.
    const auto select = [&](std::vector<std::string> names) {
        std::vector<vexo::viewmodel::RowRange> ranges;
        for (const auto& name : names) {
            ranges.push_back({rowOf(name), 1});
        }
        std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        pane.selectVisibleRows(ranges);
    };
    struct Case {
        const char* label;
        std::function<void()> change;
        std::int64_t bytes;
    };
    // The cases run in order on one pane, each building on the state the last one left. notes.txt
    // alone is 1,200. Extend: 1,200 + 40,000 + 7,000 = 48,200. Dropping big.txt leaves 8,200.
    // Growing notes.txt to 5,000 gives 5,000 + 7,000 = 12,000. The filter then shows only
    // notes.txt, so only its 5,000 counts.
    const std::vector<Case> cases = {
        {"select", [&] { select({"notes.txt"}); }, 1'200},
        {"extend", [&] { select({"notes.txt", "big.txt", "log.log"}); }, 48'200},
        {"deselect", [&] { select({"notes.txt", "log.log"}); }, 8'200},
        {"a size changes", [&] {
             // Rewrites the file on disk, then reloads and settles so the pane picks up the new
             // size before the checks run.
             tree.dir.makeFileOfSize("alice/Projects/notes.txt", 5'000);
             pane.reload();
             tree.settle();
         }, 12'000},
        {"filter", [&] { pane.updateFilter("notes"); tree.settle(); }, 5'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.change();
        // Sums the bytes independently of the footer, over shown rows whose ID is selected, using
        // the same per-entry byte rule the footer uses.
        std::int64_t shownSum = 0;
        const auto& visible = pane.visibleEntries();
        for (std::size_t i = 0; i < visible.size(); ++i) {
            if (pane.selectedIDs().contains(visible.idAt(i))) {
                shownSum += vexo::app::footerEntryBytes(visible[i]);
            }
        }
        // The independent sum, the footer's own helper and the label must all agree right after
        // the change, with no extra settling.
        EXPECT_EQ(shownSum, c.bytes);
        EXPECT_EQ(vexo::app::footerSelectionBytes(pane), c.bytes);
        EXPECT_TRUE(footer.sizesLabel()->text().endsWith(
            QString::fromStdString("(" + VexoByteFormatter::format(c.bytes) + ")")))
            << footer.sizesLabel()->text().toStdString();
    }
}

// Selecting every row in one call must raise countsRevision exactly once, so the counts are worked
// out once for the change rather than once per row.
TEST(PaneStatusFooterModel, CountsAreWorkedOutOncePerSelectionChange)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    auto& pane = tree.model->pane(0);
    PaneStatusFooter footer(*tree.modelSignals, 0);
    const std::uint64_t before = footer.countsRevision();
    pane.selectAll();
    EXPECT_EQ(footer.countsRevision(), before + 1);
    // Selecting all four rows gives the same 1.5 KB as the unselected total, because the two
    // folders are still unmeasured.
    EXPECT_EQ(footer.sizesLabel()->text(), QStringLiteral("|  4 selected (1.5 KB)"));
}

// The footer of pane 1 shows pane 0's free space while pane 0 is active, the same text as pane 0's
// own footer.
TEST(PaneStatusFooterModel, FreeSpaceIsTheActivePanesInEveryFooter)
{
    PaneTestTree tree;
    PaneStatusFooter first(*tree.modelSignals, 0);
    PaneStatusFooter second(*tree.modelSignals, 1);
    tree.model->focusPane(0);
    tree.settle();
    const auto freeText = tree.model->freeSpaceTextForActivePane();
    ASSERT_TRUE(freeText.has_value());
    EXPECT_EQ(first.freeSpaceLabel()->text(), QString::fromStdString("|  " + *freeText));
    EXPECT_EQ(second.freeSpaceLabel()->text(), QString::fromStdString("|  " + *freeText));
    EXPECT_TRUE(PaneTestTree::shows(second.freeSpaceLabel(), &second));

    // In a smart group location, free space is hidden in both footers, and so is the sizes button.
    tree.open(0, VirtualLocation::smartGroup(SmartGroupKind::downloads));
    EXPECT_FALSE(PaneTestTree::shows(first.freeSpaceLabel(), &first));
    EXPECT_FALSE(PaneTestTree::shows(second.freeSpaceLabel(), &second));
    EXPECT_FALSE(PaneTestTree::shows(first.sizesButton(), &first));
}

// Where a label's character is drawn, as the label lays its text out in the application's direction.
qreal drawnX(const QLabel& label, int index) { return vexo::app::test::drawnX(label.text(), label.font(), index); }

TEST(PaneStatusFooterModel, AmountsReadLeftToRightInARightToLeftInterface)
{
    // Held for the whole test so every label is laid out right-to-left. It is built before the
    // tree and the footer.
    const vexo::app::test::RightToLeftRun rightToLeft;
    PaneTestTree tree;
    tree.open(0, tree.projects);
    auto& pane = tree.model->pane(0);
    PaneStatusFooter footer(*tree.modelSignals, 0);
    tree.settle();

    // The unit stays right of its number: "1.5 KB", not "KB 1.5".
    const auto unitAfterNumber = [](const QLabel& label) {
        // Finds the first amount: a number followed by a space and B with an optional K, M, G or T
        // before it, such as "1.5 KB" or "0 B".
        const QRegularExpressionMatch amount =
            QRegularExpression(QStringLiteral("[0-9][0-9.,]* [KMGT]?B")).match(label.text());
        ASSERT_TRUE(amount.hasMatch()) << label.text().toStdString();
        // The number's second character: the first stands where two runs meet, which has two places.
        EXPECT_GT(drawnX(label, amount.capturedEnd() - 1), drawnX(label, amount.capturedStart() + 1))
            << label.text().toStdString();
    };
    unitAfterNumber(*footer.sizesLabel());
    pane.selectOnly(footerEntryID(pane, "notes.txt"));
    ASSERT_TRUE(footer.sizesLabel()->text().contains(QStringLiteral("selected")));
    unitAfterNumber(*footer.sizesLabel());
    // "1 selected (1.2 KB)" reads in order: the count, the word, the amount.
    const QString selection = footer.sizesLabel()->text();
    // Two past the start of "selected" and two past "(" fall inside the word and inside the
    // amount, away from the edges where runs meet.
    const int word = static_cast<int>(selection.indexOf(QStringLiteral("selected")));
    const int amount = static_cast<int>(selection.indexOf(QChar(u'(')));
    EXPECT_LT(drawnX(*footer.sizesLabel(), word + 2), drawnX(*footer.sizesLabel(), amount + 2))
        << selection.toStdString();
    // The free-space amount is checked the same way, since it is laid out in the same direction.
    unitAfterNumber(*footer.freeSpaceLabel());
}

// With two mounted volumes, This PC counts drives. Sizes, free space, the sizes button, Extract
// All and the slider are hidden, while all four preset buttons show.
TEST(PaneStatusFooterModel, ThisPCCountsTheDrives)
{
    PaneTestTree tree;
    tree.model->mountedVolumes = std::vector<MountedVolumeInfo>{
        MountedVolumeInfo("/", "File System", false, true, false, "ext4", 100, 50),
        MountedVolumeInfo("/media/alice/STICK", "STICK", true, false, false, "vfat", 10, 5)};
    tree.open(0, VirtualLocation::thisPC());
    tree.model->pane(0).setViewMode(ViewDisplayMode::list);
    PaneStatusFooter footer(*tree.modelSignals, 0);
    EXPECT_EQ(footer.countsLabel()->text(), QStringLiteral("2 drives"));
    EXPECT_FALSE(PaneTestTree::shows(footer.sizesLabel(), &footer));
    EXPECT_FALSE(PaneTestTree::shows(footer.freeSpaceLabel(), &footer));
    EXPECT_FALSE(PaneTestTree::shows(footer.sizesButton(), &footer));
    EXPECT_FALSE(PaneTestTree::shows(footer.extractAllButton(), &footer));
    EXPECT_FALSE(PaneTestTree::shows(footer.iconSizeSlider(), &footer));
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(PaneTestTree::shows(footer.presetButton(i), &footer));
    }
    // The icon-size slider appears only once the pane switches to grid mode.
    tree.model->pane(0).setViewMode(ViewDisplayMode::grid);
    EXPECT_TRUE(PaneTestTree::shows(footer.iconSizeSlider(), &footer));
}

TEST(PaneStatusFooterModel, ExtractAllUnpacksTheWholeArchiveIntoTheOppositeFolderElseBesideIt)
{
    PaneTestTree tree;
    // Turned off so that extracting never waits on a conflict prompt.
    tree.model->settings.modify([](TreskSettings& settings) { settings.askOnConflict = false; });
    tree.dir.makeFile("alice/Downloads/pack/docs/a.txt", "alpha");
    tree.dir.makeFile("alice/Downloads/pack/top.txt", "top");
    const std::string archive = tree.dir / "alice/Downloads/pack.zip";
    // Builds the archive with the zip command from inside the pack folder, so its entries are
    // docs/a.txt and top.txt with no pack prefix.
    const std::string zip = "cd '" + (tree.dir / "alice/Downloads/pack") + "' && zip -qr '" + archive + "' docs top.txt";
    ASSERT_EQ(std::system(zip.c_str()), 0);
    // The source folder is deleted so the files read from Downloads later can only have come from
    // extraction.
    std::filesystem::remove_all(tree.dir / "alice/Downloads/pack");

    const std::string desktop = tree.dir / "alice/Desktop";
    tree.open(1, desktop);
    // The pane is opened at the docs folder inside the archive. The checks below show that Extract
    // All still unpacks the whole archive, top.txt included.
    tree.open(0, VirtualLocation::archive(archive, "docs"));
    tree.model->focusPane(0);
    PaneStatusFooter footer(*tree.modelSignals, 0);
    ASSERT_TRUE(PaneTestTree::shows(footer.extractAllButton(), &footer));
    EXPECT_FALSE(PaneTestTree::shows(footer.sizesButton(), &footer));
    EXPECT_EQ(footer.extractAllButton()->text(), QStringLiteral("Extract All"));

    footer.extractAllButton()->click();
    tree.settle();
    EXPECT_EQ(tree.dir.readFile("alice/Desktop/docs/a.txt"), "alpha");
    EXPECT_EQ(tree.dir.readFile("alice/Desktop/top.txt"), "top");

    // A single layout has no opposite pane, so the second extraction lands beside the archive in
    // Downloads.
    tree.model->setLayoutMode(PaneLayoutMode::single);
    tree.settle();
    footer.extractAllButton()->click();
    tree.settle();
    EXPECT_EQ(tree.dir.readFile("alice/Downloads/docs/a.txt"), "alpha");
    EXPECT_EQ(tree.dir.readFile("alice/Downloads/top.txt"), "top");
}

TEST(PaneStatusFooterModel, SliderWritesTheIconSizeWithoutSaving)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    auto& pane = tree.model->pane(0);
    pane.setViewMode(ViewDisplayMode::grid);
    PaneStatusFooter footer(*tree.modelSignals, 0);
    ASSERT_TRUE(PaneTestTree::shows(footer.iconSizeSlider(), &footer));
    // The slider counts hundredths of the icon size, so 5600 to 14000 stands for 56 to 140.
    EXPECT_EQ(footer.iconSizeSlider()->minimum(), 5600);
    EXPECT_EQ(footer.iconSizeSlider()->maximum(), 14000);
    EXPECT_EQ(footer.iconSizeSlider()->value(), static_cast<int>(std::lround(tree.model->settings->gridIconSize * 100)));

    const std::size_t writesBefore = tree.lanes->pendingWrites();
    // Setting 8450 writes 84.5 to the settings at once. An unchanged pendingWrites count shows
    // nothing was queued to be saved.
    footer.iconSizeSlider()->setValue(8450);
    EXPECT_DOUBLE_EQ(tree.model->settings->gridIconSize, 84.5);
    EXPECT_EQ(tree.lanes->pendingWrites(), writesBefore);
    EXPECT_TRUE(footer.presetButton(2)->isLit());
    EXPECT_FALSE(footer.presetButton(1)->isLit());
    // 8399, which is 83.99, lights preset 1 instead, so the boundary between the two presets lies
    // between 83.99 and 84.5.
    footer.iconSizeSlider()->setValue(8399);
    EXPECT_TRUE(footer.presetButton(1)->isLit());
}

TEST(PaneStatusFooterModel, PresetButtonsApplyToTheirOwnPane)
{
    PaneTestTree tree;
    tree.model->focusPane(0);
    tree.model->pane(0).setViewMode(ViewDisplayMode::list);
    tree.model->pane(1).setViewMode(ViewDisplayMode::list);
    // This footer belongs to pane 1 while pane 0 holds focus, so the presets must act on pane 1
    // and not on the active pane.
    PaneStatusFooter footer(*tree.modelSignals, 1);
    EXPECT_TRUE(footer.presetButton(0)->isLit());
    EXPECT_EQ(footer.presetButton(0)->toolTip(), QStringLiteral("Details View"));
    EXPECT_EQ(footer.presetButton(2)->toolTip(), QStringLiteral("Large Thumbnails"));

    // Clicking preset 3 switches only pane 1 to columns and makes pane 1 active. Pane 0 stays in
    // list mode.
    footer.presetButton(3)->click();
    EXPECT_EQ(*tree.model->activePaneIndex, 1);
    EXPECT_EQ(tree.model->pane(1).activeTab().viewMode, ViewDisplayMode::columns);
    EXPECT_EQ(tree.model->pane(0).activeTab().viewMode, ViewDisplayMode::list);
    EXPECT_TRUE(footer.presetButton(3)->isLit());
    EXPECT_FALSE(footer.presetButton(0)->isLit());

    // The details button is lit for the list whether its rows are compact or not.
    tree.model->applyExplorerViewPreset(ExplorerViewPreset::compactList);
    EXPECT_TRUE(tree.model->settings->compactRowDensity);
    EXPECT_TRUE(footer.presetButton(0)->isLit());
    // The sizes button's tooltip names its action and its shortcut.
    EXPECT_EQ(footer.sizesButton()->toolTip(), QStringLiteral("Calculate recursive folder sizes (Ctrl+Alt+S)"));
}

} // namespace
