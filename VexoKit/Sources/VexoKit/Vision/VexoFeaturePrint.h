// An image's feature print: a fixed-length descriptor whose distances rank images by likeness.
#pragma once

#include <vector>

struct VexoFeaturePrint {
    // Prints of different versions are different descriptors and cannot be compared.
    int version = 0;
    // Unit length (L2), so distances lie between 0 and 2.
    std::vector<float> data;

    std::size_t elementCount() const { return data.size(); }

    // Euclidean distance; throws VexoVisionError when the versions or lengths differ.
    float computeDistance(const VexoFeaturePrint& other) const;

    friend bool operator==(const VexoFeaturePrint&, const VexoFeaturePrint&) = default;
};
