// The address row over a real model on real folders: the path editor's commit in every case it knows, the
// history buttons and the Recent Pages menu, the crumbs with their subfolder menus (filled from the lane,
// and dropped once the menu closed) and drops, the completion list with the newest request winning, the
// archive button of an inactive pane, and the Git pill of a real repository.
#include "VexoTreskApp/Views/Pane/Address/PaneAddressBar.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Support/RightToLeftSupport.h"
#include "Views/Pane/PaneTestTree.h"
#include "VexoTreskApp/Helpers/TreskStatusPill.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Pane/Search/PaneSearchBox.h"
#include "VexoTreskApp/Views/Pane/Address/PaneBreadcrumbBar.h"
#include "VexoTreskApp/Views/Pane/Address/PaneCrumbButton.h"
#include "VexoTreskApp/Views/Pane/Address/PaneGitPillButton.h"
#include "VexoTreskApp/Views/Pane/PaneMenuSymbolButton.h"
#include "VexoTreskApp/Views/Pane/Address/PaneNavIconButton.h"
#include "VexoTreskApp/Views/Pane/Address/PanePathCommit.h"
#include "VexoTreskApp/Views/Pane/Address/PanePathEditor.h"
#include "VexoKitUI/Design/VexoSymbolButton.h"
#include "VexoTreskApp/Views/Pane/Address/PathCompletionList.h"
#include "VexoTreskApp/Views/Pane/TreskPaneView.h"

namespace {

using vexo::app::PaneAddressBar;
using vexo::app::PaneCrumbButton;
using vexo::app::TreskPaneView;
using vexo::app::test::PaneTestTree;
using vexo::viewmodel::Lane;

// Two panes in one window, each with its real frame and address row.
struct AddressBarWindow {
    // Borrowed from the test, which declares its tree before the window, so the model outlives
    // both panes built over it.
    PaneTestTree& tree;
    // Parent of both pane views, so Qt deletes them with it; the pointers in `panes` do not own
    // them.
    QWidget window;
    TreskPaneView* panes[2] = {};

