// Chat completions against a local Ollama server, an OpenAI-compatible service or the maker's credits
// gateway: the providers, the conversation's configuration, the client's errors, and whole or streamed
// answers with the gateway's live balances.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "VexoKit/Cloud/HttpClient.h"
#include "VexoKit/Cloud/VexoCreditsAccountManager.h"
#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKit/System/VexoMainExecutor.h"

// Declaration order is the order of allCases().
enum class VexoAIProvider : std::uint8_t { ollamaLocal, openAI, vexoraCredits };

namespace VexoAIProviders {

const std::vector<VexoAIProvider>& allCases();
std::string rawValue(VexoAIProvider provider);
std::string id(VexoAIProvider provider);
// The exact raw value, letter case counting.
std::optional<VexoAIProvider> fromRawValue(std::string_view raw);
// In the given language, or in the one in force when read.
std::string displayName(VexoAIProvider provider, VexoLanguage language);
std::string displayName(VexoAIProvider provider);
// The credits gateway's follows the gateway in force when read.
std::string defaultEndpoint(VexoAIProvider provider);
std::string defaultModel(VexoAIProvider provider);

} // namespace VexoAIProviders

// Which provider, chat endpoint (a full address) and model a conversation uses.
struct VexoAIConfig {
    VexoAIProvider provider = VexoAIProvider::ollamaLocal;
    std::string endpointURL;
    std::string model;

    // A missing endpoint or model takes the provider's default now; an empty text is kept as it is.
    static VexoAIConfig make(VexoAIProvider provider, std::optional<std::string> endpointURL = std::nullopt,
                             std::optional<std::string> model = std::nullopt);

    // All three keys are required on decoding (vexo::json::TypeError otherwise); no defaults apply.
    static VexoAIConfig fromJson(const vexo::json::Value& object);
    vexo::json::Value toJson() const;

    friend bool operator==(const VexoAIConfig&, const VexoAIConfig&) = default;
};

class VexoAIClientError : public std::runtime_error {
public:
    enum class Kind : std::uint8_t {
        appBudgetExceeded,
        insufficientCredits,
        httpError,
        invalidEndpoint,
        missingAPIKey,
        emptyResponse,
        // The user's own key was kept back: the endpoint is plain http to another machine.
        insecureEndpoint,
    };

    static VexoAIClientError appBudgetExceeded(std::optional<std::string> app, std::optional<std::string> detail);
    static VexoAIClientError insufficientCredits(std::optional<std::string> detail);
    static VexoAIClientError httpError(long statusCode, std::string message);
    static VexoAIClientError invalidEndpoint();
    static VexoAIClientError missingAPIKey();
    static VexoAIClientError emptyResponse();
    static VexoAIClientError insecureEndpoint();

    Kind kind() const { return kind_; }
    const std::optional<std::string>& app() const { return app_; }
    const std::optional<std::string>& detail() const { return detail_; }
    long statusCode() const { return statusCode_; }
    const std::string& message() const { return message_; }

    std::string localizedDescription(VexoLanguage language) const;
    // In the language in force when it is read.
    std::string errorDescription() const;

    friend bool operator==(const VexoAIClientError& a, const VexoAIClientError& b)
    {
        return a.kind_ == b.kind_ && a.app_ == b.app_ && a.detail_ == b.detail_ && a.statusCode_ == b.statusCode_
            && a.message_ == b.message_;
    }

private:
    VexoAIClientError(Kind kind, std::optional<std::string> app, std::optional<std::string> detail, long statusCode,
                      std::string message);
    Kind kind_;
    std::optional<std::string> app_;
    std::optional<std::string> detail_;
    long statusCode_;
    std::string message_;
};

// The spendable balance a credits reply stated, in dollars and in credits; only finite values.
struct VexoAIBillingBalance {
    std::optional<double> availableUSD;
    std::optional<double> creditsAvailable;

    bool hasValue() const { return availableUSD || creditsAvailable; }
    friend bool operator==(const VexoAIBillingBalance&, const VexoAIBillingBalance&) = default;
};

// The bearer key a request to config's endpoint carries: none for the local provider; the user's own key
// (trimmed) or, for the credits provider without one, the account token saved for the gateway. Nothing is
// read or returned for an endpoint a secret may not go to: the own key fails with insecureEndpoint, the
// account token with VexoCreditsError::invalidGatewayURL. A missing key fails with missingAPIKey.
std::optional<std::string> vexoAIBearerKey(const VexoAIConfig& config, const std::optional<std::string>& apiKey,
                                           const VexoCreditsAccountManager& manager);

