// What one icon grid keeps besides its pane: the tile under the pointer, the folder under a drag, the tile
// to scroll to, the fixed and the moving end of a Shift range, the column count that Up and Down step by,
// and the type-ahead burst. While its grid is shown it watches the studio window's keys through an
// application event filter and turns them into selection moves and the model's commands, when its pane is
// the active one and the grid is what that pane shows.
#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>
#include <string>

#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoTreskApp/Views/ItemViews/PaneTypeAhead.h"

class QKeyEvent;
class QWidget;

namespace vexo::viewmodel {
class TreskPaneState;
class TreskStudioViewModel;
} // namespace vexo::viewmodel

namespace vexo::app {

struct PaneCommand;

class IconGridInteractionModel : public QObject {
    Q_OBJECT

public:
    using Pane = vexo::viewmodel::TreskPaneState;
    using StudioModel = vexo::viewmodel::TreskStudioViewModel;

    explicit IconGridInteractionModel(QObject* parent = nullptr);
    ~IconGridInteractionModel() override;

    // ---- What the tiles draw from (each change is announced)

    const std::optional<std::string>& hoveredEntryID() const { return hoveredEntryID_; }
    void setHoveredEntryID(std::optional<std::string> id);
    const std::optional<std::string>& dropTargetedFolderID() const { return dropTargetedFolderID_; }
    void setDropTargetedFolderID(std::optional<std::string> id);
    const std::optional<std::string>& scrollTargetID() const { return scrollTargetID_; }
    void setScrollTargetID(std::optional<std::string> id);

    // ---- Quiet state

    const std::optional<std::string>& anchorEntryID() const { return anchorEntryID_; }
    // Sets the fixed end of a range and forgets the moving end.
    void setAnchorEntryID(std::optional<std::string> id);
    // The last Shift move's target, from which the next Shift move steps.
    const std::optional<std::string>& movingEntryID() const { return movingEntryID_; }
    int currentColumns() const { return currentColumns_; }
    void setCurrentColumns(int columns) { currentColumns_ = columns; }
    const std::string& typeAheadBuffer() const { return typeAhead_.buffer(); }

    // ---- Keys

    // Starts watching the keys of `window` for `pane`, after removing a watch already there.
    void installKeyMonitor(Pane& pane, StudioModel& viewModel, QWidget* window);
    void removeKeyMonitor();
    bool hasKeyMonitor() const { return !monitor_.isNull(); }

    // Acts on a key press; whether it was handled (then nothing else receives it).
    bool handleKeyEvent(const QKeyEvent& event, Pane& pane, StudioModel& viewModel);
    // Whether the key would be handled by a command other than the type-ahead: such a key is claimed before
    // any menu shortcut sees it.
    bool claimsKey(const QKeyEvent& event, const Pane& pane, const StudioModel& viewModel) const;

    // A type-ahead key this long after the one before starts a new burst.
    static constexpr std::chrono::milliseconds kTypeAheadBurst = PaneTypeAhead::kBurst;

signals:
    void hoveredEntryChanged();
    void dropTargetChanged();
    void scrollTargetChanged();

private:
    class KeyMonitor;

    // The key's command after the guards; none when a guard refuses the key or no binding applies.
    std::optional<PaneCommand> commandFor(const QKeyEvent& event, const Pane& pane, const StudioModel& viewModel) const;
    void moveSelection(const PaneCommand& command, Pane& pane);
    bool typeAhead(const QString& text, Pane& pane, StudioModel& viewModel);
    // Selects exactly one entry as a plain move does, and scrolls to it.
    void selectAndReveal(Pane& pane, const std::string& id);

    std::optional<std::string> hoveredEntryID_;
    std::optional<std::string> dropTargetedFolderID_;
    std::optional<std::string> scrollTargetID_;
    std::optional<std::string> anchorEntryID_;
    std::optional<std::string> movingEntryID_;
    int currentColumns_ = 4;
    PaneTypeAhead typeAhead_;
    QPointer<QObject> monitor_;
};

} // namespace vexo::app
