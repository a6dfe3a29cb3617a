// What the quick edit sheet costs the GUI thread on a 4 MiB text, offscreen, each step ending with the sheet
// painted: the sheet shown from the document's arrival (goal under 150 ms), one keystroke with the line and
// character counts brought up to date (16 ms), and Replace All of about 100,000 matches (500 ms). The
// shown case also reports how long until the sheet is settled, the longest turn of the event loop
// meanwhile (what a key waits at most), and how much the process grew for the shown sheet: resident, and
// in use by the allocator (goal: at most twice the text's size).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <malloc.h>
#include <string>
#include <unistd.h>

#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/MonospaceCodeTextView.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditSheetView.h"

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "QuickEditBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// HOME and the XDG folders in a temporary folder.
struct QuickEditBenchHome {
    std::string root;

    QuickEditBenchHome()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/vexo-quick-edit-bench-XXXXXX";
        root = ::mkdtemp(pattern.data());
        const std::string home = root + "/alice";
        for (const char* folder : {"", "/.local/share", "/.config", "/.cache"}) {
            std::filesystem::create_directories(home + folder);
        }
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    }
    ~QuickEditBenchHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

struct QuickEditBenchModel {
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    std::shared_ptr<vexo::viewmodel::ManualLanes> lanes = std::make_shared<vexo::viewmodel::ManualLanes>();
    std::unique_ptr<vexo::viewmodel::TreskStudioViewModel> model;
    std::unique_ptr<vexo::app::TreskModelSignals> modelSignals;

    QuickEditBenchModel()
    {
        application();
        static QuickEditBenchHome home;
        model = std::make_unique<vexo::viewmodel::TreskStudioViewModel>(
            vexo::viewmodel::StudioRuntime{executor, lanes, {}, nullptr});
        while (lanes->runAll() + executor->runUntilIdle() > 0) {
        }
        modelSignals = std::make_unique<vexo::app::TreskModelSignals>(*model);
    }
    ~QuickEditBenchModel()
    {
        modelSignals.reset();
        model->tearDown();
    }
};

// Just under 4 MiB of short code-like lines with Turkish letters, "needle" once in each: 100,000 of them.
const LoadedQuickDocument& bigDocument()
{
    static const LoadedQuickDocument document = [] {
        LoadedQuickDocument made{"/home/alice/notes/big.txt", {}, "UTF-8", false};
        const std::string line = "    let needle = çalışma(\"v\", 42); // x\n";
        while (made.text.size() + line.size() <= 4'194'304 - line.size()) {
            made.text += line;
        }
        return made;
    }();
    return document;
}

long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

double heapInUseMiB()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / 1048576.0;
}

void paint(QWidget& widget)
{
    static QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
    widget.render(&canvas);
}

void BM_SheetShownFor4MiBText(benchmark::State& state)
{
    QuickEditBenchModel bench;
    const LoadedQuickDocument& document = bigDocument();
    long growth = 0;
    double held = 0;
    double loadedMs = 0;
    double longestTurnMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long before = residentKiB();
        const double heldBefore = heapInUseMiB();
        // The sheet takes the text over, as from the model.
        LoadedQuickDocument arrived = document;
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        auto sheet = std::make_unique<vexo::app::QuickEditSheetView>(std::move(arrived), *bench.modelSignals);
        sheet->show();
        // The first frame: what is posted (polish, layout, paint), not yet the pieces that follow.
        QApplication::sendPostedEvents();
        paint(*sheet);
        state.PauseTiming();
        // Whatever the sheet still does between events; each turn is as long as a key would wait.
        longestTurnMs = 0;
        for (int turns = 0; turns < 3; ++turns) {
            QElapsedTimer turn;
            turn.start();
            QApplication::processEvents();
            paint(*sheet);
            longestTurnMs = std::max(longestTurnMs, static_cast<double>(turn.nsecsElapsed()) / 1e6);
        }
        loadedMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        growth = residentKiB() - before;
        held = heapInUseMiB() - heldBefore;
        benchmark::DoNotOptimize(sheet->statusLabel()->text());
        // Taking the sheet down is not part of showing it.
        sheet.reset();
        state.ResumeTiming();
    }
    state.counters["textMiB"] = static_cast<double>(document.text.size()) / 1048576.0;
    state.counters["allInMs"] = loadedMs;
    state.counters["longestTurnMs"] = longestTurnMs;
    state.counters["growthMiB"] = static_cast<double>(growth) / 1024.0;
    state.counters["heldMiB"] = held;
}
BENCHMARK(BM_SheetShownFor4MiBText)->Unit(benchmark::kMillisecond);

void BM_KeystrokeWithCountsIn4MiBText(benchmark::State& state)
{
    QuickEditBenchModel bench;
    vexo::app::QuickEditSheetView sheet(bigDocument(), *bench.modelSignals);
    sheet.show();
    QApplication::processEvents();
    MonospaceCodeTextView* editor = sheet.editor();
    const std::size_t middle = sheet.local().store().size() / 2;
    editor->setSelection(middle, middle);
    bool type = true;
    for (auto _ : state) {
        // A letter, then a backspace, so the text stays the same size.
        QKeyEvent press(QEvent::KeyPress, type ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier,
                        type ? QStringLiteral("a") : QString());
        QApplication::sendEvent(editor, &press);
        type = !type;
        QApplication::processEvents();
        paint(sheet);
    }
    state.counters["lines"] = static_cast<double>(sheet.local().counts().lines);
}
BENCHMARK(BM_KeystrokeWithCountsIn4MiBText)->Unit(benchmark::kMillisecond);

void BM_ReplaceAll100000Matches(benchmark::State& state)
{
    QuickEditBenchModel bench;
    vexo::app::QuickEditSheetView sheet(bigDocument(), *bench.modelSignals);
    sheet.show();
    QApplication::processEvents();
    bool forth = true;
    const std::string text = sheet.local().text();
    std::size_t matches = 0;
    for (std::size_t at = text.find("needle"); at != std::string::npos; at = text.find("needle", at + 1)) {
        ++matches;
    }
    for (auto _ : state) {
        sheet.replaceAll(forth ? QStringLiteral("needle") : QStringLiteral("pin"),
                         forth ? QStringLiteral("pin") : QStringLiteral("needle"), Qt::CaseSensitive);
        forth = !forth;
        QApplication::processEvents();
        paint(sheet);
    }
    state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_ReplaceAll100000Matches)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
