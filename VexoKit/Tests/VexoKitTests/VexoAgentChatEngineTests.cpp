/*
 * Tests the agent chat engine's tool-calling loop against a loopback HTTP service that replays
 * scripted JSON replies. ChatService wraps ScriptedServer with a mutex-guarded queue of replies,
 * served in order, and a standing reply used once the queue is empty. Small helpers build
 * OpenAI-shaped reply bodies and tool-call elements. Fixture points VEXORA_API_URL at the service,
 * keeps a credits account in a temporary folder and runs runAgentLoop, recording every executed
 * call and reported step. The tests then read back the recorded request bodies and headers to
 * check history trimming, step and size caps, fallback JSON calls, credentials, retries, errors,
 * cancellation, and the engine's static parsing, summary and advice helpers.
 */
#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LoopbackHttpServer.h"
#include "ScriptedServer.h"
#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Cloud/VexoAgentChatEngine.h"
#include "VexoKit/Cloud/VexoCreditsAccountStore.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Platform/Uuid.h"
#include "VexoKit/System/VexoMainTasks.h"

namespace json = vexo::json;
using vexo::test::EnvironmentOverride;
using vexo::test::LoopbackHttpServer;
using vexo::test::ScriptedServer;
using vexo::test::TestDir;
using Kind = VexoAIClientError::Kind;
using Value = AnySendableValue;
using namespace std::chrono_literals;

namespace {

// Appended to the service's base URL in url(), giving the chat endpoint that every config in these
// tests targets.
constexpr char kChatPath[] = "/v1/ai/chat/completions";
// The English text runAgentLoop is expected to return when a turn ends at the step limit or at the
// per-reply and request-size caps.
constexpr char kLimitText[] = "Reached maximum tool steps for this turn. Ask a follow-up to continue.";
// The English advice friendlyErrorMessage is expected to give for connection failures, including a
// refused loopback port.
constexpr char kLocalAdvice[] =
    "Could not reach your local AI server (Ollama / LM Studio). Start it or switch to Vexora Credits in AI Settings.";

// A chat service that answers a queue of replies in turn, then the standing reply.
class ChatService {
public:
    // One scripted HTTP answer. Status defaults to 200, and headers are copied onto the response
    // before the body is set.
    struct Reply {
        int status = 200;
        std::string body;
        httplib::Headers headers;
    };

    // The handler runs for each incoming request. It copies one reply while holding the lock, then
    // writes it after the lock is released. Every body is labelled application/json, even bodies
    // such as "not json" that are not JSON.
    ChatService()
        : server_([this](const httplib::Request&, httplib::Response& response) {
              Reply reply;
              {
                  std::lock_guard lock(mutex_);
                  // With nothing queued, the standing reply answers. Unless a test calls
                  // setStanding, that is the 500 "unscripted" error, so an unexpected extra
                  // request fails loudly.
                  if (queue_.empty()) {
                      reply = standing_;
                  } else {
                      // Copy the front, then pop it, so queued replies are served first in, first
                      // out.
                      reply = queue_.front();
                      queue_.pop_front();
                  }
              }
              for (const auto& [name, value] : reply.headers) {
                  response.set_header(name, value);
              }
              response.status = reply.status;
              response.set_content(reply.body, "application/json");
          })
    {
    }

    // Appends after replies still waiting, so a test can queue a second batch between runs.
    // Leftovers from an earlier run are served first.
    void queue(std::vector<Reply> replies)
    {
        std::lock_guard lock(mutex_);
        queue_.insert(queue_.end(), replies.begin(), replies.end());
    }
    // Replaces the reply used once the queue is empty. Queued replies still take precedence.
    void setStanding(Reply reply)
    {
        std::lock_guard lock(mutex_);
        standing_ = std::move(reply);
    }

