/*
 * Tests the model registry in four areas. It resolves the catalog address from an argument, the
 * environment, the defaults store or the built-in default. It loads the current catalog from
 * memory, the cache files or the shipped fallback. It synchronises with the catalog service using
 * etags, a time-to-live with a floor, and failures that write nothing. And it discovers models on
 * local Ollama and LM Studio servers and matches them to catalog entries. A fake service returns
 * whatever answer the test last set, a manual executor serves as a virtual clock, and each
 * registry keeps models.json and sync-meta.json in a temporary AI folder.
 */
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CatalogFixtures.h"
#include "LoopbackHttpServer.h"
#include "ScriptedServer.h"
#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Cloud/VexoAIModelRegistry.h"
#include "VexoKit/Platform/AtomicFile.h"
#include "VexoKit/Platform/DefaultsStore.h"
#include "VexoKit/Platform/Iso8601.h"

namespace catalog = vexo::test::catalog;
using vexo::json::Value;
using vexo::test::EnvironmentOverride;
using vexo::test::LoopbackHttpServer;
using vexo::test::ScriptedServer;
using vexo::test::TestDir;
using Registry = VexoAIModelRegistry;
using namespace std::chrono_literals;

namespace {

// A catalog service whose next answer the test sets: status, body, headers, or a dropped connection.
struct CatalogService {
    // The answer given to every request until the next set; drop makes the server close the
    // connection without a response.
    struct Answer {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        bool drop = false;
    };

    // Guards answer, which the test writes and the server thread reads.
    std::mutex mutex;
    Answer answer;
    ScriptedServer server{[this](const httplib::Request&, httplib::Response& response) {
        Answer current;
        {
            std::lock_guard lock(mutex);
            // The answer is copied under the lock, so a concurrent set cannot change it halfway
            // through serving.
            current = answer;
        }
        if (current.drop) {
            // A provider that fails before writing anything makes the server close the connection.
            response.set_content_provider(1000, "application/json",
                                          [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        }
        response.status = current.status;
        for (const auto& [name, value] : current.headers) {
            response.set_header(name.c_str(), value.c_str());
        }
        response.set_content(current.body, "application/json");
    }};

    // Replaces the answer for all later requests.
    void set(Answer next)
    {
        std::lock_guard lock(mutex);
        answer = std::move(next);
    }
    std::string url() const { return server.baseURL() + "/api/v1/ai/models.json"; }
    std::size_t requestCount() const { return server.requests().size(); }
};

// Builds fixture catalog text with models m0 up to m(n-1). The time-to-live defaults to 21600
// seconds, and a model count of zero gives the empty list used by the no-models cases.
std::string documentText(const std::string& version, int ttl = 21600, int models = 1)
{
    std::vector<Value> entries;
    for (int i = 0; i < models; ++i) {
        entries.push_back(catalog::model("m" + std::to_string(i)));
    }
    return catalog::document(entries, version, ttl).dump();
}

// A registry on a temporary cache folder, asking the fake catalog service, on a virtual clock.
struct RegistryFixture {
    // Unsets the catalog address variable so that only service.url() reaches the registry.
    EnvironmentOverride environment{Registry::catalogURLEnvironmentVariable, nullptr};
    TestDir dir;
    CatalogService service;
    // Serves as the clock: currentDate moves only through advance, so freshness checks are fully
    // controlled.
    std::shared_ptr<VexoManualExecutor> clock = std::make_shared<VexoManualExecutor>();
    // Built in the member initializer after dir, service and clock, which it needs. Tests call
    // make() again to get a registry with no loaded state.
    std::unique_ptr<Registry> registry = make();

    std::unique_ptr<Registry> make() { return std::make_unique<Registry>(dir / "AI", service.url(), vexo::http::Client(), clock); }
    std::string read(const std::string& name) { return vexo::atomicfile::read(dir / ("AI/" + name)).value_or("<none>"); }
    void write(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(dir / "AI");
        vexo::atomicfile::write(dir / ("AI/" + name), text);
    }
    std::string now() const { return vexo::iso8601::format(clock->currentDate()); }
    // Lists everything besides the two cache files, so tests can check that writes leave nothing
    // else behind.
    std::vector<std::string> strayFiles()
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "AI")) {
            const auto name = entry.path().filename().string();
            if (name != "models.json" && name != "sync-meta.json") {
                found.push_back(name);
            }
        }
        return found;
    }
};

} // namespace

