// Text recognition, feature prints and translational registration on in-memory images, on Tesseract and
// OpenCV. Every operation is synchronous, keeps no state a caller can see and may run on any thread, also
// several at once; call them off the main thread. The only exception thrown is VexoVisionError.
#pragma once

#include <string>
#include <vector>

#include "VexoKit/Vision/VexoFeaturePrint.h"
#include "VexoKit/Vision/VexoOCRResult.h"
#include "VexoKit/Vision/VexoVisionError.h"
#include "VexoKit/Vision/VexoVisionTypes.h"

namespace VexoVisionServices {

// The lines of text in the image, top to bottom. `languages` are language identifiers ("en", "en-US",
// "tr", "zh-Hans" …; the engine's own codes such as "eng" are taken as well), all recognised at once; an
// empty list means English. `accurate` reads the image as it is; otherwise it is first scaled down to at
// most 1600 pixels on its longer side. A failed attempt is retried once at the faster level, and the last
// attempt's error is the one thrown (a language without an installed model fails every attempt).
// An image without text, or without pixels, gives no lines.
VexoOCRResult recognizeText(const VexoVisionImage& image, const std::vector<std::string>& languages,
                            bool accurate);

// Throws the services' error (domain "VexoVisionServices", code 1) for an image without pixels.
VexoFeaturePrint featurePrint(const VexoVisionImage& image);

// The translation, in pixels of `from`, x to the right and y upward, that moves `to` onto `from`: when the
// content of `to` sits 7 pixels further right and 4 pixels lower than in `from`, the result is (-7, 4).
// Images of different sizes are compared on a canvas of the larger width and height, each laid at its
// lower-left corner, the rest filled with the image's mean grey. No clear match (unrelated content, a flat
// image) or an image without pixels gives the zero vector.
VexoVector translationalOffset(const VexoVisionImage& from, const VexoVisionImage& to);

} // namespace VexoVisionServices
