// The feature print's descriptor: how an image's coarse layout of light and its colours are summarised.
#pragma once

#include "VexoKit/Vision/VexoFeaturePrint.h"
#include "VexoKit/Vision/VexoVisionTypes.h"

namespace vexo::vision {

// Changes whenever the descriptor below changes, so old and new prints never get compared.
inline constexpr int featurePrintVersion = 1;

// The image must be well formed and have pixels.
VexoFeaturePrint describeImage(const VexoVisionImage& image);

} // namespace vexo::vision
