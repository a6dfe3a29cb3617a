// The tab bar over a real model: its chips and their close marks, the chip menu as it stands when opened and
// what its entries do (closed tabs recorded and reopened into their own panes), the new-tab button, clicks on
// a chip of a pane that is not active, files dropped on chips moved or copied by the real transfer, and a
// bar too narrow for its chips.
#include "VexoTreskApp/Views/Pane/Tabs/PaneTabBar.h"

#include <QAction>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Views/Pane/PaneTestTree.h"
#include "VexoTreskApp/Views/Pane/Tabs/PaneNewTabButton.h"
#include "VexoTreskApp/Views/Pane/Tabs/PaneTabChip.h"

namespace {

using vexo::app::PaneTabBar;
using vexo::app::PaneTabChip;
using vexo::app::test::PaneTestTree;

// Menu entries are listed by text, with separators as "—", so a whole menu layout can be compared
// as one vector.
std::vector<std::string> tabMenuTitles(QMenu& menu)
{
    std::vector<std::string> titles;
    for (QAction* action : menu.actions()) {
        titles.push_back(action->isSeparator() ? "—" : action->text().toStdString());
    }
    return titles;
}

// Chooses the entry of the tab's menu with this title; false when the menu has none.
bool chooseTabMenuEntry(PaneTabBar& bar, const std::string& tabID, const std::string& title)
{
    // The menu is built fresh for the tab and owned here. QAction::trigger runs the entry's
    // handler before the menu is deleted.
    std::unique_ptr<QMenu> menu(bar.makeChipMenu(tabID));
    for (QAction* action : menu->actions()) {
        if (action->text().toStdString() == title) {
            action->trigger();
            return true;
        }
    }
    return false;
}

// The display titles of the pane's tabs, in tab order.
std::vector<std::string> tabTitles(const vexo::viewmodel::TreskPaneState& pane)
{
    std::vector<std::string> titles;
    for (const auto& tab : pane.tabs()) {
        titles.push_back(tab.location.displayTitle());
    }
    return titles;
}

// A pane with tabs at these folders (the first replaces the pane's own), the first active.
void openTabs(PaneTestTree& tree, int paneIndex, const std::vector<std::string>& folders)
{
    auto& pane = tree.model->pane(paneIndex);
    // The first folder replaces the pane's current location. The others are added as new tabs,
    // which can change the active tab, so the first tab's ID is kept and selected again.
    tree.open(paneIndex, folders.front());
    const std::string first = pane.activeTabID();
    for (std::size_t i = 1; i < folders.size(); ++i) {
        pane.addTab(VirtualLocation::local(folders[i]));
    }
    pane.selectTab(first);
    tree.settle();
}

// The default point is for plain clicks on the chip. Close clicks pass the center of the close
// mark instead.
void clickChip(PaneTabChip& chip, QPoint at = QPoint(6, 6)) { QTest::mouseClick(&chip, Qt::LeftButton, {}, at); }

TEST(PaneTabBarModel, ALonelyTabHasNoCloseControls)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    PaneTabBar bar(*tree.modelSignals, 0);
    // A single tab is active but not closable and has an empty close-mark area. Its menu has no
    // close entries, only a trailing separator.
    ASSERT_EQ(bar.chips().size(), 1u);
    const PaneTabChip& chip = *bar.chips()[0];
    EXPECT_TRUE(chip.state().active);
    EXPECT_FALSE(chip.state().closable);
    EXPECT_TRUE(chip.closeMarkRect().isEmpty());
    EXPECT_EQ(chip.state().title, QStringLiteral("Projects"));
    EXPECT_EQ(chip.state().symbol, QStringLiteral("folder.fill"));
    std::unique_ptr<QMenu> menu(bar.makeChipMenu(chip.state().tabID));
    EXPECT_EQ(tabMenuTitles(*menu),
              (std::vector<std::string>{"Pin Tab", "Duplicate Tab", "Open in Opposite Pane", "—"}));
}

