// What the inspector's PDF and media previews cost the GUI thread. Goals: a 500-page PDF opened with page 1
// asked for within 50 ms and a page step within 30 ms (one page image held; the page is drawn on the
// renderer's thread, and the time until its picture arrives is measured too); a 50 MB scanned PDF measured
// the same way; a player made for a file within 10 ms (the backend reads it on its own threads) and dropped
// within 20 ms; a periodic update under 0.2 ms; a 1080p frame drawn into the 158-point video surface within
// 4 ms. Offscreen, with its files in a temporary folder made at start.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "VexoTreskApp/Views/Inspector/Media/EmbeddedAVPlayerView.h"
#include "VexoTreskApp/Views/Inspector/Media/MediaPreviewPlayerController.h"
#include "VexoTreskApp/Views/Inspector/Media/PDFPreviewController.h"

namespace {

QApplication& mediaBenchApplication()
{
    static int argc = 1;
    static char name[] = "MediaPreviewBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

struct MediaBenchFolder {
    std::string root;
    MediaBenchFolder()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/vexo-media-bench-XXXXXX";
        root = ::mkdtemp(pattern.data());
    }
    ~MediaBenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string path(const char* name) const { return root + "/" + name; }
};

MediaBenchFolder& mediaBenchFolder()
{
    static MediaBenchFolder folder;
    return folder;
}

// Text pages, each with a heading, a few lines and a filled box.
QString manyPagePdf(const char* name, int pages)
{
    const QString path = QString::fromStdString(mediaBenchFolder().path(name));
    if (std::filesystem::exists(path.toStdString())) {
        return path;
    }
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            writer.newPage();
        }
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 18));
        painter.drawText(40, 60, QStringLiteral("Page %1").arg(page + 1));
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        for (int line = 0; line < 30; ++line) {
            painter.drawText(40, 100 + line * 16, QStringLiteral("Line %1 of page %2: the quick brown fox jumps.")
                                                      .arg(line + 1)
                                                      .arg(page + 1));
        }
        painter.fillRect(40, 600, 200, 80, QColor::fromHsv((page * 37) % 360, 160, 220));
    }
    return path;
}

// A scan: every page one photograph-like picture of noise that compresses badly, about 50 MB in all.
QString scannedPdf()
{
    const QString path = QString::fromStdString(mediaBenchFolder().path("scan.pdf"));
    if (std::filesystem::exists(path.toStdString())) {
        return path;
    }
    QPdfWriter writer(path);
    writer.setResolution(300);
    QPainter painter(&writer);
    QRandomGenerator random(7);
    for (int page = 0; page < 11; ++page) {
        if (page > 0) {
            writer.newPage();
        }
        QImage scan(2480, 1754, QImage::Format_RGB32);
        for (int y = 0; y < scan.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(scan.scanLine(y));
            for (int x = 0; x < scan.width(); ++x) {
                line[x] = 0xff000000u | (random.generate() & 0x00ffffffu);
            }
        }
        painter.drawImage(QRect(0, 0, 2480, 1754), scan);
    }
    return path;
}

