// One user turn of a tool-using conversation: sends the conversation and the client's tools to a chat
// endpoint, has the client run each call the model asks for, and feeds the results back until the model
// answers, a tool needs a person, or the step limit is reached.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "VexoKit/Cloud/HttpClient.h"
#include "VexoKit/Cloud/VexoAIClient.h"
#include "VexoKit/Cloud/VexoAgentTypes.h"
#include "VexoKit/Cloud/VexoCreditsAccountManager.h"
#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/Platform/Json.h"

// Holds no state between runs; any number of runs may go on at once.
class VexoAgentChatEngine {
public:
    using StepHandler = std::function<void(const VexoAgentStepRecord& step)>;
    using ToolExecutor = std::function<VexoAgentToolResult(const VexoAgentToolCall& call)>;

    // History messages sent, characters kept of each, characters of a tool output sent back.
    static constexpr std::size_t historyWindow = 10;
    static constexpr std::size_t historyMessageCharacters = 2400;
    static constexpr std::size_t toolOutputCharacters = 6000;
    static constexpr int maxStepsLimit = 14;
    // Bounds on one turn against a model (or a page it read) that asks for endless work: the calls run of
    // one reply, the size of the conversation sent back (its JSON text), and the size of one reply. A reply
    // with more calls runs the first ones and ends the turn like the step limit; so does a conversation
    // that outgrew its bound; a larger reply fails as too large.
    static constexpr std::size_t maxToolCallsPerReply = 64;
    static constexpr std::size_t maxConversationBytes = 8u * 1024u * 1024u;
    static constexpr std::size_t maxReplyBytes = 16u * 1024u * 1024u;

    // Without a manager the shared one supplies the credits token.
    VexoAgentChatEngine(vexo::http::Client session, std::shared_ptr<VexoCreditsAccountManager> accountManager);

    // Blocks the calling thread, which must not be the main executor's: the credits provider's live balance
    // is handed to the shared credits store there and the run waits for it. The callbacks are called on
    // this thread, one after the other. Returns the text for the user; throws VexoAIClientError,
    // VexoCreditsError (a gateway the account token may not go to), vexo::http::TransportError, or
    // vexo::CancellationError once the stop is requested.
    std::string runAgentLoop(const std::string& systemPrompt, const std::vector<VexoAgentChatMessage>& history,
                             const std::string& userMessage, const std::vector<VexoAgentToolDefinition>& tools,
                             const VexoAIConfig& config, const std::optional<std::string>& apiKey, int maxSteps,
                             const StepHandler& onToolStep, const ToolExecutor& executeTool,
                             std::stop_token stop = {}) const;

    struct NativeToolCalls {
        std::vector<VexoAgentToolCall> calls;
        // The message's "tool_calls" as received, skipped elements included.
        std::vector<vexo::json::Value> raw;
    };
    static NativeToolCalls parseNativeToolCalls(const vexo::json::Value& message);
    // A {"tool": ..., "arguments": {...}} object written as the reply, or inside a ```json fence.
    static std::optional<VexoAgentToolCall> parseFallbackJSONToolCall(const std::string& text);
    // Advice for the user when a run failed.
    static std::string friendlyErrorMessage(const std::exception& error, VexoLanguage language);

    // "name(a=1, b=x)": the first two arguments by key, secrets masked, long values cut.
    static std::string summarizeCall(const VexoAgentToolCall& call);

private:
    struct SingleTurnResult {
        std::string content;
        std::vector<VexoAgentToolCall> toolCalls;
        std::vector<vexo::json::Value> rawToolCalls;
    };

    SingleTurnResult sendSingleTurn(const vexo::json::Value& messages, const vexo::json::Value& tools,
                                    const VexoAIConfig& config, const std::optional<std::string>& apiKey,
                                    bool allowTools, std::stop_token stop) const;

    vexo::http::Client session_;
    std::shared_ptr<VexoCreditsAccountManager> accountManager_;
};
