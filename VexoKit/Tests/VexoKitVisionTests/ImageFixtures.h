// Images for the image-service tests: the committed fixtures, and textures made from a seed.
#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "VexoKit/Vision/VexoVisionTypes.h"

namespace vexo::test {

// A PNG beside these tests, as OpenCV reads it (BGR order for colour).
cv::Mat readFixture(const std::string& name);

// An 8-bit matrix of one, three (BGR) or four (BGRA) channels as the kit's record (RGB order).
VexoVisionImage visionImage(const cv::Mat& matrix);

// Smooth random structure, the same for the same seed: noise blurred to blobs a few pixels across.
// Three channels give a colourful texture, one a grey one.
cv::Mat texture(unsigned seed, cv::Size size, int channels);

} // namespace vexo::test
