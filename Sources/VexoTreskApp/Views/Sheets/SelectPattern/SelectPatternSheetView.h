// The select-by-pattern sheet: a wildcard pattern field bound to the model's draft, example patterns that
// only fill it, and Select Matching, which has the active pane select every shown entry that matches.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "VexoTreskApp/Bindings/TreskModelSignals.h"

class QLabel;
class QLineEdit;
class VexoStyledButton;

namespace vexo::app {

class SelectPatternSheetView : public QWidget {
    Q_OBJECT

public:
    SelectPatternSheetView(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    static constexpr int kWidth = 520;
    static constexpr int kHeight = 210;
    // The example patterns, in the order they are offered.
    static const std::vector<std::string>& examplePatterns();

    QLineEdit* patternField() const { return field_; }

signals:
    // The sheet is done (cancelled or carried out) and asks its host to close it.
    void closed();

private:
    void retranslate();
    void showDraft();

    vexo::viewmodel::TreskStudioViewModel& viewModel_;
    TreskModelSignals& modelSignals_;
    QLabel* title_ = nullptr;
    QLabel* help_ = nullptr;
    QLineEdit* field_ = nullptr;
    VexoStyledButton* cancel_ = nullptr;
    VexoStyledButton* select_ = nullptr;
};

} // namespace vexo::app
