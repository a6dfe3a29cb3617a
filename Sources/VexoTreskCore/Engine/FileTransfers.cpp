// Copy, move and duplicate batches: conflict policies, clone first, streamed files, progress, cancellation.
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <system_error>

#include "VexoKit/Platform/Date.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/StreamingCopy.h"

namespace FileOperationsEngine {

namespace {

namespace pathtext = vexo::pathtext;
using copying::Placement;
using vexo::standardpath::standardized;

// Foundation's distant past (year 1), in seconds since 2001: any readable date is newer.
constexpr double kDistantPast = -63114076800.0;

// Nothing when the path cannot be read; a link is described itself, not its target.
std::optional<struct stat> lstatOf(const std::string& path)
{
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info;
}

// Follows links, for checks where the type or identity of what a link points to matters.
std::optional<struct stat> statOf(const std::string& path)
{
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info;
}

vexo::Date modificationDate(const struct stat& info)
{
    return vexo::Date::fromTimespec(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

// A side that cannot be read counts as the distant past, so in overwriteIfNewer an existing source
// beats an unreadable target.
double modificationSecondsOrDistantPast(const std::string& path)
{
    const auto info = lstatOf(path);
    return info ? modificationDate(*info).secondsSinceReferenceDate : kDistantPast;
}

std::string appendingComponent(const std::string& folder, const std::string& name)
{
    // Avoids a double slash at the root: "/" and "a" give "/a".
    return folder == "/" ? folder + name : folder + "/" + name;
}

// A text test with a separating slash: "/a/bc" is not inside "/a/b", while "/a/b/c" is. Links are
// not resolved here.
bool isSameOrInside(const std::string& path, const std::string& folder)
{
    if (path == folder) {
        return true;
    }
    const std::string prefix = !folder.empty() && folder.back() == '/' ? folder : folder + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
}

std::optional<std::string> realPath(const std::string& path)
{
    // realpath allocates its result, which is freed with std::free; a path with a missing part
    // gives nothing.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) {
        return std::nullopt;
    }
    return std::string(resolved.get());
}

// The item's own place with the links on the way to it resolved, the item itself left as it is.
std::optional<std::string> realPlaceOf(const std::string& path)
{
    // Only the parent is resolved, so a source that is itself a link is placed where the link
    // sits, not where it points.
    const auto folder = realPath(pathtext::deletingLastPathComponent(path));
    if (!folder) {
        return std::nullopt;
    }
    return appendingComponent(*folder, pathtext::lastPathComponent(path));
}

// Also through links: a destination whose real path lies in the source's real place.
bool destinationInsideSource(const std::string& source, const std::string& destination,
                             const std::optional<std::string>& realDestination)
{
    // The plain text test comes first: copying "/a" into "/a/b" is refused without any lookup.
    // Then the real places catch a destination that reaches into the source through a link.
    if (isSameOrInside(destination, source)) {
        return true;
    }
    const auto realSource = realPlaceOf(source);
    return realSource && realDestination && isSameOrInside(*realDestination, *realSource);
}

// Device and inode pick out one file, whatever path led to it.
bool sameItem(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Replacing `target` must never take the source with it: refused when both are one item (by device and
// inode, whatever path led there; a link to the target counts too) or when the source lies inside it.
void checkReplacementKeepsSource(const std::string& source, const std::string& target)
{
    // With nothing at the target, nothing gets replaced and there is nothing to check.
    const auto targetInfo = lstatOf(target);
    if (!targetInfo) {
        return;
    }
    const auto sourceInfo = lstatOf(source);
    const auto sourceFollowed = statOf(source);
    // Comparing both the source itself and what it points to catches a source that is a link to
    // the target.
    if ((sourceInfo && sameItem(*sourceInfo, *targetInfo)) || (sourceFollowed && sameItem(*sourceFollowed, *targetInfo))) {
        throw FileOperationError::operationFailed("Cannot replace an item with itself.");
    }
    // Only a folder can contain the source, so any other target passes here.
    if (!S_ISDIR(targetInfo->st_mode)) {
        return;
    }
    const auto realSource = realPlaceOf(source);
    const auto realTarget = realPlaceOf(target);
    // For example, replacing "/x" with "/x/y/x" would delete the source along with "/x". The real
    // places catch the same case when it is reached through links.
    if (isSameOrInside(source, target) || (realSource && realTarget && isSameOrInside(*realSource, *realTarget))) {
        throw FileOperationError::operationFailed("Cannot replace an item that contains the source.");
    }
}

// A regular file, links followed: streamed. Anything else is copied whole as it is.
bool isStreamable(const std::string& path)
{
    // Links are followed, so a link to a regular file is streamed as that file.
    const auto info = statOf(path);
    return info && S_ISREG(info->st_mode);
}

enum class TransferKind { copy, move };

// One batch: its counters, its clock and its result.
class Batch {
public:
    // The batch keeps references to the sources, destination and callback, so it must not outlive
    // the call that built it. The real destination and the byte total are worked out once, here.
    Batch(TransferKind kind, const std::vector<std::string>& sources, const std::string& destination,
          ConflictPolicy policy, const TransferCancellationToken* cancellation, const ProgressCallback& onProgress)
        : kind_(kind), sources_(sources), destination_(destination), policy_(policy), cancellation_(cancellation),
          onProgress_(onProgress), standardDestination_(standardized(destination)),
          realDestination_(realPath(standardDestination_)), totalBytes_(estimateTotalBytes(sources)),
          start_(std::chrono::steady_clock::now())
    {
    }

    FileOperationBatchResult run()
    {
        // What copies into the destination left when their process was killed goes before new ones come.
        if (!sources_.empty()) {
            // An empty batch leaves the destination untouched.
            copying::removeStaleTemporaryItems(standardDestination_);
        }
        const auto total = static_cast<std::int64_t>(sources_.size());
        // Cancellation is checked before each item; an item already under way is stopped only
        // through the token given to streaming.
        for (std::int64_t index = 0; index < total; ++index) {
            if (cancellation_ != nullptr && cancellation_->isCancelled()) {
                result_.cancelled = true;
                break;
            }
            if (!transferOne(index)) {
                break;
            }
        }
        // The final report counts the recorded pairs as done and gives no current name.
        report(static_cast<std::int64_t>(result_.createdOrMovedPairs.size()), std::string());
        if (!result_.createdOrMovedPairs.empty()) {
            // A copy's undo only needs the new paths; a move's undo needs each source and target
            // pair. Items sent to the Trash are attached so that the undo can restore them.
            if (kind_ == TransferKind::copy) {
                std::vector<std::string> copies;
                for (const auto& pair : result_.createdOrMovedPairs) {
                    copies.push_back(pair.to);
                }
                result_.undoAction = UndoableFileAction::copied(std::move(copies));
            } else {
                result_.undoAction = UndoableFileAction::moved(result_.createdOrMovedPairs);
            }
            if (!replacedItems_.empty()) {
                result_.undoAction = result_.undoAction->withReplacedItems(std::move(replacedItems_));
            }
        }
        // A move never reports a clone, even when a move across devices copied by cloning.
        if (kind_ == TransferKind::move) {
            result_.usedAPFSClone = false;
        }
        return std::move(result_);
    }

private:
    // False when the batch is to stop (cancelled).
    bool transferOne(std::int64_t index)
    {
        const std::string source = standardized(sources_[static_cast<std::size_t>(index)]);
        const std::string name = pathtext::lastPathComponent(source);
        currentIndex_ = index;
        currentName_ = name;
        // Reported before the work starts, so the index is the number of items finished so far.
        report(index, name);

        // A refused item is recorded as an error, and the batch goes on.
        if (destinationInsideSource(source, standardDestination_, realDestination_)) {
            result_.errors.push_back(FileOperationError::destinationInsideSource(name).errorDescription());
            return true;
        }
        const std::string target = appendingComponent(standardDestination_, name);
        // Moving an item onto its own place is skipped. Copying it goes on to
        // resolveConflictTarget, which gives it a free numbered name.
        if (kind_ == TransferKind::move && target == source) {
            ++result_.skippedCount;
            return true;
        }
        try {
            // Depending on the policy and what is already there, this gives the target itself, a
            // free name, or nothing for a skip.
            const auto resolved = resolveConflictTarget(target, source, policy_);
            if (!resolved) {
                ++result_.skippedCount;
                return true;
            }
            Placement placement = Placement::keepExisting;
            // Replacement is used only when the policy overwrites and something really is at the
            // resolved path; a keepBoth name is free, so it keeps keepExisting.
            if ((policy_ == ConflictPolicy::overwrite || policy_ == ConflictPolicy::overwriteIfNewer)
                && lstatOf(*resolved)) {
                checkReplacementKeepsSource(source, *resolved);
                // What is replaced goes to the Trash, so that the undo of the batch can give it back.
                placement = Placement::replaceKeepingOldInTrash;
            }
            // Cleared so that a replaced record left from the previous item is never counted for
            // this one.
            replaced_.reset();
            if (kind_ == TransferKind::copy) {
                copyItem(source, *resolved, placement);
            } else {
                moveItem(source, *resolved, placement);
            }
            // The pair is recorded only after the copy or move has returned.
            result_.createdOrMovedPairs.push_back(URLPair{source, *resolved});
            noteReplaced(name);
        } catch (const copying::ReplacedItemLeftOver& error) {
            // The item did arrive; only the removal of the one it replaced is incomplete.
            result_.createdOrMovedPairs.push_back(URLPair{source, leftOverTarget_});
            result_.errors.push_back(name + ": " + error.what());
        } catch (const FileOperationError& error) {
            // A cancellation stops the whole batch and marks it cancelled; any other error is
            // recorded under the item's name, and the batch goes on.
            if (error.isCancellation()) {
                result_.cancelled = true;
                return false;
            }
            result_.errors.push_back(name + ": " + error.errorDescription());
        } catch (const std::exception& error) {
            result_.errors.push_back(name + ": " + localizedDescription(error));
        }
        return true;
    }

    void copyItem(const std::string& source, const std::string& resolved, Placement placement)
    {
        leftOverTarget_ = resolved;
        // A clone is tried first. When it succeeds, the source's whole size is added to the byte
        // count at once.
        if (copying::cloneRegularFile(source, resolved, placement, cloneMemo_, &replaced_)) {
            completedBytes_ += singleItemBytes(source);
            result_.usedAPFSClone = true;
            return;
        }
        // Folders, links and other items that are not regular files are copied whole. Their
        // progress adds singleItemBytes, which is 0 for a folder.
        if (!isStreamable(source)) {
            const auto copied = copying::copyItemWhole(source, resolved, placement, cloneMemo_, &replaced_);
            completedBytes_ += singleItemBytes(source);
            if (copied.wasCloned()) {
                result_.usedAPFSClone = true;
            }
            return;
        }
        // A regular file that was not cloned is streamed in chunks, with progress after each
        // chunk.
        stream(source, resolved, placement);
    }

    void moveItem(const std::string& source, const std::string& resolved, Placement placement)
    {
        leftOverTarget_ = resolved;
        const auto sourceInfo = lstatOf(source);
        // This is the destination as given, not the standardized one.
        const auto destinationInfo = lstatOf(destination_);
        // Matching devices suggest a rename can do the move, so it is tried first.
        if (sourceInfo && destinationInfo && sourceInfo->st_dev == destinationInfo->st_dev) {
            try {
                replaced_ = copying::placeItem(source, resolved, placement);
                // The size is read at the new place because the source path is gone after the
                // rename.
                completedBytes_ += singleItemBytes(resolved);
                return;
            } catch (const std::system_error& error) {
                // Equal device numbers do not promise one mount (bind mounts): go the long way.
                if (error.code() != std::errc::cross_device_link
                    || dynamic_cast<const copying::ReplacedItemLeftOver*>(&error) != nullptr) {
                    throw;
                }
            }
        }
        // Items that are not regular files still try a rename first; only a cross-device failure
        // turns the move into a whole copy followed by removing the source.
        if (!isStreamable(source)) {
            try {
                replaced_ = copying::placeItem(source, resolved, placement);
            } catch (const std::system_error& error) {
                if (error.code() != std::errc::cross_device_link
                    || dynamic_cast<const copying::ReplacedItemLeftOver*>(&error) != nullptr) {
                    throw;
                }
                removingSourceAfter(source,
                                    [&] { copying::copyItemWhole(source, resolved, placement, cloneMemo_, &replaced_); });
            }
            completedBytes_ += singleItemBytes(resolved);
            return;
        }
        // A regular file on another device is streamed across, and the source is then removed.
        removingSourceAfter(source, [&] { stream(source, resolved, placement); });
    }

    // A move by copying: the source goes once its copy is in place. A complete copy whose source cannot
    // be removed stays where it is and is not recorded as moved.
    template <typename CopyStep>
    static void removingSourceAfter(const std::string& source, CopyStep&& copy)
    {
        // After ReplacedItemLeftOver the item did arrive, so the source is removed before the
        // error is rethrown. Any other exception leaves the source where it is.
        try {
            copy();
        } catch (const copying::ReplacedItemLeftOver&) {
            copying::removeItemTree(source);
            throw;
        }
        copying::removeItemTree(source);
    }

    void stream(const std::string& source, const std::string& resolved, Placement placement)
    {
        // Each chunk adds its bytes and reports with the index and name that transferOne set for
        // the current item.
        copying::streamRegularFile(
            source, resolved, kTransferChunkSize, cancellation_,
            [this](std::int64_t bytes) {
                completedBytes_ += bytes;
                report(currentIndex_, currentName_);
            },
            placement, &replaced_);
    }

    // The item replaced by the one just placed: kept for the undo when it went to the Trash, said when it
    // could only be deleted.
    void noteReplaced(const std::string& name)
    {
        if (!replaced_) {
            return;
        }
        if (replaced_->trashedPath) {
            replacedItems_.push_back(URLPair{replaced_->originalPath, *replaced_->trashedPath});
        } else {
            result_.errors.push_back(name + ": The replaced item could not be moved to the Trash and was deleted ("
                                     + replaced_->trashFailure + ").");
        }
        replaced_.reset();
    }

    // The speed is bytes done over seconds elapsed, with time floored at 1 ms so an early report
    // never divides by zero. 5,000,000 bytes after 2 s gives 2,500,000 bytes per second.
    void report(std::int64_t completedItems, const std::string& name)
    {
        if (!onProgress_) {
            return;
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        onProgress_(TransferProgressUpdate{completedItems, static_cast<std::int64_t>(sources_.size()), completedBytes_,
                                           totalBytes_, name,
                                           static_cast<double>(completedBytes_) / std::max(elapsed, 0.001)});
    }

    TransferKind kind_;
    const std::vector<std::string>& sources_;
    const std::string& destination_;
    ConflictPolicy policy_;
    const TransferCancellationToken* cancellation_;
    const ProgressCallback& onProgress_;
    std::string standardDestination_;
    // Looked up once: the links on the way to the destination do not change during a batch of our own.
    std::optional<std::string> realDestination_;
    // Summed from the top-level items only, so a folder adds 0 to the total.
    std::int64_t totalBytes_;
    std::int64_t completedBytes_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::int64_t currentIndex_ = 0;
    std::string currentName_;
    std::string leftOverTarget_;
    // The item that the current placement replaced, filled by the copying helpers through a
    // pointer or from placeItem's return value.
    std::optional<copying::ReplacedItem> replaced_;
    std::vector<URLPair> replacedItems_;
    // One memo is shared by every clone and whole copy in the batch.
    copying::CloneMemo cloneMemo_;
    FileOperationBatchResult result_;
};

} // namespace

// Sizes come from lstat, so a link counts at its own size. A folder, a negative size or an
// unreadable item counts as 0.
std::int64_t singleItemBytes(const std::string& url)
{
    vexo::assertNotOnMainThread("FileOperationsEngine::singleItemBytes");
    const auto info = lstatOf(url);
    if (!info || S_ISDIR(info->st_mode) || info->st_size < 0) {
        return 0;
    }
    return static_cast<std::int64_t>(info->st_size);
}

// Adds the sizes of the listed items only; folders are not descended into.
std::int64_t estimateTotalBytes(const std::vector<std::string>& urls)
{
    vexo::assertNotOnMainThread("FileOperationsEngine::estimateTotalBytes");
    std::int64_t total = 0;
    for (const auto& url : urls) {
        total += singleItemBytes(url);
    }
    return total;
}

std::optional<std::string> resolveConflictTarget(const std::string& target, const std::string& source,
                                                 ConflictPolicy policy)
{
    vexo::assertNotOnMainThread("FileOperationsEngine::resolveConflictTarget");
    if (!lstatOf(target)) {
        return target;
    }
    if (standardized(target) == standardized(source)) {
        return uniqueAvailableURL(target);
    }
    switch (policy) {
    case ConflictPolicy::keepBoth:
        return uniqueAvailableURL(target);
    case ConflictPolicy::overwrite:
        return target;
    case ConflictPolicy::overwriteIfNewer:
        if (modificationSecondsOrDistantPast(source) - modificationSecondsOrDistantPast(target) > 1.0) {
            return target;
        }
        return std::nullopt;
    case ConflictPolicy::skip:
        return std::nullopt;
    }
    // Reached only with a value outside the enum, which is treated as a skip.
    return std::nullopt;
}

FileOperationBatchResult copyItems(const std::vector<std::string>& sources, const std::string& destination,
                                   ConflictPolicy conflictPolicy, const TransferCancellationToken* cancellation,
                                   const ProgressCallback& onProgress)
{
    vexo::assertNotOnMainThread("FileOperationsEngine::copyItems");
    return Batch(TransferKind::copy, sources, destination, conflictPolicy, cancellation, onProgress).run();
}

FileOperationBatchResult moveItems(const std::vector<std::string>& sources, const std::string& destination,
                                   ConflictPolicy conflictPolicy, const TransferCancellationToken* cancellation,
                                   const ProgressCallback& onProgress)
{
    vexo::assertNotOnMainThread("FileOperationsEngine::moveItems");
    return Batch(TransferKind::move, sources, destination, conflictPolicy, cancellation, onProgress).run();
}

// Each item is copied on its own into its own folder with keepBoth. Since its target is itself, it
// always lands under a free numbered name such as "x (2)". Pairs, errors and clone use are
// gathered, and one undo is built from all the copies.
FileOperationBatchResult duplicateItems(const std::vector<std::string>& urls)
{
    vexo::assertNotOnMainThread("FileOperationsEngine::duplicateItems");
    FileOperationBatchResult combined;
    for (const auto& url : urls) {
        auto one = copyItems({url}, pathtext::deletingLastPathComponent(url), ConflictPolicy::keepBoth);
        combined.createdOrMovedPairs.insert(combined.createdOrMovedPairs.end(), one.createdOrMovedPairs.begin(),
                                            one.createdOrMovedPairs.end());
        combined.errors.insert(combined.errors.end(), one.errors.begin(), one.errors.end());
        combined.usedAPFSClone = combined.usedAPFSClone || one.usedAPFSClone;
    }
    if (!combined.createdOrMovedPairs.empty()) {
        std::vector<std::string> copies;
        for (const auto& pair : combined.createdOrMovedPairs) {
            copies.push_back(pair.to);
        }
        combined.undoAction = UndoableFileAction::copied(std::move(copies));
    }
    return combined;
}

// Lists each source whose name is already taken in the destination, with the sizes of both sides
// (0 for a folder) and their modification dates. A source that is its own target is left out
// because it always gets a free name. The conflict counts as a folder when either side is one.
std::vector<TransferConflictItem> detectConflicts(const std::vector<std::string>& sources,
                                                  const std::string& destination)
{
    vexo::assertNotOnMainThread("FileOperationsEngine::detectConflicts");
    const std::string folder = standardized(destination);
    std::vector<TransferConflictItem> conflicts;
    for (const auto& url : sources) {
        const std::string source = standardized(url);
        const std::string name = pathtext::lastPathComponent(source);
        const std::string target = standardized(appendingComponent(folder, name));
        if (target == source) {
            continue;
        }
        const auto targetInfo = lstatOf(target);
        if (!targetInfo) {
            continue;
        }
        const auto sourceInfo = lstatOf(source);
        auto sizeOf = [](const std::optional<struct stat>& info) -> std::int64_t {
            return info && !S_ISDIR(info->st_mode) ? static_cast<std::int64_t>(info->st_size) : 0;
        };
        auto dateOf = [](const std::optional<struct stat>& info) -> std::optional<vexo::Date> {
            return info ? std::optional(modificationDate(*info)) : std::nullopt;
        };
        const bool isDirectory = (sourceInfo && S_ISDIR(sourceInfo->st_mode)) || S_ISDIR(targetInfo->st_mode);
        conflicts.emplace_back(name, source, target, isDirectory, sizeOf(sourceInfo), sizeOf(targetInfo),
                               dateOf(sourceInfo), dateOf(targetInfo));
    }
    return conflicts;
}

} // namespace FileOperationsEngine
