// Requests from other programs: vexotresk:// URLs handed over by the system and commands of the suite bus.
// Any local program can send them, so they only navigate, change the layout or the drawer and open sheets.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <sys/stat.h>

#include <type_traits>
#include <variant>

#include "VexoKit/Platform/StandardPath.h"
#include "VexoTreskCore/Models/FileURL.h"
#include "VexoKit/Platform/DisplayName.h"

namespace vexo::viewmodel {

namespace {

// Follows a link, as opening a folder through it does.
bool isFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string parentOf(const std::string& path)
{
    return vexo::standardpath::standardized(FileURL::deletingLastPathComponent(path));
}

// A payload's path as the shell would read it: "~", "~/…" and "~user/…" expanded, made absolute.
std::string payloadPath(const std::string& payload)
{
    return vexo::standardpath::standardizedExpandingTilde(payload);
}

} // namespace

void TreskStudioViewModel::navigateForCommand(TreskPaneState& target, const VirtualLocation& location)
{
    target.navigate(location, true);
    if (const auto* local = location.getIf<VirtualLocation::Local>()) {
        // A command may name a folder that is not there: only one that is becomes a recent folder.
        runDetachedTask(
            lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
            [url = local->url](std::stop_token) { return isFolder(url); },
            [this, url = local->url](bool folder) {
                if (folder) {
                    recordRecentPath(url);
                }
            });
    }
}


void TreskStudioViewModel::selectForCommand(const std::string& path)
{
    activePane().selectOnly(vexo::standardpath::standardized(path));
}

void TreskStudioViewModel::handleURLCommand(const TreskURLCommand& command)
{
    VEXO_ASSERT_MAIN_THREAD();
    if (onOpenStudioRequested) {
        onOpenStudioRequested();
    }
    auto queued = std::make_shared<QueuedURLCommand>(QueuedURLCommand{command, std::nullopt});
    queuedURLCommands_.push_back(queued);
    if (const auto* open = std::get_if<TreskURLCommand::Open>(&command.value())) {
        // Whether it is a folder is asked off the main thread: the path may lie on a slow mount. Later
        // commands wait for the answer, so they still apply in the order they came.
        const std::string url = vexo::standardpath::standardized(open->url);
        runDetachedTask(
            lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
            [url](std::stop_token) { return isFolder(url); },
            [this, queued](bool folder) {
                queued->isFolder = folder;
                applyQueuedURLCommands();
            });
        return;
    }
    applyQueuedURLCommands();
}

void TreskStudioViewModel::applyQueuedURLCommands()
{
    while (!queuedURLCommands_.empty()) {
        const std::shared_ptr<QueuedURLCommand> next = queuedURLCommands_.front();
        if (std::holds_alternative<TreskURLCommand::Open>(next->command.value()) && !next->isFolder) {
            return;
        }
        queuedURLCommands_.pop_front();
        applyURLCommand(next->command, next->isFolder);
    }
}

void TreskStudioViewModel::applyURLCommand(const TreskURLCommand& command, std::optional<bool> isFolder)
{
    std::visit(
        [this, isFolder](const auto& value) {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, TreskURLCommand::Open>) {
                const std::string url = vexo::standardpath::standardized(value.url);
                if (isFolder.value_or(false)) {
                    navigateForCommand(activePane(), VirtualLocation::local(url));
                    publishLiveTile();
                    return;
                }
                // A file, or nothing there: it is shown in its folder, never opened in an application.
                navigateForCommand(activePane(), VirtualLocation::local(parentOf(url)));
                publishLiveTile();
                selectForCommand(url);
            } else if constexpr (std::is_same_v<Case, TreskURLCommand::Reveal>) {
                const std::string url = vexo::standardpath::standardized(value.url);
                navigateForCommand(activePane(), VirtualLocation::local(parentOf(url)));
                publishLiveTile();
                selectForCommand(url);
            } else if constexpr (std::is_same_v<Case, TreskURLCommand::Dual>
                                 || std::is_same_v<Case, TreskURLCommand::Diff>) {
                const std::string left = vexo::standardpath::standardized(value.left);
                const std::string right = vexo::standardpath::standardized(value.right);
                if constexpr (std::is_same_v<Case, TreskURLCommand::Diff>) {
                    // A link from anywhere must not start a scan of folders the user has not opened, nor
                    // put a sync one click away: it asks first.
                    if (pane(0).currentLocalDirectory() != left || pane(1).currentLocalDirectory() != right) {
                        const AlertRequest request{
                            AlertStyle::warning, text("Compare these folders?", "Bu klasörler karşılaştırılsın mı?"),
                            vexo::displayname::visible(left) + "\n" + vexo::displayname::visible(right),
                            text("Compare", "Karşılaştır"), text("Cancel", "İptal")};
                        if (!runtime_.ports.alerts->ask(request)) {
                            return;
                        }
                    }
                }
                // Not among the recent folders, and the tile stays: the panes are set, not visited.
                setLayoutMode(PaneLayoutMode::dualHorizontal);
                pane(0).navigate(VirtualLocation::local(left), true);
                pane(1).navigate(VirtualLocation::local(right), true);
                if constexpr (std::is_same_v<Case, TreskURLCommand::Diff>) {
                    // Only compares: syncing needs the user.
                    openDirectoryDiffSheet();
                }
            } else if constexpr (std::is_same_v<Case, TreskURLCommand::BatchRename>) {
                navigateForCommand(activePane(), VirtualLocation::local(vexo::standardpath::standardized(value.url)));
                publishLiveTile();
                // Not kept: the sheet offers what the fresh listing holds by then; renaming needs its Apply.
                runtime_.executor->postAfter(kBatchRenameCommandDelay, [this, alive = lifetime_.weak()] {
                    if (!alive.expired()) {
                        openBatchRenameSheet();
                    }
                });
            } else {
                static_assert(std::is_same_v<Case, TreskURLCommand::SmartGroup>);
                navigateForCommand(activePane(), VirtualLocation::smartGroup(value.kind));
                publishLiveTile();
            }
        },
        command.value());
}

