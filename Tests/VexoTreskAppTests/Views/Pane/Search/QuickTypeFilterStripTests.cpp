// The type strip on a real model: its chips focus their pane and filter it, the tag pill takes the tag
// filter away without focusing, the search pill's two forms, when the pane shows the strip, and the wheel
// moving it sideways.
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "Views/Pane/PaneTestTree.h"
#include "VexoTreskApp/Helpers/TreskStatusPill.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"
#include "VexoTreskApp/Views/Pane/Search/QuickTypeFilterStrip.h"

namespace {

using vexo::app::QuickTypeFilterStrip;
using vexo::app::test::PaneTestTree;

TEST(QuickTypeFilterStripModel, ChipsFocusTheirPaneAndFilterIt)
{
    PaneTestTree tree;
    // Pane 0 is focused while the strip serves pane 1, which starts with two entries, one of them
    // photo.png.
    tree.model->focusPane(0);
    auto& downloads = tree.model->pane(1);
    QuickTypeFilterStrip strip(*tree.modelSignals, 1);
    // Before any click, the All chip is the lit one.
    EXPECT_TRUE(strip.chip(QuickTypeFilter::all)->isLit());
    ASSERT_EQ(downloads.visibleEntries().size(), 2u);

    // A chip click focuses the strip's pane and sets the tab's quick type filter. Only photo.png
    // passes the images filter.
    strip.chip(QuickTypeFilter::images)->click();
    EXPECT_EQ(*tree.model->activePaneIndex, 1);
    EXPECT_EQ(downloads.activeTab().quickTypeFilter, QuickTypeFilter::images);
    ASSERT_EQ(downloads.visibleEntries().size(), 1u);
    EXPECT_EQ(downloads.visibleEntries()[0].name(), "photo.png");
    EXPECT_TRUE(strip.chip(QuickTypeFilter::images)->isLit());
    EXPECT_FALSE(strip.chip(QuickTypeFilter::all)->isLit());

    // Clicking the lit chip again keeps it lit, so it does not toggle off. Only the All chip
    // brings both entries back.
    strip.chip(QuickTypeFilter::images)->click();
    EXPECT_TRUE(strip.chip(QuickTypeFilter::images)->isLit());
    strip.chip(QuickTypeFilter::all)->click();
    EXPECT_TRUE(strip.chip(QuickTypeFilter::all)->isLit());
    EXPECT_EQ(downloads.visibleEntries().size(), 2u);
    EXPECT_EQ(strip.chip(QuickTypeFilter::documents)->text(), QStringLiteral("Docs"));
}

TEST(QuickTypeFilterStripModel, TagPillRemovesTheTagFilterWithoutFocusing)
{
    PaneTestTree tree;
    tree.model->focusPane(0);
    auto& downloads = tree.model->pane(1);
    QuickTypeFilterStrip strip(*tree.modelSignals, 1);
    // No tag filter is set, so no tag pill is shown.
    EXPECT_FALSE(PaneTestTree::shows(strip.tagPillButton(), &strip));

    // The tag filter is written straight into the active tab, then the filter is applied again so
    // the pane's entries and signals reflect it.
    downloads.modifyTabs([&](auto& tabs) { tabs[downloads.activeTabIndex()].tagFilter = FinderTagColor::red; });
    downloads.applyFilterAndSort();
    ASSERT_TRUE(PaneTestTree::shows(strip.tagPillButton(), &strip));
    EXPECT_EQ(strip.tagPill()->text(), QStringLiteral("Red ×"));
    const std::uint32_t hex = hexColor(FinderTagColor::red);
    // The pill's color is the tag's hex value split into its high, middle and low bytes. For
    // example, 0x112233 would give red 17, green 34 and blue 51.
    EXPECT_EQ(strip.tagPill()->color(), QColor::fromRgb((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF));

    // Clicking the pill clears the tag filter and hides the pill, while focus stays on pane 0.
    strip.tagPillButton()->click();
    EXPECT_FALSE(downloads.activeTab().tagFilter.has_value());
    EXPECT_EQ(*tree.model->activePaneIndex, 0);
    EXPECT_FALSE(PaneTestTree::shows(strip.tagPillButton(), &strip));
}

TEST(QuickTypeFilterStripModel, SearchPillNamesTheKindOfResults)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    auto& pane = tree.model->pane(0);
    QuickTypeFilterStrip strip(*tree.modelSignals, 0);
    // Before any query there is no search pill.
    EXPECT_FALSE(PaneTestTree::shows(strip.searchPill(), &strip));

    // A finished name search shows the pill titled Recursive Search with a magnifier symbol.
    pane.updateFilter("needle");
    tree.finishSearch();
    ASSERT_TRUE(PaneTestTree::shows(strip.searchPill(), &strip));
    EXPECT_EQ(strip.searchPill()->text(), QStringLiteral("Recursive Search"));
    EXPECT_EQ(strip.searchPill()->symbol(), std::optional<QString>(QStringLiteral("magnifyingglass")));

    // Turning on content search switches the pill to its content form, with the document symbol.
    pane.updateSearchContents(true);
    ASSERT_TRUE(PaneTestTree::shows(strip.searchPill(), &strip));
    EXPECT_EQ(strip.searchPill()->text(), QStringLiteral("In-File Content Matches"));
    EXPECT_EQ(strip.searchPill()->symbol(), std::optional<QString>(QStringLiteral("doc.text.magnifyingglass")));
    tree.finishSearch();
}

TEST(QuickTypeFilterStripModel, ShownForLocalFoldersListingsAndQueries)
{
    PaneTestTree tree;
    auto& pane = tree.model->pane(0);
    // An empty local folder still shows the strip, while This PC alone does not. A query makes the
    // strip show even at This PC.
    tree.open(0, tree.empty);
    EXPECT_TRUE(QuickTypeFilterStrip::isShown(pane));
    tree.open(0, VirtualLocation::thisPC());
    EXPECT_FALSE(QuickTypeFilterStrip::isShown(pane));
    pane.updateSearchSubfolders(false);
    pane.updateFilter("x");
    EXPECT_TRUE(QuickTypeFilterStrip::isShown(pane));
}

TEST(QuickTypeFilterStripModel, WheelMovesTheRowSideways)
{
    PaneTestTree tree;
    QuickTypeFilterStrip strip(*tree.modelSignals, 0);
    // At 140 px the chips do not fit, so the row gets a scroll range even though its scroll bar
    // stays hidden.
    strip.resize(140, strip.sizeHint().height());
    strip.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(strip.horizontalScrollBar()->isVisible(), false);
    ASSERT_GT(strip.horizontalScrollBar()->maximum(), 0);
    // A vertical wheel step of -120, one notch down, sent to the viewport moves the horizontal
    // position past zero.
    QWheelEvent wheel(QPointF(20, 10), QPointF(20, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(strip.viewport(), &wheel);
    EXPECT_GT(strip.horizontalScrollBar()->value(), 0);
}

} // namespace
