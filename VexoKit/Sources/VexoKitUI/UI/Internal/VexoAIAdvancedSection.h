// The AI settings card's advanced section: a disclosure holding the catalog's version and counts beside the
// button that syncs it again, and the endpoint and model fields that override what a model choice wrote.
#pragma once

#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>

#include "VexoKit/Cloud/VexoAIClient.h"
#include "VexoKit/Localization/VexoLanguage.h"

class QLabel;
class QLineEdit;
class VexoActivitySpinner;
class VexoAIDisclosureCard;
class VexoAIUnifiedSettingsUIState;
class VexoStyledButton;

class VexoAIAdvancedSection : public QWidget {
public:
    // What the section shows besides the card's UI state.
    struct State {
        VexoAIConfig config;
        std::string catalogVersion;
        std::size_t rowCount = 0;
        std::size_t localModelCount = 0;
        bool isSyncing = false;
        VexoLanguage language = VexoLanguage::en;
    };

    explicit VexoAIAdvancedSection(VexoAIUnifiedSettingsUIState* uiState, QWidget* parent = nullptr);

    void sync(const State& state);

    // The user typed into a field: its whole text, as typed.
    std::function<void(const std::string&)> onEndpointEdited;
    std::function<void(const std::string&)> onModelEdited;
    // The update button was pressed.
    std::function<void()> onUpdateModelList;

    // "<version> · <rows> models · <local> local installed", in the language given.
    static QString statusText(const State& state);

    VexoAIDisclosureCard* disclosure() const { return disclosure_; }
    QLabel* statusLabel() const { return status_; }
    VexoStyledButton* updateButton() const { return updateButton_; }
    QLineEdit* endpointField() const { return endpointField_; }
    QLineEdit* modelField() const { return modelField_; }

private:
    VexoAIUnifiedSettingsUIState* uiState_;
    VexoAIDisclosureCard* disclosure_;
    QLabel* status_;
    VexoStyledButton* updateButton_;
    VexoActivitySpinner* spinner_;
    QLabel* caption_;
    QLabel* endpointLabel_;
    QLabel* modelLabel_;
    QLineEdit* endpointField_;
    QLineEdit* modelField_;
};
