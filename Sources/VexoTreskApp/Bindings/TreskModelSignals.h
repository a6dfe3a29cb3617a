// The one bridge between the studio model's observers and the widgets: subscribed once to the model and to
// each of its four panes, it re-emits the model's changes as Qt signals and each pane's as the typed signals
// of that pane's PaneSignals. Widgets connect with themselves as the context, so a connection ends with its
// widget.
#pragma once

#include <QObject>

#include <vector>

#include "VexoTreskApp/ViewModels/Runtime/Observers.h"

namespace vexo::viewmodel {
enum class StudioProperty;
class TreskStudioViewModel;
} // namespace vexo::viewmodel

Q_MOC_INCLUDE("VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h")

namespace vexo::app {

class PaneSignals;

class TreskModelSignals : public QObject {
    Q_OBJECT

public:
    explicit TreskModelSignals(vexo::viewmodel::TreskStudioViewModel& model, QObject* parent = nullptr);
    ~TreskModelSignals() override;

    vexo::viewmodel::TreskStudioViewModel& model() const { return model_; }
    // The signals of the pane at `index`, its place among the model's panes.
    PaneSignals& pane(int index) const;
    int paneCount() const { return static_cast<int>(panes_.size()); }

signals:
    void studioChanged(vexo::viewmodel::StudioProperty property);
    // The active pane's tabsChanged or activeTabChanged, for views that follow whichever pane is active.
    void activePaneTabsChanged();
    // The active pane's selectionChanged.
    void activePaneSelectionChanged();

private:
    vexo::viewmodel::TreskStudioViewModel& model_;
    vexo::viewmodel::ObserverToken modelToken_;
    std::vector<PaneSignals*> panes_;
    std::vector<vexo::viewmodel::ObserverToken> paneTokens_;
};

} // namespace vexo::app
