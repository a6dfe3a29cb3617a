// Archives as folders: the rows of one folder inside an archive, extraction, and packing a selection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VexoTreskCore/Engine/ArchiveListing.h"
#include "VexoTreskCore/Models/FileEntry.h"
#include "VexoTreskCore/Models/OperationsModels.h"

// What an extraction into a folder did.
struct ExtractionResult {
    std::string destination;
    // The items put where nothing was, top-most only: a new folder stands for everything in it.
    std::vector<std::string> added;
    // The items replaced: `from` is their place, `to` where they are now, in the Trash.
    std::vector<URLPair> replaced;
    std::int64_t skippedCount = 0;
    // One text per item that could not be put in place ("name: reason"); the others went on.
    std::vector<std::string> errors;

    // Takes away what was added and gives back what was replaced; none when nothing changed.
    std::optional<UndoableFileAction> undoAction() const;

    friend bool operator==(const ExtractionResult&, const ExtractionResult&) = default;
};

// URLs are paths. Every operation blocks until its tool has ended and may be called from any thread.
namespace ArchiveVirtualFS {

// The immediate children of `innerPath` ("" or "/" for the root) as rows, in listing order: folders that
// the archive only implies appear once, at their first entry. Throws as listAllEntries.
std::vector<FileEntry> listVirtualDirectory(const std::string& archiveURL, const std::string& innerPath);

// The existing items that unpacking the chosen entries (everything for an empty list) into `destination`
// would land on, in listing order: a file or link where the archive has an item, or a folder where it has a
// file. A folder over a folder is merged, not a clash. Reads only the listing. Throws as listAllEntries.
std::vector<TransferConflictItem> detectExtractionConflicts(const std::string& archiveURL,
                                                            const std::vector<std::string>& innerPaths,
                                                            const std::string& destination);

// Unpacks the chosen entries (with everything below a chosen folder), or the whole archive for an empty
// list, into `destination`, merging into folders already there. An item of the same name is replaced only
// under a policy that says so, and then goes to the Trash; without a policy it stays and its clash is an
// error of the result. The tool works in a private folder inside the destination and only what it wrote
// there is moved in, so nothing is written elsewhere; an archive with a name that climbs out ("..", an
// absolute path) or runs through one of its own links is refused. Throws FileOperationError,
// std::filesystem::filesystem_error when the destination cannot be made, or the runner's launch error.
ExtractionResult extract(const std::string& archiveURL, const std::vector<std::string>& innerPaths,
                         const std::string& destination, std::optional<ConflictPolicy> onConflict = std::nullopt);

// Packs the sources (sharing one parent folder) into "<base name>.<extension>" in `folder`, under a free
// variant of that name when it is taken; links are stored as links. Returns the archive's path; a failed
// run leaves no partial archive behind.
std::string compress(const std::vector<std::string>& sources, const std::string& archiveBaseName,
                     ArchiveFormat format, const std::string& folder);

} // namespace ArchiveVirtualFS
