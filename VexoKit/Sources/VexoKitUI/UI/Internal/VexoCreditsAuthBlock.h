// Connecting a credits account: sign-in by browser, by device code or by a pasted connection code; while
// connected, one "Switch Account" row that opens the same choices.
#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

#include "VexoKit/Cloud/VexoCreditsAccountStore.h"
#include "VexoKit/Localization/VexoLanguage.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class VexoActivitySpinner;
class VexoCreditsAuthUIState;
class VexoStoreObserver;
class VexoStyledButton;

class VexoCreditsAuthBlock : public QWidget {
public:
    // `compact` is kept for the embedding views; both values draw the same block.
    VexoCreditsAuthBlock(std::shared_ptr<VexoCreditsAccountStore> store, const QColor& accentColor,
                         VexoLanguage language, bool compact, QWidget* parent = nullptr);
    ~VexoCreditsAuthBlock() override;

    VexoCreditsAuthUIState& uiState() const { return *uiState_; }
    VexoLanguage language() const { return language_; }
    bool isCompact() const { return compact_; }
    void syncNow();

    // The address "Open ↗" opens for a device record: the first of the complete and the plain verification
    // addresses that may be opened; empty when neither may.
    static std::string deviceOpenAddress(const VexoDeviceSignInStart& start);

private:
    class CodeBadge;

    void saveToken();
    void sync();

    std::shared_ptr<VexoCreditsAccountStore> store_;
    QColor accentColor_;
    VexoLanguage language_;
    bool compact_;
    VexoCreditsAuthUIState* uiState_;
    VexoStoreObserver* observer_;

    QAbstractButton* switchToggle_;
    QLabel* switchChevron_;
    QWidget* authButtons_;
    VexoStyledButton* browserButton_;
    VexoActivitySpinner* browserSpinner_;
    QLabel* browserSymbol_;
    QWidget* progressRow_;
    QLabel* progressText_;
    VexoStyledButton* openBrowserButton_;
    QWidget* deviceRow_;
    CodeBadge* codeBadge_;
    VexoStyledButton* copyButton_;
    VexoStyledButton* openVerificationButton_;
    QLabel* otherChevron_;
    QWidget* otherSection_;
    VexoStyledButton* deviceCodeButton_;
    VexoStyledButton* connectionCodeButton_;
    QWidget* tokenRow_;
    QLineEdit* tokenField_;
    VexoStyledButton* saveButton_;
};
