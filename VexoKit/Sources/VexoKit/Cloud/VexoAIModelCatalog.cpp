/*
 * Reads, writes and hashes the AI model catalog records declared in the header. Each record's
 * fromJson first checks that it was given an object, then reads its keys through the vexo::json
 * helpers. Nested records are decoded through their own fromJson, so a catalog document decodes
 * top-down into providers and models. toJson writes keys in declaration order and leaves out
 * absent optionals. hashValue folds every field, in declaration order, through the local Hasher.
 * The document also answers look-ups by id or alias and filtered listings over its model list.
 */
#include "VexoKit/Cloud/VexoAIModelCatalog.h"

#include <fmt/format.h>

#include "VexoKit/Platform/UnicodeCase.h"
#include "VexoKit/Platform/Utf8.h"

namespace json = vexo::json;

namespace {

// Catalog texts come from the network: deeper nesting than this is refused before parsing recurses.
constexpr int kMaxDocumentDepth = 64;

// Called at the top of every fromJson, so a value of the wrong type is reported under the record's
// own label, e.g. "pricing: expected an object".
void requireObjectValue(const json::Value& value, std::string_view what)
{
    if (!value.is_object()) {
        throw json::TypeError(fmt::format("{}: expected an object", what));
    }
}

// The key must hold an array whose elements are all strings; the key is reused as the label when
// an element is not a string. Order and duplicates are kept, and an empty array gives an empty
// vector.
std::vector<std::string> stringArray(const json::Value& object, std::string_view key)
{
    std::vector<std::string> texts;
    for (const auto& element : json::requireArray(object, key)) {
        texts.push_back(json::asString(element, key));
    }
    return texts;
}

// A missing key and an explicit JSON null both give nullopt. Any other value must be an array of
// strings, or stringArray throws.
std::optional<std::vector<std::string>> optionalStringArray(const json::Value& object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    return stringArray(object, key);
}

// Elements are decoded in array order through Record::fromJson, so the error that escapes is the
// one for the earliest bad element.
template <class Record>
std::vector<Record> recordArray(const json::Value& object, std::string_view key)
{
    std::vector<Record> records;
    for (const auto& element : json::requireArray(object, key)) {
        records.push_back(Record::fromJson(element));
    }
    return records;
}

// Absent or null means no record. A present value of another type, such as "pricing": 3, fails in
// requireObject instead of being treated as absent.
template <class Record>
std::optional<Record> optionalRecord(const json::Value& object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    return Record::fromJson(json::requireObject(object, key));
}

// Only engaged values are written, so an absent optional produces no key at all rather than null.
// Reading with the optional helpers then gives nullopt again.
template <class T>
void putOptional(VexoOrderedJson& out, const char* key, const std::optional<T>& value)
{
    if (value) {
        out[key] = *value;
    }
}

template <class Record>
void putOptionalRecord(VexoOrderedJson& out, const char* key, const std::optional<Record>& value)
{
    if (value) {
        out[key] = value->toJson();
    }
}

// An empty vector becomes [] rather than null, which requireArray accepts when the document is
// read back.
template <class Record>
VexoOrderedJson recordsJson(const std::vector<Record>& records)
{
    auto array = VexoOrderedJson::array();
    for (const auto& record : records) {
        array.push_back(record.toJson());
    }
    return array;
}

// A chained hash builder in which each add reduces its value to a size_t and mixes it into the
// seed. Because mix depends on the previous seed, the order of add calls is part of the result:
// swapping two fields changes the hash.
class Hasher {
public:
    Hasher& add(const std::string& text) { return mix(std::hash<std::string>{}(text)); }
    // true and false mix two distinct fixed constants.
    Hasher& add(bool flag) { return mix(flag ? 0x51ed27u : 0x2f9b1cu); }
    Hasher& add(std::int64_t number) { return mix(std::hash<std::int64_t>{}(number)); }
    // Equal values hash alike: 0.0 and -0.0 are equal.
    Hasher& add(double number) { return mix(std::hash<double>{}(number == 0.0 ? 0.0 : number)); }
    // The element count is mixed before the elements. For example, the lists tr=["a","b"], en=[]
    // and tr=["a"], en=["b"] would otherwise mix the same string hashes in the same sequence.
    Hasher& add(const std::vector<std::string>& texts)
    {
        mix(texts.size());
        for (const auto& text : texts) {
            add(text);
        }
        return *this;
    }
    // Picked only for types with a hashValue member; a nested record contributes its whole hash as
    // a single value.
    template <class Record>
        requires requires(const Record& record) { record.hashValue(); }
    Hasher& add(const Record& record)
    {
        return mix(record.hashValue());
    }
    // An absent optional mixes one marker, and a present one mixes a different marker followed by
    // the value. Because of this, an optional string holding "" and nullopt hash apart.
    template <class T>
    Hasher& add(const std::optional<T>& value)
    {
        if (!value) {
            return mix(0x6a09e667u);
        }
        mix(0xbb67ae85u);
        return add(*value);
    }
    // A Hasher with nothing added returns 0.
    std::size_t value() const { return seed_; }

private:
    // The familiar hash_combine step, using the 64-bit golden-ratio constant. The shifted copies
    // of the seed make each step depend on everything mixed before it.
    Hasher& mix(std::size_t hash)
    {
        seed_ ^= hash + 0x9e3779b97f4a7c15ull + (seed_ << 6) + (seed_ >> 2);
        return *this;
    }
    std::size_t seed_ = 0;
};

// Lower-cased but not trimmed: "LOCAL" counts as local, " local" does not.
bool isLocalDeployment(const std::string& deployment) { return vexo::unicode::lowercased(deployment) == "local"; }

} // namespace

