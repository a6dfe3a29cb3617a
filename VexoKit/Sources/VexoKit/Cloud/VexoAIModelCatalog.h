// The model catalog's records: providers and models with their limits, prices and local specs, the sync
// record kept beside the cached catalog, models found on local servers, and the look-ups and judgements the
// AI views make on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/Platform/Json.h"

// Decoding (fromJson) throws vexo::json::TypeError on the first missing required key, null in a required
// field or value of the wrong JSON type; one bad element fails the whole document. Writing (toJson) keeps
// the order of the fields and leaves absent optionals out.
using VexoOrderedJson = nlohmann::ordered_json;

struct VexoAILocalizedText {
    std::string tr;
    std::string en;

    // Turkish for Turkish, English for every other language; the other text when that one is empty.
    std::string resolved(VexoLanguage language) const;

    static VexoAILocalizedText fromJson(const vexo::json::Value& object);
    VexoOrderedJson toJson() const;
    std::size_t hashValue() const;
    friend bool operator==(const VexoAILocalizedText&, const VexoAILocalizedText&) = default;
};

struct VexoAILocalizedList {
    std::vector<std::string> tr;
    std::vector<std::string> en;

    std::vector<std::string> resolved(VexoLanguage language) const;

    static VexoAILocalizedList fromJson(const vexo::json::Value& object);
    VexoOrderedJson toJson() const;
    std::size_t hashValue() const;
    friend bool operator==(const VexoAILocalizedList&, const VexoAILocalizedList&) = default;
};

struct VexoAIModelModalities {
    std::vector<std::string> input;
    std::vector<std::string> output;

    static VexoAIModelModalities fromJson(const vexo::json::Value& object);
    VexoOrderedJson toJson() const;
    std::size_t hashValue() const;
    friend bool operator==(const VexoAIModelModalities&, const VexoAIModelModalities&) = default;
};

struct VexoAIModelCapabilities {
    bool toolCalling = false;
    bool parallelToolCalling = false;
    bool vision = false;
    bool reasoning = false;
    bool structuredOutputs = false;
    bool jsonMode = false;
    bool streaming = false;
    bool systemPrompt = false;
    bool promptCaching = false;
    bool webSearch = false;
    bool computerUse = false;
    bool codeExecution = false;
    bool pdfInput = false;
    bool audioInput = false;
    bool audioOutput = false;

    static VexoAIModelCapabilities fromJson(const vexo::json::Value& object);
    VexoOrderedJson toJson() const;
    std::size_t hashValue() const;
    friend bool operator==(const VexoAIModelCapabilities&, const VexoAIModelCapabilities&) = default;
};

struct VexoAIModelPricing {
    std::string currency;
    std::optional<double> inputPer1M;
    std::optional<double> outputPer1M;
    std::optional<double> cachedInputPer1M;
    std::optional<double> cacheWritePer1M;
    std::optional<double> batchInputPer1M;
    std::optional<double> batchOutputPer1M;
    bool freeTierAvailable = false;

    // Both main prices absent or zero; the other prices and the free tier play no part.
    bool isFree() const;

    static VexoAIModelPricing fromJson(const vexo::json::Value& object);
    VexoOrderedJson toJson() const;
    std::size_t hashValue() const;
    friend bool operator==(const VexoAIModelPricing&, const VexoAIModelPricing&) = default;
};

struct VexoAIModelPerformance {
    std::string speedTier;
    std::optional<std::int64_t> tokensPerSecEstimate;
    std::optional<std::int64_t> ttftMsEstimate;
    std::optional<std::int64_t> qualityScore;
    std::optional<std::int64_t> codingScore;
    std::optional<std::int64_t> agenticScore;
    std::optional<std::int64_t> visionScore;
    std::optional<std::int64_t> reasoningScore;

    static VexoAIModelPerformance fromJson(const vexo::json::Value& object);
    VexoOrderedJson toJson() const;
    std::size_t hashValue() const;
    friend bool operator==(const VexoAIModelPerformance&, const VexoAIModelPerformance&) = default;
};

