// Image files the user chose to attach to a feedback note: the content type from the name and a bounded
// read that never blocks on a FIFO or device and never loads more than the attachment limit allows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "VexoKit/Cloud/VexoFeedbackService.h"

namespace VexoFeedbackScreenshotFile {

// From the extension of the last path component, in ASCII lower case: "image/jpeg" for jpg and jpeg,
// "image/webp", "image/gif", and "image/png" for anything else or no extension.
std::string mimeTypeForPath(std::string_view path);

struct ReadResult {
    enum class Kind : std::uint8_t {
        added,
        // Unreadable, not a regular file (after following a final link), or empty: left out without a word.
        skipped,
        // Larger than maxBytes; not read beyond maxBytes + 1.
        tooLarge,
    };
    Kind kind = Kind::skipped;
    std::optional<VexoFeedbackScreenshot> screenshot;
};

// The file as an attachment with a new id, its last path component as file name and the type above.
ReadResult read(const std::string& path, std::int64_t maxBytes = VexoFeedbackService::maxScreenshotBytes);

} // namespace VexoFeedbackScreenshotFile
