// What the navigation column costs the GUI thread: opening a folder of 100,000 entries (the listing runs on a
// lane; the GUI thread only asks and then shows the 140 rows it gets back, goal under 8 ms) and rebuilding
// the sidebar after a model change (goal under 4 ms). Offscreen, in a temporary home.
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
#include "VexoTreskApp/Views/Navigation/ExplorerFolderTreeModel.h"
#include "VexoTreskApp/Views/Navigation/ExplorerFolderTreeView.h"
#include "VexoTreskApp/Views/Navigation/TreskSidebarView.h"

using vexo::viewmodel::Lane;

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "NavigationBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// HOME and the XDG folders in a temporary folder, with one folder of 100,000 entries (500 of them folders).
struct BenchHome {
    std::string root;
    std::string huge;

    BenchHome()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/vexo-nav-bench-XXXXXX";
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
            const std::string name = huge + "/entry" + std::to_string(index);
            if (index % 200 == 0) {
                std::filesystem::create_directory(name);
            } else {
                std::ofstream(name).put('x');
            }
        }
    }
    ~BenchHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

struct BenchModel {
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    std::shared_ptr<vexo::viewmodel::ManualLanes> lanes = std::make_shared<vexo::viewmodel::ManualLanes>();
    std::unique_ptr<vexo::viewmodel::TreskStudioViewModel> model;
    std::unique_ptr<vexo::app::TreskModelSignals> modelSignals;

    BenchModel()
    {
        model = std::make_unique<vexo::viewmodel::TreskStudioViewModel>(
            vexo::viewmodel::StudioRuntime{executor, lanes, {}, nullptr});
        modelSignals = std::make_unique<vexo::app::TreskModelSignals>(*model);
        settle();
    }
    ~BenchModel()
    {
        model->tearDown();
        model->waitForPendingWrites();
    }
    void settle()
    {
        while (lanes->runAll() + static_cast<std::size_t>(executor->runUntilIdle()) > 0) {
        }
    }
};

BenchHome& benchHome()
{
    static BenchHome home;
    return home;
}

// Per iteration, timed on the GUI thread only: asking for the listing, then showing what came back.
void BM_ExpandHugeFolderOnTheGUIThread(benchmark::State& state)
{
    application();
    BenchHome& home = benchHome();
    BenchModel bench;
    vexo::app::ExplorerFolderTreeView tree(*bench.modelSignals);
    tree.resize(204, 600);
    // The folder shows under the home folder, so that opens first.
    tree.treeModel().toggleExpand(tree.roots().front().url, false);
    bench.settle();
    const std::size_t shownBefore = tree.rows().size();
    for (auto _ : state) {
        tree.treeModel().toggleExpand(home.huge, false);
        state.PauseTiming();
        bench.lanes->runJob(Lane::userInitiated);
        state.ResumeTiming();
        bench.executor->runUntilIdle();
        benchmark::DoNotOptimize(tree.rows().size());
        state.PauseTiming();
        if (tree.rows().size() != shownBefore + 140) {
            state.SkipWithError("expected 140 rows under the folder");
            break;
        }
        // Closed and forgotten again, the home folder listed anew.
        tree.treeModel().toggleExpand(home.huge, false);
        tree.treeModel().refreshExpanded(false);
        bench.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExpandHugeFolderOnTheGUIThread)->Unit(benchmark::kMillisecond);

void BM_SidebarRebuildAfterAModelChange(benchmark::State& state)
{
    application();
    benchHome();
    BenchModel bench;
    vexo::app::TreskSidebarView sidebar(*bench.modelSignals);
    bench.model->setLayoutMode(PaneLayoutMode::dualHorizontal);
    int pane = 0;
    for (auto _ : state) {
        // Another active pane: every block that shows the active place is rebuilt.
        pane = 1 - pane;
        bench.model->activePaneIndex = pane;
        state.PauseTiming();
        bench.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SidebarRebuildAfterAModelChange)->Unit(benchmark::kMillisecond);

} // namespace
