/*
 * Builds the preview shown for one inspected item. buildPreview picks a kind from the folder flag,
 * the MIME type and the lowercased extension, trying image, PDF, archive and media in turn.
 * Anything left goes to contentPreview, which reads at most kPreviewReadLimit bytes from the
 * file's start and asks textPreview for text before falling back to a hex dump. textPreview tries
 * pretty JSON, then UTF-8, then Windows-1254 decoding; the shown text is cut to a grapheme count
 * with ICU, while the line count covers everything read. A failed image, PDF or archive step
 * yields nothing or is caught, so the next kind gets its turn.
 */
#include "VexoTreskCore/Engine/FilePreviewBuilder.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <system_error>

#include <fmt/format.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoTreskCore/Engine/ArchiveListing.h"
#include "VexoTreskCore/Engine/CaseMapping.h"
#include "VexoTreskCore/Engine/FileInspectorEngine.h"
#include "VexoTreskCore/Engine/ImagePropertiesReader.h"
#include "VexoTreskCore/Engine/PdfPageCounter.h"
#include "VexoTreskCore/Engine/RegularFileReader.h"
#include "VexoTreskCore/Engine/LegacyTextDecoding.h"

namespace FileInspectorEngine {

namespace {

// Extensions are compared after ASCII lowercasing, so a file ending in "PNG" matches "png".
constexpr std::string_view kImageExtensions[] = {"png", "jpg", "jpeg", "webp", "heic", "tiff", "gif", "bmp"};
constexpr std::string_view kArchiveExtensions[] = {"zip", "tar", "tgz", "7z", "rar"};
// Only this many entry paths are kept as samples; the total still counts every entry.
constexpr std::size_t kArchiveSampleCount = 12;
constexpr std::string_view kMediaExtensions[] = {"mp4", "mov", "mkv", "mp3", "m4a", "wav", "flac"};
// Sixteen bytes per dump row. A full row's hex column is 16 two-digit bytes plus 15 spaces, 32 +
// 15 = 47, and shorter rows are padded to that width to keep the character column aligned.
constexpr std::size_t kHexDumpRow = 16;
constexpr std::size_t kHexColumnWidth = 47;

template <std::size_t N>
bool contains(const std::string_view (&list)[N], const std::string& value)
{
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// False when no MIME type is known, so an absent type matches no prefix.
bool startsWith(const std::optional<std::string>& text, std::string_view prefix)
{
    return text && text->starts_with(prefix);
}

// Wraps any payload struct in FilePreviewKind; taking it by value lets callers pass temporaries
// that are then moved in.
FilePreviewKind kind(auto payload) { return FilePreviewKind{std::move(payload)}; }

// Counts each entry the directory reader yields. A system error while opening or reading gives 0
// instead of failing the preview.
std::int64_t countFolderEntries(const std::string& path)
{
    try {
        const vexo::fs::UniqueFd folder = vexo::fs::openDirectory(path, true);
        vexo::fs::DirectoryReader reader(folder.get());
        vexo::fs::DirectoryEntry entry;
        std::int64_t count = 0;
        while (reader.next(entry)) {
            ++count;
        }
        return count;
    } catch (const std::system_error&) {
        return 0;
    }
}

// The first `count` user-perceived characters of valid UTF-8 text.
std::string leadingGraphemes(const std::string& text, std::size_t count)
{
    // Every character takes at least one byte, so 10 bytes of text with a limit of 6000 cannot be
    // too long.
    if (text.size() <= count) {
        return text; // never more characters than bytes
    }
    // If ICU cannot be set up, the text is cut at `count` bytes instead.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, decltype(&utext_close)> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status), utext_close);
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
        return text.substr(0, count);
    }
    characters->setText(utext.get(), status);
    // Moves forward one boundary per character. For "e" followed by a combining accent (two bytes
    // in UTF-8) and "x", with count 1, the first boundary is at byte 3, so the accented letter is
    // kept whole.
    std::int32_t boundary = characters->first();
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t next = characters->next();
        if (next == icu::BreakIterator::DONE) {
            return text;
        }
        boundary = next;
    }
    // With UTF-8 text, the iterator's indexes are byte offsets.
    return text.substr(0, static_cast<std::size_t>(boundary));
}

// Line feeds plus one; a carriage return and line feed pair is one character and ends no line.
std::int64_t lineCount(std::string_view text)
{
    // An empty text counts one line. For "a\r\nb\n" only the last line feed counts, giving 2; a
    // lone carriage return never counts.
    std::int64_t lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            ++lines;
        }
    }
    return lines;
}

