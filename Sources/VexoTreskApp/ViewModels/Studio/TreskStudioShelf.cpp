// The shelf, a saved staging list of items copied or moved into the active pane's folder in one transfer,
// and the hand-off of one item to a sibling application of the suite.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <sys/stat.h>

#include <algorithm>

#include <fmt/format.h>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoTreskCore/Services/SuiteBridgeService.h"

namespace vexo::viewmodel {

namespace {

// Follows links, as a file manager's existence test does: a dangling link counts as missing.
bool existsOnDisk(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

void TreskStudioViewModel::addSelectionToShelf()
{
    VEXO_ASSERT_MAIN_THREAD();
    addURLsToShelf(activePane().selectedFileURLs());
}

void TreskStudioViewModel::addURLsToShelf(const std::vector<std::string>& urls)
{
    VEXO_ASSERT_MAIN_THREAD();
    if (urls.empty()) {
        return;
    }
    std::vector<std::string> shelf = *shelfURLs;
    std::size_t added = 0;
    for (const std::string& url : urls) {
        std::string standard = vexo::standardpath::standardized(url);
        // Compared with what is on the shelf by now, so a repeat within the same call is added once.
        if (std::find(shelf.begin(), shelf.end(), standard) != shelf.end()) {
            continue;
        }
        shelf.push_back(std::move(standard));
        ++added;
    }
    if (added == 0) {
        return;
    }
    shelfURLs = std::move(shelf);
    showBottomDrawer = true;
    bottomDrawerTab = BottomDrawerTab::shelf;
    persistState();
    publishLiveTile();
    showToast(text(fmt::format("Added {} item(s) to Shelf", added), fmt::format("Rafa {} öğe eklendi", added)),
              false);
}

void TreskStudioViewModel::removeShelfItem(const std::string& url)
{
    VEXO_ASSERT_MAIN_THREAD();
    shelfURLs.modify([&url](std::vector<std::string>& shelf) { std::erase(shelf, url); });
    // Saved and republished even when nothing matched.
    persistState();
    publishLiveTile();
}

void TreskStudioViewModel::transferShelfToActivePane(bool move)
{
    VEXO_ASSERT_MAIN_THREAD();
    const std::optional<std::string> folder = activePane().currentLocalDirectory();
    if (!folder || shelfURLs->empty()) {
        return;
    }
    const std::vector<std::string> shelf = *shelfURLs;
    // The shelf keeps its items until they have moved: a move that waits for a conflict decision, is
    // cancelled or skips some leaves the rest staged. A copy keeps them all.
    // Each item is looked up off the main thread: the shelf may hold items on a slow mount.
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [shelf](std::stop_token) {
            std::vector<std::string> existing;
            for (const std::string& url : shelf) {
                if (existsOnDisk(url)) {
                    existing.push_back(url);
                }
            }
            return existing;
        },
        [this, shelf, move, folder = *folder](std::vector<std::string> sources) {
            // Items gone from disk leave the shelf; any added meanwhile stay.
            const bool someGone = sources.size() != shelf.size();
            if (someGone && (move || sources.empty())) {
                shelfURLs.modify([&shelf, &sources](std::vector<std::string>& shown) {
                    std::erase_if(shown, [&shelf, &sources](const std::string& url) {
                        return std::find(shelf.begin(), shelf.end(), url) != shelf.end()
                            && std::find(sources.begin(), sources.end(), url) == sources.end();
                    });
                });
                persistState();
                publishLiveTile();
            }
            if (sources.empty()) {
                return;
            }
            // The same in every language.
            const std::string name = vexo::pathtext::lastPathComponent(folder);
            const std::string title = move ? "Shelf → " + name : "Copy Shelf → " + name;
            requestTransfer(move ? TransferJobKind::move : TransferJobKind::copy, title, sources, folder, move);
        });
}

void TreskStudioViewModel::openInSiblingApp(VexoSuiteApp app, const std::optional<std::string>& url)
{
    VEXO_ASSERT_MAIN_THREAD();
    std::optional<std::string> item = url;
    if (!item) {
        if (const std::optional<FileEntry> selected = activePane().primarySelectedEntry()) {
            item = selected->url();
        } else {
            item = activePane().currentLocalDirectory();
        }
    }
    if (!item) {
        return;
    }
    // The hand-off may read the session bus, walk /proc and start a program: not on the main thread.
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [app, item = *item](std::stop_token) { return SuiteBridgeService::openInSiblingApp(app, item); },
        [this, app](bool started) {
            const std::string name = VexoSuiteApps::rawValue(app);
            if (started) {
                showToast(text("Opened in " + name, name + " içinde açıldı"), false);
            } else {
                showToast(text(name + " is not installed", name + " kurulu değil"), true);
            }
        });
}

} // namespace vexo::viewmodel
