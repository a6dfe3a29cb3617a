// The credits wallet: the account's health, balance, the application's spending and caps, account actions
// and sign-in, and the store's last error, in a dark panel 352 points wide. Shown on its own or as the
// header pill's popup.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "VexoKit/Cloud/VexoCreditsAccountStore.h"
#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKitUI/UI/Internal/VexoCreditsViewParts.h"
#include "VexoKitUI/UI/Internal/VexoRefreshWhileShown.h"

class QAbstractButton;
class QLabel;
class QVBoxLayout;
class VexoActivitySpinner;
class VexoAppBudgetSummaryBlock;
class VexoCreditsWalletPopoverUIState;
class VexoElidedLabel;
class VexoStoreObserver;

class VexoCreditsWalletPopover : public QWidget {
public:
    static constexpr int panelWidth = 352;
    static constexpr int arrowHeight = 8;

    // No language follows the application's, also while open.
    VexoCreditsWalletPopover(std::shared_ptr<VexoCreditsAccountStore> store, const QColor& accentColor,
                             std::optional<VexoLanguage> language, QWidget* parent = nullptr);
    ~VexoCreditsWalletPopover() override;

    // The language in force now.
    VexoLanguage language() const;
    const std::optional<VexoLanguage>& languageOverride() const { return languageOverride_; }
    VexoCreditsWalletPopoverUIState& uiState() const { return *uiState_; }
    // Whether the connected form (balance, summary, editor, actions) is shown.
    bool showsConnectedForm() const { return builtConnected_; }
    void syncNow();
    // Takes the height its content needs at its fixed width.
    void fitToContent();

    // Opens as a popup under `anchor` (above it when the screen has no room below), its arrow pointing at
    // the anchor's centre. `closed` runs when the popup goes, whatever closed it.
    void presentAt(QWidget* anchor, std::function<void()> closed);
    bool isPresentedAsPopup() const { return popup_; }
    bool arrowOnTop() const { return arrowOnTop_; }

    // "2.5 cr", "≈ $2.50" and "· Held: 0.1" (empty without a held amount) for a profile.
    static QString balanceText(const VexoCreditAccountProfile& profile, VexoLanguage language);
    static QString dollarText(const VexoCreditAccountProfile& profile);
    static QString heldText(const VexoCreditAccountProfile& profile, VexoLanguage language);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:

    void sync();
    void rebuildAccountPart(bool connected, VexoLanguage language);
    void refresh();

    std::shared_ptr<VexoCreditsAccountStore> store_;
    QColor accentColor_;
    std::optional<VexoLanguage> languageOverride_;
    VexoCreditsWalletPopoverUIState* uiState_;
    VexoStoreObserver* observer_;
    VexoRefreshWhileShown appearance_;

    bool popup_ = false;
    bool arrowOnTop_ = true;
    double arrowX_ = 0;
    QPointer<QWidget> anchor_;
    std::function<void()> closed_;

    QVBoxLayout* stack_;
    VexoColorDot* dot_;
    QLabel* title_;
    QAbstractButton* refreshIcon_;
    QLabel* refreshSymbol_;
    VexoActivitySpinner* refreshSpinner_;
    QWidget* accountPart_ = nullptr;
    bool builtConnected_ = false;
    std::optional<VexoLanguage> builtLanguage_;
    // Parts of the connected form, null in the other.
    QLabel* balance_ = nullptr;
    QLabel* dollars_ = nullptr;
    VexoElidedLabel* email_ = nullptr;
    QLabel* held_ = nullptr;
    VexoAppBudgetSummaryBlock* summary_ = nullptr;
    QAbstractButton* refreshButton_ = nullptr;
    VexoCreditsErrorRow* errorRow_;
};