TEST(PaneTabBarModel, APinnedTabAmongThreeAndClosingOthersKeepsEveryPinnedTab)
{
    PaneTestTree tree;
    openTabs(tree, 0, {tree.projects, tree.home, tree.empty, tree.home + "/Downloads"});
    auto& pane = tree.model->pane(0);
    // Tabs 0 (Projects) and 2 (Empty) are pinned.
    const std::string pinned = pane.tabs()[0].id;
    pane.togglePinTab(pinned);
    pane.togglePinTab(pane.tabs()[2].id);
    PaneTabBar bar(*tree.modelSignals, 0);
    const PaneTabChip& chip = *bar.chipFor(pinned);
    EXPECT_TRUE(chip.state().pinned);
    EXPECT_FALSE(chip.state().closable);
    // Pinned tabs lead: "Empty" moved up to second place.
    EXPECT_TRUE(bar.chips()[1]->state().pinned);
    // The third chip is not pinned, so it can be closed.
    EXPECT_TRUE(bar.chips()[2]->state().closable);
    std::unique_ptr<QMenu> menu(bar.makeChipMenu(pinned));
    // A pinned tab's menu offers Unpin Tab and the group close entries, but no Close Tab.
    EXPECT_EQ(tabMenuTitles(*menu), (std::vector<std::string>{"Unpin Tab", "Duplicate Tab", "Open in Opposite Pane", "—",
                                                              "Close Other Tabs", "Close Tabs to the Right"}));

    // Every entry carries its symbol.
    for (QAction* action : menu->actions()) {
        EXPECT_TRUE(action->isSeparator() || !action->icon().isNull()) << action->text().toStdString();
    }

    // Closing the others from a pinned tab keeps both pinned tabs. The two unpinned ones, alice
    // and Downloads, are recorded in closedTabs in their tab order.
    ASSERT_TRUE(chooseTabMenuEntry(bar, pinned, "Close Other Tabs"));
    EXPECT_EQ(tabTitles(pane), (std::vector<std::string>{"Projects", "Empty"}));
    ASSERT_EQ(tree.model->closedTabs->size(), 2u);
    EXPECT_EQ(tree.model->closedTabs->at(0).tab.location.displayTitle(), "alice");
    EXPECT_EQ(tree.model->closedTabs->at(1).tab.location.displayTitle(), "Downloads");
    EXPECT_EQ(bar.chips().size(), 2u);
    // The menu now offers the closed tabs back.
    menu.reset(bar.makeChipMenu(pinned));
    // Once tabs are closed, the reopen entry comes last in the menu.
    EXPECT_EQ(tabMenuTitles(*menu).back(), "Reopen Closed Tab (Ctrl+Shift+T)");
}

TEST(PaneTabBarModel, ClosingTabsToTheRightOfTheLastChipClosesNothing)
{
    PaneTestTree tree;
    openTabs(tree, 0, {tree.projects, tree.home, tree.empty});
    auto& pane = tree.model->pane(0);
    PaneTabBar bar(*tree.modelSignals, 0);
    // The last chip has nothing to its right, so nothing is closed and nothing is recorded.
    ASSERT_TRUE(chooseTabMenuEntry(bar, pane.tabs().back().id, "Close Tabs to the Right"));
    EXPECT_EQ(pane.tabs().size(), 3u);
    EXPECT_TRUE(tree.model->closedTabs->empty());

    // From the first chip the two after it go, recorded in their order.
    ASSERT_TRUE(chooseTabMenuEntry(bar, pane.tabs().front().id, "Close Tabs to the Right"));
    EXPECT_EQ(tabTitles(pane), (std::vector<std::string>{"Projects"}));
    ASSERT_EQ(tree.model->closedTabs->size(), 2u);
    // From the first chip, alice and Empty are closed in order, so Empty is the second record.
    EXPECT_EQ(tree.model->closedTabs->at(1).tab.location.displayTitle(), "Empty");
}

