// Moving items to the Trash, deleting them for good, counting and emptying the Trash, and undoing the
// recorded file actions.
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/TrashCan.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/StreamingCopy.h"

namespace FileOperationsEngine {

namespace {

namespace pathtext = vexo::pathtext;
using vexo::standardpath::standardized;

bool isCrossDevice(const std::system_error& error) { return error.code() == std::errc::cross_device_link; }

// A plain move that never replaces what is at `to`; across file systems the item is copied and the
// original removed once the copy is in place.
void moveWithoutReplacing(const std::string& from, const std::string& to)
{
    try {
        copying::placeItem(from, to, copying::Placement::keepExisting);
    } catch (const std::system_error& error) {
        if (!isCrossDevice(error)) {
            throw;
        }
        copying::CloneMemo memo;
        copying::copyItemWhole(from, to, copying::Placement::keepExisting, memo);
        copying::removeItemTree(from);
    }
}

// Moves an item back to where an action found it, keeping the Trash's records right: an item that leaves
// a Trash loses its info file, and one that goes back into a Trash (the redo of a trash) gets one again,
// reserved before the move. Into a Trash nothing is ever copied across file systems.
void moveBack(const std::string& current, const std::string& destination)
{
    const auto leaving = vexo::trash::slotOf(current);
    const auto entering = vexo::trash::slotOf(destination);
    if (entering) {
        const auto reservation = vexo::trash::writeInfo(*entering, current);
        try {
            copying::placeItem(current, destination, copying::Placement::keepExisting);
        } catch (...) {
            vexo::trash::removeInfo(*entering);
            throw;
        }
    } else if (leaving) {
        try {
            vexo::trash::restore(current, destination);
            return;
        } catch (const std::system_error& error) {
            if (!isCrossDevice(error)) {
                throw;
            }
        }
        moveWithoutReplacing(current, destination);
    } else {
        moveWithoutReplacing(current, destination);
    }
    if (leaving) {
        vexo::trash::removeInfo(*leaving);
    }
}

// Info files that a trash or an undo cut short by a crash left without their item: the next trash into
// the same Trash removes them.
void removeLeftoverRecords(const std::vector<vexo::trash::TrashedItem>& trashed)
{
    std::set<std::string> trashes;
    for (const auto& item : trashed) {
        trashes.insert(vexo::trash::trashDirectoryOfInfo(item.infoPath));
    }
    for (const auto& trash : trashes) {
        vexo::trash::removeInfoFilesWithoutItem(trash);
    }
}

std::vector<URLPair> reversed(std::vector<URLPair> pairs)
{
    std::reverse(pairs.begin(), pairs.end());
    return pairs;
}

// The standard form of a path a caller gives: "link/" and "link/." name the link itself, never what it
// points to. An empty path stays empty (it names nothing, not the current folder).
std::string itemPath(const std::string& url) { return url.empty() ? url : standardized(url); }

// Moves the replaced items of an action back: those headed into a Trash (`intoTrash`) or the others.
// Each success is recorded as its inverse pair.
void moveReplacedItems(const UndoableFileAction& action, bool intoTrash, std::vector<URLPair>& restored,
                       std::vector<std::string>& errors)
{
    const auto& pairs = action.replacedItems();
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
        const std::string from = itemPath(pair->from);
        const std::string to = itemPath(pair->to);
        if (vexo::trash::slotOf(from).has_value() != intoTrash) {
            continue;
        }
        try {
            moveBack(to, from);
            restored.push_back(URLPair{to, from});
        } catch (const std::exception& error) {
            errors.push_back(localizedDescription(error));
        }
    }
}

} // namespace

FileOperationBatchResult trashItems(const std::vector<std::string>& urls)
{
    vexo::assertNotOnMainThread("FileOperationsEngine::trashItems");
    FileOperationBatchResult result;
    std::vector<vexo::trash::TrashedItem> trashed;
    for (const auto& url : urls) {
        try {
            const std::string path = itemPath(url);
            trashed.push_back(vexo::trash::moveToTrash(path));
            result.createdOrMovedPairs.push_back(URLPair{path, standardized(trashed.back().trashedPath)});
        } catch (const std::exception& error) {
            result.errors.push_back(pathtext::lastPathComponent(url) + ": " + localizedDescription(error));
        }
    }
    removeLeftoverRecords(trashed);
    if (!result.createdOrMovedPairs.empty()) {
        result.undoAction = UndoableFileAction::trashed(result.createdOrMovedPairs);
    }
    return result;
}

