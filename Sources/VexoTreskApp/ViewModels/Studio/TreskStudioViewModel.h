// The application's one central model: the four panes and the layout, the user's settings and saved
// places, the inspector, the drawer and tool state, the toast, and the live tile. Main thread only; every
// view, menu and controller reads and changes the application's state through it. Its operations are
// spread over one source file per concern.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VexoKit/System/VexoAppLogger.h"
#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoKit/System/VexoSuiteCommand.h"
#include "VexoKit/System/VexoSuiteApp.h"
#include "VexoKit/System/VexoSuiteTelemetryBus.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/ViewModels/Pane/TreskTabItem.h"
#include "VexoTreskApp/ViewModels/Ports/DropItemProvider.h"
#include "VexoTreskApp/ViewModels/Ports/TreskModelPorts.h"
#include "VexoTreskApp/ViewModels/Runtime/BackgroundLanes.h"
#include "VexoTreskApp/ViewModels/Runtime/EngineOutcome.h"
#include "VexoTreskApp/ViewModels/Runtime/ModelTask.h"
#include "VexoTreskApp/ViewModels/Runtime/Observers.h"
#include "VexoTreskApp/ViewModels/Runtime/Published.h"
#include "VexoTreskApp/ViewModels/Studio/BottomDrawerTab.h"
#include "VexoTreskApp/ViewModels/Studio/PendingConflictTransfer.h"
#include "VexoTreskApp/ViewModels/Studio/QuickEditSave.h"
#include "VexoTreskApp/ViewModels/Studio/TerminalLogLine.h"
#include "VexoTreskApp/ViewModels/Studio/UndoHistory.h"
#include "VexoTreskCore/Engine/ArchiveListing.h"
#include "VexoTreskCore/Engine/DiskSpaceAnalyzer.h"
#include "VexoTreskCore/Engine/MountChangeMonitor.h"
#include "VexoTreskCore/Engine/QuickTextEditorEngine.h"
#include "VexoTreskCore/Engine/VolumeAndWatcherEngine.h"
#include "VexoTreskCore/Models/DiffModels.h"
#include "VexoTreskCore/Models/FileEntry.h"
#include "VexoTreskCore/Models/InspectionModels.h"
#include "VexoTreskCore/Models/MountedVolumeInfo.h"
#include "VexoTreskCore/Models/OperationsModels.h"
#include "VexoTreskCore/Models/RenameModels.h"
#include "VexoTreskCore/Models/TransferCancellationToken.h"
#include "VexoTreskCore/Models/TreskFavorites.h"
#include "VexoTreskCore/Models/TreskSettings.h"
#include "VexoTreskCore/Models/TreskURLCommand.h"
#include "VexoTreskCore/Services/TreskPersistenceStore.h"

struct FileOperationBatchResult;
class VexoProcessCancellation;

namespace vexo::viewmodel {

// The model's observable properties; observers are told the property after each change.
enum class StudioProperty {
    activePaneIndex,
    layoutMode,
    settings,
    favorites,
    workspaces,
    mountedVolumes,
    recentFolderPaths,
    customTemplates,
    clipboardState,
    shelfURLs,
    undoStack,
    redoStack,
    closedTabs,
    showInspector,
    inspectedEntry,
    inspectionReport,
    checksumReport,
    isComputingChecksums,
    expectedChecksumInput,
    showBottomDrawer,
    bottomDrawerTab,
    transferJobs,
    terminalInput,
    terminalHistory,
    isRunningTerminalCommand,
    duplicateGroups,
    isScanningDuplicates,
    duplicateGroupsBeingTrashed,
    diskUsageReport,
    isAnalyzingDiskUsage,
    quickEditDocument,
    showConnectServerSheet,
    recentServerURLs,
    showBatchRenameSheet,
    batchRenameTargets,
    batchRenameRule,
    batchRenamePreview,
    showDirectoryDiffSheet,
    diffReport,
    isComparingDiff,
    diffCompareByHash,
    diffSyncMode,
    diffStatusFilter,
    isSyncingDiff,
    showNewFileSheet,
    showSaveWorkspaceSheet,
    showSettingsSheet,
    showPropertiesSheet,
    propertiesFolderStats,
    isLoadingPropertiesStats,
    showSelectPatternSheet,
    selectPatternDraft,
    showQuickJumpSheet,
    pendingConflictTransfer,
    trashItemCount,
    renameTargetEntry,
    inlineRenameDraft,
    toastMessage,
    toastIsError,
    // Not a stored property: the cached free space behind freeSpaceTextForActivePane() changed.
    freeSpaceForActivePane,
};

// What the model runs on: the one main-thread executor, the background lanes and the desktop's ports.
struct StudioRuntime {
    std::shared_ptr<VexoMainExecutor> executor;
    std::shared_ptr<BackgroundLanes> lanes;
    // A port not given is replaced by an inert one when the model is made, so none is ever null.
    TreskModelPorts ports;
    // Where the live tile goes; none: a bus on the suite's default folder as it is at construction.
    std::shared_ptr<const VexoSuiteTelemetryBus> telemetry;
};

// A tab closed from a pane's tab bar, kept so it can be opened again.
struct ClosedTab {
    int paneIndex = 0;
    TreskTabItem tab;

