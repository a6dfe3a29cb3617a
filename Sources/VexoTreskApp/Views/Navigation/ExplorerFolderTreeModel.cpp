/*
 * Keeps the folder tree's open folders and their listed subfolders, keyed by standardized path.
 * Expanding a folder inserts its key and emits `changed` at once; its subfolders are then listed
 * on a background lane, stored on completion and announced with a second `changed`. Collapsing
 * keeps the cached listing, so reopening shows it without a new listing. A refresh drops every
 * listing and re-lists only the open folders.
 */
#include "VexoTreskApp/Views/Navigation/ExplorerFolderTreeModel.h"

#include <algorithm>
#include <utility>

#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoTreskCore/Engine/ExplorerSupportEngine.h"

namespace vexo::app {

using vexo::viewmodel::Lane;

ExplorerFolderTreeModel::ExplorerFolderTreeModel(std::shared_ptr<vexo::viewmodel::BackgroundLanes> lanes,
                                                 std::shared_ptr<VexoMainExecutor> executor, QObject* parent)
    : QObject(parent)
    , lanes_(std::move(lanes))
    , executor_(std::move(executor))
{
}

std::string ExplorerFolderTreeModel::key(const std::string& url)
{
    return vexo::standardpath::standardized(url);
}

// Walks up from the folder by resolving "/..", stopping at home, at "/", or where the parent
// equals the folder. Then it reverses the list: "/home/u/a/b" with home "/home/u" gives
// ["/home/u", "/home/u/a", "/home/u/a/b"]. A folder outside home is walked up to "/".
std::vector<std::string> ExplorerFolderTreeModel::revealChain(const std::string& url, const std::string& homePath)
{
    const std::string home = key(homePath);
    std::vector<std::string> chain;
    std::string cursor = key(url);
    for (;;) {
        chain.push_back(cursor);
        if (cursor == home || cursor == "/") {
            break;
        }
        std::string parent = key(cursor + "/..");
        if (parent == cursor) {
            break;
        }
        cursor = std::move(parent);
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

void ExplorerFolderTreeModel::toggleExpand(const std::string& url, bool showHidden)
{
    const std::string path = key(url);
    // `erase` returns how many keys it removed, so a nonzero result means the folder was open and
    // this call collapses it.
    if (expandedPaths_.erase(path) > 0) {
        emit changed();
        return;
    }
    expandedPaths_.insert(path);
    // `url` may belong to a row that the change just rebuilt, so the key goes on.
    emit changed();
    loadChildrenIfNeeded(path, showHidden);
}

void ExplorerFolderTreeModel::loadChildrenIfNeeded(const std::string& url, bool showHidden)
{
    std::string path = key(url);
    // A key that is present, even with an empty list, counts as listed, so each level is listed at
    // most once until a refresh clears the cache.
    if (childrenByPath_.contains(path)) {
        return;
    }
    vexo::viewmodel::runDetachedTask(
        lifetime_, *lanes_, Lane::userInitiated, executor_,
        [path, showHidden](std::stop_token) {
            // The listing is capped at kListingLimit subfolders; the stop token is not consulted.
            return ExplorerSupportEngine::listSubfolders(path, showHidden, kListingLimit);
        },
        [this, path](std::vector<std::string> children) {
            // Runs through the main executor, so the map and the signal are touched on the GUI
            // thread.
            childrenByPath_[path] = std::move(children);
            emit changed();
        });
}

void ExplorerFolderTreeModel::refreshExpanded(bool showHidden)
{
    // Iterates a copy, so a slot answering `changed` that alters the open set can't disturb the
    // loop.
    const std::set<std::string> snapshot = expandedPaths_;
    // Listings of closed folders are dropped too; they are listed again when those folders are
    // next opened.
    childrenByPath_.clear();
    emit changed();
    for (const std::string& path : snapshot) {
        loadChildrenIfNeeded(path, showHidden);
    }
}

void ExplorerFolderTreeModel::revealPath(const std::string& url, bool showHidden)
{
    const std::vector<std::string> chain = revealChain(url, vexo::paths::homeDirectory());
    for (const std::string& path : chain) {
        // Every ancestor is opened before the single `changed`; ancestors already listed skip
        // their reload.
        expandedPaths_.insert(path);
    }
    emit changed();
    for (const std::string& path : chain) {
        loadChildrenIfNeeded(path, showHidden);
    }
}

} // namespace vexo::app
