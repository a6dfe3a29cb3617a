/*
 * Gathers what the inspector shows about one item. inspect stats the path once, derives a MIME
 * type and a kind description from that result, and fills each report field from it or, when the
 * stat failed, from a fixed fallback. The attribute list comes from listExtendedAttributes, whose
 * items also decide the quarantine flag. Each attribute value passes through attributeItem, which
 * reads it whole, cuts it to 256 bytes and shows it as text or as hex. Owner and group names come
 * from reentrant lookups that retry with a larger buffer.
 */
#include "VexoTreskCore/Engine/FileInspectorEngine.h"

#include <algorithm>
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/MimeTypes.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/FilePreviewBuilder.h"

namespace FileInspectorEngine {

namespace {

constexpr std::size_t kAttributeReadLimit = 256;
constexpr std::size_t kAttributeHexBytes = 32;
// Cap for the passwd and group lookup buffers: growth stops once a buffer reaches 1 MiB.
constexpr std::size_t kMaxLookupBuffer = 1 << 20;

std::string ownerName(std::uint32_t uid)
{
    std::vector<char> buffer(1024);
    for (;;) {
        struct passwd entry{};
        struct passwd* found = nullptr;
        const int error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the record did not fit. The buffer grows 1024 → 4096 → 16384 → 65536 →
        // 262144 → 1048576; at 1048576 the loop stops growing and falls through to the numeric
        // fallback.
        if (error == ERANGE && buffer.size() < kMaxLookupBuffer) {
            buffer.resize(buffer.size() * 4);
            continue;
        }
        // An unknown uid, or a failed lookup, gives the number as text, so the report always has a
        // name.
        return (error == 0 && found != nullptr && found->pw_name != nullptr) ? std::string(found->pw_name)
                                                                              : std::to_string(uid);
    }
}

std::string groupName(std::uint32_t gid)
{
    std::vector<char> buffer(1024);
    for (;;) {
        struct group entry{};
        struct group* found = nullptr;
        const int error = ::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found);
        // Same growth as ownerName: ×4 from 1024 until the 1 MiB cap, then the numeric gid.
        if (error == ERANGE && buffer.size() < kMaxLookupBuffer) {
            buffer.resize(buffer.size() * 4);
            continue;
        }
        return (error == 0 && found != nullptr && found->gr_name != nullptr) ? std::string(found->gr_name)
                                                                              : std::to_string(gid);
    }
}

// The MIME type standing for the item's kind: special items by their file type, files by their name.
std::optional<std::string> contentType(const vexo::fs::FileStat& stat, const std::string& name)
{
    // Only a regular file's type depends on its name. An unknown file type gives nullopt, which
    // inspect turns into "application/octet-stream".
    switch (stat.mode & S_IFMT) {
    case S_IFREG: return vexo::mime::typeForFileName(name);
    case S_IFDIR: return std::string("inode/directory");
    case S_IFLNK: return std::string("inode/symlink");
    case S_IFIFO: return std::string("inode/fifo");
    case S_IFSOCK: return std::string("inode/socket");
    case S_IFCHR: return std::string("inode/chardevice");
    case S_IFBLK: return std::string("inode/blockdevice");
    default: return std::nullopt;
    }
}

bool isListedInHiddenFile(const std::string& path)
{
    // The root has no parent folder whose hidden list could name it.
    if (path == "/") {
        return false;
    }
    const auto names = vexo::fs::hiddenNames(vexo::pathtext::deletingLastPathComponent(path));
    return names.contains(vexo::pathtext::lastPathComponent(path));
}

// Printable text (tabs and line feeds allowed, no other control character below 32) is shown as it is.
bool isPrintableText(std::string_view bytes)
{
    if (!vexo::utf8::isValid(bytes)) {
        return false;
    }
    // A carriage return or an escape byte counts as a control byte, so such a value is shown in
    // hex. Bytes from 127 upward pass when the UTF-8 is valid.
    return std::none_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 32 && byte != '\t' && byte != '\n';
    });
}

std::string hexView(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string view;
    // Only the first 32 bytes are shown, lower-case and space-separated; bytes 0x0A 0xFF give "0a
    // ff".
    for (std::size_t i = 0; i < std::min(bytes.size(), kAttributeHexBytes); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (i > 0) {
            view += ' ';
        }
        view += kDigits[byte >> 4];
        view += kDigits[byte & 0xF];
    }
    return view;
}

