// Packing the selection into an archive, unpacking archives and single entries, and removing macOS junk
// files from the active folder. Each reports through a toast; none is a transfer job.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/Uuid.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoTreskCore/Engine/ArchiveVirtualFS.h"
#include "VexoTreskCore/Engine/FileOperationError.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

namespace vexo::viewmodel {

namespace {

// An archive entry unpacked for opening.
struct UnpackedEntry {
    std::string path;
    bool isFolder = false;
};

// Every case-insensitive occurrence of `suffix` removed.
std::string removingEvery(std::string name, std::string_view suffix)
{
    const std::string wanted = vexo::pathtext::asciiLowercased(suffix);
    for (;;) {
        const std::size_t at = vexo::pathtext::asciiLowercased(name).find(wanted);
        if (at == std::string::npos) {
            return name;
        }
        name.erase(at, wanted.size());
    }
}

// The subfolder an archive unpacks into: its name without the archive's extensions.
std::string subfolderName(const std::string& archiveURL)
{
    std::string name = vexo::pathtext::lastPathComponent(archiveURL);
    for (std::string_view suffix : {".tar.gz", ".tar.bz2", ".tar.xz"}) {
        name = removingEvery(std::move(name), suffix);
    }
    std::string shorter = vexo::pathtext::deletingPathExtension(name);
    return shorter.empty() ? name : shorter;
}

// Only a plain relative path names an entry: it cannot reach outside the folder it is unpacked into.
bool isPlainInnerPath(std::string_view innerPath)
{
    if (innerPath.empty() || innerPath.front() == '/') {
        return false;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = innerPath.find('/', start);
        const std::string_view part = innerPath.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        start = slash + 1;
    }
}

std::string resolved(const std::string& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

// A new folder only this user can enter, under a name nobody made first. Throws std::system_error.
std::string makePreviewFolder(const std::function<std::string()>& idSource)
{
    const std::string base = vexo::paths::temporaryDirectory();
    constexpr int kAttempts = 32;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string id = vexo::pathtext::asciiUppercased((idSource ? idSource() : vexo::uuid::make()).substr(0, 8));
        const std::string folder = vexo::paths::join(base, TreskStudioViewModel::kPreviewFolderPrefix + id);
        if (::mkdir(folder.c_str(), 0700) == 0) {
            return folder;
        }
        if (errno != EEXIST) {
            throw std::system_error(errno, std::generic_category(), "mkdir failed");
        }
    }
    throw std::system_error(EEXIST, std::generic_category(), "mkdir failed");
}

// A new folder for the archive's content beside it, under a free name. Throws std::system_error.
std::string makeSubfolderFor(const std::string& archiveURL, const std::string& folderURL)
{
    const std::string target =
        FileOperationsEngine::uniqueAvailableURL(vexo::paths::join(folderURL, subfolderName(archiveURL)));
    errno = 0;
    // Mode before the umask, as any folder the user makes.
    if (!vexo::paths::createDirectories(target, 0777)) {
        const int error = errno != 0 ? errno : EEXIST;
        throw std::system_error(error, std::generic_category(), "mkdir failed");
    }
    return target;
}

// Unpacks one entry into a fresh preview folder and checks that what arrived is that entry itself. Throws
// what the extraction throws, or FileOperationError.
UnpackedEntry extractForOpening(const std::string& archiveURL, const std::string& innerPath,
                                const std::function<std::string()>& idSource)
{
    const std::string folder = makePreviewFolder(idSource);
    const ExtractionResult result = ArchiveVirtualFS::extract(archiveURL, {innerPath}, folder);
    if (!result.errors.empty()) {
        throw FileOperationError::operationFailed(result.errors.front());
    }
    const std::string item = vexo::paths::join(folder, innerPath);
    struct stat info {};
    const bool plain = ::lstat(item.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode));
    // A link, or an item reached through one, could stand for anything on the disk.
    if (!plain || !vexo::standardpath::isInside(resolved(item), resolved(folder))) {
        throw FileOperationError::invalidName(innerPath);
    }
    return {item, S_ISDIR(info.st_mode)};
}

} // namespace

void TreskStudioViewModel::compressSelection(ArchiveFormat format)
{
    VEXO_ASSERT_MAIN_THREAD();
    const std::optional<std::string> folder = activePane().currentLocalDirectory();
    if (!folder) {
        return;
    }
    std::vector<std::string> sources = activePane().selectedFileURLs();
    if (sources.empty()) {
        return;
    }
    std::string baseName = sources.size() == 1
        ? vexo::pathtext::deletingPathExtension(vexo::pathtext::lastPathComponent(sources.front()))
        : std::string("Archive");
    runEngineWork(
        Lane::userInitiated,
        [sources = std::move(sources), baseName = std::move(baseName), format, folder = *folder] {
            return ArchiveVirtualFS::compress(sources, baseName, format, folder);
        },
        [this](const std::string& archive) {
            // The pane active now, which need not be the one the user packed from.
            activePane().reload();
            const std::string name = vexo::pathtext::lastPathComponent(archive);
            showToast(text("Created " + name, name + " oluşturuldu"), false);
        });
}