RemovalResult deletePermanently(const std::vector<std::string>& urls)
{
    vexo::assertNotOnMainThread("FileOperationsEngine::deletePermanently");
    RemovalResult result;
    for (const auto& url : urls) {
        const std::string target = itemPath(url);
        try {
            copying::removeItemTree(target);
            ++result.removedCount;
        } catch (const std::exception& error) {
            result.errors.push_back(pathtext::lastPathComponent(target) + ": " + localizedDescription(error));
        }
    }
    return result;
}

std::vector<std::string> permanentlyDeleteItems(const std::vector<std::string>& urls)
{
    vexo::assertNotOnMainThread("FileOperationsEngine::permanentlyDeleteItems");
    std::vector<std::string> errors;
    for (const auto& url : urls) {
        // Never the given text as it is: "link/" would empty the folder the link points to.
        const std::string target = itemPath(url);
        try {
            copying::removeItemTree(target);
        } catch (const std::exception& error) {
            errors.push_back(pathtext::lastPathComponent(target) + ": " + localizedDescription(error));
        }
    }
    return errors;
}

UndoResult undo(const UndoableFileAction& action)
{
    vexo::assertNotOnMainThread("FileOperationsEngine::undo");
    UndoResult result;
    std::vector<URLPair> inverse;
    std::vector<URLPair> restoredReplaced;
    // Replaced items headed back into a Trash clear the places the action's own items return to.
    moveReplacedItems(action, true, restoredReplaced, result.errors);
    switch (action.kind()) {
    case UndoableFileAction::Kind::moved:
    case UndoableFileAction::Kind::renamed:
    case UndoableFileAction::Kind::trashed: {
        const auto& pairs = action.pairs();
        for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
            try {
                moveBack(itemPath(pair->to), itemPath(pair->from));
                inverse.push_back(URLPair{itemPath(pair->to), itemPath(pair->from)});
            } catch (const std::exception& error) {
                result.errors.push_back(localizedDescription(error));
            }
        }
        break;
    }
    case UndoableFileAction::Kind::copied:
    case UndoableFileAction::Kind::created: {
        const auto& urls = action.urls();
        std::vector<vexo::trash::TrashedItem> trashed;
        for (auto url = urls.rbegin(); url != urls.rend(); ++url) {
            try {
                const std::string path = itemPath(*url);
                trashed.push_back(vexo::trash::moveToTrash(path));
                inverse.push_back(URLPair{path, trashed.back().trashedPath});
            } catch (const std::exception& error) {
                result.errors.push_back(localizedDescription(error));
            }
        }
        removeLeftoverRecords(trashed);
        break;
    }
    }
    // Items that the action replaced go back once its own items have left their places.
    moveReplacedItems(action, false, restoredReplaced, result.errors);
    if (inverse.empty()) {
        return result;
    }
    switch (action.kind()) {
    case UndoableFileAction::Kind::moved:
    case UndoableFileAction::Kind::trashed:
        result.inverse = UndoableFileAction::moved(reversed(std::move(inverse)));
        break;
    case UndoableFileAction::Kind::renamed:
        result.inverse = UndoableFileAction::renamed(reversed(std::move(inverse)));
        break;
    case UndoableFileAction::Kind::copied:
    case UndoableFileAction::Kind::created:
        result.inverse = UndoableFileAction::trashed(reversed(std::move(inverse)));
        break;
    }
    if (!restoredReplaced.empty()) {
        result.inverse = result.inverse->withReplacedItems(reversed(std::move(restoredReplaced)));
    }
    return result;
}

std::string userTrashURL() { return vexo::trash::homeTrashFilesDirectory(); }

std::int64_t trashItemCount()
{
    vexo::assertNotOnMainThread("FileOperationsEngine::trashItemCount");
    const auto names = vexo::trash::homeTrashNames();
    if (!names) {
        return 0;
    }
    return static_cast<std::int64_t>(std::count_if(names->begin(), names->end(),
                                                   [](const std::string& name) { return name != ".DS_Store"; }));
}

RemovalResult emptyUserTrash()
{
    vexo::assertNotOnMainThread("FileOperationsEngine::emptyUserTrash");
    auto outcome = vexo::trash::emptyHomeTrash();
    RemovalResult result;
    result.removedCount = outcome.removedCount;
    for (auto& failure : outcome.failures) {
        result.errors.push_back(failure.name + ": " + failure.message);
    }
    return result;
}

} // namespace FileOperationsEngine
