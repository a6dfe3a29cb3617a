// The inspector's metadata card: where the item lives ("~" for places inside the home folder), its MIME
// type, allocated size, owner and group, and its dates when the system has them.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "VexoTreskApp/Views/Inspector/InspectorCardFrame.h"

namespace vexo::app {

class TreskModelSignals;

class InspectorMetadataCard : public InspectorCardFrame {
public:
    InspectorMetadataCard(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    void refresh();

    // The location text of an item: its parent folder, "~" replacing the home folder when the parent lies
    // inside it (the home folder itself keeps its full path).
    static std::string locationText(const std::string& itemPath, const std::string& homePath);

    // The rows below the title, top to bottom, each made by kvRow.
    const std::vector<QWidget*>& keyValueRows() const { return rows_; }

private:
    TreskModelSignals& modelSignals_;
    QLabel* title_ = nullptr;
    std::vector<QWidget*> rows_;
};

} // namespace vexo::app