void TreskStudioViewModel::extractArchiveToSubfolder(const std::string& archiveURL, const std::string& folderURL)
{
    VEXO_ASSERT_MAIN_THREAD();
    runEngineWork(
        Lane::fileOperations, [archiveURL, folderURL] { return makeSubfolderFor(archiveURL, folderURL); },
        [this, archiveURL](std::string target) {
            // A folder of its own: nothing there to clash with.
            executeExtraction(archiveURL, {}, target, std::nullopt, target);
        });
}

void TreskStudioViewModel::extractArchive(const std::string& archiveURL, const std::vector<std::string>& innerPaths,
                                          const std::string& destinationURL)
{
    VEXO_ASSERT_MAIN_THREAD();
    if (!settings->askOnConflict) {
        executeExtraction(archiveURL, innerPaths, destinationURL, settings->conflictPolicy, std::nullopt);
        return;
    }
    // The clashes come from the archive's listing: nothing is unpacked before the user has chosen.
    runEngineWork(
        Lane::userInitiated,
        [archiveURL, innerPaths, destinationURL] {
            return ArchiveVirtualFS::detectExtractionConflicts(archiveURL, innerPaths, destinationURL);
        },
        [this, archiveURL, innerPaths, destinationURL](std::vector<TransferConflictItem> conflicts) {
            if (conflicts.empty()) {
                // Whatever clash appears meanwhile stays where it is and is reported.
                executeExtraction(archiveURL, innerPaths, destinationURL, std::nullopt, std::nullopt);
                return;
            }
            const std::string title = fmt::format("{} → {}", vexo::pathtext::lastPathComponent(archiveURL),
                                                  vexo::pathtext::lastPathComponent(destinationURL));
            // Nothing touches the disk until the user decides; an unanswered request is replaced.
            pendingConflictTransfer = PendingConflictTransfer{vexo::uuid::make(),
                                                              TransferJobKind::extract,
                                                              title,
                                                              innerPaths,
                                                              destinationURL,
                                                              std::move(conflicts),
                                                              archiveURL};
        });
}

void TreskStudioViewModel::executeExtraction(const std::string& archiveURL, const std::vector<std::string>& innerPaths,
                                             const std::string& destinationURL, std::optional<ConflictPolicy> policy,
                                             std::optional<std::string> madeFolder)
{
    const UndoHistory::Ticket undoPlace = reserveUndoPlace();
    runEngineWork(
        Lane::userInitiated,
        [archiveURL, innerPaths, destinationURL, policy] {
            return ArchiveVirtualFS::extract(archiveURL, innerPaths, destinationURL, policy);
        },
        [this, undoPlace, madeFolder = std::move(madeFolder)](const ExtractionResult& result) {
            // Unpacked into a folder made for it: taking that folder away undoes all of it.
            recordUndo(undoPlace, madeFolder ? std::optional(UndoableFileAction::created({*madeFolder}))
                                             : result.undoAction());
            // Replaced items went to the Trash.
            refreshAfterFileOperation();
            if (!result.errors.empty()) {
                showToast(result.errors.front(), true);
                return;
            }
            const std::string name = vexo::pathtext::lastPathComponent(result.destination);
            showToast(text("Extracted to " + name, name + " klasörüne çıkarıldı"), false);
        },
        [this, undoPlace] { recordUndo(undoPlace, std::nullopt); });
}

void TreskStudioViewModel::extractArchiveEntryAndOpen(const std::string& archiveURL, const std::string& innerPath)
{
    VEXO_ASSERT_MAIN_THREAD();
    if (!isPlainInnerPath(innerPath)) {
        showToast(FileOperationError::invalidName(innerPath).errorDescription(), true);
        return;
    }
    runEngineWork(
        Lane::userInitiated,
        [archiveURL, innerPath, idSource = previewIDSource_] { return extractForOpening(archiveURL, innerPath, idSource); },
        [this](const UnpackedEntry& unpacked) {
            if (unpacked.isFolder) {
                runtime_.ports.workspace->openFolder(unpacked.path);
            } else {
                runtime_.ports.workspace->openFile(unpacked.path);
            }
        });
}

void TreskStudioViewModel::cleanDSStoreInActiveFolder()
{
    VEXO_ASSERT_MAIN_THREAD();
    const std::optional<std::string> folder = activePane().currentLocalDirectory();
    if (!folder) {
        return;
    }
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::utility, runtime_.executor,
        [folder = *folder](std::stop_token) { return FileOperationsEngine::cleanMacOSJunk(folder, false); },
        [this](JunkCleanReport report) {
            activePane().reload();
            // A failed removal is not hidden behind the count of the ones that worked.
            if (!report.errors.empty()) {
                showToast(report.errors.front(), true);
                return;
            }
            if (report.removedPaths.empty()) {
                showToast(text("Folder is already clean (0 .DS_Store / ._* found)",
                               "Klasör zaten temiz (0 .DS_Store / ._* bulundu)"),
                          false);
                return;
            }
            const std::string count = std::to_string(report.removedPaths.size());
            const std::string size = VexoByteFormatter::format(report.reclaimedBytes);
            showToast(text("Cleaned " + count + " macOS junk file(s) (" + size + ")",
                           count + " .DS_Store / ._* temizlendi (" + size + ")"),
                      false);
        });
}

} // namespace vexo::viewmodel
