/*
 * Folds the hand-off requests of one burst into a single ready set. add keeps each item once by
 * its key, stops taking items at kMaxItems and counts the rest. takeReady hands out the ready set
 * but keeps the keys, so a later request in the same burst does not repeat an item. finish resets
 * everything.
 */
#include "VexoTreskApp/App/SingleInstanceBurst.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "VexoTreskApp/App/LaunchArguments.h"

namespace vexo::app {

namespace {

// A file URL counts by the path it names, so spellings of one folder are one item.
std::string itemKey(const std::string& url)
{
    if (std::optional<std::string> path = LaunchArguments::localPath(url)) {
        // "/a/" and "/a" become one key; the loop stops at "/" so the root stays.
        while (path->size() > 1 && path->back() == '/') {
            path->pop_back();
        }
        // The "file:" prefix keeps a path key apart from other URL text.
        return "file:" + *path;
    }
    return url;
}

} // namespace

void SingleInstanceBurst::add(const SingleInstanceRequest& request)
{
    if (!request.activationToken.empty()) {
        ready_.activationToken = request.activationToken;
    }
    // A request without URLs means reopen, but its token was still taken above.
    if (request.urls.empty()) {
        ready_.reopen = true;
        return;
    }
    for (const std::string& url : request.urls) {
        std::string key = itemKey(url);
        if (std::find(keys_.begin(), keys_.end(), key) != keys_.end()) {
            continue;
        }
        // Duplicates are dropped before the cap, so a repeat of a kept item is not counted as left
        // out.
        if (keys_.size() >= kMaxItems) {
            ++leftOut_;
            continue;
        }
        keys_.push_back(std::move(key));
        ready_.urls.push_back(url);
    }
}

SingleInstanceBurst::Ready SingleInstanceBurst::takeReady() { return std::exchange(ready_, Ready{}); }

std::size_t SingleInstanceBurst::finish()
{
    const std::size_t leftOut = leftOut_;
    ready_ = Ready{};
    keys_.clear();
    leftOut_ = 0;
    return leftOut;
}

} // namespace vexo::app
