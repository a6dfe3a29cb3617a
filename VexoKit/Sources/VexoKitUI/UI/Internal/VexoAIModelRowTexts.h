// The words and chips of one row of the AI settings card's model list: the price tier, the memory chip and
// the capability chip, each with the colour it is tinted in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKitUI/UI/Internal/VexoUnifiedModelRowItem.h"

namespace VexoAIModelRowTexts {

// Glass tokens, and the host's accent colour.
enum class Tint : std::uint8_t { success, warning, danger, textSecondary, accent };

struct Chip {
    std::string text;
    Tint tint = Tint::textSecondary;

    friend bool operator==(const Chip&, const Chip&) = default;
};

std::string priceTier(const VexoUnifiedModelRowItem& row, VexoLanguage language);
// The price tier, green for a local model.
Chip priceChip(const VexoUnifiedModelRowItem& row, VexoLanguage language);
// "8+ GB RAM" tinted by the memory fit, else the local download size; none for a memory figure that is not
// a finite number within 64 bits once rounded.
std::optional<Chip> memoryChip(const VexoUnifiedModelRowItem& row);
std::optional<Chip> capabilityChip(const VexoUnifiedModelRowItem& row, VexoLanguage language);

} // namespace VexoAIModelRowTexts
