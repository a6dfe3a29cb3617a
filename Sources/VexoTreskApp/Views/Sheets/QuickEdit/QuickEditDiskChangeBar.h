// The quick edit sheet's question when Save finds the file changed on disk since it was read: overwrite the
// other program's change, reload the file (dropping the edits), or keep editing. Nothing is written until the
// user answers.
#pragma once

#include <QLabel>
#include <QWidget>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoTreskApp/Views/Sheets/SheetParts.h"

class VexoStyledButton;

namespace vexo::app {

class QuickEditDiskChangeBar : public SheetPanel {
    Q_OBJECT

public:
    explicit QuickEditDiskChangeBar(QWidget* parent = nullptr);

    void retranslate(VexoLanguage language);

    QLabel* messageLabel() const { return message_; }
    VexoStyledButton* overwriteButton() const { return overwrite_; }
    VexoStyledButton* reloadButton() const { return reload_; }
    VexoStyledButton* keepEditingButton() const { return keepEditing_; }

signals:
    void overwriteChosen();
    void reloadChosen();
    void keepEditingChosen();

private:
    QLabel* message_ = nullptr;
    VexoStyledButton* overwrite_ = nullptr;
    VexoStyledButton* reload_ = nullptr;
    VexoStyledButton* keepEditing_ = nullptr;
};

} // namespace vexo::app
