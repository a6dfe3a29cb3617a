// The inspector's last card: the suite's sibling applications that suit the inspected entry, as chips that
// flow onto further lines; a click hands the item to that application. The suggestion looks at the disk (a
// folder's ".git"), so it is asked on a lane and the chips change when the answer comes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "VexoKit/System/VexoSuiteApp.h"
#include "VexoTreskApp/ViewModels/Runtime/ModelTask.h"
#include "VexoTreskApp/Views/Inspector/InspectorCardFrame.h"

namespace vexo::app {

class InspectorHandoffChip;
class TreskModelSignals;

class InspectorHandoffCard : public InspectorCardFrame {
public:
    InspectorHandoffCard(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    void refresh();

    QLabel* titleLabel() const { return title_; }
    QWidget* chipArea() const { return chipArea_; }
    const std::vector<InspectorHandoffChip*>& chips() const { return chips_; }
    const std::vector<VexoSuiteApp>& shownApps() const { return apps_; }

private:
    void showApps(const std::string& entryURL, std::vector<VexoSuiteApp> apps);

    TreskModelSignals& modelSignals_;
    QLabel* title_ = nullptr;
    QWidget* chipArea_ = nullptr;
    std::vector<InspectorHandoffChip*> chips_;
    std::vector<VexoSuiteApp> apps_;
    std::optional<std::string> shownEntryURL_;
    vexo::viewmodel::LifetimeToken lifetime_;
    vexo::viewmodel::ModelTaskSlot suggestion_;
};

} // namespace vexo::app
