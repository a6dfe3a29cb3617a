// The entry points of the media readers module, which the engine library loads on first use so that
// programs that never look into a PDF or an image do not load poppler and exiv2 (and their two dozen
// libraries) at start.
#pragma once

#include <cstdint>

#include "VexoTreskCore/Models/InspectionModels.h"

// Raised whenever the entry points or the records they fill change, so a stale module is not used.
inline constexpr int kMediaReadersInterfaceVersion = 1;

extern "C" {
using MediaReadersInterfaceVersionFunction = int (*)();
// `fd` is an open regular file. 1 with `pages` set when it opens as a PDF document, else 0.
using MediaReadersPdfPageCountFunction = int (*)(int fd, std::int64_t* pages);
// `fd` is an open regular file. 1 with `image` filled when its content is an image format exiv2 knows.
using MediaReadersImagePropertiesFunction = int (*)(int fd, FilePreviewKind::Image* image);
}

inline constexpr const char* kMediaReadersVersionSymbol = "vexotresk_media_readers_interface_version";
inline constexpr const char* kMediaReadersPdfSymbol = "vexotresk_media_readers_pdf_page_count";
inline constexpr const char* kMediaReadersImageSymbol = "vexotresk_media_readers_image_properties";
inline constexpr const char* kMediaReadersFileName = "libvexotresk-media-readers.so";
