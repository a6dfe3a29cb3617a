// Finds and loads the media readers module (PDF page counts, image properties) once, on first use.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "VexoTreskMediaReaders/MediaReadersInterface.h"

namespace MediaReadersModule {

struct EntryPoints {
    MediaReadersPdfPageCountFunction pdfPageCount = nullptr;
    MediaReadersImagePropertiesFunction imageProperties = nullptr;
};

// The loaded module's entry points, or nothing when no usable module was found (the readers then answer
// "not a PDF" and "not an image"). Thread-safe; the search happens once per process.
const std::optional<EntryPoints>& entryPoints();

// Where the module is looked for, in order: beside the installed program (<bindir>/../<libdir>/vexotresk),
// then the build tree's own folder, but only for a program that itself lives in that build tree.
std::vector<std::string> candidatePaths(const std::string& executableDirectory);

} // namespace MediaReadersModule
