// One text-recognition attempt with a Tesseract engine.
#pragma once

#include <vector>

#include "VexoKit/Vision/TesseractEngines.h"
#include "VexoKit/Vision/VexoOCRResult.h"
#include "VexoKit/Vision/VexoVisionTypes.h"

namespace vexo::vision {

enum class RecognitionLevel { accurate, fast };

// The longer side the fast level scales an image down to.
inline constexpr int fastLevelLongestSide = 1600;

// Throws VexoVisionError on every failure.
VexoOCRResult recognizeOnce(const VexoVisionImage& image, const std::vector<TesseractLanguage>& languages,
                            RecognitionLevel level);

} // namespace vexo::vision
