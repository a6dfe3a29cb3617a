// The pane's search bar on a real model: a name search over a test tree while it runs, after Stop and once
// it has finished; the scope chips where the location has search roots, and the hidden-files chip lit by
// either the tab or the setting.
#include <QLabel>

#include <gtest/gtest.h>

#include "Views/Pane/PaneTestTree.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"
#include "VexoTreskApp/Views/Pane/Search/PaneSearchControlBar.h"

namespace {

using vexo::app::PaneSearchControlBar;
using vexo::app::test::PaneTestTree;
using SearchScope = PaneSearchControlBar::Scope;

TEST(PaneSearchControlBarModel, ShowsARunningStoppedAndFinishedNameSearch)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    auto& pane = tree.model->pane(0);
    // isShown is a static check on the pane alone. With no query, the pane has no bar to show.
    PaneSearchControlBar bar(*tree.modelSignals, 0);
    EXPECT_FALSE(PaneSearchControlBar::isShown(pane));

    // With subfolder search on by default, a query starts a search at once. The spinner and Stop
    // button appear, the summary is hidden, and the live label names the subfolder scan.
    pane.updateFilter("needle");
    ASSERT_TRUE(pane.isSearchingSubfolders());
    EXPECT_TRUE(PaneSearchControlBar::isShown(pane));
    EXPECT_TRUE(PaneTestTree::shows(bar.spinner(), &bar));
    EXPECT_TRUE(PaneTestTree::shows(bar.stopButton(), &bar));
    EXPECT_FALSE(PaneTestTree::shows(bar.summaryLabel(), &bar));
    EXPECT_EQ(bar.liveLabel()->text(), QStringLiteral("Searching subfolders & ~/Library…"));
    EXPECT_EQ(bar.stopButton()->text(), QStringLiteral("Stop"));

    // The delay has passed and the lane holds the search when the user stops it.
    tree.executor->advance(std::chrono::milliseconds(300));
    // Advancing the test executor by 300 ms puts the search work on the userInitiated lane. Stop
    // then cancels work that is really pending, not work that was only scheduled.
    ASSERT_GE(tree.lanes->pending(vexo::viewmodel::Lane::userInitiated), 1u);
    bar.stopButton()->click();
    // Stop ends the search and marks it cancelled. After settling, the summary starts with "⚠
    // Stopped " and is drawn in the warning color.
    EXPECT_FALSE(pane.isSearchingSubfolders());
    EXPECT_TRUE(pane.searchWasCancelled());
    tree.settle();
    EXPECT_FALSE(PaneTestTree::shows(bar.spinner(), &bar));
    EXPECT_TRUE(PaneTestTree::shows(bar.summaryLabel(), &bar));
    EXPECT_TRUE(bar.summaryLabel()->text().startsWith(QStringLiteral("⚠ Stopped ")))
        << bar.summaryLabel()->text().toStdString();
    EXPECT_EQ(bar.summaryLabel()->palette().color(QPalette::WindowText), vexo::app::TreskVisualStyle::warning());

    // The same query, run to the end this time, yields two recursive matches. The summary opens
    // with "✓ 2 matches · " in the success color.
    pane.updateFilter("needle");
    tree.finishSearch();
    ASSERT_FALSE(pane.isSearchingSubfolders());
    ASSERT_TRUE(pane.recursiveSearchResults().has_value());
    EXPECT_EQ(pane.visibleEntries().size(), 2u);
    EXPECT_TRUE(bar.summaryLabel()->text().startsWith(QStringLiteral("✓ 2 matches · ")))
        << bar.summaryLabel()->text().toStdString();
    EXPECT_EQ(bar.summaryLabel()->palette().color(QPalette::WindowText), vexo::app::TreskVisualStyle::success());

    // A plain filter of the folder itself.
    pane.updateSearchSubfolders(false);
    pane.updateFilter("notes");
    tree.settle();
    // Without subfolders, the summary counts the matches in the folder itself, here one. The
    // subfolders chip is dark.
    EXPECT_EQ(bar.summaryLabel()->text(), QStringLiteral("✓ 1 in current folder"));
    EXPECT_FALSE(bar.scopeChip(SearchScope::subfolders)->isLit());
}

