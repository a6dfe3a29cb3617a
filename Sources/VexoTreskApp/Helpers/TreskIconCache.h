// The shared store of the images drawn beside entries: one icon per file type (or per path for
// applications, packages and extension-less files), made once and shared by every row and tile; and real
// thumbnails of images and PDFs, decoded off the GUI thread once per file and size.
#pragma once

#include <QCache>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <list>
#include <optional>

namespace vexo::app {

class TreskIconCache : public QObject {
    Q_OBJECT

public:
    // Created on first use and kept for the life of the process; used on the GUI thread only.
    static TreskIconCache& shared();

    // Without a theme from the desktop (offscreen, a bare X session) the freedesktop theme of the icon
    // folders of the XDG data folders is used; shared() calls this on first use.
    static void useDesktopIconTheme();
    static constexpr const char* kDesktopIconTheme = "Adwaita";

    // A cache of its own (tests, benches); the application uses shared().
    explicit TreskIconCache(QObject* parent = nullptr);
    // Waits for the decodes in flight; their results are dropped.
    ~TreskIconCache() override;

    // Never a null icon. `fileExtension` is used exactly as given (its case is part of the key);
    // entries inside an archive never touch the disk.
    QIcon icon(const QString& path, const QString& fileExtension, bool isDirectory, bool isPackage,
               bool isVirtualArchive);

    // The key the icon is kept under; public so callers and tests can see which entries share one.
    static QString iconKey(const QString& path, const QString& fileExtension, bool isDirectory, bool isPackage,
                           bool isVirtualArchive);

    // The icon as the lists show it: one picture of the item scaled to every size, on a light plate when the
    // theme drew it too dark for the window's ground.
    static QIcon legibleIcon(const QIcon& source);
    // The contrast of an icon picture's light end against the lightest ground of the window.
    static double contrastOnDarkGround(const QImage& image);
    static constexpr double kMinimumIconContrast = 3.0;

    // Icons made and kept.
    int iconCount() const { return static_cast<int>(iconCache_.count()); }
    // Theme pictures made legible so far: each once, however many keys (extension-less files, one per path)
    // draw it.
    int legiblePictureCount() const { return legiblePictureCount_; }

    // The thumbnail of an image or PDF file whose longer side is at most `maxPixelSize` pixels. Answers at
    // once and never waits for the disk: the cached thumbnail, or a null pixmap. On a miss for a file of a
    // thumbnailed kind one decode starts on the cache's own threads (never two for one key), and
    // thumbnailReady(path, maxPixelSize) follows on the GUI thread when it lands: ask again then (a repaint
    // is enough). A decode that fails emits thumbnailFailed and leaves a note: later requests answer null
    // without decoding again until the file's size, modification time or inode changes, or until
    // forgetThumbnailFailures(). A small image is not enlarged.
    QPixmap thumbnail(const QString& path, int maxPixelSize);

    // "<path>::<maxPixelSize>".
    static QString thumbnailKey(const QString& path, int maxPixelSize);
    // Whether the name's extension, in any case, is one of the thumbnailed kinds.
    static bool hasThumbnailExtension(const QString& path);
    // Decoding itself, on any thread and synchronous: the thumbnail, or a null image. Reads regular files
    // only: a FIFO, a device or a socket is refused at once.
    static QImage decodeThumbnail(const QString& path, int maxPixelSize);

    // Every file gets one new try (a pane reload calls this).
    void forgetThumbnailFailures();
    // Whether a decode or a change check for the key is on its way.
    bool isThumbnailPending(const QString& path, int maxPixelSize) const;
    // Decodes finished by this cache so far; a change check that finds the file as it was counts none.
    int thumbnailDecodeCount() const { return decodeCount_; }
    int thumbnailCount() const { return static_cast<int>(thumbnails_.size()); }
    std::int64_t thumbnailBytes() const { return thumbnailBytes_; }

    static constexpr int kIconCountLimit = 1200;
    static constexpr int kIconPointSize = 32;
    static constexpr int kThumbnailCountLimit = 400;
    // Stands in for eviction under memory pressure.
    static constexpr std::int64_t kThumbnailByteLimit = 96LL * 1024 * 1024;
    // A decode never needs more memory than this, whatever a file's header claims.
    static constexpr std::int64_t kDecodeByteLimit = 128LL * 1024 * 1024;
    // Larger requests decode at this size, so one thumbnail always fits under the byte limit.
    static constexpr int kLargestDecodedPixelSize = 4096;
    static constexpr int kDecodeThreads = 2;

signals:
    void thumbnailReady(const QString& path, int maxPixelSize);
    void thumbnailFailed(const QString& path, int maxPixelSize);

private:
    // What tells a rewritten file from the one that failed.
    struct FileStamp {
        bool exists = false;
        std::int64_t size = 0;
        std::int64_t modificationNanoseconds = 0;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const FileStamp&) const = default;
    };
    struct ThumbnailEntry {
        QPixmap pixmap;
        std::int64_t bytes = 0;
        std::list<QString>::iterator recency;
    };
    enum class DecodeOutcome { decoded, failed, unchanged };

    static FileStamp stampOf(const QString& path);
    QIcon makeIcon(const QString& path, const QString& fileExtension, bool isDirectory, bool isPackage,
                   bool isVirtualArchive) const;
    void startDecode(const QString& key, const QString& path, int maxPixelSize,
                     std::optional<FileStamp> failedStamp);
    void decodeLanded(const QString& key, const QString& path, int maxPixelSize, DecodeOutcome outcome,
                      const QImage& image, const FileStamp& stamp);
    void storeThumbnail(const QString& key, QPixmap pixmap);
    void clearAll();

    QCache<QString, QIcon> iconCache_;
    // The legible form of each theme icon by its name: a page of extension-less files (a key each) then costs
    // no decode and no contrast check per file.
    QHash<QString, QIcon> legibleByThemeName_;
    int legiblePictureCount_ = 0;
    // Most recent first.
    std::list<QString> thumbnailRecency_;
    QHash<QString, ThumbnailEntry> thumbnails_;
    std::int64_t thumbnailBytes_ = 0;
    QHash<QString, FileStamp> failures_;
    QSet<QString> inFlight_;
    int decodeCount_ = 0;
    QThreadPool pool_;
};

}  // namespace vexo::app