// MARK: - Texts

std::string VexoAILocalizedText::resolved(VexoLanguage language) const
{
    // Only VexoLanguage::tr picks the Turkish text. When both texts are empty the result is empty.
    if (language == VexoLanguage::tr) {
        return tr.empty() ? en : tr;
    }
    return en.empty() ? tr : en;
}

// Both keys are required, but empty strings are accepted; resolved is what falls back past them.
VexoAILocalizedText VexoAILocalizedText::fromJson(const json::Value& object)
{
    requireObjectValue(object, "localized text");
    return {json::requireString(object, "tr"), json::requireString(object, "en")};
}

VexoOrderedJson VexoAILocalizedText::toJson() const { return {{"tr", tr}, {"en", en}}; }

std::size_t VexoAILocalizedText::hashValue() const { return Hasher().add(tr).add(en).value(); }

// Same rule as the text version, applied to whole lists: with tr=[] and en=["x"], a Turkish
// request gets ["x"].
std::vector<std::string> VexoAILocalizedList::resolved(VexoLanguage language) const
{
    if (language == VexoLanguage::tr) {
        return tr.empty() ? en : tr;
    }
    return en.empty() ? tr : en;
}

VexoAILocalizedList VexoAILocalizedList::fromJson(const json::Value& object)
{
    requireObjectValue(object, "localized list");
    return {stringArray(object, "tr"), stringArray(object, "en")};
}

VexoOrderedJson VexoAILocalizedList::toJson() const { return {{"tr", tr}, {"en", en}}; }

std::size_t VexoAILocalizedList::hashValue() const { return Hasher().add(tr).add(en).value(); }

// MARK: - Model parts

VexoAIModelModalities VexoAIModelModalities::fromJson(const json::Value& object)
{
    // Both arrays are required and may be empty.
    requireObjectValue(object, "modalities");
    return {stringArray(object, "input"), stringArray(object, "output")};
}

VexoOrderedJson VexoAIModelModalities::toJson() const { return {{"input", input}, {"output", output}}; }

std::size_t VexoAIModelModalities::hashValue() const { return Hasher().add(input).add(output).value(); }

VexoAIModelCapabilities VexoAIModelCapabilities::fromJson(const json::Value& object)
{
    requireObjectValue(object, "capabilities");
    // All fifteen flags are required. A missing key throws rather than falling back to the member
    // default of false.
    VexoAIModelCapabilities c;
    c.toolCalling = json::requireBool(object, "toolCalling");
    c.parallelToolCalling = json::requireBool(object, "parallelToolCalling");
    c.vision = json::requireBool(object, "vision");
    c.reasoning = json::requireBool(object, "reasoning");
    c.structuredOutputs = json::requireBool(object, "structuredOutputs");
    c.jsonMode = json::requireBool(object, "jsonMode");
    c.streaming = json::requireBool(object, "streaming");
    c.systemPrompt = json::requireBool(object, "systemPrompt");
    c.promptCaching = json::requireBool(object, "promptCaching");
    c.webSearch = json::requireBool(object, "webSearch");
    c.computerUse = json::requireBool(object, "computerUse");
    c.codeExecution = json::requireBool(object, "codeExecution");
    c.pdfInput = json::requireBool(object, "pdfInput");
    c.audioInput = json::requireBool(object, "audioInput");
    c.audioOutput = json::requireBool(object, "audioOutput");
    return c;
}

