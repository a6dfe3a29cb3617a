/*
 * Shows one pane's entries in collapsible groups through a GroupedListView or a GroupedGridView
 * child, chosen by the tab's view mode; at most one child exists at a time. A new set of visible
 * rows, a new group-by on the tab, a new language or midnight calls regroup, which asks the pane
 * for groups. The groupingChanged signal then makes showGrouping take them and relayout the child.
 * The children read groups(), collapseState() and shownEntries() back, and they call toggleGroup,
 * the selection methods and openEntry.
 */
#include "VexoTreskApp/Views/ItemViews/Grouped/GroupedExplorerView.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoTreskApp/Bindings/PaneSignals.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/ItemViews/Grouped/GroupedEntryViews.h"
#include "VexoTreskApp/Views/ItemViews/PaneKeyCommands.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;
using vexo::viewmodel::TreskPaneState;

GroupedExplorerView::GroupedExplorerView(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
    , paneIndex_(paneIndex)
{
    setObjectName(QStringLiteral("groupedExplorer"));
    // The rows take no focus of their own: a click on them gives it to the view, whose keys act on the pane.
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The timer is single-shot and restarted from its own timeout, so each firing measures the
    // next midnight from the clock at that moment.
    dayTimer_ = new QTimer(this);
    dayTimer_->setSingleShot(true);
    connect(dayTimer_, &QTimer::timeout, this, [this] {
        // Today and yesterday move on at midnight.
        regroup();
        scheduleDayChange();
    });

    const PaneSignals& paneSignals = modelSignals_.pane(paneIndex_);
    connect(&paneSignals, &PaneSignals::visibleEntriesChanged, this, [this] { regroup(); });
    connect(&paneSignals, &PaneSignals::groupingChanged, this, [this] { showGrouping(); });
    // Both tab signals share this. A tab whose group-by differs from the one last asked for needs
    // new groups, and any tab change may switch between list and grid.
    const auto followTab = [this] {
        if (pane().activeTab().groupBy != groupedBy_) {
            regroup();
        }
        choosePresentation();
    };
    connect(&paneSignals, &PaneSignals::tabsChanged, this, followTab);
    connect(&paneSignals, &PaneSignals::activeTabChanged, this, followTab);
    connect(&paneSignals, &PaneSignals::selectionChanged, this, [this] { repaintEntries(); });
    // Only settings matter here. A new language needs new groups. Other settings, such as the
    // grid's icon size, only need the grid laid out again or the list repainted.
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property != StudioProperty::settings) {
            return;
        }
        if (viewModel().settings->language != groupedIn_) {
            regroup();
        } else if (grid_ != nullptr) {
            grid_->relayout();
        } else {
            repaintEntries();
        }
    });
    regroup();
    choosePresentation();
    scheduleDayChange();
}

GroupedExplorerView::~GroupedExplorerView() = default;

TreskPaneState& GroupedExplorerView::pane() const { return modelSignals_.model().pane(paneIndex_); }

vexo::viewmodel::TreskStudioViewModel& GroupedExplorerView::viewModel() const { return modelSignals_.model(); }

// The icon size plus 34, clamped to 86..160. Icon 96 gives 130, icon 40 gives 86 (74 raised), and
// icon 200 gives 160. maximumColumnWidth adds 24 to the result.
int GroupedExplorerView::minimumColumnWidth(int gridIconSize) { return std::max(std::min(gridIconSize + 34, 160), 86); }

QString GroupedExplorerView::sizeText(const FileEntry& entry)
{
    if (entry.isDirectory()) {
        if (!entry.calculatedFolderBytes().has_value()) {
            return QStringLiteral("--");
        }
        return QString::fromStdString(VexoByteFormatter::format(*entry.calculatedFolderBytes()));
    }
    return QString::fromStdString(VexoByteFormatter::format(entry.sizeBytes()));
}

const std::vector<FileEntryGroup>& GroupedExplorerView::groups() const
{
    // Until the pane has delivered a grouping, callers get this one empty vector, so the children
    // can iterate without a null check.
    static const std::vector<FileEntryGroup> none;
    return grouping_ != nullptr ? grouping_->groups : none;
}

void GroupedExplorerView::regroup()
{
    // The group-by and the language are recorded at the request, so the tab and settings handlers
    // can tell later whether a change calls for new groups.
    groupedBy_ = pane().activeTab().groupBy;
    groupedIn_ = viewModel().settings->language;
    pane().requestGrouping(groupedIn_);
}

