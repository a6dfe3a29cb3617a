// The icon grid over a real studio model on the manual executor (so a test moves time), a pane in grid mode
// on a folder of known names, and the real main menu in the grid's window, so keys reach the grid through
// the application's filters and the menu's shortcuts exactly as in the application.
#pragma once

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

#include "Support/NavigationTestModel.h"
#include "VexoKitUI/Design/VexoAppKitMainMenu.h"
#include "VexoTreskApp/App/TreskMainMenu.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Views/IconGrid/FileIconGridView.h"
#include "VexoTreskApp/Views/IconGrid/IconGridInteractionModel.h"

namespace vexo::app::test {

struct IconGridHarness : NavigationTestModel {
    std::string folder;
    vexo::app::TreskMainMenuDescription description;
    std::unique_ptr<VexoAppMenuController> controller;
    std::unique_ptr<QMainWindow> window;
    FileIconGridView* grid = nullptr;

    // The folder "alice/Grid" holds `names` (a trailing "/" makes a folder) and pane 0 shows it as a grid.
    explicit IconGridHarness(const std::vector<std::string>& names, const char* language = "en")
        : NavigationTestModel(language)
    {
        LocaleFormat::setLocale("en_US", "UTC");
        folder = dir.makeFolder("alice/Grid");
        for (const std::string& name : names) {
            if (!name.empty() && name.back() == '/') {
                dir.makeFolder("alice/Grid/" + name.substr(0, name.size() - 1));
            } else {
                dir.makeFileOfSize("alice/Grid/" + name, 1200);
            }
        }
        model->pane(0).navigate(VirtualLocation::local(folder), true);
        model->pane(0).setViewMode(ViewDisplayMode::grid);
        model->pane(1).reload();
        settle();
    }
    ~IconGridHarness()
    {
        if (window) {
            window->setMenuBar(nullptr);
        }
        window.reset();
        controller.reset();
        LocaleFormat::setLocale({});
    }

    vexo::viewmodel::TreskPaneState& pane(int index = 0) { return model->pane(index); }

    // The grid in a window of its own with the main menu; `width` wide.
    FileIconGridView& show(int width = 600, int height = 420)
    {
        description = vexo::app::TreskMainMenu::describe(*model, [] {});
        controller = vexo::app::TreskMainMenu::makeController(*model, description);
        window = std::make_unique<QMainWindow>();
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        grid = new FileIconGridView(*modelSignals, 0, content);
        layout->addWidget(grid);
        window->setCentralWidget(content);
        window->setMenuBar(controller->mainMenu());
        window->show();
        window->resize(width, height + window->menuBar()->sizeHint().height());
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
        grid->setFocus();
        QApplication::processEvents();
        // The grid's own width, whatever the window's frame takes.
        grid->resize(width, grid->height());
        QApplication::processEvents();
        return *grid;
    }

    // The position of the entry with this name among the shown rows; -1 when none.
    int indexOf(const std::string& name)
    {
        const auto& visible = pane().visibleEntries();
        for (std::size_t i = 0; i < visible.size(); ++i) {
            if (visible[i].name() == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // The names selected, in list order.
    std::vector<std::string> selectedNames()
    {
        std::vector<std::string> names;
        const auto& visible = pane().visibleEntries();
        for (std::size_t i = 0; i < visible.size(); ++i) {
            if (pane().selectedIDs().contains(visible.idAt(i))) {
                names.push_back(visible[i].name());
            }
        }
        return names;
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QTest::keyClick(target, key, modifiers);
        QApplication::processEvents();
    }
    void type(char character, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QTest::keyClick(target, character, modifiers);
        QApplication::processEvents();
    }
    void clickTile(int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(grid->listView()->viewport(), Qt::LeftButton, modifiers, grid->tileRect(index).center());
        QApplication::processEvents();
    }
};

} // namespace vexo::app::test
