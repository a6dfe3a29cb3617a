// Archives as folders: the rows of one folder inside an archive, extraction, and packing a selection.
#pragma once

#include <string>
#include <vector>

#include "VexoTreskCore/Engine/ArchiveListing.h"
#include "VexoTreskCore/Models/FileEntry.h"

// URLs are paths. Every operation blocks until its tool has ended and may be called from any thread.
namespace ArchiveVirtualFS {

// The immediate children of `innerPath` ("" or "/" for the root) as rows, in listing order: folders that
// the archive only implies appear once, at their first entry. Throws as listAllEntries.
std::vector<FileEntry> listVirtualDirectory(const std::string& archiveURL, const std::string& innerPath);

// Unpacks the chosen entries (with everything below a chosen folder), or the whole archive for an empty
// list, into `destination`, replacing items of the same name. The tool works in a private folder inside
// the destination and only what it wrote there is moved in, so nothing is written elsewhere; an archive
// with a name that climbs out ("..", an absolute path) or runs through one of its own links is refused.
// Returns the destination. Throws FileOperationError, std::filesystem::filesystem_error when the
// destination cannot be made, or the runner's launch error.
std::string extract(const std::string& archiveURL, const std::vector<std::string>& innerPaths,
                    const std::string& destination);

// Packs the sources (sharing one parent folder) into "<base name>.<extension>" in `folder`, under a free
// variant of that name when it is taken; links are stored as links. Returns the archive's path; a failed
// run leaves no partial archive behind.
std::string compress(const std::vector<std::string>& sources, const std::string& archiveBaseName,
                     ArchiveFormat format, const std::string& folder);

} // namespace ArchiveVirtualFS
