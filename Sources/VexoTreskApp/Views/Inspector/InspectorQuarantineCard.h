// The warning shown while the inspected item carries the download-origin attribute, with the button that
// strips it (from everything below a folder, too).
#pragma once

#include "VexoTreskApp/Views/Inspector/InspectorCardFrame.h"

class VexoStyledButton;

namespace vexo::app {

class TreskModelSignals;

class InspectorQuarantineCard : public InspectorCardFrame {
public:
    InspectorQuarantineCard(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    void refresh();

    QLabel* titleLabel() const { return title_; }
    QLabel* detailLabel() const { return detail_; }
    VexoStyledButton* stripButton() const { return strip_; }

private:
    TreskModelSignals& modelSignals_;
    QLabel* title_ = nullptr;
    QLabel* detail_ = nullptr;
    VexoStyledButton* strip_ = nullptr;
};

} // namespace vexo::app
