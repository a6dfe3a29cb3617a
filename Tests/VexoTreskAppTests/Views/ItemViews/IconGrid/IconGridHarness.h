// The icon grid over a real studio model on the manual executor (so a test moves time), a pane in grid mode
// on a folder of known names, and the real main menu in the grid's window, so keys reach the grid through
// the application's filters and the menu's shortcuts exactly as in the application.
#pragma once

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskCore/Models/TreskPersistedState.h"
#include "VexoTreskCore/Services/TreskPersistenceStore.h"
#include "VexoKitUI/Design/VexoAppKitMainMenu.h"
#include "VexoTreskApp/App/TreskMainMenu.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Views/ItemViews/IconGrid/FileIconGridView.h"
#include "VexoTreskApp/Views/ItemViews/IconGrid/IconGridInteractionModel.h"

namespace vexo::app::test {

// Answers every question with its first button and counts the questions.
struct IconGridAlerts : vexo::viewmodel::AlertPort {
    int asked = 0;
    bool ask(const vexo::viewmodel::AlertRequest&) override
    {
        ++asked;
        return true;
    }
};

struct IconGridHarness {
    vexo::VexoMainThreadMark onMainThread;
    ::vexo::test::TestDir dir;
    std::string home = dir.makeFolder("alice");
    ::vexo::test::EnvironmentOverride homeVariable{"HOME", home.c_str()};
    ::vexo::test::EnvironmentOverride dataHome{"XDG_DATA_HOME", dir.makeFolder("alice/.local/share").c_str()};
    ::vexo::test::EnvironmentOverride configHome{"XDG_CONFIG_HOME", dir.makeFolder("alice/.config").c_str()};
    ::vexo::test::EnvironmentOverride cacheHome{"XDG_CACHE_HOME", dir.makeFolder("alice/.cache").c_str()};
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    std::shared_ptr<vexo::viewmodel::ManualLanes> lanes = std::make_shared<vexo::viewmodel::ManualLanes>();
    std::shared_ptr<IconGridAlerts> alerts = std::make_shared<IconGridAlerts>();
    std::unique_ptr<vexo::viewmodel::TreskStudioViewModel> model;
    std::unique_ptr<TreskModelSignals> modelSignals;
    std::string folder;
    vexo::app::TreskMainMenuDescription description;
    std::unique_ptr<VexoAppMenuController> controller;
    std::unique_ptr<QMainWindow> window;
    FileIconGridView* grid = nullptr;

    // The folder "alice/Grid" holds `names` (a trailing "/" makes a folder) and pane 0 shows it as a grid.
    explicit IconGridHarness(const std::vector<std::string>& names, const char* language = "en")
    {
        for (const char* place : {"alice/Downloads", "alice/Desktop", "alice/Documents"}) {
            dir.makeFolder(place);
        }
        TreskPersistedState state = TreskPersistedState::defaultState();
        state.settings.showGitBadges = false;
        state.settings.autoCalculateFolderSizes = false;
        state.settings.language = std::string(language) == "tr" ? VexoLanguage::tr : VexoLanguage::en;
        const std::string file = TreskPersistenceStore().fileURL();
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file) << state.toJson().dump(2);
        vexo::viewmodel::TreskModelPorts ports;
        ports.alerts = alerts;
        model = std::make_unique<vexo::viewmodel::TreskStudioViewModel>(
            vexo::viewmodel::StudioRuntime{executor, lanes, ports, nullptr});
        modelSignals = std::make_unique<TreskModelSignals>(*model);
        settle();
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
        model->tearDown();
        model->waitForPendingWrites();
        modelSignals.reset();
        model.reset();
    }
    IconGridHarness(const IconGridHarness&) = delete;
    IconGridHarness& operator=(const IconGridHarness&) = delete;

    // Runs the lanes and the executor until neither has anything left.
    void settle()
    {
        while (lanes->runAll() + static_cast<std::size_t>(executor->runUntilIdle()) > 0) {
        }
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
