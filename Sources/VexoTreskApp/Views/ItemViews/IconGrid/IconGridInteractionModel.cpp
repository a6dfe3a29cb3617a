/*
 * The keyboard side of one pane's icon grid. It maps a key to a pane command only while this
 * grid's pane is active, shown as an ungrouped grid, and no sheet, path edit or text field has the
 * keys. From there it moves or extends the selection, runs type-ahead, or hands other commands to
 * runPaneCommand. It keeps the hover, drop-target and scroll-target IDs, signalling only on a real
 * change, plus an anchor and a moving end for Shift-ranges. The key monitor is an application
 * event filter, at most one at a time.
 */
#include "VexoTreskApp/Views/ItemViews/IconGrid/IconGridInteractionModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "VexoKitUI/Design/VexoAppKitMainMenu.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/ItemViews/PaneCommandMap.h"
#include "VexoTreskApp/Views/ItemViews/PaneKeyCommands.h"
#include "VexoTreskCore/Engine/ExplorerSupportEngine.h"

namespace vexo::app {

using vexo::viewmodel::RowRange;

namespace {

// Translates the pane's direction into the engine's. End, and any value the switch does not list,
// falls through to the final return.
ExplorerSupportEngine::GridMoveDirection gridDirection(PaneMoveDirection direction)
{
    using Direction = ExplorerSupportEngine::GridMoveDirection;
    switch (direction) {
    case PaneMoveDirection::left:
        return Direction::left;
    case PaneMoveDirection::right:
        return Direction::right;
    case PaneMoveDirection::up:
        return Direction::up;
    case PaneMoveDirection::down:
        return Direction::down;
    case PaneMoveDirection::home:
        return Direction::home;
    case PaneMoveDirection::end:
        break;
    }
    return Direction::end;
}

// A linear search by ID that returns the first match. It gives nullopt when the entry is no longer
// shown, and callers then treat it as having no anchor or no current position.
std::optional<std::size_t> positionOf(const vexo::viewmodel::VisibleEntries& visible, const std::string& id)
{
    for (std::size_t i = 0; i < visible.size(); ++i) {
        if (visible.idAt(i) == id) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace

// The application event filter behind installKeyMonitor: it sees a key's ShortcutOverride before any menu
// shortcut (filters run newest first) and claims the keys the grid acts on, so a key the main menu binds too
// acts once, here. Only keys for the grid's own window count.
class IconGridInteractionModel::KeyMonitor : public QObject {
public:
    // Parenting to the owner ties the monitor's lifetime to the model. Installing on qApp lets it
    // see events for every widget in the application.
    KeyMonitor(IconGridInteractionModel& owner, Pane& pane, StudioModel& viewModel, QWidget* window)
        : QObject(&owner)
        , owner_(owner)
        , pane_(pane)
        , viewModel_(viewModel)
        , window_(window)
    {
        qApp->installEventFilter(this);
    }
    ~KeyMonitor() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        // window_ is a QPointer, so once the window is destroyed it reads as null and the filter
        // lets everything pass.
        if (!widget || window_.isNull() || widget->window() != window_) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the ShortcutOverride makes Qt deliver the key as a KeyPress instead of firing
        // a shortcut bound to it. Returning true stops later filters from seeing the override.
        if (type == QEvent::ShortcutOverride) {
            if (owner_.claimsKey(*key, pane_, viewModel_)) {
                key->accept();
                return true;
            }
            return false;
        }
        // A key the grid let through travels up to the focused widget's parents, through this filter each
        // time: it is judged once, at the widget that received it first.
        QWidget* first = QApplication::focusWidget();
        // The widget a key is judged at is the focus widget when it lies in this window, and
        // otherwise the window itself. For example, with focus in another window, only the event
        // addressed to window_ is handled.
        if (widget != (first && first->window() == window_ ? first : window_.data())) {
            return false;
        }
        return owner_.handleKeyEvent(*key, pane_, viewModel_);
    }

private:
    IconGridInteractionModel& owner_;
    Pane& pane_;
    StudioModel& viewModel_;
    QPointer<QWidget> window_;
};

IconGridInteractionModel::IconGridInteractionModel(QObject* parent)
    : QObject(parent)
{
}

IconGridInteractionModel::~IconGridInteractionModel() { removeKeyMonitor(); }

void IconGridInteractionModel::setHoveredEntryID(std::optional<std::string> id)
{
    // The signal fires only on a real change, so setting the same ID again triggers no repaint or
    // scroll.
    if (id != hoveredEntryID_) {
        hoveredEntryID_ = std::move(id);
        emit hoveredEntryChanged();
    }
}

void IconGridInteractionModel::setDropTargetedFolderID(std::optional<std::string> id)
{
    if (id != dropTargetedFolderID_) {
        dropTargetedFolderID_ = std::move(id);
        emit dropTargetChanged();
    }
}

void IconGridInteractionModel::setScrollTargetID(std::optional<std::string> id)
{
    if (id != scrollTargetID_) {
        scrollTargetID_ = std::move(id);
        emit scrollTargetChanged();
    }
}

void IconGridInteractionModel::setAnchorEntryID(std::optional<std::string> id)
{
    // A new anchor forgets the range's moving end, so the next Shift-move steps from the primary
    // selection.
    anchorEntryID_ = std::move(id);
    movingEntryID_.reset();
}

void IconGridInteractionModel::installKeyMonitor(Pane& pane, StudioModel& viewModel, QWidget* window)
{
    // Any earlier monitor is deleted first, so a second install never leaves two filters acting on
    // the same key.
    removeKeyMonitor();
    monitor_ = new KeyMonitor(*this, pane, viewModel, window);
}

void IconGridInteractionModel::removeKeyMonitor()
{
    if (monitor_) {
        delete monitor_.data();
    }
    monitor_.clear();
}

std::optional<PaneCommand> IconGridInteractionModel::commandFor(const QKeyEvent& event, const Pane& pane,
                                                                const StudioModel& viewModel) const
{
    if (*viewModel.activePaneIndex != pane.id()) {
        return std::nullopt;
    }
    const vexo::viewmodel::TreskTabItem& tab = pane.activeTab();
    // List modes and grouped grids get no keys here.
    if (tab.viewMode != ViewDisplayMode::grid || tab.groupBy != ExplorerGroupBy::none) {
        return std::nullopt;
    }
    if (viewModel.hasAnySheetOpen() || pane.isEditingPath() || VexoAppMenuController::isTextInputFocused()) {
        return std::nullopt;
    }
    return paneCommandFor(event);
}

bool IconGridInteractionModel::claimsKey(const QKeyEvent& event, const Pane& pane, const StudioModel& viewModel) const
{
    const std::optional<PaneCommand> command = commandFor(event, pane, viewModel);
    // Type-ahead keys are not claimed at ShortcutOverride, so a menu shortcut on the same key
    // keeps it. Without such a shortcut, the key arrives as a KeyPress and is handled.
    return command && command->kind != PaneCommandKind::typeAhead;
}

bool IconGridInteractionModel::handleKeyEvent(const QKeyEvent& event, Pane& pane, StudioModel& viewModel)
{
    const std::optional<PaneCommand> command = commandFor(event, pane, viewModel);
    if (!command) {
        return false;
    }
    switch (command->kind) {
    case PaneCommandKind::move:
        moveSelection(*command, pane);
        return true;
    case PaneCommandKind::typeAhead:
        // A type-ahead that matches nothing returns false, so the key goes on to other handlers.
        return typeAhead(command->text, pane, viewModel);
    default:
        break;
    }
    // Every shown grid watches the whole window and only the active pane's acts, so Tab hands the keys on
    // without moving the focus.
    runPaneCommand(*command, pane, viewModel, nullptr);
    // Clearing the selection also drops the anchor, so a later Shift-move does not extend from an
    // entry that is no longer selected.
    if (command->kind == PaneCommandKind::clearSelection) {
        setAnchorEntryID(std::nullopt);
    }
    return true;
}

void IconGridInteractionModel::moveSelection(const PaneCommand& command, Pane& pane)
{
    const vexo::viewmodel::VisibleEntries& visible = pane.visibleEntries();
    const bool extending = command.extendsSelection;
    // The anchor is stored as an ID and looked up anew on each move, so it follows its entry
    // through resorting or filtering.
    const std::optional<std::size_t> anchor = anchorEntryID_ ? positionOf(visible, *anchorEntryID_) : std::nullopt;

    // A range keeps stepping from its moving end; anything else steps from the first selected entry.
    std::optional<std::size_t> current;
    // For example, with anchor at 3 and the moving end at 5, Shift+Right steps from 5 rather than
    // from the first selected entry.
    if (extending && anchor && movingEntryID_) {
        current = positionOf(visible, *movingEntryID_);
    }
    if (!current) {
        if (const std::optional<FileEntry> primary = pane.primarySelectedEntry()) {
            current = positionOf(visible, primary->id());
        }
    }
    const std::optional<std::int64_t> next = ExplorerSupportEngine::nextGridIndex(
        current ? std::optional<std::int64_t>(static_cast<std::int64_t>(*current)) : std::nullopt,
        static_cast<std::int64_t>(visible.size()), currentColumns_, gridDirection(command.direction));
    // No next index means the move is not possible from here, and the selection stays as it is.
    if (!next) {
        return;
    }
    const auto target = static_cast<std::size_t>(*next);
    const std::string targetID = visible.idAt(target);
    if (extending && anchor) {
        // With anchor 7 and target 2, first is 2 and last is 7, so the range is RowRange{2, 6}:
        // rows 2 through 7 inclusive.
        const std::size_t first = std::min(*anchor, target);
        const std::size_t last = std::max(*anchor, target);
        pane.selectVisibleRows({RowRange{first, last - first + 1}});
        movingEntryID_ = targetID;
    } else {
        // A plain move, or an extended one with no anchor still shown, selects only the target and
        // makes it the new anchor.
        setAnchorEntryID(targetID);
        pane.selectOnly(targetID);
    }
    setScrollTargetID(targetID);
}

bool IconGridInteractionModel::typeAhead(const QString& text, Pane& pane, StudioModel& viewModel)
{
    // The typed text is stamped with the executor's clock, and the matcher uses that time to
    // decide whether it continues the earlier text.
    typeAhead_.type(text, viewModel.runtime().executor->now());
    const vexo::viewmodel::VisibleEntries& visible = pane.visibleEntries();
    const std::optional<std::size_t> chosen
        = typeAhead_.match(visible.size(), [&visible](std::size_t i) -> const std::string& { return visible[i].name(); });
    if (!chosen) {
        return false;
    }
    selectAndReveal(pane, visible.idAt(*chosen));
    return true;
}

// This shares the plain move's steps, so after a type-ahead jump the matched entry becomes the
// anchor and is scrolled into view.
void IconGridInteractionModel::selectAndReveal(Pane& pane, const std::string& id)
{
    setAnchorEntryID(id);
    pane.selectOnly(id);
    setScrollTargetID(id);
}

} // namespace vexo::app
