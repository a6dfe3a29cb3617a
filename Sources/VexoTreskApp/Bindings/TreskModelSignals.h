// The one bridge between the studio model's observers and the widgets: subscribed once to the model and to
// each of its four panes, it re-emits every change as a Qt signal. Widgets connect to it with themselves as
// the context, so a connection ends with its widget, and react only to the properties they show.
#pragma once

#include <QObject>

#include <vector>

#include "VexoTreskApp/ViewModels/Pane/RowChange.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/ViewModels/Runtime/Observers.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace vexo::app {

class TreskModelSignals : public QObject {
    Q_OBJECT

public:
    explicit TreskModelSignals(vexo::viewmodel::TreskStudioViewModel& model, QObject* parent = nullptr);
    ~TreskModelSignals() override;

    vexo::viewmodel::TreskStudioViewModel& model() const { return model_; }

signals:
    void studioChanged(vexo::viewmodel::StudioProperty property);
    // Every property of the pane at `paneIndex` (its place among the model's four panes).
    void paneChanged(int paneIndex, vexo::viewmodel::PaneProperty property);
    // After paneChanged(rows): how the shown rows changed, ranges to apply in order.
    void paneRowsChanged(int paneIndex, const vexo::viewmodel::RowChange& change);
    // After paneChanged(selectedIDs).
    void paneSelectionChanged(int paneIndex);

private:
    vexo::viewmodel::TreskStudioViewModel& model_;
    vexo::viewmodel::ObserverToken modelToken_;
    std::vector<vexo::viewmodel::ObserverToken> paneTokens_;
};

} // namespace vexo::app
