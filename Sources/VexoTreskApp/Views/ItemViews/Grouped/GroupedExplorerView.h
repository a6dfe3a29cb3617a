// A pane's visible entries in titled groups that collapse and expand: list rows under each group's header,
// or tiles in a grid of adaptive columns when the tab shows a grid. The groups are
// made again only when the rows, the grouping, the language or the day change, never at a paint; the
// pane makes a large folder's on a lane, and the old groups stay shown until the new ones come.
#pragma once

#include <QWidget>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "VexoTreskApp/Views/ItemViews/PaneListKeyboard.h"
#include "VexoTreskCore/Models/BrowsingEnums.h"
#include "VexoTreskCore/Models/FileEntry.h"
#include "VexoKit/Localization/VexoLanguage.h"

class QTimer;

namespace vexo::viewmodel {
struct PaneGrouping;
class TreskPaneState;
class TreskStudioViewModel;
} // namespace vexo::viewmodel

namespace vexo::app {

class GroupedGridView;
class GroupedListView;
class TreskModelSignals;

// Which groups are collapsed, by their language-independent ids; all expanded at first, never saved.
struct GroupedCollapseState {
    std::set<std::string> collapsedGroupIDs;

    bool isCollapsed(const std::string& id) const { return collapsedGroupIDs.count(id) > 0; }
    void toggle(const std::string& id)
    {
        if (collapsedGroupIDs.erase(id) == 0) {
            collapsedGroupIDs.insert(id);
        }
    }
};

class GroupedExplorerView : public QWidget {
public:
    GroupedExplorerView(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent = nullptr);
    ~GroupedExplorerView() override;

    vexo::viewmodel::TreskPaneState& pane() const;
    vexo::viewmodel::TreskStudioViewModel& viewModel() const;

    const std::vector<FileEntryGroup>& groups() const;
    const GroupedCollapseState& collapseState() const { return collapseState_; }
    // Collapses an expanded group or expands a collapsed one, as a click on its header does.
    void toggleGroup(const std::string& groupID);

    // The entry's id joins the selection or leaves it.
    void toggleSelect(const FileEntry& entry);
    // A click: with Ctrl held (read from the keyboard as the click lands) a toggle, else the entry alone.
    void selectSingleOrExtend(const FileEntry& entry, Qt::KeyboardModifiers eventModifiers = Qt::NoModifier);
    void openEntry(const FileEntry& entry);

    bool showsGrid() const { return grid_ != nullptr; }
    GroupedListView* listView() const { return list_; }
    GroupedGridView* gridView() const { return grid_; }
    // The entries of the expanded groups, in the order shown.
    std::vector<const FileEntry*> shownEntries() const;
    // How often the groups were made, for the tests that show they are not made at every paint.
    int groupingCount() const { return groupingCount_; }

    // The size text of a row: "--" for a folder not measured yet.
    static QString sizeText(const FileEntry& entry);
    // The width range of the grid's columns for an icon size.
    static int minimumColumnWidth(int gridIconSize);
    static int maximumColumnWidth(int gridIconSize) { return minimumColumnWidth(gridIconSize) + 24; }

protected:
    // The commander keys, as in the details table and the icon grid, Tab included; arrows, Home, End and
    // typing move the selection through the entries shown.
    bool event(QEvent* event) override;

private:
    // Asks the pane for the groups again; a large folder's come later, announced.
    void regroup();
    void showGrouping();
    void choosePresentation();
    void repaintEntries();
    void scheduleDayChange();

    TreskModelSignals& modelSignals_;
    int paneIndex_;
    GroupedCollapseState collapseState_;
    PaneListKeyboard keyboard_;
    std::shared_ptr<const vexo::viewmodel::PaneGrouping> grouping_;
    ExplorerGroupBy groupedBy_ = ExplorerGroupBy::none;
    VexoLanguage groupedIn_ = VexoLanguage::en;
    GroupedListView* list_ = nullptr;
    GroupedGridView* grid_ = nullptr;
    QTimer* dayTimer_ = nullptr;
    int groupingCount_ = 0;
};

} // namespace vexo::app