    std::string url() const { return server_.baseURL() + kChatPath; }
    std::string baseURL() const { return server_.baseURL(); }
    std::vector<ScriptedServer::Recorded> requests() const { return server_.requests(); }
    // Parses the body of the index-th recorded request. at() throws if fewer requests arrived,
    // which fails the test.
    json::Value body(std::size_t index) const { return json::parse(requests().at(index).body); }

private:
    std::mutex mutex_;
    std::deque<Reply> queue_;
    Reply standing_{500, R"({"error":{"message":"unscripted"}})", {}};
    // Declared last, so the mutex, queue and standing reply are constructed before the server
    // whose handler uses them. In reverse order, the server is destroyed before them.
    ScriptedServer server_;
};

// Wraps a message as {"choices":[{"message":...}]} with status 200, the chat-completion shape the
// engine reads first.
ChatService::Reply withMessage(const json::Value& message)
{
    json::Value choice = json::Value::object();
    choice["message"] = message;
    json::Value reply = json::Value::object();
    reply["choices"] = json::Value::array({choice});
    return {200, reply.dump(), {}};
}

ChatService::Reply text(const std::string& content)
{
    return withMessage(json::Value{{"role", "assistant"}, {"content", content}});
}

// Builds an assistant reply asking for tools. An empty content is sent as JSON null; for example,
// native(calls) yields "content":null.
ChatService::Reply native(json::Value toolCalls, std::string content = "")
{
    json::Value message{{"role", "assistant"}, {"tool_calls", std::move(toolCalls)}};
    message["content"] = content.empty() ? json::Value(nullptr) : json::Value(content);
    return withMessage(message);
}

// Builds one tool_calls element. The arguments may be JSON text (a string) or an object, and both
// forms are exercised.
json::Value call(const std::string& id, const std::string& name, json::Value arguments)
{
    return {{"id", id}, {"type", "function"}, {"function", {{"name", name}, {"arguments", std::move(arguments)}}}};
}

// Builds a history entry with a fresh id and the current date. isError marks a failed turn, which
// the first test expects the engine to leave out of the request.
VexoAgentChatMessage historyMessage(VexoAgentChatMessage::Role role, std::string text, bool isError = false)
{
    return {vexo::uuid::make(), role, std::move(text), {}, isError, vexo::Date::now()};
}

// The engine against the service, with the account's token file in a temporary folder and the gateway
// at the service.
struct Fixture {
    // Declared before api because api's initializer reads service.baseURL(). Members initialize in
    // declaration order.
    ChatService service;
    // Makes the service the credits gateway origin. CredentialsPerProvider relies on the account
    // token going only to this origin.
    EnvironmentOverride api{"VEXORA_API_URL", service.baseURL().c_str()};
    TestDir dir;
    // The account manager keeps its token file under the temporary folder, so tests start without
    // a saved token. dir is declared first so it exists here.
    std::shared_ptr<VexoCreditsAccountManager> manager = std::make_shared<VexoCreditsAccountManager>(dir / "acct");
    VexoAgentChatEngine engine{{}, manager};
    // Only "open" and "search" are declared. UndeclaredToolsNeverRun depends on every other name
    // being refused.
    std::vector<VexoAgentToolDefinition> tools{
        {"open", "Opens a path.", {{"type", Value::string("object")}}},
        {"search", "Searches.", {}},
    };
    std::vector<VexoAgentToolCall> executed;
    std::vector<VexoAgentStepRecord> steps;
    // The default tool succeeds with "did <name>", which becomes the tool message content in the
    // next request. Tests replace it to shape outputs.
    std::function<VexoAgentToolResult(const VexoAgentToolCall&)> tool = [](const VexoAgentToolCall& c) {
        return VexoAgentToolResult{true, "did " + c.name, false};
    };

    // Expected texts are English, and language is global state that StepLimitsAndEnds switches to
    // Turkish.
    Fixture() { VexoLanguages::setCurrent(VexoLanguage::en); }

    // Runs one turn with a fixed system prompt and question; key defaults to "sk". The lambdas
    // record each step and call before forwarding to the tool member, so a test can swap tool
    // after construction.
    std::string run(const VexoAIConfig& config, int maxSteps = 8, const std::vector<VexoAgentChatMessage>& history = {},
                    const std::optional<std::string>& key = "sk", std::stop_token stop = {})
    {
        return engine.runAgentLoop(
            "system prompt", history, "the question", tools, config, key, maxSteps,
            [this](const VexoAgentStepRecord& step) { steps.push_back(step); },
            [this](const VexoAgentToolCall& c) {
                executed.push_back(c);
                return tool(c);
            },
            stop);
    }

    // OpenAI-style config at the service's chat endpoint with model "m".
    VexoAIConfig openAI() const { return VexoAIConfig::make(VexoAIProvider::openAI, service.url(), "m"); }
};

// Runs call and returns the VexoAIClientError it throws. Other exception types propagate to the
// test. If nothing is thrown, it records a failure and returns invalidEndpoint only so the caller
// has a value to compare.
template <class Call>
VexoAIClientError clientError(Call&& call)
{
    try {
        call();
    } catch (const VexoAIClientError& error) {
        return error;
    }
    ADD_FAILURE() << "no VexoAIClientError";
    return VexoAIClientError::invalidEndpoint();
}

} // namespace

