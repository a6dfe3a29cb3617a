#include "VexoTreskApp/Views/Window/TreskPaneCanvasView.h"

#include <QVBoxLayout>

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
        layout()->removeWidget(slot);
        slot->hide();
        // Out of the old splits before they go.
        slot->setParent(this);
        slot->setMinimumSize(0, 0);
    }
    delete root_;
    root_ = nullptr;
}

void TreskPaneCanvasView::arrange(PaneLayoutMode mode)
{
    parkSlots();
    shownLayout_ = mode;
    QLayout* layout = this->layout();
    const auto showIn = [](QSplitter* splitter, QWidget* slot) {
        splitter->addWidget(slot);
        splitter->setCollapsible(splitter->indexOf(slot), false);
        slot->show();
    };
    switch (mode) {
    case PaneLayoutMode::single:
        layout->addWidget(slots_[0]);
        slots_[0]->show();
        break;
    case PaneLayoutMode::dualHorizontal:
    case PaneLayoutMode::dualVertical: {
        const bool sideBySide = mode == PaneLayoutMode::dualHorizontal;
        root_ = new TreskPaneSplitter(sideBySide ? Qt::Horizontal : Qt::Vertical, this);
        for (int index = 0; index < 2; ++index) {
            if (sideBySide) {
                slots_[index]->setMinimumWidth(kDualHorizontalMinWidth);
            } else {
                slots_[index]->setMinimumHeight(kDualVerticalMinHeight);
            }
            showIn(root_, slots_[index]);
        }
        break;
    }
    case PaneLayoutMode::quad:
        root_ = new TreskPaneSplitter(Qt::Vertical, this);
        for (int row = 0; row < 2; ++row) {
            auto* rowSplitter = new TreskPaneSplitter(Qt::Horizontal, root_);
            for (int column = 0; column < 2; ++column) {
                QWidget* slot = slots_[static_cast<std::size_t>(row * 2 + column)];
                slot->setMinimumWidth(kQuadMinWidth);
                showIn(rowSplitter, slot);
            }
            root_->addWidget(rowSplitter);
            root_->setCollapsible(row, false);
        }
        break;
    }
    if (root_ != nullptr) {
        // A fresh split starts even, whatever sizes its panes had in the layout before.
        const auto evenly = [](QSplitter* splitter) { splitter->setSizes(QList<int>(splitter->count(), 1 << 16)); };
        evenly(root_);
        for (int index = 0; index < root_->count(); ++index) {
            if (auto* inner = qobject_cast<QSplitter*>(root_->widget(index))) {
                evenly(inner);
            }
        }
        layout->addWidget(root_);
    }
}

} // namespace vexo::app
