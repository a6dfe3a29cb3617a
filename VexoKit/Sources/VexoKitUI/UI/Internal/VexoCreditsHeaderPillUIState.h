// The header pill's state: whether its wallet popover is open, on top of the language revision.
#pragma once

#include "VexoKitUI/UI/Internal/VexoLanguageAwareUIState.h"

class VexoCreditsHeaderPillUIState : public VexoLanguageAwareUIState {
    Q_OBJECT

public:
    using VexoLanguageAwareUIState::VexoLanguageAwareUIState;

    bool isPopoverPresented() const { return isPopoverPresented_; }
    void setPopoverPresented(bool presented)
    {
        if (presented != isPopoverPresented_) {
            isPopoverPresented_ = presented;
            emit popoverPresentedChanged(presented);
        }
    }

signals:
    void popoverPresentedChanged(bool presented);

private:
    bool isPopoverPresented_ = false;
};