    friend bool operator==(const ClosedTab&, const ClosedTab&) = default;
};

class TreskStudioViewModel {
    // Declared first, so they exist before any published property below is built.
    ObserverList<StudioProperty> observers_;
    LifetimeToken lifetime_;
    StudioRuntime runtime_;

public:
    using Observer = std::function<void(StudioProperty)>;

    static constexpr int kPaneCount = 4;
    static constexpr std::chrono::milliseconds kToastLifetime{3200};
    // How long the active pane's selection stays put before the inspector inspects it.
    static constexpr std::chrono::milliseconds kInspectionSettleDelay{50};
    static constexpr std::int64_t kLiveTilePriority = 50;
    static constexpr const char* kLiveTileSymbol = "folder.fill.badge.gearshape";

    // Loads the state file, builds the four panes, starts the visible ones listing and publishes the live
    // tile. Has no failure path.
    explicit TreskStudioViewModel(StudioRuntime runtime);
    // Releases what it holds; stopping background work is tearDown()'s job.
    ~TreskStudioViewModel();
    TreskStudioViewModel(const TreskStudioViewModel&) = delete;
    TreskStudioViewModel& operator=(const TreskStudioViewModel&) = delete;

    // Told each property after it changed; the observer stays until the token is destroyed.
    [[nodiscard]] ObserverToken addObserver(Observer observer) { return observers_.add(std::move(observer)); }

    // ---- Constant parts

    VexoAppLogger& logger() const { return logger_; }
    const TreskPersistenceStore& persistenceStore() const { return *persistenceStore_; }
    // Always four, ids 0 to 3 in order; the layout decides how many are shown.
    const std::vector<std::unique_ptr<TreskPaneState>>& panes() const { return panes_; }
    TreskPaneState& pane(int index) const { return *panes_.at(static_cast<std::size_t>(index)); }
    const StudioRuntime& runtime() const { return runtime_; }

    // ---- Published state (views bind to these and may write them directly)

