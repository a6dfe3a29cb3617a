// The records the file operations share: their typed error, the progress report and the batch result.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoTreskCore/Models/OperationsModels.h"

// The engines' own failures. Every case carries one text; the description is built when it is read,
// in the language then in force.
class FileOperationError : public std::exception {
public:
    enum class Kind { invalidDestination, destinationInsideSource, nameAlreadyExists, invalidName, operationFailed };

    // Raised by a streamed copy that finds its token cancelled; batches turn it into their cancelled flag.
    static constexpr std::string_view kCancellationMarker = "__cancelled__";

    static FileOperationError invalidDestination(std::string message) { return {Kind::invalidDestination, std::move(message)}; }
    static FileOperationError destinationInsideSource(std::string name) { return {Kind::destinationInsideSource, std::move(name)}; }
    static FileOperationError nameAlreadyExists(std::string name) { return {Kind::nameAlreadyExists, std::move(name)}; }
    static FileOperationError invalidName(std::string name) { return {Kind::invalidName, std::move(name)}; }
    static FileOperationError operationFailed(std::string message) { return {Kind::operationFailed, std::move(message)}; }
    static FileOperationError cancelled() { return operationFailed(std::string(kCancellationMarker)); }

    Kind kind() const { return kind_; }
    // The message, name or refused text the case carries.
    const std::string& value() const { return value_; }
    bool isCancellation() const { return kind_ == Kind::operationFailed && value_ == kCancellationMarker; }

    // In VexoLanguages::current().
    std::string errorDescription() const;
    std::string description(VexoLanguage language) const;
    // The English description.
    const char* what() const noexcept override { return english_.c_str(); }

    friend bool operator==(const FileOperationError& a, const FileOperationError& b)
    {
        return a.kind_ == b.kind_ && a.value_ == b.value_;
    }

private:
    FileOperationError(Kind kind, std::string value);

    Kind kind_;
    std::string value_;
    std::string english_;
};

// The text a per-item error list shows for a caught failure: a FileOperationError's description, else
// the exception's own text (for a failed system call: the call, " failed: " and the C library's text).
std::string localizedDescription(const std::exception& error);

// Where a batch stands; made before each item, after each streamed chunk and once at the end.
struct TransferProgressUpdate {
    // While running: the 0-based position of the item being worked on. Final report: items that arrived.
    std::int64_t completedItems = 0;
    std::int64_t totalItems = 0;
    std::int64_t completedBytes = 0;
    // The estimate made when the batch started.
    std::int64_t totalBytes = 0;
    // Empty in the final report.
    std::string currentItemName;
    double bytesPerSecond = 0.0;

    friend bool operator==(const TransferProgressUpdate&, const TransferProgressUpdate&) = default;
};

// What a batch operation (copy, move, duplicate, trash) did.
struct FileOperationBatchResult {
    // One pair per item that arrived, in source order: the standardized source and where the item is now.
    std::vector<URLPair> createdOrMovedPairs;
    // Absent when no item arrived.
    std::optional<UndoableFileAction> undoAction;
    // True when at least one item was cloned (a reflink).
    bool usedAPFSClone = false;
    // Items left alone by the conflict policy or, in a move, already in the destination folder.
    std::int64_t skippedCount = 0;
    bool cancelled = false;
    // One text per failed item, in source order.
    std::vector<std::string> errors;

    friend bool operator==(const FileOperationBatchResult&, const FileOperationBatchResult&) = default;
};