VexoOrderedJson VexoAIModelCapabilities::toJson() const
{
    // Key order follows the declaration order, so written catalogs list the flags in the same
    // sequence as fromJson reads them.
    return {{"toolCalling", toolCalling},     {"parallelToolCalling", parallelToolCalling},
            {"vision", vision},               {"reasoning", reasoning},
            {"structuredOutputs", structuredOutputs}, {"jsonMode", jsonMode},
            {"streaming", streaming},         {"systemPrompt", systemPrompt},
            {"promptCaching", promptCaching}, {"webSearch", webSearch},
            {"computerUse", computerUse},     {"codeExecution", codeExecution},
            {"pdfInput", pdfInput},           {"audioInput", audioInput},
            {"audioOutput", audioOutput}};
}

// Same fifteen flags in declaration order; changing this order changes every stored or compared
// hash value.
std::size_t VexoAIModelCapabilities::hashValue() const
{
    return Hasher()
        .add(toolCalling).add(parallelToolCalling).add(vision).add(reasoning).add(structuredOutputs).add(jsonMode)
        .add(streaming).add(systemPrompt).add(promptCaching).add(webSearch).add(computerUse).add(codeExecution)
        .add(pdfInput).add(audioInput).add(audioOutput)
        .value();
}

bool VexoAIModelPricing::isFree() const
{
    // Free when each main price is absent or exactly zero. For example, input 0 with output absent
    // is free; input 0.5 is not, whatever cachedInputPer1M holds.
    return (!inputPer1M || *inputPer1M == 0) && (!outputPer1M || *outputPer1M == 0);
}

// currency and freeTierAvailable are required; each price goes through optionalDouble.
VexoAIModelPricing VexoAIModelPricing::fromJson(const json::Value& object)
{
    requireObjectValue(object, "pricing");
    VexoAIModelPricing p;
    p.currency = json::requireString(object, "currency");
    p.inputPer1M = json::optionalDouble(object, "inputPer1M");
    p.outputPer1M = json::optionalDouble(object, "outputPer1M");
    p.cachedInputPer1M = json::optionalDouble(object, "cachedInputPer1M");
    p.cacheWritePer1M = json::optionalDouble(object, "cacheWritePer1M");
    p.batchInputPer1M = json::optionalDouble(object, "batchInputPer1M");
    p.batchOutputPer1M = json::optionalDouble(object, "batchOutputPer1M");
    p.freeTierAvailable = json::requireBool(object, "freeTierAvailable");
    return p;
}

VexoOrderedJson VexoAIModelPricing::toJson() const
{
    // currency is written first and freeTierAvailable last, with only the present prices between
    // them, matching the declaration order.
    VexoOrderedJson out{{"currency", currency}};
    putOptional(out, "inputPer1M", inputPer1M);
    putOptional(out, "outputPer1M", outputPer1M);
    putOptional(out, "cachedInputPer1M", cachedInputPer1M);
    putOptional(out, "cacheWritePer1M", cacheWritePer1M);
    putOptional(out, "batchInputPer1M", batchInputPer1M);
    putOptional(out, "batchOutputPer1M", batchOutputPer1M);
    out["freeTierAvailable"] = freeTierAvailable;
    return out;
}

// Prices go through the optional and double overloads, so 0.0 and -0.0 hash alike and an absent
// price differs from zero.
std::size_t VexoAIModelPricing::hashValue() const
{
    return Hasher()
        .add(currency).add(inputPer1M).add(outputPer1M).add(cachedInputPer1M).add(cacheWritePer1M)
        .add(batchInputPer1M).add(batchOutputPer1M).add(freeTierAvailable)
        .value();
}

