/*
 * Keeps four pane slots for the canvas's whole life and rebuilds only the splitters around them
 * when the model's layout mode changes or stacking toggles. arrange() first parks every slot back
 * under the canvas and deletes the old split tree, then puts one, two or four slots into fresh
 * splitters that start even. Minimums come from the largest minimumSizeHint of any pane view in
 * any slot, raised to the layout's floors, so paneMinimum, canvasMinimum and updateMinimums all
 * work from the same figure.
 */
#include "VexoTreskApp/Views/Window/TreskPaneCanvasView.h"

#include <QVBoxLayout>

#include <algorithm>

#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Window/TreskPaneSplitter.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;

TreskPaneCanvasView::TreskPaneCanvasView(TreskModelSignals& modelSignals, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Each slot starts hidden; arrange shows only the ones the current layout uses, and the rest
    // keep their pane views untouched.
    for (std::size_t index = 0; index < slots_.size(); ++index) {
        auto* slot = new QWidget(this);
        slot->setObjectName(QStringLiteral("paneSlot%1").arg(index));
        auto* slotLayout = new QVBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        slotLayout->setSpacing(0);
        slot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        slot->hide();
        slots_[index] = slot;
    }
    // Arranged once here from the current mode, then again on every layoutMode change; other
    // studio properties are ignored.
    arrange(*modelSignals_.model().layoutMode);
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::layoutMode) {
            arrange(*modelSignals_.model().layoutMode);
        }
    });
}

void TreskPaneCanvasView::parkSlots()
{
    for (QWidget* slot : slots_) {
        // For a slot held by a splitter rather than by the canvas layout, removeWidget finds
        // nothing; the reparenting below is what pulls it out of the splitter.
        layout()->removeWidget(slot);
        slot->hide();
        // Out of the old splits before they go.
        slot->setParent(this);
        // The minimum is reset so that a value left from a larger layout cannot hold the new split
        // open; arrange sets it again.
        slot->setMinimumSize(0, 0);
    }
    // The row splitters are children of the root and go with it, while the slots, already moved
    // out, survive.
    delete root_;
    root_ = nullptr;
}

void TreskPaneCanvasView::setStacked(bool stacked)
{
    if (stacked == stacked_) {
        return;
    }
    stacked_ = stacked;
    // Only the dual side-by-side layout depends on stacking, so any other layout is not rebuilt.
    if (shownLayout_ == PaneLayoutMode::dualHorizontal) {
        arrange(shownLayout_);
    }
}

QSize TreskPaneCanvasView::paneNeeds() const
{
    QSize needs(0, 0);
    for (QWidget* slot : slots_) {
        // Only the first widget in a slot's layout counts as its pane. Hidden slots count too, so
        // the needs cover all four panes, not just the shown ones.
        if (QLayout* slotLayout = slot->layout(); slotLayout != nullptr && slotLayout->count() > 0) {
            if (QWidget* pane = slotLayout->itemAt(0)->widget()) {
                needs = needs.expandedTo(pane->minimumSizeHint());
            }
        }
    }
    return needs;
}

QSize TreskPaneCanvasView::paneMinimum(PaneLayoutMode mode) const
{
    // Every pane keeps room for a few rows under its bars, stacked or not.
    QSize minimum = paneNeeds().expandedTo(QSize(0, kDualVerticalMinHeight));
    // Example: panes that need 150 by 120 become 280 by 200 in quad, 320 by 200 in dual side by
    // side, and 150 by 200 in single.
    switch (mode) {
    case PaneLayoutMode::single: break;
    case PaneLayoutMode::dualHorizontal: minimum.setWidth(std::max(minimum.width(), kDualHorizontalMinWidth)); break;
    case PaneLayoutMode::dualVertical: break;
    case PaneLayoutMode::quad: minimum.setWidth(std::max(minimum.width(), kQuadMinWidth)); break;
    }
    return minimum;
}

