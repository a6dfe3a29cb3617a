/*
 * Reads an image file chosen by the user into a feedback screenshot, with a byte limit, and
 * guesses its MIME type from the extension. read opens the file without blocking, accepts only
 * regular files and enforces the limit both before and after reading. On success it returns a
 * fresh UUID, the last path component and the guessed type with the bytes.
 */
#include "VexoKitUI/Design/VexoFeedbackScreenshotFile.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/Uuid.h"

namespace VexoFeedbackScreenshotFile {

namespace {

std::string_view lastComponent(std::string_view path)
{
    // Trailing slashes are dropped but a lone slash is kept, so "a/b.png/" gives "b.png".
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string asciiLower(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered) {
        // Only ASCII letters are changed; every other byte stays as it is.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

} // namespace

std::string mimeTypeForPath(std::string_view path)
{
    const std::string_view name = lastComponent(path);
    const auto dot = name.rfind('.');
    // A leading dot starts a hidden name, not an extension.
    if (dot == std::string_view::npos || dot == 0) {
        return "image/png";
    }
    const std::string extension = asciiLower(name.substr(dot + 1));
    // "Photo.JPG" gives image/jpeg, while a missing or unknown extension, or a name such as
    // ".png", gives image/png.
    if (extension == "jpg" || extension == "jpeg") {
        return "image/jpeg";
    }
    if (extension == "webp") {
        return "image/webp";
    }
    if (extension == "gif") {
        return "image/gif";
    }
    return "image/png";
}

ReadResult read(const std::string& path, std::int64_t maxBytes)
{
    // Non-blocking, so a FIFO or device opens at once and is then refused by its type.
    const vexo::fs::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        // Any failure to open or stat the file returns a default-constructed result.
        return {};
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    if (info.st_size > maxBytes) {
        return {ReadResult::Kind::tooLarge, std::nullopt};
    }
    // The size may have changed since fstat: read one byte past the limit to know.
    const auto limit = static_cast<std::size_t>(maxBytes) + 1;
    std::string data;
    // The buffer starts at the file size plus one, capped at the limit, so a file matching its
    // stat size fits and the end shows as a zero read.
    data.resize(std::min(limit, static_cast<std::size_t>(info.st_size) + 1));
    std::size_t filled = 0;
    while (filled < limit) {
        if (filled == data.size()) {
            // If the file has grown, the buffer doubles plus 4096, still capped at the limit.
            data.resize(std::min(limit, data.size() * 2 + 4096));
        }
        const ssize_t got = ::read(fd.get(), data.data() + filled, data.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                // A read interrupted by a signal is retried.
                continue;
            }
            return {};
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    data.resize(filled);
    // An empty file gives the default result.
    if (data.empty()) {
        return {};
    }
    // This catches a file that grew past the limit between fstat and the read.
    if (static_cast<std::int64_t>(data.size()) > maxBytes) {
        return {ReadResult::Kind::tooLarge, std::nullopt};
    }
    return {ReadResult::Kind::added,
            VexoFeedbackScreenshot{vexo::uuid::make(), std::string(lastComponent(path)), mimeTypeForPath(path),
                                   std::move(data)}};
}

} // namespace VexoFeedbackScreenshotFile
