// The AI settings card's first section: the credits account as the easy way to use AI. Connected, the
// balance, account actions, this application's spending and the cap editor behind a disclosure row; not
// connected, a short pitch and the sign-in block. The store's last error ends it.
#pragma once

#include <QColor>
#include <QWidget>

#include <memory>
#include <optional>

#include "VexoKit/Cloud/VexoCreditsAccountStore.h"
#include "VexoKit/Localization/VexoLanguage.h"

class VexoCreditsErrorRow;

class QLabel;
class QVBoxLayout;
class VexoActivitySpinner;
class VexoAppBudgetEditorBlock;
class VexoAppBudgetSummaryBlock;
class VexoAIUnifiedSettingsUIState;
class VexoCapsuleLabel;
class VexoColorDot;
class VexoStyledButton;

class VexoAICreditsSection : public QWidget {
public:
    VexoAICreditsSection(std::shared_ptr<VexoCreditsAccountStore> store, const QColor& accentColor,
                         VexoAIUnifiedSettingsUIState* uiState, QWidget* parent = nullptr);

    // Reads the store and the UI state; a new form or language brings new embedded blocks.
    void sync(VexoLanguage language);
    bool showsConnectedForm() const { return builtConnected_; }

private:

    void rebuildAccountPart(bool connected, VexoLanguage language);

    std::shared_ptr<VexoCreditsAccountStore> store_;
    QColor accentColor_;
    VexoAIUnifiedSettingsUIState* uiState_;

    QVBoxLayout* stack_;
    VexoColorDot* dot_;
    QLabel* title_;
    VexoStyledButton* refreshButton_;
    VexoActivitySpinner* refreshSpinner_;
    VexoCapsuleLabel* notConnected_;
    QWidget* accountPart_ = nullptr;
    bool builtConnected_ = false;
    std::optional<VexoLanguage> builtLanguage_;
    // Parts of the connected form, null in the other.
    QLabel* balance_ = nullptr;
    QLabel* dollars_ = nullptr;
    QLabel* email_ = nullptr;
    QWidget* summaryDivider_ = nullptr;
    VexoAppBudgetSummaryBlock* summary_ = nullptr;
    QLabel* editorChevron_ = nullptr;
    QVBoxLayout* partStack_ = nullptr;
    VexoAppBudgetEditorBlock* editor_ = nullptr;
    VexoCreditsErrorRow* errorRow_;
};
