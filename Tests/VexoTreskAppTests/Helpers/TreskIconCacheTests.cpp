// The icon and thumbnail cache offscreen: icons from a small theme the test makes, thumbnails decoded from
// real files the test writes (and a FIFO, a damaged file, a crafted header), waited for by their signals.
#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <optional>

#include "Support/AppTestModel.h"
#include "TestSupport/Gui/ImageChecks.h"
#include "VexoTreskApp/Helpers/TreskIconCache.h"

namespace vexo::app {
namespace {

using test::AppTestModel;

// A theme of three flat squares, so a picture tells which icon the cache chose.
const QColor kIconCacheFolderColor(20, 60, 220);
const QColor kIconCacheImageColor(220, 30, 30);
const QColor kIconCacheDataColor(120, 120, 120);

// Builds a throwaway icon theme for each test and makes it the current and fallback theme; because
// QIcon's theme settings are process-wide, SetUp saves them and TearDown restores them.
class IconCacheThemeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(themeRoot_.isValid());
        const QString folder = themeRoot_.path() + QStringLiteral("/VexoIconCacheTest");
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/32x32/places")));
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/32x32/mimetypes")));
        QFile index(folder + QStringLiteral("/index.theme"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        // Two fixed 32 px directories, places and mimetypes, so the theme holds exactly the three
        // square icons written below.
        index.write("[Icon Theme]\nName=VexoIconCacheTest\nDirectories=32x32/places,32x32/mimetypes\n\n"
                    "[32x32/places]\nSize=32\nType=Fixed\n\n[32x32/mimetypes]\nSize=32\nType=Fixed\n");
        index.close();
        // The three icon names the cases below expect, a folder, an image and generic data, each
        // in its own colour.
        writeSquare(folder + QStringLiteral("/32x32/places/folder.png"), kIconCacheFolderColor);
        writeSquare(folder + QStringLiteral("/32x32/mimetypes/image-x-generic.png"), kIconCacheImageColor);
        writeSquare(folder + QStringLiteral("/32x32/mimetypes/application-octet-stream.png"), kIconCacheDataColor);
        savedPaths_ = QIcon::themeSearchPaths();
        savedTheme_ = QIcon::themeName();
        savedFallback_ = QIcon::fallbackThemeName();
        // Only the temporary folder is searched, so no installed theme can answer in place of the
        // test theme.
        QIcon::setThemeSearchPaths({themeRoot_.path()});
        QIcon::setThemeName(QStringLiteral("VexoIconCacheTest"));
        QIcon::setFallbackThemeName(QStringLiteral("VexoIconCacheTest"));
    }
    void TearDown() override
    {
        QIcon::setThemeSearchPaths(savedPaths_);
        QIcon::setThemeName(savedTheme_);
        QIcon::setFallbackThemeName(savedFallback_);
    }

    static void writeSquare(const QString& path, const QColor& color)
    {
        QImage square(32, 32, QImage::Format_ARGB32);
        square.fill(color);
        ASSERT_TRUE(square.save(path));
    }

    QTemporaryDir themeRoot_;
    QStringList savedPaths_;
    QString savedTheme_;
    QString savedFallback_;
};

// Renders the icon at 32 by 32 and scale 1 and reads the centre pixel; the squares are flat, so
// the centre stands for the whole picture.
QColor iconCacheCentre(const QIcon& icon)
{
    const QImage image = icon.pixmap(QSize(32, 32), 1.0).toImage();
    return image.pixelColor(16, 16);
}

// One row of the key table: the arguments passed to iconKey and icon, the key expected back and
// the colour of the icon expected.
struct IconCacheCase {
    const char* what;
    const char* path;
    const char* extension;
    bool isDirectory;
    bool isPackage;
    bool isVirtualArchive;
    const char* key;
    QColor color;
};

TEST_F(IconCacheThemeFixture, EveryKindOfEntryGetsItsKeyAndItsTypesIcon)
{
    // Files with an extension share a key by extension, with case kept; plain folders share one
    // key and folders inside archives another; packages, .app paths and extension-less files are
    // keyed by their path; archive files use vext: plus their extension, even an empty one.
    const std::array<IconCacheCase, 9> cases{{
        {"local png", "/photos/a.png", "png", false, false, false, "ext:png", kIconCacheImageColor},
        {"capital PNG", "/photos/b.PNG", "PNG", false, false, false, "ext:PNG", kIconCacheImageColor},
        {"plain folder", "/photos", "", true, false, false, "__folder__", kIconCacheFolderColor},
        {"application folder", "/apps/Tool.app", "app", true, true, false, "/apps/Tool.app", kIconCacheDataColor},
        {"path ending in .app", "/apps/Thing.app", "app", false, false, false, "/apps/Thing.app", kIconCacheDataColor},
        {"file without extension", "/bin/tool", "", false, false, false, "/bin/tool", kIconCacheDataColor},
        {"folder in an archive", "/a.zip/docs", "", true, false, true, "__vfolder__", kIconCacheFolderColor},
        {"archive file without extension", "/a.zip/README", "", false, false, true, "vext:", kIconCacheDataColor},
        {"archive file of an unknown type", "/a.zip/x.qqzz", "qqzz", false, false, true, "vext:qqzz",
         kIconCacheDataColor},
    }};
    TreskIconCache cache;
    for (const IconCacheCase& entry : cases) {
        SCOPED_TRACE(entry.what);
        const QString path = QString::fromUtf8(entry.path);
        const QString extension = QString::fromUtf8(entry.extension);
        EXPECT_EQ(TreskIconCache::iconKey(path, extension, entry.isDirectory, entry.isPackage, entry.isVirtualArchive),
                  QString::fromUtf8(entry.key));
        const QIcon icon = cache.icon(path, extension, entry.isDirectory, entry.isPackage, entry.isVirtualArchive);
        ASSERT_FALSE(icon.isNull());
        // The key only names the cache slot, while the colour shows which theme icon was actually
        // picked for it.
        EXPECT_EQ(iconCacheCentre(icon), entry.color);
    }
}

TEST_F(IconCacheThemeFixture, FilesOfOneTypeShareOneIconAndOtherKeysGetTheirOwn)
{
    TreskIconCache cache;
    const QIcon first = cache.icon(QStringLiteral("/a/one.png"), QStringLiteral("png"), false, false, false);
    const QIcon second = cache.icon(QStringLiteral("/b/two.png"), QStringLiteral("png"), false, false, false);
    const QIcon capital = cache.icon(QStringLiteral("/b/three.PNG"), QStringLiteral("PNG"), false, false, false);
    // cacheKey is equal only when both calls returned the same stored icon, so png files share one
    // and PNG, a different key, gets its own.
    EXPECT_EQ(first.cacheKey(), second.cacheKey());
    EXPECT_NE(first.cacheKey(), capital.cacheKey());

    const QIcon folder = cache.icon(QStringLiteral("/a"), QString(), true, false, false);
    const QIcon otherFolder = cache.icon(QStringLiteral("/b"), QString(), true, false, false);
    const QIcon package = cache.icon(QStringLiteral("/apps/Tool.app"), QStringLiteral("app"), true, true, false);
    EXPECT_EQ(folder.cacheKey(), otherFolder.cacheKey());
    // All plain folders share the folder key, while a package is keyed by its path.
    EXPECT_NE(folder.cacheKey(), package.cacheKey());
}

TEST_F(IconCacheThemeFixture, ExtensionLessFilesKeepAKeyEachButTheirTypesPictureIsMadeLegibleOnce)
{
    TreskIconCache cache;
    const QIcon png = cache.icon(QStringLiteral("/a/one.png"), QStringLiteral("png"), false, false, false);
    // So far only the png type's picture has been prepared.
    EXPECT_EQ(cache.legiblePictureCount(), 1);
    // A page of a large folder: every extension-less name is a key of its own, all of one type.
    for (int index = 0; index < 40; ++index) {
        const QString path = QStringLiteral("/data/file-%1").arg(index);
        // Forty distinct paths without an extension each make a new key, yet all show the generic
        // data picture.
        const QIcon shown = cache.icon(path, QString(), false, false, false);
        EXPECT_EQ(iconCacheCentre(shown), kIconCacheDataColor) << path.toStdString();
    }
    // One key for png and forty for the paths: 1 + 40 = 41.
    EXPECT_EQ(cache.iconCount(), 41);
    EXPECT_EQ(cache.legiblePictureCount(), 2) << "one decode for the PNG type, one for the extension-less files";
    // The png icon still shows its own picture after the forty extension-less entries were added.
    EXPECT_EQ(iconCacheCentre(png), kIconCacheImageColor);
}

TEST(TreskIconCacheNoTheme, AnEntryStillGetsAnIconWhenNoThemeHasOne)
{
    // Theme settings are global, so they are saved here and put back at the end.
    const QStringList savedPaths = QIcon::themeSearchPaths();
    const QString savedTheme = QIcon::themeName();
    QTemporaryDir empty;
    // An empty search folder and a theme name nothing provides, so every theme lookup misses; the
    // three calls must still return non-null icons.
    QIcon::setThemeSearchPaths({empty.path()});
    QIcon::setThemeName(QStringLiteral("NoSuchTheme"));
    TreskIconCache cache;
    EXPECT_FALSE(cache.icon(QStringLiteral("/x/a.png"), QStringLiteral("png"), false, false, false).isNull());
    EXPECT_FALSE(cache.icon(QStringLiteral("/x"), QString(), true, false, false).isNull());
    EXPECT_FALSE(cache.icon(QStringLiteral("/z.zip/q"), QString(), false, false, true).isNull());
    QIcon::setThemeSearchPaths(savedPaths);
    QIcon::setThemeName(savedTheme);
}

TEST(TreskIconCacheDesktopTheme, WithoutAThemeFromTheDesktopTheFreedesktopThemeIsUsed)
{
    const QStringList savedPaths = QIcon::themeSearchPaths();
    const QString savedTheme = QIcon::themeName();
    // A search path with no folder icon and no theme name; the assert confirms that no theme can
    // answer before the call.
    QIcon::setThemeSearchPaths({QStringLiteral(":/icons")});
    QIcon::setThemeName(QString());
    ASSERT_FALSE(QIcon::hasThemeIcon(QStringLiteral("folder")));
    // With no desktop theme set, the call picks Adwaita; the folder and image icons must then
    // resolve, which needs adwaita-icon-theme installed.
    TreskIconCache::useDesktopIconTheme();
    EXPECT_EQ(QIcon::themeName(), QStringLiteral("Adwaita"));
    EXPECT_TRUE(QIcon::hasThemeIcon(QStringLiteral("folder"))) << "package adwaita-icon-theme";
    EXPECT_TRUE(QIcon::hasThemeIcon(QStringLiteral("image-x-generic")));
    QIcon::setThemeSearchPaths(savedPaths);
    QIcon::setThemeName(savedTheme);
}

// ---- Thumbnails

QByteArray iconCacheEncoded(const QImage& image, const char* format)
{
    // Encodes into a byte array in memory, so the bytes can be written to disk as they are or
    // spliced first.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

QImage iconCacheLandscape(int width, int height)
{
    // Green with a red band over the left quarter: at 400 by 200 the band covers columns 0 to 99,
    // which makes turns and crops visible.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 140, 60));
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 4, height, QColor(200, 40, 40));
    return image;
}

void iconCacheWrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate lets a test rewrite a file whole, as the damaged-image test does.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A JPEG whose EXIF block says "turn a quarter to the right to show" (orientation 6).
QByteArray iconCacheJpegWithOrientation(const QImage& image, std::uint16_t orientation)
{
    // Builds one APP1 segment around the TIFF directory and splices it in after the first two
    // bytes of the encoded JPEG, ahead of every other segment.
    const QByteArray jpeg = iconCacheEncoded(image, "JPEG");
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    // The orientation value goes high byte first, so 6 is written as 0 then 6.
    const char entry[] = {0x00, 0x01,                                  // one entry
                          0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, // orientation, SHORT, count 1
                          static_cast<char>(orientation >> 8), static_cast<char>(orientation & 0xff), 0x00, 0x00,
                          0x00, 0x00, 0x00, 0x00};                      // no next directory
    tiff.append(entry, sizeof(entry));
    QByteArray app1("Exif\0\0", 6);
    app1.append(tiff);
    // A JPEG segment length counts its own two length bytes plus the payload, hence the +2; it too
    // is written high byte first.
    const int length = static_cast<int>(app1.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(static_cast<char>(length >> 8));
    segment.append(static_cast<char>(length & 0xff));
    segment.append(app1);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

std::uint32_t iconCacheCrc(const QByteArray& bytes)
{
    // A bitwise CRC of the kind PNG chunks carry: each byte is folded in, then eight shifts
    // follow; 0u - (crc & 1u) is all ones only when the low bit is set, so the constant is XORed
    // in only then.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

QByteArray iconCacheBigEndian(std::uint32_t value)
{
    // Most significant byte first, so 13 becomes 00 00 00 0D.
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.append(static_cast<char>((value >> shift) & 0xff));
    }
    return bytes;
}

// A PNG whose header claims `side` by `side` pixels and whose data is a few bytes.
QByteArray iconCacheHugePngHeader(std::uint32_t side)
{
    QByteArray ihdr("IHDR");
    // IHDR data is the two 4-byte sides plus five bytes, 4 + 4 + 5 = 13, which is the length
    // written before it.
    ihdr += iconCacheBigEndian(side) + iconCacheBigEndian(side);
    ihdr.append("\x08\x06\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // Every chunk is length, type, data, then a CRC over type and data; the length leaves out the
    // type, hence idat.size() - 4 below.
    png += iconCacheBigEndian(13) + ihdr + iconCacheBigEndian(iconCacheCrc(ihdr));
    const QByteArray idat("IDAT\x78\x9c\x03\x00\x00\x00\x00\x01", 12);
    png += iconCacheBigEndian(static_cast<std::uint32_t>(idat.size() - 4)) + idat + iconCacheBigEndian(iconCacheCrc(idat));
    const QByteArray iend("IEND");
    // IEND has no data, so its length is 0 and its CRC covers only the type.
    png += iconCacheBigEndian(0) + iend + iconCacheBigEndian(iconCacheCrc(iend));
    return png;
}

// A PDF with a catalogue and an empty page tree.
const char kIconCacheEmptyPdf[] = "%PDF-1.4\n"
                                  "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                                  "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
                                  "trailer << /Root 1 0 R >>\n"
                                  "%%EOF\n";

void iconCacheWritePdf(const QString& path)
{
    // QPdfWriter starts on one A4 page; filling it whole in blue lets the thumbnail's centre be
    // checked, and end() finishes the file.
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.fillRect(QRect(0, 0, writer.width(), writer.height()), QColor(20, 20, 160));
    painter.end();
}

// The outcome of one request, waited for by its signals.
enum class IconCacheOutcome { ready, failed, settledQuietly, timedOut };

IconCacheOutcome iconCacheRequest(TreskIconCache& cache, const QString& path, int size)
{
    // The spies exist before the request, so a signal sent while thumbnail() runs, or later, is
    // still counted.
    QSignalSpy ready(&cache, &TreskIconCache::thumbnailReady);
    QSignalSpy failed(&cache, &TreskIconCache::thumbnailFailed);
    // A non-null answer straight away means the thumbnail was already stored.
    if (!cache.thumbnail(path, size).isNull()) {
        return IconCacheOutcome::ready;
    }
    // Otherwise waits until the cache no longer lists the request as pending; a request that
    // started no decode is not pending at all.
    if (!AppTestModel::waitFor([&] { return !cache.isThumbnailPending(path, size); })) {
        return IconCacheOutcome::timedOut;
    }
    if (!ready.isEmpty()) return IconCacheOutcome::ready;
    if (!failed.isEmpty()) return IconCacheOutcome::failed;
    return IconCacheOutcome::settledQuietly;
}

// Each test gets its own temporary folder and a fresh cache; the cache is declared last, so it is
// destroyed before the folder is removed.
class IconCacheThumbnailFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    QString file(const QString& name) const { return folder_.path() + QLatin1Char('/') + name; }

    QTemporaryDir folder_;
    TreskIconCache cache_;
};

struct ThumbnailFormatCase {
    const char* name;
    const char* format;  // nullptr: the bytes are written as given
    bool expectsThumbnail;
};

TEST_F(IconCacheThumbnailFixture, EachThumbnailedKindGetsOneAndOthersGetNone)
{
    // The smallest GIF: one pixel (Qt reads GIF but writes none).
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
                         "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                         43);
    // Upper-case JPG and both JPEG spellings are thumbnailed, .tiff is but .tif is not, GIF is
    // read although Qt cannot write it, and text never is.
    const std::array<ThumbnailFormatCase, 9> cases{{
        {"wide.png", "PNG", true},
        {"photo.JPG", "JPEG", true},
        {"photo.jpeg", "JPEG", true},
        {"picture.bmp", "BMP", true},
        {"picture.webp", "WEBP", true},
        {"scan.tiff", "TIFF", true},
        {"scan.tif", "TIFF", false},
        {"dot.gif", nullptr, true},
        {"notes.txt", nullptr, false},
    }};
    for (const ThumbnailFormatCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        const QString path = file(QString::fromUtf8(entry.name));
        if (entry.format != nullptr) {
            // Stops early when this Qt lacks a writer for the format, instead of failing later at
            // the thumbnail.
            ASSERT_TRUE(QImageWriter::supportedImageFormats().contains(QByteArray(entry.format).toLower()))
                << entry.format << " needs its image plug-in";
            iconCacheWrite(path, iconCacheEncoded(iconCacheLandscape(400, 200), entry.format));
        } else {
            // Formats without a writer get their bytes as given: the GIF constant, or plain text.
            iconCacheWrite(path, QString::fromUtf8(entry.name).endsWith(QLatin1String(".gif")) ? gif : "text");
        }
        const int decodesBefore = cache_.thumbnailDecodeCount();
        // A kind that is not thumbnailed gives null at once, leaves nothing pending and starts no
        // decode.
        if (!entry.expectsThumbnail) {
            EXPECT_TRUE(cache_.thumbnail(path, 100).isNull());
            EXPECT_FALSE(cache_.isThumbnailPending(path, 100));
            EXPECT_EQ(cache_.thumbnailDecodeCount(), decodesBefore);
            continue;
        }
        ASSERT_EQ(iconCacheRequest(cache_, path, 100), IconCacheOutcome::ready);
        const QPixmap thumbnail = cache_.thumbnail(path, 100);
        ASSERT_FALSE(thumbnail.isNull());
        if (path.endsWith(QLatin1String(".gif"))) {
            EXPECT_EQ(thumbnail.size(), QSize(1, 1));  // never enlarged
        } else {
            // 400 by 200 fitted into 100 keeps its 2:1 shape, giving 100 by 50.
            EXPECT_EQ(thumbnail.size(), QSize(100, 50));
        }
    }
}

TEST_F(IconCacheThumbnailFixture, OneFileAtTwoSizesIsDecodedTwiceAndKeptTwice)
{
    const QString path = file(QStringLiteral("wide.png"));
    iconCacheWrite(path, iconCacheEncoded(iconCacheLandscape(400, 200), "PNG"));
    // The first request starts a decode and returns null until it is done.
    EXPECT_TRUE(cache_.thumbnail(path, 64).isNull());
    EXPECT_TRUE(cache_.thumbnail(path, 64).isNull());  // the decode in flight is not started again
    ASSERT_TRUE(AppTestModel::waitFor([&] { return !cache_.isThumbnailPending(path, 64); }));
    ASSERT_EQ(iconCacheRequest(cache_, path, 128), IconCacheOutcome::ready);
    // Sizes are keyed apart, so 64 and 128 each cost one decode and one stored thumbnail.
    EXPECT_EQ(cache_.thumbnailDecodeCount(), 2);
    EXPECT_EQ(cache_.thumbnailCount(), 2);
    // 400 by 200 fitted into 64 and into 128 gives 64 by 32 and 128 by 64; reading them back
    // decodes nothing more.
    EXPECT_EQ(cache_.thumbnail(path, 64).size(), QSize(64, 32));
    EXPECT_EQ(cache_.thumbnail(path, 128).size(), QSize(128, 64));
    EXPECT_EQ(cache_.thumbnailDecodeCount(), 2);
    EXPECT_EQ(TreskIconCache::thumbnailKey(path, 64), path + QStringLiteral("::64"));
}

TEST_F(IconCacheThumbnailFixture, ADamagedImageIsDecodedAgainOnlyOnceItChanges)
{
    const QString path = file(QStringLiteral("broken.png"));
    const QByteArray good = iconCacheEncoded(iconCacheLandscape(400, 200), "PNG");
    // Only the first third of a valid PNG, so decoding fails part way.
    iconCacheWrite(path, good.left(good.size() / 3));
    ASSERT_EQ(iconCacheRequest(cache_, path, 100), IconCacheOutcome::failed);
    EXPECT_EQ(cache_.thumbnailDecodeCount(), 1);
    // Repaints ask again: the file is looked at, not decoded.
    EXPECT_EQ(iconCacheRequest(cache_, path, 100), IconCacheOutcome::settledQuietly);
    EXPECT_EQ(iconCacheRequest(cache_, path, 100), IconCacheOutcome::settledQuietly);
    EXPECT_EQ(cache_.thumbnailDecodeCount(), 1);
    // A pane reload gives it one more try.
    cache_.forgetThumbnailFailures();
    EXPECT_EQ(iconCacheRequest(cache_, path, 100), IconCacheOutcome::failed);
    EXPECT_EQ(cache_.thumbnailDecodeCount(), 2);
    // Rewritten whole, it is decoded at the next request.
    iconCacheWrite(path, good);
    ASSERT_EQ(iconCacheRequest(cache_, path, 100), IconCacheOutcome::ready);
    EXPECT_EQ(cache_.thumbnail(path, 100).size(), QSize(100, 50));
}

TEST_F(IconCacheThumbnailFixture, APhotoTurnedByItsOrientationGivesAPortraitThumbnail)
{
    const QString path = file(QStringLiteral("turned.jpg"));
    // A 160 by 80 landscape marked to be turned: shown upright it is 80 by 160, and fitted into 64
    // that becomes 32 by 64.
    iconCacheWrite(path, iconCacheJpegWithOrientation(iconCacheLandscape(160, 80), 6));
    ASSERT_EQ(iconCacheRequest(cache_, path, 64), IconCacheOutcome::ready);
    const QImage thumbnail = cache_.thumbnail(path, 64).toImage();
    ASSERT_EQ(thumbnail.size(), QSize(32, 64));
    // The red band on the left of the landscape stands at the top once turned to the right.
    EXPECT_TRUE(vexo::test::pixelNear(thumbnail, QPoint(16, 4), QColor(200, 40, 40), 40));
    EXPECT_TRUE(vexo::test::pixelNear(thumbnail, QPoint(16, 58), QColor(30, 140, 60), 40));
}

TEST_F(IconCacheThumbnailFixture, AHeaderClaimingAHugeImageGivesNoneWithoutDecoding)
{
    const QString path = file(QStringLiteral("huge.png"));
    // The header claims 60000 by 60000, which is 3.6 billion pixels; the static decoder must give
    // null, and the cache must report a failure.
    iconCacheWrite(path, iconCacheHugePngHeader(60000));
    EXPECT_TRUE(TreskIconCache::decodeThumbnail(path, 240).isNull());
    EXPECT_EQ(iconCacheRequest(cache_, path, 240), IconCacheOutcome::failed);
}

TEST_F(IconCacheThumbnailFixture, AFifoNamedLikeAnImageGivesNoneAtOnceAndLaterThumbnailsStillArrive)
{
    const QString fifo = file(QStringLiteral("x.png"));
    // A named pipe with an image name: opening it to read would wait for a writer, yet the request
    // must fail within the wait.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(iconCacheRequest(cache_, fifo, 100), IconCacheOutcome::failed);
    const QString photo = file(QStringLiteral("later.png"));
    iconCacheWrite(photo, iconCacheEncoded(iconCacheLandscape(400, 200), "PNG"));
    // A normal image requested afterwards must still be decoded, so the pipe left nothing stuck.
    EXPECT_EQ(iconCacheRequest(cache_, photo, 100), IconCacheOutcome::ready);
}

TEST_F(IconCacheThumbnailFixture, APdfGivesItsFirstPageAndAPdfWithoutPagesNone)
{
    // An upper-case .PDF extension is accepted too.
    const QString pdf = file(QStringLiteral("paper.PDF"));
    iconCacheWritePdf(pdf);
    ASSERT_EQ(iconCacheRequest(cache_, pdf, 120), IconCacheOutcome::ready);
    const QImage page = cache_.thumbnail(pdf, 120).toImage();
    // A4 standing in a square of 120: 85 by 120.
    EXPECT_EQ(page.height(), 120);
    // A4 is 210 by 297 mm, so fitted to a height of 120 its width is 120 × 210 / 297 ≈ 84.8, hence
    // 85 within 1.
    EXPECT_NEAR(page.width(), 85, 1);
    EXPECT_TRUE(vexo::test::pixelNear(page, QPoint(page.width() / 2, page.height() / 2), QColor(20, 20, 160), 10));

    const QString empty = file(QStringLiteral("empty.pdf"));
    iconCacheWrite(empty, QByteArray(kIconCacheEmptyPdf));
    // A catalogue whose page tree has no pages gives nothing to render, so the request fails.
    EXPECT_EQ(iconCacheRequest(cache_, empty, 120), IconCacheOutcome::failed);
}

TEST_F(IconCacheThumbnailFixture, ThumbnailsStayWithinTheByteLimitOldestGoingFirst)
{
    // Four photos whose thumbnails take 32 MiB each: three fit under 96 MiB.
    std::vector<QString> paths;
    for (int i = 0; i < 4; ++i) {
        paths.push_back(file(QStringLiteral("big%1.jpg").arg(i)));
        // 4096 by 2048 at four bytes a pixel is 33,554,432 bytes, the 32 MiB of the comment above.
        iconCacheWrite(paths.back(), iconCacheEncoded(iconCacheLandscape(4096, 2048), "JPEG"));
    }
    for (const QString& path : paths) {
        // Requested at 4096, the thumbnail keeps the full size, so each one takes its whole 32
        // MiB.
        ASSERT_EQ(iconCacheRequest(cache_, path, 4096), IconCacheOutcome::ready);
    }
    EXPECT_EQ(cache_.thumbnailCount(), 3);
    EXPECT_LE(cache_.thumbnailBytes(), TreskIconCache::kThumbnailByteLimit);
    // Storing the fourth pushes out the oldest, big0, while big3 stays.
    EXPECT_TRUE(cache_.thumbnail(paths[0], 4096).isNull());
    EXPECT_FALSE(cache_.thumbnail(paths[3], 4096).isNull());
}

TEST_F(IconCacheThumbnailFixture, AtMostFourHundredThumbnailsAreKept)
{
    const QString path = file(QStringLiteral("dot.png"));
    iconCacheWrite(path, iconCacheEncoded(iconCacheLandscape(8, 4), "PNG"));
    // One small file is asked for at limit + 5 different sizes; each size is its own key, so there
    // are five more than can be kept.
    for (int size = 1; size <= TreskIconCache::kThumbnailCountLimit + 5; ++size) {
        cache_.thumbnail(path, size);
    }
    // Waits for every decode to finish before counting, so no thumbnail still in flight is missed.
    ASSERT_TRUE(AppTestModel::waitFor([&] {
        for (int size = 1; size <= TreskIconCache::kThumbnailCountLimit + 5; ++size) {
            if (cache_.isThumbnailPending(path, size)) return false;
        }
        return true;
    }));
    // The count ends at the limit, not at limit + 5.
    EXPECT_EQ(cache_.thumbnailCount(), TreskIconCache::kThumbnailCountLimit);
}

} // namespace
} // namespace vexo::app
