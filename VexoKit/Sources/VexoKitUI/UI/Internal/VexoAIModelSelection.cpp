/*
 * Decides which catalog row matches the configured model and what provider, endpoint and model
 * name choosing a row writes. Endpoints taken from catalog data are kept only when secret-safe.
 * foreignKeyHost compares a chosen configuration with the current one to report where an own key
 * would go. quickPicks and currentModelName build on pick and isRowSelected, and every id
 * comparison goes through Unicode lower-casing.
 */
#include "VexoKitUI/UI/Internal/VexoAIModelSelection.h"

#include "VexoKit/Cloud/HttpClient.h"
#include "VexoKit/Cloud/VexoCreditsAccountManager.h"
#include "VexoKit/Platform/UnicodeCase.h"
#include "VexoKit/Platform/Utf8.h"

namespace VexoAIModelSelection {

namespace {

std::string lower(std::string_view text) { return vexo::unicode::lowercased(text); }

std::string withoutOuterSlashes(std::string_view text)
{
    const auto first = text.find_first_not_of('/');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of('/');
    return std::string(text.substr(first, last - first + 1));
}

std::string gatewayEndpoint()
{
    return VexoCreditsAccountManager::resolvedGatewayURL(std::nullopt) + kGatewayChatPath;
}

// The catalog's address, or nothing when a key sent there could be read on the way.
std::optional<std::string> catalogEndpoint(const VexoAIProviderSpec& provider)
{
    std::string endpoint = withoutOuterSlashes(provider.defaultBaseUrl) + provider.chatPath;
    if (!vexo::http::isSecretSafeAddress(endpoint)) {
        return std::nullopt;
    }
    return endpoint;
}

} // namespace

bool isRowSelected(const VexoUnifiedModelRowItem& row, const VexoAIConfig& config)
{
    // The trimmed config model is compared with three lower-cased row names; an empty model
    // matches a row only when one of those names is empty too.
    const std::string model = lower(vexo::utf8::trimmed(config.model));
    return model == lower(row.apiModelId) || model == lower(row.id)
        || (row.ollamaTag && model == lower(*row.ollamaTag));
}

VexoAIConfig configForSelection(const VexoUnifiedModelRowItem& row, const VexoAIConfig& current,
                                const VexoAIModelCatalogDocument& document)
{
    // The cases are tried in order, and managed rows go to the gateway whatever provider is
    // current.
    if (row.isVexoraManaged) {
        return {VexoAIProvider::vexoraCredits, gatewayEndpoint(), row.apiModelId};
    }
    // The "ollama" provider id is matched ignoring case and uses kOllamaChatEndpoint; the tag is
    // preferred over the API id.
    if (row.isLocal && vexo::unicode::equalsIgnoringCase(row.providerId, "ollama")) {
        return {VexoAIProvider::ollamaLocal, kOllamaChatEndpoint, row.ollamaTag ? *row.ollamaTag : row.apiModelId};
    }
    const std::optional<VexoAIProviderSpec> provider = document.provider(row.providerId);
    // Other local rows take the catalog address when it passes the secret check, else
    // kLMStudioBase plus kDefaultChatPath. Both routes use the openAI provider.
    if (row.isLocal) {
        std::optional<std::string> endpoint = provider ? catalogEndpoint(*provider) : std::nullopt;
        if (!endpoint) {
            endpoint = std::string(kLMStudioBase) + kDefaultChatPath;
        }
        return {VexoAIProvider::openAI, *endpoint, row.apiModelId};
    }
    if (current.provider == VexoAIProvider::vexoraCredits) {
        // The gateway knows catalog models by their catalog id.
        return {VexoAIProvider::vexoraCredits, gatewayEndpoint(), row.id};
    }
    std::optional<std::string> endpoint;
    // Only an "openai-compatible" catalog entry supplies an address. Any other format, an unknown
    // provider or an unsafe address falls back to the openAI default endpoint.
    if (provider && provider->apiFormat == "openai-compatible") {
        endpoint = catalogEndpoint(*provider);
    }
    return {VexoAIProvider::openAI, endpoint ? *endpoint : VexoAIProviders::defaultEndpoint(VexoAIProvider::openAI),
            row.apiModelId};
}

std::optional<std::string> foreignKeyHost(const VexoAIConfig& chosen, const VexoAIConfig& current)
{
    if (chosen.provider != VexoAIProvider::openAI) {
        return std::nullopt;
    }
    const auto parts = vexo::http::parseUrl(chosen.endpointURL);
    // A loopback host keeps the key on this machine. An unparsable URL is not treated as loopback,
    // and the whole URL is returned.
    if (parts && vexo::http::isLoopbackHost(parts->host)) {
        return std::nullopt;
    }
    if (current.provider == VexoAIProvider::openAI && vexo::http::sameOrigin(chosen.endpointURL, current.endpointURL)) {
        return std::nullopt;
    }
    return parts ? parts->host : chosen.endpointURL;
}

std::optional<VexoUnifiedModelRowItem> pick(const std::vector<VexoUnifiedModelRowItem>& rows,
                                            const std::vector<std::string>& candidates)
{
    // Candidates drive the outer loop, so an earlier candidate wins even when a later candidate's
    // row comes first.
    for (const auto& candidate : candidates) {
        const std::string wanted = lower(candidate);
        for (const auto& row : rows) {
            if (lower(row.id) == wanted || lower(row.apiModelId) == wanted) {
                return row;
            }
        }
    }
    return std::nullopt;
}

QuickPicks quickPicks(const std::vector<VexoUnifiedModelRowItem>& rows)
{
    QuickPicks picks;
    picks.automatic = pick(rows, {"vexora/vexora-auto", "vexora-auto", "openai/gpt-5-mini"});
    picks.fast = pick(rows, {"openai/gpt-5-mini", "google/gemini-2.5-flash"});
    picks.capable = pick(rows, {"anthropic/claude-sonnet-4-5", "openai/gpt-5", "google/gemini-2.5-pro"});
    // An installed local row wins over the named fallbacks; the first one in row order is taken.
    for (const auto& row : rows) {
        if (row.isLocal && row.isInstalledLocally) {
            picks.local = row;
            break;
        }
    }
    if (!picks.local) {
        picks.local = pick(rows, {"ollama/qwen3:8b", "ollama/llama3.2", "ollama/gemma3:12b"});
    }
    return picks;
}

std::string currentModelName(const std::vector<VexoUnifiedModelRowItem>& rows, const VexoAIConfig& config)
{
    for (const auto& row : rows) {
        if (isRowSelected(row, config)) {
            return row.displayName;
        }
    }
    return config.model.empty() ? "Vexora Auto" : config.model;
}

} // namespace VexoAIModelSelection
