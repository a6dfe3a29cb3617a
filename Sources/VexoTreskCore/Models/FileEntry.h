// One row of a listing (a file, folder, package, link or an item inside a browsed archive) and a titled
// group of rows. URLs are paths kept as bytes; names are bytes too and are never re-encoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

    // Texts that many rows of one listing repeat (extensions, kinds), kept once and shared by the rows made
    // with the same pool. Not thread-safe: each building thread keeps its own.
    class TextPool {
    public:
        std::shared_ptr<const std::string> intern(std::string_view text);

    private:
        std::unordered_map<std::string_view, std::shared_ptr<const std::string>> texts_;
    };

    explicit FileEntry(Members members);
    FileEntry(Members members, TextPool& pool);
    FileEntry(const FileEntry& other);
    FileEntry& operator=(const FileEntry& other);
    FileEntry(FileEntry&&) noexcept = default;
    FileEntry& operator=(FileEntry&&) noexcept = default;
    ~FileEntry() = default;

    const std::string& id() const { return rare_ && rare_->id ? *rare_->id : url_; }
    const std::string& url() const { return url_; }
    const std::string& name() const { return name_; }
    const std::string& fileExtension() const { return fileExtension_ ? *fileExtension_ : emptyText(); }
    bool isDirectory() const { return isDirectory_; }
    bool isPackage() const { return isPackage_; }
    bool isSymlink() const { return isSymlink_; }
    const std::optional<std::string>& symlinkTarget() const { return rare().symlinkTarget; }
    bool isHidden() const { return isHidden_; }
    std::int64_t sizeBytes() const { return sizeBytes_; }
    const std::optional<std::int64_t>& calculatedFolderBytes() const { return calculatedFolderBytes_; }
    const std::optional<vexo::Date>& modifiedAt() const { return modifiedAt_; }
    const std::optional<vexo::Date>& createdAt() const { return createdAt_; }
    const std::string& kindDescription() const { return kindDescription_ ? *kindDescription_ : emptyText(); }
    std::uint16_t posixPermissions() const { return posixPermissions_; }
    const std::vector<std::string>& finderTags() const { return rare().finderTags; }
    bool hasQuarantine() const { return hasQuarantine_; }
    GitFileStatus gitStatus() const { return gitStatus_; }
    bool isVirtualArchiveEntry() const { return isVirtualArchiveEntry_; }
    const std::optional<std::string>& archiveURL() const { return rare().archiveURL; }
    const std::optional<std::string>& archiveInnerPath() const { return rare().archiveInnerPath; }
    const std::optional<std::string>& contentMatchSnippet() const { return rare().contentMatchSnippet; }

    // The two values that later passes fill in on a row that already exists.
    void setCalculatedFolderBytes(std::optional<std::int64_t> bytes) { calculatedFolderBytes_ = bytes; }
    void setGitStatus(GitFileStatus status) { gitStatus_ = status; }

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
    friend bool operator==(const FileEntry& a, const FileEntry& b);

private:
    // The members most rows leave empty, held apart so that a listing of plain files carries one pointer for
    // all of them. Absent when every one is empty and the id is the URL's path.
    struct Rare {
        std::optional<std::string> id; // present only when it differs from the URL
        std::optional<std::string> symlinkTarget;
        std::vector<std::string> finderTags;
        std::optional<std::string> archiveURL;
        std::optional<std::string> archiveInnerPath;
        std::optional<std::string> contentMatchSnippet;
    };

    void assign(Members&& m, std::shared_ptr<const std::string> fileExtension,
                std::shared_ptr<const std::string> kindDescription);
    const Rare& rare() const;
    static const std::string& emptyText();

    std::string url_;
    std::string name_;
    std::shared_ptr<const std::string> fileExtension_;
    std::shared_ptr<const std::string> kindDescription_;
    std::unique_ptr<Rare> rare_;
    std::int64_t sizeBytes_ = 0;
    std::optional<std::int64_t> calculatedFolderBytes_;
    std::optional<vexo::Date> modifiedAt_;
    std::optional<vexo::Date> createdAt_;
    std::uint16_t posixPermissions_ = 0;
    GitFileStatus gitStatus_ = GitFileStatus::clean;
    bool isDirectory_ = false;
    bool isPackage_ = false;
    bool isSymlink_ = false;
    bool isHidden_ = false;
    bool hasQuarantine_ = false;
    bool isVirtualArchiveEntry_ = false;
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
