// The freedesktop.org Trash: putting items in the Trash of their own file system with the info file that
// lets this and other programs restore them, putting them back, listing and emptying the home Trash.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "VexoKit/Platform/FileSystem.h"

namespace vexo::trash {

// A refusal that no failed system call explains (no Trash can take the item, or the item holds the Trash).
class TrashError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// <dataHome>/Trash and its "files" folder, computed at call time.
std::string homeTrashDirectory();
std::string homeTrashFilesDirectory();

struct TrashedItem {
    // Where the item is now, inside a Trash's "files" folder.
    std::string trashedPath;
    // Its ".trashinfo" file.
    std::string infoPath;

    friend bool operator==(const TrashedItem&, const TrashedItem&) = default;
};

// Moves the item (a link itself, never what it points to) into the Trash of its own file system: the home
// Trash when the item lies on that one's file system, else $topdir/.Trash/$uid (a real folder with the
// sticky bit) or $topdir/.Trash-$uid. Never copies between file systems. The info file is reserved
// before the item moves and removed again when the move fails. Throws std::system_error for a failed
// call and TrashError when no Trash can take the item. With `recordedPath`, the info file and the name in
// the Trash are those of that place instead (an item set aside under a temporary name on its way out).
TrashedItem moveToTrash(const std::string& path, const std::optional<std::string>& recordedPath = std::nullopt);

// An item directly inside a Trash's "files" folder, with the places that belong to it.
struct TrashSlot {
    std::string trashDirectory;
    // The item's name inside "files".
    std::string name;
    std::string trashedPath;
    std::string infoPath;
    // What relative "Path=" values start from: the data folder for the home Trash, else the top folder of
    // the file system.
    std::string baseDirectory;
    bool isHomeTrash = false;

    friend bool operator==(const TrashSlot&, const TrashSlot&) = default;
};

// The slot when `path` names an entry of the home Trash's "files" folder or of a $topdir/.Trash/$uid or
// $topdir/.Trash-$uid one (this user's) whose "info" folder exists; nothing otherwise. Reads no link.
std::optional<TrashSlot> slotOf(const std::string& path);

// Reserves the slot's info file (never replacing one) and records `originalPath` with the current time,
// for an item about to be moved into the slot. Keep the returned descriptor open until the item has
// arrived: its lock tells a cleaner that the info file is not a leftover. Throws std::system_error.
vexo::fs::UniqueFd writeInfo(const TrashSlot& slot, const std::string& originalPath);
// Removes the slot's info file; false when it is still there afterwards.
bool removeInfo(const TrashSlot& slot);

// Removes the info files of the Trash whose item is missing (left by a trash or an undo that was cut
// short), except those a live trash or undo holds and those another program wrote in the last moments.
// Returns how many went. Never throws.
std::int64_t removeInfoFilesWithoutItem(const std::string& trashDirectory);
// The Trash folder that holds a trashed item's info file.
std::string trashDirectoryOfInfo(const std::string& infoPath);

// Moves a trashed item to `destination` on the same file system, never replacing what is there, then
// removes its info file. Throws std::system_error (EXDEV across file systems) or TrashError when the path
// is not in a Trash.
void restore(const std::string& trashedPath, const std::string& destination);

struct TrashInfo {
    // Absolute: relative values are joined to the Trash's base folder.
    std::string originalPath;
    // As written: local time, YYYY-MM-DDThh:mm:ss.
    std::string deletionDate;

    friend bool operator==(const TrashInfo&, const TrashInfo&) = default;
};

// Nothing when the file cannot be read or has no "[Trash Info]" group with a decodable "Path=".
std::optional<TrashInfo> readInfo(const std::string& infoPath, const std::string& baseDirectory);

// The names in the home Trash's "files" folder, hidden ones included; nothing when it cannot be read.
std::optional<std::vector<std::string>> homeTrashNames();

struct ListedItem {
    std::string name;
    std::string trashedPath;
    // Absent when the item has no readable info file.
    std::optional<TrashInfo> info;

    friend bool operator==(const ListedItem&, const ListedItem&) = default;
};

// The items of the home Trash in the order the folder lists them; nothing when it cannot be read.
std::optional<std::vector<ListedItem>> listHomeTrash();

struct EmptyingFailure {
    std::string name;
    std::string message;
};

struct EmptyingOutcome {
    std::int64_t removedCount = 0;
    std::vector<EmptyingFailure> failures;
};

// Removes every item of the home Trash (whole trees, links removed themselves and never followed) with
// its info file, then the info files whose item is gone (fresh ones too, but not those a live trash or
// undo holds) and the "directorysizes" cache. An item that
// cannot be removed keeps its info file. A Trash that cannot be listed gives an empty outcome.
EmptyingOutcome emptyHomeTrash();

} // namespace vexo::trash