void TreskStudioViewModel::handleSuiteCommand(const VexoSuiteCommandEnvelope& envelope)
{
    VEXO_ASSERT_MAIN_THREAD();
    // A NUL would cut the path short on its way to the file system: such a command is dropped whole, as a
    // URL holding one is no command.
    if (envelope.payload && envelope.payload->find('\0') != std::string::npos) {
        return;
    }
    if (onOpenStudioRequested) {
        onOpenStudioRequested();
    }
    const bool hasPath = envelope.payload && !envelope.payload->empty();
    const auto path = [&envelope] { return payloadPath(*envelope.payload); };
    switch (envelope.kind) {
    case VexoSuiteCommandKind::treskOpenPath:
        if (hasPath) {
            handleURLCommand(TreskURLCommand::open(path()));
        }
        return;
    case VexoSuiteCommandKind::treskRevealPath:
        if (hasPath) {
            handleURLCommand(TreskURLCommand::reveal(path()));
        }
        return;
    case VexoSuiteCommandKind::treskOpenDualPane:
        setLayoutMode(PaneLayoutMode::dualHorizontal);
        if (hasPath) {
            navigateForCommand(activePane(), VirtualLocation::local(path()));
            publishLiveTile();
        }
        return;
    case VexoSuiteCommandKind::treskOpenDiff:
        openDirectoryDiffSheet();
        return;
    case VexoSuiteCommandKind::treskOpenBatchRename:
        openBatchRenameSheet();
        return;
    case VexoSuiteCommandKind::treskToggleShelf:
        // The tab is set either way, so a drawer open on another tab closes and comes back on the shelf.
        showBottomDrawer = !*showBottomDrawer;
        bottomDrawerTab = BottomDrawerTab::shelf;
        return;
    default:
        // Kinds meant for other applications.
        return;
    }
}

} // namespace vexo::viewmodel
