// The empty state on a real model: an empty folder, a query that matched nothing with the suggestions each
// place gets, and "Search Home (~)" carrying the query to the home folder.
#include <QLabel>
#include <QLayout>

#include <gtest/gtest.h>

#include <cstdlib>

#include "Views/Pane/PaneTestTree.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Views/Pane/PaneEmptyStateView.h"

namespace {

using vexo::app::EmptyStateSuggestion;
using vexo::app::PaneEmptyStateView;
using vexo::app::test::PaneTestTree;

// Checks the four suggestions in one fixed order (subfolders, hidden and caches, home, contents)
// and keeps those whose button would be seen, so a test can compare the result with an expected
// vector element by element.
std::vector<EmptyStateSuggestion> shownSuggestions(const PaneEmptyStateView& view)
{
    std::vector<EmptyStateSuggestion> shown;
    for (EmptyStateSuggestion suggestion :
         {EmptyStateSuggestion::searchSubfolders, EmptyStateSuggestion::includeHiddenAndCaches,
          EmptyStateSuggestion::searchHome, EmptyStateSuggestion::searchContents}) {
        // isVisibleTo is used because most of these views are never shown; a button hidden inside
        // the view counts as not offered.
        if (PaneTestTree::shows(view.suggestionButton(suggestion), &view)) {
            shown.push_back(suggestion);
        }
    }
    return shown;
}

TEST(PaneEmptyStateModel, EmptyFolderHasNoSuggestions)
{
    PaneTestTree tree;
    tree.open(0, tree.empty);
    PaneEmptyStateView view(*tree.modelSignals, 0);
    // isShown is a static check on the pane's state alone, so it agrees with what the view
    // displays without needing the view.
    EXPECT_TRUE(PaneEmptyStateView::isShown(tree.model->pane(0)));
    EXPECT_EQ(view.symbolName(), QStringLiteral("folder"));
    EXPECT_EQ(view.messageLabel()->text(), QStringLiteral("This folder is empty."));
    EXPECT_TRUE(shownSuggestions(view).empty());
}

TEST(PaneEmptyStateModel, InAShortPaneTheSymbolGivesWayAndNothingOverlaps)
{
    PaneTestTree tree;
    tree.open(0, tree.empty);
    QWidget host;
    host.resize(400, 300);
    auto* view = new PaneEmptyStateView(*tree.modelSignals, 0, &host);
    host.show();
    // Heights go tall, short, shorter, then tall again, so the last step also checks that the
    // symbol returns after being hidden; only at 240 does it show.
    for (const int height : {240, 90, 70, 240}) {
        SCOPED_TRACE(height);
        view->setGeometry(0, 0, 400, height);
        view->layout()->activate();
        const QRect message = view->messageLabel()->geometry();
        // At every height the whole message must fit inside the view.
        EXPECT_TRUE(view->rect().contains(message));
        if (view->symbolLabel()->isVisible()) {
            // While the symbol shows, its bottom must not pass the message's top.
            EXPECT_LE(view->symbolLabel()->geometry().bottom(), message.top());
        }
        EXPECT_EQ(view->symbolLabel()->isVisible(), height >= 240);
    }
}

TEST(PaneEmptyStateModel, SuggestionsForEachPlace)
{
    using S = EmptyStateSuggestion;
    PaneTestTree tree;
    tree.dir.makeFile("alice/Downloads/box/inner.txt", "inner");
    const std::string archive = tree.dir / "alice/Downloads/box.zip";
    // The shell goes into box first, so the archive stores inner.txt at its top level rather than
    // under the folder path.
    const std::string zip = "cd '" + (tree.dir / "alice/Downloads/box") + "' && zip -qr '" + archive + "' inner.txt";
    // A failing zip command gives a non-zero exit code and ends the test here, before any case
    // opens the archive.
    ASSERT_EQ(std::system(zip.c_str()), 0);
    auto& pane = tree.model->pane(0);
    PaneEmptyStateView view(*tree.modelSignals, 0);
    struct Case {
        VirtualLocation location;
        std::vector<S> expected;
    };
    // Home, with or without a trailing slash, drops Search Home. Archives and smart groups offer
    // only Search Home. The Projects folder and This PC offer all four.
    const Case cases[] = {
        {VirtualLocation::local(tree.projects),
         {S::searchSubfolders, S::includeHiddenAndCaches, S::searchHome, S::searchContents}},
        {VirtualLocation::local(tree.home), {S::searchSubfolders, S::includeHiddenAndCaches, S::searchContents}},
        // The home folder spelled with a trailing slash is still the home folder.
        {VirtualLocation::local(tree.home + "/"), {S::searchSubfolders, S::includeHiddenAndCaches, S::searchContents}},
        {VirtualLocation::smartGroup(SmartGroupKind::screenshots), {S::searchHome}},
        {VirtualLocation::archive(archive, ""), {S::searchHome}},
        {VirtualLocation::thisPC(), {S::searchSubfolders, S::includeHiddenAndCaches, S::searchHome, S::searchContents}},
    };
    for (const Case& c : cases) {
        tree.open(0, c.location);
        // Each case turns subfolders off and filters with a query that matches nothing, so the
        // empty state is the search kind rather than the empty-folder kind.
        pane.updateSearchSubfolders(false);
        pane.updateFilter("zzz-nothing");
        tree.settle();
        EXPECT_TRUE(PaneEmptyStateView::isShown(pane)) << c.location.displayPath();
        EXPECT_EQ(view.symbolName(), QStringLiteral("magnifyingglass"));
        EXPECT_EQ(view.messageLabel()->text(), QStringLiteral("No items match your search."));
        EXPECT_EQ(shownSuggestions(view), c.expected) << c.location.displayPath();
    }
    // The loop ends on This PC, where the subfolders button carries the active style and Search
    // Home does not.
    const auto* subfolders = view.suggestionButton(S::searchSubfolders);
    EXPECT_TRUE(std::get<VexoGlassButtonStyle>(subfolders->buttonStyle()).isActive);
    EXPECT_FALSE(std::get<VexoGlassButtonStyle>(view.suggestionButton(S::searchHome)->buttonStyle()).isActive);

    // Once a scope is on its button goes.
    tree.open(0, tree.projects);
    pane.updateSearchSubfolders(false);
    pane.updateFilter("zzz-nothing");
    // The click sets the tab's hidden scope at once. After settling, only that button is gone and
    // the other three keep their order.
    view.suggestionButton(S::includeHiddenAndCaches)->click();
    EXPECT_TRUE(pane.activeTab().searchIncludeHidden);
    tree.settle();
    EXPECT_EQ(shownSuggestions(view), (std::vector<S>{S::searchSubfolders, S::searchHome, S::searchContents}));
}

TEST(PaneEmptyStateModel, SearchHomeTakesTheQueryToTheHomeFolder)
{
    PaneTestTree tree;
    auto& pane = tree.model->pane(0);
    tree.open(0, tree.projects);
    PaneEmptyStateView view(*tree.modelSignals, 0);
    pane.updateSearchSubfolders(false);
    pane.updateFilter("needle-two");
    tree.settle();
    ASSERT_TRUE(PaneEmptyStateView::isShown(pane));

    // The click moves the pane to home, turns subfolders on and keeps the query. Because a
    // subfolder search is then running, the empty state is not shown.
    view.suggestionButton(EmptyStateSuggestion::searchHome)->click();
    EXPECT_EQ(pane.currentLocation(), VirtualLocation::local(tree.home));
    EXPECT_TRUE(pane.activeTab().searchSubfolders);
    EXPECT_EQ(pane.activeTab().filterQuery, "needle-two");
    EXPECT_TRUE(pane.isSearchingSubfolders());
    EXPECT_FALSE(PaneEmptyStateView::isShown(pane));
    // The search's 300 ms delay passes and it runs, finding needle-two.txt under Projects/sub/deep
    // as the only match.
    tree.finishSearch();
    ASSERT_EQ(pane.visibleEntries().size(), 1u);
    EXPECT_EQ(pane.visibleEntries()[0].name(), "needle-two.txt");
    // Back returns to the folder the search was started from.
    EXPECT_EQ(pane.activeTab().backStack.back(), VirtualLocation::local(tree.projects));
}

} // namespace
