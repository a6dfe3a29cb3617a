// Builds the AI settings card's one list of models: the credits gateway's managed models, the models that
// local servers offer but the catalog does not list, and the catalog's models, without duplicates, in
// bands by kind and then by name.
#pragma once

#include <vector>

#include "VexoKit/Cloud/VexoAIModelCatalog.h"
#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKitUI/UI/Internal/VexoUnifiedModelRowItem.h"

namespace VexoUnifiedCatalogBuilder {

// This machine's memory in GiB (MemTotal of /proc/meminfo); 0 when it cannot be read.
double hostMemoryGB();

// Pure apart from `hostRamGB`'s default, which reads the machine's memory once per call. Rows of equal
// priority are ordered by name with the process locale's collator, letter case ignored; ties keep their
// order.
std::vector<VexoUnifiedModelRowItem> buildRows(const VexoAIModelCatalogDocument& document,
                                               const std::vector<VexoAIDiscoveredLocalModel>& discoveredLocal,
                                               VexoLanguage language, double hostRamGB = hostMemoryGB());

} // namespace VexoUnifiedCatalogBuilder
