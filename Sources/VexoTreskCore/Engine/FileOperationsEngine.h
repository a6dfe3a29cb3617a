// The file operations of the application and the command-line tool: naming and creating items, streamed
// copies, and copy, move and duplicate batches with conflict policies, progress and cancellation.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VexoTreskCore/Engine/FileOperationError.h"
#include "VexoTreskCore/Models/InspectionModels.h"
#include "VexoTreskCore/Models/OperationsModels.h"
#include "VexoTreskCore/Models/TransferCancellationToken.h"

// URLs are paths. Every operation is synchronous, keeps no state and may be called from any thread;
// callbacks run on the calling thread. A token, when given, must outlive the call.
namespace FileOperationsEngine {

using ProgressCallback = std::function<void(const TransferProgressUpdate&)>;
using BytesWrittenCallback = std::function<void(std::int64_t)>;

// The chunk size of the batches' streamed copies (1 MiB).
inline constexpr std::int64_t kTransferChunkSize = 1048576;

// --- Naming and creating single items ---

// The name trimmed of white space and line breaks. Throws FileOperationError::invalidName carrying the
// name as given when it is empty after trimming, "." or "..", or contains "/" or NUL.
std::string validateSingleName(const std::string& name);
// The wanted path when free, else "Stem (n).ext" for the first free n in 2...9999, else
// "Stem-XXXXXX.ext" with six random characters (not checked). Never throws.
std::string uniqueAvailableURL(const std::string& url);
// Each returns the new item's standardized path. Name errors come before any change; a failed system
// call throws std::system_error.
std::string createFolder(const std::string& name, const std::string& parent);
// Content must be valid UTF-8. With makeExecutableIfShell, a ".sh" file or one starting with "#!" gets 0755.
std::string createFile(const std::string& name, const std::string& content, const std::string& parent,
                       bool makeExecutableIfShell);
std::string renameItem(const std::string& url, const std::string& newName);
// An absolute link to the item; made beside the item it is named "<name> symlink".
std::string createSymlink(const std::string& item, const std::string& folder);

// --- Streamed copy of one regular file ---

// Copies in chunks of chunkSize bytes into an anonymous file beside the target (a hidden ".part" file
// where the file system has none), flushed to disk, then puts it in place, replacing an existing item
// only once the copy is complete. Throws
// FileOperationError (the cancellation marker, "Cannot create destination file.") or std::system_error.
void copyRegularFileStreaming(const std::string& from, const std::string& to, std::int64_t chunkSize,
                              const TransferCancellationToken* cancellation = nullptr,
                              const BytesWrittenCallback& onBytesWritten = {});

// --- Transfers ---

// Never throw: each failed item becomes one text in the result's errors.
FileOperationBatchResult copyItems(const std::vector<std::string>& sources, const std::string& destination,
                                   ConflictPolicy conflictPolicy,
                                   const TransferCancellationToken* cancellation = nullptr,
                                   const ProgressCallback& onProgress = {});
FileOperationBatchResult moveItems(const std::vector<std::string>& sources, const std::string& destination,
                                   ConflictPolicy conflictPolicy,
                                   const TransferCancellationToken* cancellation = nullptr,
                                   const ProgressCallback& onProgress = {});
// Copies each item into its own folder under a free name.
FileOperationBatchResult duplicateItems(const std::vector<std::string>& urls);
// The sources whose name already exists in the destination, in source order.
std::vector<TransferConflictItem> detectConflicts(const std::vector<std::string>& sources,
                                                  const std::string& destination);

// The path to write to, or nothing when the item is to be skipped. An item copied into its own folder
// always gets a free name.
std::optional<std::string> resolveConflictTarget(const std::string& target, const std::string& source,
                                                 ConflictPolicy policy);
// Sizes of the items that are not folders (links not followed); unreadable items count 0.
std::int64_t estimateTotalBytes(const std::vector<std::string>& urls);
std::int64_t singleItemBytes(const std::string& url);

// --- Trash, permanent deletion and undo ---
// None throws: each failed item is one text, and the other items go on.

// What a permanent deletion or the emptying of the Trash did.
struct RemovalResult {
    std::int64_t removedCount = 0;
    // The item's name, ": " and the description.
    std::vector<std::string> errors;

    friend bool operator==(const RemovalResult&, const RemovalResult&) = default;
};

struct UndoResult {
    // The action that redoes the undo: the items that were handled, in the action's own order. Absent when
    // none was.
    std::optional<UndoableFileAction> inverse;
    // The description alone, one per failed item.
    std::vector<std::string> errors;

    friend bool operator==(const UndoResult&, const UndoResult&) = default;
};

// Moves each item to the Trash of its own file system (never copying) and records where it went.
FileOperationBatchResult trashItems(const std::vector<std::string>& urls);
// Removes each item (the standardized path) with everything under it; links are removed, never followed.
RemovalResult deletePermanently(const std::vector<std::string>& urls);
// The same for the paths as given; only the error texts.
std::vector<std::string> permanentlyDeleteItems(const std::vector<std::string>& urls);
// Reverts the action, its last item first. Moves back never replace what now occupies a place; an item
// that leaves a Trash loses its info file, one put back into a Trash gets a new one.
UndoResult undo(const UndoableFileAction& action);
// The home Trash's "files" folder; the only one counted and emptied.
std::string userTrashURL();
// Items in the user's Trash other than ".DS_Store"; 0 when it cannot be read.
std::int64_t trashItemCount();
// Removes every item of the user's Trash with its info file; (0, no errors) when it cannot be read.
RemovalResult emptyUserTrash();

// --- Junk cleaning ---

// Removes (or with dryRun only lists) ".DS_Store" files and AppleDouble "._" files below the folder,
// staying on its file system and out of ".app", ".bundle" and ".framework" folders. Never throws.
JunkCleanReport cleanMacOSJunk(const std::string& root, bool dryRun);

} // namespace FileOperationsEngine
