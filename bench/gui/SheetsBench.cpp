// What the conflict, batch rename and folder comparison sheets cost the GUI thread, offscreen, each step
// ending with the sheet painted: a 100,000-item comparison shown (goal under 100 ms), a filter switch on it
// (30 ms), one scroll step of its list (8 ms), a keystroke in the prefix field over 5,000 targets with the
// model's recompute included (40 ms), and the sheet of a transfer with 100,000 conflicts opened (20 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Sheets/BatchRename/BatchRenameSheetView.h"
#include "VexoTreskApp/Views/Sheets/ConflictResolution/ConflictResolutionSheetView.h"
#include "VexoTreskApp/Views/Sheets/DirectoryDiff/DirectoryDiffSheetView.h"

using vexo::viewmodel::Lane;

namespace {

// Builds the offscreen application once, on first call; the platform variable is set before the
// first construction, so every sheet below is drawn without a display.
QApplication& application()
{
    static int argc = 1;
    static char name[] = "SheetsBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// HOME and the XDG folders in a temporary folder, with a folder of 5,000 files to rename.
struct SheetsBenchHome {
    std::string root;
    std::string files;

    // mkdtemp fills in the XXXXXX of the pattern in place, so each run gets a folder of its own;
    // HOME and the three XDG variables then point inside it.
    SheetsBenchHome()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/vexo-sheets-bench-XXXXXX";
        root = ::mkdtemp(pattern.data());
        const std::string home = root + "/alice";
        for (const char* folder : {"", "/.local/share", "/.config", "/.cache"}) {
            std::filesystem::create_directories(home + folder);
        }
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        files = home + "/photos";
        std::filesystem::create_directories(files);
        // Names run from IMG_10000.jpg to IMG_14999.jpg, all of the same length, each file holding
        // one byte.
        for (int index = 0; index < 5'000; ++index) {
            std::ofstream(files + "/IMG_" + std::to_string(10'000 + index) + ".jpg").put('x');
        }
    }
    // The whole temporary tree goes, and any error in removing it is ignored.
    ~SheetsBenchHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

// Static, so the 5,000 files are made only once per process, on the first call, and removed at
// exit.
SheetsBenchHome& benchHome()
{
    static SheetsBenchHome home;
    return home;
}

struct SheetsBenchModel {
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    std::shared_ptr<vexo::viewmodel::ManualLanes> lanes = std::make_shared<vexo::viewmodel::ManualLanes>();
    std::unique_ptr<vexo::viewmodel::TreskStudioViewModel> model;

    // The home and its environment are made before the model is built; the model then runs on the
    // manual executor and lanes, so nothing happens until settle or a benchmark drives it.
    SheetsBenchModel()
    {
        application();
        benchHome();
        model = std::make_unique<vexo::viewmodel::TreskStudioViewModel>(
            vexo::viewmodel::StudioRuntime{executor, lanes, {}, nullptr});
        settle();
    }
    ~SheetsBenchModel() { model->tearDown(); }
    void settle()
    {
        // Runs the lanes and then the executor, over and over, until a pass in which neither runs
        // a job.
        while (lanes->runAll() + executor->runUntilIdle() > 0) {
        }
    }
};

void paint(QWidget& widget)
{
    static QImage canvas(1000, 700, QImage::Format_ARGB32_Premultiplied);
    widget.render(&canvas);
}

// Statuses cycle every six items and variant shifts the cycle: index 0 is onlyLeft with variant 0
// and onlyRight with variant 1. The paths stay the same, 100 files to each of 1,000 folders.
// onlyRight items have no left path or size, onlyLeft items no right ones, and the right size is
// always one more than the left.
DirectoryDiffReport bigReport(int variant)
{
    DirectoryDiffReport report{"/home/alice/left", "/media/backup/left", {}, 1.0, false, {}, {}};
    const DiffItemStatus statuses[] = {DiffItemStatus::onlyLeft, DiffItemStatus::onlyRight, DiffItemStatus::newerLeft,
                                       DiffItemStatus::newerRight, DiffItemStatus::differentContent,
                                       DiffItemStatus::identical};
    report.items.reserve(100'000);
    for (int index = 0; index < 100'000; ++index) {
        const DiffItemStatus status = statuses[(index + variant) % 6];
        const std::string path = "folder" + std::to_string(index / 100) + "/file" + std::to_string(index) + ".dat";
        const bool left = status != DiffItemStatus::onlyRight;
        const bool right = status != DiffItemStatus::onlyLeft;
        report.items.emplace_back(path, false, left ? std::optional(path) : std::nullopt,
                                  right ? std::optional(path) : std::nullopt,
                                  left ? std::optional<std::int64_t>(index) : std::nullopt,
                                  right ? std::optional<std::int64_t>(index + 1) : std::nullopt, std::nullopt,
                                  std::nullopt, status);
    }
    return report;
}

void BM_DiffReportOf100000ItemsShown(benchmark::State& state)
{
    SheetsBenchModel bench;
    vexo::app::DirectoryDiffSheetView sheet(*bench.model, [] {});
    sheet.show();
    // Two reports, taken in turn, so that each step shows a report different from the one already
    // shown; the copy is made off the clock.
    const DirectoryDiffReport reports[] = {bigReport(0), bigReport(1)};
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DirectoryDiffReport report = reports[next];
        next = 1 - next;
        state.ResumeTiming();
        // The timed part is the assignment into the model and whatever the sheet does in answer,
        // then the paint.
        bench.model->diffReport = std::move(report);
        paint(sheet);
    }
}
BENCHMARK(BM_DiffReportOf100000ItemsShown)->Unit(benchmark::kMillisecond);

void BM_DiffFilterSwitch(benchmark::State& state)
{
    SheetsBenchModel bench;
    vexo::app::DirectoryDiffSheetView sheet(*bench.model, [] {});
    sheet.show();
    bench.model->diffReport = bigReport(0);
    bool filtered = false;
    for (auto _ : state) {
        filtered = !filtered;
        // Switches between onlyLeft and no filter; with variant 0 onlyLeft is every sixth item,
        // indices 0, 6, … 99996, so 16,667 rows against 100,000.
        bench.model->diffStatusFilter =
            filtered ? std::optional(DiffItemStatus::onlyLeft) : std::optional<DiffItemStatus>();
        paint(sheet);
    }
}
BENCHMARK(BM_DiffFilterSwitch)->Unit(benchmark::kMillisecond);

void BM_DiffScrollStep(benchmark::State& state)
{
    SheetsBenchModel bench;
    vexo::app::DirectoryDiffSheetView sheet(*bench.model, [] {});
    sheet.show();
    bench.model->diffReport = bigReport(0);
    QScrollBar* bar = sheet.rowList()->verticalScrollBar();
    // Three single steps at a time, going back to the top once the next value would reach the
    // maximum, so every step moves the list; only the viewport is painted.
    const int step = bar->singleStep() * 3;
    for (auto _ : state) {
        bar->setValue(bar->value() + step >= bar->maximum() ? 0 : bar->value() + step);
        paint(*sheet.rowList()->viewport());
    }
}
BENCHMARK(BM_DiffScrollStep)->Unit(benchmark::kMicrosecond);

void BM_PrefixKeystrokeOver5000Targets(benchmark::State& state)
{
    SheetsBenchModel bench;
    // The pane lists the 5,000 files and is settled before the rename sheet opens, so the targets
    // come from that folder.
    bench.model->pane(0).navigate(VirtualLocation::local(benchHome().files), true);
    bench.settle();
    bench.model->openBatchRenameSheet();
    bench.settle();
    vexo::app::BatchRenameSheetView sheet(*bench.model, [] {});
    sheet.show();
    QLineEdit* field = sheet.prefixField();
    int typed = 0;
    for (auto _ : state) {
        // Types one letter, then takes it back every eighth one so names stay short.
        const QString text = (++typed % 8 == 0) ? QString() : field->text() + QLatin1Char('a');
        // setText does not emit textEdited in Qt, so it is emitted by hand, as a user's keystroke
        // would.
        field->setText(text);
        emit field->textEdited(text);
        // Settling is on the clock here, so the model's recompute on the lanes counts toward the
        // keystroke.
        bench.settle();
        paint(sheet);
    }
    state.counters["targets"] = static_cast<double>(bench.model->batchRenameTargets->size());
}
BENCHMARK(BM_PrefixKeystrokeOver5000Targets)->Unit(benchmark::kMillisecond);

void BM_ConflictSheetOf100000ConflictsOpened(benchmark::State& state)
{
    SheetsBenchModel bench;
    // The 100,000 conflicts are built once, off the loop; each one has source size index, target
    // size index + 1, and a newer source date than target date.
    vexo::viewmodel::PendingConflictTransfer pending;
    pending.id = "BENCH";
    pending.destination = "/home/alice/Target";
    pending.conflicts.reserve(100'000);
    for (int index = 0; index < 100'000; ++index) {
        const std::string name = "file" + std::to_string(index) + ".txt";
        pending.conflicts.emplace_back(name, "/home/alice/Source/" + name, "/home/alice/Target/" + name, false, index,
                                       index + 1, vexo::Date::fromUnixSeconds(1.7e9),
                                       vexo::Date::fromUnixSeconds(1.6e9));
    }
    for (auto _ : state) {
        // The sheet is built, shown and painted in each step, and its destruction at the end of
        // the scope is timed too.
        vexo::app::ConflictResolutionSheetView sheet(pending, *bench.model);
        sheet.show();
        paint(sheet);
    }
}
BENCHMARK(BM_ConflictSheetOf100000ConflictsOpened)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