TEST(VexoAIModelRegistry, ResolvesTheCatalogAddress)
{
    EnvironmentOverride environment(Registry::catalogURLEnvironmentVariable, nullptr);
    auto& defaults = vexo::DefaultsStore::standard();
    // The standard defaults store outlives this test, so the key is cleared at the start and again
    // at the end.
    defaults.remove(Registry::catalogURLDefaultsKey);
    EXPECT_EQ(Registry::resolvedCatalogURL(std::nullopt), Registry::defaultCatalogURL);
    // A blank argument counts as unset and falls through to the next source.
    EXPECT_EQ(Registry::resolvedCatalogURL(" \n"), Registry::defaultCatalogURL);
    defaults.set(Registry::catalogURLDefaultsKey, "  https://defaults.example/c.json\n");
    // The value from the defaults store is trimmed of spaces and the newline.
    EXPECT_EQ(Registry::resolvedCatalogURL(std::nullopt), "https://defaults.example/c.json");
    {
        // A blank environment value is ignored, so the defaults value still applies.
        EnvironmentOverride blank(Registry::catalogURLEnvironmentVariable, " \t ");
        EXPECT_EQ(Registry::resolvedCatalogURL(std::nullopt), "https://defaults.example/c.json");
    }
    EnvironmentOverride set(Registry::catalogURLEnvironmentVariable, " https://env.example/c.json ");
    // A set environment variable wins over the defaults store, and an explicit argument wins over
    // both; each is trimmed.
    EXPECT_EQ(Registry::resolvedCatalogURL(std::nullopt), "https://env.example/c.json");
    EXPECT_EQ(Registry::resolvedCatalogURL("  https://override.example "), "https://override.example");
    defaults.remove(Registry::catalogURLDefaultsKey);
}

TEST(VexoAIModelRegistry, LoadsFromMemoryCacheOrFallback)
{
    RegistryFixture f;
    // Nothing cached: the shipped fallback, from nothing but the resolved address.
    auto first = f.registry->loadCurrent();
    // With no cache, the current catalog is the shipped fallback, tagged with the registry's own
    // address.
    EXPECT_EQ(first.document, Registry::loadBundledFallback());
    EXPECT_EQ(first.meta.origin, VexoAICatalogOrigin::bundled);
    EXPECT_EQ(first.meta.sourceUrl, f.service.url());
    EXPECT_EQ(first.meta.catalogVersion, first.document.catalogVersion);
    EXPECT_FALSE(first.meta.etag);
    // Loading creates no folder.
    EXPECT_FALSE(std::filesystem::exists(f.dir / "AI"));

    // A cache with its meta: both as stored, and later file changes are not seen.
    f.write("models.json", documentText("cached"));
    f.write("sync-meta.json", R"({"etag":"\"e1\"","lastCheckedAt":"2020-01-01T00:00:00Z","origin":"remote","sourceUrl":"https://old.example"})");
    // A new registry is needed because the first keeps what it loaded in memory, as the next lines
    // show.
    f.registry = f.make();
    const auto cached = f.registry->loadCurrent();
    EXPECT_EQ(cached.document.catalogVersion, "cached");
    EXPECT_EQ(cached.meta.etag, "\"e1\"");
    EXPECT_EQ(cached.meta.sourceUrl, "https://old.example");
    EXPECT_EQ(cached.meta.origin, VexoAICatalogOrigin::remote);
    f.write("models.json", documentText("rewritten"));
    // Rewriting the file does not change what an already loaded registry returns.
    EXPECT_EQ(f.registry->loadCurrent().document.catalogVersion, "cached");

    // A cache without a readable meta: a new one, no tag.
    f.write("sync-meta.json", "{broken");
    f.registry = f.make();
    const auto noMeta = f.registry->loadCurrent();
    EXPECT_EQ(noMeta.document.catalogVersion, "rewritten");
    EXPECT_EQ(noMeta.meta.origin, VexoAICatalogOrigin::localCache);
    EXPECT_EQ(noMeta.meta.catalogVersion, "rewritten");
    EXPECT_FALSE(noMeta.meta.etag);

    // A cached document without models is passed over, and its stored tag with it.
    f.write("models.json", documentText("empty", 21600, 0));
    f.write("sync-meta.json", R"({"etag":"\"e2\"","origin":"remote","sourceUrl":"https://old.example"})");
    f.registry = f.make();
    const auto emptyCache = f.registry->loadCurrent();
    EXPECT_EQ(emptyCache.meta.origin, VexoAICatalogOrigin::bundled);
    EXPECT_FALSE(emptyCache.meta.etag);
    EXPECT_EQ(emptyCache.document, Registry::loadBundledFallback());
}

