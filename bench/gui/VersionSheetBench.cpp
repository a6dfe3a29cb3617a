// Opening the version sheet on a full current log (2 MiB, the rotation limit) on the GUI thread: reloadAll()
// with building and painting its 120 rows, and the costliest filter, ERROR on a log without errors, which
// decodes every line of the file. Offscreen, in a temporary folder that is removed afterwards.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "VexoKit/System/VexoAppLogger.h"
#include "VexoKitUI/Design/VexoRuntimeLogsCard.h"
#include "VexoKitUI/Design/VexoVersionAndLogsView.h"

namespace {

// Shared fixture for both benchmarks: a temporary folder holding a logger whose current log file
// is filled, line by line, to just short of the logger's default size limit. The destructor
// removes the whole folder.
struct FullLog {
    std::string root;
    std::unique_ptr<VexoAppLogger> logger;

    FullLog()
    {
        // mkdtemp replaces the trailing XXXXXX in place, so afterwards pattern holds the path of
        // the folder it created. Failure aborts, since neither benchmark can run without the file.
        std::string pattern = std::filesystem::temp_directory_path().string() + "/vexo-version-sheet-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root = pattern;
        logger = std::make_unique<VexoAppLogger>("VexoTresk", root + "/logs", VexoAppLogger::kDefaultMaxFileBytes, 5,
                                                 [] { return VexoAppVersion{"2.1.0", "57"}; });
        // The file is opened directly at the logger's current file path, so its folder has to
        // exist before the stream opens it.
        std::filesystem::create_directories(root + "/logs");
        std::ofstream file(logger->currentLogFileURL(), std::ios::binary);
        const VexoLogLevel levels[] = {VexoLogLevel::debug, VexoLogLevel::info, VexoLogLevel::info, VexoLogLevel::warn};
        std::uint64_t written = 0;
        // The condition is checked before each line, so the line that crosses the mark 400 bytes
        // below the limit is still written. Levels cycle debug, info, info, warn, so no line is at
        // error level, which the error filter benchmark relies on.
        for (int i = 0; written < VexoAppLogger::kDefaultMaxFileBytes - 400; ++i) {
            const VexoLogEntry entry{"3F2504E0-4F89-11D3-9A0C-0305E82C" + std::to_string(1000 + i % 9000),
                                     "2026-12-13T08:01:02.120Z", levels[i % 4], i % 3 == 0 ? "transfer" : "ui",
                                     "Copied item " + std::to_string(i) + " of the queue to /home/user/Downloads/report-"
                                         + std::to_string(i) + ".pdf",
                                     "2.1.0", "57"};
            // written counts the newline too, matching the bytes the binary stream writes.
            const std::string line = entry.jsonLine() + "\n";
            file << line;
            written += line.size();
        }
    }
    ~FullLog()
    {
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup at exit from throwing out of the
        // destructor.
        std::filesystem::remove_all(root, ignored);
    }
};

// Function-local static: built on the first call from a running benchmark, which is after
// QApplication exists in main, and destroyed at program exit.
FullLog& fullLog()
{
    static FullLog log;
    return log;
}

// Each iteration builds a fresh view, lays it out and renders it, so the timing covers the reload
// and the painting of every row.
void BM_OpenSheetOnAFullLog(benchmark::State& state)
{
    VexoAppLogger& logger = *fullLog().logger;
    vexo::Bundle noReleases{{}, fullLog().root};
    for (auto _ : state) {
        VexoVersionAndLogsView view("VexoTresk", VexoAppVersion{"2.1.0", "57"}, logger, VexoProductPalette::deepCobalt,
                                    VexoLanguage::en, {}, [] {}, nullptr, noReleases);
        view.resize(720, 560);
        view.show();
        // Every row painted, not only those in the viewport.
        QWidget* page = view.scrollArea()->widget();
        // Keeps the width and takes the height from sizeHint, so the page is tall enough to lay
        // out all its rows.
        page->resize(page->width(), page->sizeHint().height());
        // The image matches the page size and is filled before rendering so that it does not start
        // from uninitialised pixels.
        QImage image(page->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        page->render(&image);
        // The file holds far more lines than kListLimit, so a shorter list means the sheet did not
        // read the log as expected; SkipWithError marks the run as failed.
        if (view.logs()->rowCount() != VexoRuntimeLogsCard::kListLimit) {
            state.SkipWithError("the sheet did not list 120 rows");
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_OpenSheetOnAFullLog)->Unit(benchmark::kMillisecond);

void BM_ErrorFilterOnALogWithoutErrors(benchmark::State& state)
{
    VexoAppLogger& logger = *fullLog().logger;
    for (auto _ : state) {
        // No entry matches error, so the call cannot stop early and goes through the whole file.
        const auto entries = logger.recentEntries(VexoRuntimeLogsCard::kListLimit, VexoLogLevel::error);
        if (!entries.empty()) {
            state.SkipWithError("the log holds an error");
        }
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_ErrorFilterOnALogWithoutErrors)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, because the platform plugin is chosen during
    // construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
