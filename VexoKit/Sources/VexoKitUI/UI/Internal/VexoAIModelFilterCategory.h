// The filter chips of the AI settings card's model list: which kind of model a row must be to show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoKit/Localization/VexoLanguage.h"

// Declaration order is the order of allCases() and of the chips.
enum class VexoAIModelFilterCategory : std::uint8_t { all, vexora, cloud, local, installed, reasoning, vision };

namespace VexoAIModelFilterCategories {

const std::vector<VexoAIModelFilterCategory>& allCases();
std::string rawValue(VexoAIModelFilterCategory category);
std::string id(VexoAIModelFilterCategory category);
// Exactly one of the seven raw values, letter case counting.
std::optional<VexoAIModelFilterCategory> fromRawValue(std::string_view raw);
// The chip's title; the maker's name stays as it is in every language.
std::string title(VexoAIModelFilterCategory category, VexoLanguage language);

} // namespace VexoAIModelFilterCategories