    Published<int> activePaneIndex{teller(StudioProperty::activePaneIndex), 0};
    Published<PaneLayoutMode> layoutMode{teller(StudioProperty::layoutMode), PaneLayoutMode::dualHorizontal};
    Published<TreskSettings> settings{teller(StudioProperty::settings)};
    Published<std::vector<FavoritePlace>> favorites{teller(StudioProperty::favorites)};
    Published<std::vector<SavedWorkspace>> workspaces{teller(StudioProperty::workspaces)};
    Published<std::vector<MountedVolumeInfo>> mountedVolumes{teller(StudioProperty::mountedVolumes)};
    Published<std::vector<std::string>> recentFolderPaths{teller(StudioProperty::recentFolderPaths)};
    Published<std::vector<FileTemplate>> customTemplates{teller(StudioProperty::customTemplates)};
    Published<std::optional<FileClipboardState>> clipboardState{teller(StudioProperty::clipboardState)};
    Published<std::vector<std::string>> shelfURLs{teller(StudioProperty::shelfURLs)};
    Published<std::vector<UndoableFileAction>> undoStack{teller(StudioProperty::undoStack)};
    Published<std::vector<UndoableFileAction>> redoStack{teller(StudioProperty::redoStack)};
    Published<std::vector<ClosedTab>> closedTabs{teller(StudioProperty::closedTabs)};
    Published<bool> showInspector{teller(StudioProperty::showInspector), true};
    Published<std::optional<FileEntry>> inspectedEntry{teller(StudioProperty::inspectedEntry)};
    Published<std::optional<FileInspectionReport>> inspectionReport{teller(StudioProperty::inspectionReport)};
    Published<std::optional<FileChecksumReport>> checksumReport{teller(StudioProperty::checksumReport)};
    Published<bool> isComputingChecksums{teller(StudioProperty::isComputingChecksums), false};
    Published<std::string> expectedChecksumInput{teller(StudioProperty::expectedChecksumInput)};
    Published<bool> showBottomDrawer{teller(StudioProperty::showBottomDrawer), false};
    Published<BottomDrawerTab> bottomDrawerTab{teller(StudioProperty::bottomDrawerTab), BottomDrawerTab::shelf};
    Published<std::vector<TransferJobSnapshot>> transferJobs{teller(StudioProperty::transferJobs)};
    Published<std::string> terminalInput{teller(StudioProperty::terminalInput)};
    Published<std::vector<TerminalLogLine>> terminalHistory{teller(StudioProperty::terminalHistory)};
    Published<bool> isRunningTerminalCommand{teller(StudioProperty::isRunningTerminalCommand), false};
    Published<std::vector<DuplicateGroup>> duplicateGroups{teller(StudioProperty::duplicateGroups)};
    Published<bool> isScanningDuplicates{teller(StudioProperty::isScanningDuplicates), false};
    // Ids of the groups whose copies are being checked and trashed; a group is in it from the press until
    // the model has applied the outcome, so a second press cannot queue a second trash.
    Published<std::set<std::string>> duplicateGroupsBeingTrashed{teller(StudioProperty::duplicateGroupsBeingTrashed)};
    Published<std::optional<DiskUsageReport>> diskUsageReport{teller(StudioProperty::diskUsageReport)};
    Published<bool> isAnalyzingDiskUsage{teller(StudioProperty::isAnalyzingDiskUsage), false};
    Published<std::optional<LoadedQuickDocument>> quickEditDocument{teller(StudioProperty::quickEditDocument)};
    Published<bool> showConnectServerSheet{teller(StudioProperty::showConnectServerSheet), false};
    Published<std::vector<std::string>> recentServerURLs{teller(StudioProperty::recentServerURLs)};
    Published<bool> showBatchRenameSheet{teller(StudioProperty::showBatchRenameSheet), false};
    Published<std::vector<FileEntry>> batchRenameTargets{teller(StudioProperty::batchRenameTargets)};
    Published<BatchRenameRule> batchRenameRule{teller(StudioProperty::batchRenameRule), initialBatchRenameRule()};
    Published<std::vector<BatchRenamePreviewItem>> batchRenamePreview{teller(StudioProperty::batchRenamePreview)};
    Published<bool> showDirectoryDiffSheet{teller(StudioProperty::showDirectoryDiffSheet), false};
    Published<std::optional<DirectoryDiffReport>> diffReport{teller(StudioProperty::diffReport)};
    Published<bool> isComparingDiff{teller(StudioProperty::isComparingDiff), false};
    Published<bool> diffCompareByHash{teller(StudioProperty::diffCompareByHash), false};
    Published<DirectorySyncMode> diffSyncMode{teller(StudioProperty::diffSyncMode), DirectorySyncMode::leftToRight};
    Published<std::optional<DiffItemStatus>> diffStatusFilter{teller(StudioProperty::diffStatusFilter)};
    // A sync runs: a second one, or one on a report about to be replaced, would act on stale data.
    Published<bool> isSyncingDiff{teller(StudioProperty::isSyncingDiff), false};
    Published<bool> showNewFileSheet{teller(StudioProperty::showNewFileSheet), false};
    Published<bool> showSaveWorkspaceSheet{teller(StudioProperty::showSaveWorkspaceSheet), false};
    Published<bool> showSettingsSheet{teller(StudioProperty::showSettingsSheet), false};
    Published<bool> showPropertiesSheet{teller(StudioProperty::showPropertiesSheet), false};
    Published<std::optional<FolderRecursiveStats>> propertiesFolderStats{teller(StudioProperty::propertiesFolderStats)};
    Published<bool> isLoadingPropertiesStats{teller(StudioProperty::isLoadingPropertiesStats), false};
    Published<bool> showSelectPatternSheet{teller(StudioProperty::showSelectPatternSheet), false};
    Published<std::string> selectPatternDraft{teller(StudioProperty::selectPatternDraft), "*.png, *.jpg"};
    Published<bool> showQuickJumpSheet{teller(StudioProperty::showQuickJumpSheet), false};
    Published<std::optional<PendingConflictTransfer>> pendingConflictTransfer{
        teller(StudioProperty::pendingConflictTransfer)};
    Published<std::int64_t> trashItemCount{teller(StudioProperty::trashItemCount), 0};
    Published<std::optional<FileEntry>> renameTargetEntry{teller(StudioProperty::renameTargetEntry)};
    Published<std::string> inlineRenameDraft{teller(StudioProperty::inlineRenameDraft)};
    Published<std::optional<std::string>> toastMessage{teller(StudioProperty::toastMessage)};
    Published<bool> toastIsError{teller(StudioProperty::toastIsError), false};

    // ---- The shell's callbacks, set once launching has finished; each is called only when set.

    std::function<void(bool hideDockIcon)> onHideDockIconChanged;
    std::function<void()> onOpenStudioRequested;
    std::function<void(const std::vector<std::string>& paths)> onQuickLookRequested;

    // ---- State, saving and tear-down (TreskStudioViewModel.cpp)

