// Persistent bookmarks of folders and files the user granted, kept per path in the user defaults, and the
// record of which of them this store holds open.
//
// Linux has no sandbox extensions: a bookmark holds the item's path and file identity, resolves while
// something exists at that path, and reads as stale when the item there is no longer the one bookmarked
// (replaced by a safe-save, say); starting access succeeds for any item that exists.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {
class DefaultsStore;
}

// Bookmark data: opaque bytes made from a path and read back to one.
namespace VexoBookmarkData {

struct Resolution {
    std::string path;
    bool isStale = false;
};

// Throws std::system_error when nothing is at the path.
std::string make(const std::string& path);
// Nothing when the data is malformed or nothing is at its path any more.
std::optional<Resolution> resolve(std::string_view data);

} // namespace VexoBookmarkData

// How access to a resolved item is opened and closed; replaceable so callers can observe it.
struct VexoScopedAccess {
    std::function<bool(const std::string& path)> start;
    std::function<void(const std::string& path)> stop;

    // This platform's form: starting succeeds while the item exists, stopping has nothing to release.
    static VexoScopedAccess platform();
};

class VexoSecurityBookmarkStore {
public:
    VexoSecurityBookmarkStore(std::string storageKey, vexo::DefaultsStore& defaults,
                              VexoScopedAccess access = VexoScopedAccess::platform());

    const std::string& storageKey() const { return storageKey_; }

    // The key bookmarks are stored under: "~" expanded, absolute, "." and ".." resolved, links untouched.
    static std::string pathKey(const std::string& path);
    // The same for a file URL's path, which has no tilde to expand.
    static std::string urlPathKey(const std::string& urlPath);

    // Throws std::system_error when no bookmark can be made (nothing at the path, or a path that is not
    // UTF-8 and so cannot be a stored key); nothing is stored then.
    void saveBookmark(const std::string& urlPath);
    bool hasBookmark(const std::string& path);
    // Stored keys in ascending byte order.
    std::vector<std::string> savedPaths();
    std::optional<std::string> resolveBookmark(const std::string& path);
    // Renews stale data under the resolved location's key.
    std::optional<std::string> resolveAndRefresh(std::string_view data);
    // Every entry that resolves, sorted by path.
    std::vector<std::string> resolveAllBookmarks();

    // Returns the resolved location whether or not access could be started; an access already open is
    // returned without starting it again.
    std::optional<std::string> startAccessing(const std::string& path);
    // The full resolved list, including entries already open or failing to start.
    std::vector<std::string> startAccessingAllSavedBookmarks();
    void stopAccessing(const std::string& path);
    void stopAccessingAll();
    // Stops an open access first; removes the entry under the path as written and under its key.
    void removeBookmark(const std::string& path);

    // Runs body with access open on the path; access is stopped afterwards, also when body throws.
    // The store's own record of open accesses is not touched.
    template <class Body>
    decltype(auto) withScopedAccess(const std::string& urlPath, Body&& body)
    {
        struct Stopper {
            const VexoScopedAccess& access;
            const std::string& path;
            bool started;
            ~Stopper()
            {
                if (started) {
                    access.stop(path);
                }
            }
        } stopper{access_, urlPath, access_.start(urlPath)};
        return std::forward<Body>(body)();
    }

    // Keys of the accesses this store holds open, with their locations.
    std::map<std::string, std::string> activeScopedURLs();

private:
    std::map<std::string, std::string> readLocked();
    void writeLocked(const std::map<std::string, std::string>& bookmarks);
    void storeLocked(const std::string& key, const std::string& data);

    vexo::DefaultsStore& defaults_;
    std::string storageKey_;
    VexoScopedAccess access_;
    std::mutex mutex_;
    std::map<std::string, std::string> activeScopedURLs_;
};
