// What the inspector, the properties dialog and the command-line reports learn and change about items:
// the inspection report with its preview, extended attributes, metadata edits, checksums, folder
// statistics and duplicate groups.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "VexoTreskCore/Models/BrowsingEnums.h"
#include "VexoTreskCore/Models/InspectionModels.h"

// URLs are paths. Every operation is synchronous, keeps no state and may be called from any thread. Item
// contents are read only from regular files opened without following links, so a FIFO, a device or a link
// is never read through.
namespace FileInspectorEngine {

// ---- Inspection (FileInspectorEngine.cpp)

// Everything shown about one item, the item itself examined (a final link is not followed). Never fails:
// what cannot be read takes its fallback, so a vanished item still gets a report.
FileInspectionReport inspect(const std::string& url);

// The item's own extended attributes, sorted by name; names that are not UTF-8 are left out. Each value is
// shown as text when it is printable, else as its first 32 bytes in hexadecimal; at most 256 bytes of a
// value are looked at. Never fails.
std::vector<ExtendedAttributeItem> listExtendedAttributes(const std::string& url);

// The attribute that marks a downloaded item (the quarantine mark), and its companion stripped with it.
inline constexpr const char* kQuarantineAttribute = "user.xdg.origin.url";
inline constexpr const char* kQuarantineCompanionAttribute = "user.xdg.referrer.url";

// ---- Previews (FilePreviewBuilder.cpp)

// Rows of 16 bytes: the offset ("%04X"), the bytes in upper-case hexadecimal padded to 47 characters, and
// the printable ASCII characters between bars ("." for others); rows joined by a line feed.
std::string formatHexDump(std::string_view bytes);

// ---- Metadata edits (MetadataEditor.cpp)
// Failures throw FileOperationError::operationFailed with the failed call's name and the system's text.

// chmod with the mode masked by 07777; a link is followed.
void setPosixPermissions(std::uint16_t mode, const std::string& url);
// The folder itself as setPosixPermissions (a failure there throws and changes nothing else), then every
// item below it, hidden ones and package contents included. Links below the folder are neither changed nor
// followed, so nothing outside the tree is touched. Failures below the folder are skipped. Returns the
// number of items changed, the folder included.
std::int64_t setPosixPermissionsRecursive(std::uint16_t mode, const std::string& url);
// The immutable attribute (FS_IMMUTABLE_FL) of a file or folder; changing it needs CAP_LINUX_IMMUTABLE.
void setLocked(bool locked, const std::string& url);
// The item's line in its folder's ".hidden" file, which is rewritten atomically.
void setHiddenFlag(bool hidden, const std::string& url);
// Of the item itself, never through a link.
void removeExtendedAttribute(const std::string& name, const std::string& url);
// Removes the download marks (the origin and the referrer) from the item and, when recursive, from every
// item below it (links not followed). A failure on the item itself throws; failures below it are skipped.
// Returns the number of items from which a mark was removed.
std::int64_t stripQuarantine(const std::string& url, bool recursive);
// The same, telling each failure below the item (a mark that stayed, a folder that could not be read) as
// its path, ": " and the reason.
std::int64_t stripQuarantine(const std::string& url, bool recursive, std::vector<std::string>& failuresBelow);
// Replaces the item's tags; an empty list removes them. Throws std::system_error (errno, the path).
void setFinderTags(const std::vector<std::string>& tags, const std::string& url);
// Removes the first tag of the colour, or appends the colour's English name when there is none; returns
// the tags as written. Throws as setFinderTags.
std::vector<std::string> toggleFinderTag(FinderTagColor color, const std::string& url);

// ---- Checksums and folder statistics (FileChecksums.cpp, FolderStatistics.cpp)

inline constexpr std::size_t kChecksumChunkSize = 524288;
// What the properties dialog and the command-line report pass to computeFolderStats.
inline constexpr std::int64_t kFolderStatsEntryCap = 400'000;

// MD5, SHA-1 and SHA-256 of a regular file, all fed from one read. Throws std::system_error (errno, the
// path) when the item cannot be opened or is no regular file, and when a read fails: a partial digest is
// never reported.
FileChecksumReport computeChecksums(const std::string& url);

// Files (anything that is not a folder) and folders below the folder, with their sizes, examining at most
// `maxEntries` entries. Links are counted, never followed; folders on other file systems count but are not
// entered. Never fails: an unreadable start gives zeros.
FolderRecursiveStats computeFolderStats(const std::string& url, std::int64_t maxEntries);

// ---- Duplicates (DuplicateFinder.cpp)

// Regular files of at least `minSizeBytes` with identical content, confirmed by the SHA-256 of the whole
// files, the groups that free the most space first (equal ones by their first path). Hidden items, package
// contents and links are left out. The result does not depend on the order in which folders list their
// entries. A search stopped through `stop` returns no groups. Folders that could not be read are counted in
// `gaps` when given.
std::vector<DuplicateGroup> findDuplicates(const std::string& url, bool recursive, std::int64_t minSizeBytes,
                                           std::stop_token stop = {}, WalkGaps* gaps = nullptr);

} // namespace FileInspectorEngine