    // Queues the persisted subset for the state file; the write happens on the persistence lane.
    void persistState();
    // Stops the panes' work and watchers, the mount monitor and the terminal's shell commands, and withdraws
    // the live tile. Safe to call more than once; leaves the toast, the inspection and running transfers alone.
    void tearDown();
    // Returns once every state and tile write asked for so far is on disk (the shell calls it last).
    void waitForPendingWrites();
    // Starts the mount monitor; construction calls it.
    void installVolumeObservers();

    // ---- Layout, panes and view settings (TreskStudioLayout.cpp)

    // The pane at activePaneIndex clamped to the four panes.
    TreskPaneState& activePane() const;
    // The first panes in id order, as many as the layout shows.
    std::vector<TreskPaneState*> visiblePanes() const;
    // Where transfers from the active pane go; none in the single layout.
    TreskPaneState* targetOppositePane() const;
    void setLayoutMode(PaneLayoutMode mode);
    void focusPane(int index);
    void cycleActivePane();
    void reloadVisiblePanes();
    void applyExplorerViewPreset(ExplorerViewPreset preset);
    void toggleHiddenFiles();
    void toggleItemCheckboxes();
    void toggleFoldersFirst();
    void toggleSizeBars();
    bool hasAnySheetOpen() const;
    // "<size> free" for the active pane's volume, from the last reading; none outside a local folder or
    // before the reading for the shown folder has arrived.
    std::optional<std::string> freeSpaceTextForActivePane() const;

    // ---- Inspector, toasts and live tile (TreskStudioInspector.cpp)

    void inspectEntry(const std::optional<FileEntry>& entry);
    // Whether the inspector's buttons may act on the item shown: not when it was shown as the active pane's
    // selection and is no longer its primary selection (renamed, moved away, left behind by a move to
    // another folder).
    bool inspectorMayActOnShownItem() const;
    void showToast(const std::string& message, bool isError);
    void publishLiveTile();
    // The tile publishLiveTile() would write now.
    VexoLiveActivityTile makeLiveTile() const;

    // ---- Trash, permanent deletion, undo and redo (TreskStudioTrash.cpp)

    // The active pane's real entries (archive entries left out) to the Trash, asking first when the
    // settings say so; recorded for undo.
    void trashSelected();
    // Always asks; runs in the background and cannot be undone.
    void deletePermanentlySelected();
    void emptyTrashWithConfirmation();
    // The newest count of the Trash replaces trashItemCount once it arrives.
    void recountTrash();
    // Records a file action that can be undone; forgets what could be redone.
    void pushUndo(UndoableFileAction action);
    // An operation that ends later takes its undo entry's place when it is asked for (which forgets what
    // could be redone) and fills it, or gives it up with none, when it ends.
    UndoHistory::Ticket reserveUndoPlace();
    void recordUndo(const UndoHistory::Ticket& place, std::optional<UndoableFileAction> action);
    // Each acts on the entry on top of its stack at the press, in the order pressed; one whose operation
    // still runs waits for it. The files change on the file-operations lane. undoStack and redoStack show
    // the entries that are done.
    void performUndo();
    void performRedo();

    static constexpr std::size_t kMaxUndoActions = 40;
    static constexpr std::size_t kTrashAlertNames = 4;
    static constexpr std::size_t kDeleteAlertNames = 5;

    // ---- Transfers between folders and pending conflicts (TreskStudioTransfers.cpp)

    // F5 and F6: the selection to the other pane's folder.
    void copySelectedToOtherPane();
    void moveSelectedToOtherPane();
    // The gate every copy or move passes: with asking on and a name clash the transfer waits in
    // pendingConflictTransfer for the user, else it starts with the settings' policy.
    // `fromShelf`: the items moved leave the shelf once the move is done, and only they.
    void requestTransfer(TransferJobKind kind, const std::string& title, const std::vector<std::string>& sources,
                         const std::string& destination, bool fromShelf = false);
    // Lists a job and starts it; returns at once. `move` moves, every other kind copies.
    void executeTransfer(TransferJobKind kind, const std::string& title, const std::vector<std::string>& sources,
                         const std::string& destination, ConflictPolicy policy, bool fromShelf = false);
    void resolvePendingConflict(ConflictPolicy policy, bool rememberChoice);
    // Asks a running job to stop; an unknown or finished job is left alone.
    void cancelTransfer(const std::string& jobID);

    static constexpr std::size_t kMaxTransferJobs = 25;

    // ---- Opening entries and recent folders (TreskStudioOpening.cpp)

    // What a double-click or Return does with a row of `pane`: folders and browsable archives open in the
    // pane, an archive's file is extracted and opened, any other file goes to its default application.
    void openEntry(const FileEntry& entry, TreskPaneState& pane);
    void recordRecentPath(const std::string& path);

    static constexpr std::size_t kMaxRecentFolders = 20;

    // ---- Favourites and workspaces (TreskStudioPlaces.cpp)

