// The pane canvas: the first one, two or four of the model's panes as the layout says, in draggable splits
// that keep each pane above its minimum. Each pane has a slot that lives as long as the canvas; a layout
// change moves the slots into new splits, so a pane hidden by a smaller layout comes back as it was.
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
    // The outer split, or nothing in the single layout.
    TreskPaneSplitter* rootSplitter() const { return root_; }

    static constexpr int kDualHorizontalMinWidth = 320;
    static constexpr int kDualVerticalMinHeight = 200;
    static constexpr int kQuadMinWidth = 280;

private:
    void arrange(PaneLayoutMode mode);
    void parkSlots();

    TreskModelSignals& modelSignals_;
    std::array<QWidget*, 4> slots_{};
    TreskPaneSplitter* root_ = nullptr;
    PaneLayoutMode shownLayout_ = PaneLayoutMode::single;
};

} // namespace vexo::app
