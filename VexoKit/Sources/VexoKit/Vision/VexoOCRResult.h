// The lines text recognition found in an image, in reading order.
#pragma once

#include <string>
#include <vector>

#include "VexoKit/Vision/VexoVisionTypes.h"

struct VexoOCRLine {
    std::string text;       // the best reading of the line, without a line break
    VexoRect boundingBox;   // normalised to the image, origin at the lower left
    float confidence = 0;   // 0 to 1

    friend bool operator==(const VexoOCRLine&, const VexoOCRLine&) = default;
};

struct VexoOCRResult {
    std::vector<VexoOCRLine> lines;

    // The lines' texts with a line feed between them.
    std::string fullText() const;

    friend bool operator==(const VexoOCRResult&, const VexoOCRResult&) = default;
};
