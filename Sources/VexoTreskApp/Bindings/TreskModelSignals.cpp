#include "VexoTreskApp/Bindings/TreskModelSignals.h"

namespace vexo::app {

using vexo::viewmodel::PaneProperty;
using vexo::viewmodel::StudioProperty;

TreskModelSignals::TreskModelSignals(vexo::viewmodel::TreskStudioViewModel& model, QObject* parent)
    : QObject(parent)
    , model_(model)
{
    modelToken_ = model_.addObserver([this](StudioProperty property) { emit studioChanged(property); });
    const auto& panes = model_.panes();
    paneTokens_.reserve(panes.size());
    for (std::size_t index = 0; index < panes.size(); ++index) {
        vexo::viewmodel::TreskPaneState* pane = panes[index].get();
        const int paneIndex = static_cast<int>(index);
        paneTokens_.push_back(pane->addObserver([this, pane, paneIndex](PaneProperty property) {
            emit paneChanged(paneIndex, property);
            if (property == PaneProperty::rows) {
                emit paneRowsChanged(paneIndex, pane->lastRowChange());
            } else if (property == PaneProperty::selectedIDs) {
                emit paneSelectionChanged(paneIndex);
            }
        }));
    }
}

// The tokens leave the model's observer lists before the signals are gone.
TreskModelSignals::~TreskModelSignals() = default;

} // namespace vexo::app
