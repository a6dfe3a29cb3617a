// Child sizes of FastDirectoryEngine (declared in FastDirectoryEngine.h).
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/FolderChildren.h"

namespace FastDirectoryEngine {

namespace {

using vexo::fs::EntryType;

// Children examined per chunk: the names of one chunk are all that is held at a time.
constexpr std::size_t kChunkChildren = 32768;
// Below this many children a part, one thread is quicker than starting others.
constexpr std::size_t kChildrenPerThread = 2048;

// A child's type and size as the row will report them. sizeBytes is 0 for folder rows.
struct Examined {
    std::int64_t sizeBytes;
    bool isDirectory;
    bool isSymlink;
};

// The same facts listDirectory's rows carry, from one statx that asks for the type and size alone.
Examined examine(int directoryFd, const char* name, EntryType recordedType, bool treatPackagesAsFolders)
{
    // Only type and size are requested. With no-follow, a link reports itself rather than its
    // target. If the call fails, the type recorded in the folder entry decides.
    struct statx raw {};
    const bool examined
        = ::statx(directoryFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_SIZE, &raw) == 0;
    const bool onDiskFolder = examined ? S_ISDIR(raw.stx_mode) : recordedType == EntryType::directory;
    const bool isSymlink = examined ? S_ISLNK(raw.stx_mode) : recordedType == EntryType::symlink;
    bool isFolderRow = onDiskFolder;
    // A package is a folder on disk but becomes a file row unless packages are treated as folders.
    // Its size stays 0 either way, because size is read only for non-folders.
    if (onDiskFolder && !treatPackagesAsFolders) {
        isFolderRow = !vexo::fs::isPackageExtension(vexo::pathtext::pathExtension(name));
    }
    // The size is clamped to INT64_MAX before the signed cast.
    const std::int64_t size = (examined && !onDiskFolder)
        ? static_cast<std::int64_t>(std::min<std::uint64_t>(raw.stx_size, INT64_MAX))
        : 0;
    return {isFolderRow ? 0 : size, isFolderRow, isSymlink};
}

} // namespace

// Reads names in chunks of up to 32768, examines each chunk in parallel parts, then calls onChild
// on the calling thread in folder order. The index runs on across chunks.
void forEachChildSize(const std::string& path, bool showHidden, bool treatPackagesAsFolders,
                      const ChildSizeCallback& onChild)
{
    vexo::assertNotOnMainThread("FastDirectoryEngine::forEachChildSize");
    const std::string folder = vexo::standardpath::standardized(path);
    // Opening the folder can throw, and the error reaches the caller.
    const vexo::fs::UniqueFd folderFd = vexo::fs::openDirectory(folder);
    const int fd = folderFd.get();
    std::unordered_set<std::string> hiddenList;
    if (!showHidden) {
        hiddenList = vexo::fs::hiddenNamesAt(fd);
    }
    // With showHidden, no filter is set and no hidden list is read.
    std::function<bool(std::string_view)> keep;
    if (!showHidden) {
        keep = [&](std::string_view name) {
            return name.front() != '.' && (hiddenList.empty() || !hiddenList.contains(std::string(name)));
        };
    }

    vexo::fs::DirectoryBatchReader reader(131072);
    FolderChildren::NameBlock block;
    std::vector<Examined> examined;
    std::size_t index = 0;
    bool more = true;
    while (more) {
        block.clear();
        more = FolderChildren::readNames(fd, folder, reader, block, kChunkChildren, keep);
        // Each part writes only its own indices of `examined`, so the threads never share a slot.
        examined.resize(block.size());
        FolderChildren::forEachPart(block.size(), kChildrenPerThread, [&](std::size_t, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                examined[i] = examine(fd, block.name(i), block.type(i), treatPackagesAsFolders);
            }
        });
        for (std::size_t i = 0; i < block.size(); ++i, ++index) {
            // The name view points into the block, which is cleared before the next chunk, so a
            // callback must copy the name to keep it.
            onChild(ChildSize{index, block.nameView(i), examined[i].isDirectory, examined[i].isSymlink,
                              examined[i].sizeBytes});
        }
    }
}

} // namespace FastDirectoryEngine
