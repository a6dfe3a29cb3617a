// The pane canvas: the first one, two or four of the model's panes as the layout says, in draggable splits
// that keep each pane above its minimum. Each pane has a slot that lives as long as the canvas; a layout
// change moves the slots into new splits, so a pane hidden by a smaller layout comes back as it was. Where
// the window is too narrow for two panes side by side, the window stacks them (two rows) instead.
#pragma once

#include <QWidget>

#include <array>

#include "VexoTreskCore/Models/BrowsingEnums.h"

namespace vexo::app {

class TreskModelSignals;
class TreskPaneSplitter;

class TreskPaneCanvasView : public QWidget {
public:
    explicit TreskPaneCanvasView(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    // The slot of the pane at `index` (0 to 3); the pane's view goes into its layout.
    QWidget* paneSlot(int index) const { return slots_.at(static_cast<std::size_t>(index)); }
    PaneLayoutMode shownLayout() const { return shownLayout_; }
    // Side-by-side panes shown in two rows instead; only the dual side-by-side layout stacks.
    void setStacked(bool stacked);
    bool isStacked() const { return stacked_; }
    // The least width and height of one shown pane in the layout (its parts' needs, never below the
    // layout's own minimum), and of the whole canvas when `stacked`.
    QSize paneMinimum(PaneLayoutMode mode) const;
    QSize canvasMinimum(PaneLayoutMode mode, bool stacked) const;
    // Gives the shown panes' slots the minimum they need now (after the panes' views went in).
    void updateMinimums();
    // The outer split, or nothing in the single layout.
    TreskPaneSplitter* rootSplitter() const { return root_; }

    static constexpr int kDualHorizontalMinWidth = 320;
    static constexpr int kDualVerticalMinHeight = 200;
    static constexpr int kQuadMinWidth = 280;

private:
    void arrange(PaneLayoutMode mode);
    QSize paneNeeds() const;
    void parkSlots();

    TreskModelSignals& modelSignals_;
    std::array<QWidget*, 4> slots_{};
    TreskPaneSplitter* root_ = nullptr;
    PaneLayoutMode shownLayout_ = PaneLayoutMode::single;
    bool stacked_ = false;
};

} // namespace vexo::app
