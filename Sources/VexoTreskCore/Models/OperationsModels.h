// What a copy, move or other transfer needs and leaves behind: the clash rule, the clashes, the job's
// progress, the undoable action and the application's own file clipboard. URLs are paths kept as bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/Platform/Date.h"
#include "VexoKit/Utilities/RawValueEnum.h"

// What happens to an item whose name already exists in the target folder. Part of the settings' JSON.
enum class ConflictPolicy { keepBoth, overwrite, overwriteIfNewer, skip };

template <>
struct RawValueTable<ConflictPolicy> {
    static constexpr std::pair<ConflictPolicy, std::string_view> entries[] = {
        {ConflictPolicy::keepBoth, "keepBoth"},
        {ConflictPolicy::overwrite, "overwrite"},
        {ConflictPolicy::overwriteIfNewer, "overwriteIfNewer"},
        {ConflictPolicy::skip, "skip"},
    };
};

inline std::string id(ConflictPolicy policy) { return rawValue(policy); }
std::string label(ConflictPolicy policy, VexoLanguage language);

// One source whose name already exists in the target folder, found before the transfer starts.
class TransferConflictItem {
public:
    TransferConflictItem(std::string name, std::string sourceURL, std::string destinationURL, bool isDirectory,
                         std::int64_t sourceSizeBytes, std::int64_t destinationSizeBytes,
                         std::optional<vexo::Date> sourceModifiedAt, std::optional<vexo::Date> destinationModifiedAt);

    // The existing item's path: two clashes over the same target share it.
    const std::string& id() const { return id_; }
    const std::string& name() const { return name_; }
    const std::string& sourceURL() const { return sourceURL_; }
    const std::string& destinationURL() const { return destinationURL_; }
    bool isDirectory() const { return isDirectory_; }
    std::int64_t sourceSizeBytes() const { return sourceSizeBytes_; }
    std::int64_t destinationSizeBytes() const { return destinationSizeBytes_; }
    const std::optional<vexo::Date>& sourceModifiedAt() const { return sourceModifiedAt_; }
    const std::optional<vexo::Date>& destinationModifiedAt() const { return destinationModifiedAt_; }

    // More than one second apart counts, so that coarse file-system timestamps do not make a side newer.
    bool isSourceNewer() const;
    bool isDestinationNewer() const;
    bool isSourceLarger() const;

    friend bool operator==(const TransferConflictItem&, const TransferConflictItem&) = default;

private:
    std::string id_;
    std::string name_;
    std::string sourceURL_;
    std::string destinationURL_;
    bool isDirectory_;
    std::int64_t sourceSizeBytes_;
    std::int64_t destinationSizeBytes_;
    std::optional<vexo::Date> sourceModifiedAt_;
    std::optional<vexo::Date> destinationModifiedAt_;
};

enum class TransferJobKind { copy, move, extract, compress, sync, trash };

template <>
struct RawValueTable<TransferJobKind> {
    static constexpr std::pair<TransferJobKind, std::string_view> entries[] = {
        {TransferJobKind::copy, "copy"},         {TransferJobKind::move, "move"},
        {TransferJobKind::extract, "extract"},   {TransferJobKind::compress, "compress"},
        {TransferJobKind::sync, "sync"},         {TransferJobKind::trash, "trash"},
    };
};

// Where a transfer stands; a failure carries its message as the transfer code wrote it.
class TransferJobStatus {
public:
    enum class State { queued, running, completed, cancelled, failed };

    static TransferJobStatus queued() { return TransferJobStatus(State::queued, {}); }
    static TransferJobStatus running() { return TransferJobStatus(State::running, {}); }
    static TransferJobStatus completed() { return TransferJobStatus(State::completed, {}); }
    static TransferJobStatus cancelled() { return TransferJobStatus(State::cancelled, {}); }
    static TransferJobStatus failed(std::string message) { return TransferJobStatus(State::failed, std::move(message)); }

    State state() const { return state_; }
    // Empty unless the state is failed.
    const std::string& failureMessage() const { return message_; }

    friend bool operator==(const TransferJobStatus&, const TransferJobStatus&) = default;

private:
    TransferJobStatus(State state, std::string message) : state_(state), message_(std::move(message)) {}

    State state_;
    std::string message_;
};

// One transfer as the drawer shows it. Identity, kind, title, item total and start are fixed; the
// progress members are written in place as reports arrive.
class TransferJobSnapshot {
public:
    TransferJobSnapshot(std::string id, TransferJobKind kind, std::string title, std::int64_t totalItems,
                        std::int64_t completedItems, std::int64_t totalBytes, std::int64_t completedBytes,
                        std::string currentItemName, double bytesPerSecond, bool usedAPFSClone,
                        TransferJobStatus status, vexo::Date startedAt);

