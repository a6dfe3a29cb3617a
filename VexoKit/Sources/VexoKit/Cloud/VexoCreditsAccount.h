// The credits account's wire records (profile, spending caps, warnings, gateway providers, device-code
// replies), the health status and the error type of the account client.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/Platform/Json.h"

// The maker's account site: connect, top-up and usage pages, and the host named in the error texts.
namespace VexoCreditsHosts {
inline constexpr char portalURL[] = "https://account.vexora.example";
inline constexpr char portalHost[] = "account.vexora.example";
} // namespace VexoCreditsHosts

// Decoders throw vexo::json::TypeError for a required member that is missing or null and for any member of
// the wrong JSON type; no partial record is ever made.

struct VexoDeviceSignInStart {
    std::string deviceCode;
    std::string userCode;
    std::string verificationURI;
    std::string verificationURIComplete;
    std::int64_t expiresIn = 0;
    std::int64_t interval = 0;

    static VexoDeviceSignInStart fromJson(const vexo::json::Value& object);
    friend bool operator==(const VexoDeviceSignInStart&, const VexoDeviceSignInStart&) = default;
};

// The outcome of one device-token poll.
class VexoDevicePollResult {
public:
    enum class Kind : std::uint8_t { approved, pending, slowDown, denied, expired };

    static VexoDevicePollResult approved(std::string token) { return {Kind::approved, std::move(token)}; }
    static VexoDevicePollResult pending() { return {Kind::pending, {}}; }
    static VexoDevicePollResult slowDown() { return {Kind::slowDown, {}}; }
    static VexoDevicePollResult denied() { return {Kind::denied, {}}; }
    static VexoDevicePollResult expired() { return {Kind::expired, {}}; }

    Kind kind() const { return kind_; }
    // The token of approved; empty otherwise.
    const std::string& token() const { return token_; }

    friend bool operator==(const VexoDevicePollResult&, const VexoDevicePollResult&) = default;

private:
    VexoDevicePollResult(Kind kind, std::string token) : kind_(kind), token_(std::move(token)) {}
    Kind kind_;
    std::string token_;
};

struct VexoAppBudgetStatus {
    std::string app;
    std::optional<double> dailyLimitCredits;
    std::optional<double> monthlyLimitCredits;
    double spentTodayCredits = 0;
    double spentMonthCredits = 0;
    std::optional<double> dailyRatio;
    std::optional<double> monthlyRatio;
    bool nearLimit = false;
    bool exceeded = false;
    std::optional<double> lowBalanceThresholdCredits;

    static VexoAppBudgetStatus fromJson(const vexo::json::Value& object);

    const std::string& id() const { return app; }
    // The given ratio, else spent ÷ limit when the limit is above 0 (not clamped), else nothing.
    std::optional<double> effectiveDailyRatio() const;
    std::optional<double> effectiveMonthlyRatio() const;
    bool hasAnyLimit() const;

    friend bool operator==(const VexoAppBudgetStatus&, const VexoAppBudgetStatus&) = default;
};

struct VexoBudgetWarning {
    std::string kind;
    std::string severity;
    std::optional<std::string> app;
    std::string message;

    static VexoBudgetWarning fromJson(const vexo::json::Value& object);

    // kind|severity|app|message, the app empty when absent.
    std::string id() const;
    // The severity in lower case is exactly "critical".
    bool isCritical() const;

    friend bool operator==(const VexoBudgetWarning&, const VexoBudgetWarning&) = default;
};

struct VexoCreditAccountProfile {
    std::optional<std::string> userId;
    std::optional<std::string> email;
    std::optional<std::string> name;
    std::int64_t balanceMicros = 0;
    std::int64_t heldMicros = 0;
    std::int64_t availableMicros = 0;
    std::int64_t creditUnitMicros = 1000;
    bool lowBalance = false;
    std::string portalUrl;
    std::optional<double> lowBalanceThresholdCredits;
    std::optional<std::vector<VexoAppBudgetStatus>> appBudgets;
    std::optional<VexoAppBudgetStatus> currentAppBudget;
    std::optional<std::vector<VexoBudgetWarning>> budgetWarnings;

    // A missing balance is held + available, saturating at the 64-bit bounds.
    static VexoCreditAccountProfile fromJson(const vexo::json::Value& object);

    double creditsAvailable() const;
    double creditsHeld() const;
    double availableUSD() const;
    // Applies a live balance: dollars win over credits; a value counts only when present and finite.
    // Amounts out of the 64-bit range saturate.
    VexoCreditAccountProfile updatingBalance(std::optional<double> availableUSD,
                                             std::optional<double> creditsAvailable) const;

    friend bool operator==(const VexoCreditAccountProfile&, const VexoCreditAccountProfile&) = default;
};

struct VexoGatewayAIProvider {
    std::string id;
    std::string name;
    std::string description;
    std::string status;
    double priceMultiplier = 0;
    double holdUSD = 0;
    std::vector<std::string> models;

    static VexoGatewayAIProvider fromJson(const vexo::json::Value& object);
    friend bool operator==(const VexoGatewayAIProvider&, const VexoGatewayAIProvider&) = default;
};

struct VexoGatewayAIModelsResponse {
    std::int64_t creditUnitMicros = 0;
    std::vector<VexoGatewayAIProvider> providers;
    std::vector<std::string> aliases;

    static VexoGatewayAIModelsResponse fromJson(const vexo::json::Value& object);
    friend bool operator==(const VexoGatewayAIModelsResponse&, const VexoGatewayAIModelsResponse&) = default;
};

// Declaration order is the order of the cases.
enum class VexoCreditsHealthStatus : std::uint8_t { disconnected, healthy, warning, critical };

class VexoCreditsError : public std::runtime_error {
public:
    enum class Kind : std::uint8_t {
        insufficientCredits,
        serverError,
        signInFailed,
        invalidGatewayURL,
        notSignedIn,
        unauthorized,
        signInTimedOut,
        signInCancelled,
    };

    static VexoCreditsError insufficientCredits(std::optional<std::int64_t> availableMicros);
    static VexoCreditsError serverError(std::int64_t status, std::string message);
    static VexoCreditsError signInFailed(std::string text);
    static VexoCreditsError invalidGatewayURL();
    static VexoCreditsError notSignedIn();
    static VexoCreditsError unauthorized();
    static VexoCreditsError signInTimedOut();
    static VexoCreditsError signInCancelled();

    Kind kind() const { return kind_; }
    // The payload of insufficientCredits.
    std::optional<std::int64_t> availableMicros() const { return availableMicros_; }
    // The status of serverError; 0 otherwise.
    std::int64_t status() const { return status_; }
    // The message of serverError and the text of signInFailed; empty otherwise.
    const std::string& message() const { return message_; }

    std::string description(VexoLanguage language) const;
    // In the language in force when it is read.
    std::string errorDescription() const;

    friend bool operator==(const VexoCreditsError& a, const VexoCreditsError& b)
    {
        return a.kind_ == b.kind_ && a.availableMicros_ == b.availableMicros_ && a.status_ == b.status_
            && a.message_ == b.message_;
    }

private:
    VexoCreditsError(Kind kind, std::optional<std::int64_t> availableMicros, std::int64_t status, std::string message);
    static std::string describe(Kind kind, std::int64_t status, const std::string& message, VexoLanguage language);
    Kind kind_;
    std::optional<std::int64_t> availableMicros_;
    std::int64_t status_;
    std::string message_;
};