TEST(VexoAIModelRegistry, BuiltInDocumentWhenTheResourceIsMissing)
{
    TestDir empty;
    // Points the resource folder at an empty directory, so the shipped fallback file cannot be
    // found.
    EnvironmentOverride resources("VEXOTRESK_RESOURCES_DIR", empty.path().c_str());
    const auto missing = Registry::loadBundledFallback();
    // The built-in document has version "fallback", a time-to-live of 21600, schema 1, the default
    // address as source, no providers or models, and a parsable updatedAt.
    EXPECT_EQ(missing.catalogVersion, "fallback");
    EXPECT_EQ(missing.ttlSeconds, 21600);
    EXPECT_EQ(missing.schemaVersion, 1);
    EXPECT_EQ(missing.source, Registry::defaultCatalogURL);
    EXPECT_TRUE(missing.providers.empty());
    EXPECT_TRUE(missing.models.empty());
    EXPECT_TRUE(vexo::iso8601::parse(missing.updatedAt));

    // A resource that lacks required keys also yields the built-in document.
    empty.makeFile(Registry::fallbackResourceName, R"({"schemaVersion":1})");
    EXPECT_EQ(Registry::loadBundledFallback().catalogVersion, "fallback");
    // A resource without models is still taken as it is.
    empty.makeFile(Registry::fallbackResourceName, documentText("shipped-empty", 60, 0));
    EXPECT_EQ(Registry::loadBundledFallback().catalogVersion, "shipped-empty");
}

TEST(VexoAIModelRegistry, SynchronisesWithTagsAndTimeToLive)
{
    RegistryFixture f;
    const std::string body = documentText("v1", 60);
    f.service.set({200, body, {{"ETag", "\"tag-1\""}}});
    // With nothing cached, even an unforced call asks the service.
    const auto first = f.registry->syncIfNeeded(false);
    EXPECT_TRUE(first.updated);
    EXPECT_EQ(first.document.catalogVersion, "v1");
    EXPECT_EQ(first.meta.etag, "\"tag-1\"");
    EXPECT_EQ(first.meta.origin, VexoAICatalogOrigin::remote);
    EXPECT_EQ(first.meta.lastSyncedAt, f.now());
    EXPECT_EQ(first.meta.lastCheckedAt, f.now());
    EXPECT_EQ(first.meta.sourceUrl, f.service.url());
    EXPECT_EQ(f.read("models.json"), body); // the bytes as received
    EXPECT_EQ(f.read("sync-meta.json"), first.meta.encoded());
    EXPECT_TRUE(f.strayFiles().empty());
    const auto sent = f.service.server.requests().at(0);
    EXPECT_EQ(sent.header("Accept"), "application/json");
    EXPECT_EQ(sent.header("User-Agent"), "VexoKit-AICatalog/1.0");
    // The first request sends no If-None-Match, because there is no tag yet.
    EXPECT_FALSE(sent.header("If-None-Match"));

    // A time-to-live of 60 still waits the 300-second floor.
    f.clock->advance(299s);
    // 299 seconds after the check the cache still counts as fresh, so no request is sent.
    EXPECT_FALSE(f.registry->syncIfNeeded(false).updated);
    EXPECT_EQ(f.service.requestCount(), 1u);

    f.clock->advance(1s);
    // At exactly 300 seconds a request goes out and gets a 304 reply.
    f.service.set({304, "", {}});
    const auto notModified = f.registry->syncIfNeeded(false);
    EXPECT_FALSE(notModified.updated);
    ASSERT_EQ(f.service.requestCount(), 2u);
    // The stored tag is sent back as If-None-Match.
    EXPECT_EQ(f.service.server.requests().at(1).header("If-None-Match"), "\"tag-1\"");
    auto expected = first.meta;
    expected.lastCheckedAt = f.now();
    // A 304 changes only lastCheckedAt, in memory and in sync-meta.json, and leaves models.json
    // untouched.
    EXPECT_EQ(notModified.meta, expected);
    EXPECT_EQ(f.registry->inMemoryMeta(), expected);
    EXPECT_EQ(f.read("sync-meta.json"), expected.encoded());
    EXPECT_EQ(f.read("models.json"), body);

    // Forced: no tag, the full document; an answer without a tag keeps the old one.
    f.service.set({200, documentText("v2", 21600), {}});
    const auto forced = f.registry->syncIfNeeded(true);
    EXPECT_TRUE(forced.updated);
    EXPECT_FALSE(f.service.server.requests().at(2).header("If-None-Match"));
    // The reply carried no ETag, so the earlier tag is kept while the version moves to v2.
    EXPECT_EQ(forced.meta.etag, "\"tag-1\"");
    EXPECT_EQ(forced.meta.catalogVersion, "v2");

    // Now the document's own 21600 seconds apply.
    f.clock->advance(21599s);
    EXPECT_FALSE(f.registry->syncIfNeeded(false).updated);
    EXPECT_EQ(f.service.requestCount(), 3u);
    f.clock->advance(1s);
    f.service.set({200, documentText("v3"), {{"ETag", "W/\"tag-3\""}}});
    // A weak tag is stored as received.
    EXPECT_EQ(f.registry->syncIfNeeded(false).meta.etag, "W/\"tag-3\"");
    EXPECT_TRUE(f.strayFiles().empty());

    // A fresh registry reads what was stored.
    auto reopened = f.make();
    EXPECT_EQ(reopened->loadCurrent().document.catalogVersion, "v3");
}

