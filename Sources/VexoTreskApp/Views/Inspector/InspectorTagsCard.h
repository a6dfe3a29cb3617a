// The inspector's tags card: the seven colour tags as circles, marked when one of the item's tag names (in
// English or Turkish) is that colour; a click toggles the colour on the inspected entry. Custom tags are not
// shown.
#pragma once

#include <array>

#include "VexoTreskApp/Views/Inspector/InspectorCardFrame.h"

namespace vexo::app {

class InspectorTagSwatch;
class TreskModelSignals;

class InspectorTagsCard : public InspectorCardFrame {
public:
    InspectorTagsCard(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    void refresh();

    QLabel* titleLabel() const { return title_; }
    // In the colours' order: red, orange, yellow, green, blue, purple, gray.
    const std::array<InspectorTagSwatch*, 7>& swatches() const { return swatches_; }

private:
    TreskModelSignals& modelSignals_;
    QLabel* title_ = nullptr;
    std::array<InspectorTagSwatch*, 7> swatches_{};
};

} // namespace vexo::app
