// The live batch renamer: one rule edited in the model, the old and new name of every target side by side
// as the model's preview gives them, and the apply that hands the preview to the model. It computes no
// names itself.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QSpinBox>
#include <QWidget>

#include <functional>

#include "VexoTreskApp/Views/Sheets/TreskSheetScaffold.h"
#include "VexoTreskCore/Models/RenameModels.h"

class VexoStyledButton;

namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

class TreskModelSignals;
class TreskStatusPill;
class BatchRenamePreviewListModel;

class BatchRenameSheetView : public TreskSheetScaffold {
    Q_OBJECT

public:
    BatchRenameSheetView(TreskModelSignals& modelSignals, QWidget* parent = nullptr);
    ~BatchRenameSheetView() override;

    static constexpr int kWidth = 780;
    static constexpr int kHeight = 540;

    // Counted once per preview.
    int conflictCount() const { return conflictCount_; }
    int changedCount() const { return changedCount_; }

    // The controls, for tests and a person's tools.
    QLabel* titleLabel() const { return title_.title; }
    TreskStatusPill* statusPill() const { return pill_; }
    QCheckBox* templateSwitch() const { return templateSwitch_; }
    QComboBox* casePicker() const { return casePicker_; }
    QLineEdit* templateField() const { return templateField_; }
    QSpinBox* startStepper() const { return startStepper_; }
    QSpinBox* padStepper() const { return padStepper_; }
    QLineEdit* findField() const { return findField_; }
    QLineEdit* replaceField() const { return replaceField_; }
    QCheckBox* regexCheckbox() const { return regexCheckbox_; }
    QCheckBox* caseCheckbox() const { return caseCheckbox_; }
    QLineEdit* prefixField() const { return prefixField_; }
    QLineEdit* suffixField() const { return suffixField_; }
    QLineEdit* extensionField() const { return extensionField_; }
    QWidget* templateRow() const { return templateRow_; }
    QWidget* findRow() const { return findRow_; }
    QWidget* affixRow() const { return affixRow_; }
    QListView* previewList() const { return previewList_; }
    VexoStyledButton* resetButton() const { return reset_; }
    VexoStyledButton* cancelButton() const { return cancel_; }
    VexoStyledButton* applyButton() const { return apply_; }

signals:
    // The sheet is done (cancelled or carried out) and asks its host to close it.
    void closed();

private:
    void onStudioChanged(int property);
    void retranslate();
    void refreshTitle();
    void refreshRuleControls();
    void refreshPreview();
    void refreshCounts();
    // Writes the edited rule back and recomputes only when it changed.
    void editRule(const std::function<void(BatchRenameRule&)>& change);
    void resetRules();

    vexo::viewmodel::TreskStudioViewModel& viewModel_;
    TreskModelSignals* modelSignals_;
    TitleRow title_;
    TreskStatusPill* pill_ = nullptr;
    QCheckBox* templateSwitch_ = nullptr;
    QComboBox* casePicker_ = nullptr;
    QWidget* templateRow_ = nullptr;
    QLineEdit* templateField_ = nullptr;
    QSpinBox* startStepper_ = nullptr;
    QSpinBox* padStepper_ = nullptr;
    QWidget* findRow_ = nullptr;
    QLineEdit* findField_ = nullptr;
    QLineEdit* replaceField_ = nullptr;
    QCheckBox* regexCheckbox_ = nullptr;
    QCheckBox* caseCheckbox_ = nullptr;
    QWidget* affixRow_ = nullptr;
    QLineEdit* prefixField_ = nullptr;
    QLineEdit* suffixField_ = nullptr;
    QLineEdit* extensionField_ = nullptr;
    QListView* previewList_ = nullptr;
    BatchRenamePreviewListModel* previewModel_ = nullptr;
    VexoStyledButton* reset_ = nullptr;
    VexoStyledButton* cancel_ = nullptr;
    VexoStyledButton* apply_ = nullptr;
    int conflictCount_ = 0;
    int changedCount_ = 0;
};

} // namespace vexo::app
