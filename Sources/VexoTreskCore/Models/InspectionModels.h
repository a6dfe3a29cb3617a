// What the system learns about files and folders: the inspection report with its preview and extended
// attributes, the three digests, duplicate groups, the litter cleaning and the counts below a folder.
// The records' members have no defaults: the engines decide every value, and one left out draws a
// missing-initialiser warning.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "VexoKit/Platform/Date.h"
#include "VexoTreskCore/Models/WalkGaps.h"

// The preview of an inspected item: one payload per kind.
struct FilePreviewKind {
    // The beginning of a text file, the lines in the part read, and how it was read ("UTF-8",
    // "JSON (Formatted)").
    struct Text {
        std::string text;
        std::int64_t lineCount;
        std::string encodingName;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Image {
        std::int64_t width;
        std::int64_t height;
        std::string colorSpace;
        std::vector<std::string> exifSummary;
        friend bool operator==(const Image&, const Image&) = default;
    };
    struct Pdf {
        std::int64_t pageCount;
        friend bool operator==(const Pdf&, const Pdf&) = default;
    };
    struct Media {
        double durationSeconds;
        std::string summary;
        friend bool operator==(const Media&, const Media&) = default;
    };
    // The entry count and the paths of the first few entries.
    struct Archive {
        std::int64_t entryCount;
        std::vector<std::string> sampleEntries;
        friend bool operator==(const Archive&, const Archive&) = default;
    };
    // A hexadecimal dump of the file's beginning.
    struct BinaryHex {
        std::string hex;
        friend bool operator==(const BinaryHex&, const BinaryHex&) = default;
    };
    // The items directly inside a folder.
    struct Directory {
        std::int64_t itemCount;
        friend bool operator==(const Directory&, const Directory&) = default;
    };
    struct Unavailable {
        friend bool operator==(const Unavailable&, const Unavailable&) = default;
    };

    std::variant<Text, Image, Pdf, Media, Archive, BinaryHex, Directory, Unavailable> value;

    // Same kind and equal payloads.
    friend bool operator==(const FilePreviewKind&, const FilePreviewKind&) = default;
};

// One extended attribute.
class ExtendedAttributeItem {
public:
    ExtendedAttributeItem(std::string name, std::int64_t byteCount, std::string previewText);

    // The name.
    const std::string& id() const { return id_; }
    const std::string& name() const { return name_; }
    std::int64_t byteCount() const { return byteCount_; }
    // The value as text when it reads as such, else its first bytes in hexadecimal.
    const std::string& previewText() const { return previewText_; }

    friend bool operator==(const ExtendedAttributeItem&, const ExtendedAttributeItem&) = default;

private:
    std::string id_;
    std::string name_;
    std::int64_t byteCount_;
    std::string previewText_;
};

// Everything shown about one item. URLs are paths kept as bytes.
struct FileInspectionReport {
    // Standardized.
    std::string url;
    std::string name;
    bool isDirectory;
    std::int64_t sizeBytes;
    std::int64_t allocatedBytes;
    std::string kindDescription;
    // Holds the MIME type.
    std::string utiIdentifier;
    std::optional<vexo::Date> createdAt;
    std::optional<vexo::Date> modifiedAt;
    // Mode bits masked with 07777.
    std::uint16_t posixPermissions;
    std::string ownerName;
    std::string groupName;
    bool isLocked;
    bool isHiddenFlag;
    std::optional<std::string> symlinkTarget;
    std::vector<std::string> finderTags;
    // Ascending by name.
    std::vector<ExtendedAttributeItem> extendedAttributes;
    bool hasQuarantine;
    FilePreviewKind preview;

    friend bool operator==(const FileInspectionReport&, const FileInspectionReport&) = default;
};

// The three digests of a file, lower-case hexadecimal.
struct FileChecksumReport {
    // Standardized.
    std::string url;
    std::int64_t byteCount;
    std::string md5;
    std::string sha1;
    std::string sha256;

    friend bool operator==(const FileChecksumReport&, const FileChecksumReport&) = default;
};

// Files with identical contents.
class DuplicateGroup {
public:
    DuplicateGroup(std::string sha256, std::int64_t fileSize, std::vector<std::string> files);

    // The content digest: two groups of the same content share an identity.
    const std::string& id() const { return id_; }
    const std::string& sha256() const { return sha256_; }
    // The size of each file of the group.
    std::int64_t fileSize() const { return fileSize_; }
    const std::vector<std::string>& files() const { return files_; }

    // The space freed by keeping one copy: fileSize times (files − 1), 0 below two files. Saturates
    // instead of overflowing.
    std::int64_t reclaimableBytes() const;

    friend bool operator==(const DuplicateGroup&, const DuplicateGroup&) = default;

private:
    std::string id_;
    std::string sha256_;
    std::int64_t fileSize_;
    std::vector<std::string> files_;
};

// What a cleaning of litter files (".DS_Store", "._" companions) removed, or would remove in a dry run.
struct JunkCleanReport {
    std::vector<std::string> removedPaths;
    std::int64_t reclaimedBytes;
    // One per file whose removal failed: its path, ": " and the system's message.
    std::vector<std::string> errors;
    // Folders of the tree that could not be read: the junk in them was neither found nor removed.
    WalkGaps gaps = {};

    friend bool operator==(const JunkCleanReport&, const JunkCleanReport&) = default;
};

// Counts and sizes below a folder, the folder itself not counted; a capped walk may cover only part of it.
struct FolderRecursiveStats {
    std::int64_t fileCount;
    std::int64_t folderCount;
    std::int64_t logicalBytes;
    std::int64_t allocatedBytes;
    // Folders that could not be read, and whether the entry cap cut the walk short.
    WalkGaps gaps = {};

    friend bool operator==(const FolderRecursiveStats&, const FolderRecursiveStats&) = default;
};