// Only objects and arrays are formatted. A bare scalar such as "42", a parse failure, a printing
// error or output that is not valid UTF-8 all give nothing, so the bytes are then shown as
// ordinary text.
std::optional<std::string> prettyJson(std::string_view bytes)
{
    // Printing is recursive: a document nested past the limit is shown as it is written.
    if (vexo::json::nestingDepthExceeds(bytes, kJsonPreviewMaxDepth)) {
        return std::nullopt;
    }
    auto value = vexo::json::tryParse(bytes);
    if (!value || !(value->is_object() || value->is_array())) {
        return std::nullopt;
    }
    try {
        std::string pretty = vexo::json::prettyPrinted(*value);
        if (!vexo::utf8::isValid(pretty)) {
            return std::nullopt;
        }
        return pretty;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The shown text is capped at kTextPreviewGraphemes characters, but the line count covers all of
// `text`.
FilePreviewKind::Text makeText(const std::string& text, std::string encodingName)
{
    return FilePreviewKind::Text{.text = leadingGraphemes(text, kTextPreviewGraphemes),
                                 .lineCount = lineCount(text),
                                 .encodingName = std::move(encodingName)};
}

FilePreviewKind binaryPreview(std::string_view bytes)
{
    // Only the first kHexPreviewLength bytes are dumped: 256 bytes at 16 per row is 16 rows.
    return kind(FilePreviewKind::BinaryHex{formatHexDump(bytes.substr(0, kHexPreviewLength))});
}

// The duration is always 0. The summary reads like "MP4 Media · " plus the formatted size; the
// size is 0 when stat fails or the path is a folder.
FilePreviewKind mediaPreview(const std::string& url, const std::string& extension)
{
    const auto stat = vexo::fs::stat(url);
    const std::int64_t size = (stat && !stat->isDirectory()) ? static_cast<std::int64_t>(stat->size) : 0;
    return kind(FilePreviewKind::Media{
        .durationSeconds = 0,
        .summary = CaseMapping::uppercased(extension) + " Media \u00B7 " + VexoByteFormatter::format(size)});
}

// The final link is followed. If the file cannot be opened or its image properties cannot be read,
// the result is nothing and buildPreview moves on to the next kind.
std::optional<FilePreviewKind> imagePreview(const std::string& url)
{
    RegularFileReader::OpenedFile file;
    if (RegularFileReader::open(url, file, RegularFileReader::FinalLink::follow) != 0) {
        return std::nullopt;
    }
    auto image = ImagePropertiesReader::read(file.fd.get());
    if (!image) {
        return std::nullopt;
    }
    return kind(std::move(*image));
}

std::optional<FilePreviewKind> pdfPreview(const std::string& url)
{
    RegularFileReader::OpenedFile file;
    if (RegularFileReader::open(url, file, RegularFileReader::FinalLink::follow) != 0) {
        return std::nullopt;
    }
    // No page count gives nothing, so an unreadable PDF is previewed later as content.
    auto pages = PdfPageCounter::pageCount(file.fd.get());
    if (!pages) {
        return std::nullopt;
    }
    return kind(FilePreviewKind::Pdf{*pages});
}

FilePreviewKind contentPreview(const std::string& url, const std::string& extension)
{
    RegularFileReader::OpenedFile file;
    // An open failure, a read error or an empty file all end as unavailable rather than an error.
    if (RegularFileReader::open(url, file, RegularFileReader::FinalLink::follow) != 0) {
        return kind(FilePreviewKind::Unavailable{});
    }
    std::string bytes;
    try {
        bytes = RegularFileReader::readUpTo(file.fd.get(), kPreviewReadLimit);
    } catch (const std::system_error&) {
        return kind(FilePreviewKind::Unavailable{});
    }
    if (bytes.empty()) {
        return kind(FilePreviewKind::Unavailable{});
    }
    // Only the lowercased extension "json" asks for JSON formatting; the MIME type plays no part
    // here.
    if (auto text = textPreview(bytes, extension == "json")) {
        return kind(std::move(*text));
    }
    return binaryPreview(bytes);
}

} // namespace

std::optional<FilePreviewKind::Text> textPreview(std::string_view bytes, bool asJson)
{
    // Only the first kBinarySniffWindow bytes are searched for a zero byte; a zero byte further on
    // does not make the bytes binary.
    if (bytes.substr(0, kBinarySniffWindow).find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    if (asJson) {
        // JSON that cannot be formatted falls through to the plain decodings below.
        if (auto pretty = prettyJson(bytes)) {
            return makeText(*pretty, "JSON (Formatted)");
        }
    }
    if (vexo::utf8::isValid(bytes)) {
        return makeText(std::string(bytes), "UTF-8");
    }
    // Bytes that are not valid UTF-8 get a second chance as Windows-1254; if that fails too, the
    // caller shows a hex dump.
    if (auto decoded = LegacyTextDecoding::windows1254(bytes)) {
        return makeText(*decoded, "Windows-1254");
    }
    return std::nullopt;
}

FilePreviewKind buildPreview(const std::string& url, bool isDirectory, const std::optional<std::string>& mimeType)
{
    if (isDirectory) {
        return kind(FilePreviewKind::Directory{countFolderEntries(url)});
    }
    const std::string extension = vexo::pathtext::asciiLowercased(vexo::pathtext::pathExtension(url));

    // Either the MIME type or the extension leads here. An image that cannot be read falls through
    // to the kinds below.
    if (startsWith(mimeType, "image/") || contains(kImageExtensions, extension)) {
        if (auto preview = imagePreview(url)) {
            return *preview;
        }
    }
    // Comparing the optional with a string is false when no type is known.
    if (extension == "pdf" || mimeType == "application/pdf") {
        if (auto preview = pdfPreview(url)) {
            return *preview;
        }
    }
    const std::string lowerName = vexo::pathtext::asciiLowercased(vexo::pathtext::lastPathComponent(url));
    // ".tar.gz" is matched on the whole name because the path extension of such a name is only
    // "gz".
    if (contains(kArchiveExtensions, extension) || lowerName.ends_with(".tar.gz")) {
        try {
            const auto entries = ArchiveVirtualFS::listAllEntries(url);
            // The count is every entry listed; the samples are the first 12 paths in listing
            // order.
            FilePreviewKind::Archive archive{static_cast<std::int64_t>(entries.size()), {}};
            for (std::size_t i = 0; i < entries.size() && i < kArchiveSampleCount; ++i) {
                archive.sampleEntries.push_back(entries[i].path);
            }
            return kind(std::move(archive));
        } catch (const std::exception&) {
            // An unreadable archive is previewed like any other file.
        }
    }
    // Media is chosen from the type or extension alone; the file's content is not read for it.
    if (startsWith(mimeType, "audio/") || startsWith(mimeType, "video/") || contains(kMediaExtensions, extension)) {
        return mediaPreview(url, extension);
    }
    return contentPreview(url, extension);
}

// Each row is the offset in four uppercase hex digits, two spaces, the bytes in hex padded to 47,
// two spaces, then the bytes between bars, with anything outside printable ASCII shown as a dot.
// "Hi\n" gives "0000  48 69 0A", padding, then "  |Hi.|". Empty input gives an empty string.
std::string formatHexDump(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string dump;
    // Reserves about 80 characters per row; a full row is 73 characters plus its line feed.
    dump.reserve((bytes.size() / kHexDumpRow + 1) * 80);
    for (std::size_t offset = 0; offset < bytes.size(); offset += kHexDumpRow) {
        const std::string_view row = bytes.substr(offset, kHexDumpRow);
        if (offset > 0) {
            dump += '\n';
        }
        fmt::format_to(std::back_inserter(dump), "{:04X}  ", offset);
        std::string hex;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const auto byte = static_cast<unsigned char>(row[i]);
            if (i > 0) {
                hex += ' ';
            }
            hex += kDigits[byte >> 4];
            hex += kDigits[byte & 0xF];
        }
        // Pads only: a full row's hex is already exactly 47 wide and is never cut.
        hex.resize(std::max(hex.size(), kHexColumnWidth), ' ');
        dump += hex;
        dump += "  |";
        for (const char c : row) {
            const auto byte = static_cast<unsigned char>(c);
            dump += (byte >= 0x20 && byte <= 0x7E) ? c : '.';
        }
        dump += '|';
    }
    return dump;
}

} // namespace FileInspectorEngine
