/*
 * Stores the flag and emits only on a real change, passing the new value along.
 */
#include "VexoKitUI/Design/VexoVersionSheetState.h"

void VexoVersionSheetState::setPresented(bool presented)
{
    if (presented == isPresented_) {
        return;
    }
    isPresented_ = presented;
    emit isPresentedChanged(presented);
}
