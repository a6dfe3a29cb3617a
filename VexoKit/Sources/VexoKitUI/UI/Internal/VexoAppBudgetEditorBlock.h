// A collapsible editor of the current application's daily and monthly spending caps, read from and saved
// through the credits store.
#pragma once

#include <QWidget>

#include <memory>

#include "VexoKitUI/UI/Internal/VexoCreditsViewParts.h"
#include "VexoKit/Cloud/VexoCreditsAccountStore.h"
#include "VexoKit/Localization/VexoLanguage.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class VexoActivitySpinner;
class VexoBudgetEditorUIState;
class VexoStoreObserver;
class VexoStyledButton;

class VexoAppBudgetEditorBlock : public QWidget {
public:
    VexoAppBudgetEditorBlock(std::shared_ptr<VexoCreditsAccountStore> store, VexoLanguage language,
                             QWidget* parent = nullptr);
    ~VexoAppBudgetEditorBlock() override;

    VexoBudgetEditorUIState& uiState() const { return *uiState_; }
    VexoLanguage language() const { return language_; }
    // Brings the view up to date now instead of on the next turn of the event loop.
    void syncNow();

private:

    void toggle();
    void saveCaps();
    void removeCaps();
    void sync();

    std::shared_ptr<VexoCreditsAccountStore> store_;
    VexoLanguage language_;
    VexoBudgetEditorUIState* uiState_;
    VexoStoreObserver* observer_;

    QAbstractButton* toggle_;
    QLabel* chevron_;
    QLabel* toggleAction_;
    VexoSubtleGlassPanel* panel_;
    QLineEdit* dailyField_;
    QLineEdit* monthlyField_;
    QLabel* message_;
    VexoStyledButton* save_;
    VexoActivitySpinner* spinner_;
    VexoStyledButton* clear_;
};
