// Views of the kit's image record as OpenCV matrices, for the image services' own sources.
#pragma once

#include <opencv2/core.hpp>

#include "VexoKit/Vision/VexoVisionTypes.h"

namespace vexo::vision {

// Throws the engine's invalidImage error when the sizes do not fit the pixels.
void requireWellFormed(const VexoVisionImage& image);

// The pixels without a copy (8-bit, one, three or four channels in the record's order); the record must
// outlive the matrix and be well formed.
cv::Mat matrixView(const VexoVisionImage& image);

// 8-bit grey; pixels with alpha are laid on white first.
cv::Mat greyMatrix(const VexoVisionImage& image);

} // namespace vexo::vision
