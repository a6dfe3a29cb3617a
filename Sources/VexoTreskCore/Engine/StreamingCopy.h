// The Linux copy layer under the file operations: streamed and cloned files, whole-item copies of trees,
// and putting a finished item in place without losing the one it replaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "VexoTreskCore/Engine/FileOperationsEngine.h"

namespace FileOperationsEngine::copying {

// Clones the whole content of one open file onto another (empty) one: 0 on success, else an errno value.
using CloneFunction = int (*)(int sourceFd, int targetFd);
// ioctl(FICLONE): a reflink on btrfs, XFS and the like; EOPNOTSUPP, EXDEV or EINVAL elsewhere.
int reflinkClone(int sourceFd, int targetFd);
// The clone in use. Tests put a stand-in here to reach the clone path on a file system without reflinks.
CloneFunction cloneFunction();
// Returns the one it replaces; nullptr puts reflinkClone back.
CloneFunction setCloneFunction(CloneFunction function);

// For one batch: the pairs of devices between which clones are not supported, so that a tree of many
// files asks once.
class CloneMemo {
public:
    bool worthTrying(std::uint64_t sourceDevice, std::uint64_t targetDevice) const;
    // Remembers the pair when `error` says clones cannot work there at all.
    void noteFailure(std::uint64_t sourceDevice, std::uint64_t targetDevice, int error);

private:
    std::vector<std::pair<std::uint64_t, std::uint64_t>> unsupported_;
};

// A hidden name beside `target`: ".", its name, ".vexotresk-", six random characters and `suffix`. The
// name is shortened (at a character boundary) so that the whole stays within 255 bytes.
std::string temporarySiblingPath(const std::string& target, std::string_view suffix);

enum class Placement {
    // Fails with EEXIST when something is at the target.
    keepExisting,
    // The item at the target, if any, is removed only once the new one is in place.
    replaceExisting,
    // The item replaced goes to the Trash of its file system just before the new one takes its name (so
    // that a crash between the two leaves it recorded in the Trash); it is deleted only where no Trash can
    // take it, after the two swapped places as with replaceExisting.
    replaceKeepingOldInTrash,
};

// What became of the item that a placement replaced.
struct ReplacedItem {
    // Where it was: the target's path.
    std::string originalPath;
    // Its place in the Trash; nothing when it had to be deleted.
    std::optional<std::string> trashedPath;
    // Why it could not go to the Trash, when it was deleted.
    std::string trashFailure;
};

// The new item is in place, but the one it replaced could not be removed completely.
class ReplacedItemLeftOver : public std::system_error {
public:
    ReplacedItemLeftOver(int error, const std::string& leftoverPath);
};

// Moves `from` to `to` within one file system (renameat2). Throws std::system_error (EXDEV across file
// systems) or ReplacedItemLeftOver. Returns what became of a replaced item with replaceKeepingOldInTrash.
std::optional<ReplacedItem> placeItem(const std::string& from, const std::string& to, Placement placement);

// copyRegularFileStreaming with the choice of what happens to an existing target. Holes of a sparse
// source stay holes; the callback still counts them. The copy is written as an anonymous file where the
// file system allows it, so a process killed midway leaves nothing behind; it gets a name only once
// complete (the target's own when nothing is replaced).
void streamRegularFile(const std::string& from, const std::string& to, std::int64_t chunkSize,
                       const TransferCancellationToken* cancellation, const BytesWrittenCallback& onBytesWritten,
                       Placement placement, std::optional<ReplacedItem>* replaced = nullptr);

// Clones a regular file (a link at `from` is followed, as a copy of its content would) through a hidden
// temporary file, keeping its mode, modification time and user.* attributes. False, with nothing left
// behind, when no clone could be made for any reason.
bool cloneRegularFile(const std::string& from, const std::string& to, Placement placement, CloneMemo& memo,
                      std::optional<ReplacedItem>* replaced = nullptr);

struct WholeItemCopy {
    std::int64_t clonedFiles = 0;
    std::int64_t copiedFiles = 0;
    // Every regular file was cloned, and there was at least one.
    bool wasCloned() const { return clonedFiles > 0 && copiedFiles == 0; }
};

// Copies the item at `from` as it is (a link at its end stays a link) with everything under it, into a
// temporary item that is then placed at `to`: a regular file as an anonymous file where the file system
// allows it, anything else under a hidden ".part" name, locked while the copy lives. Links stay links; modes, times and user.* attributes
// are kept; set-user-ID and set-group-ID survive only where the copy has the source's owner and group.
// Regular files are cloned where the memo allows. On failure nothing is left behind.
WholeItemCopy copyItemWhole(const std::string& from, const std::string& to, Placement placement, CloneMemo& memo,
                            std::optional<ReplacedItem>* replaced = nullptr);

// Removes the temporary items that copies and extractions into the folder left when their process was
// killed: this user's ".<name>.vexotresk-XXXXXX.part" and ".vexotresk-extract-XXXXXX" items that no live
// copy holds locked (links and device nodes, which cannot be locked, once they are a minute old). Every
// operation that writes into a folder calls it first. Returns how many went. Never throws.
std::size_t removeStaleTemporaryItems(const std::string& folder) noexcept;

// Removes the item and everything under it without following links, whatever the spelling ("link/" is
// the link). Throws std::system_error.
void removeItemTree(const std::string& path);

} // namespace FileOperationsEngine::copying