TEST(VexoAIModelRegistry, FailedAnswersChangeNothingAndStampNothing)
{
    RegistryFixture f;
    f.service.set({200, documentText("good"), {{"ETag", "\"g\""}}});
    const auto good = f.registry->syncIfNeeded(false);
    // Advancing a day makes every following unforced call due.
    f.clock->advance(24h);
    const std::string modelsBefore = f.read("models.json");
    const std::string metaBefore = f.read("sync-meta.json");

    // The failures are a server error, an HTML body, a document with no models, a dropped
    // connection, and a valid document served with 404.
    const CatalogService::Answer failures[] = {
        {500, R"({"error":"down"})", {}, false},
        {200, "<html><body>Maintenance</body></html>", {}, false},
        {200, documentText("no-models", 21600, 0), {}, false},
        {200, "", {}, true},
        {404, documentText("not-found"), {}, false},
    };
    std::size_t asked = f.service.requestCount();
    for (const auto& failure : failures) {
        f.service.set(failure);
        const auto result = f.registry->syncIfNeeded(false);
        EXPECT_FALSE(result.updated) << failure.body;
        // Each failure returns the last good document and meta unchanged.
        EXPECT_EQ(result.document, good.document);
        EXPECT_EQ(result.meta, good.meta);
        // Nothing stamped: each unforced call asks again.
        EXPECT_EQ(f.service.requestCount(), ++asked);
        EXPECT_EQ(f.read("models.json"), modelsBefore);
        EXPECT_EQ(f.read("sync-meta.json"), metaBefore);
    }
}

TEST(VexoAIModelRegistry, ACheckInTheFutureWaits)
{
    RegistryFixture f;
    f.write("models.json", documentText("cached", 600));
    // The stored lastCheckedAt lies an hour in the future, and the cache's time-to-live is 600
    // seconds.
    const std::string later = vexo::iso8601::format(f.clock->currentDate().addingSeconds(3600));
    f.write("sync-meta.json", R"({"lastCheckedAt":")" + later + R"(","origin":"localCache","sourceUrl":"x"})");
    f.registry = f.make();
    f.service.set({200, documentText("new"), {}});
    EXPECT_FALSE(f.registry->syncIfNeeded(false).updated);
    f.clock->advance(3600s + 599s);
    // Freshness is measured from the stored time even when it lies ahead: at 3600 + 599 seconds
    // the cache is still fresh, and one second later a request goes out.
    EXPECT_FALSE(f.registry->syncIfNeeded(false).updated);
    EXPECT_EQ(f.service.requestCount(), 0u);
    f.clock->advance(1s);
    EXPECT_TRUE(f.registry->syncIfNeeded(false).updated);

    // An unreadable time never counts as fresh.
    f.write("sync-meta.json", R"({"lastCheckedAt":"yesterday","origin":"localCache","sourceUrl":"x"})");
    f.registry = f.make();
    f.registry->syncIfNeeded(false);
    // The count rises from 1 to 2, so the unreadable time caused a request.
    EXPECT_EQ(f.service.requestCount(), 2u);
}

