// Archive vocabulary and the table of contents of an archive, read through the archive tools' listings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The kinds of archive the library creates.
enum class ArchiveFormat { zip, tarGz, sevenZip };

namespace ArchiveFormats {
inline constexpr ArchiveFormat allCases[] = {ArchiveFormat::zip, ArchiveFormat::tarGz, ArchiveFormat::sevenZip};
// "zip", "tar.gz", "7z": the raw value, the id and the file extension alike.
std::string rawValue(ArchiveFormat format);
inline std::string fileExtension(ArchiveFormat format) { return rawValue(format); }
inline std::string id(ArchiveFormat format) { return rawValue(format); }
// Exactly one of the three raw values, case-sensitive.
std::optional<ArchiveFormat> fromRawValue(std::string_view text);
} // namespace ArchiveFormats

// One entry of an archive listing.
struct ArchiveEntryMetadata {
    std::string path; // cleaned: components joined by "/", never "." or ".."
    bool isDirectory = false;
    std::int64_t sizeBytes = 0; // 0 for folders and when the tool gives no size

    friend bool operator==(const ArchiveEntryMetadata&, const ArchiveEntryMetadata&) = default;
};

// One line of a tool's listing before cleaning: the name exactly as the archive stores it (what the
// extractor must be given back) and the name cleaned for display, absent when unsafe.
struct ArchiveListedEntry {
    std::string rawName;
    std::optional<std::string> path;
    bool isDirectory = false;
    bool isSymlink = false;
    std::int64_t sizeBytes = 0;

    friend bool operator==(const ArchiveListedEntry&, const ArchiveListedEntry&) = default;
};

// Which listing a file name calls for, by its lower-cased ending.
enum class ArchiveFamily { zip, tar, sevenZip, rar };

namespace ArchiveVirtualFS {

// The folders searched for tools, in order; the environment's PATH is never consulted.
inline constexpr const char* kToolDirectories[] = {"/usr/local/bin", "/usr/bin", "/bin"};

std::optional<std::string> findExecutable(const std::string& name);
// The same over the given folders (tests point it at their own).
std::optional<std::string> findExecutable(const std::string& name, const std::vector<std::string>& directories);

// The cleaned inner path, or nothing when it is empty or names "." or ".." or holds a NUL.
std::optional<std::string> sanitizeInnerPath(std::string_view path);

std::optional<ArchiveFamily> familyForFileName(std::string_view fileName);

// Every entry the archive's tool lists, cleaned, in the tool's order; unsafe names are dropped (and, for
// zip, the "__MACOSX/" resource forks). Throws FileOperationError (an unsupported name or missing tool, a
// failed tool) or the runner's launch error.
std::vector<ArchiveEntryMetadata> listAllEntries(const std::string& archiveURL);

// The same listing with raw names and unsafe entries kept, for extraction.
std::vector<ArchiveListedEntry> listRawEntries(const std::string& archiveURL);

// The parsers of the tools' outputs (as run with LC_ALL=C.UTF-8), kept apart from running the tools.
// "unzip -Z -T -l": nine fields a line; the summary line and link targets are never entries.
std::vector<ArchiveListedEntry> parseZipInfoListing(std::string_view output);
// GNU "tar --quoting-style=escape --numeric-owner -tvf": six fields a line, escapes undone.
std::vector<ArchiveListedEntry> parseTarListing(std::string_view output);
// "7zz l -slt": key = value blocks after the "----------" line.
std::vector<ArchiveListedEntry> parse7zTechnicalListing(std::string_view output);
// "lsar": the archive's own line first, then one name a line.
std::vector<ArchiveListedEntry> parseLsarListing(std::string_view output);

} // namespace ArchiveVirtualFS
