/*
 * Tests the catalog store, which exposes a model registry's document, sync meta, discovered local
 * models and syncing flag as observable values. Each test builds a registry on a temporary cache
 * folder and a manual executor, so work posted back to the main thread runs only when the test
 * pumps it. The tests cover four cases: what the store shows before anything is loaded, a refresh
 * over a fresh cache that sends no request yet still assigns and announces every value, a second
 * refresh that ends at once while one is running, and local discovery against servers on the fixed
 * ports inside a private network.
 */
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CatalogFixtures.h"
#include "PrivateNetwork.h"
#include "ScriptedServer.h"
#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Cloud/VexoAIModelCatalogStore.h"
#include "VexoKit/Platform/AtomicFile.h"
#include "VexoKit/Platform/Iso8601.h"

namespace catalog = vexo::test::catalog;
using vexo::json::Value;
using vexo::test::EnvironmentOverride;
using vexo::test::ScriptedServer;
using vexo::test::TestDir;
using Store = VexoAIModelCatalogStore;
using namespace std::chrono_literals;

namespace {

// A store on the manual executor over a registry with a temporary cache and the given catalog address.
struct StoreFixture {
    // Unsets the catalog address variable while the fixture lives, so no address from the outer
    // environment reaches the registry.
    EnvironmentOverride environment{VexoAIModelRegistry::catalogURLEnvironmentVariable, nullptr};
    TestDir dir;
    // The registry and the store share this executor, so queued main-thread work runs only when
    // runUntil pumps it.
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    std::shared_ptr<VexoAIModelRegistry> registry;
    std::shared_ptr<Store> store;
    // Counts objectWillChange notifications; tests zero it after setup so that only the refresh's
    // own assignments are counted.
    int announcements = 0;

    // Declaration order matters here: dir and executor are members declared before registry and
    // store, so they are built first and can be passed in.
    explicit StoreFixture(const std::string& catalogURL)
        : registry(std::make_shared<VexoAIModelRegistry>(dir / "AI", catalogURL, vexo::http::Client(), executor)),
          store(std::make_shared<Store>(registry, executor))
    {
        // Subscribes at construction, so every later assignment is counted, including ones the
        // test makes directly.
        store->objectWillChange.subscribe([this] { ++announcements; });
    }

    // Creates the AI folder first, because a fresh temporary directory does not have it yet.
    void writeCache(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(dir / "AI");
        vexo::atomicfile::write(dir / ("AI/" + name), text);
    }

    // Runs the main thread, waiting for workers to report, until `done` is set.
    bool runUntil(const bool& done)
    {
        // Stops after 200 rounds at most. Each round drains queued work and then blocks up to 20
        // seconds for one more item; a false return from the wait ends the loop, so a refresh that
        // never reports fails the test instead of hanging it.
        for (int round = 0; round < 200 && !done; ++round) {
            executor->runUntilIdle();
            if (!done && !executor->waitAndRun(20s)) {
                break;
            }
        }
        // A last drain runs anything queued after the completion set the flag.
        executor->runUntilIdle();
        return done;
    }
};

} // namespace

TEST(VexoAIModelCatalogStore, ShowsTheFallbackBeforeAnyAccess)
{
    // Even with an environment address and a cached models.json on disk, constructing the store
    // must read nothing.
    EnvironmentOverride address(VexoAIModelRegistry::catalogURLEnvironmentVariable, "https://env.example/c.json");
    TestDir dir;
    auto registry = std::make_shared<VexoAIModelRegistry>(dir / "AI");
    auto executor = std::make_shared<VexoManualExecutor>();
    std::filesystem::create_directories(dir / "AI");
    vexo::atomicfile::write(dir / "AI/models.json", catalog::document({catalog::model("cached")}, "cached").dump());

    Store store(registry, executor);
    EXPECT_EQ(*store.document, VexoAIModelRegistry::loadBundledFallback());
    EXPECT_EQ(store.meta->origin, VexoAICatalogOrigin::bundled);
    // The shown source is the default address, although the environment names a different one.
    EXPECT_EQ(store.meta->sourceUrl, VexoAIModelRegistry::defaultCatalogURL);
    // No etag, sync time, check time or version is set on the initial meta.
    EXPECT_FALSE(store.meta->etag || store.meta->lastSyncedAt || store.meta->lastCheckedAt || store.meta->catalogVersion);
    EXPECT_TRUE(store.discoveredLocalModels->empty());
    EXPECT_FALSE(*store.isSyncing);
    EXPECT_FALSE(registry->inMemoryDocument()); // no cache file was read
    EXPECT_EQ(store.registry(), registry);
}

