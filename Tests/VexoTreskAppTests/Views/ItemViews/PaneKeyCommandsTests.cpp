// The commander keys in the grouped list and the Miller columns, sent to the real views over a real model
// and real folders: they act on the pane's selection as in the details table and the icon grid.
#include "VexoTreskApp/Views/ItemViews/PaneKeyCommands.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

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
    std::string downloads;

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
        settle();
        for (const FileEntry& entry : model->pane(0).visibleEntries()) {
            if (entry.name() == "notes.txt") {
                model->pane(0).selectOnly(entry.id());
            }
        }
        settle();
    }
};

struct Presentation {
    const char* label;
    bool grouped;
};

struct KeyCase {
    const char* label;
    Qt::Key key;
    std::function<void(KeysTree&)> check;
};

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
            ASSERT_EQ(tree.model->pane(0).selectedIDs().size(), 1u);
            std::unique_ptr<QWidget> view;
            if (shown.grouped) {
                view = std::make_unique<GroupedExplorerView>(*tree.modelSignals, 0);
            } else {
                view = std::make_unique<FileMillerColumnsView>(*tree.modelSignals, 0);
            }
            view->resize(760, 420);
            view->show();
            QCoreApplication::processEvents();
            // The keys reach the view as they do once a click on a row gave it the focus.
            EXPECT_NE(view->focusPolicy(), Qt::NoFocus);
            QTest::keyClick(view.get(), c.key);
            tree.settle();
            QCoreApplication::processEvents();
            c.check(tree);
        }
    }
}

} // namespace