    void pinFolderToQuickAccess(const std::string& folderURL);
    void pinCurrentFolderToFavorites();
    void removeFavorite(const FavoritePlace& favorite);
    void saveCurrentWorkspace(const std::string& name);
    void applyWorkspace(const SavedWorkspace& workspace);
    void deleteWorkspace(const SavedWorkspace& workspace);

    // ---- Volumes (TreskStudioVolumes.cpp)

    void ejectVolume(const MountedVolumeInfo& volume);
    // Lists the mounts on a lane (one may wait on a dead network server); the newest list replaces
    // mountedVolumes once it arrives.
    void refreshMountedVolumes();
    // Who ejects; none: the desktop's volume service.
    void setVolumeEjector(std::shared_ptr<VolumeEjector> ejector) { volumeEjector_ = std::move(ejector); }

    // ---- Archives and junk cleaning (TreskStudioArchives.cpp)

    void compressSelection(ArchiveFormat format);
    void extractArchiveToSubfolder(const std::string& archiveURL, const std::string& folderURL);
    // Through the conflict gate: with clashes and the settings asking, a pending extraction waits for the
    // user's choice; replaced items go to the Trash, and the undo takes away what arrived and gives them back.
    void extractArchive(const std::string& archiveURL, const std::vector<std::string>& innerPaths,
                        const std::string& destinationURL);
    void extractArchiveEntryAndOpen(const std::string& archiveURL, const std::string& innerPath);
    void cleanDSStoreInActiveFolder();
    // Where the ids of preview folders come from; none: fresh random UUIDs.
    void setPreviewIDSource(std::function<std::string()> source) { previewIDSource_ = std::move(source); }

    static constexpr const char* kPreviewFolderPrefix = "VexoTreskPreview-";

    // ---- Properties, inspector edits and checksums (TreskStudioProperties.cpp)

    // Inspects the selection, or the shown folder itself, when nothing is inspected yet; shows the dialog and
    // measures an inspected folder in the background.
    void openPropertiesSheet();
    // Each edit acts on the inspection report's item and does nothing without a report; an edit that
    // worked re-inspects the item.
    void stripQuarantineOnInspected();
    void removeExtendedAttribute(const std::string& name);
    void updatePosixMode(std::uint16_t mode);
    // Folders only; runs in the background.
    void applyPosixRecursively(std::uint16_t mode);
    void toggleLockedFlagOnInspected();
    void toggleHiddenFlagOnInspected();
    // Entries inside an archive are left out.
    void toggleTag(FinderTagColor color, const std::vector<FileEntry>& entries);
    void computeChecksumsForInspected();
    void applySelectPattern();

    // ---- Duplicates and disk usage (TreskStudioDuplicates.cpp)

    // The newest scan's groups are the ones shown; the groups of the previous scan stay until then.
    void scanDuplicatesInActiveFolder(bool recursive);
    // Trashes the group's other copies once each is found unchanged since the scan, and only while the
    // first, the one kept, is unchanged too. Does nothing while that group is already being trashed.
    void trashDuplicateKeepingFirst(const DuplicateGroup& group);
    void analyzeActiveFolderDiskUsage();
    void trashSingleURLFromAnalyzer(const std::string& url);

    static constexpr int kDiskUsageConcurrentFolders = 4;

    // ---- Quick edit (TreskStudioQuickEdit.cpp)

    // Loads the first selected file in the background; the newest request's document is the one shown.
    void openQuickEditorForSelection();
    // Writes the text on a lane (at most 4 MiB, perhaps to a slow mount) and runs `done` with the outcome on
    // the main thread. Unless told to overwrite, a file changed on disk since it was read (or last saved here)
    // is left alone and the outcome says so. A save refreshes the panes and shows "Saved <name>"; a failure
    // or a change on disk does nothing else.
    void saveQuickEditDocument(const LoadedQuickDocument& document, const std::string& updatedText,
                               QuickEditSaveMode mode, std::function<void(QuickEditSaveOutcome)> done);
    // Reads the document's file anew on a lane (the editor's Reload): `done` gets the new document, or the
    // text of the refusal. What is read becomes what a later save compares with.
    void reloadQuickEditDocument(const std::string& url,
                                 std::function<void(std::optional<LoadedQuickDocument>, std::string)> done);

    // ---- Clipboard, duplicate and swap (TreskStudioClipboard.cpp)

    // The active pane's real entries onto the model's clipboard and the desktop's, as file URLs.
    void cutSelected();
    void copySelected();
    // From the model's clipboard (a cut is pasted once), else the desktop's file URLs as a copy; through
    // the conflict gate.
    void pasteIntoActivePane();
    // Copies each real entry beside itself under a free name, on the file-operations lane.
    void duplicateSelected();
    // The active and the opposite pane trade places, each keeping its own tabs and history.
    void swapPanes();

    // ---- Creating, renaming, links and selection commands (TreskStudioCreating.cpp)

