/*
 * Exercises the AI chat client against local HTTP servers: provider names and defaults, config
 * building and strict decoding, error texts, error-body parsing, billing extraction, request shape
 * per provider, key checks, reply shapes, streamed replies, balance reports, cancellation and
 * oversized lines. The helpers at the top turn a throwing call into its error, drain a stream into
 * its pieces and end error, and script chunked replies. ClientFixture builds a client over a
 * temporary account folder, and its billing callback records each balance under a mutex so the
 * test thread can read them while requests run.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LoopbackHttpServer.h"
#include "ScriptedServer.h"
#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Cloud/VexoAIClient.h"
#include "VexoKit/Cloud/VexoCreditsAccountStore.h"

using vexo::test::EnvironmentOverride;
using vexo::test::LoopbackHttpServer;
using vexo::test::ScriptedServer;
using vexo::test::TestDir;
using Kind = VexoAIClientError::Kind;
using namespace std::chrono_literals;

namespace {

// The credits provider's default endpoint is the gateway base plus this path, and the test servers
// see it as the request target.
constexpr char kChatPath[] = "/v1/ai/chat/completions";

// Runs a call that must throw a VexoAIClientError and returns it.
template <class Call>
VexoAIClientError clientError(Call&& call)
{
    try {
        call();
    } catch (const VexoAIClientError& error) {
        return error;
    }
    // If the call returns instead of throwing, the test is failed but carries on with a
    // placeholder emptyResponse, so a later kind() comparison may report a second mismatch.
    ADD_FAILURE() << "no VexoAIClientError";
    return VexoAIClientError::emptyResponse();
}

// Every piece of a stream, then its end; the error's text when it ended with one.
struct Drained {
    std::vector<std::string> pieces;
    std::optional<std::string> error;
};

// Pulls pieces until next() returns nullopt. Any exception from next ends the loop and keeps its
// what() text, so a stream that fails after some pieces yields both the pieces and the error.
Drained drain(VexoAIStream& stream)
{
    Drained drained;
    try {
        while (auto piece = stream.next()) {
            drained.pieces.push_back(*piece);
        }
    } catch (const std::exception& error) {
        drained.error = error.what();
    }
    return drained;
}

// Sets the status and the whole body at once. The type defaults to JSON because most replies here
// are JSON.
void reply(httplib::Response& response, int status, const std::string& body,
           const std::string& type = "application/json")
{
    response.status = status;
    response.set_content(body, type.c_str());
}

// Streams the body in the given chunks, each written on its own.
ScriptedServer::Handler streaming(std::vector<std::string> chunks, httplib::Headers headers = {})
{
    // Chunks and headers are captured by value so the same handler can serve later requests. Every
    // chunk is written inside one provider call, then done() ends the chunked body.
    return [chunks, headers](const httplib::Request&, httplib::Response& response) {
        for (const auto& [name, value] : headers) {
            response.set_header(name.c_str(), value.c_str());
        }
        response.set_chunked_content_provider("text/event-stream", [chunks](std::size_t, httplib::DataSink& sink) {
            for (const auto& chunk : chunks) {
                sink.write(chunk.data(), chunk.size());
            }
            sink.done();
            return true;
        });
    };
}

// A client against a temporary account folder whose gateway is the given address; balances are recorded.
struct ClientFixture {
    // Holds VEXORA_API_URL overridden with no value while the fixture lives, so the surrounding
    // environment cannot steer the gateway.
    EnvironmentOverride api{"VEXORA_API_URL", nullptr};
    TestDir dir;
    std::shared_ptr<VexoCreditsAccountManager> manager;
    std::mutex billingMutex;
    std::vector<VexoAIBillingBalance> billings;
    // Declared last: members are built in declaration order, so the manager, mutex and vector
    // exist before the client whose callback uses them, and the client is destroyed first.
    VexoAIClient client;

    // The manager keeps its account data in dir/acct and uses the given gateway. The callback
    // appends each reported pair of USD and credit balances.
    explicit ClientFixture(const std::string& gateway)
        : manager(std::make_shared<VexoCreditsAccountManager>(dir / "acct", std::nullopt, gateway)),
          client({}, manager, [this](std::optional<double> usd, std::optional<double> credits) {
              std::lock_guard lock(billingMutex);
              billings.push_back({usd, credits});
          })
    {
    }

    // Returns a copy taken under the lock, so the caller can compare it while callbacks may still
    // be appending.
    std::vector<VexoAIBillingBalance> billed()
    {
        std::lock_guard lock(billingMutex);
        return billings;
    }
};

} // namespace

TEST(VexoAIProvider, RawValuesNamesAndDefaults)
{
    // Raw values are case sensitive: openAI parses, while openai and OllamaLocal do not.
    EnvironmentOverride api("VEXORA_API_URL", "https://gw.example/");
    EXPECT_EQ(VexoAIProviders::allCases().size(), 3u);
    EXPECT_EQ(VexoAIProviders::fromRawValue("openAI"), VexoAIProvider::openAI);
    EXPECT_EQ(VexoAIProviders::fromRawValue("openai"), std::nullopt);
    EXPECT_EQ(VexoAIProviders::fromRawValue("OllamaLocal"), std::nullopt);
    EXPECT_EQ(VexoAIProviders::id(VexoAIProvider::vexoraCredits), "vexoraCredits");

    EXPECT_EQ(VexoAIProviders::displayName(VexoAIProvider::ollamaLocal, VexoLanguage::tr), "Yerel Ollama (%100 Çevrimdışı)");
    EXPECT_EQ(VexoAIProviders::displayName(VexoAIProvider::openAI, VexoLanguage::en), "OpenAI-Compatible (BYO Key)");
    EXPECT_EQ(VexoAIProviders::displayName(VexoAIProvider::vexoraCredits, VexoLanguage::en),
              "Vexora Credits (account.vexora.example)");
    EXPECT_EQ(VexoAIProviders::displayName(VexoAIProvider::vexoraCredits, VexoLanguage::tr),
              "Vexora Kredisi (account.vexora.example)");

    EXPECT_EQ(VexoAIProviders::defaultEndpoint(VexoAIProvider::ollamaLocal), "http://127.0.0.1:11434/api/chat");
    EXPECT_EQ(VexoAIProviders::defaultEndpoint(VexoAIProvider::openAI), "https://api.openai.com/v1/chat/completions");
    // The trailing slash of the overridden base is dropped before the chat path is added, leaving
    // a single slash between them.
    EXPECT_EQ(VexoAIProviders::defaultEndpoint(VexoAIProvider::vexoraCredits), "https://gw.example/v1/ai/chat/completions");
    EXPECT_EQ(VexoAIProviders::defaultModel(VexoAIProvider::ollamaLocal), "llama3.2");
    EXPECT_EQ(VexoAIProviders::defaultModel(VexoAIProvider::openAI), "gpt-4o-mini");
    EXPECT_EQ(VexoAIProviders::defaultModel(VexoAIProvider::vexoraCredits), "vexora-auto");
}

TEST(VexoAIConfig, ConstructionDefaultsAgainstStrictDecoding)
{
    const auto local = VexoAIConfig::make(VexoAIProvider::ollamaLocal);
    EXPECT_EQ(local.endpointURL, "http://127.0.0.1:11434/api/chat");
    EXPECT_EQ(local.model, "llama3.2");
    // Explicitly empty strings are kept, not replaced by defaults; only omitted arguments get the
    // provider's endpoint and model.
    const auto empty = VexoAIConfig::make(VexoAIProvider::ollamaLocal, std::string(), std::string());
    EXPECT_EQ(empty.endpointURL, "");
    EXPECT_EQ(empty.model, "");

    // The credits endpoint is fixed when the config is made. After the variable changes, the
    // stored config keeps the first base while defaultEndpoint follows the new one.
    std::optional<VexoAIConfig> credits;
    {
        EnvironmentOverride api("VEXORA_API_URL", "https://one.example");
        credits = VexoAIConfig::make(VexoAIProvider::vexoraCredits);
    }
    EnvironmentOverride api("VEXORA_API_URL", "https://two.example");
    EXPECT_EQ(credits->endpointURL, "https://one.example/v1/ai/chat/completions");
    EXPECT_EQ(VexoAIProviders::defaultEndpoint(VexoAIProvider::vexoraCredits), "https://two.example/v1/ai/chat/completions");

    // toJson followed by fromJson gives back an equal config, endpoint included.
    const auto roundTrip = VexoAIConfig::fromJson(credits->toJson());
    EXPECT_EQ(roundTrip, *credits);

    // Decoding is strict. A missing or null field, a provider in the wrong case, a non-string
    // model and a non-object root each throw TypeError instead of falling back to defaults.
    for (const char* bad : {
             R"({"provider":"openAI"})",
             R"({"provider":"OpenAI","endpointURL":"x","model":"m"})",
             R"({"provider":"openAI","endpointURL":null,"model":"m"})",
             R"({"provider":"openAI","endpointURL":"x","model":3})",
             R"(["openAI"])",
         }) {
        EXPECT_THROW(VexoAIConfig::fromJson(vexo::json::parse(bad)), vexo::json::TypeError) << bad;
    }
}

TEST(VexoAIClientError, TextsInEnglishAndTurkish)
{
    const std::string h = "account.vexora.example";
    struct Case {
        VexoAIClientError error;
        VexoLanguage language;
        std::string text;
    };
    // The texts show the rules. Reason and app name are trimmed, and a reason that is blank after
    // trimming adds no parenthesized suffix. With no app the generic wording is used, and a
    // language without its own text, de here, falls back to English with the app name. httpError
    // keeps an empty message after "HTTP 503: ".
    const Case cases[] = {
        {VexoAIClientError::invalidEndpoint(), VexoLanguage::en, "Invalid AI endpoint URL."},
        {VexoAIClientError::invalidEndpoint(), VexoLanguage::tr, "Geçersiz AI uç noktası adresi."},
        {VexoAIClientError::missingAPIKey(), VexoLanguage::en, "API key or Vexora credit token is required for this provider."},
        {VexoAIClientError::emptyResponse(), VexoLanguage::tr, "Sağlayıcı boş yanıt döndürdü."},
        {VexoAIClientError::httpError(503, ""), VexoLanguage::en, "HTTP 503: "},
        {VexoAIClientError::httpError(503, ""), VexoLanguage::tr, "HTTP 503: "},
        {VexoAIClientError::insufficientCredits("   "), VexoLanguage::en,
         "Insufficient Vexora Credits. Top up at " + h + "/en/credits or switch to your own API key / local Ollama."},
        {VexoAIClientError::insufficientCredits("  low  "), VexoLanguage::tr,
         "Vexora Krediniz yetersiz. " + h
             + "/kredi üzerinden kredi yükleyebilir veya kendi API anahtarınıza / yerel Ollama'ya geçebilirsiniz. (low)"},
        {VexoAIClientError::appBudgetExceeded("  ", std::nullopt), VexoLanguage::en,
         "This app reached its Vexora credit spending limit. Increase or remove the limit from the Credits menu or " + h
             + "/en/usage, or switch to your own API key / local Ollama."},
        {VexoAIClientError::appBudgetExceeded(" Tresk ", " daily cap "), VexoLanguage::tr,
         "Tresk için belirlediğiniz Vexora kredi harcama limitine ulaşıldı. Üst çubuktaki Kredi menüsünden veya " + h
             + "/kullanim sayfasından limiti artırabilir ya da kendi API anahtarınıza / yerel Ollama'ya geçebilirsiniz. "
               "(daily cap)"},
        {VexoAIClientError::appBudgetExceeded("Tresk", std::nullopt), VexoLanguage::de,
         "Tresk reached its Vexora credit spending limit. Increase or remove the limit from the Credits menu or " + h
             + "/en/usage, or switch to your own API key / local Ollama."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.localizedDescription(c.language), c.text);
    }
    // Equality compares status and message, so the same message under 500 and 501 gives two
    // different errors.
    EXPECT_EQ(VexoAIClientError::httpError(500, "x"), VexoAIClientError::httpError(500, "x"));
    EXPECT_FALSE(VexoAIClientError::httpError(500, "x") == VexoAIClientError::httpError(501, "x"));
}

TEST(VexoAIClient, ParsesErrorBodies)
{
    struct Case {
        long status;
        std::string body;
        VexoAIClientError expected;
    };
    const std::string html = "<html><head><title>Server Error</title></head><body>" + std::string(400, 'x') + "</body></html>";
    // On 402, an error code matching app_budget_exceeded in any case, even inside plain text,
    // gives appBudgetExceeded; otherwise it is insufficientCredits, with the inner message of an
    // error object and that object's app ignored. Other statuses give httpError with the trimmed
    // body cut to 300 characters, error.type, a top-level code when message is empty, or a
    // top-level message ahead of the inner one. Bytes that are not valid UTF-8 give an empty
    // message.
    const Case cases[] = {
        {402, R"({"error":"APP_BUDGET_EXCEEDED","message":"cap","app":"Tresk"})",
         VexoAIClientError::appBudgetExceeded("Tresk", "cap")},
        {402, R"({"error":{"code":"x","message":"m","app":"A"}})", VexoAIClientError::insufficientCredits("m")},
        {402, "plain text mentioning App_Budget_Exceeded here", VexoAIClientError::appBudgetExceeded(std::nullopt, std::nullopt)},
        {402, "", VexoAIClientError::insufficientCredits(std::nullopt)},
        {500, "  \n" + html + "\n", VexoAIClientError::httpError(500, html.substr(0, 300))},
        {429, R"({"error":{"type":"rate_limit"}})", VexoAIClientError::httpError(429, "rate_limit")},
        {400, R"({"code":"bad","message":""})", VexoAIClientError::httpError(400, "bad")},
        {401, R"({"message":"nope","error":{"message":"inner"}})", VexoAIClientError::httpError(401, "nope")},
        {503, "", VexoAIClientError::httpError(503, "")},
        {500, "\xff\xfe", VexoAIClientError::httpError(500, "")},
        // 300 user-perceived characters, not bytes: each flag is one character of eight bytes.
        {500, [] { std::string s; for (int i = 0; i < 301; ++i) s += "\U0001F1F9\U0001F1F7"; return s; }(),
         VexoAIClientError::httpError(500, [] { std::string s; for (int i = 0; i < 300; ++i) s += "\U0001F1F9\U0001F1F7"; return s; }())},
    };
    for (const auto& c : cases) {
        // Only the first 80 bytes of the body go into the failure note, which keeps the long HTML
        // and emoji cases readable.
        EXPECT_EQ(VexoAIClient::parseHTTPError(c.status, c.body), c.expected) << c.body.substr(0, 80);
    }
}

TEST(VexoAIClient, BillingFromJsonWinsFieldByField)
{
    // JSON wins field by field where it has a usable value. available_micros 2500000 gives 2.5 USD
    // over the header's 9.5, but credits_available is the string x, so the count comes from the
    // header. Header names match in any case, and "  +12.25\t" is trimmed of spaces and tabs, with
    // its plus sign accepted, to give 12.25.
    const auto object = vexo::json::parse(R"({"vexora_billing":{"available_micros":2500000,"credits_available":"x"}})");
    const std::vector<vexo::http::Header> headers{{"X-Vexorid-Available-Usd", " 9.5 "},
                                                  {"x-vexorid-credits-available", "  +12.25\t"}};
    auto balance = VexoAIClient::extractBillingBalance(&headers, &object);
    EXPECT_EQ(balance.availableUSD, 2.5);
    EXPECT_EQ(balance.creditsAvailable, 12.25);

    // available_usd, even given as a string, beats available_micros: the result is 1.5, not 9
    // micros.
    const auto usd = vexo::json::parse(R"({"vexora_billing":{"available_usd":"1.5","available_micros":9}})");
    EXPECT_EQ(VexoAIClient::extractBillingBalance(nullptr, &usd).availableUSD, 1.5);

    // Non-finite values (inf, nan and the overflowing 1e999), a boolean, and a number followed by
    // words are all rejected, leaving the balance empty.
    const std::vector<vexo::http::Header> odd{{"X-Vexorid-Available-Usd", "inf"}, {"X-Vexorid-Credits-Available", "nan"}};
    EXPECT_FALSE(VexoAIClient::extractBillingBalance(&odd, nullptr).hasValue());
    const auto huge = vexo::json::parse(R"({"vexora_billing":{"available_usd":"1e999","credits_available":true}})");
    EXPECT_FALSE(VexoAIClient::extractBillingBalance(nullptr, &huge).hasValue());
    const std::vector<vexo::http::Header> words{{"X-Vexorid-Available-Usd", "12 dollars"}};
    EXPECT_FALSE(VexoAIClient::extractBillingBalance(&words, nullptr).hasValue());
}

TEST(VexoAIClient, RequestHeadersAndBodyByProviderAndMode)
{
    // This server keeps the header lines as they came, order included.
    LoopbackHttpServer server([](const LoopbackHttpServer::Received& request) {
        // A streamed reply carries both a chat-completions delta line and a line with a response
        // field, so whichever dialect the provider reads yields the single piece ok.
        if (request.body.find("\"stream\":true") != std::string::npos) {
            // Each dialect reads one of the two lines.
            return LoopbackHttpServer::Reply{
                200, "{\"choices\":[{\"delta\":{\"content\":\"ok\"}}]}\n{\"response\":\"ok\"}\n", {}};
        }
        return LoopbackHttpServer::Reply{200, R"({"choices":[{"message":{"content":"ok"}}]})", {}};
    });
    ClientFixture fixture(server.baseURL());
    // A saved token lets the credits provider fall back to it when the caller's key is blank.
    fixture.manager->saveToken("saved-token");
    const std::string app = VexoCreditsAccountManager::currentAppHeader();

    struct Case {
        VexoAIProvider provider;
        std::optional<std::string> key;
        bool stream;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string streamMember;
    };
    // ollamaLocal sends no Authorization even when given a key, and always states stream true or
    // false. openAI trims the key and adds Accept only for streams. Credits uses the saved token
    // for a blank key and the caller's key otherwise, with the app header after Authorization.
    // Non-Ollama bodies omit stream when not streaming.
    const Case cases[] = {
        {VexoAIProvider::ollamaLocal, "ignored", false, {{"Content-Type", "application/json"}}, R"(,"stream":false)"},
        {VexoAIProvider::ollamaLocal, std::nullopt, true, {{"Content-Type", "application/json"}}, R"(,"stream":true)"},
        {VexoAIProvider::openAI, " sk-1 ", false,
         {{"Content-Type", "application/json"}, {"Authorization", "Bearer sk-1"}}, ""},
        {VexoAIProvider::openAI, "sk-1", true,
         {{"Content-Type", "application/json"}, {"Accept", "text/event-stream"}, {"Authorization", "Bearer sk-1"}},
         R"(,"stream":true)"},
        {VexoAIProvider::vexoraCredits, "  ", false,
         {{"Content-Type", "application/json"}, {"Authorization", "Bearer saved-token"}, {"X-Vexorid-App", app}}, ""},
        {VexoAIProvider::vexoraCredits, "own", true,
         {{"Content-Type", "application/json"}, {"Accept", "text/event-stream"}, {"Authorization", "Bearer own"},
          {"X-Vexorid-App", app}},
         R"(,"stream":true)"},
    };
    for (const auto& c : cases) {
        const auto config = VexoAIConfig::make(c.provider, server.baseURL() + kChatPath, "m1");
        if (c.stream) {
            auto stream = fixture.client.completeStreaming("sys", "usr", config, c.key);
            EXPECT_EQ(drain(*stream).pieces, std::vector<std::string>{"ok"});
        } else {
            EXPECT_EQ(fixture.client.complete("sys", "usr", config, c.key), "ok");
        }
        // Cases run one after another on one server, so the last recorded request is the one this
        // case made.
        const auto sent = server.requests().back();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.target, kChatPath);
        EXPECT_EQ(sent.body, R"({"model":"m1","messages":[{"role":"system","content":"sys"},{"role":"user","content":"usr"}])"
                                 + c.streamMember + "}");
        // Our headers in our order; curl's own (Host, Content-Length) may stand between them.
        std::vector<std::pair<std::string, std::string>> ours;
        // Keeps the received headers that the case names, in arrival order, so both presence and
        // order are compared; a header sent twice would show up as an extra entry.
        for (const auto& [name, value] : sent.headers) {
            for (const auto& expected : c.headers) {
                if (expected.first == name) {
                    ours.emplace_back(name, value);
                }
            }
        }
        EXPECT_EQ(ours, c.headers) << VexoAIProviders::rawValue(c.provider) << (c.stream ? " streamed" : "");
        if (c.provider == VexoAIProvider::ollamaLocal) {
            EXPECT_FALSE(sent.header("Authorization"));
        }
    }
}

TEST(VexoAIClient, KeyRulesAreCheckedBeforeAnyRequest)
{
    ScriptedServer server([](const httplib::Request&, httplib::Response& response) { reply(response, 200, "{}"); });
    ScriptedServer elsewhere([](const httplib::Request&, httplib::Response& response) {
        reply(response, 200, R"({"choices":[{"message":{"content":"from elsewhere"}}]})");
    });
    ClientFixture fixture(server.baseURL());
    const auto credits = VexoAIConfig::make(VexoAIProvider::vexoraCredits, server.baseURL() + kChatPath);

    struct Case {
        VexoAIConfig config;
        std::optional<std::string> key;
        Kind kind;
    };
    // Blank or absent keys for openAI, and a blank key for credits before any token is saved, give
    // missingAPIKey. An empty or unparsable endpoint gives invalidEndpoint.
    const Case cases[] = {
        {VexoAIConfig::make(VexoAIProvider::openAI, server.baseURL() + kChatPath), " \t ", Kind::missingAPIKey},
        {VexoAIConfig::make(VexoAIProvider::openAI, server.baseURL() + kChatPath), std::nullopt, Kind::missingAPIKey},
        {credits, "   ", Kind::missingAPIKey},
        {VexoAIConfig::make(VexoAIProvider::openAI, ""), "sk", Kind::invalidEndpoint},
        {VexoAIConfig::make(VexoAIProvider::ollamaLocal, "not a url"), std::nullopt, Kind::invalidEndpoint},
        // The endpoint is checked first, before the missing key.
        {VexoAIConfig::make(VexoAIProvider::openAI, "::"), std::nullopt, Kind::invalidEndpoint},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clientError([&] { fixture.client.complete("s", "u", c.config, c.key); }).kind(), c.kind);
        // The streaming call does not throw on these. It returns a stream whose first next()
        // throws the same error, so drain sees no pieces and the error text.
        auto stream = fixture.client.completeStreaming("s", "u", c.config, c.key);
        const auto drained = drain(*stream);
        EXPECT_TRUE(drained.pieces.empty());
        EXPECT_EQ(drained.error, c.config.endpointURL.empty() || c.kind == Kind::invalidEndpoint
                                     ? VexoAIClientError::invalidEndpoint().what()
                                     : VexoAIClientError::missingAPIKey().what());
    }
    // None of the failing cases reached the network, since the checks come before any request.
    EXPECT_TRUE(server.requests().empty());

    // The saved account token goes to the gateway only: another port is another service.
    fixture.manager->saveToken("account-token");
    const auto foreign = VexoAIConfig::make(VexoAIProvider::vexoraCredits, elsewhere.baseURL() + kChatPath);
    EXPECT_EQ(clientError([&] { fixture.client.complete("s", "u", foreign, std::nullopt); }).kind(), Kind::missingAPIKey);
    EXPECT_TRUE(elsewhere.requests().empty());
    // A key of the caller's own goes where the configuration points.
    EXPECT_EQ(fixture.client.complete("s", "u", foreign, "own-key"), "from elsewhere");
    // The caller's key is sent as given, and the saved account token is not.
    EXPECT_EQ(elsewhere.requests().at(0).header("Authorization"), "Bearer own-key");
}

TEST(VexoAIClient, OneShotReplyShapes)
{
    std::string body;
    std::mutex bodyMutex;
    // The handler replies with whatever body holds. The mutex guards it because the server thread
    // reads it while the test thread swaps it between cases.
    ScriptedServer server([&](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(bodyMutex);
        reply(response, 200, body);
    });
    ClientFixture fixture(server.baseURL());
    const auto config = VexoAIConfig::make(VexoAIProvider::openAI, server.baseURL() + "/v1/chat/completions");

    struct Case {
        std::string body;
        std::optional<std::string> answer; // nothing: emptyResponse
    };
    // Lookup order: choices[0].message.content as a trimmed string, or as its text parts joined by
    // newlines with other parts skipped. An empty part list, or a choices array holding any
    // non-object entry, falls through to a top-level response and then to message.content. A
    // legacy text, a non-string response, non-JSON and a non-object root give emptyResponse. Blank
    // content gives an empty answer, not an error.
    const Case cases[] = {
        {R"({"choices":[{"message":{"content":"  hello \n"}}]})", "hello"},
        {R"({"choices":[{"message":{"content":[{"text":"a"},{"image":1},{"text":"b"}]}}]})", "a\nb"},
        {R"({"choices":[{"message":{"content":"   "}}]})", ""},
        {R"({"choices":[{"text":"legacy"}]})", std::nullopt},
        {R"({"choices":[{"message":{"content":[]}}],"response":" r "})", "r"},
        {R"({"choices":[],"message":{"content":"ollama"}})", "ollama"},
        {R"({"choices":[{"message":{"content":"x"}}, 3],"response":"fallback"})", "fallback"},
        {R"({"response":42})", std::nullopt},
        {"not json", std::nullopt},
        {"[1,2]", std::nullopt},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard lock(bodyMutex);
            body = c.body;
        }
        if (c.answer) {
            EXPECT_EQ(fixture.client.complete("s", "u", config, "k"), *c.answer) << c.body;
        } else {
            EXPECT_EQ(clientError([&] { fixture.client.complete("s", "u", config, "k"); }).kind(), Kind::emptyResponse)
                << c.body;
        }
    }
}

TEST(VexoAIClient, OneShotCreditsReplyNotifiesBeforeTheAnswerIsJudged)
{
    ScriptedServer server([](const httplib::Request&, httplib::Response& response) {
        response.set_header("X-Vexorid-Available-Usd", " 3.25 ");
        response.set_header("X-Vexorid-Credits-Available", "100");
        reply(response, 200, R"({"vexora_billing":{"credits_available":42},"choices":[{"text":"none"}]})");
    });
    ClientFixture fixture(server.baseURL());
    fixture.manager->saveToken("t");
    const auto config = VexoAIConfig::make(VexoAIProvider::vexoraCredits, server.baseURL() + kChatPath);
    // The reply has header balances of 3.25 USD and 100 credits plus credits 42 in the JSON. The
    // balance is reported before the missing answer throws emptyResponse, with JSON's 42 beating
    // the header's 100 and USD taken from the header.
    EXPECT_EQ(clientError([&] { fixture.client.complete("s", "u", config, std::nullopt); }).kind(), Kind::emptyResponse);
    EXPECT_EQ(fixture.billed(), (std::vector<VexoAIBillingBalance>{{3.25, 42.0}}));

    // A 402 carries no balance, so the count stays at one after the budget error. The app comes
    // from the body.
    server.setHandler([](const httplib::Request&, httplib::Response& response) {
        reply(response, 402, R"({"error":"app_budget_exceeded","app":"Tresk"})");
    });
    EXPECT_EQ(clientError([&] { fixture.client.complete("s", "u", config, std::nullopt); }),
              VexoAIClientError::appBudgetExceeded("Tresk", std::nullopt));
    EXPECT_EQ(fixture.billed().size(), 1u);
}

TEST(VexoAIClient, ServerSentEventsWithEverySkipRule)
{
    // Split across chunks at awkward places, with LF, CR and CRLF line ends.
    ScriptedServer server(streaming({
        ": keep-alive\n",
        "event: message\r\nid: 7\rretry: 10\n",
        "data: {\"choices\":[{\"delta\":{\"content\":\"Hel\"}}]}\r",
        "\n\ndata:\n",
        "[DONE]\n",
        "data: not json\ndata: [1,2]\n",
        "{\"choices\":[{\"delta\":{\"content\":\"lo \"}}]}\n",
        "data: {\"choices\":[{\"delta\":{\"content\":[{\"text\":\"wo\"},{\"text\":\"rld\"}]}}]}\n",
        "data: {\"choices\":[{\"delta\":{\"content\":[]},\"text\":\"skipped\"}]}\n",
        "data: {\"error\":{\"message\":\"only an error\"}}\n",
        "data: {\"choices\":[{\"message\":{\"content\":\"!\"}}]}\n",
        "data: {\"choices\":[{\"text\":\" \\u2028end\"}]}\n",
        "data: {\"choices\":[{\"delta\":{\"content\":\"\"}}]}\n",
        "data:  [DONE]  \n",
        "data: {\"choices\":[{\"delta\":{\"content\":\"after done\"}}]}\n",
    }));
    ClientFixture fixture(server.baseURL());
    auto stream = fixture.client.completeStreaming(
        "s", "u", VexoAIConfig::make(VexoAIProvider::openAI, server.baseURL() + "/chat"), "k");
    // The chunks skip comments, the event, id and retry fields, an empty data line, a bare [DONE]
    // without the data prefix, non-JSON and non-object data. A bare JSON line without the prefix,
    // lo here, is still read.
    const auto drained = drain(*stream);
    EXPECT_EQ(drained.error, std::nullopt);
    // Streamed parts are joined with nothing between them, giving world, unlike the newline used
    // for a one-shot reply. An empty part list does not fall back to the choice's text, error-only
    // events are ignored, and message.content and text also count. Text is not trimmed, an empty
    // piece is dropped, and a padded [DONE] ends the stream before after done.
    EXPECT_EQ(drained.pieces, (std::vector<std::string>{"Hel", "lo ", "world", "!", " \u2028end"}));
    // An openAI stream has no billing, so nothing is reported.
    EXPECT_TRUE(fixture.billed().empty());
}

TEST(VexoAIClient, OllamaLinesEndAtDone)
{
    ScriptedServer server(streaming({
        "{\"message\":{\"content\":\"a\"},\"done\":false}\n",
        "\n  garbage\n[3]\n{\"response\":\"b\"}\r\n{\"other\":1}\n",
        "{\"message\":{\"content\":\"c\"},\"done\":true}\n",
        "{\"message\":{\"content\":\"never\"}}\n",
    }));
    ClientFixture fixture(server.baseURL());
    auto stream = fixture.client.completeStreaming("s", "u", VexoAIConfig::make(VexoAIProvider::ollamaLocal, server.baseURL() + "/api/chat"), std::nullopt);
    // Blank lines, non-JSON, non-object JSON and objects without content are skipped, a response
    // field counts like message.content, and CRLF is accepted. The line with done true still gives
    // its piece c before the stream ends, so never is not read.
    const auto drained = drain(*stream);
    EXPECT_EQ(drained.error, std::nullopt);
    EXPECT_EQ(drained.pieces, (std::vector<std::string>{"a", "b", "c"}));

    // A last line without a line break still counts.
    server.setHandler(streaming({"{\"response\":\"tail\"}"}));
    auto second = fixture.client.completeStreaming("s", "u", VexoAIConfig::make(VexoAIProvider::ollamaLocal, server.baseURL() + "/api/chat"), std::nullopt);
    EXPECT_EQ(drain(*second).pieces, std::vector<std::string>{"tail"});
}

TEST(VexoAIClient, CreditsStreamNotifiesOnceAtTheEndWithBothValues)
{
    ScriptedServer server(streaming(
        {
            "data: {\"vexora_billing\":{\"credits_available\":\"7\"},\"choices\":[{\"delta\":{\"content\":\"x\"}}]}\n",
            "data: {\"choices\":[{\"delta\":{\"content\":\"y\"}}]}\n",
            "data: {\"vexora_billing\":{\"available_micros\":1500000}}\n",
            "data: [DONE]\n",
        },
        {{"X-Vexorid-Available-Usd", "99"}, {"X-Vexorid-Credits-Available", "98"}}));
    ClientFixture fixture(server.baseURL());
    fixture.manager->saveToken("t");
    auto stream = fixture.client.completeStreaming(
        "s", "u", VexoAIConfig::make(VexoAIProvider::vexoraCredits, server.baseURL() + kChatPath), std::nullopt);
    // Balances merge across events and over the headers: credits 7 from the first event and 1.5
    // USD from 1500000 micros in the third, both beating the headers' 99 and 98, reported once.
    EXPECT_EQ(drain(*stream).pieces, (std::vector<std::string>{"x", "y"}));
    // The balance was handed over before the end came.
    EXPECT_EQ(fixture.billed(), (std::vector<VexoAIBillingBalance>{{1.5, 7.0}}));

    // Headers alone still notify; a failed stream never does.
    server.setHandler(streaming({"data: [DONE]\n"}, {{"X-Vexorid-Credits-Available", " 5 "}}));
    // With no billing in the events, the header alone reports credits 5 after trimming, with no
    // USD.
    auto headersOnly = fixture.client.completeStreaming(
        "s", "u", VexoAIConfig::make(VexoAIProvider::vexoraCredits, server.baseURL() + kChatPath), std::nullopt);
    EXPECT_TRUE(drain(*headersOnly).pieces.empty());
    EXPECT_EQ(fixture.billed().back(), (VexoAIBillingBalance{std::nullopt, 5.0}));
}

TEST(VexoAIClient, StreamedErrorsReadAtMost8192Bytes)
{
    // The budget code lies past the first 8192 bytes: the stream cannot see it, the whole-body call does.
    const std::string body = std::string(10 * 1024, 'e') + " app_budget_exceeded";
    ScriptedServer server([&](const httplib::Request&, httplib::Response& response) {
        reply(response, 402, body, "text/plain");
    });
    ClientFixture fixture(server.baseURL());
    const auto config = VexoAIConfig::make(VexoAIProvider::openAI, server.baseURL() + "/chat");
    // The whole-body call sees app_budget_exceeded at the end of the 10 KiB body. The stream reads
    // only the first 8192 bytes, all e, so it falls back to insufficientCredits with no reason.
    EXPECT_EQ(clientError([&] { fixture.client.complete("s", "u", config, "k"); }).kind(), Kind::appBudgetExceeded);
    auto stream = fixture.client.completeStreaming("s", "u", config, "k");
    EXPECT_EQ(drain(*stream).error, std::string(VexoAIClientError::insufficientCredits(std::nullopt).what()));

    server.setHandler([](const httplib::Request&, httplib::Response& response) {
        reply(response, 500, "<html><body>Internal error</body></html>", "text/html");
    });
    // The short HTML body of a 500 is kept whole in the message, since it is under the
    // 300-character cut.
    auto failed = fixture.client.completeStreaming("s", "u", config, "k");
    EXPECT_EQ(drain(*failed).error, std::string("HTTP 500: <html><body>Internal error</body></html>"));
}

TEST(VexoAIClient, PiecesArriveBeforeTheLastEventIsSent)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool firstSeen = false;
    bool releasedByClient = false;
    ScriptedServer server([&](const httplib::Request&, httplib::Response& response) {
        // The server writes the first event, then blocks for up to 20 seconds until the test has
        // read it. If pieces were only handed out after the whole body arrived, next() would wait
        // out that timeout and releasedByClient would be false.
        response.set_chunked_content_provider("text/event-stream", [&](std::size_t, httplib::DataSink& sink) {
            const std::string first = "data: {\"choices\":[{\"delta\":{\"content\":\"first\"}}]}\n\n";
            sink.write(first.data(), first.size());
            {
                std::unique_lock lock(mutex);
                releasedByClient = changed.wait_for(lock, 20s, [&] { return firstSeen; });
            }
            const std::string last = "data: {\"choices\":[{\"delta\":{\"content\":\"last\"}}]}\n\ndata: [DONE]\n\n";
            sink.write(last.data(), last.size());
            sink.done();
            return true;
        });
    });
    ClientFixture fixture(server.baseURL());
    auto stream = fixture.client.completeStreaming(
        "s", "u", VexoAIConfig::make(VexoAIProvider::openAI, server.baseURL() + "/chat"), "k");
    EXPECT_EQ(stream->next(), "first");
    {
        std::lock_guard lock(mutex);
        firstSeen = true;
    }
    changed.notify_all();
    EXPECT_EQ(stream->next(), "last");
    EXPECT_EQ(stream->next(), std::nullopt);
    // The flag was written on the server thread, so it is read under the same lock.
    std::lock_guard lock(mutex);
    EXPECT_TRUE(releasedByClient);
}

TEST(VexoAIClient, DroppingTheStreamClosesTheConnection)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
    ScriptedServer server([&](const httplib::Request&, httplib::Response& response) {
        // After one event the server pings every 10 ms, for at most 2000 rounds (about 20
        // seconds), until a write fails, then sets closed. Returning false ends the provider.
        response.set_chunked_content_provider("text/event-stream", [&](std::size_t, httplib::DataSink& sink) {
            const std::string first = "data: {\"choices\":[{\"delta\":{\"content\":\"partial\"}}]}\n\n";
            sink.write(first.data(), first.size());
            // Keep-alive comments until the client hangs up; a write to a closed connection fails.
            const std::string ping = ": ping\n";
            for (int round = 0; round < 2000 && sink.write(ping.data(), ping.size()); ++round) {
                std::this_thread::sleep_for(10ms);
            }
            std::lock_guard lock(mutex);
            closed = true;
            changed.notify_all();
            return false;
        });
    });
    ClientFixture fixture(server.baseURL());
    auto stream = fixture.client.completeStreaming(
        "s", "u", VexoAIConfig::make(VexoAIProvider::openAI, server.baseURL() + "/chat"), "k");
    EXPECT_EQ(stream->next(), "partial");
    stream->cancel();
    EXPECT_EQ(stream->next(), std::nullopt); // ends normally, no error
    // Destroying the stream must make the server's write fail. Only that sets closed within the
    // 15-second wait below, since running out of rounds would take about 20 seconds.
    stream.reset();
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, 15s, [&] { return closed; }));
}

TEST(VexoAIClient, AnEndlessLineEndsTheStreamWithAnError)
{
    ScriptedServer server([](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/event-stream", [](std::size_t, httplib::DataSink& sink) {
            const std::string first = "data: {\"choices\":[{\"delta\":{\"content\":\"ok\"}}]}\n";
            sink.write(first.data(), first.size());
            // Sends up to 32 blocks of 64 KiB, 2 MiB in all, with no line break. The client is
            // expected to throw responseTooLarge rather than keep the whole line, and the loop
            // stops early once a write fails.
            const std::string block(64 * 1024, 'a');
            for (int i = 0; i < 32 && sink.write(block.data(), block.size()); ++i) {
            }
            sink.done();
            return true;
        });
    });
    ClientFixture fixture(server.baseURL());
    auto stream = fixture.client.completeStreaming(
        "s", "u", VexoAIConfig::make(VexoAIProvider::openAI, server.baseURL() + "/chat"), "k");
    EXPECT_EQ(stream->next(), "ok");
    try {
        stream->next();
        ADD_FAILURE() << "the stream ended normally";
    } catch (const vexo::http::TransportError& error) {
        EXPECT_EQ(error.kind(), vexo::http::TransportError::Kind::responseTooLarge);
    }
    // After the error the stream is finished, and further calls return nullopt.
    EXPECT_EQ(stream->next(), std::nullopt);
}

TEST(VexoAIClient, PiecesReachCallbacksOnTheExecutor)
{
    ScriptedServer server(streaming({"{\"response\":\"one\"}\n{\"response\":\"two\"}\n{\"done\":true}\n"}));
    ClientFixture fixture(server.baseURL());
    auto executor = std::make_shared<VexoManualExecutor>();
    auto stream = fixture.client.completeStreaming(
        "s", "u", VexoAIConfig::make(VexoAIProvider::ollamaLocal, server.baseURL() + "/api/chat"), std::nullopt);
    std::vector<std::string> pieces;
    int ends = 0;
    // deliver hands each piece, and then the end, to callbacks run through the executor, so
    // nothing reaches them until the test pumps it. The end callback gets a null exception_ptr on
    // success and must come exactly once; the done line has no content, so it adds no piece.
    stream->deliver(executor, [&](const std::string& piece) { pieces.push_back(piece); },
                    [&](std::exception_ptr error) {
                        EXPECT_FALSE(error);
                        ++ends;
                    });
    // Runs queued work, then waits up to 10 seconds for more, for at most 100 rounds, until the
    // end callback has fired.
    for (int round = 0; round < 100 && ends == 0; ++round) {
        executor->runUntilIdle();
        if (ends == 0) {
            executor->waitAndRun(10s);
        }
    }
    EXPECT_EQ(pieces, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(ends, 1);
}

TEST(VexoAIClient, WithoutAReceiverTheBalanceReachesTheCreditsStoreBeforeTheAnswer)
{
    auto executor = std::make_shared<VexoManualExecutor>();
    // Work posted to the main executor runs only when the test pumps it; the executor is
    // uninstalled at the end.
    VexoMainExecutor::install(executor);
    ScriptedServer server([](const httplib::Request&, httplib::Response& response) {
        reply(response, 200, R"({"vexora_billing":{"available_usd":2.5},"choices":[{"message":{"content":"hi"}}]})");
    });
    ClientFixture fixture(server.baseURL());
    // Built without a billing callback, so the balance goes to the shared credits store through
    // the main executor.
    VexoAIClient client({}, fixture.manager);
    const auto config = VexoAIConfig::make(VexoAIProvider::vexoraCredits, server.baseURL() + kChatPath);
    auto answer = std::async(std::launch::async, [&] { return client.complete("s", "u", config, "key"); });
    // The worker waits for the main thread, which this test drives.
    while (answer.wait_for(0s) != std::future_status::ready) {
        executor->waitAndRun(50ms);
    }
    EXPECT_EQ(answer.get(), "hi");
    const auto& profile = VexoCreditsAccountStore::shared()->profile.get();
    ASSERT_TRUE(profile.has_value());
    // available_usd 2.5 is stored as 2,500,000 micros, the same scale by which available_micros
    // 2500000 read as 2.5 earlier.
    EXPECT_EQ(profile->availableMicros, 2'500'000);
    VexoMainExecutor::install(nullptr);
}
