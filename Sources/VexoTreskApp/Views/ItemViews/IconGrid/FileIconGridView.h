// The icon grid of one pane: a tile per shown entry, laid in exactly the keyboard's column count, centred,
// with the mouse (click, Shift- and Ctrl-click, double click, hover, the checkbox), dragging tiles out as file
// URLs, drops onto folder tiles and the background, both right-click menus and scrolling to the keyboard's
// target. The keys belong to its interaction model, which it owns and starts while it is shown.
#pragma once

#include <QWidget>

#include <optional>
#include <string>

#include "VexoTreskApp/ViewModels/Ports/DropItemProvider.h"

class FileEntry;
class QListView;
class QMenu;
class QScrollBar;
class QVariantAnimation;

namespace vexo::viewmodel {
class TreskPaneState;
class TreskStudioViewModel;
} // namespace vexo::viewmodel

namespace vexo::app {

class FileIconGridTileDelegate;
class IconGridInteractionModel;
class IconGridItemModel;
class IconGridListView;
class TreskModelSignals;

class FileIconGridView : public QWidget {
public:
    FileIconGridView(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent = nullptr);
    ~FileIconGridView() override;

    vexo::viewmodel::TreskPaneState& pane() const;
    vexo::viewmodel::TreskStudioViewModel& viewModel() const;
    IconGridInteractionModel& interaction() const { return *interaction_; }
    QListView* listView() const;
    IconGridItemModel& itemModel() const { return *items_; }
    FileIconGridTileDelegate& tileDelegate() const { return *delegate_; }

    // The number of columns Up and Down step by, at the view's width now.
    int keyboardColumnCount() const;
    // The number of tiles the list lays in its first row.
    int laidColumnCount() const;
    // The tile of the entry at `index` in the list's viewport; empty when there is none.
    QRect tileRect(int index) const;

    void handleTileClick(const FileEntry& entry, int index);
    void toggleTileSelection(const FileEntry& entry);
    void handleBackgroundClick();
    void handleBackgroundDoubleClick();
    // The background's right-click menu as things stand now; the caller owns it.
    QMenu* emptySpaceContextMenu(QWidget* parent = nullptr) const;
    std::string abbreviatedParentPath(const FileEntry& entry) const;
    // A drop of file providers on a folder tile, or on the background; the drop's result.
    bool dropOnFolder(const FileEntry& folder, const vexo::viewmodel::DropItemProviders& providers);
    bool dropOnBackground(const vexo::viewmodel::DropItemProviders& providers);

    // The scroll to a keyboard target.
    static constexpr int kScrollAnimationMilliseconds = 120;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class IconGridListView;

    void relayout();
    void scrollToTarget();
    void syncScroller();
    std::optional<int> tileAt(const QPoint& viewportPoint) const;
    void updateDropTarget(const QPoint& viewportPoint);

    TreskModelSignals& modelSignals_;
    int paneIndex_;
    IconGridInteractionModel* interaction_ = nullptr;
    IconGridItemModel* items_ = nullptr;
    FileIconGridTileDelegate* delegate_ = nullptr;
    IconGridListView* list_ = nullptr;
    QScrollBar* scroller_ = nullptr;
    QVariantAnimation* scrollAnimation_ = nullptr;
    int columns_ = 1;
};

} // namespace vexo::app
