// The user's saved places: quick-access favourites and named workspaces.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <sys/stat.h>

#include <algorithm>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/Platform/Uuid.h"

namespace vexo::viewmodel {

namespace {

// Compares path strings exactly. pinFolderToQuickAccess passes the path through standardized
// first, while pinCurrentFolderToFavorites passes the pane's folder as it is.
bool hasFavoriteAt(const std::vector<FavoritePlace>& favorites, const std::string& path)
{
    return std::any_of(favorites.begin(), favorites.end(),
                       [&](const FavoritePlace& favorite) { return favorite.path() == path; });
}

// Each call makes a new id. The shown name is the path's last component and the icon is
// "star.fill".
FavoritePlace favoriteFor(const std::string& path)
{
    return FavoritePlace(vexo::uuid::make(), vexo::pathtext::lastPathComponent(path), path, "star.fill");
}

// True when stat succeeds, for any kind of item and not only folders. Any stat failure, including
// a denied permission, counts as missing.
bool somethingExistsAt(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

// The duplicate check and the stored favourite both use the standardized path. A repeated pin only
// shows a toast and changes nothing.
void TreskStudioViewModel::pinFolderToQuickAccess(const std::string& folderURL)
{
    VEXO_ASSERT_MAIN_THREAD();
    const std::string path = vexo::standardpath::standardized(folderURL);
    if (hasFavoriteAt(*favorites, path)) {
        showToast(text("Already in Quick Access", "Zaten Hızlı Erişimde"), false);
        return;
    }
    favorites.modify([&](std::vector<FavoritePlace>& all) { all.push_back(favoriteFor(path)); });
    persistState();
    const std::string name = vexo::pathtext::lastPathComponent(path);
    showToast(text("Pinned " + name + " to Quick Access", name + " Hızlı Erişime sabitlendi"), false);
}

// Does nothing when the active pane is not on a local folder, for example inside an archive.
void TreskStudioViewModel::pinCurrentFolderToFavorites()
{
    VEXO_ASSERT_MAIN_THREAD();
    const std::optional<std::string> folder = activePane().currentLocalDirectory();
    if (!folder) {
        return;
    }
    if (hasFavoriteAt(*favorites, *folder)) {
        showToast(text("Already in Favorites", "Zaten Favorilerde"), false);
        return;
    }
    favorites.modify([&](std::vector<FavoritePlace>& all) { all.push_back(favoriteFor(*folder)); });
    persistState();
    const std::string name = vexo::pathtext::lastPathComponent(*folder);
    showToast(text("Pinned " + name, name + " sabitlendi"), false);
}

// Removes by id, not by path, and shows no toast.
void TreskStudioViewModel::removeFavorite(const FavoritePlace& favorite)
{
    VEXO_ASSERT_MAIN_THREAD();
    favorites.modify([&](std::vector<FavoritePlace>& all) {
        std::erase_if(all, [&](const FavoritePlace& kept) { return kept.id() == favorite.id(); });
    });
    persistState();
}

// A name that is empty after trimming saves nothing. Otherwise the trimmed name is stored.
void TreskStudioViewModel::saveCurrentWorkspace(const std::string& name)
{
    VEXO_ASSERT_MAIN_THREAD();
    const std::string trimmed = vexo::utf8::trimmed(name);
    if (trimmed.empty()) {
        return;
    }
    std::vector<std::vector<std::string>> panePaths;
    // Each visible pane gets one list, and only its local tabs are recorded. A pane showing only
    // archive tabs is saved with an empty list, which keeps the list positions matched to the pane
    // indices.
    for (const TreskPaneState* shown : visiblePanes()) {
        std::vector<std::string> paths;
        for (const TreskTabItem& tab : shown->tabs()) {
            if (const auto* local = tab.location.getIf<VirtualLocation::Local>()) {
                paths.push_back(local->url);
            }
        }
        panePaths.push_back(std::move(paths));
    }
    // The new workspace goes first. The same name saved twice gives two entries, because each one
    // gets a new id.
    workspaces.modify([&](std::vector<SavedWorkspace>& all) {
        all.insert(all.begin(),
                   SavedWorkspace(vexo::uuid::make(), trimmed, *layoutMode, std::move(panePaths), runtime_.executor->currentDate()));
    });
    persistState();
    showToast(text("Workspace '" + trimmed + "' saved", "'" + trimmed + "' çalışma alanı kaydedildi"), false);
}

// The layout changes at once, but the tabs change only after the background check of the saved
// folders finishes.
void TreskStudioViewModel::applyWorkspace(const SavedWorkspace& workspace)
{
    VEXO_ASSERT_MAIN_THREAD();
    // Not the default layout, and the active pane stays: a workspace is a view, not a setting.
    layoutMode = workspace.layoutMode();
    // The saved folders are looked up off the main thread; the panes change once they have been.
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [lists = workspace.panePaths()](std::stop_token) {
            std::vector<std::vector<std::string>> existing;
            // At most kPaneCount lists are checked, so a longer saved list cannot index past the
            // panes.
            for (std::size_t index = 0; index < lists.size() && index < static_cast<std::size_t>(kPaneCount); ++index) {
                std::vector<std::string> paths;
                for (const std::string& path : lists[index]) {
                    // Saved paths that no longer exist are dropped.
                    if (somethingExistsAt(path)) {
                        paths.push_back(path);
                    }
                }
                existing.push_back(std::move(paths));
            }
            return existing;
        },
        [this, name = workspace.name()](std::vector<std::vector<std::string>> existing) {
            // Lists are applied by index, so list 2 goes to pane 2 even when the current layout
            // hides that pane.
            for (std::size_t index = 0; index < existing.size(); ++index) {
                std::vector<TreskTabItem> tabs;
                for (const std::string& path : existing[index]) {
                    tabs.push_back(TreskTabItem::make(VirtualLocation::local(path), settings->defaultViewMode,
                                                      settings->foldersAlwaysFirst));
                }
                // A pane whose saved folders are all gone, or that had none, keeps its current
                // tabs rather than being emptied.
                if (!tabs.empty()) {
                    pane(static_cast<int>(index)).replaceTabs(std::move(tabs));
                }
            }
            reloadVisiblePanes();
            showToast(text("Loaded workspace '" + name + "'", "'" + name + "' çalışma alanı yüklendi"), false);
        });
}

// Removes by id, so other workspaces with the same name stay.
void TreskStudioViewModel::deleteWorkspace(const SavedWorkspace& workspace)
{
    VEXO_ASSERT_MAIN_THREAD();
    workspaces.modify([&](std::vector<SavedWorkspace>& all) {
        std::erase_if(all, [&](const SavedWorkspace& kept) { return kept.id() == workspace.id(); });
    });
    persistState();
}

} // namespace vexo::viewmodel