    explicit AddressBarWindow(PaneTestTree& testTree)
        : tree(testTree)
    {
        // Two panes are needed because many tests focus pane 1 and then check that acting on pane
        // 0's row makes pane 0 active again, or deliberately leaves it inactive.
        tree.model->setLayoutMode(PaneLayoutMode::dualHorizontal);
        for (int index : {0, 1}) {
            // The index binds each view to `tree.model->pane(index)`, so pane 0's row always shows
            // the model's first pane.
            panes[index] = new TreskPaneView(*tree.modelSignals, index, &window);
            // Side by side: pane 0 covers x 0 to 699 and pane 1 covers x 700 to 1399, which fills
            // the 1400-wide window.
            panes[index]->setGeometry(index * 700, 0, 700, 420);
        }
        window.resize(1400, 420);
        window.show();
        // One event pass after show lets the first layouts run before a test reads sizes or
        // visibility.
        QCoreApplication::processEvents();
    }
    // The bar is no QObject class of its own, so it is found by its name.
    PaneAddressBar& bar(int index = 0) const
    {
        // The lookup is by object name and returns the first matching descendant of that pane
        // only, so pane 1's bar is never returned for pane 0.
        return *static_cast<PaneAddressBar*>(panes[index]->findChild<QWidget*>(QStringLiteral("addressBar")));
    }
    vexo::viewmodel::TreskPaneState& pane(int index = 0) const { return tree.model->pane(index); }
    // Types `text` into pane 0's editor and commits it, then lets the listing arrive.
    void commit(const std::string& text)
    {
        // Setting the text after edit mode starts makes `text` the value committed, whatever
        // entering edit mode put into the field.
        pane().setEditablePathText("");
        pane().setEditingPath(true);
        pane().setEditablePathText(text);
        // The commit only asks for the path; `settle` then runs the lane job and the listing, so
        // callers see the finished navigation.
        bar().commitPathEdit();
        tree.settle();
    }
    // No toast reads as "", which lets tests expect "" to mean that nothing was reported.
    std::string toast() const { return tree.model->toastMessage->value_or(""); }
    // Cleared so that a later check for "" proves no new toast arrived, rather than an old one
    // lingering.
    void clearToast() { tree.model->toastMessage = std::nullopt; }
    // The texts as a menu shows them: "&&" reads "&".
    std::vector<std::string> menuTexts(QMenu& menu) const
    {
        // Separators become "-"; for example an action text "f12&&x" reads "f12&x", so it compares
        // equal to the folder name on disk.
        std::vector<std::string> texts;
        for (QAction* action : menu.actions()) {
            texts.push_back(action->isSeparator() ? "-"
                                                  : action->text().replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString());
        }
        return texts;
    }
};

VirtualLocation localAt(const std::string& path) { return VirtualLocation::local(path); }

// Every spelling in the list, trimmed and compared without case, including the Turkish name, means
// This PC; a longer text is only a path.
TEST(PaneAddressCommit, ThisPCTypedAnyWayOpensThisPCWhileThisPC2IsAPath)
{
    PaneTestTree tree;
    AddressBarWindow window(tree);
    // The pane reopens Projects on each round, so reaching This PC is a real change and not a
    // leftover from the previous round.
    for (const char* typed : {"  This PC \n", "THIS PC", "bu bilgisayar", "Bu Bilgisayar", "This PC"}) {
        tree.open(0, tree.projects);
        window.commit(typed);
        EXPECT_EQ(window.pane().currentLocation(), VirtualLocation::thisPC()) << typed;
        EXPECT_FALSE(window.pane().isEditingPath()) << typed;
    }
    tree.open(0, tree.projects);
    // "This PC2" is not taken by prefix: it is checked as a path, fails, leaves the location alone
    // and keeps the editor open with an error toast.
    window.commit("This PC2");
    EXPECT_EQ(window.pane().currentLocation(), localAt(tree.projects));
    EXPECT_EQ(window.toast(), "Path not found: This PC2");
    EXPECT_TRUE(window.pane().isEditingPath());
}

// The path is asked on a lane: until it answers the pane shows its loading state and stays where it was;
// a navigation made meanwhile wins over the late answer.
TEST(PaneAddressCommit, ReturnWaitsForTheLaneWithThePaneLoadingAndANewerNavigationWins)
{
    PaneTestTree tree;
    AddressBarWindow window(tree);
    tree.open(0, tree.projects);
    window.clearToast();
    const std::string sub = tree.projects + "/sub";
    // Committing without `settle` freezes the state between the request and the lane's answer.
    window.pane().setEditingPath(true);
    window.pane().setEditablePathText(sub);
    window.bar().commitPathEdit();
    // While the check is pending, both the loading and checking flags are set, yet the location
    // stays Projects until the answer comes back.
    EXPECT_TRUE(window.pane().isLoading());
    EXPECT_TRUE(window.pane().isCheckingPath());
    EXPECT_EQ(window.pane().currentLocation(), localAt(tree.projects));
    tree.settle();
    EXPECT_EQ(window.pane().currentLocation(), localAt(sub));
    EXPECT_FALSE(window.pane().isLoading());
    EXPECT_FALSE(window.pane().isCheckingPath());

    // A missing path is used so a late answer would produce a visible toast if it were not
    // dropped.
    const std::string missing = tree.projects + "/nowhere";
    window.pane().setEditingPath(true);
    window.pane().setEditablePathText(missing);
    window.bar().commitPathEdit();
    EXPECT_TRUE(window.pane().isLoading());
    // The user went elsewhere before the answer: no toast, no jump.
    window.pane().navigate(localAt(tree.empty), true);
    // The lane's late "not found" answer runs here and is expected to be ignored because a newer
    // navigation happened.
    tree.settle();
    EXPECT_EQ(window.pane().currentLocation(), localAt(tree.empty));
    EXPECT_EQ(window.toast(), "");
    EXPECT_FALSE(window.pane().isLoading());

    // A failure ends the loading state and keeps the editor.
    window.pane().setEditingPath(true);
    // The same missing path, now with no navigation in between, so this time the failure is
    // expected to report.
    window.pane().setEditablePathText(missing);
    window.bar().commitPathEdit();
    tree.settle();
    EXPECT_EQ(window.toast(), "Path not found: " + missing);
    EXPECT_FALSE(window.pane().isLoading());
    EXPECT_TRUE(window.pane().isEditingPath());
}

TEST(PaneAddressCommit, ABlankTextLeavesEditModeSilently)
{
    PaneTestTree tree;
    AddressBarWindow window(tree);
    tree.open(0, tree.projects);
    // Recorded so the blank commit can be shown to add no back-stack entry.
    const std::size_t history = window.pane().activeTab().backStack.size();
    // Space, tab and a no-break space all count as blank, so the commit just leaves edit mode.
    window.commit(" \t\u00a0 ");
    EXPECT_FALSE(window.pane().isEditingPath());
    EXPECT_EQ(window.pane().currentLocation(), localAt(tree.projects));
    EXPECT_EQ(window.pane().activeTab().backStack.size(), history);
    EXPECT_EQ(window.toast(), "");
}

TEST(PaneAddressCommit, TildeAndDotDotAreExpandedAndStandardizedBeforeTheTest)
{
    PaneTestTree tree;
    AddressBarWindow window(tree);
    // "~" expands to the tree's home folder.
    window.commit("~");
    EXPECT_EQ(window.pane().currentLocation(), localAt(tree.home));
    // ".." is resolved before the existence test and the editor is refilled with the standardized
    // full path, not the typed "~" form.
    window.commit("~/Desktop/../Documents");
    EXPECT_EQ(window.pane().currentLocation(), localAt(tree.home + "/Documents"));
    EXPECT_EQ(window.pane().editablePathText(), tree.home + "/Documents");
}

TEST(PaneAddressCommit, AFileOpensItsFolderWithTheFileSelectedUnlessTheListingHidesIt)
{
    PaneTestTree tree;
    AddressBarWindow window(tree);
    std::optional<FileEntry> told;
    window.pane().setOnSelectionChanged([&](const std::optional<FileEntry>& entry) { told = entry; });
    // A file path opens its parent folder and selects that file; "sub/.." is folded away first, so
    // Projects opens.
    window.commit(tree.projects + "/sub/../notes.txt");
    EXPECT_EQ(window.pane().currentLocation(), localAt(tree.projects));
    // An assertion, so the `contains` check below only runs once exactly one item is selected.
    ASSERT_EQ(window.pane().selectedIDs().size(), 1u);
    EXPECT_TRUE(window.pane().selectedIDs().contains(tree.projects + "/notes.txt"));

    // A dot file: with hidden files not shown the listing leaves it out, so the folder opens but
    // nothing can be selected.
    tree.dir.makeFile("alice/Projects/.secret", "x");
    window.commit(tree.projects + "/.secret");
    EXPECT_EQ(window.pane().currentLocation(), localAt(tree.projects));
    EXPECT_TRUE(window.pane().selectedIDs().empty());
}

TEST(PaneAddressCommit, TheShownFolderReloadsAndAMissingPathKeepsTheEditor)
{
    PaneTestTree tree;
    AddressBarWindow window(tree);
    tree.open(0, tree.projects);
    // Four entries before a new file appears on disk; committing the already-shown folder must
    // reload and list five.
    EXPECT_EQ(window.pane().visibleEntries().size(), 4u);
    tree.dir.makeFile("alice/Projects/arrived.txt", "x");
    window.commit(tree.projects);
    EXPECT_EQ(window.pane().visibleEntries().size(), 5u);

    // Because ".." is standardized away before the test, a missing intermediate folder does not
    // matter and this lands on home.
    window.commit("~/nowhere/..");
    EXPECT_EQ(window.pane().currentLocation(), localAt(tree.home));
    window.commit("~/nowhere");
    // The toast names the expanded path, while the pane text and the line edit keep the text
    // exactly as typed.
    EXPECT_EQ(window.toast(), "Path not found: " + tree.home + "/nowhere");
    EXPECT_TRUE(*tree.model->toastIsError);
    EXPECT_TRUE(window.pane().isEditingPath());
    EXPECT_EQ(window.pane().editablePathText(), "~/nowhere");
    EXPECT_EQ(window.bar().pathEditor()->field()->text().toStdString(), "~/nowhere");
}

TEST(PaneAddressCommit, ArchiveAndSmartGroupPathsAreNotFoundWhileThisPCCommitsBack)
{
    PaneTestTree tree;
    AddressBarWindow window(tree);
    // The file only needs a name; its content is not a real archive, and the path is expected to
    // fail anyway.
    const std::string archive = tree.dir.makeFile("alice/a.zip", "not really");
    struct Case {
        VirtualLocation location;
        std::string shown;
    };
    const Case cases[] = {
        {VirtualLocation::archive(archive, "docs"), archive + ":/docs"},
        {VirtualLocation::smartGroup(SmartGroupKind::largeFiles), "smart://largeFiles"},
    };
    for (const Case& item : cases) {
        window.pane().navigate(item.location, true);
        window.clearToast();
        // The filler is shown so the synthetic press below reaches a visible widget; the press
        // starts editing with the location's display path.
        window.panes[0]->findChild<QWidget*>(QStringLiteral("breadcrumbFiller"))->show();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(window.bar().breadcrumbBar()->filler(), &press);
        EXPECT_TRUE(window.pane().isEditingPath());
        EXPECT_EQ(window.pane().editablePathText(), item.shown);
        window.bar().commitPathEdit();
        tree.settle();
        EXPECT_EQ(window.toast(), "Path not found: " + item.shown);
        // A failed commit leaves the pane on the archive or smart group it was showing.
        EXPECT_EQ(window.pane().currentLocation(), item.location);
    }
    window.pane().navigate(VirtualLocation::thisPC(), true);
    window.pane().setEditablePathText(VirtualLocation::thisPC().displayPath());
    window.pane().setEditingPath(true);
    // No `settle` follows: committing This PC's display path is expected to take effect at once,
    // without waiting on the lane.
    window.bar().commitPathEdit();
    EXPECT_EQ(window.pane().currentLocation(), VirtualLocation::thisPC());
    EXPECT_FALSE(window.pane().isEditingPath());
}

TEST(PaneAddressHistory, ButtonsFollowTheStacksAndUpLeadsFromTheRootToThisPC)
{
    PaneTestTree tree;
    AddressBarWindow window(tree);
    PaneAddressBar& bar = window.bar();
    // A single fresh tab gives empty back and forward stacks, so both history buttons start
    // disabled.
    tree.model->pane(0).replaceTabs({vexo::viewmodel::TreskTabItem::make(localAt(tree.projects), ViewDisplayMode::list, true)});
    tree.settle();
    EXPECT_FALSE(bar.backButton()->isEnabled());
    EXPECT_FALSE(bar.forwardButton()->isEnabled());
    EXPECT_TRUE(bar.upButton()->isEnabled());
    // The tooltips carry their shortcuts in parentheses.
    EXPECT_EQ(bar.backButton()->toolTip().toStdString(), "Back (Ctrl+[)");
    EXPECT_EQ(bar.upButton()->toolTip().toStdString(), "Up One Level (Ctrl+Up)");

    QMenu& menu = *bar.recentPagesButton()->menu();
    // With no history the menu holds a disabled "No history yet" row, then a separator, then This
    // PC.
    bar.fillRecentPagesMenu(menu);
    EXPECT_EQ(window.menuTexts(menu), (std::vector<std::string>{"No history yet", "-", "This PC"}));
    EXPECT_FALSE(menu.actions().front()->isEnabled());

    // Opening "/" pushes Projects onto the back stack, which enables Back.
    tree.open(0, "/");
    EXPECT_TRUE(bar.backButton()->isEnabled());
    tree.model->focusPane(1);
    // Up from the root leads to This PC, even with pane 1 focused; the click also makes pane 0
    // active, and Up is disabled on This PC.
    bar.upButton()->click();
    tree.settle();
    EXPECT_EQ(*tree.model->activePaneIndex, 0);
    EXPECT_EQ(window.pane().currentLocation(), VirtualLocation::thisPC());
    EXPECT_FALSE(bar.upButton()->isEnabled());

    // Back returns to "/" and enables Forward; Forward goes to This PC again.
    bar.backButton()->click();
    tree.settle();
    EXPECT_EQ(window.pane().currentLocation(), localAt("/"));
    EXPECT_TRUE(bar.forwardButton()->isEnabled());
    bar.forwardButton()->click();
    tree.settle();
    EXPECT_EQ(window.pane().currentLocation(), VirtualLocation::thisPC());
}

TEST(PaneAddressHistory, RecentPagesListsTheTwelveNewestAndNavigatesWithHistory)
{
    PaneTestTree tree;
    AddressBarWindow window(tree);
    std::vector<std::string> folders;
    // Twenty-one folders, f0 to f20; f12 carries an ampersand to check that menu escaping is
    // undone in `menuTexts`.
    for (int index = 0; index < 21; ++index) {
        folders.push_back(tree.dir.makeFolder("alice/Walk/f" + std::to_string(index) + (index == 12 ? "&x" : "")));
    }
    // Starting at f0 and visiting f1 to f20 leaves f0 to f19 on the back stack, twenty entries in
    // all.
    window.pane().replaceTabs({vexo::viewmodel::TreskTabItem::make(localAt(folders[0]), ViewDisplayMode::list, true)});
    for (int index = 1; index < 21; ++index) {
        window.pane().navigate(localAt(folders[static_cast<std::size_t>(index)]), true);
    }
    tree.settle();
    ASSERT_EQ(window.pane().activeTab().backStack.size(), 20u);
    QMenu& menu = *window.bar().recentPagesButton()->menu();
    window.bar().fillRecentPagesMenu(menu);
    std::vector<std::string> expected;
    // The menu lists the twelve newest back entries, newest first: f19 down to f8. The current
    // folder f20 is not listed.
    for (int index = 19; index >= 8; --index) {
        expected.push_back(folders[static_cast<std::size_t>(index)]);
    }
    expected.push_back("-");
    expected.push_back("This PC");
    EXPECT_EQ(window.menuTexts(menu), expected);

    tree.model->focusPane(1);
    // Row 2 is f17, counting f19 as row 0 and f18 as row 1.
    menu.actions()[2]->trigger();
    tree.settle();
    EXPECT_EQ(*tree.model->activePaneIndex, 0);
    EXPECT_EQ(window.pane().currentLocation(), localAt(folders[17]));
    // Picking a page is a new navigation rather than a jump back: f20 goes onto the back stack and
    // the forward stack is cleared.
    EXPECT_EQ(window.pane().activeTab().backStack.back(), localAt(folders[20]));
    EXPECT_TRUE(window.pane().activeTab().forwardStack.empty());
}

TEST(PaneBreadcrumbs, CrumbsShowTheFolderWithTheLastOneStandingOut)
{
    PaneTestTree tree;
    AddressBarWindow window(tree);
    tree.open(0, tree.projects);
    // A reference to the bar's own list, read here before any navigation rebuilds it.
    const auto& pieces = window.bar().breadcrumbBar()->pieces();
    std::vector<std::string> titles;
    for (PaneCrumbButton* piece : pieces) {
        titles.push_back(piece->text().toStdString());
    }
    // The root crumb is titled "File System", followed by one crumb for each path component after
    // "/".
    std::vector<std::string> expected{"File System"};
    for (const auto& part : std::filesystem::path(tree.projects)) {
        if (part != "/") {
            expected.push_back(part.string());
        }
    }
    EXPECT_EQ(titles, expected);
    // Only the last crumb stands out: demibold white text on a fill of about 11% alpha; the others
    // have normal weight and no fill.
    EXPECT_EQ(pieces.back()->look().font.weight(), QFont::DemiBold);
    EXPECT_EQ(pieces.back()->look().color, QColor(Qt::white));
    EXPECT_NEAR(pieces.back()->look().fill.alphaF(), 0.11, 0.01);
    EXPECT_EQ(pieces.front()->look().font.weight(), QFont::Normal);
    EXPECT_FALSE(pieces.front()->look().fill.isValid());
    EXPECT_EQ(window.bar().breadcrumbBar()->rootButton()->look().symbol.toStdString(), "folder.fill");

    tree.model->focusPane(1);
    // The second-to-last crumb is the parent folder, expected to be the home folder.
    pieces[pieces.size() - 2]->click();
    tree.settle();
    EXPECT_EQ(*tree.model->activePaneIndex, 0);
    EXPECT_EQ(window.pane().currentLocation(), localAt(tree.home));
    // At the home folder the root button's symbol is expected to switch to a house.
    EXPECT_EQ(window.bar().breadcrumbBar()->rootButton()->look().symbol.toStdString(), "house.fill");
    window.bar().breadcrumbBar()->rootButton()->click();
    tree.settle();
    EXPECT_EQ(window.pane().currentLocation(), VirtualLocation::thisPC());
}

// Lets the layouts follow what the rows asked for.
void settleLayouts(PaneTestTree& tree)
{
    // Layout requests are posted and resizing a child can post more, so three rounds are run to
    // let the nested layouts settle.
    tree.settle();
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Where the current folder's crumb is drawn, in the crumbs' viewport.
QRect currentCrumbInView(const vexo::app::PaneBreadcrumbBar& crumbs)
{
    // The current crumb sits inside a strip that can be scrolled under the viewport; its position
    // is mapped to viewport coordinates so a `contains` check tells whether it is fully visible.
    const PaneCrumbButton* current = crumbs.pieces().back();
    return QRect(current->mapTo(crumbs.crumbViewport(), QPoint(0, 0)), current->size());
}

TEST(PaneBreadcrumbs, ShortOfRoomTheAncestorsEllipsizeFirstAndTheCurrentFolderStaysInView)
{
    PaneTestTree tree;
    AddressBarWindow window(tree);
    // A very long current folder name, so that at narrow widths even the current crumb must be
    // cut.
    const std::string deep = tree.dir.makeFolder("alice/Projects/Holiday 2024/Photos from the long weekend by the sea");
    tree.open(0, localAt(deep));
    vexo::app::PaneBreadcrumbBar& crumbs = *window.bar().breadcrumbBar();
    const auto& pieces = crumbs.pieces();
    vexo::app::PaneSearchBox* search = window.panes[0]->searchBox();
    // The width the strip asks for; no pane width may make the viewport wider than this.
    const int naturalStrip = crumbs.crumbViewport()->sizeHint().width();

    struct Case {
        int paneWidth;
        bool searchFull;      // the search box at its full width
        bool ancestorsElided; // some ancestor drawn with "…"
        bool currentElided;   // the current folder itself cut in its middle
    };
    // At 1400 everything fits; at 660 the search box shrinks and ancestors elide; at 430 the
    // search box is at its least width and the current folder is cut as well.
    const Case cases[] = {
        {1400, true, false, false},
        {660, false, true, false},
        {430, false, true, true},
    };
    for (const Case& c : cases) {
        window.panes[0]->resize(c.paneWidth, 420);
        settleLayouts(tree);
        SCOPED_TRACE(c.paneWidth);
        EXPECT_EQ(search->width() == vexo::app::PaneSearchBox::kWidth, c.searchFull);
        if (!c.searchFull && !c.currentElided) {
            // The search box gives way before the current folder does.
            EXPECT_LT(search->width(), vexo::app::PaneSearchBox::kWidth);
        }
        if (c.currentElided) {
            EXPECT_EQ(search->width(), search->leastWidth());
        }
        bool ancestorElided = false;
        // Only ancestors are checked; the last piece is the current folder, which is tested on its
        // own below.
        for (std::size_t index = 0; index + 1 < pieces.size(); ++index) {
            ancestorElided = ancestorElided || pieces[index]->isElided();
            // Leftmost first: an elided ancestor has only elided ones (at their "…") before it.
            if (pieces[index]->isElided() && index > 0) {
                EXPECT_EQ(pieces[index - 1]->shownTitle(), QStringLiteral("…")) << index;
            }
        }
        EXPECT_EQ(ancestorElided, c.ancestorsElided);
        EXPECT_EQ(pieces.back()->isElided(), c.currentElided) << pieces.back()->shownTitle().toStdString();
        if (c.currentElided) {
            const QString shown = pieces.back()->shownTitle();
            // The current folder is cut in the middle, so both its start and its end stay
            // readable.
            EXPECT_TRUE(shown.contains(QStringLiteral("…")) && !shown.startsWith(QStringLiteral("…"))
                        && !shown.endsWith(QStringLiteral("…")))
                << shown.toStdString();
        }
        EXPECT_TRUE(crumbs.crumbViewport()->rect().contains(currentCrumbInView(crumbs)));
        // Fitting is done by eliding rather than by letting the viewport grow past the strip's
        // natural width.
        EXPECT_LE(crumbs.crumbViewport()->width(), naturalStrip);
    }
}

TEST(PaneBreadcrumbs, TheStripShowsItsEndAfterEveryNavigationAndLanguageChange)
{
    PaneTestTree tree;
    AddressBarWindow window(tree);
    // A narrow pane, so the deep path can never fit and the strip must be scrolled to its end.
    window.panes[0]->resize(360, 420);
    vexo::app::PaneBreadcrumbBar& crumbs = *window.bar().breadcrumbBar();
    const std::string deep = tree.dir.makeFolder("alice/Projects/a rather long folder name/another long one/third");
    const auto expectEndInView = [&](const char* when) {
        SCOPED_TRACE(when);
        const QRect current = currentCrumbInView(crumbs);
        EXPECT_TRUE(crumbs.crumbViewport()->rect().contains(current));
        // The strip ends at the viewport's right edge (its margin and the last chevron after the crumb).
        const QWidget* strip = crumbs.pieces().back()->parentWidget();
        // Together with the next check, the strip's right edge is expected within 2 px of the
        // viewport's last column.
        EXPECT_LE(strip->geometry().right(), crumbs.crumbViewport()->width() - 1);
        EXPECT_GE(strip->geometry().right(), crumbs.crumbViewport()->width() - 3);
    };
    tree.open(0, localAt(deep));
    settleLayouts(tree);
    expectEndInView("deep folder");
    tree.open(0, localAt(tree.projects));
    tree.open(0, localAt(deep));
    settleLayouts(tree);
    expectEndInView("back in the deep folder");
    // Copying, editing and assigning back notifies observers; the Turkish titles change crumb
    // widths, so the strip must scroll to its end again.
    TreskSettings settings = tree.model->settings.get();
    settings.language = VexoLanguage::tr;
    tree.model->settings = settings;
    settleLayouts(tree);
    expectEndInView("after the language change");
    // Wide enough for every crumb: the strip is expected back at x 0 with nothing elided.
    window.panes[0]->resize(1300, 420);
    settleLayouts(tree);
    // With room for everything, the strip starts at the left again.
    EXPECT_EQ(crumbs.pieces().back()->parentWidget()->x(), 0);
    EXPECT_FALSE(crumbs.pieces().front()->isElided());
}

TEST(PaneGitPill, TheBranchGivesWayBeforeTheCurrentFolder)
{
    PaneTestTree tree;
    AddressBarWindow window(tree);
    vexo::app::PaneGitPillButton* pill = window.bar().gitPill();
    // A long branch name with three changes, so the pill has a wide natural size to give up.
    pill->setReport("feature/a-rather-long-branch-name", 3);
    pill->show();
    tree.open(0, localAt(tree.projects));
    const int natural = pill->sizeHint().width();
    window.panes[0]->resize(1400, 420);
    settleLayouts(tree);
    EXPECT_EQ(pill->width(), natural);
    // At 480 px the pill is narrower than its natural width but not below its minimum, the search
    // box is at its least width, and the current folder is still not cut.
    window.panes[0]->resize(480, 420);
    settleLayouts(tree);
    EXPECT_LT(pill->width(), natural);
    EXPECT_GE(pill->width(), pill->minimumSizeHint().width());
    EXPECT_EQ(window.panes[0]->searchBox()->width(), window.panes[0]->searchBox()->leastWidth());
    EXPECT_FALSE(window.bar().breadcrumbBar()->pieces().back()->isElided());
}

TEST(PaneBreadcrumbs, SubfolderMenuFillsFromTheLaneWithFoldersOnly)
{
    PaneTestTree tree;
    AddressBarWindow window(tree);
    const std::string base = tree.dir.makeFolder("alice/Menu");
    // Sixty-four subfolders, plus an .app folder, a hidden folder and a file, to test the cap and
    // the filters.
    for (int index = 0; index < 64; ++index) {
        tree.dir.makeFolder("alice/Menu/d" + std::to_string(index));
    }
    tree.dir.makeFolder("alice/Menu/Tool.app");
    tree.dir.makeFolder("alice/Menu/.hidden-dir");
    tree.dir.makeFile("alice/Menu/a-file.txt", "x");
    const std::string small = tree.dir.makeFolder("alice/Small");
    tree.dir.makeFolder("alice/Small/.cache");
    tree.dir.makeFolder("alice/Small/Rock & Roll");
    tree.dir.makeFile("alice/Small/file", "x");
    tree.open(0, small);
    auto* crumbs = window.bar().breadcrumbBar();
    QMenu menu;
    crumbs->fillSubfolderMenu(menu, small);
    // Until the lane answers, the menu holds only a "…" row, and exactly one userInitiated job is
    // pending.
    EXPECT_EQ(window.menuTexts(menu), (std::vector<std::string>{"…"}));
    EXPECT_EQ(tree.lanes->pending(Lane::userInitiated), 1u);
    tree.settle();
    // Only folders that are not hidden are listed; the file and ".cache" are absent.
    EXPECT_EQ(window.menuTexts(menu), (std::vector<std::string>{"Rock & Roll"}));

    // With hidden files shown, a new fill lists ".cache" before "Rock & Roll".
    tree.model->settings.modify([](TreskSettings& settings) { settings.showHiddenFiles = true; });
    tree.settle();
    crumbs->fillSubfolderMenu(menu, small);
    tree.settle();
    EXPECT_EQ(window.menuTexts(menu), (std::vector<std::string>{".cache", "Rock & Roll"}));

    tree.model->settings.modify([](TreskSettings& settings) { settings.showHiddenFiles = false; });
    crumbs->fillSubfolderMenu(menu, base);
    tree.settle();
    const auto texts = window.menuTexts(menu);
    // The big folder yields sixty rows, starting at "d0", with neither the .app folder nor the
    // file among them.
    EXPECT_EQ(texts.size(), 60u);
    EXPECT_EQ(texts.front(), "d0");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Tool.app"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "a-file.txt"), 0);

    // An empty folder and a missing one both give a single "No subfolders" row.
    crumbs->fillSubfolderMenu(menu, tree.projects + "/Empty");
    tree.settle();
    EXPECT_EQ(window.menuTexts(menu), (std::vector<std::string>{"No subfolders"}));
    crumbs->fillSubfolderMenu(menu, tree.dir / "alice/missing");
    tree.settle();
    EXPECT_EQ(window.menuTexts(menu), (std::vector<std::string>{"No subfolders"}));

    crumbs->fillSubfolderMenu(menu, small);
    tree.settle();
    tree.model->focusPane(1);
    // Picking a row navigates pane 0 into that subfolder and makes pane 0 active.
    menu.actions().front()->trigger();
    tree.settle();
    EXPECT_EQ(*tree.model->activePaneIndex, 0);
    EXPECT_EQ(window.pane().currentLocation(), localAt(small + "/Rock & Roll"));
}

TEST(PaneBreadcrumbs, AListingThatAnswersAfterTheMenuClosedIsDropped)
{
    PaneTestTree tree;
    AddressBarWindow window(tree);
    tree.open(0, tree.projects);
    // The chevron after the last crumb, whose menu lists the current folder's subfolders.
    auto* chevron = window.bar().breadcrumbBar()->subfolderButtons().back();
    QMenu* menu = chevron->menu();
    // Emitting the signals directly acts like opening and closing the menu without running a popup
    // event loop.
    emit menu->aboutToShow();
    EXPECT_EQ(window.menuTexts(*menu), (std::vector<std::string>{"…"}));
    emit menu->aboutToHide();
    // The listing answers after the menu closed and is dropped, so the placeholder stays.
    tree.settle();
    EXPECT_EQ(window.menuTexts(*menu), (std::vector<std::string>{"…"}));
    // Opening again asks again; this time the answer arrives while the menu is open and fills it.
    emit menu->aboutToShow();
    tree.settle();
    EXPECT_EQ(window.menuTexts(*menu), (std::vector<std::string>{"Empty", "sub"}));
}

TEST(PaneBreadcrumbs, DropsOnACrumbMoveOrCopyWithTheCopyModifier)
{
    PaneTestTree tree;
    AddressBarWindow window(tree);
    tree.open(0, tree.projects + "/sub");
    const auto& pieces = window.bar().breadcrumbBar()->pieces();
    // The crumb for Projects, the parent of the shown folder `sub`.
    PaneCrumbButton* projectsCrumb = pieces[pieces.size() - 2];
    const std::string moved = tree.dir.makeFile("alice/Downloads/move-me.txt", "m");
    // A plain drop moves the file into the crumb's folder: it appears there and is gone from
    // Downloads.
    EXPECT_TRUE(PaneTestTree::dropURIList(*projectsCrumb, PaneTestTree::fileURL(moved)));
    tree.settle();
    EXPECT_TRUE(PaneTestTree::exists(tree.projects + "/move-me.txt"));
    EXPECT_FALSE(PaneTestTree::exists(moved));

    // With the copy modifier held, the same drop copies instead, and the source stays in place.
    tree.modifiers->copyDown = true;
    const std::string copied = tree.dir.makeFile("alice/Downloads/copy-me.txt", "c");
    EXPECT_TRUE(PaneTestTree::dropURIList(*projectsCrumb, PaneTestTree::fileURL(copied)));
    tree.settle();
    EXPECT_TRUE(PaneTestTree::exists(tree.projects + "/copy-me.txt"));
    EXPECT_TRUE(PaneTestTree::exists(copied));
    // Dropping on a crumb does not navigate the pane.
    EXPECT_EQ(window.pane().currentLocation(), localAt(tree.projects + "/sub"));
}

TEST(PaneBreadcrumbs, ArchiveButtonOfAnInactivePaneNavigatesWithoutFocusingIt)
{
    PaneTestTree tree;
    AddressBarWindow window(tree);
    const std::string archive = tree.dir.makeFile("alice/Downloads/pack.zip", "zip");
    // Pane 1 shows a folder inside an archive while pane 0 stays active.
    tree.open(1, VirtualLocation::archive(archive, "docs/inner"));
    tree.model->focusPane(0);
    const auto& pieces = window.bar(1).breadcrumbBar()->pieces();
    // In an archive there are two crumbs: the archive's name and "/ inner path", with no subfolder
    // chevrons.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->text().toStdString(), "pack.zip");
    EXPECT_EQ(pieces[1]->text().toStdString(), "/ docs/inner");
    EXPECT_TRUE(window.bar(1).breadcrumbBar()->subfolderButtons().empty());
    // Clicking the archive's crumb opens the folder that holds the archive, here Downloads, in
    // pane 1 without making pane 1 active.
    pieces[0]->click();
    tree.settle();
    EXPECT_EQ(window.pane(1).currentLocation(), localAt(tree.home + "/Downloads"));
    EXPECT_EQ(*tree.model->activePaneIndex, 0);
}

TEST(PaneAddressModes, TheStateTableOfBrowsingAndEditingHolds)
{
    PaneTestTree tree;
    AddressBarWindow window(tree);
    PaneAddressBar& bar = window.bar();
    tree.open(0, tree.projects);
    // Visibility relative to the bar ignores the window's own state; editing means the editor is
    // shown and the crumbs are hidden.
    auto editing = [&] { return bar.pathEditor()->isVisibleTo(&bar) && !bar.breadcrumbBar()->isVisibleTo(&bar); };
    EXPECT_FALSE(editing());

    // The filler starts editing with the display path; the pane becomes active.
    tree.model->focusPane(1);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // A synthetic press on the filler, sent while pane 1 is active.
    QCoreApplication::sendEvent(bar.breadcrumbBar()->filler(), &press);
    EXPECT_TRUE(editing());
    EXPECT_EQ(*tree.model->activePaneIndex, 0);
    EXPECT_EQ(bar.pathEditor()->field()->text().toStdString(), tree.projects);
    // A click that starts editing is there to type: the field takes the keys with the path selected.
    EXPECT_EQ(window.window.focusWidget(), bar.pathEditor()->field());
    EXPECT_EQ(bar.pathEditor()->field()->selectedText().toStdString(), tree.projects);

    // Typing writes the pane's text; the close button keeps it.
    bar.pathEditor()->field()->setText(QString());
    QTest::keyClicks(bar.pathEditor()->field(), "/typed");
    EXPECT_EQ(window.pane().editablePathText(), "/typed");
    // Leaving edit mode keeps the typed text in the pane state.
    bar.pathEditor()->leaveButton()->click();
    EXPECT_FALSE(editing());
    EXPECT_EQ(window.pane().editablePathText(), "/typed");

    // Refresh keeps edit mode and the text; Back puts the new location's path in.
    window.pane().setEditingPath(true);
    // Refresh stays in edit mode and keeps the text, while Back refills the editor with the new
    // location's display path.
    bar.refreshButton()->click();
    tree.settle();
    EXPECT_TRUE(editing());
    EXPECT_EQ(window.pane().editablePathText(), "/typed");
    bar.backButton()->click();
    tree.settle();
    EXPECT_TRUE(editing());
    EXPECT_EQ(window.pane().editablePathText(), window.pane().currentLocation().displayPath());

    // Up is a navigation: browsing again. Return commits.
    bar.upButton()->click();
    tree.settle();
    EXPECT_FALSE(editing());
    window.pane().setEditingPath(true);
    window.pane().setEditablePathText(tree.projects);
    // Return in the field commits the text and leaves edit mode.
    QTest::keyClick(bar.pathEditor()->field(), Qt::Key_Return);
    tree.settle();
    EXPECT_FALSE(editing());
    EXPECT_EQ(window.pane().currentLocation(), localAt(tree.projects));
}

TEST(PaneAddressCompletion, SuggestionsFollowTheTextAndTheNewestRequestWins)
{
    PaneTestTree tree;
    AddressBarWindow window(tree);
    PaneAddressBar& bar = window.bar();
    const std::string base = tree.dir.makeFolder("alice/x");
    // Mixed-case names plus a hidden folder and an .app folder, so the filters can be checked.
    for (const char* name : {"Docs", "downloads", "Data", ".dot", "Tool.app"}) {
        tree.dir.makeFolder(std::string("alice/x/") + name);
    }
    for (int index = 0; index < 10; ++index) {
        tree.dir.makeFolder("alice/x/m" + std::to_string(index));
    }
    // A file whose name starts with "Doc"; suggestions list folders only, so it never appears.
    tree.dir.makeFile("alice/x/Doc-file", "x");
    QWidget* slot = window.panes[0]->completionSlot();
    // No rows are reported while the completion slot is hidden, so an empty vector also means
    // "list not shown".
    auto shownRows = [&] {
        std::vector<std::string> rows;
        if (slot->isVisibleTo(window.panes[0])) {
            for (QWidget* row : bar.completionList()->rows()) {
                rows.push_back(static_cast<QAbstractButton*>(row)->text().toStdString());
            }
        }
        return rows;
    };
    window.pane().setEditingPath(true);
    window.pane().setEditablePathText(base + "/Do");
    tree.settle();
    // The prefix matches without regard to case, and rows under home are shown with "~".
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"~/x/Docs", "~/x/downloads"}));
    window.pane().setEditablePathText(base + "/");
    tree.settle();
    // A bare "/" gives eight rows although more visible folders match, so the list stops at eight.
    EXPECT_EQ(shownRows().size(), 8u);
    window.pane().setEditablePathText(base + "/.");
    tree.settle();
    // A typed "." prefix is what brings hidden folders into the suggestions.
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"~/x/.dot"}));
    // Blank text hides the list.
    window.pane().setEditablePathText("   ");
    tree.settle();
    EXPECT_TRUE(shownRows().empty());

    // Two requests answered in reverse order: the older answer never shows.
    window.pane().setEditablePathText(base + "/Da");
    window.pane().setEditablePathText(base + "/Do");
    // Two jobs are queued, for "Da" and then for "Do"; index 1 is run first, so the newer request
    // answers before the older one.
    ASSERT_EQ(tree.lanes->pending(Lane::userInitiated), 2u);
    ASSERT_TRUE(tree.lanes->runJob(Lane::userInitiated, 1));
    tree.executor->runUntilIdle();
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"~/x/Docs", "~/x/downloads"}));
    // The older "Da" answer arrives last and is expected to be dropped, leaving the rows
    // unchanged.
    tree.settle();
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"~/x/Docs", "~/x/downloads"}));

    // A row shown with "~" commits the full path and leaves edit mode.
    static_cast<QAbstractButton*>(bar.completionList()->rows().front())->click();
    tree.settle();
    EXPECT_EQ(window.pane().currentLocation(), localAt(base + "/Docs"));
    EXPECT_FALSE(window.pane().isEditingPath());
    EXPECT_FALSE(slot->isVisibleTo(window.panes[0]));
}