    void createNewFolder(const std::string& name);
    // Under the template's default name, numbered when taken.
    void quickCreateFromTemplate(const FileTemplate& fileTemplate);
    // Under exactly this name; a taken name is an error.
    void createFileFromTemplate(const std::string& name, const std::string& content);
    // Asks the plain details table to edit the row in place; elsewhere opens the rename sheet.
    void beginInlineRenameForSelection();
    void commitInPlaceRename(const FileEntry& entry, const std::string& newName);
    // The rename sheet's answer; closes the sheet whatever the outcome.
    void commitInlineRename();
    void createSymlinkForSelection(bool inOppositePane);
    // The selection's paths (else the shown place's) as text: one per line, or quoted for a shell.
    void copySelectedPaths(bool shellQuoted);
    void shareSelectedItems();
    // Shows the selection in the desktop's file manager, or opens the current folder there.
    void openInAppleFinder();
    // Shows two panes first when only one is shown.
    void openLocationInOppositePane(const VirtualLocation& location);
    void triggerQuickLookForSelection();
    void reopenLastClosedTab();

    // ---- Batch rename, folder comparison and sync (TreskStudioBatchTools.cpp)

    // Takes the active pane's real selected entries, else its real visible ones; the sheet opens with
    // their preview once it has arrived, and not at all when there are none.
    void openBatchRenameSheet();
    // Computed in the background (thousands of names each looked up on disk would stall a keystroke);
    // only the newest computation is shown.
    void recomputeBatchRenamePreview();
    // Renames as the newest preview says (waiting for it when one is being computed; it is not computed
    // again); the sheet stays open on failure.
    void applyBatchRename();
    void openDirectoryDiffSheet();
    // Compares the folders of panes 0 and 1 in the background; only the newest comparison is kept.
    void runDirectoryDiff();
    // Brings the report's folders into line in the background, then compares again. Does nothing without
    // a report, or while a comparison or another sync runs.
    void executeDirectorySync();

    static constexpr std::int64_t kDiffMaxEntriesPerSide = 50000;

    // ---- Commands from other programs (TreskStudioCommands.cpp)

    // Both only navigate, change the layout or the drawer and open sheets: a command from any local
    // program never opens a file in an application, renames, syncs or writes.
    void handleURLCommand(const TreskURLCommand& command);
    void handleSuiteCommand(const VexoSuiteCommandEnvelope& envelope);

    static constexpr std::chrono::milliseconds kBatchRenameCommandDelay{250};

    // ---- Shelf and hand-off to sibling applications (TreskStudioShelf.cpp)

    // The active pane's selected items that are files of their own, in list order.
    void addSelectionToShelf();
    // Standardized, each at most once; the drawer opens on the shelf tab only when something was added.
    void addURLsToShelf(const std::vector<std::string>& urls);
    // Removes the equal items; saves and republishes the tile even when none matched.
    void removeShelfItem(const std::string& url);
    // The shelf's items that still exist into the active pane's folder, through the conflict gate. A move
    // empties the shelf at once, also while the transfer waits for a conflict decision.
    void transferShelfToActivePane(bool move);
    // Hands `url`, else the active pane's selected row, else its folder, to the sibling; the result is a
    // toast once the hand-off returns.
    void openInSiblingApp(VexoSuiteApp app, const std::optional<std::string>& url);

    // ---- Drag and drop (TreskStudioDrops.cpp)

    // True when some provider offers a file URL; the completion then runs once on the main thread, after
    // every load has answered, with the local paths in the order the loads answered (possibly none).
    bool collectDroppedFileURLs(const DropItemProviders& providers,
                                std::function<void(std::vector<std::string>)> completion);
    // A copy when `copyInsteadOfMove` or the copy modifier is down as the loads finish, else a move.
    bool handleDroppedFileProviders(const DropItemProviders& providers, const std::string& directory,
                                    bool copyInsteadOfMove);
    bool handleDroppedProvidersToShelf(const DropItemProviders& providers);

    // ---- Embedded terminal, network servers and drops on the Trash (TreskStudioTerminal.cpp)

    // Runs what terminalInput holds in the active pane's folder (else the home folder): "clear" and "cd <dir>"
    // here, anything else through the login shell on a lane, logged when it ends.
    void runEmbeddedTerminalCommand();
    // Stops every running shell command with its process group; each logs its line as it ends.
    void stopEmbeddedTerminalCommands();
    // Nothing when the address was handed to the desktop's opener, else the text to show in the sheet. The
    // password of an address is dropped everywhere.
    std::optional<std::string> connectToNetworkServer(const std::string& address);
    // True when some item offers a file URL; those files then go to the Trash, without asking.
    bool handleDroppedProvidersToTrash(const DropItemProviders& providers);

