// One row of the AI settings card's merged model list (a managed model, a catalog model or a model found
// only on a local server), and the test of a row against a filter chip and a search text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoKit/Cloud/VexoAIModelCatalog.h"
#include "VexoKitUI/UI/Internal/VexoAIModelFilterCategory.h"

struct VexoUnifiedModelRowItem {
    std::string id;
    // The model name sent to the chat service.
    std::string apiModelId;
    std::string displayName;
    // The catalog provider's id, "vexora" for managed rows, "ollama" or "lmstudio" for local-only rows.
    std::string providerId;
    std::string vendor;
    bool isVexoraManaged = false;
    bool isManagedAutoRouter = false;
    bool isLocal = false;
    bool isInstalledLocally = false;
    std::int64_t contextWindow = 0;
    std::optional<VexoAIModelPricing> pricing;
    std::optional<double> minRamGb;
    std::optional<double> recommendedRamGb;
    std::optional<std::int64_t> localSizeBytes;
    VexoAIRamFit ramFit = VexoAIRamFit::cloud;
    bool supportsVision = false;
    bool supportsReasoning = false;
    bool supportsTools = false;
    // Already in the display language.
    std::string summaryText;
    std::vector<std::string> tags;
    // Ascending; the name breaks ties.
    std::int64_t sortPriority = 0;
    std::optional<std::string> ollamaTag;

    // The chip's test first, then the query trimmed and lower-cased (empty passes) as a substring of the
    // lower-cased name, API name, vendor, provider, summary or any tag; the id is not searched.
    bool matches(VexoAIModelFilterCategory category, std::string_view query) const;
    bool passes(VexoAIModelFilterCategory category) const;

    friend bool operator==(const VexoUnifiedModelRowItem&, const VexoUnifiedModelRowItem&) = default;
};

// The lower-cased texts that a query is looked for in, made once per row, so that a keystroke maps no
// letter case row by row.
class VexoUnifiedModelSearchKeys {
public:
    explicit VexoUnifiedModelSearchKeys(const VexoUnifiedModelRowItem& row);

    // Lower case by the root locale; plain ASCII text takes a shortcut with the same outcome.
    static std::string lowered(std::string_view text);
    // The search form of what the user typed: trimmed of Unicode white space, lower-cased by the root locale.
    static std::string normalizedQuery(std::string_view query);
    // `query` in its search form; an empty one is found everywhere.
    bool contain(std::string_view normalizedQuery) const;

private:
    std::vector<std::string> lowered_;
};