// Only speedTier is required. Estimates and scores are optional integers and no range is checked
// here.
VexoAIModelPerformance VexoAIModelPerformance::fromJson(const json::Value& object)
{
    requireObjectValue(object, "performance");
    VexoAIModelPerformance p;
    p.speedTier = json::requireString(object, "speedTier");
    p.tokensPerSecEstimate = json::optionalInt(object, "tokensPerSecEstimate");
    p.ttftMsEstimate = json::optionalInt(object, "ttftMsEstimate");
    p.qualityScore = json::optionalInt(object, "qualityScore");
    p.codingScore = json::optionalInt(object, "codingScore");
    p.agenticScore = json::optionalInt(object, "agenticScore");
    p.visionScore = json::optionalInt(object, "visionScore");
    p.reasoningScore = json::optionalInt(object, "reasoningScore");
    return p;
}

VexoOrderedJson VexoAIModelPerformance::toJson() const
{
    VexoOrderedJson out{{"speedTier", speedTier}};
    putOptional(out, "tokensPerSecEstimate", tokensPerSecEstimate);
    putOptional(out, "ttftMsEstimate", ttftMsEstimate);
    putOptional(out, "qualityScore", qualityScore);
    putOptional(out, "codingScore", codingScore);
    putOptional(out, "agenticScore", agenticScore);
    putOptional(out, "visionScore", visionScore);
    putOptional(out, "reasoningScore", reasoningScore);
    return out;
}

std::size_t VexoAIModelPerformance::hashValue() const
{
    return Hasher()
        .add(speedTier).add(tokensPerSecEstimate).add(ttftMsEstimate).add(qualityScore).add(codingScore)
        .add(agenticScore).add(visionScore).add(reasoningScore)
        .value();
}

// Every field is optional; quantizations accepts null as well as a missing key.
VexoAILocalModelSpecs VexoAILocalModelSpecs::fromJson(const json::Value& object)
{
    requireObjectValue(object, "localSpecs");
    VexoAILocalModelSpecs s;
    s.parameterSizeB = json::optionalDouble(object, "parameterSizeB");
    s.activeParametersB = json::optionalDouble(object, "activeParametersB");
    s.architecture = json::optionalString(object, "architecture");
    s.quantizationDefault = json::optionalString(object, "quantizationDefault");
    s.quantizations = optionalStringArray(object, "quantizations");
    s.minRamGb = json::optionalDouble(object, "minRamGb");
    s.recommendedRamGb = json::optionalDouble(object, "recommendedRamGb");
    s.diskSizeGb = json::optionalDouble(object, "diskSizeGb");
    s.kvCacheMbPer4k = json::optionalInt(object, "kvCacheMbPer4k");
    s.appleSiliconOptimized = json::optionalBool(object, "appleSiliconOptimized");
    s.ollamaTag = json::optionalString(object, "ollamaTag");
    s.lmStudioId = json::optionalString(object, "lmStudioId");
    s.mlxRepo = json::optionalString(object, "mlxRepo");
    s.huggingFaceRepo = json::optionalString(object, "huggingFaceRepo");
    return s;
}

VexoOrderedJson VexoAILocalModelSpecs::toJson() const
{
    // Starts from an empty object, so specs with nothing set are written as {} rather than null.
    // {} reads back as present specs, which keeps ramFit on its memory defaults instead of
    // answering cloud.
    VexoOrderedJson out = VexoOrderedJson::object();
    putOptional(out, "parameterSizeB", parameterSizeB);
    putOptional(out, "activeParametersB", activeParametersB);
    putOptional(out, "architecture", architecture);
    putOptional(out, "quantizationDefault", quantizationDefault);
    putOptional(out, "quantizations", quantizations);
    putOptional(out, "minRamGb", minRamGb);
    putOptional(out, "recommendedRamGb", recommendedRamGb);
    putOptional(out, "diskSizeGb", diskSizeGb);
    putOptional(out, "kvCacheMbPer4k", kvCacheMbPer4k);
    putOptional(out, "appleSiliconOptimized", appleSiliconOptimized);
    putOptional(out, "ollamaTag", ollamaTag);
    putOptional(out, "lmStudioId", lmStudioId);
    putOptional(out, "mlxRepo", mlxRepo);
    putOptional(out, "huggingFaceRepo", huggingFaceRepo);
    return out;
}

// Covers all fourteen optionals in declaration order.
std::size_t VexoAILocalModelSpecs::hashValue() const
{
    return Hasher()
        .add(parameterSizeB).add(activeParametersB).add(architecture).add(quantizationDefault).add(quantizations)
        .add(minRamGb).add(recommendedRamGb).add(diskSizeGb).add(kvCacheMbPer4k).add(appleSiliconOptimized)
        .add(ollamaTag).add(lmStudioId).add(mlxRepo).add(huggingFaceRepo)
        .value();
}

