// Small catalog documents for the catalog, registry and store tests: valid entries to change key by key.
#pragma once

#include <string>
#include <vector>

#include "VexoKit/Platform/Json.h"

namespace vexo::test::catalog {

// Texts keyed by language code, used wherever the catalog expects localized strings.
inline json::Value localizedText() { return {{"tr", "metin"}, {"en", "text"}}; }
// Each language gets a different single item, so a test can tell which language was picked.
inline json::Value localizedList() { return {{"tr", json::Value::array({"a"})}, {"en", json::Value::array({"b"})}}; }

// A complete provider entry. `name` and `shortName` derive from `id`, so providers with distinct
// ids stay distinguishable.
inline json::Value provider(const std::string& id)
{
    return {{"id", id},          {"name", "Name " + id}, {"shortName", id},     {"deployment", "cloud"},
            {"apiFormat", "x"},  {"defaultBaseUrl", "https://p.example"},   {"chatPath", "/chat"},
            {"modelsPath", "/models"}, {"authType", "bearer"}, {"authHeader", "Authorization"},
            {"requiresApiKey", true},  {"apiKeyPrefix", "sk-"}, {"website", "https://p.example"},
            {"apiKeyUrl", "https://p.example/keys"}, {"docsUrl", "https://p.example/docs"}, {"status", "active"},
            {"accentColor", "#fff"}, {"sortOrder", 1}, {"description", localizedText()}};
}

// Every known capability flag is set to false, giving tests a full object in which to flip one
// key.
inline json::Value capabilities()
{
    json::Value flags = json::Value::object();
    for (const char* name : {"toolCalling", "parallelToolCalling", "vision", "reasoning", "structuredOutputs", "jsonMode",
                             "streaming", "systemPrompt", "promptCaching", "webSearch", "computerUse", "codeExecution",
                             "pdfInput", "audioInput", "audioOutput"}) {
        flags[name] = false;
    }
    return flags;
}

// `apiModelId` is `id + "-api"`, so `"m"` gives `"m-api"`. `providerId` defaults to `"p"`, the
// only provider `document()` adds.
inline json::Value model(const std::string& id, const std::string& providerId = "p",
                         const std::vector<std::string>& aliases = {})
{
    return {{"id", id},
            {"providerId", providerId},
            {"apiModelId", id + "-api"},
            {"aliases", aliases},
            {"displayName", "Model " + id},
            {"family", "f"},
            {"vendor", "v"},
            {"tier", "t"},
            {"deployment", "cloud"},
            {"status", "active"},
            {"contextWindow", 8192},
            {"maxOutputTokens", 1024},
            {"defaultMaxOutputTokens", 512},
            {"defaultTemperature", 1},
            {"supportsTemperature", true},
            {"usesMaxCompletionTokens", false},
            {"modalities", {{"input", json::Value::array({"text"})}, {"output", json::Value::array({"text"})}}},
            {"capabilities", capabilities()},
            {"reasoningEffortLevels", json::Value::array()},
            {"recommendedFor", json::Value::array()},
            {"tags", json::Value::array()},
            {"sortOrder", 1},
            {"summary", localizedText()},
            {"strengths", localizedList()},
            {"limitations", localizedList()}};
}

// The only provider is `"p"`. `ttl` defaults to 21600 s, which is six hours. `models` is inserted
// as given, so tests can pass deliberately broken entries.
inline json::Value document(std::vector<json::Value> models, const std::string& version = "v1", int ttl = 21600)
{
    return {{"schemaVersion", 1},
            {"catalogVersion", version},
            {"updatedAt", "2026-12-01T00:00:00Z"},
            {"ttlSeconds", ttl},
            {"source", "https://catalog.example"},
            {"providers", json::Value::array({provider("p")})},
            {"models", models}};
}

} // namespace vexo::test::catalog
