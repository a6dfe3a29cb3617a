// What the drawer's Duplicates and Disk Usage tabs cost the GUI thread, offscreen, each step ending with the
// tab painted: a scan result of 50,000 groups shown (goal under 50 ms from its publication), one scroll step
// of that list (8 ms), one row of a 100,000-file group painted (1 ms), and a disk-usage report of 100,000
// items shown as 40 rows and 8 segments (20 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Drawer/DuplicateGroupDelegate.h"
#include "VexoTreskApp/Views/Drawer/DuplicatesDrawerTab.h"
#include "VexoTreskApp/Views/Drawer/TreskBottomDrawerView.h"

namespace {

using vexo::viewmodel::BottomDrawerTab;

// Makes the one QApplication the widgets need, once per process. The offscreen platform is set
// before it is built, so no display is needed. argc and argv are static because QApplication keeps
// references to them for its whole lifetime.
QApplication& application()
{
    static int argc = 1;
    static char name[] = "DrawerToolsBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// HOME and the XDG folders in a temporary folder.
struct ToolsBenchHome {
    // Folder made by mkdtemp; the destructor deletes it and everything in it.
    std::string root;

    ToolsBenchHome()
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern has to be a writable
        // buffer that ends in exactly those six characters.
        std::string pattern = std::filesystem::temp_directory_path().string() + "/vexo-drawer-tools-bench-XXXXXX";
        root = ::mkdtemp(pattern.data());
        const std::string home = root + "/alice";
        // The empty entry creates the home folder itself. create_directories makes any missing
        // parents and does nothing for folders that already exist.
        for (const char* folder : {"", "/.local/share", "/.config", "/.cache", "/Downloads", "/Desktop", "/Documents"}) {
            std::filesystem::create_directories(home + folder);
        }
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    }
    // Errors go into the error_code and are dropped, so cleanup at process exit never throws.
    ~ToolsBenchHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

// A studio model run on manual executors, its signal bridge and a drawer view. The members are
// built in this order and destroyed in reverse by the destructor.
struct ToolsBenchModel {
    // Tasks posted to these queues run only when the bench drains them, so no background work
    // overlaps a timed step.
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    std::shared_ptr<vexo::viewmodel::ManualLanes> lanes = std::make_shared<vexo::viewmodel::ManualLanes>();
    std::unique_ptr<vexo::viewmodel::TreskStudioViewModel> model;
    std::unique_ptr<vexo::app::TreskModelSignals> modelSignals;
    std::unique_ptr<vexo::app::TreskBottomDrawerView> drawer;

    // The model is settled before the view is built, so the drawer starts from a model with no
    // queued work.
    explicit ToolsBenchModel(BottomDrawerTab tab)
    {
        // The QApplication has to exist before any widget is made.
        application();
        // Static, so the temporary home and its environment variables are set up once, before the
        // first model reads them, and removed at process exit.
        static ToolsBenchHome home;
        model = std::make_unique<vexo::viewmodel::TreskStudioViewModel>(
            vexo::viewmodel::StudioRuntime{executor, lanes, {}, nullptr});
        // Drains both queues until a full pass runs nothing, because a task on one queue may post
        // more work to either queue.
        while (lanes->runAll() + executor->runUntilIdle() > 0) {
        }
        modelSignals = std::make_unique<vexo::app::TreskModelSignals>(*model);
        // Set before the drawer is built, so it opens on this tab.
        model->bottomDrawerTab = tab;
        drawer = std::make_unique<vexo::app::TreskBottomDrawerView>(*modelSignals);
        // The width matches the 1000-pixel canvas that paint renders into.
        drawer->resize(1000, drawer->sizeHint().height());
        drawer->show();
        // Runs the layout and polish events that show posted, so they are not counted in the first
        // timed step.
        QApplication::processEvents();
    }
    // Views go first, in reverse of construction, so nothing is still connected to the model while
    // it tears down.
    ~ToolsBenchModel()
    {
        drawer.reset();
        modelSignals.reset();
        model->tearDown();
    }
    void paint()
    {
        // Static, so the canvas is allocated once per process rather than on every paint. render
        // draws the drawer at the canvas's top-left corner.
        static QImage canvas(1000, 300, QImage::Format_ARGB32_Premultiplied);
        drawer->render(&canvas);
    }
};

// Each group has an id and size that differ from every other group, and three paths. Index 5 gives
// id "5", size 999,995 and the paths .../5-a.jpg, -b.jpg and -c.jpg.
std::vector<DuplicateGroup> manyGroups(int count)
{
    std::vector<DuplicateGroup> groups;
    groups.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        const std::string stem = "/home/alice/photos/" + std::to_string(index);
        groups.emplace_back(std::to_string(index), 1'000'000 - index,
                            std::vector<std::string>{stem + "-a.jpg", stem + "-b.jpg", stem + "-c.jpg"});
    }
    return groups;
}

void BM_FiftyThousandGroupsShown(benchmark::State& state)
{
    ToolsBenchModel bench(BottomDrawerTab::duplicates);
    const std::vector<DuplicateGroup> groups = manyGroups(50'000);
    // Flips after every step, so timed steps alternate between publishing all 50,000 groups and
    // publishing an empty list.
    bool full = false;
    for (auto _ : state) {
        state.PauseTiming();
        // The 50,000-group copy is made while timing is paused, so only the move and the paint are
        // measured.
        std::vector<DuplicateGroup> next = full ? std::vector<DuplicateGroup>{} : groups;
        state.ResumeTiming();
        // The model's publication, moved in as the scan's task hands it over, then the tab painted.
        bench.model->duplicateGroups = std::move(next);
        bench.paint();
        full = !full;
    }
    // Records the machine's hardware thread count next to the timing.
    state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
}
BENCHMARK(BM_FiftyThousandGroupsShown)->Unit(benchmark::kMillisecond);

void BM_ScrollStepThroughFiftyThousandGroups(benchmark::State& state)
{
    ToolsBenchModel bench(BottomDrawerTab::duplicates);
    bench.model->duplicateGroups = manyGroups(50'000);
    QScrollBar* bar = bench.drawer->duplicatesContent()->list()->verticalScrollBar();
    for (auto _ : state) {
        // Moves down one single step. Once the next step would reach the maximum it goes back to
        // the top, so scrolling continues for any iteration count.
        bar->setValue(bar->value() + bar->singleStep() >= bar->maximum() ? 0 : bar->value() + bar->singleStep());
        bench.paint();
    }
}
BENCHMARK(BM_ScrollStepThroughFiftyThousandGroups)->Unit(benchmark::kMillisecond);

void BM_RowOfAHundredThousandFileGroupPainted(benchmark::State& state)
{
    ToolsBenchModel bench(BottomDrawerTab::duplicates);
    std::vector<std::string> files;
    for (int index = 0; index < 100'000; ++index) {
        files.push_back("/home/alice/cache/chunk-" + std::to_string(index) + ".bin");
    }
    // A single group holding all 100,000 paths, so row 0 is the only row and carries every file.
    bench.model->duplicateGroups = std::vector<DuplicateGroup>{DuplicateGroup("big", 4096, std::move(files))};
    auto* tab = bench.drawer->duplicatesContent();
    vexo::app::DuplicateGroupDelegate* delegate = tab->delegate();
    QStyleOptionViewItem option;
    // One row tall at the delegate's own row height, the same as the canvas below.
    option.rect = QRect(0, 0, 1000, delegate->rowHeight());
    const QModelIndex index = tab->list()->model()->index(0, 0);
    QImage canvas(1000, delegate->rowHeight(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // A new painter in each iteration begins painting and ends it at scope exit, so each timed
        // paint is complete.
        QPainter painter(&canvas);
        delegate->paint(&painter, option, index);
    }
}
BENCHMARK(BM_RowOfAHundredThousandFileGroupPainted)->Unit(benchmark::kMicrosecond);

void BM_HundredThousandItemReportShown(benchmark::State& state)
{
    ToolsBenchModel bench(BottomDrawerTab::diskUsage);
    DiskUsageReport report;
    report.rootURL = "/home/alice/big";
    report.totalBytes = 0;
    for (int index = 0; index < 100'000; ++index) {
        // Sizes fall by one from 100,000,000, so item 0 is the largest.
        const std::int64_t bytes = 100'000'000 - index;
        // The total is summed first so that shares can be set in a second pass. It comes to about
        // 9.999995e12, which fits easily in 64 bits.
        report.totalBytes += bytes;
        report.items.emplace_back("/home/alice/big/item-" + std::to_string(index), "item-" + std::to_string(index),
                                  index % 3 == 0, bytes, 0.0);
    }
    for (DiskUsageBreakdownItem& item : report.items) {
        // For example, item 0 gets 1e8 divided by about 9.999995e12, roughly 1.0e-5.
        item.shareFraction = static_cast<double>(item.bytes) / static_cast<double>(report.totalBytes);
    }
    bool odd = false;
    for (auto _ : state) {
        state.PauseTiming();
        // The 100,000-item copy is made while timing is paused.
        DiskUsageReport next = report;
        // The duration alternates, so each published report differs from the one it replaces.
        next.durationSeconds = odd ? 1.25 : 2.5;
        odd = !odd;
        state.ResumeTiming();
        bench.model->diskUsageReport = std::move(next);
        bench.paint();
    }
}
BENCHMARK(BM_HundredThousandItemReportShown)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which reads the benchmark command line and runs every registered benchmark.
BENCHMARK_MAIN();
