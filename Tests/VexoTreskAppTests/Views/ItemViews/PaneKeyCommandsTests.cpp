// The commander keys in the grouped list and the Miller columns, sent to the real views over a real model
// and real folders: they act on the pane's selection as in the details table and the icon grid, and the
// arrows and typing move the selection through the entries the view shows.
#include "VexoTreskApp/Views/ItemViews/PaneKeyCommands.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Views/Pane/PaneTestTree.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/Views/ItemViews/Columns/FileMillerColumnsView.h"
#include "VexoTreskApp/Views/ItemViews/Grouped/GroupedExplorerView.h"

namespace {

using vexo::app::FileMillerColumnsView;
using vexo::app::GroupedExplorerView;
using vexo::app::test::PaneTestTree;
namespace fs = std::filesystem;

// Pane 0 on Projects in the presentation asked for, pane 1 on Downloads beside it, notes.txt selected.
struct KeysTree : PaneTestTree {
    // Pane 1's folder, the place F5 copies to and F6 moves to; the checks look for notes.txt here.
    std::string downloads;

    // `grouped` picks how pane 0 shows Projects: true groups the list by kind category, false
    // switches to the columns view mode. The view widget is built later by the test, so this only
    // sets up the model the view will read.
    explicit KeysTree(bool grouped)
    {
        downloads = home + "/Downloads";
        model->setLayoutMode(PaneLayoutMode::dualHorizontal);
        open(1, downloads);
        open(0, projects);
        if (grouped) {
            model->pane(0).updateGroupBy(ExplorerGroupBy::kindCategory);
        } else {
            model->pane(0).setViewMode(ViewDisplayMode::columns);
        }
        // visibleEntries is read only after this settle(), so the search below sees the listing of
        // Projects in the presentation just chosen.
        settle();
        // selectOnly replaces the selection, so if no entry is named notes.txt nothing gets
        // selected; each test catches that case by asserting one selected entry.
        for (const FileEntry& entry : model->pane(0).visibleEntries()) {
            if (entry.name() == "notes.txt") {
                model->pane(0).selectOnly(entry.id());
            }
        }
        settle();
    }
};

// `label` only names the run in SCOPED_TRACE; `grouped` decides both the KeysTree setup and which
// view class is built.
struct Presentation {
    const char* label;
    bool grouped;
};

// `check` runs after the key and a settle, against the same tree the key acted on.
struct KeyCase {
    const char* label;
    Qt::Key key;
    std::function<void(KeysTree&)> check;
};

// Every presentation is tried with every key, 2 × 4 = 8 runs. Each run builds a fresh KeysTree, so
// F6 moving notes.txt away cannot spoil the F5 run or the others.
TEST(PaneKeyCommands, GroupedListAndMillerColumnsAnswerTheCommanderKeys)
{
    const Presentation presentations[] = {{"grouped list", true}, {"Miller columns", false}};
    const KeyCase cases[] = {
        {"F5 copies the selection to the other pane", Qt::Key_F5,
         [](KeysTree& tree) {
             EXPECT_TRUE(fs::exists(tree.downloads + "/notes.txt"));
             EXPECT_TRUE(fs::exists(tree.projects + "/notes.txt"));
         }},
        {"F6 moves it", Qt::Key_F6,
         [](KeysTree& tree) {
             EXPECT_TRUE(fs::exists(tree.downloads + "/notes.txt"));
             EXPECT_FALSE(fs::exists(tree.projects + "/notes.txt"));
         }},
        {"F2 asks to rename it", Qt::Key_F2,
         [](KeysTree& tree) {
             // Rename counts as asked if either route shows it: the model holds a rename target,
             // or pane 0's inline rename nonce has gone above zero.
             const bool asked = tree.model->renameTargetEntry->has_value() || tree.model->pane(0).inlineRenameNonce() > 0;
             EXPECT_TRUE(asked);
         }},
        {"Escape clears the selection", Qt::Key_Escape,
         [](KeysTree& tree) { EXPECT_TRUE(tree.model->pane(0).selectedIDs().empty()); }},
    };
    for (const Presentation& shown : presentations) {
        for (const KeyCase& c : cases) {
            SCOPED_TRACE(std::string(shown.label) + ": " + c.label);
            KeysTree tree(shown.grouped);
            // Precondition for every case: notes.txt is the one selected entry before the key is
            // sent.
            ASSERT_EQ(tree.model->pane(0).selectedIDs().size(), 1u);
            // One QWidget pointer holds either view, and it is destroyed at the end of each
            // iteration before the next tree is built.
            std::unique_ptr<QWidget> view;
            if (shown.grouped) {
                view = std::make_unique<GroupedExplorerView>(*tree.modelSignals, 0);
            } else {
                view = std::make_unique<FileMillerColumnsView>(*tree.modelSignals, 0);
            }
            // The size gives the view room to lay out rows before any key arrives.
            view->resize(760, 420);
            view->show();
            QCoreApplication::processEvents();
            // The keys reach the view as they do once a click on a row gave it the focus.
            EXPECT_NE(view->focusPolicy(), Qt::NoFocus);
            // The key goes straight to the view widget, so the test does not depend on which
            // widget has focus.
            QTest::keyClick(view.get(), c.key);
            // settle() lets the copy, move or rename request finish before the check looks at the
            // disk or the model.
            tree.settle();
            QCoreApplication::processEvents();
            c.check(tree);
        }
    }
}

// The names of the pane's selected entries in the order the view shows them.
std::vector<std::string> selectedInOrder(const KeysTree& tree, const std::vector<std::string>& order)
{
    // Walks visibleEntries and keeps only the names whose id is in pane 0's selection.
    std::vector<std::string> names;
    for (const FileEntry& entry : tree.model->pane(0).visibleEntries()) {
        if (tree.model->pane(0).selectedIDs().contains(entry.id())) {
            names.push_back(entry.name());
        }
    }
    // Sorts by position in `order`. A name missing from `order` gets the end iterator and sorts
    // last. Example: with order {a, notes.txt, plan.md} and plan.md and notes.txt selected, the
    // result is {notes.txt, plan.md}, so it can be compared with `expected`.
    std::sort(names.begin(), names.end(), [&order](const std::string& a, const std::string& b) {
        return std::find(order.begin(), order.end(), a) < std::find(order.begin(), order.end(), b);
    });
    return names;
}

// One key press; the modifiers default to none, so plain arrows need only the key.
struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Like the test above, each presentation runs every case on a fresh tree with notes.txt selected,
// and the result is the whole selection in shown order.
TEST(PaneKeyCommands, GroupedListAndMillerColumnsMoveTheSelectionByArrowsAndTyping)
{
    const Presentation presentations[] = {{"grouped list", true}, {"Miller columns", false}};
    // Each case starts from notes.txt selected; `expected` picks names from the order the view shows.
    struct MoveCase {
        // Used only by SCOPED_TRACE.
        const char* label;
        // Sent in order, before `typed`.
        std::vector<Press> presses;
        // Typed as key clicks after the presses; an empty string sends nothing.
        const char* typed;
        // Gets the shown order and the index of notes.txt in it, and returns the selection
        // expected in that order.
        std::function<std::vector<std::string>(const std::vector<std::string>&, std::size_t notes)> expected;
    };
    const MoveCase cases[] = {
        {"Down selects the next entry", {{Qt::Key_Down}}, "",
         [](const auto& order, std::size_t notes) { return std::vector<std::string>{order.at(notes + 1)}; }},
        {"Up selects the one before", {{Qt::Key_Up}}, "",
         [](const auto& order, std::size_t notes) { return std::vector<std::string>{order.at(notes - 1)}; }},
        {"Home and End go to the ends", {{Qt::Key_End}}, "",
         [](const auto& order, std::size_t) { return std::vector<std::string>{order.back()}; }},
        {"End then Home goes to the first", {{Qt::Key_End}, {Qt::Key_Home}}, "",
         [](const auto& order, std::size_t) { return std::vector<std::string>{order.front()}; }},
        {"Shift extends from where the last plain move landed",
         {{Qt::Key_Up}, {Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Down, Qt::ShiftModifier}}, "",
         [](const auto& order, std::size_t notes) {
             // Up lands on notes - 1, which the first Shift+Down takes as the anchor. Two
             // Shift+Downs then reach notes + 1, so three names are selected: for example, entries
             // 3, 4 and 5 when notes.txt is entry 4.
             return std::vector<std::string>{order.at(notes - 1), order.at(notes), order.at(notes + 1)};
         }},
        {"Left and Right leave rows alone", {{Qt::Key_Left}, {Qt::Key_Right}}, "",
         [](const auto&, std::size_t) { return std::vector<std::string>{"notes.txt"}; }},
        {"typing selects by the name's start", {}, "pl",
         [](const auto&, std::size_t) { return std::vector<std::string>{"plan.md"}; }},
    };
    for (const Presentation& shown : presentations) {
        for (const MoveCase& c : cases) {
            SCOPED_TRACE(std::string(shown.label) + ": " + c.label);
            KeysTree tree(shown.grouped);
            std::unique_ptr<QWidget> view;
            // The order the arrows walk. For the grouped list it is read from the view's
            // shownEntries, which follows the groups. For the Miller columns it is read from pane
            // 0's visibleEntries.
            std::vector<std::string> order;
            if (shown.grouped) {
                // shownEntries is read while the pointer still has the grouped view's own type;
                // once moved into the QWidget pointer it cannot be reached.
                auto grouped = std::make_unique<GroupedExplorerView>(*tree.modelSignals, 0);
                for (const FileEntry* entry : grouped->shownEntries()) {
                    order.push_back(entry->name());
                }
                view = std::move(grouped);
            } else {
                view = std::make_unique<FileMillerColumnsView>(*tree.modelSignals, 0);
                for (const FileEntry& entry : tree.model->pane(0).visibleEntries()) {
                    order.push_back(entry.name());
                }
            }
            // If notes.txt is missing, find returns end and `notes` equals order.size(), which the
            // assertion below rejects.
            const auto notes = static_cast<std::size_t>(std::find(order.begin(), order.end(), "notes.txt") - order.begin());
            // The Down, Up and Shift cases index notes ± 1 with at(), so notes.txt must have an
            // entry on each side.
            ASSERT_TRUE(notes > 0 && notes + 1 < order.size()) << "notes.txt needs entries on both sides";
            view->resize(760, 420);
            view->show();
            QCoreApplication::processEvents();
            for (const Press& press : c.presses) {
                QTest::keyClick(view.get(), press.key, press.modifiers);
            }
            QTest::keyClicks(view.get(), QString::fromUtf8(c.typed));
            tree.settle();
            QCoreApplication::processEvents();
            // Compares the whole selection, so a move that left notes.txt selected as well as the
            // new entry fails too.
            EXPECT_EQ(selectedInOrder(tree, order), c.expected(order, notes));
        }
    }
}

} // namespace
