#include "VexoKitUI/UI/Internal/VexoAIUnifiedSettingsUIState.h"
