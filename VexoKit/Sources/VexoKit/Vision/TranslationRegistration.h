// Translational registration of two images by phase correlation.
#pragma once

#include "VexoKit/Vision/VexoVisionTypes.h"

namespace vexo::vision {

// The least share of the correlation's mass in its peak and the peak's stronger neighbours for a match.
// Unrelated images spread it thinly (0.03 to 0.05 for two noise images of 200×160 pixels); a real
// match keeps several times that even when a part of each image has no counterpart in the other.
inline constexpr double registrationPeakFloor = 0.12;

// Both images well formed; the conventions are VexoVisionServices::translationalOffset's.
VexoVector registerTranslation(const VexoVisionImage& from, const VexoVisionImage& to);

} // namespace vexo::vision
