// The sidebar's folder tree: a header with "expand to the active folder" and "refresh", then the home
// folder and every mounted volume as roots whose levels open lazily. The rows are the depth-first walk of
// the tree model in one list without scroll bars, as tall as its rows, since the sidebar scrolls. Opening
// belongs to a path, not to a row: a folder reached under two roots opens in both.
#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "VexoTreskApp/Views/Navigation/FolderTreeNodeRow.h"

class QLabel;
class QListView;
class QMenu;
class VexoSymbolButton;

namespace vexo::app {

class ExplorerFolderTreeModel;
class FileDropTarget;
class TreskModelSignals;

class ExplorerFolderTreeView : public QWidget {
public:
    explicit ExplorerFolderTreeView(TreskModelSignals& modelSignals, QWidget* parent = nullptr);
    ~ExplorerFolderTreeView() override;

    ExplorerFolderTreeModel& treeModel() const { return *treeModel_; }
    // The home folder, then each mounted volume in the model's order.
    std::vector<FolderTreeNodeRow> roots() const;
    // The rows shown, top to bottom.
    const std::vector<FolderTreeNodeRow>& rows() const { return rows_; }
    // Whether the row stands for the active pane's folder.
    bool isActive(const FolderTreeNodeRow& row) const;

    QListView* list() const;
    QLabel* caption() const { return caption_; }
    VexoSymbolButton* revealButton() const { return revealButton_; }
    VexoSymbolButton* refreshButton() const { return refreshButton_; }
    FileDropTarget* dropTarget() const { return dropTarget_; }
    // The line of a row in the list's viewport.
    QRect rowRect(int row) const;

    // What a click on the row's line does: the active pane goes there, the folder becomes the newest recent
    // one and the tile is republished; nothing opens or closes.
    void openRow(int row);
    void toggleRow(int row);
    // The row's context menu, made for the current layout; the caller owns it.
    QMenu* makeRowMenu(int row, QWidget* parent = nullptr);
    // The header's two buttons.
    void revealActiveFolder();
    void refreshTree();

private:
    class RowsModel;
    class RowDelegate;
    class RowList;

    void rebuildRows();
    void refreshActive();
    void applyLanguage();
    bool showHidden() const;
    std::optional<std::string> activeFolder() const;

    TreskModelSignals& modelSignals_;
    ExplorerFolderTreeModel* treeModel_ = nullptr;
    std::vector<FolderTreeNodeRow> rows_;
    QLabel* caption_ = nullptr;
    VexoSymbolButton* revealButton_ = nullptr;
    VexoSymbolButton* refreshButton_ = nullptr;
    RowList* list_ = nullptr;
    RowsModel* rowsModel_ = nullptr;
    FileDropTarget* dropTarget_ = nullptr;
};

} // namespace vexo::app
