#include "VexoKitUI/UI/Internal/VexoCreditsHeaderPillUIState.h"