TEST(VexoAIModelCatalogStore, AFreshCatalogIsAssignedTwiceWithoutARequest)
{
    ScriptedServer service([](const httplib::Request&, httplib::Response& response) {
        response.set_content(catalog::document({catalog::model("remote")}, "remote").dump(), "application/json");
    });
    StoreFixture f(service.baseURL() + "/models.json");
    f.writeCache("models.json", catalog::document({catalog::model("cached")}, "cached").dump());
    // A lastCheckedAt equal to the executor's current date makes the cache fresh, so the unforced
    // refresh below must not contact the service.
    f.writeCache("sync-meta.json", R"({"lastCheckedAt":")" + vexo::iso8601::format(f.executor->currentDate())
                                       + R"(","origin":"remote","sourceUrl":"s"})");
    const std::vector<VexoAIDiscoveredLocalModel> earlier{{"ollama/x", "ollama", "x", "x (Ollama)", std::nullopt, std::nullopt}};
    // The store is seeded with a discovered list that must survive the refresh unchanged.
    f.store->discoveredLocalModels = earlier;
    f.announcements = 0;

    bool done = false;
    f.store->refresh(false, false, [&] { done = true; });
    // isSyncing turns true synchronously, before the executor has run any work.
    EXPECT_TRUE(*f.store->isSyncing);
    ASSERT_TRUE(f.runUntil(done));
    EXPECT_FALSE(*f.store->isSyncing);
    EXPECT_EQ(f.store->document->catalogVersion, "cached");
    // The source "s" can only come from the stored meta file, which shows the meta was read from
    // the cache and not built from the fixture's address.
    EXPECT_EQ(f.store->meta->sourceUrl, "s");
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(*f.store->discoveredLocalModels, earlier);
    // Busy, document and meta twice, idle: every assignment announced, equal values included.
    EXPECT_EQ(f.announcements, 6);
}

TEST(VexoAIModelCatalogStore, ASecondRefreshWhileOneRunsReturnsAtOnce)
{
    ScriptedServer service([](const httplib::Request&, httplib::Response& response) {
        response.set_content(catalog::document({catalog::model("remote")}, "remote").dump(), "application/json");
    });
    StoreFixture f(service.baseURL() + "/models.json");
    bool first = false;
    bool second = false;
    // The first, forced refresh stays pending until the executor is pumped.
    f.store->refresh(true, false, [&] { first = true; });
    const int before = f.announcements;
    // Called while the first refresh is still running, this one completes synchronously and
    // announces nothing.
    f.store->refresh(true, true, [&] { second = true; });
    EXPECT_TRUE(second);
    EXPECT_EQ(f.announcements, before);
    ASSERT_TRUE(f.runUntil(first));
    EXPECT_EQ(f.store->document->catalogVersion, "remote");
    EXPECT_EQ(f.store->meta->origin, VexoAICatalogOrigin::remote);
    // A single request shows that the second call started no sync of its own.
    EXPECT_EQ(service.requests().size(), 1u);
    EXPECT_FALSE(*f.store->isSyncing);
}

TEST(VexoAIModelCatalogStore, DiscoversOnTheFixedLocalPorts)
{
    std::string failure;
    // The body runs through runInPrivateNetwork and reports by returning its collected problems;
    // the helper hands back a status, with the text in failure.
    const int status = vexo::test::runInPrivateNetwork(
        [] {
            std::string problems;
            // Failures are gathered into the returned string rather than asserted directly inside
            // the body.
            const auto check = [&](bool ok, const std::string& what) {
                if (!ok) {
                    problems += what + "\n";
                }
            };
            ScriptedServer service([](const httplib::Request&, httplib::Response& response) {
                response.set_content(catalog::document({catalog::model("remote")}, "remote").dump(), "application/json");
            });
            StoreFixture f(service.baseURL() + "/models.json");
            {
                // A fake Ollama server on port 11434 answers /api/tags with one model and any
                // other path with an empty object. Both fake servers are destroyed when this block
                // ends.
                auto ollama = std::make_unique<ScriptedServer>(
                    [](const httplib::Request& request, httplib::Response& response) {
                        response.set_content(request.path == "/api/tags" ? R"({"models":[{"name":"llama3.2","size":10}]})"
                                                                         : "{}",
                                             "application/json");
                    },
                    11434);
                // A fake LM Studio server on port 1234 answers only /v1/models with a model list.
                auto studio = std::make_unique<ScriptedServer>(
                    [](const httplib::Request& request, httplib::Response& response) {
                        response.set_content(request.path == "/v1/models" ? R"({"data":[{"id":"phi-4"}]})" : "{}",
                                             "application/json");
                    },
                    1234);
                bool done = false;
                f.store->refresh(true, true, [&] { done = true; });
                check(f.runUntil(done), "the first refresh did not end");
                std::vector<std::string> ids;
                for (const auto& model : *f.store->discoveredLocalModels) {
                    ids.push_back(model.id + "|" + model.displayName);
                }
                // Ollama entries come before LM Studio ones, and each display name carries its
                // server's name in parentheses.
                check(ids == std::vector<std::string>{"ollama/llama3.2|llama3.2 (Ollama)", "lmstudio/phi-4|phi-4 (LM Studio)"},
                      "discovered on the fixed ports");
                check(f.store->document->catalogVersion == "remote", "synchronised document");
            }
            // Neither server runs now, nor the catalog service: the list empties, the catalog stays.
            service.setHandler([](const httplib::Request&, httplib::Response& response) { response.status = 500; });
            bool done = false;
            f.store->refresh(true, true, [&] { done = true; });
            check(f.runUntil(done), "the second refresh did not end");
            check(f.store->discoveredLocalModels->empty(), "nothing discovered without servers");
            // The catalog service now fails with 500, but the previously synchronised document is
            // kept.
            check(f.store->document->catalogVersion == "remote", "the document of loadCurrent stays");
            check(!*f.store->isSyncing, "not syncing at the end");
            return problems;
        },
        failure);
    // A status of 77 becomes a skip, as the message says; any other nonzero status fails with the
    // collected problems.
    if (status == 77) {
        GTEST_SKIP() << "no private network namespace can be had here";
    }
    EXPECT_EQ(status, 0) << failure;
}