TEST(PaneSearchControlBarModel, ChipsShowOnlyWhereASearchHasRoots)
{
    PaneTestTree tree;
    auto& pane = tree.model->pane(0);
    PaneSearchControlBar bar(*tree.modelSignals, 0);
    struct Case {
        VirtualLocation location;
        bool chips;
    };
    // The local folder and This PC have search roots, while the smart group and the archive do
    // not. This test never creates the archive path, so only the kind of location decides the
    // case.
    const Case cases[] = {
        {VirtualLocation::local(tree.projects), true},
        {VirtualLocation::thisPC(), true},
        {VirtualLocation::smartGroup(SmartGroupKind::downloads), false},
        {VirtualLocation::archive(tree.dir / "alice/none.zip", ""), false},
    };
    for (const Case& c : cases) {
        tree.open(0, c.location);
        // Each case ends with subfolder search off, a query set and all work settled. The summary
        // label must show even where the chips are hidden.
        pane.updateSearchSubfolders(false);
        pane.updateFilter("zzz");
        tree.settle();
        for (SearchScope scope : {SearchScope::subfolders, SearchScope::includeHidden, SearchScope::contents}) {
            EXPECT_EQ(PaneTestTree::shows(bar.scopeChip(scope), &bar), c.chips) << c.location.displayPath();
        }
        EXPECT_TRUE(PaneTestTree::shows(bar.summaryLabel(), &bar)) << c.location.displayPath();
    }
}

TEST(PaneSearchControlBarModel, HiddenChipIsLitByTheTabOrTheSettingAndFlipsOnlyTheTab)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    auto& pane = tree.model->pane(0);
    PaneSearchControlBar bar(*tree.modelSignals, 0);
    pane.updateSearchSubfolders(false);
    pane.updateFilter("notes");
    auto* hidden = bar.scopeChip(SearchScope::includeHidden);
    // With the tab flag and the setting both off, the chip is dark.
    EXPECT_FALSE(hidden->isLit());
    EXPECT_EQ(hidden->text(), QStringLiteral("Hidden & Caches"));

    // Turning on showHiddenFiles lights the chip without touching the tab.
    tree.model->settings.modify([](TreskSettings& settings) { settings.showHiddenFiles = true; });
    EXPECT_TRUE(hidden->isLit());
    // Clicks flip only the tab's searchIncludeHidden flag. The setting stays on, so the chip stays
    // lit after either click.
    hidden->click();
    EXPECT_TRUE(pane.activeTab().searchIncludeHidden);
    EXPECT_TRUE(tree.model->settings->showHiddenFiles);
    EXPECT_TRUE(hidden->isLit());
    hidden->click();
    EXPECT_FALSE(pane.activeTab().searchIncludeHidden);
    EXPECT_TRUE(hidden->isLit());

    // The other two flip the tab's flags and restart the search with them.
    bar.scopeChip(SearchScope::subfolders)->click();
    EXPECT_TRUE(pane.activeTab().searchSubfolders);
    EXPECT_TRUE(pane.isSearchingSubfolders());
    EXPECT_TRUE(bar.scopeChip(SearchScope::subfolders)->isLit());
    // The contents chip switches the tab to content search, and the live label changes to name the
    // in-file search.
    bar.scopeChip(SearchScope::contents)->click();
    EXPECT_TRUE(pane.activeTab().searchContents);
    EXPECT_TRUE(pane.isContentSearchActive());
    EXPECT_EQ(bar.liveLabel()->text(), QStringLiteral("Searching inside file contents…"));
    // The content search is run to its end before the tree goes away.
    tree.finishSearch();
}

TEST(PaneSearchControlBarModel, SpeaksTurkish)
{
    PaneTestTree tree("tr");
    tree.open(0, tree.projects);
    PaneSearchControlBar bar(*tree.modelSignals, 0);
    // A query starts the search, so the chips, the live label and the Stop button all show their
    // Turkish texts.
    tree.model->pane(0).updateFilter("needle");
    EXPECT_EQ(bar.scopeChip(SearchScope::subfolders)->text(), QStringLiteral("Alt Klasörler"));
    EXPECT_EQ(bar.scopeChip(SearchScope::contents)->text(), QStringLiteral("İçerik"));
    EXPECT_EQ(bar.liveLabel()->text(), QStringLiteral("Alt klasörler & ~/Library taranıyor…"));
    EXPECT_EQ(bar.stopButton()->text(), QStringLiteral("Durdur"));
    tree.finishSearch();
    // Once the search finishes, the Turkish summary reports the same count of two.
    EXPECT_TRUE(bar.summaryLabel()->text().startsWith(QStringLiteral("✓ 2 eşleşme · ")));
}

} // namespace
