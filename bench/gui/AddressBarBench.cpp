// What the address row costs the GUI thread on a folder of 100,000 entries of which 3,000 are folders: a
// crumb's subfolder menu opening (its "…" row and the request handed to the lane), the engine's listing on
// the lane (not GUI time: how long the menu waits to be filled), the menu filled with its 60 rows, and one
// keystroke in the path editor with its completion answer shown (the lane's search left out). Goals: the
// menu opens within a frame; a keystroke under 1 ms whatever the folder's size. Offscreen, in a temporary
// home, on the manual executor and lanes so nothing else runs meanwhile.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMenu>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Pane/Address/PaneAddressBar.h"
#include "VexoTreskApp/Views/Pane/Address/PaneBreadcrumbBar.h"
#include "VexoTreskApp/Views/Pane/Address/PathCompletionList.h"
#include "VexoTreskApp/Views/Pane/TreskPaneView.h"
#include "VexoTreskCore/Engine/ExplorerSupportEngine.h"

namespace {

QApplication& addressApplication()
{
    static int argc = 1;
    static char name[] = "AddressBarBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// HOME and the XDG folders in a temporary folder, with one folder of 97,000 files and 3,000 folders.
struct AddressBenchHome {
    std::string root;
    std::string huge;

    AddressBenchHome()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/vexo-address-bench-XXXXXX";
        root = ::mkdtemp(pattern.data());
        const std::string home = root + "/alice";
        for (const char* folder : {"", "/.local/share", "/.config", "/.cache"}) {
            std::filesystem::create_directories(home + folder);
        }
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        huge = home + "/huge";
        std::filesystem::create_directories(huge);
        for (int index = 0; index < 3'000; ++index) {
            std::filesystem::create_directory(huge + "/dir" + std::to_string(index));
        }
        for (int index = 0; index < 97'000; ++index) {
            std::ofstream(huge + "/entry" + std::to_string(index) + ".txt").put('x');
        }
    }
    ~AddressBenchHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

AddressBenchHome& addressBenchHome()
{
    static AddressBenchHome home;
    return home;
}

// A pane at the home folder with its frame shown; the huge folder is only asked about.
struct AddressBench {
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    std::shared_ptr<vexo::viewmodel::ManualLanes> lanes = std::make_shared<vexo::viewmodel::ManualLanes>();
    std::unique_ptr<vexo::viewmodel::TreskStudioViewModel> model;
    std::unique_ptr<vexo::app::TreskModelSignals> modelSignals;
    std::unique_ptr<vexo::app::TreskPaneView> view;

    AddressBench()
    {
        addressApplication();
        addressBenchHome();
        model = std::make_unique<vexo::viewmodel::TreskStudioViewModel>(
            vexo::viewmodel::StudioRuntime{executor, lanes, {}, nullptr});
        modelSignals = std::make_unique<vexo::app::TreskModelSignals>(*model);
        settle();
        view = std::make_unique<vexo::app::TreskPaneView>(*modelSignals, 0);
        view->resize(900, 500);
        view->show();
        QApplication::processEvents();
    }
    ~AddressBench()
    {
        view.reset();
        modelSignals.reset();
        model->tearDown();
        model->waitForPendingWrites();
    }
    void settle()
    {
        while (lanes->runAll() + static_cast<std::size_t>(executor->runUntilIdle()) > 0) {
        }
    }
    vexo::app::PaneAddressBar& bar() const
    {
        return *static_cast<vexo::app::PaneAddressBar*>(view->findChild<QWidget*>(QStringLiteral("addressBar")));
    }
};

void BM_CrumbMenuOpens(benchmark::State& state)
{
    AddressBench bench;
    QMenu menu;
    for (auto _ : state) {
        bench.bar().breadcrumbBar()->fillSubfolderMenu(menu, addressBenchHome().huge);
        state.PauseTiming();
        bench.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CrumbMenuOpens)->Unit(benchmark::kMicrosecond);

// The lane's work, which the open menu waits for.
void BM_CrumbMenuEngineListing(benchmark::State& state)
{
    addressBenchHome();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ExplorerSupportEngine::listSubfolders(addressBenchHome().huge, false, 60));
    }
}
BENCHMARK(BM_CrumbMenuEngineListing)->Unit(benchmark::kMillisecond);

void BM_CrumbMenuFilled(benchmark::State& state)
{
    AddressBench bench;
    QMenu menu;
    for (auto _ : state) {
        state.PauseTiming();
        bench.bar().breadcrumbBar()->fillSubfolderMenu(menu, addressBenchHome().huge);
        bench.lanes->runAll();
        state.ResumeTiming();
        bench.executor->runUntilIdle();
    }
    if (menu.actions().size() != 60) {
        state.SkipWithError("the menu did not hold 60 folders");
    }
}
BENCHMARK(BM_CrumbMenuFilled)->Unit(benchmark::kMicrosecond);

// One keystroke: the text changes and a request leaves; then the answer is shown. The lane's search runs
// with the clock paused.
void BM_PathEditorKeystroke(benchmark::State& state)
{
    AddressBench bench;
    auto& pane = bench.model->pane(0);
    pane.setEditingPath(true);
    const std::string texts[] = {addressBenchHome().huge + "/dir1", addressBenchHome().huge + "/dir12"};
    std::size_t turn = 0;
    for (auto _ : state) {
        pane.setEditablePathText(texts[turn++ % 2]);
        state.PauseTiming();
        bench.lanes->runAll();
        state.ResumeTiming();
        bench.executor->runUntilIdle();
    }
    if (bench.bar().completionList()->suggestions().empty()) {
        state.SkipWithError("no completions were shown");
    }
}
BENCHMARK(BM_PathEditorKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
