// The wallet popover's state: only the language revision it inherits, so it redraws in a new language.
#pragma once

#include "VexoKitUI/UI/Internal/VexoLanguageAwareUIState.h"

class VexoCreditsWalletPopoverUIState : public VexoLanguageAwareUIState {
public:
    using VexoLanguageAwareUIState::VexoLanguageAwareUIState;
};
