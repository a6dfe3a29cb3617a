/*
 * Builds a preview's content off the GUI thread. load reads the item's facts with stat and takes
 * its type from the name's extension. It counts a folder's entries; otherwise it opens the regular
 * file once and, by the type's prefix, decodes a bounded image, reads a PDF whole, marks a sound
 * or film, or reads and decodes the start of a text. Any failure returns what is known so far
 * under the card kind. decodeText, with withoutSplitCharacter, turns raw bytes into text.
 */
#include "VexoTreskApp/Views/QuickLook/QuickLookContent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

#include <sys/stat.h>

#include <system_error>

#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoTreskCore/Engine/LegacyTextDecoding.h"
#include "VexoTreskCore/Engine/RegularFileReader.h"

namespace vexo::app::QuickLookLoading {

namespace {

constexpr std::size_t kBinarySniffBytes = 1024;

QDateTime modificationDate(const struct stat& status)
{
    // For 2 s and 345 678 901 ns this gives 2345 ms; the finer part is dropped.
    const qint64 milliseconds = static_cast<qint64>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
    return QDateTime::fromMSecsSinceEpoch(milliseconds);
}

// The part of `bytes` that ends on a whole UTF-8 character: at most three bytes of a split one are cut.
std::string_view withoutSplitCharacter(std::string_view bytes)
{
    std::size_t back = 0;
    while (back < 3 && back < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - 1 - back]);
        // Continuation bytes match 10xxxxxx. The first other byte from the end is the lead of the
        // last character, and its high bits give that character's length.
        if ((byte & 0xC0) != 0x80) {
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            // An ending of E2 82, two bytes of a three-byte character, reaches E2 at back 1;
            // length 3 exceeds 2, so both bytes are cut. An ending of E2 82 AC is kept whole,
            // since 3 equals back plus one.
            return length > back + 1 ? bytes.substr(0, bytes.size() - 1 - back) : bytes;
        }
        ++back;
    }
    // Three trailing continuation bytes with no lead in reach leave the bytes as they are.
    return bytes;
}

QImage decodeImage(QIODevice& device, const QSize& box)
{
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // At four bytes a pixel, 8000 by 5000 needs 160 000 000 bytes, over the 128 MiB limit, so the
    // image is refused and the item keeps its card.
    if (!full.isValid() || full.isEmpty()
        || static_cast<std::int64_t>(full.width()) * full.height() * 4 > kImageDecodeByteLimit) {
        return {};
    }
    // Orientation is applied after scaling: fit the box as the picture will stand.
    QSize target = full;
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize standing = turned ? full.transposed() : full;
    if (standing.width() > box.width() || standing.height() > box.height()) {
        // A 4000 by 3000 picture turned a quarter stands 3000 by 4000. In an 800 by 800 box it
        // fits as 600 by 800, so it is decoded at 800 by 600 and then turned. expandedTo keeps a
        // very thin picture from scaling to zero pixels.
        const QSize fitted = standing.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        target = turned ? fitted.transposed() : fitted;
        reader.setScaledSize(target);
    }
    return reader.read();
}

bool isTextType(const QMimeType& type)
{
    // Accepts types that derive from text/plain and any other type named under text/.
    return type.inherits(QStringLiteral("text/plain")) || type.name().startsWith(QLatin1String("text/"));
}

} // namespace

