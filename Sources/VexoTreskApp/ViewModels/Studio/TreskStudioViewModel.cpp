// The model's construction, saving of the state file, tear-down, and the mount-change refreshes.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <sys/stat.h>

#include <algorithm>

#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/UserFolders.h"
#include "VexoTreskApp/ViewModels/Ports/InertPorts.h"
#include "VexoTreskCore/Engine/VolumeAndWatcherEngine.h"
#include "VexoTreskCore/Engine/VolumeCapacity.h"

namespace vexo::viewmodel {

namespace {

bool somethingExistsAt(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

TreskStudioViewModel::TreskStudioViewModel(StudioRuntime runtime)
    : runtime_(std::move(runtime))
    , logger_(VexoAppLogger::shared("VexoTresk"))
    , persistenceStore_(std::make_shared<TreskPersistenceStore>())
{
    runtime_.ports = withInertFallbacks(std::move(runtime_.ports));
    if (!runtime_.telemetry) {
        runtime_.telemetry = std::make_shared<const VexoSuiteTelemetryBus>(std::nullopt, runtime_.executor);
    }

    const TreskPersistedState state = persistenceStore_->load();
    TreskSettings loaded = state.settings;
    // Following the system means the language in force now, not the one last saved; the next save
    // stores it.
    if (VexoLanguages::isFollowingSystem()) {
        loaded.language = VexoLanguages::current();
    }

    settings = loaded;
    layoutMode = loaded.defaultLayout;
    favorites = state.favorites;
    workspaces = state.workspaces;
    recentFolderPaths = state.recentFolderPaths;
    customTemplates = state.customTemplates;
    showInspector = loaded.showInspectorByDefault;

    using vexo::userfolders::UserFolder;
    const std::array<std::string, kPaneCount> folders = {
        vexo::paths::homeDirectory(),
        vexo::userfolders::path(UserFolder::downloads, "Downloads"),
        vexo::userfolders::path(UserFolder::desktop, "Desktop"),
        vexo::userfolders::path(UserFolder::documents, "Documents"),
    };
    for (int id = 0; id < kPaneCount; ++id) {
        panes_.push_back(std::make_unique<TreskPaneState>(id, folders[static_cast<std::size_t>(id)],
                                                          loaded.defaultViewMode, loaded.foldersAlwaysFirst,
                                                          PaneRuntime{runtime_.executor, runtime_.lanes,
                                                                      [this]() -> const TreskSettings& { return *settings; }}));
    }
    for (const auto& pane : panes_) {
        hookPane(*pane);
    }

    // Only stored items that still exist go back on the shelf; a dead mount must not hold the start.
    shelfBeingRestored_ = state.shelfPaths;
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::utility, runtime_.executor,
        [paths = state.shelfPaths](std::stop_token) {
            std::vector<std::string> existing;
            for (const std::string& path : paths) {
                if (somethingExistsAt(path)) {
                    existing.push_back(path);
                }
            }
            return existing;
        },
        [this](std::vector<std::string> shelf) {
            shelfBeingRestored_.reset();
            if (shelf.empty()) {
                return;
            }
            // Items put on the shelf meanwhile stay, after the restored ones.
            for (const std::string& added : *shelfURLs) {
                if (std::find(shelf.begin(), shelf.end(), added) == shelf.end()) {
                    shelf.push_back(added);
                }
            }
            shelfURLs = std::move(shelf);
            publishLiveTile();
        });
    // The list can wait on a dead network mount, so it arrives later; until then the list is empty.
    refreshMountedVolumes();
    // Read off the main thread like the volumes; the count shows 0 until it arrives.
    recountTrash();
    installVolumeObservers();
    settleStartFolders(std::vector<std::string>(folders.begin(), folders.end()));
    publishLiveTile();
}

void TreskStudioViewModel::settleStartFolders(const std::vector<std::string>& startFolders)
{
    const std::string home = vexo::paths::homeDirectory();
    std::vector<int> waiting;
    for (TreskPaneState* visible : visiblePanes()) {
        if (startFolders[static_cast<std::size_t>(visible->id())] == home) {
            visible->reload();
        } else {
            waiting.push_back(visible->id());
        }
    }
    // Looked up off the main thread; a pane the user moved meanwhile keeps where it went.
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [startFolders](std::stop_token) {
            std::vector<bool> present;
            for (const std::string& folder : startFolders) {
                struct stat info {};
                present.push_back(::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
            }
            return present;
        },
        [this, startFolders, home, waiting](std::vector<bool> present) {
            for (std::size_t id = 0; id < startFolders.size(); ++id) {
                TreskPaneState& started = pane(static_cast<int>(id));
                const bool untouched = started.currentLocation() == VirtualLocation::local(startFolders[id])
                    && started.activeTab().backStack.empty();
                if (!untouched) {
                    continue;
                }
                if (!present[id]) {
                    started.navigate(VirtualLocation::local(home), false);
                } else if (std::find(waiting.begin(), waiting.end(), static_cast<int>(id)) != waiting.end()) {
                    started.reload();
                }
            }
        });
}

TreskStudioViewModel::~TreskStudioViewModel() = default;

BatchRenameRule TreskStudioViewModel::initialBatchRenameRule()
{
    return BatchRenameRule{"",    "",    false, false, "", "", "{name}_{n}", false, BatchRenameCaseMode::unchanged,
                           1,     1,     3,     false, ""};
}

void TreskStudioViewModel::announce(StudioProperty property)
{
    observers_.announce(property);
}

std::string TreskStudioViewModel::text(std::string_view en, std::string_view tr) const
{
    return vexoText(en, tr, settings->language);
}

void TreskStudioViewModel::hookPane(TreskPaneState& hooked)
{
    const int paneID = hooked.id();
    // Only the active pane's selection drives the inspector.
    hooked.setOnSelectionChanged([this, alive = lifetime_.weak(), paneID](const std::optional<FileEntry>& entry) {
        if (alive.expired() || *activePaneIndex != paneID) {
            return;
        }
        inspectSettledSelection(entry);
    });
    // Every reload of a local folder reads its volume's free space again.
    paneObservers_.push_back(hooked.addObserver([this, paneID](PaneProperty property) {
        if (property == PaneProperty::isLoading && pane(paneID).isLoading()) {
            refreshFreeSpace(paneID);
        }
        const bool selectionMayHaveGone = property == PaneProperty::selectedIDs || property == PaneProperty::tabs
            || property == PaneProperty::activeTabID;
        if (selectionMayHaveGone && *activePaneIndex == paneID) {
            scheduleInspectorFollow();
        }
    }));
}

void TreskStudioViewModel::persistState()
{
    VEXO_ASSERT_MAIN_THREAD();
    std::vector<std::string> shelf = *shelfURLs;
    if (shelfBeingRestored_) {
        std::vector<std::string> kept = *shelfBeingRestored_;
        for (std::string& added : shelf) {
            if (std::find(kept.begin(), kept.end(), added) == kept.end()) {
                kept.push_back(std::move(added));
            }
        }
        shelf = std::move(kept);
    }
    TreskPersistedState state{*settings, *favorites, *workspaces, std::move(shelf), *recentFolderPaths, *customTemplates};
    // Built here, written on the persistence lane: the atomic write syncs the disk, which can take long.
    runtime_.lanes->persist(persistenceStore_->fileURL(),
                            [store = persistenceStore_, state = std::move(state)] { store->save(state); });
}

void TreskStudioViewModel::tearDown()
{
    VEXO_ASSERT_MAIN_THREAD();
    for (const auto& pane : panes_) {
        pane->tearDown();
    }
    if (volumeObservers_) {
        volumeObservers_->stop();
        volumeObservers_.reset();
    }
    // A command left running would outlive the application.
    stopEmbeddedTerminalCommands();
    cancelSettledInspection();
    lastPublishedTile_.reset();
    // Queued behind any tile write still waiting, which it replaces: the withdrawal always wins.
    runtime_.lanes->persist(liveTileKey(),
                            [bus = runtime_.telemetry] { bus->clearLiveTile(VexoSuiteApp::vexoTresk); });
}

void TreskStudioViewModel::waitForPendingWrites()
{
    runtime_.lanes->flush();
}

void TreskStudioViewModel::installVolumeObservers()
{
    VEXO_ASSERT_MAIN_THREAD();
    auto monitor = std::make_unique<MountChangeMonitor>();
    // The monitor calls from its own thread: only hand the news to the main thread there.
    monitor->start([executor = runtime_.executor, alive = lifetime_.weak(), this] {
        executor->post([alive, this] {
            if (alive.expired()) {
                return;
            }
            // A mount or unmount refreshes the volume list and the free space; nothing else.
            refreshMountedVolumes();
            for (int index = 0; index < kPaneCount; ++index) {
                refreshFreeSpace(index);
            }
        });
    });
    volumeObservers_ = std::move(monitor);
}

void TreskStudioViewModel::refreshMountedVolumes()
{
    // A newer list supersedes one still waiting on a slow mount.
    runModelTask(
        volumesTask_, lifetime_, *runtime_.lanes, Lane::utility, runtime_.executor,
        [](std::stop_token) { return VolumeDiscoveryEngine::listMountedVolumes(); },
        [this](std::vector<MountedVolumeInfo> volumes) { mountedVolumes = std::move(volumes); });
}

void TreskStudioViewModel::refreshFreeSpace(int paneIndex)
{
    const std::optional<std::string> folder = pane(paneIndex).currentLocalDirectory();
    if (!folder) {
        return;
    }
    const auto slot = static_cast<std::size_t>(paneIndex);
    runModelTask(
        freeSpaceTasks_[slot], lifetime_, *runtime_.lanes, Lane::utility, runtime_.executor,
        [folder = *folder](std::stop_token) {
            // Read as a mount that may block: a hung network server costs the time limit, not the lane.
            const auto capacities = VolumeCapacityReader::readAll({{folder, true}});
            FreeSpaceReading reading{folder, std::nullopt};
            if (!capacities.empty() && capacities.front()) {
                reading.bytes = capacities.front()->availableBytes;
            }
            return reading;
        },
        [this, slot](FreeSpaceReading reading) {
            freeSpace_[slot] = std::move(reading);
            announce(StudioProperty::freeSpaceForActivePane);
        });
}

} // namespace vexo::viewmodel
