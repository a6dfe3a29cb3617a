/*
 * Subscribes once to the studio model and to each of its panes. Model changes go out as
 * studioChanged, and each pane change goes to that pane's PaneSignals. Changes in the active pane
 * also raise two summary signals. The stored observer tokens end all of these subscriptions when
 * this object is destroyed.
 */
#include "VexoTreskApp/Bindings/TreskModelSignals.h"

#include "VexoTreskApp/Bindings/PaneSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace vexo::app {

using vexo::viewmodel::PaneProperty;
using vexo::viewmodel::StudioProperty;

TreskModelSignals::TreskModelSignals(vexo::viewmodel::TreskStudioViewModel& model, QObject* parent)
    : QObject(parent)
    , model_(model)
{
    modelToken_ = model_.addObserver([this](StudioProperty property) { emit studioChanged(property); });
    const auto& panes = model_.panes();
    panes_.reserve(panes.size());
    paneTokens_.reserve(panes.size());
    for (std::size_t index = 0; index < panes.size(); ++index) {
        // Each PaneSignals is a child of this object and knows its pane's index.
        auto* paneSignals = new PaneSignals(*panes[index], static_cast<int>(index), this);
        panes_.push_back(paneSignals);
        paneTokens_.push_back(panes[index]->addObserver([this, paneSignals](PaneProperty property) {
            paneSignals->relay(property);
            // The active pane is checked at each change, so the summary signals follow whichever
            // pane is active at that moment.
            if (&paneSignals->pane() != &model_.activePane()) {
                return;
            }
            // A change to the tab list and a change of the active tab raise the same signal.
            if (property == PaneProperty::tabs || property == PaneProperty::activeTabID) {
                emit activePaneTabsChanged();
            } else if (property == PaneProperty::selectedIDs) {
                emit activePaneSelectionChanged();
            }
        }));
    }
}

// The tokens leave the model's observer lists before the signals are gone.
TreskModelSignals::~TreskModelSignals() = default;

// at() throws std::out_of_range for an index outside the panes.
PaneSignals& TreskModelSignals::pane(int index) const { return *panes_.at(static_cast<std::size_t>(index)); }

} // namespace vexo::app
