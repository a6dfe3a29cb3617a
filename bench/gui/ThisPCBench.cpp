// What the This PC dashboard and the quick jump palette cost the GUI thread: typing ten characters of a path
// whose parent folder holds 100,000 entries (the folder is read on a lane; every GUI-thread step, the
// keystroke and the answer's rows, should stay under 8 ms), and rebuilding the dashboard for 20 volumes and
// 30 favourites (goal under 4 ms). Offscreen, in a temporary home.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Navigation/QuickJumpPaletteView.h"
#include "VexoTreskApp/Views/Navigation/ThisPCDashboardView.h"

using vexo::viewmodel::Lane;

namespace {

QApplication& thisPCBenchApplication()
{
    static int argc = 1;
    static char name[] = "ThisPCBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// HOME and the XDG folders in a temporary folder, with one folder of 100,000 entries (500 of them folders).
struct ThisPCBenchHome {
    std::string root;
    std::string home;
    std::string huge;

    ThisPCBenchHome()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/vexo-thispc-bench-XXXXXX";
        root = ::mkdtemp(pattern.data());
        home = root + "/alice";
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
    ~ThisPCBenchHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

ThisPCBenchHome& thisPCBenchHome()
{
    static ThisPCBenchHome home;
    return home;
}

struct ThisPCBenchModel {
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    std::shared_ptr<vexo::viewmodel::ManualLanes> lanes = std::make_shared<vexo::viewmodel::ManualLanes>();
    std::unique_ptr<vexo::viewmodel::TreskStudioViewModel> model;
    std::unique_ptr<vexo::app::TreskModelSignals> modelSignals;

    ThisPCBenchModel()
    {
        model = std::make_unique<vexo::viewmodel::TreskStudioViewModel>(
            vexo::viewmodel::StudioRuntime{executor, lanes, {}, nullptr});
        modelSignals = std::make_unique<vexo::app::TreskModelSignals>(*model);
        settle();
    }
    ~ThisPCBenchModel()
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

using BenchClock = std::chrono::steady_clock;

double millisecondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

// Per iteration: ten keystrokes, each followed by the lane's answer. Only the GUI thread's steps are timed
// (the keystroke, then applying the answer); the slowest single step is reported as max_step_ms.
void BM_QuickJumpTypingInAHugeParentFolder(benchmark::State& state)
{
    thisPCBenchApplication();
    ThisPCBenchHome& home = thisPCBenchHome();
    ThisPCBenchModel bench;
    const std::string typed = home.huge + "/entry19800";
    const std::size_t firstLength = typed.size() - 10;
    double slowest = 0;
    for (auto _ : state) {
        vexo::app::QuickJumpPaletteView palette(*bench.model, [] {});
        double total = 0;
        for (std::size_t length = firstLength + 1; length <= typed.size(); ++length) {
            auto start = BenchClock::now();
            palette.queryField()->setText(QString::fromStdString(typed.substr(0, length)));
            double step = millisecondsSince(start);
            bench.lanes->runAll(); // the folder is read off the GUI thread
            start = BenchClock::now();
            bench.executor->runUntilIdle();
            const double answer = millisecondsSince(start);
            slowest = std::max({slowest, step, answer});
            total += step + answer;
        }
        if (palette.candidates().empty()) {
            state.SkipWithError("expected the folder entry19800 as a completion");
            break;
        }
        state.SetIterationTime(total / 1000.0);
    }
    state.counters["max_step_ms"] = slowest;
}
BENCHMARK(BM_QuickJumpTypingInAHugeParentFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// One rebuild of the dashboard for 20 volumes and 30 favourites, started by a change of the recent folders.
void BM_DashboardRebuildWith20VolumesAnd30Favourites(benchmark::State& state)
{
    thisPCBenchApplication();
    const ThisPCBenchHome& home = thisPCBenchHome();
    ThisPCBenchModel bench;
    std::vector<FavoritePlace> favorites;
    for (int i = 0; i < 30; ++i) {
        char id[37];
        std::snprintf(id, sizeof(id), "00000000-0000-0000-0000-%012d", i);
        favorites.emplace_back(id, "Favourite " + std::to_string(i), home.home + "/f" + std::to_string(i),
                               "folder.fill");
    }
    std::vector<MountedVolumeInfo> volumes;
    for (int i = 0; i < 20; ++i) {
        volumes.emplace_back("/media/alice/V" + std::to_string(i), "Volume " + std::to_string(i), i % 2 == 0,
                             i % 3 == 0, i % 5 == 0, "ext4", 1'000'000'000LL * (i + 1), 400'000'000LL * i);
    }
    bench.model->favorites = favorites;
    bench.model->mountedVolumes = volumes;
    vexo::app::ThisPCDashboardView dashboard(*bench.modelSignals, 0);
    dashboard.resize(900, 700);
    int flip = 0;
    for (auto _ : state) {
        bench.model->recentFolderPaths = std::vector<std::string>{home.home + "/r" + std::to_string(++flip % 2)};
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["builds"] = dashboard.buildCount();
}
BENCHMARK(BM_DashboardRebuildWith20VolumesAnd30Favourites)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
