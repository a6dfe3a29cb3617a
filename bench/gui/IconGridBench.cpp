// The icon grid on folders of 100,000 entries of fifty extensions, offscreen, as the GUI thread pays for it:
// the first painted frame once the listing has arrived (goal under 150 ms), Ctrl+A repainted (goal under
// 50 ms), one scroll step with thumbnails still pending (goal under 8 ms), and the resident memory of four
// panes showing grids on four such folders (stated as a counter). In a temporary home, on the manual
// executor so nothing else runs meanwhile.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QScrollBar>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/ItemViews/IconGrid/FileIconGridView.h"

namespace {

constexpr int kGridBenchEntries = 100'000;
constexpr int kGridBenchFolders = 4;

// Same single, offscreen QApplication pattern as the other benches; argc and argv must outlive it.
QApplication& gridBenchApplication()
{
    static int argc = 1;
    static char name[] = "IconGridBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// HOME and the XDG folders in a temporary folder, with four folders of 100,000 small files each.
struct GridBenchHome {
    std::string root;
    // One folder per pane index; the constructor fills them.
    std::array<std::string, kGridBenchFolders> folders;

    GridBenchHome()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/vexo-grid-bench-XXXXXX";
        root = ::mkdtemp(pattern.data());
        const std::string home = root + "/alice";
        for (const char* folder : {"", "/.local/share", "/.config", "/.cache", "/Downloads", "/Desktop", "/Documents"}) {
            std::filesystem::create_directories(home + folder);
        }
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        // Fifty extensions. Entry n gets extensions[n % 50], so entry7 and entry57 both end in
        // .gz.
        static const char* extensions[] = {
            "txt", "md",   "png",  "jpg",  "pdf",  "zip", "tar", "gz",  "cpp", "h",   "swift", "py",  "js",
            "ts",  "json", "xml",  "html", "css",  "svg", "gif", "bmp", "mp3", "wav", "mp4",   "mov", "mkv",
            "doc", "docx", "xls",  "xlsx", "ppt",  "csv", "log", "ini", "cfg", "yml", "toml",  "rs",  "go",
            "java", "kt",  "rb",   "php",  "sh",   "bat", "iso", "dmg", "deb", "rpm", "heic"};
        for (int f = 0; f < kGridBenchFolders; ++f) {
            folders[static_cast<std::size_t>(f)] = home + "/huge" + std::to_string(f);
            std::filesystem::create_directories(folders[static_cast<std::size_t>(f)]);
            for (int index = 0; index < kGridBenchEntries; ++index) {
                // Writes one byte, so each of the 400,000 files exists with nonzero size. The
                // temporary ofstream closes the file at the end of the statement.
                std::ofstream(folders[static_cast<std::size_t>(f)] + "/entry" + std::to_string(index) + "."
                              + extensions[index % 50])
                    .put('x');
            }
        }
    }
    ~GridBenchHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

// Static local, so the folders are created on first use, once per process, and shared by every
// benchmark here.
GridBenchHome& gridBenchHome()
{
    static GridBenchHome home;
    return home;
}

// A studio model on manual executors with one grid-mode pane per requested folder, already listed.
struct GridBenchModel {
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    std::shared_ptr<vexo::viewmodel::ManualLanes> lanes = std::make_shared<vexo::viewmodel::ManualLanes>();
    std::unique_ptr<vexo::viewmodel::TreskStudioViewModel> model;
    std::unique_ptr<vexo::app::TreskModelSignals> modelSignals;

    // panes must be at most kGridBenchFolders, because each pane index also selects a folder.
    explicit GridBenchModel(int panes)
    {
        model = std::make_unique<vexo::viewmodel::TreskStudioViewModel>(
            vexo::viewmodel::StudioRuntime{executor, lanes, {}, nullptr});
        modelSignals = std::make_unique<vexo::app::TreskModelSignals>(*model);
        for (int index = 0; index < panes; ++index) {
            auto& pane = model->pane(index);
            // The mode is set before navigating, so the listing arrives into a grid pane.
            pane.setViewMode(ViewDisplayMode::grid);
            pane.navigate(VirtualLocation::local(gridBenchHome().folders[static_cast<std::size_t>(index)]), true);
        }
        // Runs the queued listing work, so the constructor returns with every folder listed.
        settle();
    }
    // The signal bridge goes before the model tears down. The wait then blocks on writes the model
    // still has pending.
    ~GridBenchModel()
    {
        modelSignals.reset();
        model->tearDown();
        model->waitForPendingWrites();
    }
    void settle()
    {
        // Loops until a full pass over both queues runs nothing, because tasks can post further
        // tasks.
        while (lanes->runAll() + static_cast<std::size_t>(executor->runUntilIdle()) > 0) {
        }
    }
};

// Paints the grid's visible tiles as the window would.
void paintFrame(vexo::app::FileIconGridView& grid, QImage& target)
{
    grid.render(&target);
}

// Resident set size in kB from the VmRSS line of /proc/self/status. Returns 0 if that line is
// missing.
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // Skips the six characters of "VmRSS:". strtol skips the leading spaces and stops
            // before " kB".
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

void BM_GridFirstPaint(benchmark::State& state)
{
    gridBenchApplication();
    GridBenchModel bench(1);
    QImage frame(900, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The view is built inside the loop, so each iteration measures building it, laying out
        // the 100,000 listed entries and rendering the first frame.
        vexo::app::FileIconGridView grid(*bench.modelSignals, 0);
        grid.resize(900, 700);
        grid.show();
        QApplication::processEvents();
        paintFrame(grid, frame);
        // Keeps the compiler from discarding the rendered pixels.
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_GridFirstPaint)->Unit(benchmark::kMillisecond);

void BM_GridSelectAllRepaint(benchmark::State& state)
{
    gridBenchApplication();
    GridBenchModel bench(1);
    vexo::app::FileIconGridView grid(*bench.modelSignals, 0);
    grid.resize(900, 700);
    grid.show();
    QApplication::processEvents();
    QImage frame(900, 700, QImage::Format_ARGB32_Premultiplied);
    auto& pane = bench.model->pane(0);
    for (auto _ : state) {
        // Each timed step goes from an empty selection to all entries, because the clearing below
        // happens with timing paused.
        pane.selectAll();
        QApplication::processEvents();
        paintFrame(grid, frame);
        state.PauseTiming();
        pane.clearSelection();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridSelectAllRepaint)->Unit(benchmark::kMillisecond);

void BM_GridScrollStepWithThumbnailsPending(benchmark::State& state)
{
    gridBenchApplication();
    GridBenchModel bench(1);
    vexo::app::FileIconGridView grid(*bench.modelSignals, 0);
    grid.resize(900, 700);
    grid.show();
    QApplication::processEvents();
    QImage frame(900, 700, QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = grid.listView()->verticalScrollBar();
    // Three single steps per iteration, and never less than one pixel.
    const int step = std::max(1, bar->singleStep() * 3);
    for (auto _ : state) {
        // Deeper each time: the tiles coming into view have never been asked for their thumbnails.
        bar->setValue(bar->value() + step >= bar->maximum() ? 0 : bar->value() + step);
        paintFrame(grid, frame);
    }
}
BENCHMARK(BM_GridScrollStepWithThumbnailsPending)->Unit(benchmark::kMillisecond);

void BM_GridFourPanesResidentMemory(benchmark::State& state)
{
    gridBenchApplication();
    // Runs once, because the model is built inside the loop and the folders are listed again.
    for (auto _ : state) {
        // Baseline taken before the model exists, so addedMiB covers the model, four listings and
        // four painted grids.
        const long before = residentKiB();
        GridBenchModel bench(kGridBenchFolders);
        std::vector<std::unique_ptr<vexo::app::FileIconGridView>> grids;
        QImage frame(900, 700, QImage::Format_ARGB32_Premultiplied);
        for (int index = 0; index < kGridBenchFolders; ++index) {
            grids.push_back(std::make_unique<vexo::app::FileIconGridView>(*bench.modelSignals, index));
            grids.back()->resize(900, 700);
            grids.back()->show();
            // Each grid's posted layout events run before it is painted.
            QApplication::processEvents();
            paintFrame(*grids.back(), frame);
        }
        state.counters["residentMiB"] = static_cast<double>(residentKiB()) / 1024.0;
        state.counters["addedMiB"] = static_cast<double>(residentKiB() - before) / 1024.0;
    }
}
BENCHMARK(BM_GridFourPanesResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
