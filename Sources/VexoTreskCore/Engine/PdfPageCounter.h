// The page count of a PDF document, through the media readers module (poppler).
#pragma once

#include <cstdint>
#include <optional>

namespace PdfPageCounter {

// `fd` is an open regular file. Nothing when it does not open as a PDF document.
std::optional<std::int64_t> pageCount(int fd);

} // namespace PdfPageCounter
