// The selection moves of a view that shows a pane's entries as one run of rows or tiles (the grouped views,
// the Miller columns' current column), taken from the command map as the details table takes them: Up and
// Down step one entry in the order shown, Home and End go to the first and the last, Shift extends the
// selection from its anchor, and typing selects the entry whose name starts with what was typed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "VexoTreskApp/Views/ItemViews/PaneTypeAhead.h"

class FileEntry;

namespace vexo::viewmodel {
class TreskPaneState;
class TreskStudioViewModel;
} // namespace vexo::viewmodel

namespace vexo::app {

struct PaneCommand;

class PaneListKeyboard {
public:
    // `sideways`: Left and Right step too (tiles side by side); in rows they leave the selection alone.
    explicit PaneListKeyboard(bool sideways = false)
        : sideways_(sideways)
    {
    }

    // Moves the selection of `pane` over `shown` (the entries in the order the view shows them) as `command`
    // says, after making the pane the active one; the position moved to, none when the command is no move or
    // found nothing.
    std::optional<std::size_t> apply(const PaneCommand& command, vexo::viewmodel::TreskPaneState& pane,
               vexo::viewmodel::TreskStudioViewModel& studio, const std::vector<const FileEntry*>& shown);

    void setSideways(bool sideways) { sideways_ = sideways; }
    const std::optional<std::string>& anchorEntryID() const { return anchorEntryID_; }

private:
    bool sideways_;
    std::optional<std::string> anchorEntryID_;
    std::optional<std::string> movingEntryID_;
    PaneTypeAhead typeAhead_;
};

} // namespace vexo::app
