// The new-file sheet: a template strip, the file's name and its content, created in the active pane's
// folder by the model. Each showing starts from the first built-in template.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>

#include <string>
#include <vector>

#include "VexoTreskApp/Views/Sheets/TreskSheetScaffold.h"
#include "VexoTreskCore/Models/TreskFavorites.h"

class VexoStyledButton;

namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

class TreskModelSignals;
class TemplateChipButton;

// What the sheet is editing; dropped with the sheet.
struct NewFileTemplateDraft {
    std::string selectedTemplateID;
    std::string filename;
    std::string customContent;

    // The first built-in template's values.
    static NewFileTemplateDraft fresh();
};

class NewFileTemplateSheetView : public TreskSheetScaffold {
    Q_OBJECT

public:
    NewFileTemplateSheetView(TreskModelSignals& modelSignals, QWidget* parent = nullptr);
    ~NewFileTemplateSheetView() override;

    static constexpr int kWidth = 560;
    static constexpr int kHeight = 380;

    const NewFileTemplateDraft& draft() const { return draft_; }
    // Built-in templates first, then the user's, as the chips show them.
    std::vector<FileTemplate> templates() const;

    QLabel* titleLabel() const { return title_.title; }
    const std::vector<TemplateChipButton*>& chips() const { return chips_; }
    QScrollArea* templateStrip() const { return strip_; }
    QLineEdit* filenameField() const { return filenameField_; }
    QPlainTextEdit* contentEditor() const { return contentEditor_; }
    VexoStyledButton* cancelButton() const { return cancel_; }
    VexoStyledButton* createButton() const { return create_; }

signals:
    // The sheet is done (cancelled or carried out) and asks its host to close it.
    void closed();

private:
    void retranslate();
    void rebuildChips();
    void chooseTemplate(const FileTemplate& chosen);
    void showDraft();
    void refreshCreateEnabled();
    void create();

    vexo::viewmodel::TreskStudioViewModel& viewModel_;
    TreskModelSignals* modelSignals_;
    NewFileTemplateDraft draft_;
    TitleRow title_;
    QScrollArea* strip_ = nullptr;
    QWidget* stripContent_ = nullptr;
    std::vector<TemplateChipButton*> chips_;
    QLineEdit* filenameField_ = nullptr;
    QPlainTextEdit* contentEditor_ = nullptr;
    VexoStyledButton* cancel_ = nullptr;
    VexoStyledButton* create_ = nullptr;
};

} // namespace vexo::app