QSize TreskPaneCanvasView::canvasMinimum(PaneLayoutMode mode, bool stacked) const
{
    const QSize pane = paneMinimum(mode);
    const int handle = TreskPaneSplitter::kHandleWidth;
    switch (mode) {
    case PaneLayoutMode::single: return pane;
    case PaneLayoutMode::dualHorizontal:
        // With 320 by 200 panes and the 5-pixel handle, side by side needs 645 by 200, and stacked
        // needs 320 by 405.
        return stacked ? QSize(pane.width(), 2 * pane.height() + handle) : QSize(2 * pane.width() + handle, pane.height());
    case PaneLayoutMode::dualVertical: return {pane.width(), 2 * pane.height() + handle};
    case PaneLayoutMode::quad: return {2 * pane.width() + handle, 2 * pane.height() + handle};
    }
    return pane;
}

void TreskPaneCanvasView::updateMinimums()
{
    const QSize minimum = paneMinimum(shownLayout_);
    for (QWidget* slot : slots_) {
        // Hidden slots are skipped, and only a minimum that differs is written.
        if (!slot->isHidden() && slot->minimumSize() != minimum) {
            slot->setMinimumSize(minimum);
        }
    }
}

void TreskPaneCanvasView::arrange(PaneLayoutMode mode)
{
    // Parking first takes every slot out of the old tree before that tree is deleted and before
    // any slot is added to a new splitter.
    parkSlots();
    shownLayout_ = mode;
    const QSize minimum = paneMinimum(mode);
    QLayout* layout = this->layout();
    const auto showIn = [](QSplitter* splitter, QWidget* slot) {
        splitter->addWidget(slot);
        splitter->setCollapsible(splitter->indexOf(slot), false);
        slot->show();
    };
    switch (mode) {
    case PaneLayoutMode::single:
        slots_[0]->setMinimumSize(minimum);
        layout->addWidget(slots_[0]);
        slots_[0]->show();
        break;
    case PaneLayoutMode::dualHorizontal:
    case PaneLayoutMode::dualVertical: {
        const bool sideBySide = mode == PaneLayoutMode::dualHorizontal && !stacked_;
        // Dual vertical always splits top to bottom; dual horizontal does so only while stacked_
        // is set.
        root_ = new TreskPaneSplitter(sideBySide ? Qt::Horizontal : Qt::Vertical, this);
        for (std::size_t index = 0; index < 2; ++index) {
            slots_[index]->setMinimumSize(minimum);
            showIn(root_, slots_[index]);
        }
        break;
    }
    case PaneLayoutMode::quad:
        root_ = new TreskPaneSplitter(Qt::Vertical, this);
        for (int row = 0; row < 2; ++row) {
            // Each row splitter is a child of the root, so parkSlots deleting the root removes the
            // rows as well.
            auto* rowSplitter = new TreskPaneSplitter(Qt::Horizontal, root_);
            for (int column = 0; column < 2; ++column) {
                QWidget* slot = slots_[static_cast<std::size_t>(row * 2 + column)];
                slot->setMinimumSize(minimum);
                showIn(rowSplitter, slot);
            }
            root_->addWidget(rowSplitter);
            // Rows are added in order, so `row` is also the row splitter's index in the root.
            root_->setCollapsible(row, false);
        }
        break;
    }
    if (root_ != nullptr) {
        // A fresh split starts even, whatever sizes its panes had in the layout before.
        const auto evenly = [](QSplitter* splitter) { splitter->setSizes(QList<int>(splitter->count(), 1 << 16)); };
        evenly(root_);
        for (int index = 0; index < root_->count(); ++index) {
            // Only quad has inner splitters. In the dual layouts the root's children are plain
            // slots, and qobject_cast returns null for them.
            if (auto* inner = qobject_cast<QSplitter*>(root_->widget(index))) {
                evenly(inner);
            }
        }
        layout->addWidget(root_);
    }
}

} // namespace vexo::app
