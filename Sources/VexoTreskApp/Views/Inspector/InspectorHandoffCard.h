// The inspector's last card: the suite's sibling applications that suit the inspected entry, as chips that
// flow onto further lines; a click hands the item to that application.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "VexoKit/System/VexoSuiteApp.h"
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
    TreskModelSignals& modelSignals_;
    QLabel* title_ = nullptr;
    QWidget* chipArea_ = nullptr;
    std::vector<InspectorHandoffChip*> chips_;
    std::vector<VexoSuiteApp> apps_;
    std::optional<std::string> shownEntryURL_;
};

} // namespace vexo::app