// Runs the event loop until the current page's picture is there; the milliseconds it took.
double mediaBenchWaitForPicture(const vexo::app::PDFPreviewController& controller)
{
    QElapsedTimer timer;
    timer.start();
    while (controller.hasDocument() && controller.renderedPageIndex() != controller.currentPageIndex() &&
           timer.elapsed() < 10'000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void BM_PdfOpenWithFirstPage(benchmark::State& state, QString (*make)())
{
    mediaBenchApplication();
    const QString first = make();
    const QString copy = first + ".copy.pdf";
    QFile::remove(copy);
    QFile::copy(first, copy);
    vexo::app::PDFPreviewController controller;
    std::size_t round = 0;
    double waited = 0;
    for (auto _ : state) {
        // Another URL each time: the same one is a no-op.
        controller.load(round++ % 2 == 0 ? first : copy);
        state.PauseTiming();
        waited += mediaBenchWaitForPicture(controller);
        state.ResumeTiming();
    }
    state.counters["msUntilPicture"] = waited / static_cast<double>(round);
    state.counters["bytes"] = static_cast<double>(QFileInfo(first).size());
    state.counters["pages"] = static_cast<double>(controller.totalPages());
}
BENCHMARK_CAPTURE(BM_PdfOpenWithFirstPage, pages500, [] { return manyPagePdf("pages500.pdf", 500); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PdfOpenWithFirstPage, scanned50MB, scannedPdf)->Unit(benchmark::kMillisecond);

void BM_PdfPageStep(benchmark::State& state)
{
    mediaBenchApplication();
    vexo::app::PDFPreviewController controller;
    controller.load(manyPagePdf("pages500.pdf", 500));
    mediaBenchWaitForPicture(controller);
    double waited = 0;
    std::size_t steps = 0;
    for (auto _ : state) {
        controller.step(controller.currentPageIndex() + 1 < controller.totalPages() ? 1 : -499);
        state.PauseTiming();
        waited += mediaBenchWaitForPicture(controller);
        ++steps;
        state.ResumeTiming();
    }
    state.counters["msUntilPicture"] = waited / static_cast<double>(steps);
}
BENCHMARK(BM_PdfPageStep)->Unit(benchmark::kMillisecond);

QString benchSoundFile()
{
    const std::string path = mediaBenchFolder().path("tone.wav");
    if (!std::filesystem::exists(path)) {
        QProcess::execute(QStringLiteral("gst-launch-1.0"),
                          QStringLiteral("-q audiotestsrc num-buffers=130 ! wavenc ! filesink location=%1")
                              .arg(QString::fromStdString(path))
                              .split(' '));
    }
    return QString::fromStdString(path);
}

void BM_MediaLoad(benchmark::State& state)
{
    mediaBenchApplication();
    const QString file = benchSoundFile();
    vexo::app::MediaPreviewPlayerController controller;
    for (auto _ : state) {
        controller.load(file);
        state.PauseTiming();
        controller.tearDown();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MediaLoad)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_MediaTearDown(benchmark::State& state)
{
    mediaBenchApplication();
    const QString file = benchSoundFile();
    vexo::app::MediaPreviewPlayerController controller;
    for (auto _ : state) {
        state.PauseTiming();
        controller.load(file);
        // Let the backend open the file, as it would have while the inspector showed it.
        for (int round = 0; round < 20; ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.ResumeTiming();
        controller.tearDown();
    }
}
BENCHMARK(BM_MediaTearDown)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_MediaPeriodicUpdate(benchmark::State& state)
{
    mediaBenchApplication();
    vexo::app::MediaPreviewPlayerController controller;
    controller.load(benchSoundFile());
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    double time = 0;
    for (auto _ : state) {
        time += 0.25;
        controller.applyPeriodicUpdate(time);
    }
}
BENCHMARK(BM_MediaPeriodicUpdate)->Unit(benchmark::kMicrosecond);

void BM_VideoFrame1080pIntoTheSurface(benchmark::State& state)
{
    mediaBenchApplication();
    vexo::app::EmbeddedAVPlayerView surface;
    surface.resize(246, vexo::app::EmbeddedAVPlayerView::kHeight);
    // A decoder's usual output: planar 4:2:0.
    QVideoFrame frame(QVideoFrameFormat(QSize(1920, 1080), QVideoFrameFormat::Format_YUV420P));
    frame.map(QVideoFrame::WriteOnly);
    for (int plane = 0; plane < frame.planeCount(); ++plane) {
        std::memset(frame.bits(plane), plane == 0 ? 120 : 128, static_cast<std::size_t>(frame.mappedBytes(plane)));
    }
    frame.unmap();
    QImage target(surface.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        surface.setFrame(frame);
        surface.render(&target);
    }
}
BENCHMARK(BM_VideoFrame1080pIntoTheSurface)->Unit(benchmark::kMillisecond);

} // namespace