// Twelve history entries: the two oldest fall outside the kept window. Of the remaining ten, the
// error turn and the blank turn are expected to vanish, and the 3000-character turn to shrink to
// 2400.
TEST(VexoAgentChatEngine, MessagesAndANativeCycle)
{
    Fixture f;
    using Role = VexoAgentChatMessage::Role;
    std::vector<VexoAgentChatMessage> history{
        historyMessage(Role::user, "oldest, dropped"),
        historyMessage(Role::assistant, "second oldest, dropped"),
        historyMessage(Role::user, "  kept with its leading blanks"),
        historyMessage(Role::assistant, "failed", true),
        historyMessage(Role::user, " \n\t "),
        historyMessage(Role::assistant, std::string(3000, 'a')),
    };
    // Six short alternating turns, m0 to m5, bring the history to twelve entries and are expected
    // verbatim at the end of the history part.
    for (int i = 0; i < 6; ++i) {
        history.push_back(historyMessage(i % 2 == 0 ? Role::user : Role::assistant, "m" + std::to_string(i)));
    }
    ASSERT_EQ(history.size(), 12u);

    // Four raw elements: string arguments; object arguments without an id; no function (not
    // runnable); and arguments that are not JSON.
    const json::Value calls = json::Value::array({
        call("c1", "search", R"({"q":"x","n":2})"),
        {{"type", "function"}, {"function", {{"name", "open"}, {"arguments", {{"path", "/tmp"}, {"flag", 1}}}}}},
        {{"id", "skipped"}, {"type", "function"}},
        call("c3", "open", "not json"),
    });
    // The first reply asks for tools with text "let me look". The second answers with surrounding
    // whitespace that the result is expected to lose.
    f.service.queue({native(calls, "let me look"), text("  Finished here \n ")});
    EXPECT_EQ(f.run(f.openAI(), 8, history), "Finished here");

    ASSERT_EQ(f.service.requests().size(), 2u);
    const auto first = f.service.body(0);
    EXPECT_EQ(first.at("model"), "m");
    EXPECT_EQ(first.at("stream"), false);
    EXPECT_EQ(first.at("tool_choice"), "auto");
    EXPECT_EQ(first.at("tools"), json::Value::array({f.tools[0].toOpenAIDictionary(), f.tools[1].toOpenAIDictionary()}));
    json::Value expected = json::Value::array();
    expected.push_back({{"role", "system"}, {"content", "system prompt"}});
    expected.push_back({{"role", "user"}, {"content", "  kept with its leading blanks"}});
    // 3000 characters cut to 2400 with no marker appended, while the user turn keeps its leading
    // blanks.
    expected.push_back({{"role", "assistant"}, {"content", std::string(2400, 'a')}});
    for (int i = 0; i < 6; ++i) {
        expected.push_back({{"role", i % 2 == 0 ? "user" : "assistant"}, {"content", "m" + std::to_string(i)}});
    }
    expected.push_back({{"role", "user"}, {"content", "the question"}});
    EXPECT_EQ(first.at("messages"), expected);
    const auto headers = f.service.requests().at(0);
    EXPECT_EQ(headers.header("Authorization"), "Bearer sk");
    EXPECT_EQ(headers.header("Content-Type"), "application/json");
    // The OpenAI provider sends no app header. That header appears only for the credits provider
    // with the account token.
    EXPECT_FALSE(headers.header("X-Vexorid-App"));

    // Three calls ran in the model's order; the element without a function stayed only in the raw list.
    ASSERT_EQ(f.executed.size(), 3u);
    // Argument text is parsed into an object, with the number 2 kept as a number.
    EXPECT_EQ(f.executed[0], (VexoAgentToolCall{"c1", "search", {{"q", Value::string("x")}, {"n", Value::number(2)}}}));
    EXPECT_EQ(f.executed[1].name, "open");
    // A missing id is replaced by a generated UUID, which is later echoed as the tool message's
    // tool_call_id.
    EXPECT_TRUE(vexo::uuid::isValid(f.executed[1].id));
    // The integer 1 is expected back as boolean true; ParsesNativeCalls shows the same for array
    // elements.
    EXPECT_EQ(f.executed[1].arguments,
              (Value::Object{{"path", Value::string("/tmp")}, {"flag", Value::boolean(true)}}));
    // Unparsable argument text still runs the call, with empty arguments.
    EXPECT_EQ(f.executed[2], (VexoAgentToolCall{"c3", "open", {}}));
    ASSERT_EQ(f.steps.size(), 3u);
    // Summaries list arguments sorted by key, so n comes before q.
    EXPECT_EQ(f.steps[0].summary, "search(n=2, q=x)");
    EXPECT_EQ(f.steps[1].summary, "open(flag=true, path=/tmp)");
    // A call without arguments is summarized by its bare name.
    EXPECT_EQ(f.steps[2].summary, "open");
    EXPECT_NE(f.steps[0].id, f.steps[1].id);

    const auto second = f.service.body(1).at("messages");
    // The second request repeats the first messages, then adds one assistant message and three
    // tool messages, one per executed call: four more.
    ASSERT_EQ(second.size(), expected.size() + 4);
    // The assistant message carries all four raw elements, including the one that never ran, and
    // keeps its text.
    EXPECT_EQ(second[expected.size()], (json::Value{{"role", "assistant"}, {"tool_calls", calls}, {"content", "let me look"}}));
    EXPECT_EQ(second[expected.size() + 1],
              (json::Value{{"role", "tool"}, {"tool_call_id", "c1"}, {"name", "search"}, {"content", "did search"}}));
    EXPECT_EQ(second[expected.size() + 2].at("tool_call_id"), f.executed[1].id);
    EXPECT_EQ(second[expected.size() + 3].at("tool_call_id"), "c3");
}

TEST(VexoAgentChatEngine, StepLimitsAndEnds)
{
    // Every reply asks for two tools.
    const auto twoCalls = native(json::Value::array({call("a", "open", "{}"), call("b", "search", "{}")}));
    struct Case {
        int maxSteps;
        std::size_t requests;
    };
    // maxSteps 0 and -5 act like 1: one request. 3 gives three requests with 2 × 3 = 6 calls. 100
    // stops at 14 requests, so a lower cap applies.
    for (const auto& c : {Case{0, 1}, Case{-5, 1}, Case{1, 1}, Case{3, 3}, Case{100, 14}}) {
        Fixture f;
        // A standing reply, so every request in the loop gets two calls.
        f.service.setStanding(twoCalls);
        EXPECT_EQ(f.run(f.openAI(), c.maxSteps), kLimitText) << c.maxSteps;
        EXPECT_EQ(f.service.requests().size(), c.requests) << c.maxSteps;
        // The last cycle's calls ran and were reported too.
        EXPECT_EQ(f.executed.size(), 2 * c.requests) << c.maxSteps;
        EXPECT_EQ(f.steps.size(), 2 * c.requests) << c.maxSteps;
    }

    // An empty reply is "Done."; in Turkish too.
    Fixture f;
    // Whitespace-only content and a body whose only field is an empty "response" both end the turn
    // with the localized "Done.".
    f.service.queue({text(" \n "), {200, R"({"response":""})", {}}});
    EXPECT_EQ(f.run(f.openAI()), "Done.");
    // The current language is read at run time, so the next run answers in Turkish.
    VexoLanguages::setCurrent(VexoLanguage::tr);
    EXPECT_EQ(f.run(f.openAI()), "Tamamlandı.");
    f.service.setStanding(twoCalls);
    EXPECT_EQ(f.run(f.openAI(), 1),
              "Bu tur için maksimum araç adımına ulaşıldı. Devam etmek için yeni bir talimat verebilirsiniz.");
    // Restores English because language is process-wide and other tests expect English text.
    VexoLanguages::setCurrent(VexoLanguage::en);
}

