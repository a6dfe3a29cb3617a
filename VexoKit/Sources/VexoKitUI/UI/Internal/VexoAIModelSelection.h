// What the AI settings card's model lists share: whether a row is the configured model, the configuration
// that choosing a row writes, the four quick picks, and the name the active-model pill shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "VexoKit/Cloud/VexoAIClient.h"
#include "VexoKit/Cloud/VexoAIModelCatalog.h"
#include "VexoKitUI/UI/Internal/VexoUnifiedModelRowItem.h"

namespace VexoAIModelSelection {

inline constexpr char kLMStudioBase[] = "http://127.0.0.1:1234/v1";
inline constexpr char kDefaultChatPath[] = "/chat/completions";
inline constexpr char kOllamaChatEndpoint[] = "http://127.0.0.1:11434/api/chat";
inline constexpr char kGatewayChatPath[] = "/v1/ai/chat/completions";

// The configured model, trimmed and lower-cased, against the row's API name, id or Ollama tag. The
// provider is not compared.
bool isRowSelected(const VexoUnifiedModelRowItem& row, const VexoAIConfig& config);

// The whole configuration choosing `row` writes, given the one in force and the catalog. A catalog base
// address is taken only when it forms an https address or plain http to this machine: the host sends the
// user's own key wherever the configuration points.
VexoAIConfig configForSelection(const VexoUnifiedModelRowItem& row, const VexoAIConfig& current,
                                const VexoAIModelCatalogDocument& document);

// An own key belongs to the origin it was typed for: the endpoint of the own-key provider then in force.
// Returns the host of `chosen` when it would hand the key to any other origin (a different scheme, host or
// port, or an own-key endpoint while another provider was in force); nothing when `chosen` keeps the key
// where it was, runs on this machine, or is not the own-key provider.
std::optional<std::string> foreignKeyHost(const VexoAIConfig& chosen, const VexoAIConfig& current);

// The first row whose id or API name, lower-cased, equals a candidate, candidates tried in order.
std::optional<VexoUnifiedModelRowItem> pick(const std::vector<VexoUnifiedModelRowItem>& rows,
                                            const std::vector<std::string>& candidates);

struct QuickPicks {
    std::optional<VexoUnifiedModelRowItem> automatic;
    std::optional<VexoUnifiedModelRowItem> fast;
    std::optional<VexoUnifiedModelRowItem> capable;
    std::optional<VexoUnifiedModelRowItem> local;
};
QuickPicks quickPicks(const std::vector<VexoUnifiedModelRowItem>& rows);

// The first selected row's name; else the configured model unchanged when not empty; else "Vexora Auto".
std::string currentModelName(const std::vector<VexoUnifiedModelRowItem>& rows, const VexoAIConfig& config);

} // namespace VexoAIModelSelection
