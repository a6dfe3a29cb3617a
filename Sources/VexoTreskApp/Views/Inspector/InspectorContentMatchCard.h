// The snippet of a content-search hit, shown under the header while the inspected row came from such a search.
#pragma once

#include "VexoTreskApp/Views/Inspector/InspectorCardFrame.h"

namespace vexo::app {

class TreskModelSignals;

class InspectorContentMatchCard : public InspectorCardFrame {
public:
    InspectorContentMatchCard(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    void refresh();

    QLabel* titleLabel() const { return title_; }
    QLabel* snippetLabel() const { return snippet_; }

private:
    TreskModelSignals& modelSignals_;
    QLabel* title_ = nullptr;
    QLabel* snippet_ = nullptr;
};

} // namespace vexo::app