TEST(VexoAgentChatEngine, FallbackCallsCutOutputsAndPersonNeeded)
{
    Fixture f;
    // A fenced json block after prose. The padded tool name " search " is expected to be trimmed.
    const std::string fenced = "I will search.\n```json\n{\"tool\": \" search \", \"arguments\": {\"q\": \"x\"}}\n```";
    // The second reply is a bare object with no arguments; the third is the final answer.
    f.service.queue({text(fenced), text(R"({"tool":"open"})"), text("done")});
    int calls = 0;
    // The first output is 6001 characters, with a two-code-point last grapheme. It is cut to 6000
    // and marked, dropping the whole grapheme. The second, exactly 6000 characters, goes back
    // whole.
    f.tool = [&](const VexoAgentToolCall&) {
        // 6001 characters, the last one a two-code-point grapheme, then exactly 6000.
        return VexoAgentToolResult{true, ++calls == 1 ? std::string(6000, 'o') + "e\xCC\x81" : std::string(6000, 'p'),
                                   false};
    };
    EXPECT_EQ(f.run(f.openAI()), "done");
    ASSERT_EQ(f.executed.size(), 2u);
    EXPECT_EQ(f.executed[0].name, "search");
    EXPECT_EQ(f.executed[0].arguments, (Value::Object{{"q", Value::string("x")}}));
    EXPECT_TRUE(f.executed[1].arguments.empty());
    EXPECT_EQ(f.steps[0].summary, "search(q=x)");

    const auto second = f.service.body(1).at("messages");
    const auto n = second.size();
    // With fallback calls, the assistant text goes back verbatim, and the result returns as a user
    // message prefixed "[Tool result for search]:".
    EXPECT_EQ(second[n - 2], (json::Value{{"role", "assistant"}, {"content", fenced}}));
    EXPECT_EQ(second[n - 1],
              (json::Value{{"role", "user"},
                           {"content", "[Tool result for search]:\n" + std::string(6000, 'o') + "\n…[truncated]"}}));
    const auto third = f.service.body(2).at("messages");
    EXPECT_EQ(third.back().at("content"), "[Tool result for open]:\n" + std::string(6000, 'p'));

    // A person is needed: the other calls of the reply still run, the full output ends the run.
    Fixture g;
    // open reports that a person is needed (third field true); search succeeds.
    g.service.queue({native(json::Value::array({call("a", "open", "{}"), call("b", "search", "{}")}))});
    const std::string longStop = "Please sign in. " + std::string(7000, 's');
    g.tool = [&](const VexoAgentToolCall& c) {
        return c.name == "open" ? VexoAgentToolResult{false, longStop, true} : VexoAgentToolResult{true, "ok", false};
    };
    // The 7016-character stop text comes back uncut, unlike the 6000-character limit for outputs
    // sent back. search still ran, and no second request followed.
    EXPECT_EQ(g.run(g.openAI()), longStop);
    EXPECT_EQ(g.executed.size(), 2u);
    EXPECT_EQ(g.service.requests().size(), 1u);
}

TEST(VexoAgentChatEngine, UndeclaredToolsNeverRun)
{
    Fixture f;
    // An undeclared native call beside a declared one, then an undeclared fallback call: only open
    // may execute.
    f.service.queue({native(json::Value::array({call("a", "deleteEverything", R"({"path":"/"})"), call("b", "open", "{}")})),
                     text(R"({"tool":"runShell","arguments":{"cmd":"rm -rf ~"}})"), text("ok")});
    EXPECT_EQ(f.run(f.openAI()), "ok");
    ASSERT_EQ(f.executed.size(), 1u);
    EXPECT_EQ(f.executed[0].name, "open");
    ASSERT_EQ(f.steps.size(), 3u);
    // Refused calls are still reported as steps, with ok false.
    EXPECT_EQ(f.steps[0].toolName, "deleteEverything");
    EXPECT_FALSE(f.steps[0].ok);
    EXPECT_TRUE(f.steps[1].ok);
    EXPECT_FALSE(f.steps[2].ok);
    const auto second = f.service.body(1).at("messages");
    // Order in the second request is the assistant message, deleteEverything's result, then open's
    // result, so the refusal sits second from last.
    EXPECT_EQ(second[second.size() - 2].at("content"), "Unknown tool: deleteEverything");
    EXPECT_EQ(f.service.body(2).at("messages").back().at("content"), "[Tool result for runShell]:\nUnknown tool: runShell");
}

