// What the bottom drawer costs the GUI thread, offscreen, each step ending with the drawer painted: one
// coalesced progress tick of 25 running jobs (goal under 2 ms), a 12,000-character output appended to a full
// history of 40 lines (5 ms), and the drawer shown or hidden in the studio window (16 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLayout>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "VexoKit/Platform/Uuid.h"
#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Drawer/TreskBottomDrawerView.h"
#include "VexoTreskApp/Views/Window/MainTreskStudioView.h"

namespace {

using vexo::viewmodel::BottomDrawerTab;
using vexo::viewmodel::TerminalLogLine;

// Unlike the icon bench, this forces the offscreen platform before the single application is
// built, whatever the environment says.
QApplication& application()
{
    static int argc = 1;
    static char name[] = "DrawerBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// HOME and the XDG folders in a temporary folder.
struct DrawerBenchHome {
    std::string root;

    // mkdtemp replaces the XXXXXX with a fresh name. HOME and the XDG variables are pointed inside
    // it, so anything the model reads or writes lands in this temporary tree.
    DrawerBenchHome()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/vexo-drawer-bench-XXXXXX";
        root = ::mkdtemp(pattern.data());
        const std::string home = root + "/alice";
        for (const char* folder : {"", "/.local/share", "/.config", "/.cache", "/Downloads", "/Desktop", "/Documents"}) {
            std::filesystem::create_directories(home + folder);
        }
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    }
    ~DrawerBenchHome()
    {
        // The error_code overload keeps remove_all from throwing inside a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

struct DrawerBenchModel {
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    std::shared_ptr<vexo::viewmodel::ManualLanes> lanes = std::make_shared<vexo::viewmodel::ManualLanes>();
    std::unique_ptr<vexo::viewmodel::TreskStudioViewModel> model;
    std::unique_ptr<vexo::app::TreskModelSignals> modelSignals;

    DrawerBenchModel()
    {
        application();
        // The static home is created on the first model only and is shared by every benchmark
        // until the process exits.
        static DrawerBenchHome home;
        model = std::make_unique<vexo::viewmodel::TreskStudioViewModel>(
            vexo::viewmodel::StudioRuntime{executor, lanes, {}, nullptr});
        // The runtime is settled before the signals object wraps the model.
        settle();
        modelSignals = std::make_unique<vexo::app::TreskModelSignals>(*model);
    }
    ~DrawerBenchModel()
    {
        // The signals object holds a reference to *model, so it is destroyed before tearDown
        // rather than after.
        modelSignals.reset();
        model->tearDown();
    }
    void settle()
    {
        // Lanes and executor can each queue work for the other, so passes repeat until one pass
        // runs nothing on either.
        while (lanes->runAll() + executor->runUntilIdle() > 0) {
        }
    }
};

void paint(QWidget& widget)
{
    // One static canvas, large enough for the 1400 by 900 window, is reused, so no image is
    // allocated inside the timed loop.
    static QImage canvas(1400, 900, QImage::Format_ARGB32_Premultiplied);
    widget.render(&canvas);
}

std::unique_ptr<vexo::app::TreskBottomDrawerView> shownDrawer(DrawerBenchModel& bench, BottomDrawerTab tab)
{
    // The tab is set before the drawer is built, so the drawer opens on it. processEvents handles
    // the show before the clock starts.
    bench.model->bottomDrawerTab = tab;
    auto drawer = std::make_unique<vexo::app::TreskBottomDrawerView>(*bench.modelSignals);
    drawer->resize(1000, drawer->sizeHint().height());
    drawer->show();
    QApplication::processEvents();
    return drawer;
}

void BM_TwentyFiveRunningJobsOneTick(benchmark::State& state)
{
    DrawerBenchModel bench;
    std::vector<TransferJobSnapshot> jobs;
    for (int index = 0; index < 25; ++index) {
        // Each of the 25 jobs is a running copy of 4,000,000,000 bytes and 100 items, starting at
        // zero.
        jobs.emplace_back(vexo::uuid::make(), TransferJobKind::copy, "Copy " + std::to_string(index) + " → Backup", 100,
                          0, 4'000'000'000, 0, "file.bin", 0.0, false, TransferJobStatus::running(),
                          vexo::Date::fromUnixSeconds(0));
    }
    bench.model->transferJobs = jobs;
    auto drawer = shownDrawer(bench, BottomDrawerTab::transfers);
    std::int64_t step = 0;
    for (auto _ : state) {
        ++step;
        // One tick: every job reports, and the model publishes the list once.
        bench.model->transferJobs.modify([step](std::vector<TransferJobSnapshot>& list) {
            for (TransferJobSnapshot& job : list) {
                // Step 3 gives 3,145,728 bytes. The modulo keeps the count under the job's total,
                // and 64-bit arithmetic keeps the product from overflowing.
                job.setCompletedBytes(step * 1'048'576 % 4'000'000'000);
                job.setCompletedItems(step % 100);
                // The speed also changes each step, so every field a row shows differs from the
                // previous tick.
                job.setBytesPerSecond(150e6 + static_cast<double>(step % 1000));
            }
        });
        paint(*drawer);
    }
}
BENCHMARK(BM_TwentyFiveRunningJobsOneTick)->Unit(benchmark::kMillisecond);

void BM_LargeOutputAppendedToAFullHistory(benchmark::State& state)
{
    DrawerBenchModel bench;
    // A listing line is repeated until the text reaches 12,000 characters, then cut to exactly
    // that length.
    const std::string output = [] {
        std::string text;
        while (text.size() < 12'000) {
            text += "drwxr-xr-x  2 alice alice 4096 Mar 14 10:30 folder-with-a-long-name\n";
        }
        text.resize(12'000);
        return text;
    }();
    std::vector<TerminalLogLine> history;
    for (int index = 0; index < 40; ++index) {
        history.push_back(TerminalLogLine{vexo::uuid::make(), "ls -la", "/home/alice", output, 0,
                                          vexo::Date::fromUnixSeconds(0)});
    }
    bench.model->terminalHistory = history;
    auto drawer = shownDrawer(bench, BottomDrawerTab::terminal);
    for (auto _ : state) {
        // What the model does when a command ends with a full history: one line in, the oldest out.
        bench.model->terminalHistory.modify([&output](std::vector<TerminalLogLine>& lines) {
            lines.push_back(TerminalLogLine{vexo::uuid::make(), "ls -la", "/home/alice", output, 0,
                                            vexo::Date::fromUnixSeconds(0)});
            // Removing the oldest line keeps the history at 40 lines across iterations.
            lines.erase(lines.begin());
        });
        paint(*drawer);
    }
}
BENCHMARK(BM_LargeOutputAppendedToAFullHistory)->Unit(benchmark::kMillisecond);

void BM_DrawerShownOrHiddenInTheWindow(benchmark::State& state)
{
    DrawerBenchModel bench;
    bench.model->bottomDrawerTab = BottomDrawerTab::transfers;
    vexo::app::MainTreskStudioView window(*bench.modelSignals);
    window.resize(1400, 900);
    window.show();
    QApplication::processEvents();
    bool shown = false;
    for (auto _ : state) {
        // Each iteration flips the drawer, so timings alternate between showing and hiding it.
        shown = !shown;
        bench.model->showBottomDrawer = shown;
        // activate lays the window out immediately, so the paint below sees the new geometry.
        window.layout()->activate();
        paint(window);
    }
    // Records the core count next to the timing; hardware_concurrency returns 0 when it is
    // unknown.
    state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
}
BENCHMARK(BM_DrawerShownOrHiddenInTheWindow)->Unit(benchmark::kMillisecond);

} // namespace

// BENCHMARK_MAIN supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
