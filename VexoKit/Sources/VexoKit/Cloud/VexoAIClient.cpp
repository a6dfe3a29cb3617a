/*
 * Sends a system and a user prompt to one of three provider kinds and returns the answer, either
 * whole or as a stream of text pieces. buildRequest turns a VexoAIConfig and an optional key into
 * a JSON POST, after vexoAIBearerKey has decided which secret, if any, may go to that endpoint.
 * complete runs the request on the calling thread. completeStreaming starts a worker thread whose
 * runStream pushes decoded pieces into a shared VexoAIStream::State, read either by blocking
 * next() calls or by handlers that deliver() runs on an executor. Replies are read leniently,
 * failed statuses become VexoAIClientError through parseHTTPError, and for vexoraCredits a billing
 * balance from headers or body is handed on once the reply has been read.
 */
#include "VexoKit/Cloud/VexoAIClient.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "VexoKit/Cloud/VexoCreditsAccountStore.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/UnicodeCase.h"
#include "VexoKit/Platform/Utf8.h"

namespace json = vexo::json;
namespace http = vexo::http;

namespace {

// Appended to the resolved gateway URL to form the default vexoraCredits endpoint.
constexpr char kChatPath[] = "/v1/ai/chat/completions";
// Idle limits that buildRequest puts on the request: 90 seconds of silence for a whole-reply call,
// 180 for a stream.
constexpr std::chrono::seconds kCompleteIdleLimit{90};
constexpr std::chrono::seconds kStreamIdleLimit{180};
// Replies of outside services are parsed only when they nest no deeper than this.
constexpr int kMaxReplyDepth = 256;
// Counted in characters, not bytes; parseHTTPError cuts the shown message with characterPrefix, so
// a multi-byte character is never split.
constexpr std::size_t kMaxErrorMessageCharacters = 300;

// Portal host used in the vexoraCredits display name and in the credit error texts.
std::string host() { return VexoCreditsHosts::portalHost; }

// Lenient reading of outside replies: a member of another type counts as absent.
const json::Value* member(const json::Value* object, std::string_view key) { return json::lenientMember(object, key); }

// Returns null when the member is missing or is not an object; callers pass the result of an
// earlier lookup straight in, null included, to chain lookups.
const json::Value* objectMember(const json::Value* object, std::string_view key)
{
    return json::lenientObjectMember(object, key);
}

std::optional<std::string> stringMember(const json::Value* object, std::string_view key)
{
    // The string is copied out, so the result outlives the parsed value.
    const auto* text = json::lenientStringMember(object, key);
    return text == nullptr ? std::nullopt : std::optional<std::string>(*text);
}

// A non-empty array whose elements are all objects.
const json::Value* objectArrayMember(const json::Value* object, std::string_view key)
{
    // Anything other than an array gives null, the same as a missing member.
    const auto* value = member(object, key);
    if (value == nullptr || !value->is_array()) {
        return nullptr;
    }
    // A single element of another type rejects the whole array, so callers may treat every element
    // as an object without checking it.
    for (const auto& element : *value) {
        if (!element.is_object()) {
            return nullptr;
        }
    }
    return value;
}

const json::Value* firstChoice(const json::Value* object)
{
    const auto* choices = objectArrayMember(object, "choices");
    // Null when "choices" is missing, holds a non-object or is empty; only the first choice is
    // ever read.
    return choices != nullptr && !choices->empty() ? &(*choices)[0] : nullptr;
}

// The "text" strings of an array of part objects, joined.
std::string joinedParts(const json::Value& parts, std::string_view separator)
{
    // Parts without a string "text" are skipped and get no separator:
    // [{"text":"a"},{"image":1},{"text":"b"}] joined with "\n" gives "a\nb".
    std::string joined;
    bool first = true;
    for (const auto& part : parts) {
        if (const auto text = stringMember(&part, "text")) {
            if (!first) {
                joined += separator;
            }
            joined += *text;
            first = false;
        }
    }
    return joined;
}

bool isArrayOfObjects(const json::Value& value)
{
    // An empty array passes, so a caller gets an empty join from it.
    if (!value.is_array()) {
        return false;
    }
    for (const auto& element : value) {
        if (!element.is_object()) {
            return false;
        }
    }
    return true;
}

std::optional<json::Value> parseObject(std::string_view text)
{
    // Depth is checked on the raw text before parsing, so a reply nested past kMaxReplyDepth is
    // dropped without being parsed at all.
    if (json::nestingDepthExceeds(text, kMaxReplyDepth)) {
        return std::nullopt;
    }
    auto value = json::tryParse(text);
    // Text that parses to an array, number or string counts the same as text that does not parse.
    if (!value || !value->is_object()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> extractNonStreamingContent(const json::Value& object)
{
    // Shapes are tried in order, and the first one present wins: choices[0].message.content as a
    // string, then as an array of parts, then top-level message.content, then top-level response.
    if (const auto* message = objectMember(firstChoice(&object), "message")) {
        if (const auto text = stringMember(message, "content")) {
            return vexo::utf8::trimmed(*text);
        }
        if (const auto* content = member(message, "content"); content != nullptr && isArrayOfObjects(*content)) {
            const std::string joined = joinedParts(*content, "\n");
            // An array of parts that yields no text falls through to the later shapes instead of
            // ending the search.
            if (!joined.empty()) {
                return vexo::utf8::trimmed(joined);
            }
        }
    }
    if (const auto text = stringMember(objectMember(&object, "message"), "content")) {
        return vexo::utf8::trimmed(*text);
    }
    if (const auto text = stringMember(&object, "response")) {
        return vexo::utf8::trimmed(*text);
    }
    return std::nullopt;
}

std::optional<std::string> extractOpenAIStreamDelta(const json::Value& object)
{
    // Without a first choice nothing is read, not even the fallbacks below, which all live inside
    // that choice.
    const auto* first = firstChoice(&object);
    if (first == nullptr) {
        return std::nullopt;
    }
    if (const auto* delta = objectMember(first, "delta")) {
        if (const auto text = stringMember(delta, "content")) {
            // Unlike the whole reply, pieces are returned untrimmed, so spaces at their edges
            // reach the reader as they were sent.
            return text;
        }
        if (const auto* content = member(delta, "content"); content != nullptr && isArrayOfObjects(*content)) {
            // Parts of one delta are joined with no separator; an empty join ends the search here
            // without trying message or text.
            std::string joined = joinedParts(*content, "");
            if (joined.empty()) {
                return std::nullopt;
            }
            return joined;
        }
    }
    // Fallbacks within the first choice: message.content, then a plain "text" string.
    if (const auto text = stringMember(objectMember(first, "message"), "content")) {
        return text;
    }
    return stringMember(first, "text");
}

std::optional<std::string> extractOllamaStreamDelta(const json::Value& object)
{
    // Each line of the ollamaLocal stream is read as message.content, then as a top-level response
    // string.
    if (const auto text = stringMember(objectMember(&object, "message"), "content")) {
        return text;
    }
    return stringMember(&object, "response");
}

std::optional<double> parseFiniteDouble(std::string_view text)
{
    // Surrounding whitespace is trimmed first, so " 12.5 " reads as 12.5.
    std::string trimmed = vexo::utf8::trimmed(text);
    std::string_view digits = trimmed;
    // std::from_chars does not accept a leading plus, so one is stripped here; a second sign after
    // it, as in "+-1" or "++1", is refused.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
            return std::nullopt;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be consumed: "12abc" fails. Out-of-range text such as "1e999" fails
    // through the error code, and "inf" or "nan" through the finite check.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseFiniteDouble(const json::Value* value)
{
    if (value == nullptr) {
        return std::nullopt;
    }
    // Takes a JSON number or a numeric string; null, booleans, arrays and objects give nothing.
    if (value->is_number()) {
        const double number = value->get<double>();
        return std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    if (value->is_string()) {
        return parseFiniteDouble(value->get_ref<const std::string&>());
    }
    return std::nullopt;
}

std::optional<std::string> headerValue(const std::vector<http::Header>& headers, std::string_view name)
{
    // The first header whose name matches wins. The comparison folds only ASCII letters, so
    // "x-vexorid-available-usd" matches "X-Vexorid-Available-Usd".
    for (const auto& header : headers) {
        if (header.name.size() == name.size()
            && std::equal(header.name.begin(), header.name.end(), name.begin(), [](char a, char b) {
                   const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
                   return lower(a) == lower(b);
               })) {
            return header.value;
        }
    }
    return std::nullopt;
}

// Only 2xx counts; a 3xx that the session did not follow is treated as a failed response.
bool isSuccess(long status) { return status >= 200 && status <= 299; }

// Splits a byte stream into lines at LF, CR or CRLF, a CRLF split across two chunks included.
class LineSplitter {
public:
    // Calls `line` for each whole line until it returns false; false then.
    template <class Handler>
    bool feed(std::string_view chunk, Handler&& line)
    {
        for (const char c : chunk) {
            // afterCR_ survives between feed calls, so the LF of a CRLF split over two chunks is
            // skipped: "a\r" then "\nb" gives the line "a" and leaves "b" buffered.
            if (afterCR_ && c == '\n') {
                afterCR_ = false;
                continue;
            }
            afterCR_ = false;
            // Consecutive breaks give empty lines, "x\n\n" giving "x" and then "", which
            // handleLine skips.
            if (c == '\n' || c == '\r') {
                afterCR_ = c == '\r';
                std::string done;
                // The swap hands the line over and empties the buffer in one step, so the next
                // line starts empty even if the handler stops the feed.
                done.swap(buffer_);
                // On false the rest of the chunk is left unread, and nothing after it is split.
                if (!line(done)) {
                    return false;
                }
                continue;
            }
            // Checked before appending, so a line holds at most maxStreamLineBytes bytes and the
            // next byte throws; onData catches it as lineFailure.
            if (buffer_.size() >= VexoAIClient::maxStreamLineBytes) {
                throw http::TransportError(http::TransportError::Kind::responseTooLarge,
                                           fmt::format("A streamed line is longer than {} bytes.",
                                                       VexoAIClient::maxStreamLineBytes));
            }
            buffer_ += c;
        }
        return true;
    }

    // The last line when the body did not end with a line break.
    std::optional<std::string> rest() const
    {
        // Returns a copy; the buffer keeps its text.
        return buffer_.empty() ? std::nullopt : std::optional(buffer_);
    }

private:
    std::string buffer_;
    bool afterCR_ = false;
};

// substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
// of throwing.
bool hasPrefix(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

} // namespace

// MARK: - Providers

namespace VexoAIProviders {

const std::vector<VexoAIProvider>& allCases()
{
    // fromRawValue searches this list, so a provider left out of it could never be read back from
    // saved settings.
    static const std::vector<VexoAIProvider> cases{VexoAIProvider::ollamaLocal, VexoAIProvider::openAI,
                                                   VexoAIProvider::vexoraCredits};
    return cases;
}

// These strings are what toJson writes and fromJson reads, so changing one makes configurations
// saved with the old value unreadable.
std::string rawValue(VexoAIProvider provider)
{
    switch (provider) {
    case VexoAIProvider::ollamaLocal: return "ollamaLocal";
    case VexoAIProvider::openAI: return "openAI";
    case VexoAIProvider::vexoraCredits: return "vexoraCredits";
    }
    // Reached only for a value outside the enum; the empty string matches no provider in
    // fromRawValue.
    return {};
}

std::string id(VexoAIProvider provider) { return rawValue(provider); }

// Linear search over allCases with exact, case-sensitive comparison; unknown text gives nothing.
std::optional<VexoAIProvider> fromRawValue(std::string_view raw)
{
    for (const auto provider : allCases()) {
        if (rawValue(provider) == raw) {
            return provider;
        }
    }
    return std::nullopt;
}

std::string displayName(VexoAIProvider provider, VexoLanguage language)
{
    switch (provider) {
    case VexoAIProvider::ollamaLocal:
        // vexoText picks the English or the Turkish text for the given language.
        return vexoText("Local Ollama (100% Offline)", "Yerel Ollama (%100 Çevrimdışı)", language);
    case VexoAIProvider::openAI:
        return vexoText("OpenAI-Compatible (BYO Key)", "OpenAI Uyumlu (Kendi Anahtarın)", language);
    case VexoAIProvider::vexoraCredits:
        // The credits label carries the portal host, so the name follows wherever VexoCreditsHosts
        // points.
        return vexoText("Vexora Credits (" + host() + ")", "Vexora Kredisi (" + host() + ")", language);
    }
    return {};
}

// Uses the language selected at the time of the call, so a returned name does not change when the
// language changes later.
std::string displayName(VexoAIProvider provider) { return displayName(provider, VexoLanguages::current()); }

std::string defaultEndpoint(VexoAIProvider provider)
{
    switch (provider) {
    case VexoAIProvider::ollamaLocal: return "http://127.0.0.1:11434/api/chat";
    case VexoAIProvider::openAI: return "https://api.openai.com/v1/chat/completions";
    case VexoAIProvider::vexoraCredits:
        // Resolved with no override, so this default ignores any gateway override kept by the
        // account manager.
        return VexoCreditsAccountManager::resolvedGatewayURL(std::nullopt) + kChatPath;
    }
    return {};
}

std::string defaultModel(VexoAIProvider provider)
{
    switch (provider) {
    case VexoAIProvider::ollamaLocal: return "llama3.2";
    case VexoAIProvider::openAI: return "gpt-4o-mini";
    case VexoAIProvider::vexoraCredits: return "vexora-auto";
    }
    return {};
}

} // namespace VexoAIProviders

// MARK: - Configuration

VexoAIConfig VexoAIConfig::make(VexoAIProvider provider, std::optional<std::string> endpointURL,
                                std::optional<std::string> model)
{
    VexoAIConfig config;
    config.provider = provider;
    // Only nullopt takes the provider's default; an empty string given is kept and later fails
    // buildRequest with invalidEndpoint.
    config.endpointURL = endpointURL ? std::move(*endpointURL) : VexoAIProviders::defaultEndpoint(provider);
    config.model = model ? std::move(*model) : VexoAIProviders::defaultModel(provider);
    return config;
}

VexoAIConfig VexoAIConfig::fromJson(const json::Value& object)
{
    if (!object.is_object()) {
        // Wrong shapes throw json::TypeError, so a caller reading saved settings can tell a
        // malformed entry from a valid one.
        throw json::TypeError("AI configuration: expected an object");
    }
    const std::string raw = json::requireString(object, "provider");
    const auto provider = VexoAIProviders::fromRawValue(raw);
    if (!provider) {
        // The unknown text is quoted in the error, which makes a stored value from another build
        // easy to spot.
        throw json::TypeError("provider: unknown value \"" + raw + "\"");
    }
    VexoAIConfig config;
    config.provider = *provider;
    // Endpoint and model are taken as stored; unlike make, no default fills in for either.
    config.endpointURL = json::requireString(object, "endpointURL");
    config.model = json::requireString(object, "model");
    return config;
}

json::Value VexoAIConfig::toJson() const
{
    // Writes the same three keys that fromJson requires, so a configuration survives a round trip
    // unchanged.
    return json::Value{{"provider", VexoAIProviders::rawValue(provider)}, {"endpointURL", endpointURL}, {"model", model}};
}

// MARK: - Errors

VexoAIClientError::VexoAIClientError(Kind kind, std::optional<std::string> app, std::optional<std::string> detail,
                                     long statusCode, std::string message)
    : std::runtime_error(""), kind_(kind), app_(std::move(app)), detail_(std::move(detail)), statusCode_(statusCode),
      message_(std::move(message))
{
    // The base must be constructed before the members that localizedDescription reads, so it
    // starts empty and is then replaced; what() is always the English text, whatever the interface
    // language.
    static_cast<std::runtime_error&>(*this) = std::runtime_error(localizedDescription(VexoLanguage::en));
}

VexoAIClientError VexoAIClientError::appBudgetExceeded(std::optional<std::string> app, std::optional<std::string> detail)
{
    // Kinds without an HTTP response carry status 0 and an empty message; only httpError fills
    // both.
    return {Kind::appBudgetExceeded, std::move(app), std::move(detail), 0, {}};
}
VexoAIClientError VexoAIClientError::insufficientCredits(std::optional<std::string> detail)
{
    return {Kind::insufficientCredits, std::nullopt, std::move(detail), 0, {}};
}
VexoAIClientError VexoAIClientError::httpError(long statusCode, std::string message)
{
    return {Kind::httpError, std::nullopt, std::nullopt, statusCode, std::move(message)};
}
VexoAIClientError VexoAIClientError::invalidEndpoint() { return {Kind::invalidEndpoint, std::nullopt, std::nullopt, 0, {}}; }
VexoAIClientError VexoAIClientError::missingAPIKey() { return {Kind::missingAPIKey, std::nullopt, std::nullopt, 0, {}}; }
VexoAIClientError VexoAIClientError::emptyResponse() { return {Kind::emptyResponse, std::nullopt, std::nullopt, 0, {}}; }
VexoAIClientError VexoAIClientError::insecureEndpoint()
{
    return {Kind::insecureEndpoint, std::nullopt, std::nullopt, 0, {}};
}

std::string VexoAIClientError::localizedDescription(VexoLanguage language) const
{
    const std::string h = host();
    // The detail is trimmed and added in parentheses only when something is left: " Daily cap "
    // gives "... (Daily cap)".
    const auto withDetail = [this](std::string base) {
        const std::string detail = detail_ ? vexo::utf8::trimmed(*detail_) : std::string();
        return detail.empty() ? base : base + " (" + detail + ")";
    };
    switch (kind_) {
    case Kind::invalidEndpoint:
        return vexoText("Invalid AI endpoint URL.", "Geçersiz AI uç noktası adresi.", language);
    case Kind::missingAPIKey:
        return vexoText("API key or Vexora credit token is required for this provider.",
                        "Bu sağlayıcı için API anahtarı veya Vexora kredi jetonu gereklidir.", language);
    case Kind::emptyResponse:
        return vexoText("Provider returned an empty response.", "Sağlayıcı boş yanıt döndürdü.", language);
    case Kind::insecureEndpoint:
        return vexoText("Your API key was not sent: this endpoint uses plain http to another computer, where the key "
                        "could be read on the way. Use an https address (plain http only to this computer).",
                        "API anahtarınız gönderilmedi: bu uç nokta başka bir bilgisayara şifresiz http kullanıyor ve "
                        "anahtar yolda okunabilir. Bir https adresi kullanın (şifresiz http yalnızca bu bilgisayara).",
                        language);
    case Kind::httpError:
        // Not localized: the message is the server's own text, already cut by parseHTTPError.
        return fmt::format("HTTP {}: {}", statusCode_, message_);
    case Kind::insufficientCredits:
        return withDetail(vexoText(
            "Insufficient Vexora Credits. Top up at " + h + "/en/credits or switch to your own API key / local Ollama.",
            "Vexora Krediniz yetersiz. " + h
                + "/kredi üzerinden kredi yükleyebilir veya kendi API anahtarınıza / yerel Ollama'ya geçebilirsiniz.",
            language));
    case Kind::appBudgetExceeded: {
        // A missing or all-space app name falls back to the "This app" wording.
        const std::string app = app_ ? vexo::utf8::trimmed(*app_) : std::string();
        const std::string enTail = " reached its Vexora credit spending limit. Increase or remove the limit from the "
                                   "Credits menu or "
            + h + "/en/usage, or switch to your own API key / local Ollama.";
        const std::string trTail = "Üst çubuktaki Kredi menüsünden veya " + h
            + "/kullanim sayfasından limiti artırabilir ya da kendi API anahtarınıza / yerel Ollama'ya geçebilirsiniz.";
        if (!app.empty()) {
            return withDetail(vexoText(app + enTail,
                                       app + " için belirlediğiniz Vexora kredi harcama limitine ulaşıldı. " + trTail,
                                       language));
        }
        return withDetail(vexoText("This app" + enTail,
                                   "Bu uygulama için belirlediğiniz Vexora kredi harcama limitine ulaşıldı. " + trTail,
                                   language));
    }
    }
    return {};
}

// The text in the current interface language, while what() stays English.
std::string VexoAIClientError::errorDescription() const { return localizedDescription(VexoLanguages::current()); }

// MARK: - Stream handle

struct VexoAIStream::State : std::enable_shared_from_this<VexoAIStream::State> {
    // Guards every field below except stop and transfer, which are used from several threads
    // without it.
    std::mutex mutex;
    std::condition_variable changed;
    // Pieces not yet taken; next() and drain both pop from the front, so each piece reaches only
    // one of them.
    std::deque<std::string> pieces;
    // Once set, push and finish do nothing more, so nothing arrives after the end.
    bool finished = false;
    // Null for a normal end and for a cancelled one; next() rethrows it, and drain hands it to
    // onEnd.
    std::exception_ptr error;
    std::stop_source stop;
    // Handed to the HTTP session, so cancel() interrupts a transfer that is blocked waiting for
    // data.
    std::shared_ptr<http::Cancellation> transfer = std::make_shared<http::Cancellation>();

    std::shared_ptr<VexoMainExecutor> executor;
    PieceHandler onPiece;
    EndHandler onEnd;
    // Keeps at most one drain task queued on the executor at a time.
    bool drainPosted = false;
    // Makes onEnd run at most once, even when drain is posted again after the end.
    bool endDelivered = false;

    bool isCancelled() const { return stop.stop_requested(); }

    void push(std::string piece)
    {
        std::lock_guard lock(mutex);
        // Pieces produced after cancel() or after the end are dropped.
        if (finished) {
            return;
        }
        pieces.push_back(std::move(piece));
        changed.notify_all();
        postDrainLocked();
    }

    void finish(std::exception_ptr failure)
    {
        std::lock_guard lock(mutex);
        // The first end wins: when the worker finishes after cancel(), its result, error included,
        // is ignored.
        if (finished) {
            return;
        }
        finished = true;
        error = std::move(failure);
        changed.notify_all();
        postDrainLocked();
    }

    void postDrainLocked();
    static void drain(const std::shared_ptr<State>& state);
};

void VexoAIStream::State::postDrainLocked()
{
    // The mutex must be held. Without an executor nothing is posted; deliver() posts later for
    // whatever has piled up meanwhile.
    if (!executor || drainPosted) {
        return;
    }
    drainPosted = true;
    // The task holds a strong reference, so the state outlives a VexoAIStream destroyed while a
    // drain is still queued.
    executor->post([self = shared_from_this()] { drain(self); });
}

void VexoAIStream::State::drain(const std::shared_ptr<State>& state)
{
    for (;;) {
        std::optional<std::string> piece;
        bool deliverEnd = false;
        std::exception_ptr failure;
        PieceHandler pieceHandler;
        EndHandler endHandler;
        {
            std::lock_guard lock(state->mutex);
            if (!state->pieces.empty()) {
                piece = std::move(state->pieces.front());
                state->pieces.pop_front();
                pieceHandler = state->onPiece;
            } else if (state->finished && !state->endDelivered) {
                state->endDelivered = true;
                deliverEnd = true;
                failure = state->error;
                endHandler = state->onEnd;
            } else {
                // Cleared under the same lock that postDrainLocked checks, so a piece pushed after
                // this point posts a fresh drain and none is left waiting.
                state->drainPosted = false;
                return;
            }
        }
        // After the destructor has cleared the handlers, pieces and the end are still taken from
        // the queue but go nowhere.
        if (piece && pieceHandler) {
            pieceHandler(*piece);
        } else if (deliverEnd && endHandler) {
            endHandler(failure);
        }
    }
}

VexoAIStream::VexoAIStream(std::shared_ptr<State> state, std::thread worker)
    : state_(std::move(state)), worker_(std::move(worker))
{
}

VexoAIStream::~VexoAIStream()
{
    {
        std::lock_guard lock(state_->mutex);
        // Handlers are cleared before cancelling, so the end that cancel() queues is not reported
        // to a caller whose stream is already gone.
        state_->onPiece = nullptr;
        state_->onEnd = nullptr;
    }
    cancel();
    // Blocks until the worker returns; the transfer cancel above is what makes a waiting transfer
    // end.
    if (worker_.joinable()) {
        worker_.join();
    }
}

void VexoAIStream::cancel()
{
    // The stop request comes first, so the worker's isCancelled checks already see it when the
    // interrupted transfer returns.
    state_->stop.request_stop();
    state_->transfer->cancel();
    std::lock_guard lock(state_->mutex);
    if (!state_->finished) {
        // Cancelling ends the stream with no error and discards queued pieces: next() then returns
        // nothing, and onEnd receives null.
        state_->finished = true;
        state_->pieces.clear();
        state_->changed.notify_all();
        state_->postDrainLocked();
    }
}

std::optional<std::string> VexoAIStream::next()
{
    std::unique_lock lock(state_->mutex);
    // Waits until a piece is queued or the stream has ended.
    state_->changed.wait(lock, [&] { return !state_->pieces.empty() || state_->finished; });
    // Queued pieces come before the end, so an error is raised only after every piece before it
    // has been taken.
    if (!state_->pieces.empty()) {
        std::string piece = std::move(state_->pieces.front());
        state_->pieces.pop_front();
        return piece;
    }
    if (state_->error) {
        // The error is cleared as it is thrown, so the next call returns nothing instead of
        // throwing again.
        auto failure = std::exchange(state_->error, nullptr);
        std::rethrow_exception(failure);
    }
    return std::nullopt;
}

void VexoAIStream::deliver(const std::shared_ptr<VexoMainExecutor>& executor, PieceHandler onPiece, EndHandler onEnd)
{
    std::lock_guard lock(state_->mutex);
    state_->executor = executor;
    state_->onPiece = std::move(onPiece);
    state_->onEnd = std::move(onEnd);
    // Items that arrived before the handlers were set are delivered now; later ones are posted by
    // push and finish themselves.
    if (!state_->pieces.empty() || state_->finished) {
        state_->postDrainLocked();
    }
}

// MARK: - Client

std::optional<std::string> vexoAIBearerKey(const VexoAIConfig& config, const std::optional<std::string>& apiKey,
                                           const VexoCreditsAccountManager& manager)
{
    // Checked before the switch, but it only matters for providers that send a key; the
    // secret-safe rule itself lives in isSecretSafeAddress.
    const bool safe = http::isSecretSafeAddress(config.endpointURL);
    std::string given = apiKey ? vexo::utf8::trimmed(*apiKey) : std::string();
    switch (config.provider) {
    // ollamaLocal never sends a key, even when one is given.
    case VexoAIProvider::ollamaLocal: return std::nullopt;
    case VexoAIProvider::openAI:
        if (given.empty()) {
            throw VexoAIClientError::missingAPIKey();
        }
        if (!safe) {
            throw VexoAIClientError::insecureEndpoint();
        }
        return given;
    case VexoAIProvider::vexoraCredits:
        // A key the user gave takes precedence over the saved account token.
        if (!given.empty()) {
            if (!safe) {
                throw VexoAIClientError::insecureEndpoint();
            }
            return given;
        }
        // The account token is the gateway's: an endpoint elsewhere never gets it.
        if (!http::sameOrigin(config.endpointURL,
                              VexoCreditsAccountManager::resolvedGatewayURL(manager.gatewayURLOverride()))) {
            // Another origin is reported as a missing key, not as an insecure endpoint: the saved
            // token is simply not offered there.
            throw VexoAIClientError::missingAPIKey();
        }
        if (!safe) {
            // The endpoint matches the gateway but the gateway address is not secret-safe, which
            // is a gateway setting error, not a provider one.
            throw VexoCreditsError::invalidGatewayURL();
        }
        // A saved token that is empty counts as none.
        if (auto saved = manager.savedToken(); saved && !saved->empty()) {
            return saved;
        }
        throw VexoAIClientError::missingAPIKey();
    }
    return std::nullopt;
}

VexoAIClient::VexoAIClient(http::Client session, std::shared_ptr<VexoCreditsAccountManager> accountManager,
                           BillingUpdate onBillingUpdate)
    : session_(std::move(session)), accountManager_(std::move(accountManager)),
      onBillingUpdate_(std::move(onBillingUpdate))
{
}

http::Request VexoAIClient::buildRequest(const std::string& systemPrompt, const std::string& userPrompt,
                                         const VexoAIConfig& config, const std::optional<std::string>& apiKey,
                                         bool stream) const
{
    const auto url = http::parseUrl(config.endpointURL);
    // Both checks apply: an empty string and text that is not an absolute URL give
    // invalidEndpoint.
    if (config.endpointURL.empty() || !url) {
        throw VexoAIClientError::invalidEndpoint();
    }
    // The key is decided before anything is built, so a refused secret throws here and no request
    // is ever sent.
    const auto key = vexoAIBearerKey(config, apiKey,
                                     accountManager_ ? *accountManager_ : VexoCreditsAccountManager::shared());

    http::Request request;
    request.method = "POST";
    request.url = config.endpointURL;
    request.idleTimeout = stream ? kStreamIdleLimit : kCompleteIdleLimit;
    request.headers.push_back({"Content-Type", "application/json"});
    // Only providers that stream as server-sent events ask for them; ollamaLocal streams one JSON
    // object per line.
    if (stream && config.provider != VexoAIProvider::ollamaLocal) {
        request.headers.push_back({"Accept", "text/event-stream"});
    }
    if (key) {
        request.headers.push_back({"Authorization", "Bearer " + *key});
    }
    if (config.provider == VexoAIProvider::vexoraCredits) {
        request.headers.push_back({"X-Vexorid-App", VexoCreditsAccountManager::currentAppHeader()});
    }
    // An ordered object keeps the body's keys in the order written: model, messages, stream.
    nlohmann::ordered_json body;
    body["model"] = config.model;
    body["messages"] = nlohmann::ordered_json::array({
        nlohmann::ordered_json{{"role", "system"}, {"content", systemPrompt}},
        nlohmann::ordered_json{{"role", "user"}, {"content", userPrompt}},
    });
    // A streaming body always says stream:true; when not streaming, only ollamaLocal gets
    // stream:false, and other providers get no stream member.
    if (stream) {
        body["stream"] = true;
    } else if (config.provider == VexoAIProvider::ollamaLocal) {
        body["stream"] = false;
    }
    request.body = body.dump();
    return request;
}

void VexoAIClient::notifyBillingUpdate(const VexoAIBillingBalance& balance, std::stop_token stop) const
{
    // A caller's callback replaces the shared account store; otherwise the balance is applied on
    // the main executor while this thread waits.
    if (onBillingUpdate_) {
        onBillingUpdate_(balance.availableUSD, balance.creditsAvailable);
        return;
    }
    vexoApplyLiveBillingBalance(balance, stop);
}

bool vexoApplyLiveBillingBalance(const VexoAIBillingBalance& balance, const std::stop_token& stop)
{
    struct HandOver {
        std::mutex mutex;
        std::condition_variable_any done;
        bool applied = false;
    };
    // Shared with the posted task, so the task can still finish safely after this function has
    // stopped waiting.
    auto handOver = std::make_shared<HandOver>();
    VexoMainExecutor::shared()->post([balance, handOver] {
        VexoCreditsAccountStore::shared()->applyLiveBillingBalance(balance.availableUSD, balance.creditsAvailable);
        std::lock_guard lock(handOver->mutex);
        handOver->applied = true;
        handOver->done.notify_all();
    });
    std::unique_lock lock(handOver->mutex);
    // The stop-aware wait returns the predicate's value: true once the store has been updated,
    // false when stop was requested first.
    return handOver->done.wait(lock, stop, [&] { return handOver->applied; });
}

std::string VexoAIClient::complete(const std::string& systemPrompt, const std::string& userPrompt,
                                   const VexoAIConfig& config, const std::optional<std::string>& apiKey,
                                   std::stop_token stop) const
{
    const http::Request request = buildRequest(systemPrompt, userPrompt, config, apiKey, false);
    auto cancellation = std::make_shared<http::Cancellation>();
    // Links the caller's stop token to the transfer while perform runs; if stop was already
    // requested, the callback runs at once and the transfer starts cancelled.
    std::stop_callback onStop(stop, [cancellation] { cancellation->cancel(); });
    const http::Response response = session_.perform(request, cancellation);
    if (!isSuccess(response.statusCode)) {
        // The body is read only for error details; a failed status never yields an answer.
        throw parseHTTPError(response.statusCode, response.body);
    }
    const auto object = parseObject(response.body);
    // The balance is passed on even when the reply has no content, so it is applied before
    // emptyResponse is thrown.
    if (config.provider == VexoAIProvider::vexoraCredits) {
        // Values in the body's vexora_billing win; headers only fill in fields the body lacks.
        const auto balance = extractBillingBalance(&response.headers, object ? &*object : nullptr);
        if (balance.hasValue()) {
            notifyBillingUpdate(balance, stop);
        }
    }
    if (object) {
        if (auto text = extractNonStreamingContent(*object)) {
            return std::move(*text);
        }
    }
    throw VexoAIClientError::emptyResponse();
}

std::unique_ptr<VexoAIStream> VexoAIClient::completeStreaming(const std::string& systemPrompt,
                                                              const std::string& userPrompt,
                                                              const VexoAIConfig& config,
                                                              const std::optional<std::string>& apiKey) const
{
    auto state = std::make_shared<VexoAIStream::State>();
    // The worker holds its own copies of the client, prompts, config and key, so none of them
    // needs to outlive this call.
    std::thread worker([client = *this, state, systemPrompt, userPrompt, config, apiKey] {
        try {
            const http::Request request = client.buildRequest(systemPrompt, userPrompt, config, apiKey, true);
            runStream(client, state, request, config.provider);
        } catch (const http::TransportError& error) {
            // A cancelled transfer, or any failure after cancel(), ends the stream quietly; other
            // errors, including those from buildRequest, reach next() or onEnd.
            state->finish(error.kind() == http::TransportError::Kind::cancelled || state->isCancelled()
                              ? nullptr
                              : std::current_exception());
        } catch (...) {
            state->finish(state->isCancelled() ? nullptr : std::current_exception());
        }
    });
    // The stream owns the worker, and its destructor joins it.
    return std::make_unique<VexoAIStream>(std::move(state), std::move(worker));
}

void VexoAIClient::runStream(const VexoAIClient& client, const std::shared_ptr<VexoAIStream::State>& state,
                             const http::Request& request, VexoAIProvider provider)
{
    const bool credits = provider == VexoAIProvider::vexoraCredits;
    long status = 0;
    std::string errorBody;
    VexoAIBillingBalance balance;
    LineSplitter splitter;
    bool reachedEnd = false;
    std::exception_ptr lineFailure;

    // False once the answer is complete.
    const auto handleLine = [&](std::string_view raw) {
        // Whitespace around each line is dropped, and blank lines, SSE event separators among
        // them, are skipped.
        const std::string line = vexo::utf8::trimmed(raw);
        if (line.empty()) {
            return true;
        }
        if (provider == VexoAIProvider::ollamaLocal) {
            const auto object = parseObject(line);
            if (!object) {
                return true;
            }
            if (auto piece = extractOllamaStreamDelta(*object); piece && !piece->empty()) {
                state->push(std::move(*piece));
            }
            // A boolean done:true ends the stream after that line's piece has been pushed; done in
            // any other type is ignored.
            const auto* done = member(&*object, "done");
            return !(done != nullptr && done->is_boolean() && done->get<bool>());
        }
        std::string_view payload;
        // SSE comments and non-data fields carry nothing to show.
        if (hasPrefix(line, ":") || hasPrefix(line, "event:") || hasPrefix(line, "id:") || hasPrefix(line, "retry:")) {
            return true;
        }
        std::string trimmedPayload;
        if (hasPrefix(line, "data:")) {
            trimmedPayload = vexo::utf8::trimmed(std::string_view(line).substr(5));
            payload = trimmedPayload;
        } else if (hasPrefix(line, "{")) {
            payload = line;
        } else {
            return true;
        }
        // The end marker stops reading; later lines, rest() included, are never processed.
        if (payload == "[DONE]") {
            return false;
        }
        const auto object = parseObject(payload);
        if (!object) {
            return true;
        }
        // Events in the body update only the fields they carry, so a value from the response
        // headers stays until an event replaces it.
        if (credits) {
            const auto event = extractBillingBalance(nullptr, &*object);
            if (event.availableUSD) {
                balance.availableUSD = event.availableUSD;
            }
            if (event.creditsAvailable) {
                balance.creditsAvailable = event.creditsAvailable;
            }
        }
        if (auto piece = extractOpenAIStreamDelta(*object); piece && !piece->empty()) {
            state->push(std::move(*piece));
        }
        return true;
    };

    http::StreamReceiver receiver;
    receiver.onResponse = [&](long code, const std::vector<http::Header>& headers) {
        status = code;
        // Header balances are read only from a successful response, and they are the starting
        // point that events in the body refine.
        if (credits && isSuccess(code)) {
            balance = extractBillingBalance(&headers, nullptr);
        }
        return !state->isCancelled();
    };
    receiver.onData = [&](std::string_view chunk) {
        if (state->isCancelled()) {
            return false;
        }
        // A failed response's body is collected up to maxStreamErrorBytes; substr clamps at what
        // is left, and returning false once full stops the transfer as a normal end.
        if (!isSuccess(status)) {
            errorBody.append(chunk.substr(0, maxStreamErrorBytes - errorBody.size()));
            return errorBody.size() < maxStreamErrorBytes;
        }
        try {
            // Errors from splitting and from handleLine are kept and rethrown after stream()
            // returns, so the transfer ends by returning false rather than by an exception leaving
            // the callback.
            if (!splitter.feed(chunk, handleLine)) {
                reachedEnd = true;
                return false;
            }
        } catch (...) {
            lineFailure = std::current_exception();
            return false;
        }
        return true;
    };
    client.session_.stream(request, receiver, state->transfer);
    if (lineFailure) {
        std::rethrow_exception(lineFailure);
    }
    // Checked before the status, so a cancelled stream ends quietly even when its status was an
    // error.
    if (state->isCancelled()) {
        state->finish(nullptr);
        return;
    }
    if (!isSuccess(status)) {
        throw parseHTTPError(status, errorBody);
    }
    // A last line without a trailing break is handled unless the end marker has already been seen;
    // whether it would end the stream no longer matters.
    if (!reachedEnd) {
        if (const auto last = splitter.rest()) {
            handleLine(*last);
        }
    }
    // The balance is passed on once, after the whole stream, and waits with the stream's stop
    // token so cancel() can end the wait.
    if (credits && balance.hasValue()) {
        client.notifyBillingUpdate(balance, state->stop.get_token());
    }
    // After cancel() this finish is ignored, since cancel() has already ended the stream.
    state->finish(nullptr);
}

VexoAIClientError VexoAIClient::parseHTTPError(long statusCode, std::string_view data)
{
    // A body that is not valid UTF-8 is never used as text; only its JSON, if it has any, is read.
    const std::string bodyText = vexo::utf8::isValid(data) ? vexo::utf8::trimmed(data) : std::string();
    const auto object = parseObject(data);
    const json::Value* root = object ? &*object : nullptr;
    const json::Value* error = objectMember(root, "error");

    // Code sources in order: a top-level "error" string, error.code, error.type, top-level code.
    std::optional<std::string> code = stringMember(root, "error");
    if (!code) {
        code = stringMember(error, "code");
    }
    if (!code) {
        code = stringMember(error, "type");
    }
    if (!code) {
        code = stringMember(root, "code");
    }
    std::optional<std::string> message = stringMember(root, "message");
    if (!message) {
        message = stringMember(error, "message");
    }
    std::optional<std::string> app = stringMember(root, "app");
    if (!app) {
        app = stringMember(error, "app");
    }

    // For 402 the body decides between the two credit errors, and the server's message becomes the
    // detail.
    if (statusCode == 402) {
        constexpr std::string_view budgetCode = "app_budget_exceeded";
        // Besides the code, the phrase is searched for anywhere in the lowercased body, so it also
        // counts when it appears only inside a message.
        if ((code && vexo::unicode::lowercased(*code) == budgetCode)
            || vexo::unicode::lowercased(bodyText).find(budgetCode) != std::string::npos) {
            return VexoAIClientError::appBudgetExceeded(std::move(app), std::move(message));
        }
        return VexoAIClientError::insufficientCredits(std::move(message));
    }
    // Text for other statuses: the message, else the code, else the raw body. With 429 and
    // {"error":{"message":"Rate limited","type":"rate_limit"}} the result reads "HTTP 429: Rate
    // limited".
    std::string text = bodyText;
    if (message && !message->empty()) {
        text = *message;
    } else if (code && !code->empty()) {
        text = *code;
    }
    return VexoAIClientError::httpError(statusCode, vexo::utf8::characterPrefix(text, kMaxErrorMessageCharacters));
}

VexoAIBillingBalance VexoAIClient::extractBillingBalance(const std::vector<http::Header>* headers,
                                                         const json::Value* jsonObject)
{
    VexoAIBillingBalance balance;
    // Either pointer may be null; with both null the balance comes back empty and hasValue is
    // expected to say so.
    if (const auto* billing = objectMember(jsonObject, "vexora_billing")) {
        balance.availableUSD = parseFiniteDouble(member(billing, "available_usd"));
        if (!balance.availableUSD) {
            // Used only when available_usd is missing or unusable: available_micros 2500000 gives
            // 2.5.
            if (const auto micros = parseFiniteDouble(member(billing, "available_micros"))) {
                balance.availableUSD = *micros / 1'000'000.0;
            }
        }
        balance.creditsAvailable = parseFiniteDouble(member(billing, "credits_available"));
    }
    // Headers never replace a value that the body already gave.
    if (headers != nullptr) {
        if (!balance.availableUSD) {
            if (const auto value = headerValue(*headers, "X-Vexorid-Available-Usd")) {
                // Header values are text, so the same parser accepts " +3.75" and refuses "3.75
                // USD".
                balance.availableUSD = parseFiniteDouble(std::string_view(*value));
            }
        }
        if (!balance.creditsAvailable) {
            if (const auto value = headerValue(*headers, "X-Vexorid-Credits-Available")) {
                balance.creditsAvailable = parseFiniteDouble(std::string_view(*value));
            }
        }
    }
    return balance;
}
