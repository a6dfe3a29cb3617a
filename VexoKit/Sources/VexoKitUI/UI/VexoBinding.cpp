#include "VexoKitUI/UI/VexoBinding.h"
