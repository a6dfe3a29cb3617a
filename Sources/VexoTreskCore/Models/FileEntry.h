// One row of a listing (a file, folder, package, link or an item inside a browsed archive) and a titled
// group of rows. URLs are paths kept as bytes; names are bytes too and are never re-encoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VexoKit/Platform/Date.h"
#include "VexoTreskCore/Models/BrowsingEnums.h"

class FileEntry {
public:
    // Every member in row order. No member has a default: aggregate initialisation that leaves one out
    // draws a missing-initialiser warning, as the builders must decide every value.
    struct Members {
        // Absent: derived by the identity rule (archive path "::" inner path for an archive item, else
        // the path of url). Present: used unchanged.
        std::optional<std::string> id;
        std::string url; // for an item inside an archive, the archive file itself
        std::string name;
        std::string fileExtension; // lower case, without the dot; empty for folders
        bool isDirectory;
        bool isPackage;
        bool isSymlink;
        std::optional<std::string> symlinkTarget;
        bool isHidden;
        std::int64_t sizeBytes;
        std::optional<std::int64_t> calculatedFolderBytes;
        std::optional<vexo::Date> modifiedAt;
        std::optional<vexo::Date> createdAt;
        std::string kindDescription;
        std::uint16_t posixPermissions; // the low twelve bits of the mode
        std::vector<std::string> finderTags;
        bool hasQuarantine;
        GitFileStatus gitStatus;
        bool isVirtualArchiveEntry;
        std::optional<std::string> archiveURL;
        std::optional<std::string> archiveInnerPath; // relative to the archive's root, no leading "/"
        std::optional<std::string> contentMatchSnippet;

        friend bool operator==(const Members&, const Members&) = default;
    };

    explicit FileEntry(Members members);

    const std::string& id() const { return id_; }
    const std::string& url() const { return m_.url; }
    const std::string& name() const { return m_.name; }
    const std::string& fileExtension() const { return m_.fileExtension; }
    bool isDirectory() const { return m_.isDirectory; }
    bool isPackage() const { return m_.isPackage; }
    bool isSymlink() const { return m_.isSymlink; }
    const std::optional<std::string>& symlinkTarget() const { return m_.symlinkTarget; }
    bool isHidden() const { return m_.isHidden; }
    std::int64_t sizeBytes() const { return m_.sizeBytes; }
    const std::optional<std::int64_t>& calculatedFolderBytes() const { return m_.calculatedFolderBytes; }
    const std::optional<vexo::Date>& modifiedAt() const { return m_.modifiedAt; }
    const std::optional<vexo::Date>& createdAt() const { return m_.createdAt; }
    const std::string& kindDescription() const { return m_.kindDescription; }
    std::uint16_t posixPermissions() const { return m_.posixPermissions; }
    const std::vector<std::string>& finderTags() const { return m_.finderTags; }
    bool hasQuarantine() const { return m_.hasQuarantine; }
    GitFileStatus gitStatus() const { return m_.gitStatus; }
    bool isVirtualArchiveEntry() const { return m_.isVirtualArchiveEntry; }
    const std::optional<std::string>& archiveURL() const { return m_.archiveURL; }
    const std::optional<std::string>& archiveInnerPath() const { return m_.archiveInnerPath; }
    const std::optional<std::string>& contentMatchSnippet() const { return m_.contentMatchSnippet; }

    // The two values that later passes fill in on a row that already exists.
    void setCalculatedFolderBytes(std::optional<std::int64_t> bytes) { m_.calculatedFolderBytes = bytes; }
    void setGitStatus(GitFileStatus status) { m_.gitStatus = status; }

    // A folder's measured size, or -1 while unmeasured (below every file, even an empty one); a file's size.
    std::int64_t effectiveSizeBytes() const;
    // Whether opening the row browses into it as an archive: never for a folder; by extension
    // (zip, tar, tgz, 7z, rar) or by a name ending in .tar.gz, .tar.bz2 or .tar.xz, in any letter case.
    bool isBrowsableArchive() const;
    // The nine permission bits in octal, at least three digits: "755", "007".
    std::string permissionOctalString() const;
    // Ten characters: "l", "d" or "-", then rwx for owner, group and others ("drwxr-xr-x"). The link test
    // comes first; set-ID and sticky bits are not shown.
    std::string permissionSymbolicString() const;

    // Equal when every one of the 22 members is equal.
    friend bool operator==(const FileEntry&, const FileEntry&) = default;

private:
    std::string id_;
    Members m_; // m_.id is cleared once id_ is settled, so only id_ takes part in equality
};

template <>
struct std::hash<FileEntry> {
    std::size_t operator()(const FileEntry& entry) const noexcept;
};

// A titled group of rows for the grouped presentations. `id` is the bucket's fixed key, `title` the
// heading in the user's language.
struct FileEntryGroup {
    std::string id;
    std::string title;
    std::vector<FileEntry> entries; // in display order

    friend bool operator==(const FileEntryGroup&, const FileEntryGroup&) = default;
};
