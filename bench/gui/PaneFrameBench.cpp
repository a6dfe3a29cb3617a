// What a keystroke in the search box costs the GUI thread on a pane of 100,000 entries: the model's own
// filter alone, then the same with the pane's frame over it (rows, content choice, capsule, and the rows'
// own widgets: the footer sums the shown rows' sizes, the rest reads flags; the presentation left as an
// empty place so only the frame is counted), then with the details table as well. The frame's share is the
// second minus the first; goal under 1 ms. Offscreen, in a temporary home, on the manual executor so nothing
// else runs meanwhile.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Pane/TreskPaneView.h"

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "PaneFrameBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// HOME and the XDG folders in a temporary folder, with one folder of 100,000 files.
struct PaneBenchHome {
    std::string root;
    std::string huge;

    PaneBenchHome()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/vexo-pane-bench-XXXXXX";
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
        for (int index = 0; index < 100'000; ++index) {
            std::ofstream(huge + "/entry" + std::to_string(index) + ".txt").put('x');
        }
    }
    ~PaneBenchHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

PaneBenchHome& paneBenchHome()
{
    static PaneBenchHome home;
    return home;
}

struct PaneBenchModel {
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    std::shared_ptr<vexo::viewmodel::ManualLanes> lanes = std::make_shared<vexo::viewmodel::ManualLanes>();
    std::unique_ptr<vexo::viewmodel::TreskStudioViewModel> model;
    std::unique_ptr<vexo::app::TreskModelSignals> modelSignals;

    explicit PaneBenchModel(ViewDisplayMode mode)
    {
        model = std::make_unique<vexo::viewmodel::TreskStudioViewModel>(
            vexo::viewmodel::StudioRuntime{executor, lanes, {}, nullptr});
        modelSignals = std::make_unique<vexo::app::TreskModelSignals>(*model);
        auto& pane = model->pane(0);
        pane.setViewMode(mode);
        pane.updateSearchSubfolders(false);
        pane.navigate(VirtualLocation::local(paneBenchHome().huge), true);
        settle();
    }
    ~PaneBenchModel()
    {
        modelSignals.reset();
        model->tearDown();
        model->waitForPendingWrites();
    }
    void settle()
    {
        while (lanes->runAll() + static_cast<std::size_t>(executor->runUntilIdle()) > 0) {
        }
    }
};

// One keystroke each: the filter grows by a letter and shrinks again, so each one changes what is shown.
void typeKeystrokes(benchmark::State& state, PaneBenchModel& bench)
{
    auto& pane = bench.model->pane(0);
    const char* texts[] = {"entry1", "entry12"};
    std::size_t turn = 0;
    for (auto _ : state) {
        pane.updateFilter(texts[turn++ % 2]);
        bench.executor->runUntilIdle();
        benchmark::DoNotOptimize(pane.visibleEntries().size());
    }
    if (pane.visibleEntries().empty()) {
        state.SkipWithError("the filter showed nothing");
    }
}

void BM_KeystrokeModelOnly(benchmark::State& state)
{
    application();
    PaneBenchModel bench(ViewDisplayMode::grid);
    typeKeystrokes(state, bench);
}
BENCHMARK(BM_KeystrokeModelOnly)->Unit(benchmark::kMillisecond);

// The grid's place is empty until the grid exists, so only the frame reacts beyond the model.
void BM_KeystrokeWithThePaneFrame(benchmark::State& state)
{
    application();
    PaneBenchModel bench(ViewDisplayMode::grid);
    vexo::app::TreskPaneView view(*bench.modelSignals, 0);
    view.resize(900, 700);
    view.show();
    QApplication::processEvents();
    typeKeystrokes(state, bench);
    if (view.presentationKind() != vexo::app::PanePresentation::grid) {
        state.SkipWithError("the pane did not show its grid place");
    }
}
BENCHMARK(BM_KeystrokeWithThePaneFrame)->Unit(benchmark::kMillisecond);

void BM_KeystrokeWithTheFrameAndTheTable(benchmark::State& state)
{
    application();
    PaneBenchModel bench(ViewDisplayMode::list);
    vexo::app::TreskPaneView view(*bench.modelSignals, 0);
    view.resize(900, 700);
    view.show();
    QApplication::processEvents();
    typeKeystrokes(state, bench);
}
BENCHMARK(BM_KeystrokeWithTheFrameAndTheTable)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