    static constexpr std::size_t kMaxTerminalLines = 40;
    static constexpr std::size_t kTerminalOutputCharacters = 12000;
    static constexpr std::size_t kMaxRecentServers = 10;

    // ---- Small helpers for every concern

    // The rule a launch starts with, and the one the sheet's reset restores.
    static BatchRenameRule initialBatchRenameRule();

    // English or Turkish text in the language of the model's settings.
    std::string text(std::string_view en, std::string_view tr) const;

private:
    struct FreeSpaceReading {
        std::string folder;
        std::optional<std::int64_t> bytes;
    };

    void announce(StudioProperty property);
    // Runs engine work on `lane`; what it throws becomes an error toast (after `onFailure`), what it returns
    // goes to `apply` on the main thread while the model lives.
    template <typename Work, typename Apply, typename OnFailure = void (*)()>
    void runEngineWork(Lane lane, Work work, Apply apply, OnFailure onFailure = [] {})
    {
        runDetachedTask(
            lifetime_, *runtime_.lanes, lane, runtime_.executor,
            [work = std::move(work)](std::stop_token) mutable { return engineOutcomeOf(work); },
            [this, apply = std::move(apply), onFailure = std::move(onFailure)](auto outcome) mutable {
                if (outcome.failed()) {
                    onFailure();
                    showToast(outcome.failureText(), true);
                    return;
                }
                apply(std::move(outcome.value()));
            });
    }
    // Changes files on the file-operations lane, after the changes asked before, holding its undo entry's
    // place from the request on. `apply` takes the engine's value on the main thread and gives the entry
    // (none: nothing to undo); a failure gives the place up and shows its error toast.
    template <typename Work, typename Apply>
    void runFileChange(Work work, Apply apply)
    {
        const UndoHistory::Ticket undoPlace = reserveUndoPlace();
        runEngineWork(
            Lane::fileOperations, std::move(work),
            [this, undoPlace, apply = std::move(apply)](auto value) mutable {
                recordUndo(undoPlace, apply(std::move(value)));
            },
            [this, undoPlace] { recordUndo(undoPlace, std::nullopt); });
    }
    // Shows a failed outcome as an error toast; true when it failed.
    template <typename Value>
    bool toastsFailure(const EngineOutcome<Value>& outcome)
    {
        if (outcome.failed()) {
            showToast(outcome.failureText(), true);
        }
        return outcome.failed();
    }
    std::function<void()> teller(StudioProperty property)
    {
        return [this, property] { announce(property); };
    }
    void hookPane(TreskPaneState& pane);
    // Panes whose start folder does not exist (no Desktop on a system without xdg-user-dirs) start in the
    // home folder instead; the others list their folder once that is known.
    void settleStartFolders(const std::vector<std::string>& startFolders);
    // After the active pane's selection changed without telling (a reload, a rename, a move to another
    // folder), the inspector takes up its primary selection or clears: it never shows an item that is no
    // longer selected. Run once after the change settles.
    void scheduleInspectorFollow();
    void followActiveSelection();
    void refreshFreeSpace(int paneIndex);
    std::string liveTileKey() const;
    // The selection hook's inspection, once the selection has rested for kInspectionSettleDelay.
    void inspectSettledSelection(const std::optional<FileEntry>& entry);
    void cancelSettledInspection();
    // After an inspector edit worked: re-inspect, reload the active pane when asked, then the toast.
    void finishInspectorEdit(bool reloadActivePane, const std::string& toast);
    void putSelectionOnClipboard(ClipboardMode mode);
    // A row inside an archive carries the archive's own URL: a change made through it would change the
    // archive. True, with an error toast, when the entries are such rows only (and there is one at least);
    // a selection that mixes them with real items goes on without them.
    bool refusesArchiveRows(const std::vector<FileEntry>& entries);
    bool refusesArchiveRow(const std::optional<FileEntry>& entry);
    // Makes the file under `name`, or under a free name made from it when `numbered`; the pane that asked
    // lists again.
    void createFileInActiveFolder(const std::string& folder, const std::string& name, const std::string& content,
                                  bool numbered);
    // Renames, then records, reloads and tells; an unchanged place does none of these.
    void renameAndReport(const std::string& url, const std::string& name);
    // Clears the active pane's selection when asked, then moves the items to the Trash on the file-operations
    // lane, records the undo and refreshes after the operation. Shows the first error; without one,
    // `onMoved` gets how many items moved.
    void trashAndRecord(const std::vector<std::string>& urls, bool clearActiveSelection,
                        std::function<void(std::size_t moved)> onMoved, std::function<void()> onFailed = {});
    // The one step after every file operation: the visible panes list again and the Trash is counted again,
    // both off the main thread.
    void refreshAfterFileOperation();
    // Asks before emptying a Trash of `count` items; an empty one only tells.
    void confirmEmptyingTrash(std::int64_t count);
    // A transfer job's end, on the main thread once the engine returned.
    void finishTransfer(const std::string& jobID, const std::string& title, const UndoHistory::Ticket& undoPlace,
                        const FileOperationBatchResult& result);
    // Takes the items a shelf move carried off the shelf.
    void dropMovedFromShelf(const FileOperationBatchResult& result);
    void publishUndoHistory();
    // Unpacks under the policy (none: a clash stays and is reported); `madeFolder`, a folder made for the
    // extraction, is what its undo takes away.
    void executeExtraction(const std::string& archiveURL, const std::vector<std::string>& innerPaths,
                           const std::string& destinationURL, std::optional<ConflictPolicy> policy,
                           std::optional<std::string> madeFolder);
    // Starts every undo and redo press that no longer waits.
    void startReadyHistorySteps();
    // A command's navigation of a pane: recorded in the history, and a local folder among the recent ones.
    void navigateForCommand(TreskPaneState& target, const VirtualLocation& location);
    // A URL command waiting for its turn: commands apply in the order they came, an open one once it is
    // known whether its path is a folder (looked up on a lane).
    struct QueuedURLCommand {
        TreskURLCommand command;
        std::optional<bool> isFolder;
    };
    std::deque<std::shared_ptr<QueuedURLCommand>> queuedURLCommands_;
    void applyQueuedURLCommands();
    void applyURLCommand(const TreskURLCommand& command, std::optional<bool> isFolder);
    // The active pane selects the item at `path` (standardized).
    void selectForCommand(const std::string& path);
    void changeDirectoryInTerminal(const std::string& command, const std::string& folder);
    void appendTerminalLine(const std::string& command, const std::string& folder, const std::string& output,
                            std::int32_t exitCode, bool shortenLog);

