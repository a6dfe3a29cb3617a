// The icon and thumbnail cache on the GUI thread: 100,000 rows over 50 extensions, then a folder of photos
// thumbnailed at 240 pixels through the cache's pool, with the GUI thread's own time per request and the
// peak resident memory. bench/thumbnails.sh runs it beside gdk-pixbuf-thumbnailer on the same photos.
// Usage: vexo-icon-cache-bench PHOTO-FOLDER [COUNT]   (makes COUNT 12-megapixel photos when the folder is empty)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "VexoTreskApp/Helpers/TreskIconCache.h"

namespace {

// The side in pixels passed with every thumbnail request.
constexpr int kThumbnailSize = 240;

// VmHWM is the peak resident set, written as a line like "VmHWM:   123456 kB". substr(6) drops the
// label, and stol skips the spaces and stops at " kB". If no such line exists, the result is 0.
long peakResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// Each photo is 4000 by 3000, or 12,000,000 pixels. Its gradient hues depend on the index: for i =
// 1 they are 37 and 173. Twenty stripes, 40 pixels high and 150 apart, give the JPEG encoder some
// detail. Files are named with four zero-padded digits, such as photo0042.jpg, at quality 85.
void makePhotos(const QDir& folder, int count)
{
    for (int i = 0; i < count; ++i) {
        QImage photo(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient gradient(0, 0, 4000, 3000);
        gradient.setColorAt(0, QColor::fromHsv((i * 37) % 360, 160, 220));
        gradient.setColorAt(1, QColor::fromHsv((i * 53 + 120) % 360, 200, 90));
        painter.fillRect(photo.rect(), gradient);
        for (int y = 0; y < 3000; y += 150) {
            painter.fillRect(0, y, 4000, 40, QColor::fromHsv((i + y) % 360, 90, 180));
        }
        // The painter is ended before save so all drawing is finished on the image.
        painter.end();
        photo.save(folder.filePath(QStringLiteral("photo%1.jpg").arg(i, 4, 10, QLatin1Char('0'))), "JPEG", 85);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen is used only when the caller has not chosen a platform, so the bench runs without
    // a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // The argument count is checked after QApplication is built, because QApplication removes the
    // Qt options it recognises from argc and argv.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PHOTO-FOLDER [COUNT]\n", argv[0]);
        return 2;
    }
    vexo::app::TreskIconCache::useDesktopIconTheme();

    {
        // The rows' names are the list's own values, made before the clock starts.
        std::vector<std::pair<QString, QString>> rows;
        rows.reserve(100000);
        for (int row = 0; row < 100000; ++row) {
            // row % 50 gives extensions e0 to e49; row 123 becomes "/bench/file123.e23" with
            // extension "e23".
            const QString extension = QStringLiteral("e%1").arg(row % 50);
            rows.emplace_back(QStringLiteral("/bench/file%1.").arg(row) + extension, extension);
        }
        vexo::app::TreskIconCache cache;
        QElapsedTimer timer;
        timer.start();
        for (const auto& [path, extension] : rows) {
            cache.icon(path, extension, false, false, false);
        }
        std::printf("icons: 100000 rows over 50 extensions: %d icons made, %.2f ms of GUI time\n", cache.iconCount(),
                    static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }

    QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath creates the folder if it does not exist yet.
    folder.mkpath(QStringLiteral("."));
    QStringList photos = folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    if (photos.isEmpty()) {
        // Without a COUNT, 1,000 photos are made; atoi returns 0 for text that is not a number, so
        // then no photos are made.
        const int count = argc > 2 ? std::atoi(argv[2]) : 1000;
        std::printf("making %d photos of 12 megapixels in %s\n", count, argv[1]);
        std::fflush(stdout);
        makePhotos(folder, count);
        photos = folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    }

    vexo::app::TreskIconCache cache;
    int settled = 0;
    // Successes and failures both count as settled, so the wait below ends even when some photos
    // fail.
    QObject::connect(&cache, &vexo::app::TreskIconCache::thumbnailReady, [&settled] { ++settled; });
    QObject::connect(&cache, &vexo::app::TreskIconCache::thumbnailFailed, [&settled] { ++settled; });
    QElapsedTimer wall;
    wall.start();
    qint64 requestNanoseconds = 0;
    for (const QString& name : photos) {
        QElapsedTimer request;
        // Each request is timed on its own, so the sum holds only the GUI thread's time inside
        // thumbnail, not the pool's work.
        request.start();
        cache.thumbnail(folder.filePath(name), kThumbnailSize);
        requestNanoseconds += request.nsecsElapsed();
    }
    while (settled < photos.size()) {
        // Blocks for up to 50 ms waiting for events, which deliver the ready and failed signals.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // Wall time covers both the request loop and the wait for every answer.
    const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    std::printf("thumbnails: %lld photos at %d px in %.2f s: %.1f photos/s, %.4f ms of GUI time per request, "
                "%d kept (%.1f MiB), peak resident %.1f MiB\n",
                static_cast<long long>(photos.size()), kThumbnailSize, seconds, photos.size() / seconds,
                static_cast<double>(requestNanoseconds) / 1e6 / photos.size(), cache.thumbnailCount(),
                static_cast<double>(cache.thumbnailBytes()) / (1024.0 * 1024.0), peakResidentKilobytes() / 1024.0);
    return 0;
}
