// The rename sheet: the model's rename draft in one field; Return and "Rename" both commit through the
// model, which closes the sheet whatever the outcome.
#pragma once

#include <QLineEdit>

#include "VexoTreskApp/Views/Sheets/TreskSheetScaffold.h"

class VexoStyledButton;

namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

class TreskModelSignals;

class InlineRenameSheetView : public TreskSheetScaffold {
public:
    explicit InlineRenameSheetView(TreskModelSignals& modelSignals, QWidget* parent = nullptr);
    ~InlineRenameSheetView() override;

    static constexpr int kWidth = 420;
    static constexpr int kHeight = 150;

    QLabel* titleLabel() const { return title_.title; }
    QLineEdit* nameField() const { return nameField_; }
    VexoStyledButton* cancelButton() const { return cancel_; }
    VexoStyledButton* renameButton() const { return rename_; }

private:
    void retranslate();
    void showDraft();

    vexo::viewmodel::TreskStudioViewModel& viewModel_;
    TreskModelSignals* modelSignals_;
    TitleRow title_;
    QLineEdit* nameField_ = nullptr;
    VexoStyledButton* cancel_ = nullptr;
    VexoStyledButton* rename_ = nullptr;
};

} // namespace vexo::app
