#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/ItemMarks.h"
#include "VexoKit/Platform/MimeTypes.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoTreskCore/Engine/CaseMapping.h"

namespace FastDirectoryEngine {

namespace {

using vexo::fs::DirectoryEntry;
using vexo::fs::EntryType;

// Below this many children one thread is quicker than starting others.
constexpr std::size_t kChildrenPerThread = 2048;
constexpr unsigned kMaxListingThreads = 8;

struct ListingContext {
    int directoryFd;
    std::string folder; // standardized
    std::unordered_set<std::string> hiddenList;
    bool treatPackagesAsFolders;
};

std::string childPath(const std::string& folder, const std::string& name)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

std::string kindDescription(const std::optional<std::string>& typeDescription, bool isSymlink, bool isFolderRow,
                            const std::string& extension)
{
    if (typeDescription && !typeDescription->empty()) {
        return *typeDescription;
    }
    if (isSymlink) {
        return "Alias / Symlink";
    }
    if (isFolderRow) {
        return "Folder";
    }
    if (!extension.empty()) {
        return CaseMapping::uppercased(extension);
    }
    return "Document";
}

FileEntry makeRow(const ListingContext& context, const DirectoryEntry& child)
{
    const std::string& name = child.name;
    const auto stat = vexo::fs::statAt(context.directoryFd, name.c_str(), false);
    // When the item cannot be examined, the folder's own record of its type still tells folders and links.
    const bool onDiskFolder = stat ? stat->isDirectory() : child.type == EntryType::directory;
    const bool isSymlink = stat ? stat->isSymlink() : child.type == EntryType::symlink;
    const std::string extension = vexo::pathtext::pathExtension(name);
    const bool isPackage = onDiskFolder && vexo::fs::isPackageExtension(extension);
    const bool isFolderRow = context.treatPackagesAsFolders ? onDiskFolder : (onDiskFolder && !isPackage);
    const bool isHidden = name.front() == '.' || context.hiddenList.contains(name);

    std::string path = childPath(context.folder, name);
    auto marks = vexo::fs::readItemMarks(path);
    // A folder has no file size of its own (the file system's block figure is not one), packages included.
    const std::int64_t size = (stat && !onDiskFolder) ? static_cast<std::int64_t>(stat->size) : 0;
    std::optional<std::string> typeDescription;
    if (!onDiskFolder && !isSymlink) {
        typeDescription = vexo::mime::descriptionForFileName(name);
    }

    return FileEntry(FileEntry::Members{
        .id = path,
        .url = std::move(path),
        .name = name,
        .fileExtension = isFolderRow ? std::string() : CaseMapping::lowercased(extension),
        .isDirectory = isFolderRow,
        .isPackage = isPackage,
        .isSymlink = isSymlink,
        .symlinkTarget = isSymlink ? vexo::fs::readLinkAt(context.directoryFd, name.c_str()) : std::nullopt,
        .isHidden = isHidden,
        .sizeBytes = isFolderRow ? 0 : size,
        .calculatedFolderBytes = std::nullopt,
        .modifiedAt = stat ? std::optional<vexo::Date>(stat->modified.toDate()) : std::nullopt,
        .createdAt = (stat && stat->created) ? std::optional<vexo::Date>(stat->created->toDate()) : std::nullopt,
        .kindDescription = kindDescription(typeDescription, isSymlink, isFolderRow, extension),
        .posixPermissions = stat ? stat->permissionBits() : static_cast<std::uint16_t>(isFolderRow ? 0755 : 0644),
        .finderTags = std::move(marks.tags),
        .hasQuarantine = marks.hasQuarantine,
        .gitStatus = GitFileStatus::clean,
        .isVirtualArchiveEntry = false,
        .archiveURL = std::nullopt,
        .archiveInnerPath = std::nullopt,
        .contentMatchSnippet = std::nullopt,
    });
}

void appendRows(const ListingContext& context, const std::vector<DirectoryEntry>& children, std::size_t begin,
                std::size_t end, std::vector<FileEntry>& rows)
{
    rows.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        rows.push_back(makeRow(context, children[i]));
    }
}

} // namespace

std::vector<FileEntry> listDirectory(const std::string& path, bool showHidden, bool treatPackagesAsFolders)
{
    ListingContext context{.directoryFd = -1,
                           .folder = vexo::standardpath::standardized(path),
                           .hiddenList = {},
                           .treatPackagesAsFolders = treatPackagesAsFolders};
    const vexo::fs::UniqueFd folderFd = vexo::fs::openDirectory(context.folder);
    context.directoryFd = folderFd.get();
    context.hiddenList = vexo::fs::hiddenNamesAt(folderFd.get());

    std::vector<DirectoryEntry> children;
    try {
        vexo::fs::DirectoryReader reader(folderFd.get());
        DirectoryEntry child;
        while (reader.next(child)) {
            const bool hidden = child.name.front() == '.' || context.hiddenList.contains(child.name);
            if (showHidden || !hidden) {
                children.push_back(std::move(child));
            }
        }
    } catch (const std::system_error& error) {
        throw std::system_error(error.code(), context.folder);
    }

    // Examining each child is independent work; large folders spread it over a few threads, keeping the order.
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads
        = std::min<std::size_t>({hardware, kMaxListingThreads, children.size() / kChildrenPerThread + 1});
    std::vector<FileEntry> rows;
    if (threads <= 1) {
        appendRows(context, children, 0, children.size(), rows);
        return rows;
    }
    std::vector<std::vector<FileEntry>> parts(threads);
    std::vector<std::exception_ptr> failures(threads);
    const std::size_t per = (children.size() + threads - 1) / threads;
    auto buildPart = [&](std::size_t part) {
        const std::size_t begin = std::min(children.size(), part * per);
        try {
            appendRows(context, children, begin, std::min(children.size(), begin + per), parts[part]);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> workers;
        for (std::size_t part = 1; part < threads; ++part) {
            workers.emplace_back(buildPart, part);
        }
        buildPart(0);
    }
    for (const auto& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    rows.reserve(children.size());
    for (auto& part : parts) {
        std::move(part.begin(), part.end(), std::back_inserter(rows));
    }
    return rows;
}

} // namespace FastDirectoryEngine