// Every field optional: an empty object is a valid value.
struct VexoAILocalModelSpecs {
    std::optional<double> parameterSizeB;
    std::optional<double> activeParametersB;
    std::optional<std::string> architecture;
    std::optional<std::string> quantizationDefault;
    std::optional<std::vector<std::string>> quantizations;
    std::optional<double> minRamGb;
    std::optional<double> recommendedRamGb;
    std::optional<double> diskSizeGb;
    std::optional<std::int64_t> kvCacheMbPer4k;
    std::optional<bool> appleSiliconOptimized;
    std::optional<std::string> ollamaTag;
    std::optional<std::string> lmStudioId;
    std::optional<std::string> mlxRepo;
    std::optional<std::string> huggingFaceRepo;

    static VexoAILocalModelSpecs fromJson(const vexo::json::Value& object);
    VexoOrderedJson toJson() const;
    std::size_t hashValue() const;
    friend bool operator==(const VexoAILocalModelSpecs&, const VexoAILocalModelSpecs&) = default;
};

struct VexoAIProviderSpec {
    std::string id;
    std::string name;
    std::string shortName;
    std::string deployment;
    std::string apiFormat;
    std::string defaultBaseUrl;
    std::string chatPath;
    std::string modelsPath;
    std::string authType;
    std::string authHeader;
    bool requiresApiKey = false;
    std::string apiKeyPrefix;
    std::string website;
    std::string apiKeyUrl;
    std::string docsUrl;
    std::string status;
    std::string accentColor;
    std::int64_t sortOrder = 0;
    VexoAILocalizedText description;

    // The deployment, lower-cased and untrimmed, is "local".
    bool isLocal() const;

    static VexoAIProviderSpec fromJson(const vexo::json::Value& object);
    VexoOrderedJson toJson() const;
    std::size_t hashValue() const;
    friend bool operator==(const VexoAIProviderSpec&, const VexoAIProviderSpec&) = default;
};

enum class VexoAIRamFit : std::uint8_t { comfortable, tight, exceeds, cloud };

namespace VexoAIRamFits {
std::string rawValue(VexoAIRamFit fit);
std::optional<VexoAIRamFit> fromRawValue(std::string_view raw);
} // namespace VexoAIRamFits

struct VexoAIModelSpec {
    std::string id;
    std::string providerId;
    std::string apiModelId;
    std::vector<std::string> aliases;
    std::string displayName;
    std::string family;
    std::string vendor;
    std::string tier;
    std::string deployment;
    std::string status;
    std::optional<std::string> releaseDate;
    std::optional<std::string> knowledgeCutoff;
    std::optional<std::string> license;
    std::int64_t contextWindow = 0;
    std::int64_t maxOutputTokens = 0;
    std::int64_t defaultMaxOutputTokens = 0;
    double defaultTemperature = 0;
    bool supportsTemperature = false;
    bool usesMaxCompletionTokens = false;
    VexoAIModelModalities modalities;
    VexoAIModelCapabilities capabilities;
    std::vector<std::string> reasoningEffortLevels;
    std::optional<VexoAIModelPricing> pricing;
    std::optional<VexoAIModelPerformance> performance;
    std::optional<VexoAILocalModelSpecs> localSpecs;
    std::vector<std::string> recommendedFor;
    std::vector<std::string> tags;
    std::int64_t sortOrder = 0;
    VexoAILocalizedText summary;
    VexoAILocalizedList strengths;
    VexoAILocalizedList limitations;

    bool isLocal() const;
    // How the model fits a host with this much memory (GiB); catalog values are compared as they stand.
    VexoAIRamFit ramFit(double hostRamGB) const;

    static VexoAIModelSpec fromJson(const vexo::json::Value& object);
    VexoOrderedJson toJson() const;
    std::size_t hashValue() const;
    friend bool operator==(const VexoAIModelSpec&, const VexoAIModelSpec&) = default;
};

struct VexoAIModelCatalogDocument {
    std::int64_t schemaVersion = 0;
    std::string catalogVersion;
    std::string updatedAt;
    std::int64_t ttlSeconds = 0;
    std::string source;
    std::vector<VexoAIProviderSpec> providers;
    std::vector<VexoAIModelSpec> models;

