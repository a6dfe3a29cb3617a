/*
 * Backs the quick editor. load() reads a small regular file and decodes it to UTF-8 text, and
 * save() writes text back through links without replacing them with files. prettyFormatJSON()
 * reformats JSON after bounding its nesting depth, and normalizedServerURL() checks a typed server
 * address. Failures are thrown as QuickEditorError, FileOperationError or std::system_error, and
 * load() and save() must run off the main thread.
 */
#include "VexoTreskCore/Engine/QuickTextEditorEngine.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/AtomicFile.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoTreskCore/Engine/FileOperationError.h"
#include "VexoTreskCore/Engine/RegularFileReader.h"
#include "VexoTreskCore/Engine/TextFileRewriter.h"
#include "VexoTreskCore/Engine/LegacyTextDecoding.h"

// english_ is built last, from the members before it, so what() returns stored text without
// building a string. This relies on english_ being declared after kind_, size_ and message_.
QuickEditorError::QuickEditorError(Kind kind, std::int64_t size, std::string message)
    : kind_(kind), size_(size), message_(std::move(message)), english_(description(VexoLanguage::en))
{
}

std::string QuickEditorError::description(VexoLanguage language) const
{
    switch (kind_) {
    case Kind::fileTooLarge: {
        const std::string size = VexoByteFormatter::format(size_);
        return vexoText("File is too large for Quick Edit (" + size + ", max 4 MB).",
                        "Dosya Hızlı Düzenleme için çok büyük (" + size + ", en fazla 4 MB).", language);
    }
    case Kind::invalidJSON:
        return vexoText("Invalid JSON: " + message_, "Geçersiz JSON: " + message_, language);
    case Kind::binaryFileUnsupported:
        return vexoText("Binary files cannot be opened in the text Quick Editor.",
                        "İkili (binary) dosyalar metin Hızlı Düzenleyicide açılamaz.", language);
    }
    // Reached only for a Kind value outside the enum.
    return {};
}

std::string QuickEditorError::errorDescription() const { return description(VexoLanguages::current()); }

