/*
 * Stores the auth block's five flags and its typed code through assign. assign emits changed()
 * only when the new value differs from the old one, so the block re-syncs only on real changes,
 * all through one shared signal.
 */
#include "VexoKitUI/UI/Internal/VexoCreditsAuthUIState.h"

template <class T>
void VexoCreditsAuthUIState::assign(T& member, T value)
{
    if (member != value) {
        member = std::move(value);
        emit changed();
    }
}

void VexoCreditsAuthUIState::setShowOtherOptions(bool show) { assign(showOtherOptions_, show); }
void VexoCreditsAuthUIState::setShowManualToken(bool show) { assign(showManualToken_, show); }
void VexoCreditsAuthUIState::setManualTokenInput(const QString& text) { assign(manualTokenInput_, text); }
void VexoCreditsAuthUIState::setShowReconnectOptions(bool show) { assign(showReconnectOptions_, show); }
void VexoCreditsAuthUIState::setCopiedCode(bool copied) { assign(copiedCode_, copied); }
