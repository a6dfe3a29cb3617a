/*
 * Measures how far apart two feature prints are by straight-line distance, and refuses any pair
 * that is not the same kind of descriptor.
 */
#include "VexoKit/Vision/VexoFeaturePrint.h"

#include <cmath>

#include <fmt/format.h>

#include "VexoKit/Vision/VexoVisionError.h"

float VexoFeaturePrint::computeDistance(const VexoFeaturePrint& other) const
{
    // Version and length must both match. A mismatch throws the engine error incompatiblePrints,
    // naming both versions and lengths.
    if (version != other.version || data.size() != other.data.size()) {
        throw VexoVisionError::engine(VexoVisionError::EngineCode::incompatiblePrints,
                                      fmt::format("Feature prints of version {} ({} values) and version {} ({} values) "
                                                  "cannot be compared.",
                                                  version, data.size(), other.version, other.data.size()));
    }
    // Summed in double so that many small squared differences keep their precision. Prints (1, 0)
    // and (0, 1) give sqrt(2), about 1.414, and two empty prints give 0.
    double sum = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const double difference = static_cast<double>(data[i]) - static_cast<double>(other.data[i]);
        sum += difference * difference;
    }
    return static_cast<float>(std::sqrt(sum));
}
