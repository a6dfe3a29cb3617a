// A comparison of two folder trees, its verdicts and counts, and what a synchronisation did.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/Platform/Date.h"
#include "VexoKit/Utilities/RawValueEnum.h"

// The verdict on one relative path.
enum class DiffItemStatus { onlyLeft, onlyRight, newerLeft, newerRight, differentContent, identical };

template <>
struct RawValueTable<DiffItemStatus> {
    static constexpr std::pair<DiffItemStatus, std::string_view> entries[] = {
        {DiffItemStatus::onlyLeft, "onlyLeft"},
        {DiffItemStatus::onlyRight, "onlyRight"},
        {DiffItemStatus::newerLeft, "newerLeft"},
        {DiffItemStatus::newerRight, "newerRight"},
        {DiffItemStatus::differentContent, "differentContent"},
        {DiffItemStatus::identical, "identical"},
    };
};

std::string label(DiffItemStatus status, VexoLanguage language);

enum class DirectorySyncMode { leftToRight, rightToLeft, twoWayNewest, mirrorLeftToRight };

template <>
struct RawValueTable<DirectorySyncMode> {
    static constexpr std::pair<DirectorySyncMode, std::string_view> entries[] = {
        {DirectorySyncMode::leftToRight, "leftToRight"},
        {DirectorySyncMode::rightToLeft, "rightToLeft"},
        {DirectorySyncMode::twoWayNewest, "twoWayNewest"},
        {DirectorySyncMode::mirrorLeftToRight, "mirrorLeftToRight"},
    };
};

inline std::string id(DirectorySyncMode mode) { return rawValue(mode); }
std::string label(DirectorySyncMode mode, VexoLanguage language);

// One relative path and what each side holds there.
class DirectoryDiffItem {
public:
    DirectoryDiffItem(std::string relativePath, bool isDirectory, std::optional<std::string> leftURL,
                      std::optional<std::string> rightURL, std::optional<std::int64_t> leftSize,
                      std::optional<std::int64_t> rightSize, std::optional<vexo::Date> leftModified,
                      std::optional<vexo::Date> rightModified, DiffItemStatus status);

    // The relative path: one item per path whatever the sides hold.
    const std::string& id() const { return id_; }
    // Below its root, no leading "/", components joined by "/".
    const std::string& relativePath() const { return relativePath_; }
    // The left side's kind when both sides hold the item.
    bool isDirectory() const { return isDirectory_; }
    const std::optional<std::string>& leftURL() const { return leftURL_; }
    const std::optional<std::string>& rightURL() const { return rightURL_; }
    const std::optional<std::int64_t>& leftSize() const { return leftSize_; }
    const std::optional<std::int64_t>& rightSize() const { return rightSize_; }
    const std::optional<vexo::Date>& leftModified() const { return leftModified_; }
    const std::optional<vexo::Date>& rightModified() const { return rightModified_; }
    DiffItemStatus status() const { return status_; }

    friend bool operator==(const DirectoryDiffItem&, const DirectoryDiffItem&) = default;

private:
    std::string id_;
    std::string relativePath_;
    bool isDirectory_;
    std::optional<std::string> leftURL_;
    std::optional<std::string> rightURL_;
    std::optional<std::int64_t> leftSize_;
    std::optional<std::int64_t> rightSize_;
    std::optional<vexo::Date> leftModified_;
    std::optional<vexo::Date> rightModified_;
    DiffItemStatus status_;
};

// What one side's scan could not read. A side with gaps is not the whole truth: an item it lacks may
// well exist.
struct DirectoryScanGaps {
    // The root could not be read at all (missing, not a folder, no permission): the system's text.
    std::optional<std::string> rootError;
    // Folders whose contents could not be read, or not whole, by relative path.
    std::vector<std::string> unreadableFolders;
    // The scan stopped at the entry cap before the whole tree was read.
    bool reachedEntryCap = false;
    // The scan was cancelled before the whole tree was read.
    bool interrupted = false;

    bool isComplete() const { return !rootError && unreadableFolders.empty() && !reachedEntryCap && !interrupted; }
    // Whether the item at `relativePath` (or anything below it) may hold more than the scan saw.
    bool mayHideItemsAt(const std::string& relativePath) const;

    friend bool operator==(const DirectoryScanGaps&, const DirectoryScanGaps&) = default;
};

// The whole comparison. The counts are derived from the items on every read; together they add up
// to the number of items.
struct DirectoryDiffReport {
    std::string leftRoot;
    std::string rightRoot;
    // Ascending by relative path.
    std::vector<DirectoryDiffItem> items;
    double durationSeconds;
    bool comparedByHash;
    DirectoryScanGaps leftGaps = {};
    DirectoryScanGaps rightGaps = {};

    // Both sides were read whole: every item of either side is in the report.
    bool isComplete() const { return leftGaps.isComplete() && rightGaps.isComplete(); }
    // The absolute paths that could not be read: unreadable roots first, then unreadable folders, left
    // side before right.
    std::vector<std::string> unreadablePaths() const;

    std::int64_t onlyLeftCount() const;
    std::int64_t onlyRightCount() const;
    // newerLeft, newerRight and differentContent.
    std::int64_t changedCount() const;
    std::int64_t identicalCount() const;

    friend bool operator==(const DirectoryDiffReport&, const DirectoryDiffReport&) = default;
};

struct DirectorySyncResult {
    std::int64_t copiedCount;
    std::int64_t updatedCount;
    std::int64_t trashedCount;
    // One per failed item: its name (its relative path when trashing failed), ": " and the error.
    std::vector<std::string> errors;

    friend bool operator==(const DirectorySyncResult&, const DirectorySyncResult&) = default;
};
