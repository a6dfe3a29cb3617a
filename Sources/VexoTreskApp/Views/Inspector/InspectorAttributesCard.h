// The inspector's extended attributes card: the count in its title, then one row per attribute (name, size
// and a preview of the value) with a button that removes it at once. A remove button hands the model the
// report's name as it is, bytes and all.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "VexoTreskApp/Views/Inspector/InspectorCardFrame.h"
#include "VexoTreskCore/Models/InspectionModels.h"

class VexoTextLine;

namespace vexo::app {

class InspectorPlainButton;
class TreskModelSignals;

class InspectorAttributesCard : public InspectorCardFrame {
public:
    InspectorAttributesCard(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    void refresh();

    QLabel* titleLabel() const { return title_; }
    // Present while the list is empty.
    QLabel* emptyNote() const { return empty_; }
    const std::vector<QWidget*>& attributeRows() const { return rows_; }
    const std::vector<InspectorPlainButton*>& removeButtons() const { return removeButtons_; }
    // Per row: the name line and the size-and-preview line.
    const std::vector<std::pair<VexoTextLine*, VexoTextLine*>>& attributeLines() const { return lines_; }

private:
    TreskModelSignals& modelSignals_;
    QLabel* title_ = nullptr;
    QLabel* empty_ = nullptr;
    std::vector<QWidget*> rows_;
    std::vector<InspectorPlainButton*> removeButtons_;
    std::vector<std::pair<VexoTextLine*, VexoTextLine*>> lines_;
    std::optional<std::vector<ExtendedAttributeItem>> shown_;
};

} // namespace vexo::app
