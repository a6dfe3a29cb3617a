// A real studio model for the navigation views' tests: the manual executor and manual lanes, so a test
// decides when listings run and in which order, with HOME and the XDG folders in a test folder whose home
// is called "alice" (pictures show its name). The test's thread carries the main thread's mark, so any disk
// access a view makes on it stops a debug build.
#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskCore/Models/TreskPersistedState.h"
#include "VexoTreskCore/Services/TreskPersistenceStore.h"

namespace vexo::app::test {

struct NavigationTestModel {
    vexo::VexoMainThreadMark onMainThread;
    ::vexo::test::TestDir dir;
    std::string home = dir.makeFolder("alice");
    ::vexo::test::EnvironmentOverride homeVariable{"HOME", home.c_str()};
    ::vexo::test::EnvironmentOverride dataHome{"XDG_DATA_HOME", dir.makeFolder("alice/.local/share").c_str()};
    ::vexo::test::EnvironmentOverride configHome{"XDG_CONFIG_HOME", dir.makeFolder("alice/.config").c_str()};
    ::vexo::test::EnvironmentOverride cacheHome{"XDG_CACHE_HOME", dir.makeFolder("alice/.cache").c_str()};
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    std::shared_ptr<vexo::viewmodel::ManualLanes> lanes = std::make_shared<vexo::viewmodel::ManualLanes>();
    // Whether the copy modifier (Ctrl) is held, as the model asks when dropped items have been read.
    struct HeldModifiers : vexo::viewmodel::KeyboardModifiersPort {
        bool copyDown = false;
        bool isCopyModifierDown() const override { return copyDown; }
    };
    std::shared_ptr<HeldModifiers> modifiers = std::make_shared<HeldModifiers>();
    std::unique_ptr<vexo::viewmodel::TreskStudioViewModel> model;
    std::unique_ptr<TreskModelSignals> modelSignals;

    // `language`: "en" or "tr".
    explicit NavigationTestModel(const char* language = "en")
    {
        for (const char* folder : {"alice/Downloads", "alice/Desktop", "alice/Documents"}) {
            dir.makeFolder(folder);
        }
        TreskPersistedState state = TreskPersistedState::defaultState();
        state.settings.showGitBadges = false;
        state.settings.autoCalculateFolderSizes = false;
        const std::string file = TreskPersistenceStore().fileURL();
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file) << state.toJson().dump(2);
        vexo::viewmodel::TreskModelPorts ports;
        ports.keyboard = modifiers;
        model = std::make_unique<vexo::viewmodel::TreskStudioViewModel>(
            vexo::viewmodel::StudioRuntime{executor, lanes, ports, nullptr});
        modelSignals = std::make_unique<TreskModelSignals>(*model);
        model->settings.modify([language](TreskSettings& settings) {
            settings.language = std::string(language) == "tr" ? VexoLanguage::tr : VexoLanguage::en;
        });
        settle();
    }
    ~NavigationTestModel()
    {
        model->tearDown();
        model->waitForPendingWrites();
        modelSignals.reset();
        model.reset();
    }
    NavigationTestModel(const NavigationTestModel&) = delete;
    NavigationTestModel& operator=(const NavigationTestModel&) = delete;

    // Runs the lanes and the executor until neither has anything left.
    void settle()
    {
        while (lanes->runAll() + static_cast<std::size_t>(executor->runUntilIdle()) > 0) {
        }
    }

    vexo::viewmodel::TreskPaneState& activePane() const { return model->activePane(); }

    // Hands `urls` to `target` as another program's drop of a "text/uri-list" at `point`; whether the
    // drop was taken.
    static bool dropURIList(QWidget& target, const QByteArray& urls, QPoint point = QPoint(4, 4))
    {
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), urls);
        return dropMimeData(target, data, point);
    }
    // Qt hands a drop to the widget that took the drag's entry, so a drag carrying a file enters first;
    // then `data` is dropped there. False when the entry or the drop was refused.
    static bool dropMimeData(QWidget& target, const QMimeData& data, QPoint point = QPoint(4, 4))
    {
        QMimeData entering;
        entering.setData(QStringLiteral("text/uri-list"), "file:///\r\n");
        if (!dragEnters(target, entering, point)) {
            return false;
        }
        QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &drop);
        return drop.isAccepted();
    }
    // Whether a drag carrying `data` may enter the target at `point`.
    static bool dragEnters(QWidget& target, const QMimeData& data, QPoint point = QPoint(4, 4))
    {
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        return enter.isAccepted();
    }
    static QByteArray fileURL(const std::string& path)
    {
        return QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded() + "\r\n";
    }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }
};

} // namespace vexo::app::test