TEST(VexoAgentChatEngine, CredentialsPerProvider)
{
    Fixture f;
    // Every request gets "hi", so only credentials and headers vary.
    f.service.setStanding(text("hi"));
    const auto ollama = VexoAIConfig::make(VexoAIProvider::ollamaLocal, f.service.url(), "llama");
    const auto credits = VexoAIConfig::make(VexoAIProvider::vexoraCredits, f.service.url(), "auto");

    // A whitespace-only key counts as no key for OpenAI. Credits without a saved token also lack a
    // key, and a malformed URL fails first, so none of the four reaches the service.
    EXPECT_EQ(clientError([&] { f.run(f.openAI(), 8, {}, " \n "); }).kind(), Kind::missingAPIKey);
    EXPECT_EQ(clientError([&] { f.run(f.openAI(), 8, {}, std::nullopt); }).kind(), Kind::missingAPIKey);
    EXPECT_EQ(clientError([&] { f.run(credits, 8, {}, std::nullopt); }).kind(), Kind::missingAPIKey);
    EXPECT_EQ(clientError([&] { f.run(VexoAIConfig::make(VexoAIProvider::openAI, "not a url")); }).kind(),
              Kind::invalidEndpoint);
    EXPECT_TRUE(f.service.requests().empty());

    // Ollama ignores the key: no Authorization header and no tool_choice, though tools are still
    // sent.
    EXPECT_EQ(f.run(ollama, 8, {}, "ignored"), "hi");
    auto sent = f.service.requests().back();
    EXPECT_FALSE(sent.header("Authorization"));
    EXPECT_FALSE(f.service.body(0).contains("tool_choice"));
    EXPECT_TRUE(f.service.body(0).contains("tools"));

    // With a saved account token, a blank key sends that token plus the app header. A non-blank
    // key, trimmed from " own ", takes precedence.
    f.manager->saveToken("account-token");
    EXPECT_EQ(f.run(credits, 8, {}, "  "), "hi");
    sent = f.service.requests().back();
    EXPECT_EQ(sent.header("Authorization"), "Bearer account-token");
    EXPECT_EQ(sent.header("X-Vexorid-App"), VexoCreditsAccountManager::currentAppHeader());
    EXPECT_EQ(f.run(credits, 8, {}, " own "), "hi");
    EXPECT_EQ(f.service.requests().back().header("Authorization"), "Bearer own");

    // The account token never leaves for another origin; the caller's own key may.
    ChatService elsewhere;
    elsewhere.setStanding(text("elsewhere"));
    const auto foreign = VexoAIConfig::make(VexoAIProvider::vexoraCredits, elsewhere.url(), "auto");
    // Without its own key, a credits config at a foreign origin fails before any request, so the
    // account token is not sent there.
    EXPECT_EQ(clientError([&] { f.run(foreign, 8, {}, std::nullopt); }).kind(), Kind::missingAPIKey);
    EXPECT_TRUE(elsewhere.requests().empty());
    EXPECT_EQ(f.run(foreign, 8, {}, "own"), "elsewhere");
}