// Hands the balance to the shared credits store on the main executor and waits until it is applied; false
// when `stop` ended the wait first. Never call it on the main executor's thread.
bool vexoApplyLiveBillingBalance(const VexoAIBillingBalance& balance, const std::stop_token& stop);

// A streamed answer. Its worker starts at once and queues the pieces without a bound; the consumer takes
// them either by blocking next() calls or by callbacks on an executor. Cancelling or destroying the handle
// stops the transfer and ends the stream normally; the destructor waits for the worker.
//
// The credits provider's balance is handed over before the end is delivered; by default it goes to the
// credits store on the main executor, so next() must not be called on the main executor's thread (the
// worker would wait for it). Cancelling releases the worker from that wait.
class VexoAIStream {
public:
    struct State;

    explicit VexoAIStream(std::shared_ptr<State> state, std::thread worker);
    ~VexoAIStream();
    VexoAIStream(const VexoAIStream&) = delete;
    VexoAIStream& operator=(const VexoAIStream&) = delete;

    // The next piece; nothing at the normal end; throws the stream's error (once, then nothing).
    std::optional<std::string> next();

    using PieceHandler = std::function<void(const std::string& piece)>;
    // Called once with the error, or with none at the normal end.
    using EndHandler = std::function<void(std::exception_ptr error)>;
    // Delivers what is queued and what follows through jobs posted to the executor. Destroy the handle on
    // that executor's thread so no handler runs after it is gone.
    void deliver(const std::shared_ptr<VexoMainExecutor>& executor, PieceHandler onPiece, EndHandler onEnd);

    void cancel();

private:
    std::shared_ptr<State> state_;
    std::thread worker_;
};

// Holds no state between calls; any number of calls may run at once.
class VexoAIClient {
public:
    // Blocks the worker until the balance is handled; callable from any thread.
    using BillingUpdate = std::function<void(std::optional<double> availableUSD, std::optional<double> creditsAvailable)>;

    // Without a billing receiver the balance goes to the shared credits store on the main executor.
    VexoAIClient(vexo::http::Client session, std::shared_ptr<VexoCreditsAccountManager> accountManager,
                 BillingUpdate onBillingUpdate = {});

    // Blocking: the whole answer, trimmed. Throws VexoAIClientError, VexoCreditsError (a gateway the account
    // token may not go to), vexo::http::TransportError (stopping through the token throws its cancelled
    // kind) or std::invalid_argument.
    std::string complete(const std::string& systemPrompt, const std::string& userPrompt, const VexoAIConfig& config,
                         const std::optional<std::string>& apiKey, std::stop_token stop = {}) const;

    // Returns at once; the pieces come as received, never empty, untrimmed.
    std::unique_ptr<VexoAIStream> completeStreaming(const std::string& systemPrompt, const std::string& userPrompt,
                                                    const VexoAIConfig& config,
                                                    const std::optional<std::string>& apiKey) const;

    static VexoAIClientError parseHTTPError(long statusCode, std::string_view data);
    // The JSON object's "vexora_billing" wins over the headers, field by field; either may be absent.
    static VexoAIBillingBalance extractBillingBalance(const std::vector<vexo::http::Header>* headers,
                                                      const vexo::json::Value* jsonObject);

    // Longest streamed line kept; a longer one ends the stream with the responseTooLarge transport error.
    static constexpr std::size_t maxStreamLineBytes = 1024 * 1024;
    // How much of a failed streamed reply's body is read for its error.
    static constexpr std::size_t maxStreamErrorBytes = 8192;

private:
    vexo::http::Request buildRequest(const std::string& systemPrompt, const std::string& userPrompt,
                                     const VexoAIConfig& config, const std::optional<std::string>& apiKey,
                                     bool stream) const;
    void notifyBillingUpdate(const VexoAIBillingBalance& balance, std::stop_token stop) const;
    static void runStream(const VexoAIClient& client, const std::shared_ptr<VexoAIStream::State>& state,
                          const vexo::http::Request& request, VexoAIProvider provider);

    vexo::http::Client session_;
    std::shared_ptr<VexoCreditsAccountManager> accountManager_;
    BillingUpdate onBillingUpdate_;
};
