// Image properties for previews: pixel size, colour model and camera lines, read from the image's metadata
// (never its pixels) through the media readers module (exiv2).
#pragma once

#include <optional>

#include "VexoTreskCore/Models/InspectionModels.h"

namespace ImagePropertiesReader {

// `fd` is an open regular file. Nothing when the content is no image format the reader knows.
std::optional<FilePreviewKind::Image> read(int fd);

} // namespace ImagePropertiesReader
