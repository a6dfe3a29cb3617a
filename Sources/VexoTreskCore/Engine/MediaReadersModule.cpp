/*
 * Locates the shared media readers module, loads it with dlopen and hands out its entry points.
 * entryPoints runs the search once per process: it walks candidatePaths in order and keeps the
 * first module whose interface version matches and that exports both readers. A module failing
 * those checks is unloaded and the next path is tried. The result, found or not, is cached in a
 * function-local static and returned by reference.
 */
#include "VexoTreskCore/Engine/MediaReadersModule.h"

#include <dlfcn.h>

#include <mutex>

#include "VexoKit/Platform/BuildInfo.h"
#include "VexoKit/Platform/StandardPath.h"

namespace MediaReadersModule {

namespace {

std::optional<EntryPoints> load(const std::string& path)
{
    // RTLD_NOW binds every symbol at load time, so a module with unresolved dependencies fails
    // here instead of at a later call; RTLD_LOCAL keeps its symbols out of reach of modules loaded
    // later.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return std::nullopt;
    }
    const auto version
        = reinterpret_cast<MediaReadersInterfaceVersionFunction>(::dlsym(handle, kMediaReadersVersionSymbol));
    EntryPoints entries;
    entries.pdfPageCount = reinterpret_cast<MediaReadersPdfPageCountFunction>(::dlsym(handle, kMediaReadersPdfSymbol));
    entries.imageProperties
        = reinterpret_cast<MediaReadersImagePropertiesFunction>(::dlsym(handle, kMediaReadersImageSymbol));
    // All three checks must pass. A module with another interface version, or one lacking either
    // reader, is unloaded and the caller moves on to the next path.
    if (version == nullptr || version() != kMediaReadersInterfaceVersion || entries.pdfPageCount == nullptr
        || entries.imageProperties == nullptr) {
        ::dlclose(handle);
        return std::nullopt;
    }
    // Kept loaded for the life of the process.
    return entries;
}

} // namespace

std::vector<std::string> candidatePaths(const std::string& executableDirectory)
{
    std::vector<std::string> paths;
    // When the program's folder is not known, no paths are produced, and entryPoints then finds no
    // module.
    if (!executableDirectory.empty()) {
        // The literal pieces join at compile time. For a program in /usr/bin and a library folder
        // named lib, this points into /usr/lib/vexotresk, followed by the module's file name.
        paths.push_back(vexo::standardpath::standardized(executableDirectory + "/../" VEXOTRESK_INSTALL_LIBDIR
                                                         "/vexotresk/")
                        + "/" + kMediaReadersFileName);
        // A development build loads its own module; an installed program never reaches into a build tree.
        if (vexo::standardpath::isSameOrInside(executableDirectory, VEXOTRESK_BUILD_DIR)) {
            paths.push_back(std::string(VEXOTRESK_BUILD_DIR "/lib/vexotresk/") + kMediaReadersFileName);
        }
    }
    return paths;
}

const std::optional<EntryPoints>& entryPoints()
{
    static std::once_flag once;
    static std::optional<EntryPoints> entries;
    // A search that finds nothing is not repeated; every later call returns the same empty result.
    std::call_once(once, [] {
        for (const std::string& path : candidatePaths(vexo::buildinfo::executableDirectory())) {
            // Each attempt overwrites entries, and the loop stops at the first module that loads;
            // when every attempt fails, entries ends up holding nothing.
            if ((entries = load(path))) {
                return;
            }
        }
    });
    // The static lives as long as the process, so the reference handed out stays valid.
    return entries;
}

} // namespace MediaReadersModule