    // The first provider whose id equals the argument ignoring letter case; the argument is not trimmed.
    std::optional<VexoAIProviderSpec> provider(std::string_view id) const;
    // The argument trimmed and lower-cased against each model's id, API id and aliases, model by model.
    std::optional<VexoAIModelSpec> model(std::string_view idOrAlias) const;
    // The models that pass every filter, in document order. Absent or empty text filters and false flags
    // are skipped; recommendedFor is compared exactly.
    std::vector<VexoAIModelSpec> filteredModels(const std::optional<std::string>& providerId,
                                        const std::optional<std::string>& deployment,
                                        const std::optional<std::string>& recommendedFor, bool requiringToolCalling,
                                        bool requiringVision) const;

    static VexoAIModelCatalogDocument fromJson(const vexo::json::Value& object);
    // Parses and decodes catalog bytes; throws vexo::json::TypeError for anything that is not a document
    // (too deeply nested text included).
    static VexoAIModelCatalogDocument decode(std::string_view text);
    VexoOrderedJson toJson() const;
    friend bool operator==(const VexoAIModelCatalogDocument&, const VexoAIModelCatalogDocument&) = default;
};

enum class VexoAICatalogOrigin : std::uint8_t { remote, localCache, bundled };

namespace VexoAICatalogOrigins {
std::string rawValue(VexoAICatalogOrigin origin);
std::optional<VexoAICatalogOrigin> fromRawValue(std::string_view raw);
} // namespace VexoAICatalogOrigins

struct VexoAIModelSyncMeta {
    std::optional<std::string> etag;
    std::optional<std::string> lastSyncedAt;
    std::optional<std::string> lastCheckedAt;
    std::string sourceUrl;
    std::optional<std::string> catalogVersion;
    VexoAICatalogOrigin origin = VexoAICatalogOrigin::bundled;

    static VexoAIModelSyncMeta fromJson(const vexo::json::Value& object);
    static VexoAIModelSyncMeta decode(std::string_view text);
    VexoOrderedJson toJson() const;
    // As stored: pretty-printed with sorted keys.
    std::string encoded() const;
    friend bool operator==(const VexoAIModelSyncMeta&, const VexoAIModelSyncMeta&) = default;
};

struct VexoAIDiscoveredLocalModel {
    std::string id;
    std::string providerId;
    std::string apiModelId;
    std::string displayName;
    std::optional<std::int64_t> sizeBytes;
    std::optional<VexoAIModelSpec> catalogMatch;

    friend bool operator==(const VexoAIDiscoveredLocalModel&, const VexoAIDiscoveredLocalModel&) = default;
};

struct VexoAIModelCatalogSnapshot {
    VexoAIModelCatalogDocument document;
    VexoAIModelSyncMeta meta;
    std::vector<VexoAIDiscoveredLocalModel> discoveredLocalModels;

    friend bool operator==(const VexoAIModelCatalogSnapshot&, const VexoAIModelCatalogSnapshot&) = default;
};

// Hashes consistent with equality (0.0 and -0.0 alike; an absent optional distinct from any value).
template <>
struct std::hash<VexoAILocalizedText> {
    std::size_t operator()(const VexoAILocalizedText& value) const { return value.hashValue(); }
};
template <>
struct std::hash<VexoAILocalizedList> {
    std::size_t operator()(const VexoAILocalizedList& value) const { return value.hashValue(); }
};
template <>
struct std::hash<VexoAIModelModalities> {
    std::size_t operator()(const VexoAIModelModalities& value) const { return value.hashValue(); }
};
template <>
struct std::hash<VexoAIModelCapabilities> {
    std::size_t operator()(const VexoAIModelCapabilities& value) const { return value.hashValue(); }
};
template <>
struct std::hash<VexoAIModelPricing> {
    std::size_t operator()(const VexoAIModelPricing& value) const { return value.hashValue(); }
};
template <>
struct std::hash<VexoAIModelPerformance> {
    std::size_t operator()(const VexoAIModelPerformance& value) const { return value.hashValue(); }
};
template <>
struct std::hash<VexoAILocalModelSpecs> {
    std::size_t operator()(const VexoAILocalModelSpecs& value) const { return value.hashValue(); }
};
template <>
struct std::hash<VexoAIProviderSpec> {
    std::size_t operator()(const VexoAIProviderSpec& value) const { return value.hashValue(); }
};
template <>
struct std::hash<VexoAIModelSpec> {
    std::size_t operator()(const VexoAIModelSpec& value) const { return value.hashValue(); }
};