    // Upper-case UUID text.
    const std::string& id() const { return id_; }
    TransferJobKind kind() const { return kind_; }
    const std::string& title() const { return title_; }
    std::int64_t totalItems() const { return totalItems_; }
    std::int64_t completedItems() const { return completedItems_; }
    // 0 or less when the total is not known.
    std::int64_t totalBytes() const { return totalBytes_; }
    std::int64_t completedBytes() const { return completedBytes_; }
    const std::string& currentItemName() const { return currentItemName_; }
    double bytesPerSecond() const { return bytesPerSecond_; }
    // True when a reflink clone was used.
    bool usedAPFSClone() const { return usedAPFSClone_; }
    const TransferJobStatus& status() const { return status_; }
    vexo::Date startedAt() const { return startedAt_; }

    void setCompletedItems(std::int64_t value) { completedItems_ = value; }
    void setTotalBytes(std::int64_t value) { totalBytes_ = value; }
    void setCompletedBytes(std::int64_t value) { completedBytes_ = value; }
    void setCurrentItemName(std::string value) { currentItemName_ = std::move(value); }
    void setBytesPerSecond(double value) { bytesPerSecond_ = value; }
    void setUsedAPFSClone(bool value) { usedAPFSClone_ = value; }
    void setStatus(TransferJobStatus value) { status_ = std::move(value); }

    // Between 0 and 1: by bytes when their total is known, else by items.
    double progressFraction() const;

    friend bool operator==(const TransferJobSnapshot&, const TransferJobSnapshot&) = default;

private:
    std::string id_;
    TransferJobKind kind_;
    std::string title_;
    std::int64_t totalItems_;
    std::int64_t completedItems_;
    std::int64_t totalBytes_;
    std::int64_t completedBytes_;
    std::string currentItemName_;
    double bytesPerSecond_;
    bool usedAPFSClone_;
    TransferJobStatus status_;
    vexo::Date startedAt_;
};

// Where an item was before an action and where it is after it.
struct URLPair {
    std::string from;
    std::string to;

    friend bool operator==(const URLPair&, const URLPair&) = default;
};

// A file action that can be reverted; the undo of one gives its inverse.
class UndoableFileAction {
public:
    enum class Kind { moved, copied, renamed, created, trashed };

    static UndoableFileAction moved(std::vector<URLPair> pairs) { return {Kind::moved, std::move(pairs), {}}; }
    static UndoableFileAction copied(std::vector<std::string> urls) { return {Kind::copied, {}, std::move(urls)}; }
    static UndoableFileAction renamed(std::vector<URLPair> pairs) { return {Kind::renamed, std::move(pairs), {}}; }
    static UndoableFileAction created(std::vector<std::string> urls) { return {Kind::created, {}, std::move(urls)}; }
    // `to` of each pair is the item's place inside the Trash.
    static UndoableFileAction trashed(std::vector<URLPair> pairs) { return {Kind::trashed, std::move(pairs), {}}; }

    Kind kind() const { return kind_; }
    // The list of moved, renamed and trashed; empty for the other kinds.
    const std::vector<URLPair>& pairs() const { return pairs_; }
    // The list of copied and created; empty for the other kinds.
    const std::vector<std::string>& urls() const { return urls_; }
    std::size_t itemCount() const { return pairs_.size() + urls_.size(); }

    // Items that the action's own items pushed out of their places (a copy or move that replaced them):
    // `from` is the place an item must return to, `to` where it is now (in a Trash, or back in its place
    // after an undo). Undoing the action moves each back from `to` to `from`: those headed into a Trash
    // before the action's own items, the others after them, so that each finds its place free.
    const std::vector<URLPair>& replacedItems() const { return replacedItems_; }
    UndoableFileAction withReplacedItems(std::vector<URLPair> replaced) const
    {
        UndoableFileAction copy = *this;
        copy.replacedItems_ = std::move(replaced);
        return copy;
    }

    // The undo and redo menus' text: "Move 3 item(s)".
    std::string description(VexoLanguage language) const;

    friend bool operator==(const UndoableFileAction&, const UndoableFileAction&) = default;

private:
    UndoableFileAction(Kind kind, std::vector<URLPair> pairs, std::vector<std::string> urls)
        : kind_(kind), pairs_(std::move(pairs)), urls_(std::move(urls))
    {
    }

    Kind kind_;
    std::vector<URLPair> pairs_;
    std::vector<std::string> urls_;
    std::vector<URLPair> replacedItems_;
};

enum class ClipboardMode { copy, cut };

template <>
struct RawValueTable<ClipboardMode> {
    static constexpr std::pair<ClipboardMode, std::string_view> entries[] = {
        {ClipboardMode::copy, "copy"},
        {ClipboardMode::cut, "cut"},
    };
};

// The application's own file clipboard.
struct FileClipboardState {
    ClipboardMode mode;
    // In the order they were put on the clipboard.
    std::vector<std::string> urls;
    vexo::Date timestamp;

    // Each URL made absolute with "." and ".." resolved by text alone (links are not followed), so the
    // lists can dim cut items by their standardized paths.
    std::set<std::string> pathSet() const;

    friend bool operator==(const FileClipboardState&, const FileClipboardState&) = default;
};
