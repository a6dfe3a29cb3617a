// Shared by the right-click menu tests: a real studio model (real lanes, the desktop workspace, alerts answered
// from a script) in the run's temporary home, panes shown on test folders, and menus read back as data.
#pragma once

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/AppTestModel.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoTreskApp/ViewModels/Ports/DesktopWorkspace.h"
#include "VexoTreskApp/ViewModels/Runtime/QtMainExecutor.h"
#include "VexoTreskApp/ViewModels/Runtime/ThreadedLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace vexo::app::test {

// Answers every question with `answer` and keeps what was asked.
class MenuTestAlerts : public vexo::viewmodel::AlertPort {
public:
    bool ask(const vexo::viewmodel::AlertRequest& request) override
    {
        asked.push_back(request.message);
        return answer;
    }
    bool answer = true;
    std::vector<std::string> asked;
};

class MenuTestModel {
public:
    MenuTestModel()
    {
        using namespace vexo::viewmodel;
        forgetState();
        StudioRuntime runtime;
        runtime.executor = executor_;
        runtime.lanes = lanes_;
        runtime.ports.workspace = std::make_shared<DesktopWorkspace>();
        runtime.ports.alerts = alerts;
        model_ = std::make_unique<TreskStudioViewModel>(std::move(runtime));
        model_->settings.modify([](TreskSettings& settings) {
            settings.language = VexoLanguage::en;
            settings.askOnConflict = false;
            settings.confirmBeforeDelete = false;
        });
        model_->favorites = {};
    }
    ~MenuTestModel()
    {
        model_->tearDown();
        model_->waitForPendingWrites();
        model_.reset();
        forgetState();
    }
    MenuTestModel(const MenuTestModel&) = delete;
    MenuTestModel& operator=(const MenuTestModel&) = delete;

    vexo::viewmodel::TreskStudioViewModel& model() { return *model_; }
    vexo::viewmodel::TreskPaneState& pane(int index) { return model_->pane(index); }

    // Shows `folder` in the pane and waits for its listing of `rows` rows.
    bool show(int paneIndex, const std::string& folder, std::size_t rows)
    {
        auto& shown = pane(paneIndex);
        shown.navigate(VirtualLocation::local(folder), true);
        return AppTestModel::waitFor([&] { return !shown.isLoading() && shown.visibleEntries().size() == rows; });
    }
    bool showLocation(int paneIndex, const VirtualLocation& location)
    {
        auto& shown = pane(paneIndex);
        shown.navigate(location, true);
        return AppTestModel::waitFor([&] { return !shown.isLoading() && shown.currentLocation() == location; });
    }

    // Selects exactly the visible rows with these names.
    void select(int paneIndex, const std::vector<std::string>& names)
    {
        auto& shown = pane(paneIndex);
        std::vector<vexo::viewmodel::RowRange> ranges;
        for (std::size_t i = 0; i < shown.visibleEntries().size(); ++i) {
            for (const std::string& name : names) {
                if (shown.visibleEntries()[i].name() == name) {
                    ranges.push_back({i, 1});
                }
            }
        }
        ASSERT_EQ(ranges.size(), names.size());
        shown.selectVisibleRows(ranges);
    }

    std::shared_ptr<MenuTestAlerts> alerts = std::make_shared<MenuTestAlerts>();

private:
    static void forgetState()
    {
        std::error_code ignored;
        std::filesystem::remove_all(vexo::paths::dataHome() + "/Vexora/VexoTresk", ignored);
    }

    std::shared_ptr<vexo::viewmodel::QtMainExecutor> executor_ = std::make_shared<vexo::viewmodel::QtMainExecutor>();
    std::shared_ptr<vexo::viewmodel::ThreadedLanes> lanes_ = std::make_shared<vexo::viewmodel::ThreadedLanes>();
    std::unique_ptr<vexo::viewmodel::TreskStudioViewModel> model_;
};

// Whether a submenu of `menu` still waits for the desktop's answer ("Looking…").
inline bool stillLooking(const QMenu& menu)
{
    for (const QAction* action : menu.actions()) {
        if (action->objectName() == QStringLiteral("lookingUp")
            || (action->menu() != nullptr && stillLooking(*action->menu()))) {
            return true;
        }
    }
    return false;
}

// Lets the desktop's answer about the menu's first entry arrive (it is asked on a lane).
inline void settleMenu(const QMenu& menu)
{
    EXPECT_TRUE(AppTestModel::waitFor([&] { return !stillLooking(menu); })) << "the menu's lookups never answered";
}

// The menu's entries in order, once its lookups answered: "—" for a separator, a submenu's title followed by
// " ▸", an entry's title as shown ("&&" read as "&"). Hidden entries are not shown.
inline std::vector<std::string> menuEntries(const QMenu& menu)
{
    settleMenu(menu);
    std::vector<std::string> entries;
    for (const QAction* action : menu.actions()) {
        if (!action->isVisible()) {
            continue;
        }
        if (action->isSeparator()) {
            entries.emplace_back("—");
            continue;
        }
        std::string title = action->text().replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString();
        entries.push_back(action->menu() != nullptr ? title + " ▸" : title);
    }
    return entries;
}

inline QAction* menuAction(const QMenu& menu, const std::string& title)
{
    settleMenu(menu);
    for (QAction* action : menu.actions()) {
        if (action->isVisible() && !action->isSeparator()
            && action->text().replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString() == title) {
            return action;
        }
    }
    return nullptr;
}

inline QMenu* submenuOf(const QMenu& menu, const std::string& title)
{
    QAction* action = menuAction(menu, title);
    return action != nullptr ? action->menu() : nullptr;
}

// Chooses the entry at the path of titles ({"Send To", "Documents (Copy)"}); false when one is missing.
inline bool chooseMenuEntry(const QMenu& menu, const std::vector<std::string>& path)
{
    const QMenu* current = &menu;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        current = submenuOf(*current, path[i]);
        if (current == nullptr) {
            return false;
        }
    }
    QAction* action = menuAction(*current, path.back());
    if (action == nullptr || action->menu() != nullptr) {
        return false;
    }
    action->trigger();
    return true;
}

inline std::vector<std::string> joinedEntries(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

} // namespace vexo::app::test