TEST(PaneTabBarModel, ReopeningBringsTabsBackNewestFirstIntoTheirOwnPanes)
{
    PaneTestTree tree;
    tree.model->setLayoutMode(PaneLayoutMode::dualHorizontal);
    openTabs(tree, 0, {tree.projects, tree.home, tree.empty});
    openTabs(tree, 1, {tree.home + "/Downloads", tree.home + "/Desktop"});
    PaneTabBar first(*tree.modelSignals, 0);
    PaneTabBar second(*tree.modelSignals, 1);
    for (PaneTabBar* bar : {&first, &second}) {
        // Both bars are shown at 700 px so their chips get real geometry and their close marks can
        // be clicked.
        bar->resize(700, bar->sizeHint().height());
        bar->show();
    }
    QCoreApplication::processEvents();

    // Two closed with the close mark in pane 0 ("alice", then "Empty"), one from the menu in pane 1.
    for (const char* title : {"alice", "Empty"}) {
        // The chip is found by title. If two chips had the same title, the last one would be used.
        PaneTabChip* chip = nullptr;
        for (PaneTabChip* candidate : first.chips()) {
            if (candidate->state().title == QString::fromLatin1(title)) {
                chip = candidate;
            }
        }
        ASSERT_NE(chip, nullptr) << title;
        // The close mark is clicked at its center. Events are then processed so the click lands
        // before the next chip lookup.
        clickChip(*chip, chip->closeMarkRect().center());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(tabTitles(tree.model->pane(0)), (std::vector<std::string>{"Projects"}));
    // Closing focuses nothing.
    const int activeBefore = *tree.model->activePaneIndex;
    // Desktop is closed from pane 1's menu, making three records: alice, Empty and Desktop.
    ASSERT_TRUE(chooseTabMenuEntry(second, tree.model->pane(1).tabs()[1].id, "Close Tab"));
    EXPECT_EQ(*tree.model->activePaneIndex, activeBefore);
    ASSERT_EQ(tree.model->closedTabs->size(), 3u);

    const std::string reopen = "Reopen Closed Tab (Ctrl+Shift+T)";
    // The reopen entry in pane 0's menu brings back the newest record, Desktop, into pane 1, the
    // pane it came from. The next two reopens return Empty and then alice to pane 0.
    ASSERT_TRUE(chooseTabMenuEntry(first, tree.model->pane(0).activeTabID(), reopen));
    EXPECT_EQ(tabTitles(tree.model->pane(1)), (std::vector<std::string>{"Downloads", "Desktop"}));
    ASSERT_TRUE(chooseTabMenuEntry(second, tree.model->pane(1).activeTabID(), reopen));
    EXPECT_EQ(tabTitles(tree.model->pane(0)), (std::vector<std::string>{"Projects", "Empty"}));
    ASSERT_TRUE(chooseTabMenuEntry(first, tree.model->pane(0).activeTabID(), reopen));
    EXPECT_EQ(tabTitles(tree.model->pane(0)), (std::vector<std::string>{"Projects", "Empty", "alice"}));
    EXPECT_TRUE(tree.model->closedTabs->empty());
    tree.settle();
    // After settling, each bar's chips match its pane's tabs.
    EXPECT_EQ(first.chips().size(), 3u);
    EXPECT_EQ(second.chips().size(), 2u);
}

TEST(PaneTabBarModel, TheNewTabButtonOpensThisPCAtTheEndAndFocusesThePane)
{
    PaneTestTree tree;
    tree.model->setLayoutMode(PaneLayoutMode::dualHorizontal);
    // Pane 0 is focused while the bar serves pane 1, so the focus change can be seen.
    tree.model->focusPane(0);
    tree.open(1, tree.projects);
    PaneTabBar bar(*tree.modelSignals, 1);
    // The new-tab button appends a This PC tab, makes it active and focuses pane 1.
    bar.newTabButton()->click();
    tree.settle();
    auto& pane = tree.model->pane(1);
    EXPECT_EQ(*tree.model->activePaneIndex, 1);
    ASSERT_EQ(pane.tabs().size(), 2u);
    EXPECT_NE(pane.tabs().back().location.getIf<VirtualLocation::ThisPC>(), nullptr);
    EXPECT_EQ(pane.activeTabID(), pane.tabs().back().id);
    ASSERT_EQ(bar.chips().size(), 2u);
    EXPECT_TRUE(bar.chips()[1]->state().active);
    EXPECT_EQ(bar.chips()[1]->state().symbol, QStringLiteral("desktopcomputer"));
    EXPECT_EQ(bar.newTabButton()->toolTip(), QStringLiteral("New Tab (Ctrl+T)"));
}

TEST(PaneTabBarModel, OneClickOnAChipOfAnInactivePaneFocusesItAndSelectsTheTab)
{
    PaneTestTree tree;
    tree.model->setLayoutMode(PaneLayoutMode::dualHorizontal);
    openTabs(tree, 1, {tree.projects, tree.empty});
    // Pane 0 is focused after the tabs are opened, which leaves pane 1 inactive.
    tree.model->focusPane(0);
    PaneTabBar bar(*tree.modelSignals, 1);
    bar.show();
    // One click both focuses pane 1 and selects its second tab. The chips' active states update
    // after settling.
    clickChip(*bar.chips()[1]);
    EXPECT_EQ(*tree.model->activePaneIndex, 1);
    EXPECT_EQ(tree.model->pane(1).activeTabID(), tree.model->pane(1).tabs()[1].id);
    tree.settle();
    EXPECT_TRUE(bar.chips()[1]->state().active);
    EXPECT_FALSE(bar.chips()[0]->state().active);
}

TEST(PaneTabBarModel, OpenInOppositePaneFromTheSingleLayoutShowsTwoPanes)
{
    PaneTestTree tree;
    tree.model->setLayoutMode(PaneLayoutMode::single);
    tree.open(0, tree.projects);
    PaneTabBar bar(*tree.modelSignals, 0);
    // From the single layout, this entry switches to two panes and opens the tab's location in
    // pane 1, while focus stays on pane 0.
    ASSERT_TRUE(chooseTabMenuEntry(bar, tree.model->pane(0).activeTabID(), "Open in Opposite Pane"));
    tree.settle();
    EXPECT_EQ(*tree.model->layoutMode, PaneLayoutMode::dualHorizontal);
    EXPECT_EQ(*tree.model->activePaneIndex, 0);
    EXPECT_EQ(tree.model->pane(1).currentLocation(), VirtualLocation::local(tree.projects));
}

TEST(PaneTabBarDrops, ChipsOfLocalFoldersTakeFilesMovedOrCopiedWithCtrl)
{
    PaneTestTree tree;
    // There is a target folder, two files to drop, and a zip archive built with the system `zip`
    // tool, which the test needs.
    const std::string inbox = tree.dir.makeFolder("alice/Inbox");
    const std::string moved = tree.dir.makeFile("alice/Desktop/moved.txt", "m");
    const std::string copied = tree.dir.makeFile("alice/Desktop/copied.txt", "c");
    tree.dir.makeFile("alice/Downloads/box/inner.txt", "inner");
    const std::string archive = tree.dir / "alice/Downloads/box.zip";
    const std::string zip = "cd '" + (tree.dir / "alice/Downloads/box") + "' && zip -qr '" + archive + "' inner.txt";
    ASSERT_EQ(std::system(zip.c_str()), 0);
    tree.model->setLayoutMode(PaneLayoutMode::dualHorizontal);
    auto& pane = tree.model->pane(1);
    tree.open(1, tree.projects);
    // The tabs are 0 Projects, 1 Inbox, 2 This PC, 3 the archive and 4 the smart group. Projects
    // is selected again, and pane 0 is focused so the drops can be checked for focusing.
    pane.addTab(VirtualLocation::local(inbox));
    pane.addTab(VirtualLocation::thisPC());
    pane.addTab(VirtualLocation::archive(archive, ""));
    pane.addTab(VirtualLocation::smartGroup(SmartGroupKind::downloads));
    pane.selectTab(pane.tabs()[0].id);
    tree.settle();
    tree.model->focusPane(0);
    PaneTabBar bar(*tree.modelSignals, 1);
    bar.show();
    QCoreApplication::processEvents();
    PaneTabChip& inboxChip = *bar.chips()[1];
    const std::string activeBefore = pane.activeTabID();

    // With the copy modifier up, a drop on a chip moves the file. It leaves the Desktop and
    // appears in Inbox.
    tree.modifiers->copyDown = false;
    ASSERT_TRUE(PaneTestTree::dropURIList(inboxChip, PaneTestTree::fileURL(moved)));
    tree.settle();
    EXPECT_FALSE(PaneTestTree::exists(moved));
    EXPECT_TRUE(PaneTestTree::exists(inbox + "/moved.txt"));

    // With the copy modifier down, a drop copies the file, so it exists in both places.
    tree.modifiers->copyDown = true;
    ASSERT_TRUE(PaneTestTree::dropURIList(inboxChip, PaneTestTree::fileURL(copied)));
    tree.settle();
    EXPECT_TRUE(PaneTestTree::exists(copied));
    EXPECT_TRUE(PaneTestTree::exists(inbox + "/copied.txt"));
    // Neither the tab nor the pane was chosen by the drops.
    EXPECT_EQ(pane.activeTabID(), activeBefore);
    EXPECT_EQ(*tree.model->activePaneIndex, 0);

    // This PC, the archive and the smart group refuse, the drag already.
    for (std::size_t index : {2u, 3u, 4u}) {
        // A URI list is offered to the three non-folder chips. They must refuse both the drag
        // entering and the drop.
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), PaneTestTree::fileURL(copied));
        EXPECT_FALSE(PaneTestTree::dragEnters(*bar.chips()[index], data)) << index;
        EXPECT_FALSE(PaneTestTree::dropURIList(*bar.chips()[index], PaneTestTree::fileURL(copied))) << index;
    }
    // Web links are no files.
    EXPECT_FALSE(PaneTestTree::dropURIList(inboxChip, "https://example.invalid/a.txt\r\n"));
    tree.settle();
    // The refused drops left the copied file where it was.
    EXPECT_TRUE(PaneTestTree::exists(copied));
}