TEST(VexoAgentChatEngine, EndlessCallsEndTheTurnAtTheCaps)
{
    // Thousands of calls in one reply: the first ones run, then the turn ends as at the step limit.
    {
        // 5000 calls in one reply: only maxToolCallsPerReply run, and the turn ends with the limit
        // text after one request.
        Fixture f;
        json::Value calls = json::Value::array();
        for (int index = 0; index < 5000; ++index) {
            calls.push_back(call("c" + std::to_string(index), "open", json::Value::object()));
        }
        f.service.setStanding(native(calls));
        EXPECT_EQ(f.run(f.openAI(), 14), kLimitText);
        EXPECT_EQ(f.executed.size(), VexoAgentChatEngine::maxToolCallsPerReply);
        EXPECT_EQ(f.steps.size(), VexoAgentChatEngine::maxToolCallsPerReply);
        EXPECT_EQ(f.service.requests().size(), 1u);
    }
    // A reply whose calls would make the next request larger than the bound: no next request.
    {
        // 48 calls, each carrying 200,000 bytes of path, about 9.6 MB to echo back, which exceeds
        // maxConversationBytes. All 48 run, but no second request is sent.
        Fixture f;
        json::Value calls = json::Value::array();
        const std::string large(200'000, 'x');
        for (int index = 0; index < 48; ++index) {
            calls.push_back(call("c" + std::to_string(index), "open", json::Value{{"path", large}}));
        }
        f.service.setStanding(native(calls));
        EXPECT_EQ(f.run(f.openAI(), 14), kLimitText);
        EXPECT_EQ(f.executed.size(), 48u);
        EXPECT_EQ(f.service.requests().size(), 1u);
    }
    // Calls that stay within both bounds go on to the step limit, each request below the bound.
    {
        // 64 small calls per reply. Each output is 7000 four-byte characters, cut to 6000
        // characters, so 24,000 bytes each and about 1.5 MB a cycle.
        Fixture f;
        json::Value calls = json::Value::array();
        for (int index = 0; index < 64; ++index) {
            calls.push_back(call("c" + std::to_string(index), "open", json::Value::object()));
        }
        f.service.setStanding(native(calls));
        std::string wide;
        for (int index = 0; index < 7000; ++index) {
            wide += "\xF0\x9F\x98\x80"; // four bytes a character
        }
        f.tool = [wide](const VexoAgentToolCall&) { return VexoAgentToolResult{true, wide, false}; };
        EXPECT_EQ(f.run(f.openAI(), 14), kLimitText);
        const auto requests = f.service.requests();
        // 64 outputs cut to 6000 characters of four bytes: about 1.5 MB a cycle, so the bound comes first.
        EXPECT_GT(requests.size(), 1u);
        EXPECT_LT(requests.size(), 14u);
        for (const auto& request : requests) {
            // Each request stays within the bound plus 4096 bytes of slack.
            EXPECT_LE(request.body.size(), VexoAgentChatEngine::maxConversationBytes + 4096);
        }
        // Each reply's 64 calls ran, including those of the last reply before the bound ended the
        // turn.
        EXPECT_EQ(f.executed.size(), requests.size() * 64);
    }
}

TEST(VexoAgentChatEngine, OllamaRetriesWithoutToolsOnce)
{
    Fixture f;
    const auto ollama = VexoAIConfig::make(VexoAIProvider::ollamaLocal, f.service.url(), "llama");
    // The 400 text Ollama gives for a model without tool support.
    const ChatService::Reply rejected{400, R"({"error":"registry.ollama.ai/library/x does not support Tools"})", {}};
    // The retry's answer uses Ollama's {"message":...} shape instead of choices, and its content
    // is trimmed.
    f.service.queue({rejected, {200, R"({"message":{"role":"assistant","content":" plain "}})", {}}});
    EXPECT_EQ(f.run(ollama), "plain");
    ASSERT_EQ(f.service.requests().size(), 2u);
    EXPECT_TRUE(f.service.body(0).contains("tools"));
    EXPECT_FALSE(f.service.body(1).contains("tools"));
    EXPECT_FALSE(f.service.body(1).contains("tool_choice"));
    // The retry resends the same messages and drops only tools and tool_choice.
    EXPECT_EQ(f.service.body(1).at("messages"), f.service.body(0).at("messages"));

    // Two rejections: only one retry is made, and the second 400 surfaces as an httpError. "never
    // asked" stays queued, so f is not run again.
    f.service.queue({rejected, rejected, text("never asked")});
    EXPECT_EQ(clientError([&] { f.run(ollama); }),
              VexoAIClientError::httpError(400, "registry.ollama.ai/library/x does not support Tools"));
    EXPECT_EQ(f.service.requests().size(), 4u);

    // A fresh fixture, since f still holds the leftover reply. OpenAI gets no retry: one request,
    // one error.
    Fixture g;
    g.service.queue({rejected, text("never asked")});
    EXPECT_EQ(clientError([&] { g.run(g.openAI()); }).kind(), Kind::httpError);
    EXPECT_EQ(g.service.requests().size(), 1u);
}

TEST(VexoAgentChatEngine, UnreadableRepliesAndErrorStatuses)
{
    Fixture f;
    struct Case {
        ChatService::Reply reply;
        VexoAIClientError error;
    };
    // Bodies with no readable message (an array, empty choices, a choice without a message,
    // non-JSON, 300 nested arrays) all give emptyResponse. 402 and 500 map to their own errors.
    const Case cases[] = {
        {{200, "[1,2]", {}}, VexoAIClientError::emptyResponse()},
        {{200, R"({"choices":[],"result":"x"})", {}}, VexoAIClientError::emptyResponse()},
        {{200, R"({"choices":[{}],"text":"x"})", {}}, VexoAIClientError::emptyResponse()},
        {{200, "not json", {}}, VexoAIClientError::emptyResponse()},
        {{200, std::string(300, '[') + std::string(300, ']'), {}}, VexoAIClientError::emptyResponse()},
        {{402, R"({"error":{"message":"top up"}})", {}}, VexoAIClientError::insufficientCredits("top up")},
        {{402, R"({"error":{"code":"app_budget_exceeded","app":"Tresk"}})", {}},
         VexoAIClientError::appBudgetExceeded("Tresk", std::nullopt)},
        {{500, "upstream down", {}}, VexoAIClientError::httpError(500, "upstream down")},
    };
    // One fixture serves all cases: each queues one reply, and each failing run consumes exactly
    // one.
    for (const auto& c : cases) {
        f.service.queue({c.reply});
        EXPECT_EQ(clientError([&] { f.run(f.openAI()); }), c.error) << c.reply.body.substr(0, 40);
    }
    EXPECT_TRUE(f.executed.empty());
}

TEST(VexoAgentChatEngine, CreditsBalanceReachesTheStoreBeforeTheReplyIsJudged)
{
    // A manual executor, so main-thread tasks run only when this test drives them.
    auto executor = std::make_shared<VexoManualExecutor>();
    VexoMainExecutor::install(executor);
    Fixture f;
    f.manager->saveToken("t");
    // The body is unreadable, but the headers carry the balance. The expected 4.5 × 1,000,000 =
    // 4,500,000 micros matches the USD header.
    f.service.queue({{200, "[\"not an object\"]", {{"X-Vexorid-Available-Usd", "4.5"}, {"X-Vexorid-Credits-Available", "450"}}}});
    const auto credits = VexoAIConfig::make(VexoAIProvider::vexoraCredits, f.service.url(), "auto");
    // Runs on another thread because the run waits for work on the main executor, which this
    // thread drives.
    auto outcome = std::async(std::launch::async, [&] { return clientError([&] { f.run(credits, 8, {}, std::nullopt); }); });
    // The run waits for the main thread, which this test drives.
    while (outcome.wait_for(0s) != std::future_status::ready) {
        // Runs queued main-thread tasks in 50 ms slices until the run finishes.
        executor->waitAndRun(50ms);
    }
    EXPECT_EQ(outcome.get().kind(), Kind::emptyResponse);
    // The store is shared process-wide, so the balance written during the run is read here.
    const auto& profile = VexoCreditsAccountStore::shared()->profile.get();
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->availableMicros, 4'500'000);
    // Uninstalls the manual executor so later tests don't depend on it.
    VexoMainExecutor::install(nullptr);
}

