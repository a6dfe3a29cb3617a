/*
 * Keeps a main-thread copy of the catalog, its sync record and locally found models, and brings
 * them up to date by chaining registry calls on worker threads: load the current pair,
 * synchronise, then optionally discover local models. Each step's result comes back on the main
 * executor, is copied into the observable properties, and starts the next step. isSyncing stays
 * true from the start of a refresh until finish runs, so overlapping refreshes are turned away.
 */
#include "VexoKit/Cloud/VexoAIModelCatalogStore.h"

#include "VexoKit/System/VexoMainTasks.h"

namespace {

// Pairs the bundled document that the constructor shows with a record that says so and points at
// the default address, before any load has run.
VexoAIModelSyncMeta initialMeta()
{
    VexoAIModelSyncMeta meta;
    meta.sourceUrl = VexoAIModelRegistry::defaultCatalogURL;
    meta.origin = VexoAICatalogOrigin::bundled;
    return meta;
}

} // namespace

VexoAIModelCatalogStore::VexoAIModelCatalogStore(std::shared_ptr<VexoAIModelRegistry> registry,
                                                 std::shared_ptr<VexoMainExecutor> executor)
    : document(objectWillChange, VexoAIModelRegistry::loadBundledFallback()),
      meta(objectWillChange, initialMeta()),
      discoveredLocalModels(objectWillChange, {}),
      isSyncing(objectWillChange, false),
      registry_(std::move(registry)),
      executor_(std::move(executor))
{
}

std::shared_ptr<VexoAIModelCatalogStore> VexoAIModelCatalogStore::shared()
{
    // Built once on first use with the shared registry and the default executor, so every caller
    // gets the same store.
    static const auto store = std::make_shared<VexoAIModelCatalogStore>(VexoAIModelRegistry::shared());
    return store;
}

void VexoAIModelCatalogStore::refresh(bool force, bool discoverLocal, std::function<void()> done)
{
    refresh(force, discoverLocal, std::stop_token(), std::move(done));
}

void VexoAIModelCatalogStore::refresh(bool force, bool discoverLocal, std::stop_token stop, std::function<void()> done)
{
    // A call made during a refresh, or one already cancelled, still runs done at once, so callers
    // waiting on it are released.
    if (*isSyncing || stop.stop_requested()) {
        if (done) {
            done();
        }
        return;
    }
    isSyncing = true;
    // The callbacks hold the store and the registry by shared pointer, so both outlive the refresh
    // even if the caller drops its own reference.
    auto self = shared_from_this();
    auto registry = registry_;
    vexo::runOnWorker<VexoAIModelRegistry::Current>(
        executor_, [registry] { return registry->loadCurrent(); },
        [self, registry, force, discoverLocal, stop, done](vexo::Outcome<VexoAIModelRegistry::Current> loaded) {
            if (stop.stop_requested()) {
                self->finish(done);
                return;
            }
            try {
                // take throws when the worker step failed; the store then keeps what it showed and
                // ends the refresh without syncing.
                auto current = loaded.take();
                self->document = std::move(current.document);
                self->meta = std::move(current.meta);
            } catch (const std::exception&) {
                self->finish(done);
                return;
            }
            vexo::runOnWorker<VexoAIModelRegistry::SyncResult>(
                self->executor_, [registry, force] { return registry->syncIfNeeded(force); },
                [self, registry, discoverLocal, stop, done](vexo::Outcome<VexoAIModelRegistry::SyncResult> synced) {
                    if (stop.stop_requested()) {
                        self->finish(done);
                        return;
                    }
                    try {
                        // A failed sync leaves the loaded pair on show and skips discovery.
                        auto result = synced.take();
                        self->document = std::move(result.document);
                        self->meta = std::move(result.meta);
                    } catch (const std::exception&) {
                        self->finish(done);
                        return;
                    }
                    if (!discoverLocal) {
                        self->finish(done);
                        return;
                    }
                    vexo::runOnWorker<std::vector<VexoAIDiscoveredLocalModel>>(
                        self->executor_,
                        [registry] { return registry->discoverLocalModels(ollamaBaseURL, lmStudioBaseURL); },
                        [self, stop, done](vexo::Outcome<std::vector<VexoAIDiscoveredLocalModel>> discovered) {
                            if (stop.stop_requested()) {
                                self->finish(done);
                                return;
                            }
                            try {
                                // A failed discovery keeps the previous list, and finish still
                                // runs.
                                self->discoveredLocalModels = discovered.take();
                            } catch (const std::exception&) {
                            }
                            self->finish(done);
                        });
                });
        });
}

void VexoAIModelCatalogStore::finish(const std::function<void()>& done)
{
    // Cleared before done runs, so done may start a new refresh.
    isSyncing = false;
    if (done) {
        done();
    }
}
