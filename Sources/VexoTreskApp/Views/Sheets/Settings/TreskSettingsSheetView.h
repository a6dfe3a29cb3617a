// The settings sheet: the interface language, the default folder view, the Enter key, the conflict policy
// and eleven switches of the panes and the application. It keeps nothing of its own: every control shows the
// model's settings and writes back into them; some changes apply and save at once, the rest are saved when
// the sheet closes.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>

#include <array>

#include "VexoTreskApp/Views/Sheets/TreskSheetScaffold.h"
#include "VexoTreskCore/Models/TreskSettings.h"

class VexoLanguagePicker;
class VexoStyledButton;

namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

class TreskModelSignals;

class TreskSettingsSheetView : public TreskSheetScaffold {
    Q_OBJECT

public:
    TreskSettingsSheetView(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    static constexpr int kWidth = 560;
    static constexpr int kHeight = 510;

    // The switches of the second card, top to bottom.
    enum class Switch {
        itemCheckboxes,
        compactRows,
        foldersFirst,
        fileExtensions,
        sizeBars,
        gitBadges,
        browseArchives,
        packagesInline,
        autoFolderSizes,
        confirmTrash,
        hideTaskbarEntry,
    };
    static constexpr int kSwitchCount = 11;

    // "Done": saves everything, then closes.
    void done();
    // The window's own dismissal does what "Done" does.
    void aboutToBeDismissed() override;

    // The parts, for tests and a person's tools.
    QLabel* titleLabel() const { return title_.title; }
    VexoStyledButton* doneButton() const { return done_; }
    QScrollArea* scrollArea() const { return scroll_; }
    VexoLanguagePicker* languagePicker() const { return languagePicker_; }
    QLabel* viewModeLabel() const { return viewModeLabel_; }
    QComboBox* viewModePicker() const { return viewModePicker_; }
    QLabel* enterKeyLabel() const { return enterKeyLabel_; }
    QComboBox* enterKeyPicker() const { return enterKeyPicker_; }
    QLabel* conflictPolicyLabel() const { return conflictPolicyLabel_; }
    QComboBox* conflictPolicyPicker() const { return conflictPolicyPicker_; }
    QCheckBox* askOnConflictBox() const { return askOnConflict_; }
    // Shown under the language picker while the language chosen has no texts of its own.
    QLabel* languageNote() const { return languageNote_; }
    QCheckBox* switchBox(Switch which) const { return switches_[static_cast<std::size_t>(which)]; }

signals:
    // The sheet is done (cancelled or carried out) and asks its host to close it.
    void closed();

private:
    void retranslate();
    void alignPickers();
    // Every control to the model's value, heard by no handler.
    void showSettings();
    void chooseLanguage(VexoLanguage language);
    void chooseViewMode(int index);
    void flipSwitch(Switch which, bool offered);
    // A value written into the settings and nothing else; saved with the next save.
    template <typename Change>
    void writeOnly(Change change);

    vexo::viewmodel::TreskStudioViewModel& viewModel_;
    TreskModelSignals* modelSignals_;
    TitleRow title_;
    VexoStyledButton* done_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    VexoLanguagePicker* languagePicker_ = nullptr;
    QLabel* viewModeLabel_ = nullptr;
    QComboBox* viewModePicker_ = nullptr;
    QLabel* enterKeyLabel_ = nullptr;
    QComboBox* enterKeyPicker_ = nullptr;
    QLabel* conflictPolicyLabel_ = nullptr;
    QComboBox* conflictPolicyPicker_ = nullptr;
    QCheckBox* askOnConflict_ = nullptr;
    QLabel* languageNote_ = nullptr;
    std::array<QCheckBox*, kSwitchCount> switches_{};
};

} // namespace vexo::app