TEST(VexoAgentChatEngine, StopEndsTheRunBeforeTheNextRequestOrCall)
{
    Fixture f;
    std::stop_source stopped;
    // An already-stopped token throws CancellationError before any request is sent.
    stopped.request_stop();
    EXPECT_THROW(f.run(f.openAI(), 8, {}, "sk", stopped.get_token()), vexo::CancellationError);
    EXPECT_TRUE(f.service.requests().empty());

    // A stop during a tool call lets that call finish and keeps the next one from starting.
    std::stop_source source;
    // Two calls; the tool requests the stop while the first one runs.
    f.service.queue({native(json::Value::array({call("a", "open", "{}"), call("b", "search", "{}")}))});
    f.tool = [&](const VexoAgentToolCall&) {
        source.request_stop();
        return VexoAgentToolResult{true, "ok", false};
    };
    EXPECT_THROW(f.run(f.openAI(), 8, {}, "sk", source.get_token()), vexo::CancellationError);
    // The first call finished and was reported; the second never started.
    EXPECT_EQ(f.executed.size(), 1u);
    EXPECT_EQ(f.steps.size(), 1u);
}

TEST(VexoAgentChatEngine, ParsesNativeCalls)
{
    // Five elements: string arguments; no id with array arguments; numeric id 7; no name; and a
    // function that is a string.
    const auto message = json::parse(R"({"tool_calls":[
        {"id":"1","function":{"name":"a","arguments":"{\"q\":\"x\",\"n\":[1,2.5]}"}},
        {"function":{"name":"b","arguments":"[1]"}},
        {"id":7,"function":{"name":"c","arguments":{"k":null}}},
        {"id":"4","function":{"arguments":"{}"}},
        {"id":"5","function":"text"}]})");
    const auto parsed = VexoAgentChatEngine::parseNativeToolCalls(message);
    // raw keeps all five elements, while calls keeps the three with a function name.
    EXPECT_EQ(parsed.raw.size(), 5u);
    ASSERT_EQ(parsed.calls.size(), 3u);
    // Argument text is parsed; in the array, 1 is expected as boolean true and 2.5 as a number.
    EXPECT_EQ(parsed.calls[0], (VexoAgentToolCall{"1", "a",
                                                  {{"q", Value::string("x")},
                                                   {"n", Value::array({Value::boolean(true), Value::number(2.5)})}}}));
    // Arguments that parse to an array, not an object, give empty arguments.
    EXPECT_TRUE(parsed.calls[1].arguments.empty());
    // A missing id and the numeric id 7 both get generated UUIDs.
    EXPECT_TRUE(vexo::uuid::isValid(parsed.calls[1].id));
    EXPECT_TRUE(vexo::uuid::isValid(parsed.calls[2].id));
    EXPECT_EQ(parsed.calls[2].arguments, (Value::Object{{"k", Value::null()}}));

    // No tool_calls, an object instead of an array, or any element that is not an object empties
    // both lists, even next to a usable element.
    for (const char* other : {R"({})", R"({"tool_calls":{"id":"1"}})", R"({"tool_calls":[{"function":{"name":"a"}},3]})"}) {
        const auto none = VexoAgentChatEngine::parseNativeToolCalls(json::parse(other));
        EXPECT_TRUE(none.calls.empty()) << other;
        EXPECT_TRUE(none.raw.empty()) << other;
    }
}

