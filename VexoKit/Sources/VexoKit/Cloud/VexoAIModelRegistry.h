// The model catalog kept available at all times: in memory, in a cache folder between runs, from the copy
// shipped in the kit's resources, and from the maker's catalog service at most once per time-to-live with
// an entity tag; and the models that local Ollama and LM Studio servers offer.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoKit/Cloud/HttpClient.h"
#include "VexoKit/Cloud/VexoAIModelCatalog.h"
#include "VexoKit/System/VexoMainExecutor.h"

// Every operation is a blocking call that any thread but the main executor's may make; none fails. The
// in-memory pair is guarded by a lock that is never held while waiting for the network, so operations
// run side by side, and two overlapping synchronisations each apply their own outcome.
class VexoAIModelRegistry {
public:
    static constexpr char defaultCatalogURL[] = "https://vexora.example/api/v1/ai/models.json";
    static constexpr char catalogURLDefaultsKey[] = "com.vexora.aiModelsURL";
    static constexpr char catalogURLEnvironmentVariable[] = "VEXORA_AI_MODELS_URL";
    static constexpr char fallbackResourceName[] = "ai-models-default.json";

    struct Current {
        VexoAIModelCatalogDocument document;
        VexoAIModelSyncMeta meta;
    };
    struct SyncResult {
        VexoAIModelCatalogDocument document;
        VexoAIModelSyncMeta meta;
        // A new document was received and adopted.
        bool updated = false;
    };

    // Without a cache folder, <data home>/Vexora/AI. Nothing is read or created here. Time stamps and
    // freshness follow the clock's current date (the shared main executor's when none is given).
    explicit VexoAIModelRegistry(std::optional<std::string> cacheDirectory = std::nullopt,
                                 std::optional<std::string> remoteURLOverride = std::nullopt,
                                 vexo::http::Client session = {},
                                 std::shared_ptr<VexoMainExecutor> clock = nullptr);
    VexoAIModelRegistry(const VexoAIModelRegistry&) = delete;
    VexoAIModelRegistry& operator=(const VexoAIModelRegistry&) = delete;

    static std::shared_ptr<VexoAIModelRegistry> shared();

    const std::string& cacheDirectory() const { return cacheDirectory_; }
    const std::optional<std::string>& remoteURLOverride() const { return remoteURLOverride_; }
    std::string modelsFileURL() const;
    std::string metaFileURL() const;
    std::optional<VexoAIModelCatalogDocument> inMemoryDocument() const;
    std::optional<VexoAIModelSyncMeta> inMemoryMeta() const;

    // The override, $VEXORA_AI_MODELS_URL, then the standard defaults' value: the first not blank, trimmed;
    // else defaultCatalogURL. Read afresh on every call.
    static std::string resolvedCatalogURL(const std::optional<std::string>& override);
    // The kit's resource copy, else a built-in document without providers or models.
    static VexoAIModelCatalogDocument loadBundledFallback();

    // The pair in memory; else the cache files, or the fallback when the cache holds no usable document.
    Current loadCurrent();
    // Asks the catalog service when the copy is stale (or when forced). Only https addresses are asked,
    // plain http only on this machine: the catalog names where users' API keys are sent.
    SyncResult syncIfNeeded(bool force);
    // Ollama's models, then LM Studio's, each tied to its catalog entry when the catalog knows it. A silent
    // server costs at most 1.4 seconds.
    std::vector<VexoAIDiscoveredLocalModel> discoverLocalModels(const std::string& ollamaBaseURL,
                                                                const std::string& lmStudioBaseURL);

private:
    Current loadFromDisk() const;
    void persistMeta(const VexoAIModelSyncMeta& meta) const;
    void persistAtomic(std::string_view data, const std::string& target) const;
    std::string timestamp() const;
    std::optional<vexo::http::Response> fetchLocalList(const std::string& baseURL, std::string_view path) const;

    std::string cacheDirectory_;
    std::optional<std::string> remoteURLOverride_;
    vexo::http::Client session_;
    std::shared_ptr<VexoMainExecutor> clock_;
    mutable std::mutex mutex_;
    std::optional<VexoAIModelCatalogDocument> inMemoryDocument_;
    std::optional<VexoAIModelSyncMeta> inMemoryMeta_;
};