// MARK: - Providers

bool VexoAIProviderSpec::isLocal() const { return isLocalDeployment(deployment); }

// Every field is required, including the nested description object; the first missing key aborts
// the provider.
VexoAIProviderSpec VexoAIProviderSpec::fromJson(const json::Value& object)
{
    requireObjectValue(object, "provider");
    VexoAIProviderSpec p;
    p.id = json::requireString(object, "id");
    p.name = json::requireString(object, "name");
    p.shortName = json::requireString(object, "shortName");
    p.deployment = json::requireString(object, "deployment");
    p.apiFormat = json::requireString(object, "apiFormat");
    p.defaultBaseUrl = json::requireString(object, "defaultBaseUrl");
    p.chatPath = json::requireString(object, "chatPath");
    p.modelsPath = json::requireString(object, "modelsPath");
    p.authType = json::requireString(object, "authType");
    p.authHeader = json::requireString(object, "authHeader");
    p.requiresApiKey = json::requireBool(object, "requiresApiKey");
    p.apiKeyPrefix = json::requireString(object, "apiKeyPrefix");
    p.website = json::requireString(object, "website");
    p.apiKeyUrl = json::requireString(object, "apiKeyUrl");
    p.docsUrl = json::requireString(object, "docsUrl");
    p.status = json::requireString(object, "status");
    p.accentColor = json::requireString(object, "accentColor");
    p.sortOrder = json::requireInt(object, "sortOrder");
    p.description = VexoAILocalizedText::fromJson(json::requireObject(object, "description"));
    return p;
}

VexoOrderedJson VexoAIProviderSpec::toJson() const
{
    return {{"id", id},
            {"name", name},
            {"shortName", shortName},
            {"deployment", deployment},
            {"apiFormat", apiFormat},
            {"defaultBaseUrl", defaultBaseUrl},
            {"chatPath", chatPath},
            {"modelsPath", modelsPath},
            {"authType", authType},
            {"authHeader", authHeader},
            {"requiresApiKey", requiresApiKey},
            {"apiKeyPrefix", apiKeyPrefix},
            {"website", website},
            {"apiKeyUrl", apiKeyUrl},
            {"docsUrl", docsUrl},
            {"status", status},
            {"accentColor", accentColor},
            {"sortOrder", sortOrder},
            {"description", description.toJson()}};
}

// description enters as its own hashValue through the record overload.
std::size_t VexoAIProviderSpec::hashValue() const
{
    return Hasher()
        .add(id).add(name).add(shortName).add(deployment).add(apiFormat).add(defaultBaseUrl).add(chatPath)
        .add(modelsPath).add(authType).add(authHeader).add(requiresApiKey).add(apiKeyPrefix).add(website)
        .add(apiKeyUrl).add(docsUrl).add(status).add(accentColor).add(sortOrder).add(description)
        .value();
}

// MARK: - Models

namespace VexoAIRamFits {

// The texts match the enumerator names. The final return is reached only for a value outside the
// four enumerators, such as one cast from an integer.
std::string rawValue(VexoAIRamFit fit)
{
    switch (fit) {
    case VexoAIRamFit::comfortable: return "comfortable";
    case VexoAIRamFit::tight: return "tight";
    case VexoAIRamFit::exceeds: return "exceeds";
    case VexoAIRamFit::cloud: return "cloud";
    }
    return {};
}

// A linear scan through rawValue keeps both directions in step. The comparison is exact and
// case-sensitive, so "Tight" gives nullopt.
std::optional<VexoAIRamFit> fromRawValue(std::string_view raw)
{
    for (const auto fit : {VexoAIRamFit::comfortable, VexoAIRamFit::tight, VexoAIRamFit::exceeds, VexoAIRamFit::cloud}) {
        if (rawValue(fit) == raw) {
            return fit;
        }
    }
    return std::nullopt;
}

} // namespace VexoAIRamFits

bool VexoAIModelSpec::isLocal() const { return isLocalDeployment(deployment); }

