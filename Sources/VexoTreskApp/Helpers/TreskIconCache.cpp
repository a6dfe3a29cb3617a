/*
 * Supplies the icons and thumbnails drawn beside entries. icon() reduces an entry to a key by type
 * or by path, finds a theme icon through makeIcon, and makes it legible against the dark window
 * once per picture name. It then wraps the result in a per-key engine kept in a bounded QCache.
 * thumbnail() answers from a recency-ordered map bounded by count and bytes; on a miss it marks
 * the key in flight and runs decodeThumbnail on the pool. The result is posted back to the GUI
 * thread into decodeLanded, which stores the pixmap or records a failure stamp and then emits a
 * signal.
 */
#include "TreskIconCache.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QStandardPaths>
#include <QStyle>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoTreskCore/Engine/RegularFileReader.h"

namespace vexo::app {

namespace {

// Matched case-insensitively by hasThumbnailExtension; "pdf" goes to the PDF renderer and the rest
// to QImageReader.
const std::array<QLatin1String, 9> kThumbnailExtensions = {
    QLatin1String("png"), QLatin1String("jpg"), QLatin1String("jpeg"), QLatin1String("webp"), QLatin1String("heic"),
    QLatin1String("tiff"), QLatin1String("gif"), QLatin1String("bmp"), QLatin1String("pdf")};

// The memory a decode of an image of `size` takes before any scaling: JPEG decodes at down to an eighth of
// its size, the other formats decode whole.
std::int64_t decodeBytes(const QSize& size, const QByteArray& format, int target)
{
    // The sides are widened to 64 bits before multiplying, so a header claiming 100000×100000
    // yields 4e10 bytes instead of overflowing an int.
    std::int64_t width = size.width();
    std::int64_t height = size.height();
    if (format == "jpeg" || format == "jpg") {
        // For JPEG each side counts as the larger of the eighth-size decode and the target: a
        // width of 8000 at target 256 counts as max(1000, 256) = 1000.
        width = std::max<std::int64_t>((width + 7) / 8, std::min<std::int64_t>(width, target));
        height = std::max<std::int64_t>((height + 7) / 8, std::min<std::int64_t>(height, target));
    }
    return width * height * 4;
}

QImage imageThumbnail(QIODevice& device, int target)
{
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    // The header's size is all we trust before deciding what a decode may cost.
    const QSize full = reader.size();
    // A header with no usable size gives no thumbnail rather than a decode of unknown cost.
    if (!full.isValid() || full.isEmpty()) {
        return {};
    }
    // A 20000×20000 PNG needs 1.6e9 bytes and is refused against the 128 MiB limit, while a JPEG
    // of that size counts as 2500×2500×4 = 25 MB and goes ahead.
    if (decodeBytes(full, reader.format(), target) > TreskIconCache::kDecodeByteLimit) {
        return {};
    }
    // The reader scales before it applies the orientation, so the longer side is the same either way.
    if (full.width() > target || full.height() > target) {
        // The decoder is asked for the fitted size: 4000×3000 at target 256 gives 256×192, and
        // expandedTo keeps a very thin image at least one pixel wide.
        reader.setScaledSize(full.scaled(target, target, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    // If the read still comes back larger than the target, it is scaled down smoothly here.
    if (image.width() > target || image.height() > target) {
        image = image.scaled(target, target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

QImage pdfThumbnail(int fd, int target)
{
    // The descriptor is the checked regular file; the document opens it again through its /proc entry.
    QPdfDocument document;
    if (document.load(QStringLiteral("/proc/self/fd/%1").arg(fd)) != QPdfDocument::Error::None
        || document.pageCount() < 1) {
        return {};
    }
    // Only the first page is measured and rendered.
    const QSizeF page = document.pagePointSize(0);
    if (page.isEmpty()) {
        return {};
    }
    // The page's point size is fitted into the target square: an A4 page of 595×842 points at
    // target 256 becomes 181×256 pixels.
    const QSize size = page.scaled(target, target, Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    const QImage rendered = document.render(0, size);
    if (rendered.isNull()) {
        return {};
    }
    // A page is paper: what it leaves transparent is white.
    QImage paper(rendered.size(), QImage::Format_RGB32);
    // Format_RGB32 has no alpha channel, and the white fill shows wherever the render is
    // transparent.
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, rendered);
    painter.end();
    return paper;
}

// Each sRGB channel is linearized and then weighted by 0.2126, 0.7152 and 0.0722, so black gives 0
// and white gives 1.
double relativeLuminance(QRgb pixel)
{
    const auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

// One picture per item, drawn at this size and only scaled: a theme's small sizes are other drawings.
constexpr int kMasterPixels = 128;
// The lightest ground an icon sits on (the window's top-left stop) and the plate under a dark icon.
constexpr QRgb kLightestGround = qRgb(0x1D, 0x4E, 0x89);
constexpr QRgb kPlate = qRgb(0xDF, 0xE7, 0xF1);
// The inset and the corner radius are fractions of kMasterPixels: 0.14×128 ≈ 18 pixels of margin
// and 0.22×128 ≈ 28 pixels of radius.
constexpr double kPlateInset = 0.14;
constexpr double kPlateRadius = 0.22;

// The light end of what an icon shows (the 90th percentile of its opaque pixels), which is what must stand
// out from a dark ground.
double inkLuminance(const QImage& image)
{
    std::vector<double> opaque;
    opaque.reserve(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Only pixels with an alpha of 128 or more count as the glyph's ink.
            if (qAlpha(line[x]) >= 128) {
                opaque.push_back(relativeLuminance(line[x]));
            }
        }
    }
    // A fully transparent picture scores 0, the darkest possible ink, so it always fails the
    // contrast check and gets a plate.
    if (opaque.empty()) {
        return 0;
    }
    // The index is size×9/10: with 200 opaque pixels, nth_element puts the element at index 180 in
    // its sorted place.
    const auto at = opaque.begin() + static_cast<std::ptrdiff_t>(opaque.size() * 9 / 10);
    std::nth_element(opaque.begin(), at, opaque.end());
    return *at;
}

} // namespace

double TreskIconCache::contrastOnDarkGround(const QImage& image)
{
    const double ground = relativeLuminance(kLightestGround);
    const double ink = inkLuminance(image.convertToFormat(QImage::Format_ARGB32));
    // The lighter luminance goes over the darker, so the ratio is at least 1; ink of 0.6 on a
    // ground of 0.1 gives 0.65/0.15 ≈ 4.3.
    return (std::max(ink, ground) + 0.05) / (std::min(ink, ground) + 0.05);
}

QIcon TreskIconCache::legibleIcon(const QIcon& source)
{
    if (source.isNull()) {
        return source;
    }
    // The icon is sampled once at 128×128, and every size shown later scales this one image.
    QImage master = source.pixmap(QSize(kMasterPixels, kMasterPixels)).toImage().convertToFormat(QImage::Format_ARGB32);
    if (master.isNull()) {
        return source;
    }
    // A theme may return a pixmap of another size; it is scaled while keeping its aspect, so a
    // non-square picture stays under 128 on one side.
    if (master.size() != QSize(kMasterPixels, kMasterPixels)) {
        master = master.scaled(kMasterPixels, kMasterPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // The plate is added only below kMinimumIconContrast; an icon at or above it is kept as drawn.
    if (contrastOnDarkGround(master) < kMinimumIconContrast) {
        // A theme drawn for light desktops: its glyph goes on a light plate instead of vanishing.
        QImage plated(kMasterPixels, kMasterPixels, QImage::Format_ARGB32_Premultiplied);
        plated.fill(Qt::transparent);
        QPainter painter(&plated);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QRectF whole(0, 0, kMasterPixels, kMasterPixels);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(kPlate));
        // The plate fills the whole square with rounded corners, and the glyph is then drawn into
        // the inner square inset on every side.
        painter.drawRoundedRect(whole, kMasterPixels * kPlateRadius, kMasterPixels * kPlateRadius);
        const double inset = kMasterPixels * kPlateInset;
        painter.drawImage(whole.adjusted(inset, inset, -inset, -inset), master);
        painter.end();
        master = plated;
    }
    // A null source or an unusable pixmap returns the source unchanged; otherwise the result holds
    // the single master pixmap.
    return QIcon(QPixmap::fromImage(master));
}

namespace {

// Qt hands out one shared icon per theme name; each key of the cache gets an image object of its own that
// draws through the theme's icon.
class KeyedIconEngine : public QIconEngine {
public:
    // Every engine call forwards to the wrapped legible icon, so each cache key owns a distinct
    // QIcon object that still draws the shared picture.
    explicit KeyedIconEngine(QIcon drawn) : drawn_(std::move(drawn)) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        drawn_.paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn_.actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn_.pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return drawn_.pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return drawn_.availableSizes(mode, state);
    }
    QString iconName() override { return drawn_.name(); }
    bool isNull() override { return drawn_.isNull(); }
    // A clone wraps the same legible icon, so copies of a keyed icon keep drawing the same
    // picture.
    QIconEngine* clone() const override { return new KeyedIconEngine(drawn_); }

private:
    QIcon drawn_;
};

} // namespace

TreskIconCache& TreskIconCache::shared()
{
    // The initializer of the function-local static runs once, so the theme is set up before the
    // instance exists.
    static TreskIconCache* const cache = [] {
        useDesktopIconTheme();
        static TreskIconCache instance;
        // Pixmaps and icons must not outlive the application object.
        qAddPostRoutine([] { instance.clearAll(); });
        return &instance;
    }();
    return *cache;
}

void TreskIconCache::useDesktopIconTheme()
{
    // A named theme that provides a "folder" icon is left as it is.
    if (!QIcon::themeName().isEmpty() && QIcon::hasThemeIcon(QStringLiteral("folder"))) {
        return;
    }
    // Offscreen and without a desktop's platform theme Qt names no theme and looks only into its resources.
    QStringList searchPaths = QIcon::themeSearchPaths();
    // Each XDG data folder's "icons" subfolder is appended once, after Qt's own search paths.
    for (const QString& dataFolder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = dataFolder + QStringLiteral("/icons");
        if (!searchPaths.contains(icons)) {
            searchPaths.append(icons);
        }
    }
    QIcon::setThemeSearchPaths(searchPaths);
    // With no theme name, kDesktopIconTheme becomes the theme; when the named theme lacks
    // "folder", it becomes the fallback that lookups fall through to.
    if (QIcon::themeName().isEmpty()) {
        QIcon::setThemeName(QString::fromLatin1(kDesktopIconTheme));
    } else {
        QIcon::setFallbackThemeName(QString::fromLatin1(kDesktopIconTheme));
    }
}

TreskIconCache::TreskIconCache(QObject* parent)
    : QObject(parent)
    , iconCache_(kIconCountLimit)
{
    // At most two decodes run at once; further decodes wait in the pool's queue.
    pool_.setMaxThreadCount(kDecodeThreads);
}

TreskIconCache::~TreskIconCache()
{
    // clear drops the tasks not yet started, and waitForDone blocks until the running ones finish,
    // so no task uses this object after it is gone.
    pool_.clear();
    pool_.waitForDone();
}

void TreskIconCache::clearAll()
{
    // The pool is drained first, so no decode is still running while the maps are emptied.
    pool_.clear();
    pool_.waitForDone();
    iconCache_.clear();
    legibleByThemeName_.clear();
    thumbnails_.clear();
    thumbnailRecency_.clear();
    thumbnailBytes_ = 0;
    failures_.clear();
    inFlight_.clear();
}

QString TreskIconCache::iconKey(const QString& path, const QString& fileExtension, bool isDirectory, bool isPackage,
                                bool isVirtualArchive)
{
    // Entries inside an archive share one key per extension, or one key for all their folders, and
    // never use a path key.
    if (isVirtualArchive) {
        if (isDirectory) return QStringLiteral("__vfolder__");
        return QStringLiteral("vext:") + fileExtension;
    }
    // "/a/notes.txt" with extension "txt" gives "ext:txt"; a package, a path ending in ".app" or a
    // file without extension keeps its own path as its key.
    if (isDirectory && !isPackage) return QStringLiteral("__folder__");
    if (!isDirectory && !isPackage && !path.endsWith(QStringLiteral(".app")) && !fileExtension.isEmpty()) {
        return QStringLiteral("ext:") + fileExtension;
    }
    return path;
}

QIcon TreskIconCache::icon(const QString& path, const QString& fileExtension, bool isDirectory, bool isPackage,
                           bool isVirtualArchive)
{
    const QString key = iconKey(path, fileExtension, isDirectory, isPackage, isVirtualArchive);
    // On a hit the kept icon is returned as a copy, with no theme lookup.
    if (const QIcon* hit = iconCache_.object(key)) return *hit;
    const QIcon themed = makeIcon(path, fileExtension, isDirectory, isPackage, isVirtualArchive);
    // Without a theme icon the style's file or folder picture stands in, one of each.
    const QString picture = !themed.name().isEmpty() ? themed.name()
                            : isDirectory            ? QStringLiteral(":style-folder")
                                                     : QStringLiteral(":style-file");
    // The picture name keys legibleByThemeName_, so keys that resolve to the same theme icon, or
    // to the style's fallback, share one legibility check.
    QIcon legible;
    if (const auto known = legibleByThemeName_.constFind(picture); known != legibleByThemeName_.cend()) {
        legible = *known;
    } else {
        legible = legibleIcon(themed);
        // Counts only pictures made legible here, never the reuses of legibleByThemeName_.
        ++legiblePictureCount_;
        legibleByThemeName_.insert(picture, legible);
    }
    // A fresh engine gives each key its own QIcon. QCache owns `made` and may delete it on insert
    // or eviction, so the returned copy is taken first.
    auto* made = new QIcon(new KeyedIconEngine(legible));
    const QIcon result = *made;
    iconCache_.insert(key, made);
    return result;
}

QIcon TreskIconCache::makeIcon(const QString& path, const QString& fileExtension, bool isDirectory, bool isPackage,
                               bool isVirtualArchive) const
{
    // Types are matched by name only, so making an icon never reads the file.
    static const QMimeDatabase mimeDatabase;
    QStyle* style = QApplication::style();
    // The style's file icon is the last resort for any type with neither a specific nor a generic
    // theme icon.
    const QIcon genericFile = style ? style->standardIcon(QStyle::SP_FileIcon) : QIcon();
    const auto themed = [&](const QMimeType& type) {
        QIcon found = QIcon::fromTheme(type.iconName());
        if (found.isNull()) found = QIcon::fromTheme(type.genericIconName());
        return found.isNull() ? genericFile : found;
    };
    // Packages skip this branch and are typed by name like files.
    if (isDirectory && !isPackage) {
        QIcon folder = QIcon::fromTheme(QStringLiteral("folder"));
        if (folder.isNull() && style) folder = style->standardIcon(QStyle::SP_DirIcon);
        return folder;
    }
    if (!isVirtualArchive) {
        return themed(mimeDatabase.mimeTypeForFile(path, QMimeDatabase::MatchExtension));
    }
    // An archive entry without extension is typed as octet-stream; otherwise the dummy name
    // "x.<ext>" lets the extension alone choose the type.
    if (fileExtension.isEmpty()) return themed(mimeDatabase.mimeTypeForName(QStringLiteral("application/octet-stream")));
    return themed(mimeDatabase.mimeTypeForFile(QStringLiteral("x.") + fileExtension, QMimeDatabase::MatchExtension));
}

QString TreskIconCache::thumbnailKey(const QString& path, int maxPixelSize)
{
    // "/p/a.png" at 256 gives "/p/a.png::256", so each size of a file is cached and decoded on its
    // own.
    return path + QStringLiteral("::") + QString::number(maxPixelSize);
}

bool TreskIconCache::hasThumbnailExtension(const QString& path)
{
    // Called at every repaint: the name is cut by hand rather than through a file-info object.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder name, so "/a.b/readme" has no extension.
    if (dot < 0 || path.indexOf(QLatin1Char('/'), dot) >= 0) {
        return false;
    }
    const QStringView extension = QStringView(path).mid(dot + 1);
    return std::any_of(kThumbnailExtensions.begin(), kThumbnailExtensions.end(), [extension](QLatin1String known) {
        return extension.compare(known, Qt::CaseInsensitive) == 0;
    });
}

QPixmap TreskIconCache::thumbnail(const QString& path, int maxPixelSize)
{
    const QString key = thumbnailKey(path, maxPixelSize);
    if (auto found = thumbnails_.find(key); found != thumbnails_.end()) {
        // A hit moves the key to the front of the recency list, which makes it the last to be
        // evicted.
        thumbnailRecency_.splice(thumbnailRecency_.begin(), thumbnailRecency_, found->recency);
        return found->pixmap;
    }
    // Non-positive sizes, other kinds of file and keys already on their way answer null at once,
    // so repaints start at most one decode per key.
    if (maxPixelSize <= 0 || !hasThumbnailExtension(path) || inFlight_.contains(key)) {
        return {};
    }
    // A recorded failure's stamp goes to the task, which compares it with the file off the GUI
    // thread.
    std::optional<FileStamp> failedStamp;
    if (auto failed = failures_.find(key); failed != failures_.end()) {
        failedStamp = *failed;
    }
    startDecode(key, path, maxPixelSize, failedStamp);
    return {};
}

void TreskIconCache::startDecode(const QString& key, const QString& path, int maxPixelSize,
                                 std::optional<FileStamp> failedStamp)
{
    // The key is marked in flight before the task starts, so thumbnail() queues no second decode
    // for it.
    inFlight_.insert(key);
    pool_.start([this, key, path, maxPixelSize, failedStamp] {
        // The stamp is taken before the decode and stored with a failure, so a file rewritten
        // during the decode is tried again on the next request.
        const FileStamp stamp = stampOf(path);
        DecodeOutcome outcome = DecodeOutcome::unchanged;
        QImage image;
        // A file that failed is decoded again only once it changed, not at every repaint.
        if (!failedStamp || !(*failedStamp == stamp)) {
            image = decodeThumbnail(path, maxPixelSize);
            outcome = image.isNull() ? DecodeOutcome::failed : DecodeOutcome::decoded;
        }
        // The destructor waits for this task, so the cache is alive while it posts.
        QMetaObject::invokeMethod(
            this,
            [this, key, path, maxPixelSize, outcome, image, stamp] {
                // Runs on the GUI thread, the only thread that touches the maps.
                decodeLanded(key, path, maxPixelSize, outcome, image, stamp);
            },
            Qt::QueuedConnection);
    });
}

void TreskIconCache::decodeLanded(const QString& key, const QString& path, int maxPixelSize, DecodeOutcome outcome,
                                  const QImage& image, const FileStamp& stamp)
{
    // Every outcome clears the in-flight mark, so a later request can start the key again.
    inFlight_.remove(key);
    switch (outcome) {
    case DecodeOutcome::unchanged:
        // An unchanged file that failed keeps its note and emits nothing.
        return;
    case DecodeOutcome::failed:
        ++decodeCount_;
        failures_.insert(key, stamp);
        emit thumbnailFailed(path, maxPixelSize);
        return;
    case DecodeOutcome::decoded:
        ++decodeCount_;
        // A success erases any earlier failure note for the key before the pixmap is stored.
        failures_.remove(key);
        storeThumbnail(key, QPixmap::fromImage(image));
        emit thumbnailReady(path, maxPixelSize);
        return;
    }
}

void TreskIconCache::storeThumbnail(const QString& key, QPixmap pixmap)
{
    // Replacing a key first takes away its bytes and its recency node, so thumbnailBytes_ stays
    // the sum of the stored entries.
    if (auto old = thumbnails_.find(key); old != thumbnails_.end()) {
        thumbnailBytes_ -= old->bytes;
        thumbnailRecency_.erase(old->recency);
        thumbnails_.erase(old);
    }
    // Counted at 4 bytes per pixel, so 256×192 counts 196608 bytes.
    const std::int64_t bytes = static_cast<std::int64_t>(pixmap.width()) * pixmap.height() * 4;
    thumbnailRecency_.push_front(key);
    thumbnails_.insert(key, ThumbnailEntry{std::move(pixmap), bytes, thumbnailRecency_.begin()});
    thumbnailBytes_ += bytes;
    // The newest entry stays even alone over the byte limit, so the caller that asked for it gets it.
    while (thumbnails_.size() > 1
           && (thumbnails_.size() > kThumbnailCountLimit || thumbnailBytes_ > kThumbnailByteLimit)) {
        // Eviction takes keys from the back of the recency list, the ones stored or read longest
        // ago.
        const QString oldest = thumbnailRecency_.back();
        thumbnailRecency_.pop_back();
        const auto evicted = thumbnails_.find(oldest);
        thumbnailBytes_ -= evicted->bytes;
        thumbnails_.erase(evicted);
    }
}

void TreskIconCache::forgetThumbnailFailures()
{
    // Later misses pass no failed stamp, so each one starts a full decode.
    failures_.clear();
}

bool TreskIconCache::isThumbnailPending(const QString& path, int maxPixelSize) const
{
    return inFlight_.contains(thumbnailKey(path, maxPixelSize));
}

TreskIconCache::FileStamp TreskIconCache::stampOf(const QString& path)
{
    const auto status = vexo::fs::stat(QFile::encodeName(path).toStdString(), true);
    // A path that cannot be stat'ed gives the default stamp, which equals any later default stamp,
    // so a missing file that failed is not tried again until it exists.
    if (!status) {
        return {};
    }
    // Seconds and nanoseconds combine into one count: 12 s and 5 ns give 12000000005.
    return FileStamp{true, static_cast<std::int64_t>(status->size),
                     static_cast<std::int64_t>(status->modified.seconds) * 1'000'000'000 + status->modified.nanoseconds,
                     status->device, status->inode};
}

QImage TreskIconCache::decodeThumbnail(const QString& path, int maxPixelSize)
{
    // The check is repeated here because this function is public and may be called from any
    // thread.
    if (maxPixelSize <= 0 || !hasThumbnailExtension(path)) {
        return {};
    }
    // A request for 10000 pixels decodes at 4096.
    const int target = std::min(maxPixelSize, kLargestDecodedPixelSize);
    RegularFileReader::OpenedFile opened;
    // A nonzero result from open means no thumbnail; the opened descriptor then serves both
    // decoders.
    if (RegularFileReader::open(QFile::encodeName(path).toStdString(), opened, RegularFileReader::FinalLink::follow)
        != 0) {
        return {};
    }
    // The suffix, in any case, chooses the PDF renderer.
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
        return pdfThumbnail(opened.fd.get(), target);
    }
    QFile file;
    // DontCloseHandle leaves the closing of the descriptor to `opened`.
    if (!file.open(opened.fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return {};
    }
    return imageThumbnail(file, target);
}

}  // namespace vexo::app
