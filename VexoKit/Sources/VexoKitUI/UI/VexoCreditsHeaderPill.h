// The credits capsule of a window header: health dot, balance (or "Credits") and a warning triangle; a
// click opens the wallet popover under it.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

#include <memory>
#include <optional>
#include <stop_token>

#include "VexoKit/Cloud/VexoCreditsAccountStore.h"
#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKitUI/UI/Internal/VexoCreditsViewParts.h"
#include "VexoKitUI/UI/Internal/VexoRefreshWhileShown.h"

class QLabel;
class VexoCreditsHeaderPillUIState;
class VexoCreditsWalletPopover;
class VexoStoreObserver;

class VexoCreditsHeaderPill : public QAbstractButton {
public:
    // No language follows the application's.
    VexoCreditsHeaderPill(std::shared_ptr<VexoCreditsAccountStore> store, const QColor& accentColor,
                          std::optional<VexoLanguage> language, QWidget* parent = nullptr);
    ~VexoCreditsHeaderPill() override;

    VexoLanguage language() const;
    // UI state owned by the pill as a QObject child; it holds the popover flag.
    VexoCreditsHeaderPillUIState& uiState() const { return *uiState_; }
    // The open popover, if any.
    VexoCreditsWalletPopover* popover() const { return popover_; }
    // Balance text when signed in with a profile, else the localized "Credits".
    QString pillLabel() const;
    QString tooltipText() const;
    bool showsTriangle() const;
    QColor dotColor() const;
    QColor borderColor() const;
    QColor triangleColor() const;
    // Runs a pending sync at once instead of waiting for the event loop.
    void syncNow();

    QSize sizeHint() const override;
    // Equal to the size hint, so layouts never squeeze the capsule below its content.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:

    void sync();
    void presentPopover(bool present);

    std::shared_ptr<VexoCreditsAccountStore> store_;
    QColor accentColor_;
    std::optional<VexoLanguage> languageOverride_;
    VexoCreditsHeaderPillUIState* uiState_;
    VexoStoreObserver* observer_;
    // Started by showEvent and stopped by hideEvent.
    VexoRefreshWhileShown appearance_;
    // Guarded, because the popover deletes itself on close and the pill must not touch or delete
    // it twice.
    QPointer<VexoCreditsWalletPopover> popover_;

    VexoColorDot* dot_;
    QLabel* label_;
    QLabel* triangle_;
};