// Non-local models and local ones without localSpecs both answer cloud. A missing minimum defaults
// to 8 and a missing recommendation to 1.5 times the minimum. With both absent: a 16 GB host is
// comfortable (12 <= 16), a 10 GB host is tight, and a 6 GB host exceeds. Equality counts as
// fitting.
VexoAIRamFit VexoAIModelSpec::ramFit(double hostRamGB) const
{
    if (!isLocal() || !localSpecs) {
        return VexoAIRamFit::cloud;
    }
    const double minimum = localSpecs->minRamGb.value_or(8.0);
    const double recommended = localSpecs->recommendedRamGb.value_or(minimum * 1.5);
    if (recommended <= hostRamGB) {
        return VexoAIRamFit::comfortable;
    }
    if (minimum <= hostRamGB) {
        return VexoAIRamFit::tight;
    }
    return VexoAIRamFit::exceeds;
}

// Keys are read in this order, so the first missing one decides the error. pricing, performance
// and localSpecs may be absent or null; every list is required but may be empty.
VexoAIModelSpec VexoAIModelSpec::fromJson(const json::Value& object)
{
    requireObjectValue(object, "model");
    VexoAIModelSpec m;
    m.id = json::requireString(object, "id");
    m.providerId = json::requireString(object, "providerId");
    m.apiModelId = json::requireString(object, "apiModelId");
    m.aliases = stringArray(object, "aliases");
    m.displayName = json::requireString(object, "displayName");
    m.family = json::requireString(object, "family");
    m.vendor = json::requireString(object, "vendor");
    m.tier = json::requireString(object, "tier");
    m.deployment = json::requireString(object, "deployment");
    m.status = json::requireString(object, "status");
    m.releaseDate = json::optionalString(object, "releaseDate");
    m.knowledgeCutoff = json::optionalString(object, "knowledgeCutoff");
    m.license = json::optionalString(object, "license");
    m.contextWindow = json::requireInt(object, "contextWindow");
    m.maxOutputTokens = json::requireInt(object, "maxOutputTokens");
    m.defaultMaxOutputTokens = json::requireInt(object, "defaultMaxOutputTokens");
    m.defaultTemperature = json::requireDouble(object, "defaultTemperature");
    m.supportsTemperature = json::requireBool(object, "supportsTemperature");
    m.usesMaxCompletionTokens = json::requireBool(object, "usesMaxCompletionTokens");
    m.modalities = VexoAIModelModalities::fromJson(json::requireObject(object, "modalities"));
    m.capabilities = VexoAIModelCapabilities::fromJson(json::requireObject(object, "capabilities"));
    m.reasoningEffortLevels = stringArray(object, "reasoningEffortLevels");
    m.pricing = optionalRecord<VexoAIModelPricing>(object, "pricing");
    m.performance = optionalRecord<VexoAIModelPerformance>(object, "performance");
    m.localSpecs = optionalRecord<VexoAILocalModelSpecs>(object, "localSpecs");
    m.recommendedFor = stringArray(object, "recommendedFor");
    m.tags = stringArray(object, "tags");
    m.sortOrder = json::requireInt(object, "sortOrder");
    m.summary = VexoAILocalizedText::fromJson(json::requireObject(object, "summary"));
    m.strengths = VexoAILocalizedList::fromJson(json::requireObject(object, "strengths"));
    m.limitations = VexoAILocalizedList::fromJson(json::requireObject(object, "limitations"));
    return m;
}

VexoOrderedJson VexoAIModelSpec::toJson() const
{
    // The fixed fields form the literal. The rest are assigned in declaration order, because
    // ordered_json keeps insertion order and optional keys must be skipped in place.
    VexoOrderedJson out{{"id", id},
                        {"providerId", providerId},
                        {"apiModelId", apiModelId},
                        {"aliases", aliases},
                        {"displayName", displayName},
                        {"family", family},
                        {"vendor", vendor},
                        {"tier", tier},
                        {"deployment", deployment},
                        {"status", status}};
    putOptional(out, "releaseDate", releaseDate);
    putOptional(out, "knowledgeCutoff", knowledgeCutoff);
    putOptional(out, "license", license);
    out["contextWindow"] = contextWindow;
    out["maxOutputTokens"] = maxOutputTokens;
    out["defaultMaxOutputTokens"] = defaultMaxOutputTokens;
    out["defaultTemperature"] = defaultTemperature;
    out["supportsTemperature"] = supportsTemperature;
    out["usesMaxCompletionTokens"] = usesMaxCompletionTokens;
    out["modalities"] = modalities.toJson();
    out["capabilities"] = capabilities.toJson();
    out["reasoningEffortLevels"] = reasoningEffortLevels;
    putOptionalRecord(out, "pricing", pricing);
    putOptionalRecord(out, "performance", performance);
    putOptionalRecord(out, "localSpecs", localSpecs);
    out["recommendedFor"] = recommendedFor;
    out["tags"] = tags;
    out["sortOrder"] = sortOrder;
    out["summary"] = summary.toJson();
    out["strengths"] = strengths.toJson();
    out["limitations"] = limitations.toJson();
    return out;
}

