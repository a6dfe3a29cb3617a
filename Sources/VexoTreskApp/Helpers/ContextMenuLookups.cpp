/*
 * Finds what a file's right-click menu offers: the applications that open it with their icons, and
 * the suite's sibling apps. lookUpForContextMenu does the blocking work and refuses the main
 * thread; lookUpForContextMenuLater runs it on the utility lane, then posts the result through the
 * executor to the main thread, where it is handed over only if the receiver still exists.
 */
#include "VexoTreskApp/Helpers/ContextMenuLookups.h"

#include <QObject>

#include "VexoKit/Platform/DesktopLauncher.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/ExplorerSupportEngine.h"
#include "VexoTreskCore/Services/SuiteBridgeService.h"

namespace vexo::app {

namespace {

constexpr int kIconSize = 16;

} // namespace

ContextMenuLookups lookUpForContextMenu(const FileEntry& entry, int openWithLimit, bool withSiblings)
{
    // The lookups may block on disk or desktop queries, so running them on the GUI thread is
    // asserted against.
    vexo::assertNotOnMainThread("lookUpForContextMenu");
    ContextMenuLookups found;
    // A limit of zero or below skips the application query.
    if (openWithLimit > 0) {
        for (const OpenWithAppInfo& app : ExplorerSupportEngine::registeredAppsForOpening(entry.url(), openWithLimit)) {
            OpenWithChoice choice{app.name(), app.appURL(), {}, {}};
            vexo::desktop::DesktopEntryIcon icon = vexo::desktop::desktopEntryIcon(app.appURL());
            choice.iconThemeNames = std::move(icon.themeNames);
            if (!icon.filePath.empty()) {
                const QImage image(QString::fromStdString(icon.filePath));
                if (!image.isNull()) {
                    // Scaled to fit 16×16 with its proportions kept: a 64×32 image becomes 16×8.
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

void lookUpForContextMenuLater(const FileEntry& entry, int openWithLimit, bool withSiblings,
                               vexo::viewmodel::BackgroundLanes& lanes, std::shared_ptr<VexoMainExecutor> executor,
                               QObject* receiver, std::function<void(ContextMenuLookups)> answered)
{
    lanes.run(vexo::viewmodel::Lane::utility,
              [entry, openWithLimit, withSiblings, executor = std::move(executor), receiver = QPointer<QObject>(receiver),
               answered = std::move(answered)](std::stop_token) mutable {
                  // Held by a shared pointer so the posted closure can move the whole result into
                  // the callback.
                  auto found = std::make_shared<ContextMenuLookups>(
                      lookUpForContextMenu(entry, openWithLimit, withSiblings));
                  executor->post([receiver, found, answered = std::move(answered)] {
                      // The menu may have closed (and been deleted) before the answer came.
                      if (receiver) {
                          answered(std::move(*found));
                      }
                  });
              });
}

} // namespace vexo::app