namespace QuickTextEditorEngine {
namespace {

// Nesting deeper than this is refused rather than printed (printing recurses).
constexpr int kMaxJsonDepth = 512;

// The library's message without its "[json.exception...] " tag.
std::string readerMessage(const std::exception& error)
{
    std::string text = error.what();
    if (!text.empty() && text.front() == '[') {
        if (const auto end = text.find("] "); end != std::string::npos) {
            text.erase(0, end + 2);
        }
    }
    return text;
}

std::string resolvedTarget(const std::string& path)
{
    std::array<char, PATH_MAX> buffer{};
    // realpath resolves every link and every "." and ".." component into a PATH_MAX buffer; any
    // failure, such as a missing file, is thrown with its errno.
    if (::realpath(path.c_str(), buffer.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "realpath failed");
    }
    return buffer.data();
}

bool isSchemeCharacter(char c, bool first)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Only the first character must be a letter: "svn+ssh" passes, "1ftp" does not.
    return first ? letter : (letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

} // namespace

LoadedQuickDocument load(const std::string& url)
{
    vexo::assertNotOnMainThread("QuickTextEditorEngine::load");
    const std::string path = vexo::standardpath::standardized(url);
    // The link is followed by name; what is opened must then be a regular file itself.
    RegularFileReader::OpenedFile file;
    // The link is resolved to its target path first, so the open itself meets a regular file or
    // fails with the reader's error code.
    if (const int error = RegularFileReader::open(resolvedTarget(path), file); error != 0) {
        throw std::system_error(error, std::generic_category(), "open failed");
    }
    // The size reported at open rejects a large file before anything is read.
    if (file.size > maxEditableBytes) {
        throw QuickEditorError::fileTooLarge(file.size);
    }
    // One byte past the limit is requested, so a file that grew after the size check is caught:
    // 4194304 bytes pass, while 4194305 bytes read are refused.
    const std::string bytes = RegularFileReader::readUpTo(file.fd.get(), static_cast<std::size_t>(maxEditableBytes) + 1);
    if (static_cast<std::int64_t>(bytes.size()) > maxEditableBytes) {
        throw QuickEditorError::fileTooLarge(static_cast<std::int64_t>(bytes.size())); // grew while being read
    }
    // Only the first 8192 bytes are checked; a NUL later in the file does not mark it as binary.
    if (std::string_view(bytes).substr(0, kNulSniffWindow).find('\0') != std::string_view::npos) {
        throw QuickEditorError::binaryFileUnsupported();
    }
    LoadedQuickDocument document;
    document.url = path;
    // Decoding order: valid UTF-8, which includes pure ASCII, is kept as is. Then comes
    // Windows-1254 when that decoder accepts the bytes, and last Latin-1, which accepts any bytes.
    if (vexo::utf8::isValid(bytes)) {
        document.text = bytes;
        document.encodingName = "UTF-8";
    } else if (auto turkish = LegacyTextDecoding::windows1254(bytes)) {
        document.text = std::move(*turkish);
        document.encodingName = "Windows-1254";
    } else {
        document.text = LegacyTextDecoding::latin1(bytes);
        document.encodingName = "ISO-8859-1";
    }
    // Case is ignored, so "Data.GeoJSON" counts as JSON.
    const std::string extension = vexo::pathtext::asciiLowercased(vexo::pathtext::pathExtension(path));
    document.isJSON = extension == "json" || extension == "geojson" || extension == "webmanifest";
    return document;
}

void save(const std::string& text, const std::string& url)
{
    vexo::assertNotOnMainThread("QuickTextEditorEngine::save");
    std::string target = vexo::standardpath::standardized(url);
    struct stat info {};
    // lstat sees a link as a link rather than as its target. Any lstat failure, not only a missing
    // path, counts as not existing.
    bool exists = ::lstat(target.c_str(), &info) == 0;
    if (exists && S_ISLNK(info.st_mode)) {
        // Replacing the link with a file would lose the link; its target is the file being edited.
        target = resolvedTarget(target);
        // The target may itself be missing, as with a dangling link; a new file is then written
        // there.
        exists = ::lstat(target.c_str(), &info) == 0;
    }
    if (exists && !S_ISREG(info.st_mode)) {
        // A directory gives EISDIR; a FIFO, a device or any other non-regular file gives EINVAL.
        throw std::system_error(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, std::generic_category(), "open failed");
    }
    // The whole text is checked before anything on disk changes.
    if (!vexo::utf8::isValid(text)) {
        throw FileOperationError::operationFailed("UTF-8 encoding failed");
    }
    if (exists) {
        // An existing file goes through TextFileRewriter; only a path that does not exist is
        // written through atomicfile with mode 0644.
        TextFileRewriter::rewrite(target, text);
    } else {
        vexo::atomicfile::write(target, text, 0644);
    }
}

std::string prettyFormatJSON(const std::string& text)
{
    if (!vexo::utf8::isValid(text)) {
        throw QuickEditorError::invalidJSON("UTF-8 error");
    }
    // The depth is checked on the raw text before parsing, because parsing and dumping recurse
    // once per nesting level.
    if (vexo::json::nestingDepthExceeds(text, kMaxJsonDepth)) {
        throw QuickEditorError::invalidJSON("Too deeply nested");
    }
    std::string pretty;
    try {
        const nlohmann::json value = nlohmann::json::parse(text);
        // The indent is two spaces. The strict handler throws on invalid UTF-8 in strings, which
        // the catch below turns into invalidJSON. nlohmann::json keeps object keys in a std::map,
        // so they come out sorted.
        pretty = value.dump(2, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const std::exception& error) {
        throw QuickEditorError::invalidJSON(readerMessage(error));
    }
    if (!vexo::utf8::isValid(pretty)) {
        throw QuickEditorError::invalidJSON("Formatting error");
    }
    return pretty + "\n";
}

std::optional<std::string> normalizedServerURL(const std::string& typed)
{
    std::string text = vexo::utf8::trimmed(typed);
    if (text.empty()) {
        return std::nullopt;
    }
    if (text.find("://") == std::string::npos) {
        text = "smb://" + text;
    }
    // A URL holds no blanks or control characters, and every "%" starts an escape.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
            c == '{' || c == '|' || c == '}') {
            return std::nullopt;
        }
        // For example "a%2Fb" passes, while "a%2" at the end of the text or "%zz" fails.
        if (c == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))) {
            return std::nullopt;
        }
    }
    const std::size_t schemeEnd = text.find(':');
    if (schemeEnd == 0 || schemeEnd == std::string::npos) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < schemeEnd; ++i) {
        if (!isSchemeCharacter(text[i], i == 0)) {
            return std::nullopt;
        }
    }
    const std::string scheme = vexo::pathtext::asciiLowercased(text.substr(0, schemeEnd));
    static constexpr const char* kAccepted[] = {"smb", "cifs", "afp", "nfs", "sftp", "ftp", "webdav", "http", "https"};
    if (std::find(std::begin(kAccepted), std::end(kAccepted), scheme) == std::end(kAccepted)) {
        return std::nullopt;
    }
    if (text.compare(schemeEnd, 3, "://") != 0) {
        return std::nullopt;
    }
    const std::size_t authorityStart = schemeEnd + 3;
    const std::size_t authorityEnd = text.find_first_of("/?#", authorityStart);
    std::string authority = text.substr(authorityStart, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - authorityStart);
    // User information is dropped up to the last "@": "user@corp@nas:445" leaves "nas:445".
    if (const auto at = authority.rfind('@'); at != std::string::npos) {
        authority.erase(0, at + 1);
    }
    std::string host;
    std::string port;
    // Bracketed IPv6: "[fe80::1]:445" gives host "[fe80::1]" and port "445"; anything after "]"
    // other than ":port" fails.
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) {
            return std::nullopt;
        }
        host = authority.substr(0, close + 1);
        const std::string rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                return std::nullopt;
            }
            port = rest.substr(1);
        }
    } else {
        // Otherwise the first colon splits host and port: "nas:445" gives "nas" and "445", while
        // "nas:" gives an empty port, which passes the digit check.
        const auto colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string::npos) {
            port = authority.substr(colon + 1);
        }
    }
    for (const char c : port) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    if (host.empty() || host == "[]") {
        return std::nullopt;
    }
    return text;
}

} // namespace QuickTextEditorEngine