std::size_t VexoAIModelSpec::hashValue() const
{
    // Every field in declaration order, with nested records folded in as their own hashes.
    return Hasher()
        .add(id).add(providerId).add(apiModelId).add(aliases).add(displayName).add(family).add(vendor).add(tier)
        .add(deployment).add(status).add(releaseDate).add(knowledgeCutoff).add(license).add(contextWindow)
        .add(maxOutputTokens).add(defaultMaxOutputTokens).add(defaultTemperature).add(supportsTemperature)
        .add(usesMaxCompletionTokens).add(modalities).add(capabilities).add(reasoningEffortLevels).add(pricing)
        .add(performance).add(localSpecs).add(recommendedFor).add(tags).add(sortOrder).add(summary).add(strengths)
        .add(limitations)
        .value();
}

// MARK: - Document

std::optional<VexoAIProviderSpec> VexoAIModelCatalogDocument::provider(std::string_view id) const
{
    // A linear scan in which the first match wins when ids repeat ignoring case.
    for (const auto& candidate : providers) {
        if (vexo::unicode::equalsIgnoringCase(candidate.id, id)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<VexoAIModelSpec> VexoAIModelCatalogDocument::model(std::string_view idOrAlias) const
{
    // A blank or whitespace-only argument returns nothing before the scan. Otherwise the empty key
    // would match a model with an empty id, API id or alias.
    const std::string key = vexo::unicode::lowercased(vexo::utf8::trimmed(idOrAlias));
    if (key.empty()) {
        return std::nullopt;
    }
    // Candidate names are lower-cased but not trimmed, so a stored " gpt" never matches.
    const auto matches = [&](const std::string& name) { return vexo::unicode::lowercased(name) == key; };
    // Each model's id, API id and aliases are checked before moving on. An alias on an earlier
    // model therefore wins over the id of a later model.
    for (const auto& candidate : models) {
        if (matches(candidate.id) || matches(candidate.apiModelId)) {
            return candidate;
        }
        for (const auto& alias : candidate.aliases) {
            if (matches(alias)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

std::vector<VexoAIModelSpec> VexoAIModelCatalogDocument::filteredModels(const std::optional<std::string>& providerId,
                                                                const std::optional<std::string>& deployment,
                                                                const std::optional<std::string>& recommendedFor,
                                                                bool requiringToolCalling, bool requiringVision) const
{
    // Both nullopt and an empty string switch a text filter off.
    const auto active = [](const std::optional<std::string>& filter) { return filter && !filter->empty(); };
    std::vector<VexoAIModelSpec> selected;
    for (const auto& candidate : models) {
        if (active(providerId) && !vexo::unicode::equalsIgnoringCase(candidate.providerId, *providerId)) {
            continue;
        }
        if (active(deployment) && !vexo::unicode::equalsIgnoringCase(candidate.deployment, *deployment)) {
            continue;
        }
        // Uses std::find with exact comparison, so the filter "Coding" does not match a model
        // listing "coding".
        if (active(recommendedFor)
            && std::find(candidate.recommendedFor.begin(), candidate.recommendedFor.end(), *recommendedFor)
                == candidate.recommendedFor.end()) {
            continue;
        }
        // The flags only add requirements; false never excludes models that have the capability.
        if ((requiringToolCalling && !candidate.capabilities.toolCalling)
            || (requiringVision && !candidate.capabilities.vision)) {
            continue;
        }
        // Matching models are copied into the result.
        selected.push_back(candidate);
    }
    return selected;
}

VexoAIModelCatalogDocument VexoAIModelCatalogDocument::fromJson(const json::Value& object)
{
    // Providers are decoded before models. A model's providerId is not checked against the
    // provider list here.
    requireObjectValue(object, "catalog");
    VexoAIModelCatalogDocument d;
    d.schemaVersion = json::requireInt(object, "schemaVersion");
    d.catalogVersion = json::requireString(object, "catalogVersion");
    d.updatedAt = json::requireString(object, "updatedAt");
    d.ttlSeconds = json::requireInt(object, "ttlSeconds");
    d.source = json::requireString(object, "source");
    d.providers = recordArray<VexoAIProviderSpec>(object, "providers");
    d.models = recordArray<VexoAIModelSpec>(object, "models");
    return d;
}

VexoAIModelCatalogDocument VexoAIModelCatalogDocument::decode(std::string_view text)
{
    if (json::nestingDepthExceeds(text, kMaxDocumentDepth)) {
        throw json::TypeError("catalog: nested too deeply");
    }
    return fromJson(json::parse(text));
}

VexoOrderedJson VexoAIModelCatalogDocument::toJson() const
{
    // Keys follow declaration order and each list goes through recordsJson, so an empty list is
    // written as [].
    return {{"schemaVersion", schemaVersion},
            {"catalogVersion", catalogVersion},
            {"updatedAt", updatedAt},
            {"ttlSeconds", ttlSeconds},
            {"source", source},
            {"providers", recordsJson(providers)},
            {"models", recordsJson(models)}};
}

// MARK: - Sync meta

namespace VexoAICatalogOrigins {

// The texts match the enumerator names and are what toJson stores under "origin".
std::string rawValue(VexoAICatalogOrigin origin)
{
    switch (origin) {
    case VexoAICatalogOrigin::remote: return "remote";
    case VexoAICatalogOrigin::localCache: return "localCache";
    case VexoAICatalogOrigin::bundled: return "bundled";
    }
    return {};
}

// Exact, case-sensitive match over the three origins.
std::optional<VexoAICatalogOrigin> fromRawValue(std::string_view raw)
{
    for (const auto origin : {VexoAICatalogOrigin::remote, VexoAICatalogOrigin::localCache, VexoAICatalogOrigin::bundled}) {
        if (rawValue(origin) == raw) {
            return origin;
        }
    }
    return std::nullopt;
}

} // namespace VexoAICatalogOrigins

// sourceUrl and origin are required and the rest are optional. An origin string outside the three
// raw values, such as "Remote", throws with the offending text quoted.
VexoAIModelSyncMeta VexoAIModelSyncMeta::fromJson(const json::Value& object)
{
    requireObjectValue(object, "sync meta");
    VexoAIModelSyncMeta meta;
    meta.etag = json::optionalString(object, "etag");
    meta.lastSyncedAt = json::optionalString(object, "lastSyncedAt");
    meta.lastCheckedAt = json::optionalString(object, "lastCheckedAt");
    meta.sourceUrl = json::requireString(object, "sourceUrl");
    meta.catalogVersion = json::optionalString(object, "catalogVersion");
    const std::string origin = json::requireString(object, "origin");
    const auto parsed = VexoAICatalogOrigins::fromRawValue(origin);
    if (!parsed) {
        throw json::TypeError("origin: unknown value \"" + origin + "\"");
    }
    meta.origin = *parsed;
    return meta;
}

// Applies the same depth guard as the catalog document before parsing.
VexoAIModelSyncMeta VexoAIModelSyncMeta::decode(std::string_view text)
{
    if (json::nestingDepthExceeds(text, kMaxDocumentDepth)) {
        throw json::TypeError("sync meta: nested too deeply");
    }
    return fromJson(json::parse(text));
}

VexoOrderedJson VexoAIModelSyncMeta::toJson() const
{
    // Starts from an empty object, so a record with no optionals set still writes only sourceUrl
    // and origin. origin is stored as its raw text, which fromJson reads back.
    VexoOrderedJson out = VexoOrderedJson::object();
    putOptional(out, "etag", etag);
    putOptional(out, "lastSyncedAt", lastSyncedAt);
    putOptional(out, "lastCheckedAt", lastCheckedAt);
    out["sourceUrl"] = sourceUrl;
    putOptional(out, "catalogVersion", catalogVersion);
    out["origin"] = VexoAICatalogOrigins::rawValue(origin);
    return out;
}

// The ordered JSON is dumped to text and re-parsed into json::Value before printing. The stored
// text therefore lists keys in sorted order, not in the order toJson builds them.
std::string VexoAIModelSyncMeta::encoded() const
{
    // json::Value keeps its keys sorted.
    return json::prettyPrinted(json::Value::parse(toJson().dump()));
}
