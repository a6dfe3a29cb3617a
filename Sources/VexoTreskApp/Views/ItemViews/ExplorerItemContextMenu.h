// The right-click menu of one entry in the Miller columns, the grouped grid and the icon grid: shorter than
// the details table's, and it belongs to the entry clicked. Its one-entry items act on that entry; its
// selection items first make sure the entry is part of the pane's selection and the pane is the active one.
#pragma once

#include <QPoint>

#include <functional>
#include <optional>

#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskCore/Models/FileEntry.h"

class QMenu;
class QWidget;

namespace vexo::app {

class ExplorerItemContextMenu {
public:
    using Pane = vexo::viewmodel::TreskPaneState;
    using StudioModel = vexo::viewmodel::TreskStudioViewModel;
    // The entry under a point of the view (in the coordinates its context-menu request gives), if any.
    using EntryAtPoint = std::function<std::optional<FileEntry>(const QPoint&)>;

    ExplorerItemContextMenu(FileEntry entry, Pane& pane, StudioModel& viewModel);

    // The menu as the entry, the pane and the model stand now; the caller owns it.
    QMenu* makeMenu(QWidget* parent = nullptr) const;
    // Shows the menu at the global position and deletes it after it closes.
    void popUp(const QPoint& globalPosition, QWidget* parent = nullptr) const;

    // Gives `view` this menu on a right-click over an entry; a click where `entryAt` finds none shows nothing
    // (the view may offer its own background menu then).
    static void attach(QWidget& view, Pane& pane, StudioModel& viewModel, EntryAtPoint entryAt);

    const FileEntry& entry() const { return entry_; }

private:
    // Makes the pane the active one, then the entry the selection unless it already is part of it.
    void ensureSelected() const;

    FileEntry entry_;
    Pane& pane_;
    StudioModel& viewModel_;
};

} // namespace vexo::app
