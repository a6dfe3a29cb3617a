#include "VexoTreskApp/Helpers/ContextMenuLookups.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "VexoKit/Platform/DesktopLauncher.h"
#include "VexoTreskCore/Engine/ExplorerSupportEngine.h"
#include "VexoTreskCore/Services/SuiteBridgeService.h"

namespace vexo::app {

namespace {

constexpr int kIconSize = 16;

struct SharedAnswer {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<ContextMenuLookups> answer;
};

ContextMenuLookups lookUp(const FileEntry& entry, int openWithLimit, bool withSiblings)
{
    ContextMenuLookups found;
    found.answered = true;
    if (openWithLimit > 0) {
        for (const OpenWithAppInfo& app : ExplorerSupportEngine::registeredAppsForOpening(entry.url(), openWithLimit)) {
            OpenWithChoice choice{app.name(), app.appURL(), {}, {}};
            vexo::desktop::DesktopEntryIcon icon = vexo::desktop::desktopEntryIcon(app.appURL());
            choice.iconThemeNames = std::move(icon.themeNames);
            if (!icon.filePath.empty()) {
                const QImage image(QString::fromStdString(icon.filePath));
                if (!image.isNull()) {
                    choice.iconImage = image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                }
            }
            found.openWith.push_back(std::move(choice));
        }
    }
    if (withSiblings) {
        found.siblingApps = SuiteBridgeService::suggestedSiblingApps(entry);
    }
    return found;
}

} // namespace

ContextMenuLookups lookUpForContextMenu(const FileEntry& entry, int openWithLimit, bool withSiblings,
                                        std::chrono::milliseconds wait)
{
    if (openWithLimit <= 0 && !withSiblings) {
        return ContextMenuLookups{true, {}, {}};
    }
    // The worker may outlive a wait that gave up; it then answers into state nobody reads.
    auto shared = std::make_shared<SharedAnswer>();
    std::thread([shared, entry, openWithLimit, withSiblings] {
        ContextMenuLookups found = lookUp(entry, openWithLimit, withSiblings);
        const std::lock_guard lock(shared->mutex);
        shared->answer = std::move(found);
        shared->ready.notify_all();
    }).detach();
    std::unique_lock lock(shared->mutex);
    if (!shared->ready.wait_for(lock, wait, [&] { return shared->answer.has_value(); })) {
        return {};
    }
    return std::move(*shared->answer);
}

} // namespace vexo::app
