// The observable, main-thread face of the model catalog for the AI views: the catalog in use, its sync
// record, the models found on local servers and a busy flag, brought up to date through the registry.
#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "VexoKit/Cloud/VexoAIModelCatalog.h"
#include "VexoKit/Cloud/VexoAIModelRegistry.h"
#include "VexoKit/Platform/VexoObservableProperty.h"
#include "VexoKit/System/VexoMainExecutor.h"

// Everything here is called on the main executor's thread; the registry's work runs on worker threads.
class VexoAIModelCatalogStore : public std::enable_shared_from_this<VexoAIModelCatalogStore> {
public:
    static constexpr char ollamaBaseURL[] = "http://127.0.0.1:11434";
    static constexpr char lmStudioBaseURL[] = "http://127.0.0.1:1234/v1";

    // Shows the kit's fallback catalog at once; reads no cache file and sends nothing.
    explicit VexoAIModelCatalogStore(std::shared_ptr<VexoAIModelRegistry> registry,
                                     std::shared_ptr<VexoMainExecutor> executor = VexoMainExecutor::shared());
    VexoAIModelCatalogStore(const VexoAIModelCatalogStore&) = delete;
    VexoAIModelCatalogStore& operator=(const VexoAIModelCatalogStore&) = delete;

    static std::shared_ptr<VexoAIModelCatalogStore> shared();

    VexoObjectWillChange objectWillChange;
    VexoObservableProperty<VexoAIModelCatalogDocument> document;
    VexoObservableProperty<VexoAIModelSyncMeta> meta;
    VexoObservableProperty<std::vector<VexoAIDiscoveredLocalModel>> discoveredLocalModels;
    VexoObservableProperty<bool> isSyncing;

    const std::shared_ptr<VexoAIModelRegistry>& registry() const { return registry_; }

    // The cached catalog first, then the synchronised one, then (when asked) the local servers' models.
    // While a refresh runs another call returns at once and changes nothing. `done` runs on the main
    // executor when this call is over.
    void refresh(bool force, bool discoverLocal, std::function<void()> done = {});
    // As above; once `stop` is requested no further step starts, the outcome of a step still running is
    // dropped, and the call ends (isSyncing false) when that step reports.
    void refresh(bool force, bool discoverLocal, std::stop_token stop, std::function<void()> done = {});

private:
    void finish(const std::function<void()>& done);

    std::shared_ptr<VexoAIModelRegistry> registry_;
    std::shared_ptr<VexoMainExecutor> executor_;
};
