/*
 * Runs one user turn against a chat-completions endpoint. runAgentLoop builds the message list
 * from the system prompt, a window of history and the new user text, then calls sendSingleTurn
 * repeatedly and runs the tool calls each reply asks for. sendSingleTurn posts the conversation
 * and reads the reply in any of three shapes; for the credits provider it also applies the billed
 * balance. Calls come from a structured tool_calls list (parseNativeToolCalls) or from JSON
 * written as text (parseFallbackJSONToolCall). summarizeCall labels each step for the step
 * callback, and friendlyErrorMessage turns a failure into advice for the user.
 */
#include "VexoKit/Cloud/VexoAgentChatEngine.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "VexoKit/Cloud/VexoCreditsAccountStore.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/UnicodeCase.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/Platform/Uuid.h"
#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoKit/System/VexoMainTasks.h"

namespace json = vexo::json;
namespace http = vexo::http;

namespace {

// Set as the idle timeout of every chat request this engine sends.
constexpr std::chrono::seconds kRequestIdleLimit{90};
// Replies of outside services are parsed only when they nest no deeper than this.
constexpr int kMaxReplyDepth = 256;
// summarizeCall shows at most two arguments and cuts string values longer than 36 characters: a
// 40-character value shows as its first 36 characters plus kEllipsis.
constexpr std::size_t kSummaryArguments = 2;
constexpr std::size_t kSummaryValueCharacters = 36;
constexpr char kMask[] = "••••";
constexpr char kEllipsis[] = "…";
// Appended by cutOutput, so a cut output is up to this mark's length longer than
// toolOutputCharacters.
constexpr char kTruncationMark[] = "\n…[truncated]";
// Argument keys whose values are never shown: summaries are shown to the user and kept with the chat.
constexpr std::string_view kSecretKeyParts[] = {"password", "secret",        "token",     "apikey",
                                                "api_key",  "api-key",       "authorization", "credential"};

// The depth check runs on the raw text before parsing, so a deeply nested reply is refused without
// being built; both that case and a text tryParse refuses give nullopt.
std::optional<json::Value> parseJson(std::string_view text)
{
    if (json::nestingDepthExceeds(text, kMaxReplyDepth)) {
        return std::nullopt;
    }
    return json::tryParse(text);
}

// Lenient reading of outside replies: a member of another type counts as absent.
const json::Value* member(const json::Value* object, std::string_view key) { return json::lenientMember(object, key); }

const json::Value* objectMember(const json::Value* object, std::string_view key)
{
    return json::lenientObjectMember(object, key);
}

const std::string* stringMember(const json::Value* object, std::string_view key)
{
    return json::lenientStringMember(object, key);
}

// Empty arrays pass, since all_of over nothing is true: [] gives true, [{}, 3] false, and a null
// pointer false.
bool isArrayOfObjects(const json::Value* value)
{
    return value != nullptr && value->is_array()
        && std::all_of(value->begin(), value->end(), [](const json::Value& element) { return element.is_object(); });
}

// Each member goes through fromFoundation, so a JSON 0 or 1 arrives as a boolean argument, not a
// number.
AnySendableValue::Object convertedArguments(const json::Value& object)
{
    AnySendableValue::Object arguments;
    for (const auto& [key, value] : object.items()) {
        arguments.emplace(key, AnySendableValue::fromFoundation(value));
    }
    return arguments;
}

// Counts characters, not bytes: a 6000-character output passes unchanged, while a 6001-character
// one becomes its first 6000 characters plus kTruncationMark.
std::string cutOutput(const std::string& output)
{
    if (vexo::utf8::characterCount(output) <= VexoAgentChatEngine::toolOutputCharacters) {
        return output;
    }
    return vexo::utf8::characterPrefix(output, VexoAgentChatEngine::toolOutputCharacters) + kTruncationMark;
}

// A substring match on the lowercased key: "userPassword" matches "password", and "tokens_used"
// also matches "token", so its value is masked too.
bool isSecretKey(const std::string& key)
{
    const std::string lower = vexo::unicode::lowercased(key);
    return std::any_of(std::begin(kSecretKeyParts), std::end(kSecretKeyParts),
                       [&](std::string_view part) { return lower.find(part) != std::string::npos; });
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Checked before each request and before each tool call, so a stop takes effect at the next such
// point, not in the middle of a tool.
void throwIfStopped(const std::stop_token& stop)
{
    if (stop.stop_requested()) {
        throw vexo::CancellationError();
    }
}

// Hands the balance to the shared credits store and waits until it is applied.
void applyLiveBalance(const VexoAIBillingBalance& balance, const std::stop_token& stop)
{
    // A false result from the store is reported as cancellation, the same way a stop request is.
    if (!vexoApplyLiveBillingBalance(balance, stop)) {
        throw vexo::CancellationError();
    }
}

// The text returned when a turn ends early: after the step limit, after a reply with too many
// calls, or once the conversation outgrows its bound.
std::string limitText(VexoLanguage language)
{
    return vexoText("Reached maximum tool steps for this turn. Ask a follow-up to continue.",
                    "Bu tur için maksimum araç adımına ulaşıldı. Devam etmek için yeni bir talimat verebilirsiniz.",
                    language);
}

// The conversation's JSON text is what the next request carries; counting stops at the bound.
bool exceedsConversationBound(const json::Value& messages)
{
    // Each message is measured by its compact dump plus one byte, using the same replacing error
    // handler as the request body, so invalid UTF-8 is counted instead of throwing. The system
    // prompt and the history count too.
    std::size_t total = 0;
    for (const auto& message : messages) {
        total += message.dump(-1, ' ', false, json::Value::error_handler_t::replace).size() + 1;
        if (total > VexoAgentChatEngine::maxConversationBytes) {
            return true;
        }
    }
    return false;
}

} // namespace

// accountManager may be null; sendSingleTurn then takes the key source from
// VexoCreditsAccountManager::shared().
VexoAgentChatEngine::VexoAgentChatEngine(http::Client session, std::shared_ptr<VexoCreditsAccountManager> accountManager)
    : session_(std::move(session)), accountManager_(std::move(accountManager))
{
}

std::string VexoAgentChatEngine::runAgentLoop(const std::string& systemPrompt,
                                              const std::vector<VexoAgentChatMessage>& history,
                                              const std::string& userMessage,
                                              const std::vector<VexoAgentToolDefinition>& tools,
                                              const VexoAIConfig& config, const std::optional<std::string>& apiKey,
                                              int maxSteps, const StepHandler& onToolStep,
                                              const ToolExecutor& executeTool, std::stop_token stop) const
{
    json::Value messages = json::Value::array();
    messages.push_back({{"role", "system"}, {"content", systemPrompt}});
    // With 25 history messages, first is 15 and messages 15 to 24 are considered; with 6, first is
    // 0 and all of them are.
    const std::size_t first = history.size() > historyWindow ? history.size() - historyWindow : 0;
    for (std::size_t index = first; index < history.size(); ++index) {
        const auto& message = history[index];
        // Left out, not replaced by older ones: the window is the last ten whatever they hold.
        if (message.isError || vexo::utf8::trimmed(message.text).empty()) {
            continue;
        }
        // rawValue gives only "user" or "assistant"; each kept text is cut to
        // historyMessageCharacters (2400) characters.
        messages.push_back({{"role", VexoAgentChatMessage::rawValue(message.role)},
                            {"content", vexo::utf8::characterPrefix(message.text, historyMessageCharacters)}});
    }
    messages.push_back({{"role", "user"}, {"content", userMessage}});

    // The same tool list goes with every request of the turn; declared keeps its names for the
    // check before each call.
    json::Value toolList = json::Value::array();
    std::set<std::string> declared;
    for (const auto& tool : tools) {
        toolList.push_back(tool.toOpenAIDictionary());
        declared.insert(tool.name);
    }

    // maxSteps of 0 or less becomes 1, and 20 becomes 14. cycles counts the replies whose tool
    // calls were run.
    const int limit = std::clamp(maxSteps, 1, maxStepsLimit);
    int cycles = 0;
    while (true) {
        throwIfStopped(stop);
        const SingleTurnResult reply = sendSingleTurn(messages, toolList, config, apiKey, true, stop);

        std::vector<VexoAgentToolCall> calls = reply.toolCalls;
        // Without native calls the content is tried as a JSON call; if that fails too, the trimmed
        // content is the answer, and an empty one becomes a localized "Done.".
        if (calls.empty()) {
            auto fallback = parseFallbackJSONToolCall(reply.content);
            if (!fallback) {
                std::string answer = vexo::utf8::trimmed(reply.content);
                return answer.empty() ? vexoText("Done.", "Tamamlandı.", VexoLanguages::current()) : answer;
            }
            calls.push_back(std::move(*fallback));
        }

        // Decided by the raw list, not the parsed calls. A native reply goes back with its
        // tool_calls as received, so each tool message can name its call id. A fallback reply goes
        // back as plain text, and its results as user messages.
        const bool native = !reply.rawToolCalls.empty();
        if (native) {
            json::Value entry{{"role", "assistant"}, {"tool_calls", reply.rawToolCalls}};
            if (!reply.content.empty()) {
                entry["content"] = reply.content;
            }
            messages.push_back(std::move(entry));
        } else {
            messages.push_back({{"role", "assistant"}, {"content", reply.content}});
        }

        // Calls past the bound are neither run nor answered: the turn ends after the first ones.
        const bool tooManyCalls = calls.size() > maxToolCallsPerReply;
        if (tooManyCalls) {
            // Only the first 64 calls run; tooManyCalls still ends the turn below, after their
            // results are added.
            calls.resize(maxToolCallsPerReply);
        }
        // Every call of the reply still runs; if several need a person, the last one's output is
        // returned, uncut.
        std::optional<std::string> stopText;
        for (const auto& call : calls) {
            throwIfStopped(stop);
            // Only what the client declared runs: a model, or a page it read, may name anything else.
            const VexoAgentToolResult result = declared.contains(call.name)
                ? executeTool(call)
                : VexoAgentToolResult{false, "Unknown tool: " + call.name, false};
            std::string output = cutOutput(result.output);
            // Each step gets a fresh id and the current time; ok mirrors the tool result.
            onToolStep(VexoAgentStepRecord{vexo::uuid::make(), call.name, summarizeCall(call), result.ok,
                                           vexo::Date::now()});
            if (native) {
                messages.push_back(
                    {{"role", "tool"}, {"tool_call_id", call.id}, {"name", call.name}, {"content", std::move(output)}});
            } else {
                messages.push_back(
                    {{"role", "user"}, {"content", "[Tool result for " + call.name + "]:\n" + output}});
            }
            if (result.requiresHumanAction) {
                stopText = result.output;
            }
        }
        if (stopText) {
            return *stopText;
        }
        // The check comes after the results were added but before they are sent. With maxSteps 3,
        // the third round of tools ends the turn with limitText, and its results never reach the
        // model.
        ++cycles;
        if (cycles == limit || tooManyCalls || exceedsConversationBound(messages)) {
            return limitText(VexoLanguages::current());
        }
    }
}

// Sends one request and returns the reply's text and tool calls. It validates the endpoint, builds
// the headers and body, and performs the request with a stop-linked cancellation. It maps status
// errors, retries once without tools for the local provider, and applies the credits balance. Then
// it reads the content from a choices array, a top-level message, or a top-level response string,
// in that order.
VexoAgentChatEngine::SingleTurnResult VexoAgentChatEngine::sendSingleTurn(const json::Value& messages,
                                                                          const json::Value& tools,
                                                                          const VexoAIConfig& config,
                                                                          const std::optional<std::string>& apiKey,
                                                                          bool allowTools, std::stop_token stop) const
{
    // Checked first, so a malformed endpoint fails before any key is looked up.
    if (config.endpointURL.empty() || !http::parseUrl(config.endpointURL)) {
        throw VexoAIClientError::invalidEndpoint();
    }
    // When no key results, the request goes without an Authorization header.
    const auto key = vexoAIBearerKey(config, apiKey,
                                     accountManager_ ? *accountManager_ : VexoCreditsAccountManager::shared());

    http::Request request;
    request.method = "POST";
    request.url = config.endpointURL;
    request.idleTimeout = kRequestIdleLimit;
    request.headers.push_back({"Content-Type", "application/json"});
    if (key) {
        request.headers.push_back({"Authorization", "Bearer " + *key});
    }
    if (config.provider == VexoAIProvider::vexoraCredits) {
        request.headers.push_back({"X-Vexorid-App", VexoCreditsAccountManager::currentAppHeader()});
    }
    json::Value body{{"model", config.model}, {"messages", messages}, {"stream", false}};
    // Tools go only when allowed and non-empty; tool_choice is left out for the ollamaLocal
    // provider.
    if (allowTools && !tools.empty()) {
        body["tools"] = tools;
        if (config.provider != VexoAIProvider::ollamaLocal) {
            body["tool_choice"] = "auto";
        }
    }
    // A tool's output or the user's text may hold invalid UTF-8; it goes out replaced, never as a failure.
    request.body = body.dump(-1, ' ', false, json::Value::error_handler_t::replace);

    // stop_callback runs the cancel at once if the stop was already requested, and otherwise on
    // the requesting thread during perform; it is removed when onStop leaves scope.
    auto cancellation = std::make_shared<http::Cancellation>();
    std::stop_callback onStop(stop, [cancellation] { cancellation->cancel(); });
    http::Response response;
    try {
        auto options = session_.options();
        // A copy of the client's options, so session_ is untouched; the reply cap is the smaller
        // of its own limit and maxReplyBytes.
        options.maxResponseBytes = std::min(options.maxResponseBytes, maxReplyBytes);
        response = http::Client(options).perform(request, cancellation);
    } catch (const http::TransportError& error) {
        // Only a cancellation caused by this stop becomes CancellationError; every other transport
        // error is rethrown unchanged.
        if (error.kind() == http::TransportError::Kind::cancelled && stop.stop_requested()) {
            throw vexo::CancellationError();
        }
        throw;
    }

    if (response.statusCode < 200 || response.statusCode > 299) {
        // The retry passes allowTools false, so it cannot retry again: there is at most one extra
        // request.
        if (config.provider == VexoAIProvider::ollamaLocal && allowTools && response.statusCode == 400
            && vexo::utf8::isValid(response.body) && contains(vexo::unicode::lowercased(response.body), "tool")) {
            // Older Ollama models reject tools: once more without them.
            return sendSingleTurn(messages, json::Value::array(), config, apiKey, false, stop);
        }
        throw VexoAIClient::parseHTTPError(response.statusCode, response.body);
    }

    const auto parsed = parseJson(response.body);
    // object is null when the body is not JSON, nests too deeply, or is not an object.
    const json::Value* object = parsed && parsed->is_object() ? &*parsed : nullptr;
    if (config.provider == VexoAIProvider::vexoraCredits) {
        // The balance the gateway stated counts even when the reply turns out unreadable.
        const auto balance = VexoAIClient::extractBillingBalance(&response.headers, object);
        if (balance.hasValue()) {
            // Called before the emptyResponse check, and it can throw CancellationError.
            applyLiveBalance(balance, stop);
        }
    }
    if (object == nullptr) {
        throw VexoAIClientError::emptyResponse();
    }

    SingleTurnResult result;
    const auto* choices = member(object, "choices");
    const json::Value* firstChoice =
        isArrayOfObjects(choices) && !choices->empty() && !(*choices)[0].empty() ? &(*choices)[0] : nullptr;
    const json::Value* message = objectMember(firstChoice, "message");
    if (message != nullptr) {
        // Content may be a string or an array of parts. Parts with a string "text" are joined by
        // newlines and other parts are skipped: [{"text":"a"},{"type":"image"},{"text":"b"}] gives
        // "a\nb".
        const auto* content = member(message, "content");
        if (content != nullptr && content->is_string()) {
            result.content = content->get<std::string>();
        } else if (isArrayOfObjects(content)) {
            bool firstPart = true;
            for (const auto& part : *content) {
                if (const auto* text = stringMember(&part, "text")) {
                    result.content += firstPart ? *text : "\n" + *text;
                    firstPart = false;
                }
            }
        }
    } else if ((message = objectMember(object, "message")) != nullptr) {
        if (const auto* text = stringMember(message, "content")) {
            result.content = *text;
        }
    } else if (const auto* text = stringMember(object, "response")) {
        result.content = *text;
        return result;
    } else {
        throw VexoAIClientError::emptyResponse();
    }
    // message points at whichever message object was found in the branches above.
    auto parsedCalls = parseNativeToolCalls(*message);
    result.toolCalls = std::move(parsedCalls.calls);
    result.rawToolCalls = std::move(parsedCalls.raw);
    return result;
}

// raw keeps the whole list once it is an array of objects. An element without a string
// function.name is left out of calls but stays in raw. A missing id gets a fresh UUID. String
// arguments are parsed as JSON, and anything but an object leaves the arguments empty:
// "{\"q\":\"x\"}" gives q=x, while "[1]" gives none.
VexoAgentChatEngine::NativeToolCalls VexoAgentChatEngine::parseNativeToolCalls(const json::Value& message)
{
    NativeToolCalls parsed;
    const auto* list = member(&message, "tool_calls");
    if (!isArrayOfObjects(list)) {
        return parsed;
    }
    parsed.raw.assign(list->begin(), list->end());
    for (const auto& element : parsed.raw) {
        const auto* function = objectMember(&element, "function");
        const auto* name = stringMember(function, "name");
        if (name == nullptr) {
            continue;
        }
        VexoAgentToolCall call;
        const auto* id = stringMember(&element, "id");
        call.id = id != nullptr ? *id : vexo::uuid::make();
        call.name = *name;
        const auto* arguments = member(function, "arguments");
        if (arguments != nullptr && arguments->is_string()) {
            if (const auto document = parseJson(arguments->get_ref<const std::string&>());
                document && document->is_object()) {
                call.arguments = convertedArguments(*document);
            }
        } else if (arguments != nullptr && arguments->is_object()) {
            call.arguments = convertedArguments(*arguments);
        }
        parsed.calls.push_back(std::move(call));
    }
    return parsed;
}

std::optional<VexoAgentToolCall> VexoAgentChatEngine::parseFallbackJSONToolCall(const std::string& text)
{
    const std::string trimmed = vexo::utf8::trimmed(text);
    // A cheap test before any parsing: text without the quoted key "tool" cannot qualify.
    if (!contains(trimmed, "\"tool\"")) {
        return std::nullopt;
    }
    std::optional<std::string> candidate;
    // Only the first fence is looked at; the content starts 7 characters later, past "```json". A
    // fence without a closing ``` falls back to the whole text.
    if (const auto open = trimmed.find("```json"); open != std::string::npos) {
        const auto start = open + 7;
        if (const auto close = trimmed.find("```", start); close != std::string::npos) {
            candidate = vexo::utf8::trimmed(std::string_view(trimmed).substr(start, close - start));
        }
    }
    if (!candidate) {
        // Without a fence, the whole trimmed text must start with '{' and end with '}'.
        if (trimmed.empty() || trimmed.front() != '{' || trimmed.back() != '}') {
            return std::nullopt;
        }
        candidate = trimmed;
    }
    const auto document = parseJson(*candidate);
    if (!document || !document->is_object()) {
        return std::nullopt;
    }
    const auto* tool = stringMember(&*document, "tool");
    if (tool == nullptr) {
        return std::nullopt;
    }
    // The name is trimmed; a name of only spaces gives no call.
    std::string name = vexo::utf8::trimmed(*tool);
    if (name.empty()) {
        return std::nullopt;
    }
    VexoAgentToolCall call;
    call.id = vexo::uuid::make();
    call.name = std::move(name);
    // Arguments that are missing or not an object leave the call with no arguments.
    if (const auto* arguments = objectMember(&*document, "arguments")) {
        call.arguments = convertedArguments(*arguments);
    }
    return call;
}

// Keys go in map order. {path:"/tmp/a", apiKey:"k", mode:"r"} for a tool named read gives
// "read(apiKey=••••, mode=r)": path is the third key and is dropped. Arrays, objects and null show
// as "…", and a number 3.0 shows as "3".
std::string VexoAgentChatEngine::summarizeCall(const VexoAgentToolCall& call)
{
    if (call.arguments.empty()) {
        return call.name;
    }
    std::string summary = call.name + "(";
    std::size_t shown = 0;
    // The map is in ascending key order already.
    for (const auto& [key, value] : call.arguments) {
        if (shown == kSummaryArguments) {
            break;
        }
        std::string rendered;
        if (isSecretKey(key)) {
            rendered = kMask;
        } else if (auto text = value.stringValue()) {
            rendered = vexo::utf8::characterCount(*text) > kSummaryValueCharacters
                ? vexo::utf8::characterPrefix(*text, kSummaryValueCharacters) + kEllipsis
                : std::move(*text);
        } else {
            rendered = kEllipsis;
        }
        summary += (shown == 0 ? "" : ", ") + key + "=" + rendered;
        ++shown;
    }
    return summary + ")";
}

// Client errors use their own localized text. Other texts are matched lowercased, in order, so one
// holding both a connection phrase and "401" gets the local-server advice; unmatched texts come
// back as they are.
std::string VexoAgentChatEngine::friendlyErrorMessage(const std::exception& error, VexoLanguage language)
{
    if (const auto* clientError = dynamic_cast<const VexoAIClientError*>(&error)) {
        return clientError->localizedDescription(language);
    }
    const auto* creditsError = dynamic_cast<const VexoCreditsError*>(&error);
    const std::string description = creditsError != nullptr ? creditsError->description(language) : error.what();
    const std::string lower = vexo::unicode::lowercased(description);
    if (contains(lower, "11434") || contains(lower, "1234") || contains(lower, "could not connect")
        || contains(lower, "connection refused")) {
        return vexoText("Could not reach your local AI server (Ollama / LM Studio). Start it or switch to Vexora "
                        "Credits in AI Settings.",
                        "Yerel AI motoruna (Ollama / LM Studio) ulaşılamadı. Uygulamanın açık olduğundan emin olun "
                        "veya AI Ayarları'ndan Vexora Kredisi seçin.",
                        language);
    }
    if (contains(lower, "401") || contains(lower, "unauthorized") || contains(lower, "invalid_api_key")) {
        return vexoText("Authentication failed. Check your Vexora sign-in or API key in Settings → AI Assistant.",
                        "Kimlik doğrulama başarısız. Ayarlar → AI Asistan bölümünden Vexora oturumunuzu veya API "
                        "anahtarınızı kontrol edin.",
                        language);
    }
    return description;
}
