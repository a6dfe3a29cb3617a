/*
 * Asks the media readers module for an open file's image properties; no loaded module, or a zero
 * answer from it, gives nothing.
 */
#include "VexoTreskCore/Engine/ImagePropertiesReader.h"

#include "VexoTreskCore/Engine/MediaReadersModule.h"

namespace ImagePropertiesReader {

std::optional<FilePreviewKind::Image> read(int fd)
{
    const auto& module = MediaReadersModule::entryPoints();
    FilePreviewKind::Image image{};
    if (!module || module->imageProperties(fd, &image) == 0) {
        return std::nullopt;
    }
    return image;
}

} // namespace ImagePropertiesReader