TEST(VexoAgentChatEngine, ParsesFallbackCalls)
{
    struct Case {
        std::string text;
        std::optional<std::string> name;
        std::size_t arguments = 0;
    };
    // Each case gives the expected tool name, or nullopt when no call is found, and the expected
    // argument count.
    const Case cases[] = {
        {"```json\n{\"tool\":\"search\",\"arguments\":{\"q\":\"x\"}}\n```", "search", 1},
        {"  {\"tool\":\"search\"}  \n", "search", 0},
        {"Sure:\n```json {\"tool\":\"open\",\"arguments\":[1]} ``` thanks", "open", 0},
        {"{\"tool\":\"  \"}", std::nullopt},
        {"{\"tool\":5}", std::nullopt},
        {"use the tool search", std::nullopt},
        {"{tool: \"search\"}", std::nullopt},
        // Three grave accents without json open no fence: only a whole object is read.
        {"```\n{\"tool\":\"search\"}\n```", std::nullopt},
        {"{\"tool\":\"search\"} and more}", std::nullopt},
        // An opening fence without a closing one falls back to the whole text.
        {"{\"tool\":\"search\", \"note\":\"```json\"}", "search", 0},
        {"```JSON\n{\"tool\":\"search\"}\n```", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto call = VexoAgentChatEngine::parseFallbackJSONToolCall(c.text);
        // Compares the name, or nullopt when parsing found no call, so both outcomes share one
        // check.
        EXPECT_EQ(call ? std::optional(call->name) : std::nullopt, c.name) << c.text;
        if (call) {
            EXPECT_EQ(call->arguments.size(), c.arguments) << c.text;
            // Fallback calls never carry an id from the model, so each gets a generated UUID.
            EXPECT_TRUE(vexo::uuid::isValid(call->id));
        }
    }
}

TEST(VexoAgentChatEngine, SummariesSortTwoMaskSecretsAndCut)
{
    // 50 characters, expected cut to the first 36 plus an ellipsis.
    const std::string url(50, 'u');
    struct Case {
        VexoAgentToolCall call;
        std::string summary;
    };
    // At most two arguments after sorting (a, b, c shows a, b). Secret-like keys in any case
    // become four bullets. Arrays and objects show as an ellipsis. Cuts count graphemes: 35 a's
    // plus e-acute fills 36, so z is dropped.
    const Case cases[] = {
        {{"1", "open", {}}, "open"},
        {{"1", "open", {{"b", Value::number(1)}, {"a", Value::string("x")}, {"c", Value::boolean(true)}}}, "open(a=x, b=1)"},
        {{"1", "open", {{"api_token", Value::string("abc")}, {"url", Value::string(url)}}},
         "open(api_token=••••, url=" + url.substr(0, 36) + "…)"},
        {{"1", "open", {{"list", Value::array({})}, {"map", Value::object({})}}}, "open(list=…, map=…)"},
        {{"1", "login", {{"Password", Value::string("p")}, {"userSecret", Value::string("s")}}},
         "login(Password=••••, userSecret=••••)"},
        {{"1", "call", {{"api_key", Value::string("k")}, {"Authorization", Value::string("Bearer k")}}},
         "call(Authorization=••••, api_key=••••)"},
        {{"1", "call", {{"x-api-key", Value::string("k")}, {"credentials", Value::string("c")}}},
         "call(credentials=••••, x-api-key=••••)"},
        {{"1", "call", {{"apiKey", Value::string("k")}}}, "call(apiKey=••••)"},
        {{"1", "say", {{"text", Value::string(std::string(35, 'a') + "e\xCC\x81" + "z")}}},
         "say(text=" + std::string(35, 'a') + "e\xCC\x81…)"},
        {{"1", "say", {{"text", Value::string(std::string(36, 'a'))}, {"n", Value::number(2.5)}}},
         "say(n=2.5, text=" + std::string(36, 'a') + ")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VexoAgentChatEngine::summarizeCall(c.call), c.summary);
    }
}

TEST(VexoAgentChatEngine, AdviceForFailures)
{
    struct Case {
        std::string description;
        std::string advice;
    };
    const std::string signIn = "Authentication failed. Check your Vexora sign-in or API key in Settings → AI Assistant.";
    // The first four descriptions get the local-server advice; 401, Unauthorized and
    // invalid_api_key get the sign-in advice; other text passes through unchanged.
    const Case cases[] = {
        {"Could not connect to the server.", kLocalAdvice},
        {"Failed: Connection refused", kLocalAdvice},
        {"port 11434 closed", kLocalAdvice},
        {"code 12345", kLocalAdvice},
        {"HTTP 401", signIn},
        {"Unauthorized access", signIn},
        {"invalid_api_key", signIn},
        {"Something else broke.", "Something else broke."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VexoAgentChatEngine::friendlyErrorMessage(std::runtime_error(c.description), VexoLanguage::en), c.advice)
            << c.description;
    }
    // The same 401 match gives the Turkish sign-in advice.
    EXPECT_EQ(VexoAgentChatEngine::friendlyErrorMessage(std::runtime_error("HTTP 401"), VexoLanguage::tr),
              "Kimlik doğrulama başarısız. Ayarlar → AI Asistan bölümünden Vexora oturumunuzu veya API anahtarınızı "
              "kontrol edin.");
    // The client's own errors speak for themselves, even when their text holds a matching number.
    const auto http = VexoAIClientError::httpError(401, "port 1234");
    // An httpError keeps its own localized description, even though "401" and "port" appear in it.
    EXPECT_EQ(VexoAgentChatEngine::friendlyErrorMessage(http, VexoLanguage::tr), http.localizedDescription(VexoLanguage::tr));

    // Account errors are judged by their text in the user's language.
    const auto expired = VexoCreditsError::unauthorized();
    // A credits error is matched as if its Turkish description were the error text.
    EXPECT_EQ(VexoAgentChatEngine::friendlyErrorMessage(expired, VexoLanguage::tr),
              VexoAgentChatEngine::friendlyErrorMessage(std::runtime_error(expired.description(VexoLanguage::tr)),
                                                        VexoLanguage::tr));
    const auto gateway = VexoCreditsError::invalidGatewayURL();
    EXPECT_EQ(VexoAgentChatEngine::friendlyErrorMessage(gateway, VexoLanguage::tr),
              gateway.description(VexoLanguage::tr));
    // The Turkish description differs from what(), so the test above shows the localized text is
    // the one used.
    EXPECT_NE(gateway.description(VexoLanguage::tr), gateway.what());

    // A refused connection on any port gets the local-server advice.
    Fixture f;
    // A loopback URL on a port with no listener, expected to fail as TransportError cannotConnect.
    const auto closed = VexoAIConfig::make(VexoAIProvider::ollamaLocal,
                                           "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/api/chat");
    try {
        f.run(closed);
        ADD_FAILURE() << "no error";
    } catch (const vexo::http::TransportError& error) {
        EXPECT_EQ(error.kind(), vexo::http::TransportError::Kind::cannotConnect);
        // what() is printed on failure to show which text failed to match.
        EXPECT_EQ(VexoAgentChatEngine::friendlyErrorMessage(error, VexoLanguage::en), kLocalAdvice) << error.what();
        EXPECT_EQ(VexoAgentChatEngine::friendlyErrorMessage(error, VexoLanguage::tr),
                  "Yerel AI motoruna (Ollama / LM Studio) ulaşılamadı. Uygulamanın açık olduğundan emin olun veya AI "
                  "Ayarları'ndan Vexora Kredisi seçin.");
    }
}
