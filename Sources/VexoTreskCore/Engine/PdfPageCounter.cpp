/*
 * Asks the loaded media readers module for a PDF's page count, giving nothing when the module is
 * unavailable or its call returns 0.
 */
#include "VexoTreskCore/Engine/PdfPageCounter.h"

#include "VexoTreskCore/Engine/MediaReadersModule.h"

namespace PdfPageCounter {

std::optional<std::int64_t> pageCount(int fd)
{
    const auto& module = MediaReadersModule::entryPoints();
    std::int64_t pages = 0;
    if (!module || module->pdfPageCount(fd, &pages) == 0) {
        return std::nullopt;
    }
    return pages;
}

} // namespace PdfPageCounter
