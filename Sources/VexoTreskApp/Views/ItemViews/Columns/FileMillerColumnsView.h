// The column presentation of one pane: the parent folder's folders, the pane's own rows, and a peek into
// the folder last clicked among them. The pane's rows come from the pane as they are; the parent and the
// peeked folder are listed by this view on a background lane, the newest request of each winning, so a huge
// or hung parent never stalls the window. Clicks go to the pane and the model.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VexoTreskApp/Views/ItemViews/PaneListKeyboard.h"
#include "VexoTreskCore/Models/FileEntry.h"

class QLabel;
class QListView;

namespace vexo::viewmodel {
class TreskPaneState;
class TreskStudioViewModel;
} // namespace vexo::viewmodel

namespace vexo::app {

class TreskModelSignals;
class MillerCurrentColumnModel;
class MillerEntryListModel;

// What the preview column shows; starts empty with the view.
struct MillerColumnPreviewState {
    std::vector<FileEntry> childPreviewEntries;
    std::string childPreviewTitle;
};

class FileMillerColumnsView : public QWidget {
public:
    FileMillerColumnsView(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent = nullptr);
    ~FileMillerColumnsView() override;

    vexo::viewmodel::TreskPaneState& pane() const;
    vexo::viewmodel::TreskStudioViewModel& viewModel() const;

    const MillerColumnPreviewState& columnState() const { return columnState_; }
    // Shows the clicked row's folder in the preview column, or clears it for a file or an archive's folder.
    void loadChildColumn(const FileEntry& entry);

    // The columns and what they show, for the pane's tests and pictures.
    bool showsParentColumn() const;
    QListView* parentColumn() const { return parentList_; }
    QListView* currentColumn() const { return currentList_; }
    QListView* previewColumn() const { return previewList_; }
    QLabel* parentTitleLabel() const { return parentTitle_; }
    QLabel* previewTitleLabel() const { return previewTitle_; }
    QLabel* previewHintLabel() const { return previewHint_; }
    // The parent column's rows as last listed, and the one of them that is the current folder (-1: none).
    const std::vector<FileEntry>& parentEntries() const;
    int highlightedParentRow() const;
    // Dividers shown between the columns.
    int dividerCount() const;

    static constexpr int kParentWidth = 175;
    static constexpr int kCurrentMinimumWidth = 220;
    static constexpr int kPreviewWidth = 220;

protected:
    // The commander keys, as in the details table and the icon grid, Tab included; Up, Down, Home, End and
    // typing move the selection through the current column.
    bool event(QEvent* event) override;

private:
    void currentClicked(int row);
    void currentDoubleClicked(int row);
    void parentClicked(int row);
    void previewDoubleClicked(int row);
    // Lists the parent folder again when the place, its listing or the hidden-files setting changed.
    void refreshParent(bool relist);
    void refreshPreview();
    void applyLanguage();
    void placeStrip();

    TreskModelSignals& modelSignals_;
    int paneIndex_;
    MillerColumnPreviewState columnState_;
    PaneListKeyboard keyboard_;
    MillerEntryListModel* parentModel_ = nullptr;
    MillerCurrentColumnModel* currentModel_ = nullptr;
    MillerEntryListModel* previewModel_ = nullptr;
    QWidget* strip_ = nullptr;
    QWidget* parentPanel_ = nullptr;
    QWidget* parentDivider_ = nullptr;
    QWidget* previewDivider_ = nullptr;
    QLabel* parentTitle_ = nullptr;
    QLabel* previewTitle_ = nullptr;
    QLabel* previewHint_ = nullptr;
    QListView* parentList_ = nullptr;
    QListView* currentList_ = nullptr;
    QListView* previewList_ = nullptr;
    // The folder the parent column was listed for, and the hidden-files setting it was listed with.
    std::string listedParentOf_;
    bool listedShowingHidden_ = false;
    std::uint64_t parentRequest_ = 0;
    std::uint64_t previewRequest_ = 0;
    // Dropped with the view, so an answer arriving later finds nothing to fill.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace vexo::app
