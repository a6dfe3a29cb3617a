// The save-workspace sheet: a name for the visible panes' folders and the layout, saved by the model.
#pragma once

#include <QLineEdit>

#include <string>

#include "VexoTreskApp/Views/Sheets/TreskSheetScaffold.h"

class VexoStyledButton;

namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

class TreskModelSignals;

// The name being typed; dropped with the sheet.
struct WorkspaceNameDraft {
    std::string name;
};

class SaveWorkspaceSheetView : public TreskSheetScaffold {
    Q_OBJECT

public:
    SaveWorkspaceSheetView(TreskModelSignals& modelSignals, QWidget* parent = nullptr);
    ~SaveWorkspaceSheetView() override;

    static constexpr int kWidth = 400;
    static constexpr int kHeight = 150;

    const WorkspaceNameDraft& draft() const { return draft_; }
    QLabel* titleLabel() const { return title_.title; }
    QLineEdit* nameField() const { return nameField_; }
    VexoStyledButton* cancelButton() const { return cancel_; }
    VexoStyledButton* saveButton() const { return save_; }

signals:
    // The sheet is done (cancelled or carried out) and asks its host to close it.
    void closed();

private:
    void retranslate();
    // Return saves even a blank name: the model ignores it and the sheet closes.
    void save();

    vexo::viewmodel::TreskStudioViewModel& viewModel_;
    TreskModelSignals* modelSignals_;
    WorkspaceNameDraft draft_;
    TitleRow title_;
    QLineEdit* nameField_ = nullptr;
    VexoStyledButton* cancel_ = nullptr;
    VexoStyledButton* save_ = nullptr;
};

} // namespace vexo::app
