// The file operations of the application and the command-line tool: naming and creating items, streamed
// copies, and copy, move and duplicate batches with conflict policies, progress and cancellation.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VexoTreskCore/Engine/FileOperationError.h"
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

// Copies in chunks of chunkSize bytes through a hidden ".part" file beside the target, flushed to disk,
// then puts it in place, replacing an existing item only once the copy is complete. Throws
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

} // namespace FileOperationsEngine
