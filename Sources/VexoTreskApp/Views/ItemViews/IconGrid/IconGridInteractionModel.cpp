#include "VexoTreskApp/Views/ItemViews/IconGrid/IconGridInteractionModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <unicode/uchar.h>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/VexoAppKitMainMenu.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskCore/Engine/CaseMapping.h"
#include "VexoTreskCore/Engine/ExplorerSupportEngine.h"

namespace vexo::app {

using vexo::viewmodel::RowRange;

enum class IconGridInteractionModel::Rule {
    move,
    quickLook,
    cyclePane,
    clearSelection,
    properties,
    toggleInspector,
    editPath,
    enter,
    rename,
    quickEdit,
    copyOrReload,
    moveToOtherPane,
    newFolder,
    trash,
    openPrimary,
    goUp,
    deletePermanently,
    typeAhead,
    refuse,
};

namespace {

constexpr Qt::KeyboardModifiers kCountedModifiers
    = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool isArrowOrEnd(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

bool isReturn(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

ExplorerSupportEngine::GridMoveDirection directionOf(int key)
{
    using Direction = ExplorerSupportEngine::GridMoveDirection;
    switch (key) {
    case Qt::Key_Left:
        return Direction::left;
    case Qt::Key_Right:
        return Direction::right;
    case Qt::Key_Up:
        return Direction::up;
    case Qt::Key_Down:
        return Direction::down;
    case Qt::Key_Home:
        return Direction::home;
    default:
        return Direction::end;
    }
}

std::optional<std::size_t> positionOf(const vexo::viewmodel::VisibleEntries& visible, const std::string& id)
{
    for (std::size_t i = 0; i < visible.size(); ++i) {
        if (visible.idAt(i) == id) {
            return i;
        }
    }
    return std::nullopt;
}

// Whether the event's text is one type-ahead character: a letter or digit of any script, "-", "." or "_".
bool isTypeAheadCharacter(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    if (points.size() != 1) {
        return false;
    }
    const auto point = static_cast<UChar32>(points.front());
    return u_isalnum(point) || point == '-' || point == '.' || point == '_';
}

} // namespace

// The application event filter behind installKeyMonitor: it sees a key's ShortcutOverride before any menu
// shortcut (filters run newest first) and claims the keys the grid acts on, so a key the main menu binds too
// acts once, here. Only keys for the grid's own window count.
class IconGridInteractionModel::KeyMonitor : public QObject {
public:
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
        if (!widget || window_.isNull() || widget->window() != window_) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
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
    anchorEntryID_ = std::move(id);
    movingEntryID_.reset();
}

void IconGridInteractionModel::installKeyMonitor(Pane& pane, StudioModel& viewModel, QWidget* window)
{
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

std::optional<IconGridInteractionModel::Rule>
IconGridInteractionModel::ruleFor(const QKeyEvent& event, const Pane& pane, const StudioModel& viewModel) const
{
    if (*viewModel.activePaneIndex != pane.id()) {
        return std::nullopt;
    }
    const vexo::viewmodel::TreskTabItem& tab = pane.activeTab();
    if (tab.viewMode != ViewDisplayMode::grid || tab.groupBy != ExplorerGroupBy::none) {
        return std::nullopt;
    }
    if (viewModel.hasAnySheetOpen() || pane.isEditingPath() || VexoAppMenuController::isTextInputFocused()) {
        return std::nullopt;
    }

    const int key = event.key();
    const Qt::KeyboardModifiers m = event.modifiers() & kCountedModifiers;
    const bool none = m == Qt::NoModifier;
    const bool shift = m == Qt::ShiftModifier;
    const bool ctrl = m == Qt::ControlModifier;
    const bool alt = m == Qt::AltModifier;

    if (isArrowOrEnd(key) && (none || shift)) {
        return Rule::move;
    }
    if ((key == Qt::Key_Space || key == Qt::Key_F3) && none) {
        return Rule::quickLook;
    }
    if (key == Qt::Key_Tab && none) {
        return Rule::cyclePane;
    }
    if (key == Qt::Key_Escape && none) {
        return Rule::clearSelection;
    }
    if (isReturn(key) && alt) {
        return Rule::properties;
    }
    if (key == Qt::Key_P && alt) {
        return Rule::toggleInspector;
    }
    if (key == Qt::Key_D && alt) {
        return Rule::editPath;
    }
    if (isReturn(key) && none) {
        return Rule::enter;
    }
    if (none) {
        switch (key) {
        case Qt::Key_F2:
            return Rule::rename;
        case Qt::Key_F4:
            return Rule::quickEdit;
        case Qt::Key_F5:
            return Rule::copyOrReload;
        case Qt::Key_F6:
            return Rule::moveToOtherPane;
        case Qt::Key_F7:
            return Rule::newFolder;
        case Qt::Key_F8:
            return Rule::trash;
        default:
            break;
        }
    }
    if (key == Qt::Key_Down && ctrl) {
        return Rule::openPrimary;
    }
    if (key == Qt::Key_Up && ctrl) {
        return Rule::goUp;
    }
    if ((key == Qt::Key_Backspace && m == (Qt::ControlModifier | Qt::ShiftModifier))
        || (key == Qt::Key_Delete && shift)) {
        return Rule::deletePermanently;
    }
    if ((key == Qt::Key_Backspace && ctrl) || (key == Qt::Key_Delete && none)) {
        return Rule::trash;
    }
    if (key == Qt::Key_Backspace && none) {
        return Rule::goUp;
    }
    if (key == Qt::Key_Backspace && !shift) {
        return Rule::refuse;
    }
    if (none || shift) {
        return Rule::typeAhead;
    }
    return Rule::refuse;
}

bool IconGridInteractionModel::claimsKey(const QKeyEvent& event, const Pane& pane, const StudioModel& viewModel) const
{
    const std::optional<Rule> rule = ruleFor(event, pane, viewModel);
    return rule && *rule != Rule::typeAhead && *rule != Rule::refuse;
}

bool IconGridInteractionModel::handleKeyEvent(const QKeyEvent& event, Pane& pane, StudioModel& viewModel)
{
    const std::optional<Rule> rule = ruleFor(event, pane, viewModel);
    if (!rule) {
        return false;
    }
    const VexoLanguage language = viewModel.settings->language;
    switch (*rule) {
    case Rule::move:
        moveSelection(event, pane);
        return true;
    case Rule::quickLook:
        viewModel.triggerQuickLookForSelection();
        return true;
    case Rule::cyclePane:
        viewModel.cycleActivePane();
        return true;
    case Rule::clearSelection:
        pane.clearSelection();
        setAnchorEntryID(std::nullopt);
        return true;
    case Rule::properties:
        viewModel.openPropertiesSheet();
        return true;
    case Rule::toggleInspector:
        viewModel.showInspector = !*viewModel.showInspector;
        return true;
    case Rule::editPath:
        pane.setEditablePathText(pane.currentLocation().displayPath());
        pane.setEditingPath(true);
        return true;
    case Rule::enter:
        if (viewModel.settings->enterKeyBehavior == EnterKeyBehavior::classicMacRename) {
            viewModel.beginInlineRenameForSelection();
        } else if (const std::optional<FileEntry> entry = pane.primarySelectedEntry()) {
            viewModel.openEntry(*entry, pane);
        }
        return true;
    case Rule::rename:
        viewModel.beginInlineRenameForSelection();
        return true;
    case Rule::quickEdit:
        viewModel.openQuickEditorForSelection();
        return true;
    case Rule::copyOrReload:
        if (*viewModel.layoutMode != PaneLayoutMode::single) {
            viewModel.copySelectedToOtherPane();
        } else {
            viewModel.activePane().reload();
        }
        return true;
    case Rule::moveToOtherPane:
        viewModel.moveSelectedToOtherPane();
        return true;
    case Rule::newFolder:
        viewModel.createNewFolder(vexoText("New Folder", "Yeni Klasör", language));
        return true;
    case Rule::trash:
        viewModel.trashSelected();
        return true;
    case Rule::openPrimary:
        if (const std::optional<FileEntry> entry = pane.primarySelectedEntry()) {
            viewModel.openEntry(*entry, pane);
        }
        return true;
    case Rule::goUp:
        pane.goUp();
        return true;
    case Rule::deletePermanently:
        viewModel.deletePermanentlySelected();
        return true;
    case Rule::typeAhead:
        return typeAhead(event, pane, viewModel);
    case Rule::refuse:
        return false;
    }
    return false;
}

void IconGridInteractionModel::moveSelection(const QKeyEvent& event, Pane& pane)
{
    const vexo::viewmodel::VisibleEntries& visible = pane.visibleEntries();
    const bool extending = (event.modifiers() & kCountedModifiers) == Qt::ShiftModifier;
    const std::optional<std::size_t> anchor = anchorEntryID_ ? positionOf(visible, *anchorEntryID_) : std::nullopt;

    // A range keeps stepping from its moving end; anything else steps from the first selected entry.
    std::optional<std::size_t> current;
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
        static_cast<std::int64_t>(visible.size()), currentColumns_, directionOf(event.key()));
    if (!next) {
        return;
    }
    const auto target = static_cast<std::size_t>(*next);
    const std::string targetID = visible.idAt(target);
    if (extending && anchor) {
        const std::size_t first = std::min(*anchor, target);
        const std::size_t last = std::max(*anchor, target);
        pane.selectVisibleRows({RowRange{first, last - first + 1}});
        movingEntryID_ = targetID;
    } else {
        setAnchorEntryID(targetID);
        pane.selectOnly(targetID);
    }
    setScrollTargetID(targetID);
}

bool IconGridInteractionModel::typeAhead(const QKeyEvent& event, Pane& pane, StudioModel& viewModel)
{
    const QString text = event.text();
    if (!isTypeAheadCharacter(text)) {
        return false;
    }
    const VexoMainExecutor::Clock::time_point now = viewModel.runtime().executor->now();
    if (!lastTypeAheadTime_ || now - *lastTypeAheadTime_ > kTypeAheadBurst) {
        typeAheadBuffer_.clear();
    }
    lastTypeAheadTime_ = now;
    typeAheadBuffer_ += CaseMapping::lowercased(text.toStdString());

    const vexo::viewmodel::VisibleEntries& visible = pane.visibleEntries();
    std::optional<std::size_t> chosen;
    std::optional<std::size_t> containing;
    for (std::size_t i = 0; i < visible.size() && !chosen; ++i) {
        const std::string name = CaseMapping::lowercased(visible[i].name());
        if (name.rfind(typeAheadBuffer_, 0) == 0) {
            chosen = i;
        } else if (!containing && name.find(typeAheadBuffer_) != std::string::npos) {
            containing = i;
        }
    }
    if (!chosen) {
        chosen = containing;
    }
    if (!chosen) {
        return false;
    }
    selectAndReveal(pane, visible.idAt(*chosen));
    return true;
}

void IconGridInteractionModel::selectAndReveal(Pane& pane, const std::string& id)
{
    setAnchorEntryID(id);
    pane.selectOnly(id);
    setScrollTargetID(id);
}

} // namespace vexo::app
