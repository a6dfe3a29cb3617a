// The inspector's subject and its report, the toast banner with its lifetime, and the live tile the
// application shows to the rest of the suite.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <algorithm>

#include <unistd.h>

#include <fmt/format.h>

#include "VexoTreskCore/Engine/FileInspectorEngine.h"
#include "VexoKit/Platform/DisplayName.h"

namespace vexo::viewmodel {

namespace {

bool isPrimarySelection(const TreskPaneState& pane, const FileEntry& entry)
{
    const std::optional<FileEntry> primary = pane.primarySelectedEntry();
    return primary && primary->id() == entry.id();
}

} // namespace

void TreskStudioViewModel::inspectEntry(const std::optional<FileEntry>& entry)
{
    VEXO_ASSERT_MAIN_THREAD();
    // A direct inspection replaces one still waiting for the selection to settle.
    cancelSettledInspection();
    inspectedEntry = entry;
    inspectedFromSelection_ = entry && isPrimarySelection(activePane(), *entry);
    // Checksums and the expected value always belong to the current subject.
    checksumReport = std::nullopt;
    expectedChecksumInput = std::string();
    inspectTask_.cancel();
    if (!entry || entry->isVirtualArchiveEntry()) {
        inspectionReport = std::nullopt;
        return;
    }
    // The previous report stays until this one arrives; a report for a replaced subject is dropped (an
    // inspection already running is not stopped, only its result).
    runModelTask(
        inspectTask_, lifetime_, *runtime_.lanes, Lane::userInitiated, runtime_.executor,
        [url = entry->url()](std::stop_token) { return FileInspectorEngine::inspect(url); },
        [this](FileInspectionReport report) { inspectionReport = std::move(report); });
}

bool TreskStudioViewModel::inspectorMayActOnShownItem() const
{
    const std::optional<FileEntry>& shown = *inspectedEntry;
    return shown && (!inspectedFromSelection_ || isPrimarySelection(activePane(), *shown));
}

void TreskStudioViewModel::scheduleInspectorFollow()
{
    if (inspectorFollowPosted_) {
        return;
    }
    inspectorFollowPosted_ = true;
    runtime_.executor->post([this, alive = lifetime_.weak()] {
        if (alive.expired()) {
            return;
        }
        inspectorFollowPosted_ = false;
        followActiveSelection();
    });
}

void TreskStudioViewModel::followActiveSelection()
{
    const std::optional<FileEntry>& shown = *inspectedEntry;
    const std::optional<FileEntry> primary = activePane().primarySelectedEntry();
    bool stays = !primary;
    if (shown && inspectedFromSelection_) {
        // One that left the selection (renamed, moved, the pane gone to another folder) is not shown any more.
        stays = isPrimarySelection(activePane(), *shown);
    }
    // An item shown for another reason (the properties of a folder) stays until something is selected.
    if (stays) {
        return;
    }
    // A new subject waits until the selection rests (keys repeat); an empty inspector costs nothing, and
    // the buttons never act on the item shown meanwhile, as it is no longer the selection.
    if (primary) {
        inspectSettledSelection(primary);
    } else {
        inspectEntry(primary);
    }
}

bool TreskStudioViewModel::refusesArchiveRows(const std::vector<FileEntry>& entries)
{
    const bool onlyArchiveRows = !entries.empty()
        && std::all_of(entries.begin(), entries.end(), [](const FileEntry& entry) { return entry.isVirtualArchiveEntry(); });
    if (onlyArchiveRows) {
        showToast(text("Items inside an archive can't be changed. Extract them first.",
                       "Arşivin içindeki öğeler değiştirilemez. Önce dışarı çıkarın."),
                  true);
    }
    return onlyArchiveRows;
}

bool TreskStudioViewModel::refusesArchiveRow(const std::optional<FileEntry>& entry)
{
    return entry && refusesArchiveRows({*entry});
}

void TreskStudioViewModel::showToast(const std::string& message, bool isError)
{
    VEXO_ASSERT_MAIN_THREAD();
    if (toastTask_) {
        toastTask_->cancel();
    }
    // Names in a toast show as every view shows them: a line break or a direction control in a name must
    // not change what the banner says.
    const std::string shown = vexo::displayname::visible(message);
    toastMessage = shown;
    toastIsError = isError;
    logger_.log(isError ? VexoLogLevel::warn : VexoLogLevel::info, "ui", shown);
    const std::uint64_t generation = ++toastGeneration_;
    // The banner goes 3.2 s after the newest toast; toastIsError keeps its value.
    toastTask_ = runtime_.executor->postAfter(kToastLifetime, [this, alive = lifetime_.weak(), generation] {
        if (alive.expired() || generation != toastGeneration_) {
            return;
        }
        toastMessage = std::nullopt;
    });
}

VexoLiveActivityTile TreskStudioViewModel::makeLiveTile() const
{
    const TreskPaneState& active = activePane();
    const std::string title = "VexoTresk · " + active.tabs()[active.activeTabIndex()].location.displayTitle();
    std::optional<std::string> shelf;
    if (!shelfURLs->empty()) {
        shelf = fmt::format("Shelf {}", shelfURLs->size());
    }
    return VexoLiveActivityTile(VexoSuiteApp::vexoTresk, runtime_.executor->currentDate(),
                                static_cast<std::int32_t>(::getpid()), title, title,
                                fmt::format("{}P · {}", paneCount(*layoutMode), active.visibleEntries().size()),
                                std::move(shelf), std::nullopt, std::string(kLiveTileSymbol),
                                VexoLiveActivityTile::Tone::active, kLiveTilePriority);
}

void TreskStudioViewModel::inspectSettledSelection(const std::optional<FileEntry>& entry)
{
    VEXO_ASSERT_MAIN_THREAD();
    pendingInspection_ = entry;
    if (settledInspectionJob_) {
        settledInspectionJob_->cancel();
    }
    // Keys that repeat move the selection many times a second; only where it comes to rest is inspected.
    settledInspectionJob_ = runtime_.executor->postAfter(kInspectionSettleDelay, [this, alive = lifetime_.weak()] {
        if (alive.expired() || !pendingInspection_) {
            return;
        }
        settledInspectionJob_.reset();
        std::optional<FileEntry> settled = std::move(*pendingInspection_);
        pendingInspection_.reset();
        inspectEntry(settled);
    });
}

void TreskStudioViewModel::cancelSettledInspection()
{
    pendingInspection_.reset();
    if (settledInspectionJob_) {
        settledInspectionJob_->cancel();
        settledInspectionJob_.reset();
    }
}

void TreskStudioViewModel::publishLiveTile()
{
    VEXO_ASSERT_MAIN_THREAD();
    VexoLiveActivityTile tile = makeLiveTile();
    // Only a tile that shows something new is written and announced; its time alone is no news.
    VexoLiveActivityTile content = tile;
    content.timestamp = vexo::Date();
    if (lastPublishedTile_ == content) {
        return;
    }
    lastPublishedTile_ = std::move(content);
    // Built now, written on the persistence lane; a newer tile still waiting replaces an older one.
    runtime_.lanes->persist(liveTileKey(), [bus = runtime_.telemetry, tile = std::move(tile)] {
        bus->publishLiveTile(tile, true);
    });
}

std::string TreskStudioViewModel::liveTileKey() const
{
    return runtime_.telemetry->baseDirectory() + "/LiveTiles/vexotresk.json";
}

} // namespace vexo::viewmodel