TEST(VexoAIModelRegistry, OnlyHttpsOrThisMachineIsAsked)
{
    TestDir dir;
    // Anything that would go out over plain http to another host lands in this proxy and is seen.
    ScriptedServer proxy([](const httplib::Request&, httplib::Response& response) {
        response.set_content(documentText("intercepted"), "application/json");
    });
    // Any plain-http request to another host would go through this proxy and be recorded.
    EnvironmentOverride httpProxy("http_proxy", proxy.baseURL().c_str());
    auto clock = std::make_shared<VexoManualExecutor>();
    // The addresses are plain http to another host, ftp to loopback, and text that is not an
    // address. Even a forced sync must send nothing, stamp no check time and create no folder.
    for (const char* address : {"http://catalog.invalid/api/v1/ai/models.json", "ftp://127.0.0.1/models.json",
                                "not an address"}) {
        Registry registry(dir / "AI", std::string(address), vexo::http::Client(), clock);
        const auto result = registry.syncIfNeeded(true);
        EXPECT_FALSE(result.updated) << address;
        EXPECT_FALSE(result.meta.lastCheckedAt) << address;
    }
    EXPECT_TRUE(proxy.requests().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "AI"));
}

TEST(VexoAIModelRegistry, AnUnwritableCacheStillUpdatesMemory)
{
    RegistryFixture f;
    // A file named AI blocks the cache folder, so every cache write fails.
    f.dir.makeFile("AI", "a file where the folder should be");
    f.service.set({200, documentText("v1"), {}});
    const auto result = f.registry->syncIfNeeded(false);
    // The sync still reports an update, and memory holds the new document.
    EXPECT_TRUE(result.updated);
    EXPECT_EQ(f.registry->inMemoryDocument()->catalogVersion, "v1");
}

// MARK: - Local discovery

namespace {

// Builds a reply with the given body and status and no extra headers.
LoopbackHttpServer::Reply json(const std::string& body, int status = 200) { return {status, body, {}}; }

std::vector<std::string> ids(const std::vector<VexoAIDiscoveredLocalModel>& models)
{
    std::vector<std::string> out;
    for (const auto& model : models) {
        out.push_back(model.id);
    }
    return out;
}

// A registry whose current catalog knows an Ollama alias, an API id and an LM Studio id.
struct DiscoveryFixture : RegistryFixture {
    // Writes a three-model cache, then makes a new registry so the lookups below see it.
    DiscoveryFixture()
    {
        // The catalog entries are an Ollama model with the alias "ollama/llama3:8b", a qwen entry
        // with apiModelId "Qwen2.5-7B", and an LM Studio entry with the alias "lmstudio/phi-4".
        auto llama = catalog::model("llama-catalog", "ollama", {"ollama/llama3:8b"});
        auto qwen = catalog::model("qwen", "lmstudio");
        qwen["apiModelId"] = "Qwen2.5-7B";
        auto studio = catalog::model("studio-entry", "lmstudio", {"lmstudio/phi-4"});
        write("models.json", catalog::document({llama, qwen, studio}).dump());
        registry = make();
    }
};

} // namespace