TEST(PaneGitPill, ShowsTheBranchCleanOrDirtyAndOnlyInsideAWorkTree)
{
    PaneTestTree tree;
    // Git badges are switched on before the panes are built.
    tree.model->settings.modify([](TreskSettings& settings) { settings.showGitBadges = true; });
    AddressBarWindow window(tree);
    const std::string repo = tree.dir.makeFolder("alice/repo");
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        tree.dir.makeFile(std::string("alice/repo/") + name, "one\n");
    }
    // A fixed branch name, an inline identity and signing turned off make the commit work on any
    // machine that has git.
    const std::string git = "cd '" + repo + "' && git -c init.defaultBranch=main init -q && git add -A && "
                            "git -c user.name=t -c user.email=t@t -c commit.gpgsign=false commit -qm first";
    ASSERT_EQ(std::system(git.c_str()), 0);
    auto* pill = window.bar().gitPill();

    tree.open(0, repo);
    ASSERT_TRUE(window.pane().gitReport().has_value());
    EXPECT_TRUE(pill->isVisibleTo(&window.bar()));
    EXPECT_EQ(pill->pill()->text().toStdString(), "main");
    // A clean work tree shows the bare branch name in the success colour.
    EXPECT_EQ(pill->pill()->color(), vexo::app::TreskVisualStyle::success());

    // Changing three tracked files makes the pill read "main •3" in the warning colour with the
    // branch symbol.
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        tree.dir.makeFile(std::string("alice/repo/") + name, "two\n");
    }
    window.pane().reload();
    tree.settle();
    EXPECT_EQ(pill->pill()->text().toStdString(), "main •3");
    EXPECT_EQ(pill->pill()->color(), vexo::app::TreskVisualStyle::warning());
    EXPECT_EQ(pill->pill()->symbol().value_or("").toStdString(), "arrow.triangle.branch");

    tree.model->focusPane(1);
    // Clicking pane 0's pill while pane 1 is active leaves pane 1 active.
    pill->click();
    tree.settle();
    EXPECT_EQ(*tree.model->activePaneIndex, 1);

    // Outside a work tree the pill is hidden.
    tree.open(0, tree.projects);
    EXPECT_FALSE(pill->isVisibleTo(&window.bar()));
}

TEST(PanePathEditorDirection, APathReadsLeftToRightInARightToLeftInterface)
{
    // Keeps the interface right-to-left for this test's scope.
    const vexo::app::test::RightToLeftRun rightToLeft;
    vexo::app::PanePathEditor editor;
    editor.resize(320, vexo::app::PanePathEditor::kHeight);
    editor.setText(QStringLiteral("~/Projects/notes"));
    editor.show();
    EXPECT_EQ(editor.layoutDirection(), Qt::RightToLeft);
    QLineEdit* field = editor.field();
    // The field is forced left-to-right so a path keeps its order inside a right-to-left row.
    EXPECT_EQ(field->layoutDirection(), Qt::LeftToRight);
    // The text starts at the field's left edge with its "~": a right-to-left line would put "~/" at the far end.
    EXPECT_EQ(field->cursorPositionAt(QPoint(1, field->height() / 2)), 0);
}

} // namespace