std::optional<QString> decodeText(std::string_view bytes, bool cut)
{
    // Only the first 1024 bytes are searched for a zero byte.
    if (bytes.substr(0, kBinarySniffBytes).find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view whole = cut ? withoutSplitCharacter(bytes) : bytes;
    if (vexo::utf8::isValid(whole)) {
        return QString::fromUtf8(whole.data(), static_cast<qsizetype>(whole.size()));
    }
    // When Windows-1254 gives nothing, Latin-1 decodes the same uncut bytes.
    const std::string decoded = LegacyTextDecoding::windows1254(bytes).value_or(LegacyTextDecoding::latin1(bytes));
    return QString::fromStdString(decoded);
}

QuickLookContent load(const QString& path, const QSize& imageBox)
{
    vexo::assertNotOnMainThread("QuickLook load");
    // Static, so the type database is built once for all loads.
    static const QMimeDatabase mimeDatabase;
    QuickLookContent content;
    content.path = path;
    content.name = QFileInfo(path).fileName();
    content.extension = QFileInfo(path).suffix();
    const QByteArray encodedPath = QFile::encodeName(path);

    struct stat status {};
    // stat follows a final link, so a link reports its target's kind, size and date.
    const bool exists = ::stat(encodedPath.constData(), &status) == 0;
    content.isDirectory = exists && S_ISDIR(status.st_mode);
    const QMimeType type = content.isDirectory ? mimeDatabase.mimeTypeForName(QStringLiteral("inode/directory"))
                                               : mimeDatabase.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    content.kindDescription = type.comment();
    if (exists) {
        content.modified = modificationDate(status);
        if (S_ISREG(status.st_mode)) {
            content.size = static_cast<std::int64_t>(status.st_size);
        }
    }
    if (content.isDirectory) {
        const QDir folder(path);
        // Hidden and system entries count; . and .. do not. The folder keeps the card kind.
        content.itemCount = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size();
        return content;
    }

    RegularFileReader::OpenedFile opened;
    // A nonzero result, as for a file that is not regular or cannot be opened, leaves the card
    // with the facts stat gave.
    if (RegularFileReader::open(encodedPath.toStdString(), opened, RegularFileReader::FinalLink::follow) != 0) {
        return content;
    }
    // The opened file's size replaces the one stat gave.
    content.size = opened.size;
    const QString typeName = type.name();

    if (typeName.startsWith(QLatin1String("image/"))) {
        QFile file;
        // DontCloseHandle leaves the descriptor to `opened`, which still owns it.
        if (file.open(opened.fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
            content.image = decodeImage(file, imageBox);
        }
        // An image that was refused or could not be read leaves the card.
        if (!content.image.isNull()) {
            content.kind = QuickLookContent::Kind::image;
        }
        return content;
    }
    if (typeName == QLatin1String("application/pdf")) {
        // A 300 MiB PDF exceeds the 256 MiB limit and shows its card without being read.
        if (opened.size > kPdfByteLimit) {
            return content;
        }
        // A read error leaves the card.
        try {
            const std::string bytes = RegularFileReader::readUpTo(opened.fd.get(), static_cast<std::size_t>(kPdfByteLimit));
            content.pdfBytes = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
            content.kind = QuickLookContent::Kind::pdf;
        } catch (const std::system_error&) {
        }
        return content;
    }
    if (typeName.startsWith(QLatin1String("audio/"))) {
        // Only the kind is set here; the media view opens the file itself.
        content.kind = QuickLookContent::Kind::audio;
        return content;
    }
    if (typeName.startsWith(QLatin1String("video/"))) {
        content.kind = QuickLookContent::Kind::video;
        return content;
    }
    // A name the type database does not know may still be plain text: its bytes decide.
    if (isTextType(type) || type.isDefault()) {
        try {
            const std::string bytes = RegularFileReader::readUpTo(opened.fd.get(), kTextByteLimit);
            // The read stops at 256 KiB. A file longer than what was read is marked truncated, and
            // its split last character is dropped.
            const bool cut = opened.size > static_cast<std::int64_t>(bytes.size());
            // An empty file becomes text only when its type is text: an empty "notes.txt" gets an
            // empty text view, while an empty file of unknown type keeps the card.
            if (auto text = decodeText(bytes, cut); text && (!bytes.empty() || isTextType(type))) {
                content.text = std::move(*text);
                content.textTruncated = cut;
                content.kind = QuickLookContent::Kind::text;
            }
        } catch (const std::system_error&) {
        }
    }
    return content;
}

} // namespace vexo::app::QuickLookLoading
