// What the Miller columns and the grouped views cost the GUI thread on a pane of 100,000 entries: the
// grouping with the first paint of the grouped list and of the grouped grid (goal under 150 ms), collapsing
// and expanding a group (under 16 ms), the Miller current column's first paint (under 150 ms) and one
// scroll step (under 8 ms). The GUI thread carries the main-thread mark, so in a debug build any listing on
// it stops the bench; the counter laneListings shows the views' listings went to the lanes instead. The
// grouped view's bytes beyond the rows stand beside the plain list's (the pane's positions).
// Offscreen, in a temporary home, on the manual executor and lanes so nothing else runs meanwhile.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QScrollBar>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/ItemViews/Columns/FileMillerColumnsView.h"
#include "VexoTreskApp/Views/ItemViews/Grouped/GroupedEntryViews.h"
#include "VexoTreskApp/Views/ItemViews/Grouped/GroupedExplorerView.h"

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "ColumnsGroupsBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// HOME and the XDG folders in a temporary folder, with one folder of 100,000 entries of mixed kinds.
struct ColumnsBenchHome {
    std::string root;
    std::string huge;

    ColumnsBenchHome()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/vexo-columns-bench-XXXXXX";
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
        const char* extensions[] = {".txt", ".png", ".mp3", ".zip", ".cpp"};
        for (int index = 0; index < 100'000; ++index) {
            std::ofstream(huge + "/entry" + std::to_string(index) + extensions[index % 5]).put('x');
        }
    }
    ~ColumnsBenchHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

ColumnsBenchHome& columnsBenchHome()
{
    static ColumnsBenchHome home;
    return home;
}

struct ColumnsBenchModel {
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    std::shared_ptr<vexo::viewmodel::ManualLanes> lanes = std::make_shared<vexo::viewmodel::ManualLanes>();
    std::unique_ptr<vexo::viewmodel::TreskStudioViewModel> model;
    std::unique_ptr<vexo::app::TreskModelSignals> modelSignals;

    ColumnsBenchModel(ViewDisplayMode mode, ExplorerGroupBy groupBy)
    {
        model = std::make_unique<vexo::viewmodel::TreskStudioViewModel>(
            vexo::viewmodel::StudioRuntime{executor, lanes, {}, nullptr});
        modelSignals = std::make_unique<vexo::app::TreskModelSignals>(*model);
        auto& pane = model->pane(0);
        pane.setViewMode(mode);
        pane.updateGroupBy(groupBy);
        pane.navigate(VirtualLocation::local(columnsBenchHome().huge), true);
        settle();
    }
    ~ColumnsBenchModel()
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

// The grouping and the first paint of a grouped view made over the listed pane.
void groupedFirstPaint(benchmark::State& state, ViewDisplayMode mode)
{
    application();
    ColumnsBenchModel bench(mode, ExplorerGroupBy::kindCategory);
    vexo::VexoMainThreadMark onGuiThread;
    std::size_t groupedBytes = 0;
    for (auto _ : state) {
        vexo::app::GroupedExplorerView view(*bench.modelSignals, 0);
        view.resize(900, 700);
        view.show();
        benchmark::DoNotOptimize(view.grab());
        state.PauseTiming();
        groupedBytes = 0;
        for (const FileEntryGroup& group : view.groups()) {
            groupedBytes += group.entries.capacity() * sizeof(FileEntry) + group.id.capacity() + group.title.capacity();
        }
        state.ResumeTiming();
    }
    state.counters["groupedViewBytes"] = static_cast<double>(groupedBytes);
    state.counters["plainListBytes"] = static_cast<double>(bench.model->pane(0).visibleEntries().memoryBytes());
}

// The pane's grouping alone, the share of the first paints above that is not the view's.
void BM_GroupingOnly(benchmark::State& state)
{
    application();
    ColumnsBenchModel bench(ViewDisplayMode::list, ExplorerGroupBy::kindCategory);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.model->pane(0).groupedEntries(VexoLanguage::en));
    }
}
BENCHMARK(BM_GroupingOnly)->Unit(benchmark::kMillisecond);

void BM_GroupedListFirstPaint(benchmark::State& state) { groupedFirstPaint(state, ViewDisplayMode::list); }
BENCHMARK(BM_GroupedListFirstPaint)->Unit(benchmark::kMillisecond);

void BM_GroupedGridFirstPaint(benchmark::State& state) { groupedFirstPaint(state, ViewDisplayMode::grid); }
BENCHMARK(BM_GroupedGridFirstPaint)->Unit(benchmark::kMillisecond);

// One header click's work: collapse or expand the largest group, then paint.
void groupToggle(benchmark::State& state, ViewDisplayMode mode)
{
    application();
    ColumnsBenchModel bench(mode, ExplorerGroupBy::kindCategory);
    vexo::VexoMainThreadMark onGuiThread;
    vexo::app::GroupedExplorerView view(*bench.modelSignals, 0);
    view.resize(900, 700);
    view.show();
    view.repaint();
    const std::string group = view.groups().front().id;
    for (auto _ : state) {
        view.toggleGroup(group);
        benchmark::DoNotOptimize(view.grab());
    }
}

void BM_GroupedListToggle(benchmark::State& state) { groupToggle(state, ViewDisplayMode::list); }
BENCHMARK(BM_GroupedListToggle)->Unit(benchmark::kMillisecond);

void BM_GroupedGridToggle(benchmark::State& state) { groupToggle(state, ViewDisplayMode::grid); }
BENCHMARK(BM_GroupedGridToggle)->Unit(benchmark::kMillisecond);

void BM_MillerCurrentColumnFirstPaint(benchmark::State& state)
{
    application();
    ColumnsBenchModel bench(ViewDisplayMode::columns, ExplorerGroupBy::none);
    vexo::VexoMainThreadMark onGuiThread;
    std::size_t laneListings = 0;
    for (auto _ : state) {
        const std::size_t before = bench.lanes->pending(vexo::viewmodel::Lane::userInitiated);
        vexo::app::FileMillerColumnsView view(*bench.modelSignals, 0);
        view.resize(900, 700);
        view.show();
        benchmark::DoNotOptimize(view.grab());
        state.PauseTiming();
        laneListings = bench.lanes->pending(vexo::viewmodel::Lane::userInitiated) - before;
        {
            vexo::VexoMainThreadMark offGuiThread(false);
            bench.settle();
        }
        state.ResumeTiming();
    }
    state.counters["laneListings"] = static_cast<double>(laneListings);
}
BENCHMARK(BM_MillerCurrentColumnFirstPaint)->Unit(benchmark::kMillisecond);

void BM_MillerScrollStep(benchmark::State& state)
{
    application();
    ColumnsBenchModel bench(ViewDisplayMode::columns, ExplorerGroupBy::none);
    vexo::VexoMainThreadMark onGuiThread;
    vexo::app::FileMillerColumnsView view(*bench.modelSignals, 0);
    view.resize(900, 700);
    view.show();
    view.repaint();
    QScrollBar* bar = view.currentColumn()->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((++step % 2 == 0) ? bar->value() - bar->singleStep() * 3 : bar->value() + bar->singleStep() * 3);
        benchmark::DoNotOptimize(view.currentColumn()->viewport()->grab());
    }
}
BENCHMARK(BM_MillerScrollStep)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