TEST(PaneTabBarModel, ManyTabsScrollSidewaysWithTheButtonInView)
{
    PaneTestTree tree;
    auto& pane = tree.model->pane(0);
    tree.open(0, tree.projects);
    // Fourteen tabs are added to the first, giving 15, and the last one added ends up active.
    for (int i = 0; i < 14; ++i) {
        pane.addTab(VirtualLocation::local(tree.projects));
    }
    tree.settle();
    PaneTabBar bar(*tree.modelSignals, 0);
    // 360 px is too narrow for 15 chips, so the strip must scroll.
    bar.resize(360, bar.sizeHint().height());
    bar.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(bar.chips().size(), 15u);
    const QRect button = bar.newTabButton()->geometry();
    EXPECT_TRUE(bar.rect().contains(button));
    // The button ends within the 8 px margin at the bar's right edge. QRect::right() is x + width
    // - 1, so for a 360 px bar right() must be at least 351. The strip ends before the button,
    // which keeps the button out of the scrolled area.
    EXPECT_GE(button.right(), bar.width() - 8 - 1);
    EXPECT_LE(bar.strip()->geometry().right(), button.left());
    QScrollBar* scroller = bar.strip()->horizontalScrollBar();
    ASSERT_GT(scroller->maximum(), 0);
    // The active (last) tab was scrolled into view; the wheel moves the strip sideways.
    EXPECT_EQ(scroller->value(), scroller->maximum());
    // A wheel step of +120 (one notch up) moves the strip back from its end toward the first
    // chips.
    QWheelEvent wheel(QPointF(20, 10), bar.strip()->mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar.strip()->viewport(), &wheel);
    EXPECT_LT(scroller->value(), scroller->maximum());
}

} // namespace