    VexoAppLogger& logger_;
    std::shared_ptr<TreskPersistenceStore> persistenceStore_;
    std::vector<std::unique_ptr<TreskPaneState>> panes_;
    std::vector<ObserverToken> paneObservers_;

    UndoHistory undoHistory_{kMaxUndoActions};
    // One token per running transfer job, by the job's id.
    std::map<std::string, std::shared_ptr<TransferCancellationToken>> transferCancellationTokens_;
    // The current toast's timer and its number, so a replaced toast's timer never clears a newer text.
    std::shared_ptr<VexoScheduledJob> toastTask_;
    std::uint64_t toastGeneration_ = 0;
    ModelTaskSlot inspectTask_;
    std::optional<std::optional<FileEntry>> pendingInspection_;
    std::shared_ptr<VexoScheduledJob> settledInspectionJob_;
    // The last tile handed to the bus, its time left out.
    std::optional<VexoLiveActivityTile> lastPublishedTile_;
    // Stands in for the mount and unmount observers: it tells of every change of the mount table.
    std::unique_ptr<MountChangeMonitor> volumeObservers_;

    // The shell commands still running, by their number; how many there are says whether one runs.
    std::map<std::uint64_t, std::shared_ptr<VexoProcessCancellation>> runningTerminalCommands_;
    std::uint64_t terminalCommandCounter_ = 0;

    std::shared_ptr<VolumeEjector> volumeEjector_;
    std::function<std::string()> previewIDSource_;

    // The newest request of each background tool; an older run's result is dropped.
    ModelTaskSlot propertiesStatsTask_;
    ModelTaskSlot checksumTask_;
    ModelTaskSlot duplicateScanTask_;
    ModelTaskSlot diskUsageTask_;
    bool inspectorFollowPosted_ = false;
    // The inspected item was the active pane's primary selection when it was inspected.
    bool inspectedFromSelection_ = false;
    // Items the analyser's trash buttons sent off whose row may still show until the next report.
    std::set<std::string> analyzerTrashRequested_;
    ModelTaskSlot quickEditLoadTask_;
    // The quick-edited file as it was read or last saved here, to notice another program's change.
    std::optional<std::pair<std::string, QuickEditDiskStamp>> quickEditStamp_;

    // The newest preview; the sheet shows and an asked-for apply runs once it has arrived.
    ModelTaskSlot batchRenamePreviewTask_;
    bool isBatchRenamePreviewPending_ = false;
    bool showSheetAfterPreview_ = false;
    bool applyAfterPreview_ = false;
    // The newest comparison; an older one that ends later is dropped.
    ModelTaskSlot diffTask_;

    ModelTaskSlot volumesTask_;
    ModelTaskSlot trashCountTask_;
    // The stored shelf while its items are still being looked up: a save meanwhile keeps them.
    std::optional<std::vector<std::string>> shelfBeingRestored_;
    std::array<ModelTaskSlot, kPaneCount> freeSpaceTasks_;
    std::array<FreeSpaceReading, kPaneCount> freeSpace_;
};

} // namespace vexo::viewmodel
