// What a new inspection report costs the GUI thread in the inspector (goal under 4 ms, so holding the Down
// arrow in a mixed folder keeps the table's 8 ms step): a text excerpt, a hex dump, an archive listing and
// an image before its thumbnail, applied in turn. Offscreen, in a temporary home; the reports are made in
// memory, so only the panel's work is measured.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Inspector/FileInspectorPanelView.h"

namespace {

// Same single, offscreen QApplication pattern as the other benches.
QApplication& inspectorBenchApplication()
{
    static int argc = 1;
    static char name[] = "InspectorBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// A temporary home with HOME and the XDG folders pointed into it, removed when the benchmark
// returns.
struct InspectorBenchHome {
    std::string root;
    InspectorBenchHome()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/vexo-inspector-bench-XXXXXX";
        root = ::mkdtemp(pattern.data());
        const std::string home = root + "/alice";
        for (const char* folder : {"", "/.local/share", "/.config", "/.cache", "/Documents"}) {
            std::filesystem::create_directories(home + folder);
        }
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    }
    ~InspectorBenchHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

// An entry for a 4096-byte file. Its name is the last component of path, and the extension is
// passed separately.
FileEntry inspectorBenchEntry(const std::string& path, const std::string& extension)
{
    return FileEntry(FileEntry::Members{std::nullopt, path, std::filesystem::path(path).filename().string(), extension,
                                        false, false, false, std::nullopt, false, 4096, std::nullopt, std::nullopt,
                                        std::nullopt, "Document", 0644, {}, false, GitFileStatus::clean, false,
                                        std::nullopt, std::nullopt, std::nullopt});
}

// A fixed 4096-byte report that differs only in path, name and the preview passed in.
FileInspectionReport inspectorBenchReport(const std::string& path, FilePreviewKind preview)
{
    return FileInspectionReport{path,  std::filesystem::path(path).filename().string(), false, 4096, 4096, "Document",
                                "application/octet-stream", vexo::Date{800'000'000.0}, vexo::Date{800'000'000.0}, 0644,
                                "alice", "alice", false, false, std::nullopt, {"Red"},
                                {ExtendedAttributeItem("user.note", 5, "hello")}, false, std::move(preview)};
}

void BM_InspectorAppliesANewReport(benchmark::State& state)
{
    inspectorBenchApplication();
    InspectorBenchHome home;
    auto executor = std::make_shared<VexoManualExecutor>();
    auto lanes = std::make_shared<vexo::viewmodel::ManualLanes>();
    auto model = std::make_unique<vexo::viewmodel::TreskStudioViewModel>(
        vexo::viewmodel::StudioRuntime{executor, lanes, {}, nullptr});
    auto modelSignals = std::make_unique<vexo::app::TreskModelSignals>(*model);
    // The panel is built on the signal bridge, so it sees the model changes made in the loop.
    auto panel = std::make_unique<vexo::app::FileInspectorPanelView>(*modelSignals);
    panel->resize(vexo::app::FileInspectorPanelView::kWidth, 900);
    panel->show();

    std::string text;
    while (text.size() < 6000) {
        text += "The quick brown fox jumps over the lazy dog, line " + std::to_string(text.size()) + "\n";
    }
    std::string hex;
    // Sixteen identical lines of dump text.
    for (int line = 0; line < 16; ++line) {
        hex += "0000  7F 45 4C 46 02 01 01 00 00 00 00 00 00 00 00 00  |.ELF............|\n";
    }
    std::vector<std::string> archived;
    // Twelve entry paths, from entry-0.txt to entry-11.txt.
    for (int index = 0; index < 12; ++index) {
        archived.push_back("folder/entry-" + std::to_string(index) + ".txt");
    }
    const std::string documents = home.root + "/alice/Documents/";
    // Four entries, each with a different preview kind, so consecutive steps always replace one
    // kind of preview with another.
    const std::vector<std::pair<FileEntry, FileInspectionReport>> steps{
        {inspectorBenchEntry(documents + "notes.txt", "txt"),
         inspectorBenchReport(documents + "notes.txt", FilePreviewKind{FilePreviewKind::Text{text, 120, "UTF-8"}})},
        {inspectorBenchEntry(documents + "tool.bin", "bin"),
         inspectorBenchReport(documents + "tool.bin", FilePreviewKind{FilePreviewKind::BinaryHex{hex}})},
        {inspectorBenchEntry(documents + "pack.zip", "zip"),
         inspectorBenchReport(documents + "pack.zip", FilePreviewKind{FilePreviewKind::Archive{300, archived}})},
        {inspectorBenchEntry(documents + "photo.png", "png"),
         inspectorBenchReport(documents + "photo.png",
                              FilePreviewKind{FilePreviewKind::Image{4000, 3000, "RGB", {"Camera: Vexora", "ISO 400"}}})},
    };
    std::size_t step = 0;
    for (auto _ : state) {
        // step++ % 4 cycles through text, hex, archive and image, then starts over.
        const auto& [entry, report] = steps[step++ % steps.size()];
        model->inspectedEntry = entry;
        model->inspectionReport = report;
        // Delivers events posted during the two assignments, so any update queued in response
        // falls inside the timed step.
        QCoreApplication::sendPostedEvents();
    }
    // Panel and bridge are destroyed before the model tears down, in reverse of construction.
    panel.reset();
    modelSignals.reset();
    model->tearDown();
}
BENCHMARK(BM_InspectorAppliesANewReport)->Unit(benchmark::kMillisecond);

} // namespace
