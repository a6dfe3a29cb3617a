// Which panes are shown and active, the other pane for transfers, and how view settings reach the panes.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <algorithm>

#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"

namespace vexo::viewmodel {

namespace {

// What a preset changes: the view mode of the active pane, the row density setting, and a grid
// icon size only for the icon presets. A nullopt size leaves the saved size as it is, so going
// from large icons to details and back to a grid keeps the last size.
struct PresetEffect {
    ViewDisplayMode mode;
    bool compactRows;
    std::optional<double> gridIconSize;
};

// Maps each preset to its effect. For example, largeIcons gives grid mode, normal rows and 96;
// compactList gives list mode with compact rows and no size.
PresetEffect effectOf(ExplorerViewPreset preset)
{
    switch (preset) {
    case ExplorerViewPreset::details:
        return {ViewDisplayMode::list, false, std::nullopt};
    case ExplorerViewPreset::compactList:
        return {ViewDisplayMode::list, true, std::nullopt};
    case ExplorerViewPreset::mediumIcons:
        return {ViewDisplayMode::grid, false, 68.0};
    case ExplorerViewPreset::largeIcons:
        return {ViewDisplayMode::grid, false, 96.0};
    case ExplorerViewPreset::extraLargeIcons:
        return {ViewDisplayMode::grid, false, 132.0};
    case ExplorerViewPreset::columns:
        break;
    }
    // Reached by columns, and by any preset value the switch does not name, so such a value falls
    // back to the columns view.
    return {ViewDisplayMode::columns, false, std::nullopt};
}

} // namespace

TreskPaneState& TreskStudioViewModel::activePane() const
{
    // Clamped to the four panes, not to the visible ones.
    return pane(std::clamp(*activePaneIndex, 0, kPaneCount - 1));
}

// Returns the first paneCount(layoutMode) panes in index order, never more than kPaneCount. The
// pointers refer to panes the view model keeps, so they are not owned by the caller.
std::vector<TreskPaneState*> TreskStudioViewModel::visiblePanes() const
{
    const int count = std::min(paneCount(*layoutMode), kPaneCount);
    std::vector<TreskPaneState*> visible;
    for (int index = 0; index < count; ++index) {
        visible.push_back(&pane(index));
    }
    return visible;
}

// Returns the pane that transfers go to. A single pane has none (nullptr). In quad, it is the next
// pane with wrap-around, so an active pane 3 gives pane 0.
TreskPaneState* TreskStudioViewModel::targetOppositePane() const
{
    switch (*layoutMode) {
    case PaneLayoutMode::single:
        return nullptr;
    case PaneLayoutMode::quad:
        // Clamped like activePane, so an index out of range still names a pane.
        return &pane((std::clamp(*activePaneIndex, 0, kPaneCount - 1) + 1) % kPaneCount);
    case PaneLayoutMode::dualHorizontal:
    case PaneLayoutMode::dualVertical:
        break;
    }
    // In both dual layouts the other pane is the other of the first two. Active 0 gives 1, and any
    // other index gives 0.
    return &pane(*activePaneIndex == 0 ? 1 : 0);
}

// Also stores the mode as the default layout in settings.
void TreskStudioViewModel::setLayoutMode(PaneLayoutMode mode)
{
    VEXO_ASSERT_MAIN_THREAD();
    layoutMode = mode;
    settings.modify([mode](TreskSettings& value) { value.defaultLayout = mode; });
    // An active pane that the new layout hides falls back to pane 0. For example, switching from
    // quad with pane 3 active to a dual layout (count 2) makes pane 0 active.
    if (*activePaneIndex >= paneCount(mode)) {
        activePaneIndex = 0;
    }
    reloadVisiblePanes();
    persistState();
}

// Indices outside the visible panes are ignored. The new pane's primary selection is inspected at
// once, without the settle delay, and the live tile is rebuilt with the new pane's folder.
void TreskStudioViewModel::focusPane(int index)
{
    VEXO_ASSERT_MAIN_THREAD();
    if (index < 0 || index >= paneCount(*layoutMode)) {
        return;
    }
    // Every click and selection change inside a pane lands here: refocusing the pane that is already
    // active would make every view repaint and the inspector inspect again for nothing.
    if (index == *activePaneIndex) {
        return;
    }
    activePaneIndex = index;
    inspectEntry(activePane().primarySelectedEntry());
    publishLiveTile();
}

// Wraps within the visible panes: in a dual layout with pane 1 active, (1 + 1) % 2 selects pane 0.
// In single layout, (0 + 1) % 1 is 0, the pane already active, so focusPane returns without doing
// anything.
void TreskStudioViewModel::cycleActivePane()
{
    focusPane((*activePaneIndex + 1) % paneCount(*layoutMode));
}

// Hidden panes are not reloaded, so they keep their listings until they are shown and reloaded
// again.
void TreskStudioViewModel::reloadVisiblePanes()
{
    for (TreskPaneState* visible : visiblePanes()) {
        visible->reload();
    }
}

// Only the active pane's view mode changes now. The mode, row density and icon size are saved in
// settings as defaults. Bumping the table revision afterwards makes the active pane redraw its
// rows with the new density and icon size.
void TreskStudioViewModel::applyExplorerViewPreset(ExplorerViewPreset preset)
{
    VEXO_ASSERT_MAIN_THREAD();
    const PresetEffect effect = effectOf(preset);
    TreskPaneState& active = activePane();
    active.setViewMode(effect.mode);
    settings.modify([&](TreskSettings& value) {
        value.defaultViewMode = effect.mode;
        value.compactRowDensity = effect.compactRows;
        if (effect.gridIconSize) {
            value.gridIconSize = *effect.gridIconSize;
        }
    });
    active.bumpTableRevision();
    persistState();
}

// Flips the setting first, so both the reload and the toast's wording see the new value.
void TreskStudioViewModel::toggleHiddenFiles()
{
    VEXO_ASSERT_MAIN_THREAD();
    settings.modify([](TreskSettings& value) { value.showHiddenFiles = !value.showHiddenFiles; });
    reloadVisiblePanes();
    for (TreskPaneState* visible : visiblePanes()) {
        // Copied: updateFilter stores the text back into the same tab.
        const std::string filter = visible->activeTab().filterQuery;
        // A filter that is blank after trimming is not applied again.
        if (!vexo::utf8::trimmed(filter).empty()) {
            visible->updateFilter(filter);
        }
    }
    persistState();
    showToast(settings->showHiddenFiles ? text("Showing hidden dotfiles", "Gizli dosyalar gösteriliyor")
                                        : text("Hiding dotfiles", "Gizli dosyalar gizlendi"),
              false);
}

// Only redraws the visible tables. The rows themselves are not read again.
void TreskStudioViewModel::toggleItemCheckboxes()
{
    VEXO_ASSERT_MAIN_THREAD();
    settings.modify([](TreskSettings& value) { value.showItemCheckboxes = !value.showItemCheckboxes; });
    for (TreskPaneState* visible : visiblePanes()) {
        visible->bumpTableRevision();
    }
    persistState();
    showToast(settings->showItemCheckboxes ? text("Item checkboxes enabled", "Seçim kutucukları açıldı")
                                           : text("Item checkboxes hidden", "Seçim kutucukları gizlendi"),
              false);
}

// Overwrites the folders-first flag of every tab in every pane with the new global value, so a
// sort order chosen for one tab does not survive this toggle.
void TreskStudioViewModel::toggleFoldersFirst()
{
    VEXO_ASSERT_MAIN_THREAD();
    settings.modify([](TreskSettings& value) { value.foldersAlwaysFirst = !value.foldersAlwaysFirst; });
    const bool foldersFirst = settings->foldersAlwaysFirst;
    // Hidden panes too, so they show the new order once they are shown again.
    for (const auto& each : panes_) {
        each->modifyTabs([foldersFirst](std::vector<TreskTabItem>& tabs) {
            for (TreskTabItem& tab : tabs) {
                tab.sort.foldersFirst = foldersFirst;
            }
        });
        each->applyFilterAndSort();
    }
    persistState();
}

// Like the checkbox toggle, only a redraw of the visible tables is needed.
void TreskStudioViewModel::toggleSizeBars()
{
    VEXO_ASSERT_MAIN_THREAD();
    settings.modify([](TreskSettings& value) { value.showRelativeSizeBars = !value.showRelativeSizeBars; });
    for (TreskPaneState* visible : visiblePanes()) {
        visible->bumpTableRevision();
    }
    persistState();
}

// True when any sheet flag is set, or when a rename target, a conflicting transfer or a quick-edit
// document is present.
bool TreskStudioViewModel::hasAnySheetOpen() const
{
    return *showBatchRenameSheet || *showDirectoryDiffSheet || *showNewFileSheet || *showSaveWorkspaceSheet
        || *showSettingsSheet || *showPropertiesSheet || *showSelectPatternSheet || *showQuickJumpSheet
        || *showConnectServerSheet || renameTargetEntry->has_value() || pendingConflictTransfer->has_value()
        || quickEditDocument->has_value();
}

// Gives no text when the pane is not on a local folder, or when the cached reading for this pane
// id belongs to another folder, has no value, or is zero or negative. A reading left over from the
// previous folder is therefore never shown for the new one.
std::optional<std::string> TreskStudioViewModel::freeSpaceTextForActivePane() const
{
    const std::optional<std::string> folder = activePane().currentLocalDirectory();
    if (!folder) {
        return std::nullopt;
    }
    // Read off the main thread at each reload and mount change: a hung mount must not stall a redraw.
    const FreeSpaceReading& reading = freeSpace_[static_cast<std::size_t>(activePane().id())];
    if (reading.folder != *folder || !reading.bytes || *reading.bytes <= 0) {
        return std::nullopt;
    }
    return VexoByteFormatter::format(*reading.bytes) + " " + text("free", "boş");
}

} // namespace vexo::viewmodel
