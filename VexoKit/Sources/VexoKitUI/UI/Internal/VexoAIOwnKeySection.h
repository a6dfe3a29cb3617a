// The AI settings card's own-key and provider section: a disclosure holding the three provider tiles, the
// own API key's field with Save and Clear while the own-key provider is chosen, and the credits hint while
// the credits provider is. The key goes to the host at once; the card keeps none.
#pragma once

#include <QColor>
#include <QWidget>

#include <array>
#include <functional>
#include <string>

#include "VexoKit/Cloud/VexoAIClient.h"
#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKitUI/UI/Internal/VexoAIUnifiedSettingsUIState.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class VexoAIDisclosureCard;
class VexoAIProviderTile;
class VexoStyledButton;

class VexoAIOwnKeySection : public QWidget {
public:
    // What the section shows besides the card's UI state.
    struct State {
        VexoAIConfig config;
        bool hasSavedAPIKey = false;
        bool canClearKey = false;
        bool canConnectVexoAlbrin = false;
        bool isSignedIn = false;
        VexoLanguage language = VexoLanguage::en;
    };

    VexoAIOwnKeySection(const QColor& accentColor, VexoAIUnifiedSettingsUIState* uiState, QWidget* parent = nullptr);

    void sync(const State& state);

    // A tile was tapped.
    std::function<void(VexoAIProvider)> onSelectProvider;
    // Hands a trimmed key to the host; true when the host stored it.
    std::function<bool(const std::string&)> onSaveKey;
    std::function<void()> onClearKey;
    std::function<void()> onConnectVexoAlbrin;

    // The Save and Clear buttons' actions.
    void saveKey();
    void clearKey();

    VexoAIDisclosureCard* disclosure() const { return disclosure_; }
    VexoAIProviderTile* providerTile(VexoAIProvider provider) const;
    QLineEdit* keyField() const { return keyField_; }

private:
    QString t(std::string_view en, std::string_view tr) const;
    static QColor toneColor(VexoAIKeyFeedbackTone tone);

    QColor accentColor_;
    VexoAIUnifiedSettingsUIState* uiState_;
    VexoLanguage language_ = VexoLanguage::en;
    VexoAIDisclosureCard* disclosure_;
    QLabel* headerText_;
    VexoStyledButton* connectButton_;
    std::array<VexoAIProviderTile*, 3> tiles_{};
    QWidget* divider_;
    QWidget* keyBlock_;
    QLabel* keyTitle_;
    QWidget* savedBadge_;
    QLabel* savedText_;
    QLineEdit* keyField_;
    VexoStyledButton* saveButton_;
    VexoStyledButton* clearButton_;
    QLabel* keyFeedback_;
    QWidget* creditsBlock_;
    QLabel* creditsSymbol_;
    QLabel* creditsText_;
    QLabel* keyNotice_;
};
