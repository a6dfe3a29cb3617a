// The inspector panel over a real studio model on the manual executor and lanes (a test decides when
// inspections run), in a temporary home, with the desktop's clipboard (offscreen) as the model's pasteboard.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLayout>

#include <functional>
#include <memory>
#include <string>

#include "Support/EventLoopWait.h"
#include "Support/StudioFixture.h"
#include "Support/WindowTestSupport.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Bindings/Ports/QtPasteboardPort.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Views/Inspector/FileInspectorPanelView.h"

namespace vexo::app::test {

struct InspectorTestModel : vexo::viewmodel::test::StudioFixture {
    std::unique_ptr<TreskModelSignals> modelSignals;
    std::unique_ptr<FileInspectorPanelView> panel;

    explicit InspectorTestModel(const char* language = "en")
    {
        LocaleFormat::setLocale("en_US", "UTC");
        writeState(quietState());
        vexo::viewmodel::TreskModelPorts bundle = ports.bundle();
        bundle.pasteboard = std::make_shared<QtPasteboardPort>();
        model = std::make_unique<vexo::viewmodel::TreskStudioViewModel>(
            vexo::viewmodel::StudioRuntime{executor, lanes, bundle, nullptr});
        modelSignals = std::make_unique<TreskModelSignals>(*model);
        setLanguage(language);
        panel = std::make_unique<FileInspectorPanelView>(*modelSignals);
        panel->resize(FileInspectorPanelView::kWidth, 900);
        settle();
    }
    ~InspectorTestModel()
    {
        panel.reset();
        modelSignals.reset();
        LocaleFormat::setLocale({});
    }
    InspectorTestModel(const InspectorTestModel&) = delete;
    InspectorTestModel& operator=(const InspectorTestModel&) = delete;

    void setLanguage(const char* language)
    {
        model->settings.modify([language](TreskSettings& settings) {
            settings.language = std::string(language) == "tr" ? VexoLanguage::tr : VexoLanguage::en;
        });
    }

    // Inspects the item and lets its report arrive.
    void inspect(const std::string& path)
    {
        model->inspectEntry(entryAt(path));
        settle();
    }
    void inspectEntry(const FileEntry& entry)
    {
        model->inspectEntry(entry);
        settle();
    }

    // Runs the event loop until `condition` holds or five seconds have passed; whether it held.
    static bool waitUntil(const std::function<bool()>& condition)
    {
        return waitForCondition(condition, std::chrono::seconds(5));
    }

    static std::string clipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }
    std::string toast() const { return model->toastMessage->value_or(std::string()); }

    // The panel laid out as on screen, as tall as its content, painted over the window's ground.
    QImage picture()
    {
        panel->show();
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            panel->widget()->layout()->activate();
            panel->resize(FileInspectorPanelView::kWidth, panel->widget()->sizeHint().height());
        }
        QCoreApplication::processEvents();
        return renderWindowPart(*panel);
    }
    // Lays the panel out without painting it.
    void layOut()
    {
        panel->show();
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            panel->widget()->layout()->activate();
        }
    }
};

} // namespace vexo::app::test
