// The details table's coordinator: builds the columns, applies the pane's row changes and table revisions to
// the view, writes the view's selection and check boxes into the pane, sorts on header clicks, runs the
// header's column menu, turns keys, double clicks, rename requests and right clicks into the model's
// operations, and is the table's drag source and drop target.
#pragma once

#include <QObject>
#include <Qt>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VexoTreskApp/ViewModels/Pane/RowChange.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/InteractiveTreskTableView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskFileTableModel.h"
#include "VexoTreskApp/Views/ItemViews/PaneCommandMap.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/VirtualizedFileListView.h"
#include "VexoTreskCore/Models/BrowsingEnums.h"

namespace vexo::app {

class NameEntryCellView;

class VirtualizedFileListView::Coordinator : public QObject {
public:
    // Wires itself to the table and to the pane's and the model's announcements.
    Coordinator(VirtualizedFileListView& parent, InteractiveTreskTableView& table, TreskFileTableModel& model,
                TreskModelSignals& modelSignals, int paneIndex);

    static constexpr const char* colCheck = "col_check";
    static constexpr const char* colName = "col_name";
    static constexpr const char* colSize = "col_size";
    static constexpr const char* colDate = "col_date";
    static constexpr const char* colCreated = "col_created";
    static constexpr const char* colKind = "col_kind";
    static constexpr const char* colExt = "col_ext";
    static constexpr const char* colPerms = "col_perms";

    struct ColumnSpec {
        TreskTableColumn column;
        const char* identifier;
        int width;
        int minimum;
        int maximum; // 0: none
    };
    static const std::array<ColumnSpec, kTreskTableColumnCount>& columnSpecs();
    // The sort a header click asks for; none for the check box and POSIX columns.
    static std::optional<SortField> sortField(TreskTableColumn column);

    // Follows the model after a change it announced: row height, shown columns, and on a new table
    // revision the selection and the header titles.
    void update();
    void syncColumnVisibility();
    void updateHeaderArrows();
    // A new menu of the optional columns (the caller owns it); choosing one flips it, hides or shows it at
    // once and saves the settings.
    QMenu* buildHeaderColumnMenu();
    void headerClicked(int column);
    void tableSelectionDidChange();
    void checkboxToggled(int row);
    void applyRowChange(const vexo::viewmodel::RowChange& change);

    std::int64_t lastRevision() const { return lastRevision_; }
    bool isSyncingSelection() const { return isSyncingSelection_; }
    std::int64_t lastRenameNonce() const { return lastRenameNonce_; }

    // The key map: true when a binding applied (also when its action found nothing to act on).
    bool handleKeyDown(QKeyEvent* event);
    // The table's double action, on its clicked row: opens the row's entry; below the rows goes up.
    void handleDoubleClick();
    // The right-click menu of the pane's selection (the caller owns it); `row` is the clicked row.
    QMenu* buildContextMenu(int row);
    NameEntryCellView* nameCell() const;

    // ---- Drag and drop (VirtualizedFileListDragDrop.cpp)

    using DropProposal = InteractiveTreskTableView::DropProposal;
    // The file URL a dragged row carries: nothing for a row inside an archive or outside the rows.
    std::optional<std::string> pasteboardURLForRow(int row) const;
    // A drag's data: one file URL per row that gives one, as text/uri-list; null when none does.
    QMimeData* dragData(const std::vector<int>& rows) const;
    // The action offered while a drag hovers (a drop on a file row is retargeted to the whole table);
    // IgnoreAction without a local folder.
    Qt::DropAction validateDrop(const QMimeData& data, DropProposal& proposal) const;
    // Copies or moves the drop's files into the folder row or the pane's folder; whether it was taken.
    bool acceptDrop(const QMimeData& data, const DropProposal& proposal);

private:
    void runCommand(const PaneCommand& command);
    // This pane's primary selection opened in this pane; nothing without one.
    void openPrimarySelection();
    // Starts the in-place rename the pane asked for, once per request.
    void takeUpRenameRequest();
    // Gives the keyboard to the table of the pane that is now active, in this window.
    void focusActivePaneTable();
    void syncSelectionFromModel();
    void rememberCurrentRow();
    void restoreCurrentRow();
    void installDragAndDrop(InteractiveTreskTableView& table);
    QString text(const char* en, const char* tr) const;

    VirtualizedFileListView& parent_;
    QPointer<InteractiveTreskTableView> tableView_;
    TreskFileTableModel& model_;
    std::int64_t lastRevision_ = -1;
    // The pane's rename nonce last acted on (the in-place rename).
    std::int64_t lastRenameNonce_ = 0;
    bool isSyncingSelection_ = false;
    // The current row's entry, so a reset can put the current row back on it.
    std::optional<std::string> currentEntryID_;
    struct ShownSettings {
        bool showFileExtensions = true;
        bool showRelativeSizeBars = true;
        int language = -1;
    };
    ShownSettings shownSettings_;
};

} // namespace vexo::app