TEST(VexoAIModelRegistry, DiscoversAndMatchesLocalModels)
{
    DiscoveryFixture f;
    LoopbackHttpServer ollama([](const LoopbackHttpServer::Received& request) {
        if (request.target != "/api/tags") {
            return json("{}", 404);
        }
        // The listed entries are a matched name, a text size, an empty name, a missing name, a
        // fractional size and a duplicate name.
        return json(R"({"models":[
            {"name":"llama3:8b","size":4661224676},
            {"name":"QWEN2.5-7b","size":"big"},
            {"name":""},
            {"size":1},
            {"name":"mystery","size":12.9},
            {"name":"mystery"}]})");
    });
    LoopbackHttpServer studio([](const LoopbackHttpServer::Received& request) {
        if (request.target != "/v1/models") {
            return json("{}", 404);
        }
        // An entry whose id is a number is skipped; the other entries still count.
        return json(R"({"data":[{"id":"phi-4"},{"id":7},{"id":"local-only"},{"id":"qwen2.5-7b"}]})");
    });
    // Loopback requests never use a proxy, even a dead one.
    const std::string deadProxy = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort());
    EnvironmentOverride httpProxy("http_proxy", deadProxy.c_str());

    // Trailing slashes on the base addresses still lead to /api/tags and /v1/models.
    const auto found = f.registry->discoverLocalModels(ollama.baseURL() + "//", studio.baseURL() + "/v1/");
    // Ollama results come first, then LM Studio, each in server order. Empty and missing names are
    // dropped, and the duplicate "mystery" is kept twice.
    EXPECT_EQ(ids(found), (std::vector<std::string>{"ollama/llama3:8b", "ollama/QWEN2.5-7b", "ollama/mystery",
                                                    "ollama/mystery", "lmstudio/phi-4", "lmstudio/local-only",
                                                    "lmstudio/qwen2.5-7b"}));
    ASSERT_EQ(found.size(), 7u);
    EXPECT_EQ(found[0].catalogMatch->id, "llama-catalog");
    // A matched model takes its display name from the catalog entry, while apiModelId keeps the
    // server's bare name.
    EXPECT_EQ(found[0].displayName, "Model llama-catalog");
    EXPECT_EQ(found[0].providerId, "ollama");
    EXPECT_EQ(found[0].apiModelId, "llama3:8b");
    EXPECT_EQ(found[0].sizeBytes, 4661224676);
    EXPECT_EQ(found[1].catalogMatch->id, "qwen"); // the bare name against an API id, any letter case
    // A size given as text leaves sizeBytes empty.
    EXPECT_FALSE(found[1].sizeBytes);
    EXPECT_FALSE(found[2].catalogMatch);
    EXPECT_EQ(found[2].displayName, "mystery (Ollama)");
    // The fractional size 12.9 is stored as 12.
    EXPECT_EQ(found[2].sizeBytes, 12);
    EXPECT_FALSE(found[3].sizeBytes);
    EXPECT_EQ(found[4].catalogMatch->id, "studio-entry");
    // An unmatched LM Studio model gets the name with " (LM Studio)" appended and provider
    // lmstudio.
    EXPECT_EQ(found[5].displayName, "local-only (LM Studio)");
    EXPECT_EQ(found[5].providerId, "lmstudio");
    EXPECT_FALSE(found[5].sizeBytes);
    EXPECT_EQ(found[6].catalogMatch->id, "qwen");
    EXPECT_EQ(ollama.requests().at(0).target, "/api/tags");
    EXPECT_EQ(studio.requests().at(0).target, "/v1/models");
}

TEST(VexoAIModelRegistry, OneServersFailureDoesNotHideTheOther)
{
    DiscoveryFixture f;
    // Nothing listens on this port, so connections to it fail.
    const std::string silent = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort());
    LoopbackHttpServer studio([](const LoopbackHttpServer::Received&) {
        return json(R"({"data":[{"id":"a"},{"id":"b"}]})");
    });
    // A dead Ollama address does not stop LM Studio results; a base without a trailing slash works
    // too.
    const auto onlyStudio = f.registry->discoverLocalModels(silent, studio.baseURL() + "/v1");
    EXPECT_EQ(ids(onlyStudio), (std::vector<std::string>{"lmstudio/a", "lmstudio/b"}));

    LoopbackHttpServer ollama([](const LoopbackHttpServer::Received&) { return json(R"({"models":[{"name":"x"}]})"); });
    // Each broken LM Studio reply drops only its own list: a 404, text that is not JSON, a list
    // with a non-object element, and a bare array.
    for (const auto& answer : {json("{}", 404), json("not json"), json(R"({"data":[{"id":"a"}, 3]})"), json("[]")}) {
        LoopbackHttpServer broken([answer](const LoopbackHttpServer::Received&) { return answer; });
        EXPECT_EQ(ids(f.registry->discoverLocalModels(ollama.baseURL(), broken.baseURL())),
                  std::vector<std::string>{"ollama/x"})
            << answer.body;
    }
    EXPECT_TRUE(f.registry->discoverLocalModels(silent, silent).empty());
    // An empty address and "::" give an empty result without throwing.
    EXPECT_TRUE(f.registry->discoverLocalModels("", "::").empty());
}
