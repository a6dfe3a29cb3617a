// What a grouped view of a folder of 1,000,000 entries costs the GUI thread: the grouping changed (Type,
// Date, Size, None in turn) and one file created in the folder while it is grouped, each step ending with
// the view painted. The goal is 16 ms for each piece of GUI-thread work of a step: the grouping itself runs
// on a lane, which this bench runs on its own thread and leaves out of the time. The time shown is the
// GUI thread's whole share of a step; the counter longestSliceMs is the longest single piece of it (what a
// key waits at most). Offscreen, in a temporary home, on the manual executor and lanes.
//
//   MillionGroupingBench [--entries=N] [benchmark options]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/ItemViews/Grouped/GroupedExplorerView.h"

namespace {

int entryCount = 1'000'000;

QApplication& application()
{
    static int argc = 1;
    static char name[] = "MillionGroupingBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// HOME and the XDG folders in a temporary folder, with one folder of entries of mixed kinds and sizes.
struct GroupingBenchHome {
    std::string root;
    std::string huge;

    GroupingBenchHome()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/vexo-grouping-bench-XXXXXX";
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
        static const char bytes[4096] = {};
        for (int index = 0; index < entryCount; ++index) {
            const std::string path = huge + "/entry" + std::to_string(index) + extensions[index % 5];
            const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (file >= 0) {
                // Sizes in several of the size groups.
                const ssize_t written = ::write(file, bytes, static_cast<std::size_t>(index % 7) * 600);
                static_cast<void>(written);
                ::close(file);
            }
        }
    }
    ~GroupingBenchHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

GroupingBenchHome& groupingBenchHome()
{
    static GroupingBenchHome home;
    return home;
}

void paint(QWidget& widget)
{
    static QImage canvas(900, 700, QImage::Format_ARGB32_Premultiplied);
    widget.render(&canvas);
}

// The GUI thread's work, timed piece by piece; the lanes run in between, off the clock.
struct GuiThreadClock {
    double totalMs = 0;
    double longestMs = 0;

    template <typename Work>
    void slice(Work&& work)
    {
        QElapsedTimer clock;
        clock.start();
        std::forward<Work>(work)();
        const double spent = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        totalMs += spent;
        longestMs = std::max(longestMs, spent);
    }
};

struct GroupingBench {
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    std::shared_ptr<vexo::viewmodel::ManualLanes> lanes = std::make_shared<vexo::viewmodel::ManualLanes>();
    std::unique_ptr<vexo::viewmodel::TreskStudioViewModel> model;
    std::unique_ptr<vexo::app::TreskModelSignals> modelSignals;
    std::unique_ptr<vexo::app::GroupedExplorerView> view;

    explicit GroupingBench(ViewDisplayMode mode)
    {
        application();
        model = std::make_unique<vexo::viewmodel::TreskStudioViewModel>(
            vexo::viewmodel::StudioRuntime{executor, lanes, {}, nullptr});
        modelSignals = std::make_unique<vexo::app::TreskModelSignals>(*model);
        auto& pane = model->pane(0);
        pane.setViewMode(mode);
        pane.updateGroupBy(ExplorerGroupBy::kindCategory);
        pane.navigate(VirtualLocation::local(groupingBenchHome().huge), true);
        settleOffTheClock();
        view = std::make_unique<vexo::app::GroupedExplorerView>(*modelSignals, 0);
        view->resize(900, 700);
        view->show();
        settleOffTheClock();
        paint(*view);
    }
    ~GroupingBench()
    {
        view.reset();
        modelSignals.reset();
        model->tearDown();
        model->waitForPendingWrites();
    }
    // The lanes' jobs run on a thread of their own, as in the application: what they allocate and free is
    // theirs, and the GUI thread's allocator is not left to tidy up after them.
    std::size_t runLanes()
    {
        std::size_t jobs = 0;
        std::thread([&] { jobs = lanes->runAll(); }).join();
        return jobs;
    }
    void settleOffTheClock()
    {
        while (runLanes() + static_cast<std::size_t>(executor->runUntilIdle()) > 0) {
            QApplication::processEvents();
        }
        QApplication::processEvents();
    }
    // Runs the lanes off the clock and the GUI thread's share on it, until nothing is left, then paints.
    void settle(GuiThreadClock& clock)
    {
        for (;;) {
            const std::size_t laneJobs = runLanes();
            int jobs = 0;
            clock.slice([&] {
                jobs = executor->runUntilIdle();
                QApplication::processEvents();
            });
            if (laneJobs == 0 && jobs == 0) {
                break;
            }
        }
        clock.slice([&] { paint(*view); });
    }
};

void groupingChanged(benchmark::State& state, ViewDisplayMode mode)
{
    GroupingBench bench(mode);
    const ExplorerGroupBy order[] = {ExplorerGroupBy::modifiedDate, ExplorerGroupBy::sizeBucket, ExplorerGroupBy::none,
                                     ExplorerGroupBy::kindCategory};
    std::size_t step = 0;
    double longest = 0;
    for (auto _ : state) {
        GuiThreadClock clock;
        const ExplorerGroupBy groupBy = order[step++ % 4];
        clock.slice([&] {
            bench.model->pane(0).updateGroupBy(groupBy);
            QApplication::processEvents();
        });
        bench.settle(clock);
        state.SetIterationTime(clock.totalMs / 1e3);
        longest = std::max(longest, clock.longestMs);
    }
    state.counters["longestSliceMs"] = longest;
    state.counters["entries"] = static_cast<double>(entryCount);
}

void BM_GroupingChangedList(benchmark::State& state) { groupingChanged(state, ViewDisplayMode::list); }
BENCHMARK(BM_GroupingChangedList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_GroupingChangedGrid(benchmark::State& state) { groupingChanged(state, ViewDisplayMode::grid); }
BENCHMARK(BM_GroupingChangedGrid)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// A file created in the grouped folder: the watcher's refresh, the new grouping, the paint.
void fileCreated(benchmark::State& state, ViewDisplayMode mode)
{
    GroupingBench bench(mode);
    int created = 0;
    double longest = 0;
    for (auto _ : state) {
        const std::string path = groupingBenchHome().huge + "/created" + std::to_string(created++) + ".txt";
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file >= 0) {
            ::close(file);
        }
        GuiThreadClock clock;
        // The watcher posts from its own thread after its debounce; the waits between are not the GUI's.
        const std::size_t wanted = static_cast<std::size_t>(entryCount + created);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (bench.model->pane(0).visibleEntries().size() < wanted && std::chrono::steady_clock::now() < deadline) {
            bench.runLanes();
            clock.slice([&] {
                bench.executor->runUntilIdle();
                QApplication::processEvents();
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        bench.settle(clock);
        state.SetIterationTime(clock.totalMs / 1e3);
        longest = std::max(longest, clock.longestMs);
    }
    state.counters["longestSliceMs"] = longest;
    state.counters["entries"] = static_cast<double>(entryCount);
}

void BM_FileCreatedWhileGroupedList(benchmark::State& state) { fileCreated(state, ViewDisplayMode::list); }
BENCHMARK(BM_FileCreatedWhileGroupedList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_FileCreatedWhileGroupedGrid(benchmark::State& state) { fileCreated(state, ViewDisplayMode::grid); }
BENCHMARK(BM_FileCreatedWhileGroupedGrid)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char** argv)
{
    for (int index = 1; index < argc; ++index) {
        if (std::strncmp(argv[index], "--entries=", 10) == 0) {
            entryCount = std::atoi(argv[index] + 10);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