void GroupedExplorerView::showGrouping()
{
    // Holding the grouping as a shared pointer keeps these groups alive while they are shown.
    // groupingCount_ rises only here, so paints leave it unchanged.
    grouping_ = pane().grouping();
    ++groupingCount_;
    if (list_ != nullptr) {
        list_->relayout();
    }
    if (grid_ != nullptr) {
        grid_->relayout();
    }
}

void GroupedExplorerView::choosePresentation()
{
    const bool wantsGrid = pane().activeTab().viewMode == ViewDisplayMode::grid;
    // Returns early when a child exists and is already the wanted kind. At the first call both are
    // null, so a child is always created.
    if (wantsGrid == (grid_ != nullptr) && (list_ != nullptr || grid_ != nullptr)) {
        return;
    }
    QWidget* old = grid_ != nullptr ? static_cast<QWidget*>(grid_) : static_cast<QWidget*>(list_);
    list_ = nullptr;
    grid_ = nullptr;
    QWidget* shown = nullptr;
    if (wantsGrid) {
        grid_ = new GroupedGridView(*this, this);
        shown = grid_;
    } else {
        list_ = new GroupedListView(*this, this);
        shown = list_;
    }
    layout()->addWidget(shown);
    if (old != nullptr) {
        // Later: the switch may come from inside one of its own handlers.
        old->hide();
        old->deleteLater();
    }
}

void GroupedExplorerView::repaintEntries()
{
    if (list_ != nullptr) {
        list_->viewport()->update();
    }
    if (grid_ != nullptr) {
        grid_->viewport()->update();
    }
}

void GroupedExplorerView::scheduleDayChange()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0, 1));
    // The wait is clamped to between 1 s and 24 h so it fits the timer's int milliseconds. At
    // 23:59:59.500 the target of 00:00:01 is 1.5 s away.
    dayTimer_->start(static_cast<int>(std::clamp<qint64>(now.msecsTo(midnight), 1000, 24LL * 3600 * 1000)));
}

void GroupedExplorerView::toggleGroup(const std::string& groupID)
{
    collapseState_.toggle(groupID);
    if (list_ != nullptr) {
        list_->relayout();
    }
    if (grid_ != nullptr) {
        grid_->relayout();
    }
}

void GroupedExplorerView::toggleSelect(const FileEntry& entry)
{
    viewModel().focusPane(paneIndex_);
    TreskPaneState::IDSet ids = pane().selectedIDs();
    // erase returns 0 when the id was absent, so one lookup decides between removing and adding.
    if (ids.erase(entry.id()) == 0) {
        ids.insert(entry.id());
    }
    pane().setSelectedIDs(std::move(ids));
    repaintEntries();
}

void GroupedExplorerView::selectSingleOrExtend(const FileEntry& entry, Qt::KeyboardModifiers eventModifiers)
{
    viewModel().focusPane(paneIndex_);
    if (eventModifiers.testFlag(Qt::ControlModifier)) {
        toggleSelect(entry);
        return;
    }
    pane().selectOnly(entry.id());
    repaintEntries();
}

void GroupedExplorerView::openEntry(const FileEntry& entry)
{
    const FileEntry opened = entry;
    viewModel().openEntry(opened, pane());
}

std::vector<const FileEntry*> GroupedExplorerView::shownEntries() const
{
    std::vector<const FileEntry*> shown;
    // Collapsed groups are skipped, so keyboard moves pass over their entries. The pointers point
    // into the groups that grouping_ holds, which showGrouping can replace.
    for (const FileEntryGroup& group : groups()) {
        if (collapseState_.isCollapsed(group.id)) {
            continue;
        }
        for (const FileEntry& entry : group.entries) {
            shown.push_back(&entry);
        }
    }
    return shown;
}

bool GroupedExplorerView::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        // Pane-wide keys come first. Only keys they leave unhandled become moves through the shown
        // entries, and anything else goes to QWidget.
        if (handlePaneKey(key, pane(), viewModel(), this)) {
            return true;
        }
        if (const std::optional<PaneCommand> command = paneCommandFor(key)) {
            // Tiles stand side by side: Left and Right step through them too.
            keyboard_.setSideways(showsGrid());
            if (keyboard_.apply(*command, pane(), viewModel(), shownEntries())) {
                return true;
            }
        }
    }
    return QWidget::event(event);
}

} // namespace vexo::app
