/*
 * Turns a selection-move command into a new selection over the entries in the order the view shows
 * them. Typing goes to the type-ahead, which picks a position by name. Arrow, Home and End
 * commands step from the current entry. The anchor and the moving end of a Shift range are kept
 * between calls as entry IDs, so they survive the entries being re-sorted or refiltered. A move
 * without Shift makes its target the new anchor. The target position is returned so the view can
 * scroll to it.
 */
#include "VexoTreskApp/Views/ItemViews/PaneListKeyboard.h"

#include <algorithm>

#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/ItemViews/PaneCommandMap.h"

namespace vexo::app {

namespace {

// Linear search by ID; none when the entry is no longer shown, e.g. filtered out since the anchor
// was set.
std::optional<std::size_t> positionOf(const std::vector<const FileEntry*>& shown, const std::string& id)
{
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i]->id() == id) {
            return i;
        }
    }
    return std::nullopt;
}

// The first selected entry in the order shown.
std::optional<std::size_t> firstSelected(const std::vector<const FileEntry*>& shown,
                                         const vexo::viewmodel::TreskPaneState& pane)
{
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (pane.selectedIDs().contains(shown[i]->id())) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::size_t> PaneListKeyboard::apply(const PaneCommand& command, vexo::viewmodel::TreskPaneState& pane,
                             vexo::viewmodel::TreskStudioViewModel& studio, const std::vector<const FileEntry*>& shown)
{
    // An empty list ends here before a typed key is recorded, and this check also keeps
    // `shown.size() - 1` below from wrapping.
    if (shown.empty() || !isSelectionMove(command)) {
        return std::nullopt;
    }
    std::optional<std::size_t> target;
    bool extending = false;
    if (command.kind == PaneCommandKind::typeAhead) {
        // Timestamps come from the executor's clock, so the burst gap is measured against the same
        // time source the rest of the app uses.
        typeAhead_.type(command.text, studio.runtime().executor->now());
        target = typeAhead_.match(shown.size(), [&shown](std::size_t i) -> const std::string& { return shown[i]->name(); });
    } else {
        const bool sideways = command.direction == PaneMoveDirection::left || command.direction == PaneMoveDirection::right;
        // In a column of rows, Left and Right return none so the view's own handling goes on.
        if (sideways && !sideways_) {
            return std::nullopt;
        }
        // Shift extends only while the anchor is still among the shown entries; otherwise the move
        // acts as a plain one and resets the anchor.
        extending = command.extendsSelection && anchorEntryID_ && positionOf(shown, *anchorEntryID_);
        // A range keeps stepping from its moving end; anything else from the first selected entry.
        std::optional<std::size_t> current = extending && movingEntryID_ ? positionOf(shown, *movingEntryID_)
                                                                         : std::nullopt;
        if (!current) {
            current = firstSelected(shown, pane);
        }
        const std::size_t last = shown.size() - 1;
        switch (command.direction) {
        case PaneMoveDirection::home:
            target = 0;
            break;
        case PaneMoveDirection::end:
            target = last;
            break;
        case PaneMoveDirection::left:
        case PaneMoveDirection::up:
            // Up on the first entry stays there; with nothing selected, Up and Down both land on
            // the first entry.
            target = current ? (*current == 0 ? 0 : *current - 1) : 0;
            break;
        case PaneMoveDirection::right:
        case PaneMoveDirection::down:
            // Clamped at the end: with 3 entries and the current one at 2, min(3, 2) keeps the
            // target at 2.
            target = current ? std::min(*current + 1, last) : 0;
            break;
        }
    }
    if (!target) {
        return std::nullopt;
    }
    // The pane is made active before its selection changes.
    if (*studio.activePaneIndex != pane.id()) {
        studio.focusPane(pane.id());
    }
    const std::string& targetID = shown[*target]->id();
    // Selects every entry between the anchor and the target inclusive, in either direction: anchor
    // 2, target 5 gives positions 2 to 5; anchor 2, target 0 gives 0 to 2.
    if (extending) {
        // Dereferencing is sound because `extending` was set only after the anchor was found in
        // `shown`.
        const std::size_t anchor = *positionOf(shown, *anchorEntryID_);
        std::vector<std::string> ids;
        for (std::size_t i = std::min(anchor, *target); i <= std::max(anchor, *target); ++i) {
            ids.push_back(shown[i]->id());
        }
        pane.setSelectedIDs(vexo::viewmodel::TreskPaneState::IDSet(ids.begin(), ids.end()));
        pane.bumpTableRevision();
        // The next Shift step starts from here, not from the first selected entry, so Shift+Up
        // after Shift+Down shrinks the range.
        movingEntryID_ = targetID;
    } else {
        // A plain move or a type-ahead hit starts a new range at the target.
        anchorEntryID_ = targetID;
        movingEntryID_.reset();
        pane.selectOnly(targetID);
    }
    return target;
}

} // namespace vexo::app
