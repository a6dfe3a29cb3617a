#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/HugePages.h"
#include "VexoKit/Platform/ItemMarks.h"
#include "VexoKit/Platform/MimeTypes.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/BatchRenameEngine.h"
#include "VexoTreskCore/Engine/CaseMapping.h"
#include "VexoTreskCore/Engine/FolderChildren.h"
#include "VexoTreskCore/Engine/RenameJournal.h"

namespace FastDirectoryEngine {

namespace {

using vexo::fs::EntryType;

// Below this many children a part, one thread is quicker than starting others.
constexpr std::size_t kChildrenPerThread = 2048;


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

// One building thread's state: the texts its rows share, and the kind and extension already worked out for
// each extension and sort of row, so most rows look them up instead of asking the type database.
struct RowBuilder {
    struct Texts {
        std::string fileExtension;
        std::string kindDescription;
    };
    FileEntry::TextPool pool;
    std::unordered_map<std::string, Texts> textsByKey; // the map's values keep their places as it grows
    const Texts* last = nullptr;
    std::string lastKey; // the sort of row, then the extension

    const Texts& texts(const std::string& extension, bool isSymlink, bool isFolderRow, bool onDiskFolder,
                       std::string_view name)
    {
        const char sort = isSymlink ? (isFolderRow ? 'L' : 'l') : (isFolderRow ? 'd' : (onDiskFolder ? 'p' : 'f'));
        // Neighbours in a folder mostly share their sort and extension: the last answer serves them.
        if (last != nullptr && lastKey.size() == extension.size() + 1 && lastKey.front() == sort
            && lastKey.compare(1, std::string::npos, extension) == 0) {
            return *last;
        }
        lastKey.clear();
        lastKey += sort;
        lastKey += extension;
        if (const auto found = textsByKey.find(lastKey); found != textsByKey.end()) {
            last = &found->second;
            return *last;
        }
        std::optional<std::string> typeDescription;
        if (!onDiskFolder && !isSymlink) {
            typeDescription = vexo::mime::descriptionForFileName(name);
        }
        Texts made{isFolderRow ? std::string() : CaseMapping::lowercased(extension),
                   kindDescription(typeDescription, isSymlink, isFolderRow, extension)};
        last = &textsByKey.emplace(lastKey, std::move(made)).first->second;
        return *last;
    }
};

struct ListingContext {
    int directoryFd;
    std::string folder; // standardized
    std::unordered_set<std::string> hiddenList;
    bool treatPackagesAsFolders;
    bool holdsAttributes;
};

// A thread's own handle on the listed folder. Every call relative to a descriptor shared by threads counts
// on the one open file's reference count, and that count bouncing between cores costs more than the
// lookup itself; where the folder cannot be opened again, the shared descriptor serves.
vexo::fs::UniqueFd threadFolderHandle(int directoryFd)
{
    return vexo::fs::UniqueFd(::openat(directoryFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// What the system calls tell of one child: gathered first, in the order quickest for the kernel, and made
// into its row afterwards, in the folder's order. Only what a row takes of the item, as a million of these
// are held at once: the times already as dates, and tags, which few items carry, apart.
struct Examined {
    vexo::Date modified;
    vexo::Date created;
    std::uint64_t size = 0;
    std::uint32_t mode = 0;
    bool statted = false; // false when the item could not be examined
    bool hasCreated = false;
    bool linksToFolder = false;
    bool hasQuarantine = false;
    std::unique_ptr<std::vector<std::string>> tags; // absent when the item has none
};

// `name` is followed by a NUL (a name block's view), so the system calls take it as it is.
Examined examineChild(const ListingContext& context, int directoryFd, std::string_view name, EntryType recordedType)
{
    const char* const nameText = name.data();
    Examined examined;
    const auto stat = vexo::fs::statAt(directoryFd, nameText, false);
    if (stat) {
        examined.modified = stat->modified.toDate();
        if (stat->created) {
            examined.created = stat->created->toDate();
        }
        examined.size = stat->size;
        examined.mode = stat->mode;
        examined.statted = true;
        examined.hasCreated = stat->created.has_value();
    }
    // When the item cannot be examined, the folder's own record of its type still tells folders and links.
    const bool isSymlink = stat ? stat->isSymlink() : recordedType == EntryType::symlink;
    // A link to a folder is a folder row (its link mark stays): it opens the folder, and sizes and walks
    // still never go through it. One more system call, for links only.
    examined.linksToFolder = isSymlink && [&] {
        const auto target = vexo::fs::statAt(directoryFd, nameText, true);
        return target && target->isDirectory();
    }();
    // Tags and origin marks are user attributes, which only files and folders can carry: a link or a
    // device is not asked (a million of these calls are a fifth of a listing).
    if (context.holdsAttributes && (!stat || stat->isRegular() || stat->isDirectory())) {
        auto marks = vexo::fs::readItemMarksAt(directoryFd, context.folder, nameText);
        if (!marks.tags.empty()) {
            examined.tags = std::make_unique<std::vector<std::string>>(std::move(marks.tags));
        }
        examined.hasQuarantine = marks.hasQuarantine;
    }
    return examined;
}

FileEntry makeRow(const ListingContext& context, int directoryFd, std::string_view name, EntryType recordedType,
                  Examined&& examined, RowBuilder& builder)
{
    const bool stat = examined.statted;
    const bool isSymlink = stat ? S_ISLNK(examined.mode) : recordedType == EntryType::symlink;
    const bool onDiskFolder
        = stat ? (S_ISDIR(examined.mode) || examined.linksToFolder) : recordedType == EntryType::directory;
    const std::string extension = vexo::pathtext::pathExtension(name);
    const bool isPackage = onDiskFolder && vexo::fs::isPackageExtension(extension);
    const bool isFolderRow = context.treatPackagesAsFolders ? onDiskFolder : (onDiskFolder && !isPackage);
    const bool isHidden
        = name.front() == '.' || (!context.hiddenList.empty() && context.hiddenList.contains(std::string(name)));
    // A folder has no file size of its own (the file system's block figure is not one), packages included.
    const std::int64_t size = (stat && !onDiskFolder) ? static_cast<std::int64_t>(examined.size) : 0;
    const RowBuilder::Texts& texts = builder.texts(extension, isSymlink, isFolderRow, onDiskFolder, name);

    return FileEntry(
        FileEntry::Members{
            .id = std::nullopt, // the path of the URL
            .url = vexo::pathtext::childPath(context.folder, name),
            .name = std::string(name),
            .fileExtension = texts.fileExtension,
            .isDirectory = isFolderRow,
            .isPackage = isPackage,
            .isSymlink = isSymlink,
            .symlinkTarget = isSymlink ? vexo::fs::readLinkAt(directoryFd, name.data()) : std::nullopt,
            .isHidden = isHidden,
            .sizeBytes = isFolderRow ? 0 : size,
            .calculatedFolderBytes = std::nullopt,
            .modifiedAt = stat ? std::optional<vexo::Date>(examined.modified) : std::nullopt,
            .createdAt = examined.hasCreated ? std::optional<vexo::Date>(examined.created) : std::nullopt,
            .kindDescription = texts.kindDescription,
            .posixPermissions
            = stat ? static_cast<std::uint16_t>(examined.mode & 07777)
                   : static_cast<std::uint16_t>(isFolderRow ? 0755 : 0644),
            .finderTags = examined.tags ? std::move(*examined.tags) : std::vector<std::string>(),
            .hasQuarantine = examined.hasQuarantine,
            .gitStatus = GitFileStatus::clean,
            .isVirtualArchiveEntry = false,
            .archiveURL = std::nullopt,
            .archiveInnerPath = std::nullopt,
            .contentMatchSnippet = std::nullopt,
        },
        builder.pool);
}

// One child to examine: its inode number, where its name is, and its position in the folder.
struct Visit {
    std::uint64_t inode;
    const char* name; // followed by a NUL
    std::uint32_t index;
    std::uint16_t length;
    EntryType recordedType;
};

// The children by inode number. Items made one after another sit side by side in the kernel's tables,
// while a folder's own order (a hash of the name on most file systems) is random there: examined in inode
// order, one child's records are found near the last one's instead of costing cache misses of their own.
std::vector<Visit> inodeOrder(const FolderChildren::NameBlock& children)
{
    std::vector<Visit> visits;
    visits.reserve(children.size());
    vexo::memory::adviseHugePages(visits.data(), children.size() * sizeof(Visit));
    for (std::size_t i = 0; i < children.size(); ++i) {
        const std::string_view name = children.nameView(i);
        visits.push_back({children.inode(i), name.data(), static_cast<std::uint32_t>(i),
                          static_cast<std::uint16_t>(name.size()), children.type(i)});
    }
    std::sort(visits.begin(), visits.end(), [](const Visit& a, const Visit& b) {
        return a.inode != b.inode ? a.inode < b.inode : a.index < b.index;
    });
    return visits;
}

// How many children ahead a thread asks the processor to fetch the name and the record it will need: both
// lie at random places, and fetched early they arrive during the system calls in between.
constexpr std::size_t kPrefetchDistance = 8;

// The listing itself; sawRenameJournal tells whether the folder holds a batch rename's journal.
std::vector<FileEntry> listFolder(const std::string& folder, bool showHidden, bool treatPackagesAsFolders,
                                  bool& sawRenameJournal)
{
    ListingContext context{.directoryFd = -1,
                           .folder = folder,
                           .hiddenList = {},
                           .treatPackagesAsFolders = treatPackagesAsFolders,
                           .holdsAttributes = true};
    const vexo::fs::UniqueFd folderFd = vexo::fs::openDirectory(context.folder);
    context.directoryFd = folderFd.get();
    context.holdsAttributes = vexo::fs::folderHoldsAttributes(folderFd.get());
    context.hiddenList = vexo::fs::hiddenNamesAt(folderFd.get());

    // Every name in one block first, so the listing knows its size and holds no allocation per name.
    FolderChildren::NameBlock children;
    {
        vexo::fs::DirectoryBatchReader reader(131072);
        const std::function<bool(std::string_view)> keep = [&](std::string_view name) {
            if (name.front() == '.') {
                sawRenameJournal = sawRenameJournal || BatchRenameEngine::journal::isJournalName(name);
                return showHidden;
            }
            return showHidden || context.hiddenList.empty() || !context.hiddenList.contains(std::string(name));
        };
        FolderChildren::readNames(folderFd.get(), context.folder, reader, children, SIZE_MAX, keep);
    }

    // Examining each child is independent work; large folders spread it over a few threads, each writing
    // its rows straight into their places, so no one thread gathers them afterwards.
    FileEntry unset(FileEntry::Members{.id = std::nullopt,
                                       .url = {},
                                       .name = {},
                                       .fileExtension = {},
                                       .isDirectory = false,
                                       .isPackage = false,
                                       .isSymlink = false,
                                       .symlinkTarget = std::nullopt,
                                       .isHidden = false,
                                       .sizeBytes = 0,
                                       .calculatedFolderBytes = std::nullopt,
                                       .modifiedAt = std::nullopt,
                                       .createdAt = std::nullopt,
                                       .kindDescription = {},
                                       .posixPermissions = 0,
                                       .finderTags = {},
                                       .hasQuarantine = false,
                                       .gitStatus = GitFileStatus::clean,
                                       .isVirtualArchiveEntry = false,
                                       .archiveURL = std::nullopt,
                                       .archiveInnerPath = std::nullopt,
                                       .contentMatchSnippet = std::nullopt});
    // A row moved from holds no shared text, so its copies share no count the threads would contend on
    // when they overwrite them.
    const FileEntry taken(std::move(unset));
    std::vector<FileEntry> rows;
    rows.reserve(children.size());
    // A million rows are a few hundred megabytes.
    vexo::memory::adviseHugePages(rows.data(), children.size() * sizeof(FileEntry));
    rows.resize(children.size(), unset);
    std::vector<RowBuilder> builders(FolderChildren::partCount(children.size(), kChildrenPerThread));
    std::vector<Examined> examined;
    examined.reserve(children.size());
    vexo::memory::adviseHugePages(examined.data(), children.size() * sizeof(Examined));
    examined.resize(children.size());
    {
        const std::vector<Visit> visits = inodeOrder(children);
        FolderChildren::forEachPart(
            children.size(), kChildrenPerThread, [&](std::size_t, std::size_t begin, std::size_t end) {
                const vexo::fs::UniqueFd own = threadFolderHandle(context.directoryFd);
                const int directoryFd = own.valid() ? own.get() : context.directoryFd;
                for (std::size_t at = begin; at < end; ++at) {
                    if (at + kPrefetchDistance < end) {
                        const Visit& later = visits[at + kPrefetchDistance];
                        __builtin_prefetch(later.name);
                        __builtin_prefetch(&examined[later.index], 1);
                        __builtin_prefetch(reinterpret_cast<const char*>(&examined[later.index]) + 64, 1);
                    }
                    const Visit& visit = visits[at];
                    examined[visit.index]
                        = examineChild(context, directoryFd, {visit.name, visit.length}, visit.recordedType);
                }
            });
    }
    // The rows, their texts and their names are made in the folder's order, so they lie in memory in the
    // order they are read afterwards.
    FolderChildren::forEachPart(children.size(), kChildrenPerThread,
                                [&](std::size_t part, std::size_t begin, std::size_t end) {
                                    RowBuilder& builder = builders[part];
                                    for (std::size_t i = begin; i < end; ++i) {
                                        rows[i] = makeRow(context, context.directoryFd, children.nameView(i),
                                                          children.type(i), std::move(examined[i]), builder);
                                    }
                                });
    return rows;
}

} // namespace

std::vector<FileEntry> listDirectory(const std::string& path, bool showHidden, bool treatPackagesAsFolders)
{
    vexo::assertNotOnMainThread("FastDirectoryEngine::listDirectory");
    const std::string folder = vexo::standardpath::standardized(path);
    bool sawRenameJournal = false;
    auto rows = listFolder(folder, showHidden, treatPackagesAsFolders, sawRenameJournal);
    // A batch rename that a crash cut short is finished here, so the folder shows every item under a name
    // the user chose or had.
    struct stat beside{};
    const std::string besidePath = BatchRenameEngine::journal::besideJournalPath(folder);
    const bool journalBeside = !besidePath.empty() && ::lstat(besidePath.c_str(), &beside) == 0;
    if ((sawRenameJournal || journalBeside) && BatchRenameEngine::finishInterruptedRenames(folder) > 0) {
        rows = listFolder(folder, showHidden, treatPackagesAsFolders, sawRenameJournal);
    }
    return rows;
}

} // namespace FastDirectoryEngine