ExtendedAttributeItem attributeItem(const std::string& path, const std::string& name)
{
    const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
    // A failed size query and an empty value both give size 0 and an empty preview.
    if (size < 1) {
        return ExtendedAttributeItem(name, 0, "");
    }
    // Linux refuses a buffer shorter than the value (ERANGE) rather than cutting it: read it whole, then cut.
    std::string kept = vexo::fs::getXattr(path, name).value_or("");
    // The cut can split a multi-byte character. The cut text is then no longer valid UTF-8 and is
    // shown in hex.
    if (kept.size() > kAttributeReadLimit) {
        kept.resize(kAttributeReadLimit);
    }
    std::string preview = isPrintableText(kept) ? kept : hexView(kept);
    // The reported size is the full size from the first query, not the length kept for the
    // preview.
    return ExtendedAttributeItem(name, static_cast<std::int64_t>(size), std::move(preview));
}

} // namespace

std::vector<ExtendedAttributeItem> listExtendedAttributes(const std::string& url)
{
    vexo::assertNotOnMainThread("FileInspectorEngine::listExtendedAttributes");
    const std::string path = vexo::standardpath::standardized(url);
    std::vector<std::string> names = vexo::fs::listXattrs(path);
    // Names that are not valid UTF-8 are dropped before sorting, so they neither appear nor count.
    std::erase_if(names, [](const std::string& name) { return !vexo::utf8::isValid(name); });
    std::sort(names.begin(), names.end());
    std::vector<ExtendedAttributeItem> items;
    items.reserve(names.size());
    for (const auto& name : names) {
        items.push_back(attributeItem(path, name));
    }
    return items;
}

FileInspectionReport inspect(const std::string& url)
{
    vexo::assertNotOnMainThread("FileInspectorEngine::inspect");
    const std::string path = vexo::standardpath::standardized(url);
    const std::string name = vexo::pathtext::lastPathComponent(path);
    const auto stat = vexo::fs::stat(path);

    std::optional<std::string> mimeType;
    std::optional<std::string> description;
    // Without a stat result, both mimeType and description stay empty, and the fallbacks below
    // take over.
    if (stat) {
        mimeType = contentType(*stat, name);
        // A regular file is described by its name; any other kind is described by the MIME type
        // chosen for its file type.
        if (stat->isRegular()) {
            description = vexo::mime::descriptionForFileName(name);
        } else if (mimeType) {
            description = vexo::mime::descriptionForType(*mimeType);
        }
    }
    const bool isDirectory = stat && stat->isDirectory();
    auto attributes = listExtendedAttributes(path);
    const bool quarantined = std::any_of(attributes.begin(), attributes.end(), [](const ExtendedAttributeItem& item) {
        return item.name() == kQuarantineAttribute;
    });

    // Each field needing the stat falls back when it failed: size 0, mode 0644, owner and group
    // "-". Kind falls back to "Folder" or "Document" whenever the description is missing or empty.
    return FileInspectionReport{
        .url = path,
        .name = name,
        .isDirectory = isDirectory,
        .sizeBytes = stat ? static_cast<std::int64_t>(stat->size) : 0,
        .allocatedBytes = stat ? static_cast<std::int64_t>(stat->allocatedBytes()) : 0,
        .kindDescription = (description && !description->empty()) ? *description : (isDirectory ? "Folder" : "Document"),
        .utiIdentifier = mimeType.value_or("application/octet-stream"),
        .createdAt = (stat && stat->created) ? std::optional<vexo::Date>(stat->created->toDate()) : std::nullopt,
        .modifiedAt = stat ? std::optional<vexo::Date>(stat->modified.toDate()) : std::nullopt,
        .posixPermissions = stat ? stat->permissionBits() : static_cast<std::uint16_t>(0644),
        .ownerName = stat ? ownerName(stat->uid) : "-",
        .groupName = stat ? groupName(stat->gid) : "-",
        .isLocked = stat && stat->immutable,
        .isHiddenFlag = stat && isListedInHiddenFile(path),
        .symlinkTarget = (stat && stat->isSymlink()) ? vexo::fs::readLink(path) : std::nullopt,
        .finderTags = stat ? vexo::fs::readTags(path) : std::vector<std::string>{},
        .extendedAttributes = std::move(attributes),
        .hasQuarantine = quarantined,
        .preview = buildPreview(path, isDirectory, mimeType),
    };
}

} // namespace FileInspectorEngine
